// The nesting scan run before parsing outside JSON, and the bounded quote of values in messages.
#include "platform/json_guard.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace gt {
namespace {

std::string nested(int depth, const std::string& inner = "1") {
  return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

struct DepthCase {
  const char* what;
  std::string text;
  bool comments;
  size_t expected;  // npos: accepted
};

TEST(JsonGuard, FindsTheFirstOpeningPastTheLimit) {
  const size_t none = std::string_view::npos;
  const DepthCase cases[] = {
      {"flat", R"({"a": [1, 2], "b": {"c": 3}})", false, none},
      {"at the limit", nested(4), false, none},
      {"one past", nested(5), false, 4},
      {"objects count too", R"({"a":{"b":{"c":{"d":{"e":1}}}}})", false, 20},
      {"siblings do not add up", "[[[[1]]],[[[2]]],[[[3]]]]", false, none},
      {"brackets in strings", R"(["[[[[[[", "\"[[[[[[["])", false, none},
      {"brackets in comments", "[// [[[[[[\n/* {{{{{{ */ 1]", true, none},
      {"comments not read as such", "[\"x\", 1] // [[[[[", false, 16},
      {"stray closers", "]]]]]][[[[[1", false, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(tooDeepAt(c.text, 4, c.comments), c.expected) << c.what;
}

TEST(JsonGuard, BriefWritesOnlyWhatIsShown) {
  using nlohmann::json;
  EXPECT_EQ(brief(json::parse(R"({"a":[1,"x"],"b":null})"), 40), R"({"a":[1,"x"],"b":null})");
  EXPECT_EQ(brief(json::parse("[1,2,3,4,5,6,7,8,9,10]"), 12), "[1,2,3,4,...");
  // Deeper than any stack could take as recursion, and 10 MB of text: both cost a few bytes.
  json deep = json::parse(nested(100'000));
  EXPECT_EQ(brief(deep, 10), "[[[[[[[...");
  EXPECT_EQ(brief(nlohmann::ordered_json(std::string(10'000'000, 'z')), 8), "\"zzzz...");
  // A cut never splits a UTF-8 sequence.
  EXPECT_EQ(brief(json("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), 8), "\"\xc3\xa9\xc3\xa9...");
  EXPECT_EQ(clipped("\xc3\xa9\xc3\xa9\xc3\xa9", 5), "\xc3\xa9...");
  EXPECT_EQ(clipped("\xc3\xa9\xc3\xa9\xc3\xa9", 4), "...");
}

}  // namespace
}  // namespace gt
