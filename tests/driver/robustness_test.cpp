// The driver under damaged input: every command line gets exactly one well-formed reply.
#include <random>

#include "driver_support.h"

namespace gt::testing {
namespace {

// Commands of every kind, valid on the Lab scene; the test damages them.
const char* kCommands[] = {
    R"({"cmd":"load","scene":"Lab","seed":3,"prefs":{"A":1},"set":{"DriverProbe.count":2}})",
    R"({"cmd":"step","frames":2})",
    R"({"cmd":"tap","world":[1,2]})",
    R"({"cmd":"tap","object":"Sign"})",
    R"({"cmd":"tap","ui":"Button"})",
    R"({"cmd":"press","ui":"Button"})",
    R"({"cmd":"release","ui":"Button"})",
    R"({"cmd":"key","key":"Escape"})",
    R"({"cmd":"grid"})",
    R"({"cmd":"get","component":"DriverProbe","object":"Hub","fields":["count","target"]})",
    R"({"cmd":"set","component":"DriverProbe","values":{"speed":2,"target":"Sign","words":["x"]}})",
    R"({"cmd":"objects","name":"S*"})",
    R"({"cmd":"log"})",
    R"({"cmd":"sounds"})",
    R"({"cmd":"prefs"})",
    R"({"cmd":"setpref","key":"B","value":5})",
    R"({"cmd":"place","cell":[0,0],"template":"Gem"})",
    R"({"cmd":"moves","rows":["AAB","CCA"],"diagonal":true})",
    R"({"cmd":"call","component":"DriverProbe","op":"Say","args":["x"]})",
    R"({"cmd":"find","component":"TextMesh"})",
    R"({"cmd":"platform"})",
    R"({"cmd":"describe","component":"UIButton"})",
    R"({"cmd":"scenes"})",
};

// Values that fit no argument, or fit the wrong one.
const Json kOddValues[] = {nullptr,
                           true,
                           -1,
                           4294967296.0,
                           1e308,
                           -0.5,
                           "",
                           "Hub",
                           "\xff\xfe",
                           Json::array(),
                           Json::parse("[1e9,-1e9]"),
                           Json::parse("[[1]]"),
                           Json::object(),
                           Json::parse(R"({"a":{"b":1}})"),
                           std::string(5000, 'x')};

// Returns the command with one kind of damage, picked by the generator: cut short, an argument
// removed, one replaced, one added, or array elements replaced. The result may still be a valid
// command, for instance when an optional argument is removed, so callers cannot count on an error.
// The line must be a JSON object with at least one key, or the choice of a key would divide by
// zero.
std::string damage(const std::string& line, std::mt19937& rng) {
  Json j = Json::parse(line);
  std::vector<std::string> keys;
  for (auto& [k, v] : j.items()) keys.push_back(k);
  // Refers to the copied names and not into the object, so it stays usable while the entry is
  // erased.
  const std::string& key = keys[rng() % keys.size()];
  switch (rng() % 5) {
    case 0:
      // Keeps between 1 character and all but the last. Of the 13 characters in {"cmd":"log"} that
      // is 1 to 12, so the line is never empty, which would get no reply and upset the count.
      return line.substr(0, 1 + rng() % (line.size() - 1));  // cut short
    case 1:
      j.erase(key);
      break;
    case 2:
      j[key] = kOddValues[rng() % std::size(kOddValues)];
      break;
    case 3:
      j["extra"] = 1;
      break;
    default:
      // Replaces one element in each non-empty array argument. A command without such an array
      // keeps its meaning.
      for (auto& [k, v] : j.items())
        if (v.is_array() && !v.empty())
          v[rng() % v.size()] = kOddValues[rng() % std::size(kOddValues)];
      break;
  }
  // One of the odd values is not valid UTF-8, and dump() would throw on it by default; "replace"
  // writes the replacement character instead. The indent of -1 keeps the result on one line, as a
  // command has to be.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

TEST_F(DriverTest, DamagedCommandsEachGetOneReply) {
  // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  std::vector<std::string> lines = {kCommands[0]};
  for (int i = 0; i < 600; ++i) {
    const std::string base = kCommands[rng() % std::size(kCommands)];
    // About a quarter of the commands go in undamaged, so valid ones keep running between the
    // broken ones and change the state these meet.
    lines.push_back(rng() % 4 == 0 ? base : damage(base, rng));
  }
  // A few lines that are not commands at all.
  for (const char* junk :
       {"{", "}", "null", "\"cmd\"", "{\"cmd\":\"step\"}{}", "\x01\x02", "[{\"cmd\":\"step\"}]"})
    lines.push_back(junk);
  lines.push_back(R"({"cmd":"platform"})");
  auto replies = run(lines);
  ASSERT_EQ(replies.size(), lines.size());
  size_t failures = 0;
  for (const Json& r : replies) {
    // Comes before "ok" is used as a condition, since looking up a missing key in a const object
    // is undefined and converting a non-boolean throws.
    ASSERT_TRUE(r.contains("ok") && r["ok"].is_boolean()) << r;
    if (!r["ok"]) {
      ++failures;
      ASSERT_TRUE(r["error"].is_string()) << r;
      EXPECT_FALSE(r["error"].get<std::string>().empty());
      EXPECT_EQ(r["error"].get<std::string>().find("internal error"), std::string::npos) << r;
    }
  }
  // A loose lower bound: about 450 of the 600 lines are damaged, but some of those remain valid.
  EXPECT_GT(failures, 100u);              // the damage was seen as such
  EXPECT_EQ(replies.back()["ok"], true);  // and the driver still answers
}

// Lines nested about 20,000 levels deep (40 KB) wherever a value may stand: each is refused
// with a short message and the driver goes on.
TEST_F(DriverTest, DeeplyNestedLinesAreRefused) {
  // The brackets balance, so the text is well-formed JSON and can be refused only for its depth.
  const std::string deep = std::string(20'000, '[') + std::string(20'000, ']');
  const std::vector<std::string> lines = {
      deep,
      R"({"cmd":"load","scene":"Lab","set":{"DriverProbe.count":)" + deep + "}}",
      R"({"cmd":"set","component":"DriverProbe","values":{"count":)" + deep + "}}",
      R"({"cmd":"tap","world":)" + deep + "}",
      R"({"cmd":"platform"})",
  };
  auto replies = run(lines);
  ASSERT_EQ(replies.size(), lines.size());
  // Stops before the last reply, which answers the valid "platform" line.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(replies[i]["ok"], false) << i;
    EXPECT_NE(replies[i]["error"].get<std::string>().find("nested deeper than 256 levels"),
              std::string::npos)
        << replies[i];
    // Shows that the 40,000 characters are not quoted back in the reply.
    EXPECT_LT(replies[i].dump().size(), 200u);
  }
  EXPECT_EQ(replies.back()["ok"], true);
}

}  // namespace
}  // namespace gt::testing
