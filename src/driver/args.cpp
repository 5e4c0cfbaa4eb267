// Reading one driver command's arguments, with a clear message for every bad one.
#include "driver/args.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/json_guard.h"

namespace gt::driver {

// Turns one command's JSON object into checked C++ values. The typed readers fetch a value through
// raw(), which refuses an absent key, then test its type and limits and end in mistyped() when it
// does not match; the optional forms test has() first. Both refusals end in fail(), which throws
// CommandError, so nothing after a failed check runs. The JSON is held by reference, so the
// command object must outlive its Args.
std::string shown(const Json& value) {
  return brief(value, 63);
}

void Args::fail(const std::string& message) const {
  throw CommandError(cmd_ + ": " + message);
}

// The key must be present, since at() throws a JSON exception of its own for an absent one. The
// readers here call this only after raw() has found the key.
void Args::mistyped(std::string_view key, std::string_view what) const {
  fail("\"" + std::string(key) + "\" must be " + std::string(what) + ", got " +
       shown(json_.at(key)));
}

void Args::allowOnly(std::initializer_list<std::string_view> keys) const {
  for (auto it = json_.begin(); it != json_.end(); ++it) {
    if (it.key() == "cmd") continue;
    if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
      std::string known;
      for (auto k : keys) known += (known.empty() ? "" : ", ") + std::string(k);
      fail("unknown argument \"" + it.key() + "\"" +
           (known.empty() ? " (it takes none)" : " (it takes " + known + ")"));
    }
  }
}

const Json& Args::raw(std::string_view key) const {
  // Without this test an absent key would surface as a JSON exception, which the driver loop
  // reports as an internal error instead of a mistake in the command.
  if (!has(key)) fail("missing \"" + std::string(key) + "\"");
  return json_.at(key);
}

std::string Args::text(std::string_view key) const {
  const Json& v = raw(key);
  if (!v.is_string()) mistyped(key, "a string");
  return v.get<std::string>();
}

// A key given as null counts as present, so text() refuses it rather than this returning nullopt.
std::optional<std::string> Args::optText(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return text(key);
}

int64_t Args::integer(std::string_view key, int64_t min, int64_t max) const {
  const Json& v = raw(key);
  const std::string what = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > uint64_t(max)) mistyped(key, what);
    return int64_t(v.get<uint64_t>());
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i < min || i > max) mistyped(key, what);
    return i;
  }
  // 30.0 is accepted as 30: JSON writers of some languages print whole numbers so.
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d) && d >= double(min) && d <= double(max))
      return int64_t(d);
  }
  mistyped(key, what);
}

std::optional<int64_t> Args::optInteger(std::string_view key, int64_t min, int64_t max) const {
  if (!has(key)) return std::nullopt;
  return integer(key, min, max);
}

std::vector<double> Args::numbers(std::string_view key, size_t minCount, size_t maxCount) const {
  const Json& v = raw(key);
  std::string what = "an array of " + std::to_string(minCount);
  // Limits of 2 and 3 read "an array of 2 or 3 numbers"; equal limits of 2 read "an array of 2
  // numbers".
  if (maxCount != minCount) what += " or " + std::to_string(maxCount);
  what += " numbers";
  if (!v.is_array() || v.size() < minCount || v.size() > maxCount) mistyped(key, what);
  std::vector<double> out;
  for (const Json& n : v) {
    if (!n.is_number() || !std::isfinite(n.get<double>())) mistyped(key, what);
    out.push_back(n.get<double>());
  }
  return out;
}

std::vector<std::string> Args::texts(std::string_view key, bool required) const {
  if (!required && !has(key)) return {};
  const Json& v = raw(key);
  if (!v.is_array()) mistyped(key, "an array of strings");
  std::vector<std::string> out;
  for (const Json& s : v) {
    if (!s.is_string()) mistyped(key, "an array of strings");
    out.push_back(s.get<std::string>());
  }
  return out;
}

const Json& Args::object(std::string_view key, bool required) const {
  // Static, because the result is a reference that must stay valid after the return. Otherwise the
  // reference points into the command itself and lives as long as that does.
  static const Json kEmpty = Json::object();
  if (!required && !has(key)) return kEmpty;
  const Json& v = raw(key);
  if (!v.is_object()) mistyped(key, "an object");
  return v;
}

}  // namespace gt::driver
