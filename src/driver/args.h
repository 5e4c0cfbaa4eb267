// Reading one driver command's arguments, with a clear message for every bad one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gt::driver {

// Ordered, so that replies keep "ok" first and fields in the order they were asked for.
using Json = nlohmann::ordered_json;

/// A command that cannot be carried out; the message becomes the reply's "error".
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The arguments of one command (every key of the command object but "cmd"). Every
/// accessor throws CommandError with a message that names the command and the argument.
class Args {
 public:
  Args(std::string cmd, const Json& object) : cmd_(std::move(cmd)), json_(object) {}

  const std::string& cmd() const { return cmd_; }
  bool has(std::string_view key) const { return json_.contains(key); }
  /// Refuses any argument not listed ("cmd" is always allowed).
  void allowOnly(std::initializer_list<std::string_view> keys) const;

  std::string text(std::string_view key) const;
  std::optional<std::string> optText(std::string_view key) const;
  int64_t integer(std::string_view key, int64_t min, int64_t max) const;
  std::optional<int64_t> optInteger(std::string_view key, int64_t min, int64_t max) const;
  /// An array of `minCount` to `maxCount` finite numbers.
  std::vector<double> numbers(std::string_view key, size_t minCount, size_t maxCount) const;
  /// An array of texts; empty when the argument is absent and `required` is false.
  std::vector<std::string> texts(std::string_view key, bool required) const;
  /// A JSON object (an empty one when absent and not `required`).
  const Json& object(std::string_view key, bool required) const;
  const Json& raw(std::string_view key) const;

  /// Throws CommandError("<cmd>: <message>").
  [[noreturn]] void fail(const std::string& message) const;
  /// `"key" must be <what>, got <value>`.
  [[noreturn]] void mistyped(std::string_view key, std::string_view what) const;

 private:
  std::string cmd_;
  const Json& json_;
};

/// A JSON value shown in a message, cut to a readable length.
std::string shown(const Json& value);

}  // namespace gt::driver
