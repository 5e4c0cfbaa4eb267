// The fault table: the records file, the assets, the font and the scene files broken in every
// way a player's machine can break them, each run through the real game. Every fault gets a
// clear message, the game goes on where it can, and no record that was saved is lost.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "run_game.h"

namespace gt::testing {
namespace {

// Saved by an earlier game: the run must leave these somewhere, whole.
const std::string kRecords =
    "{\n  \"HighLevel\": 3,\n  \"HighScore\": 500,\n  \"Tutorial\": 1\n}\n";

/// Where a run's records end up, and what a fault leaves of the ones saved before it.
enum class Kept {
  InFile,     ///< the file holds every saved record (the game may add and raise them)
  Untouched,  ///< the file (or folder) is exactly as it was
  Aside,      ///< the damaged file is kept byte for byte as prefs.json.damaged-1
};

struct Place {
  fs::path dir, assets, prefs, fonts;
  fs::path watched;    // the file (or folder) whose saved records the run must keep
  std::string before;  // what it held once broken
};

struct Fault {
  const char* name;
  std::function<void(Place&)> make;  // breaks one thing; the records start as kRecords
  bool restricted;                   // run as a user that permissions bind
  const char* scene;
  int code;                       // 0: the game went on and wrote its picture
  std::vector<std::string> says;  // parts of stderr; "{prefs}" stands for the records file
  Kept kept;
  bool window = false;  // a second in a window (offscreen), where sounds are decoded
};

void replace(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
}

const fs::perms kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;

std::vector<Fault> faults() {
  return {
      {"nothing broken", [](Place&) {}, false, "Game", 0, {}, Kept::InFile},
      {"records damaged",
       [](Place& p) { spit(p.prefs, "{\"HighScore\": 500, \"HighLevel\": three}"); },
       false,
       "Game",
       0,
       {"prefs: {prefs} is damaged; kept as {prefs}.damaged-1; starting with no records"},
       Kept::Aside},
      {"records truncated",
       [](Place& p) { spit(p.prefs, kRecords.substr(0, 20)); },
       false,
       "Game",
       0,
       {"prefs: {prefs} is damaged; kept as {prefs}.damaged-1"},
       Kept::Aside},
      {"records empty",
       [](Place& p) { spit(p.prefs, ""); },
       false,
       "Game",
       0,
       {"prefs: {prefs} is damaged; kept as {prefs}.damaged-1"},
       Kept::Aside},
      {"records a directory",
       [](Place& p) {
         fs::remove(p.prefs);
         fs::create_directory(p.prefs);
       },
       false,
       "Game",
       0,
       {"prefs: cannot read {prefs} (Is a directory); it is left as it is and records are kept "
        "in memory only"},
       Kept::Untouched},
      {"records unreadable",
       [](Place& p) { fs::permissions(p.prefs, fs::perms::none); },
       true,
       "Game",
       0,
       {"prefs: cannot read {prefs} (Permission denied); it is left as it is"},
       Kept::Untouched},
      {"records folder read-only",
       [](Place& p) { fs::permissions(p.prefs.parent_path(), kReadOnlyFolder); },
       true,
       "Game",
       0,
       {"prefs: cannot write {prefs} (Permission denied); records are kept in memory only"},
       Kept::Untouched},
      {"records folder is a file",
       [](Place& p) {
         fs::remove_all(p.prefs.parent_path());
         p.watched = p.prefs.parent_path();
         spit(p.watched, kRecords);
       },
       false,
       "Game",
       0,
       {"prefs: cannot write {prefs} (" + std::string("{folder}") +
        " is not a folder); records are kept in memory only"},
       Kept::Untouched},
      {"sprite missing",
       [](Place& p) { fs::remove(p.assets / "sprites/ui/bar_fill_time.svg"); },
       false,
       "Game",
       1,
       {"assets/scenes/Game.json: object 'TimeBar/TimeFill', component 'SpriteRenderer', field "
        "'sprite': sprite \"sprites/ui/bar_fill_time.svg\" not found"},
       Kept::Untouched},
      {"sprite missing, another scene",
       [](Place& p) { fs::remove(p.assets / "sprites/ui/bar_fill_time.svg"); },
       false,
       "MainMenu",
       0,
       {},
       Kept::InFile},
      {"sprite damaged",
       [](Place& p) { spit(p.assets / "sprites/ui/bar_fill_time.svg", "<svg><g></svg"); },
       false,
       "Game",
       0,
       {"sprites/ui/bar_fill_time.svg"},
       Kept::InFile},
      {"sound missing",
       [](Place& p) { fs::remove(p.assets / "sounds/match.wav"); },
       false,
       "Game",
       1,
       {"assets/scenes/Game.json: ",
        "field 'MatchSound': sound clip \"sounds/match.wav\" not found"},
       Kept::Untouched},
      {"sound damaged",
       [](Place& p) { spit(p.assets / "sounds/match.wav", "RIFF, but nothing more"); },
       false,
       "Game",
       0,
       {"sound 'sounds/match.wav': cannot decode {assets}/sounds/match.wav"},
       Kept::Untouched,
       true},
      {"font missing",
       [](Place& p) { fs::remove_all(p.fonts); },
       false,
       "Game",
       0,
       {"text: font DejaVuSans",
        ".ttf not found (install the package fonts-dejavu-core, or set "
        "GEMTAP_FONT_DIR); texts are not drawn"},
       Kept::InFile},
      {"font damaged",
       [](Place& p) {
         spit(p.fonts / "DejaVuSans.ttf", std::string(4096, 'x'));
         spit(p.fonts / "DejaVuSans-Bold.ttf", "not a font");
       },
       false,
       "Game",
       0,
       {"text: font {fonts}/DejaVuSans-Bold.ttf is damaged (", "); texts are not drawn"},
       Kept::InFile},
      {"scene file broken",
       [](Place& p) {
         std::string text = slurp(p.assets / "scenes/Game.json");
         spit(p.assets / "scenes/Game.json", text.substr(0, text.size() / 2));
       },
       false,
       "Game",
       1,
       {"assets/scenes/Game.json: line ", ": syntax error: "},
       Kept::Untouched},
      {"scene file broken, another scene",
       [](Place& p) { spit(p.assets / "scenes/Game.json", "{\"objects\": [}"); },
       false,
       "MainMenu",
       0,
       {},
       Kept::InFile},
      {"scene file nested 20,000 deep",
       [](Place& p) {
         spit(p.assets / "scenes/Game.json",
              "{\"objects\": " + std::string(20'000, '[') + std::string(20'000, ']') + "}");
       },
       false,
       "Game",
       1,
       {"assets/scenes/Game.json: line 1, column 268: nested deeper than 256 levels"},
       Kept::Untouched},
  };
}

/// The records a file holds, or none when it is not a flat object of integers.
std::optional<std::map<std::string, int64_t>> records(const std::string& text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  std::map<std::string, int64_t> out;
  for (auto& [k, v] : j.items()) {
    if (!v.is_number_integer()) return std::nullopt;
    out[k] = v.get<int64_t>();
  }
  return out;
}

/// Where the system keeps a DejaVu font, as the game looks for it.
fs::path findFont(const char* name) {
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                          "/usr/share/fonts/TTF", "/usr/local/share/fonts"})
    if (fs::exists(fs::path(dir) / name)) return fs::path(dir) / name;
  return {};
}

void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

class FaultTable : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultTable, GetsAClearMessageAndNoSavedRecordIsLost) {
  const Fault& f = GetParam();
  const fs::path root = scratchFolder("faults");
  {
    Place p;
    p.dir = root / "run";
    fs::create_directories(p.dir / "data");
    fs::permissions(p.dir, kReadOnlyFolder | fs::perms::owner_write);
    p.assets = p.dir / "assets";
    fs::copy(fs::path(GEMTAP_SOURCE_DIR) / "assets", p.assets, fs::copy_options::recursive);
    p.prefs = p.dir / "data" / "prefs.json";
    p.fonts = p.dir / "fonts";
    fs::create_directories(p.fonts);
    for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      if (auto found = findFont(font); !found.empty()) fs::copy_file(found, p.fonts / font);
    spit(p.prefs, kRecords);
    p.watched = p.prefs;
    p.before = kRecords;
    f.make(p);
    if (fs::is_regular_file(p.watched) && fs::status(p.watched).permissions() != fs::perms::none)
      p.before = slurp(p.watched);

    // The picture goes where any user may write.
    fs::create_directories(p.dir / "out");
    fs::permissions(p.dir / "out", fs::perms::all);
    const fs::path shot = p.dir / "out" / "shot.png";
    std::vector<std::string> args = {"--scene", f.scene,    "--seed",
                                     "1",       "--frames", f.window ? "60" : "420"};
    args.insert(args.end(), {"--set", "Main._timerCoef=8", "--prefs", p.prefs.string()});
    args.insert(args.end(), {"--assets", p.assets.string(), "--screenshot", shot.string()});
    if (!f.window) args.push_back("--headless");
    Outcome r = runGame(p.dir, args, f.restricted, "", {"GEMTAP_FONT_DIR=" + p.fonts.string()});
    if (f.restricted && r.code == kCannotRestrict && r.err.empty())
      GTEST_SKIP() << "cannot run as a user that file permissions bind";
    // What the player sees, for the fault table of docs/reliability.md.
    std::printf("fault '%s': exit %d, stderr:\n%s", f.name, r.code, r.err.c_str());
    EXPECT_EQ(r.code, f.code) << r.err;
    if (f.code == 0) {
      EXPECT_TRUE(fs::exists(shot)) << "the game went on and drew its frame";
    }
    if (f.says.empty()) {
      EXPECT_EQ(r.err, "") << "a run without a fault says nothing";
    }
    for (std::string part : f.says) {
      replace(part, "{prefs}", p.prefs.string());
      replace(part, "{folder}", p.prefs.parent_path().string());
      replace(part, "{fonts}", p.fonts.string());
      replace(part, "{assets}", p.assets.string());
      const size_t at = r.err.find(part);
      EXPECT_NE(at, std::string::npos) << "missing: " << part << "\nin: " << r.err;
      if (at != std::string::npos) {
        EXPECT_EQ(r.err.find(part, at + 1), std::string::npos) << "said twice: " << r.err;
      }
    }
    EXPECT_EQ(r.err.find("rror: AddressSanitizer"), std::string::npos) << r.err;

    // What the fault left of the records saved before it.
    fs::permissions(p.dir / "data", fs::perms::owner_all, fs::perm_options::add);
    if (fs::is_regular_file(p.watched)) fs::permissions(p.watched, fs::perms::owner_read);
    switch (f.kept) {
      case Kept::InFile: {
        auto was = records(p.before);
        auto now = records(slurp(p.prefs));
        ASSERT_TRUE(was && now) << slurp(p.prefs);
        for (auto& [key, value] : *was) {
          EXPECT_TRUE(now->count(key)) << key;
          if (now->count(key)) {
            EXPECT_GE(now->at(key), value) << key;
          }
        }
        if (f.code == 0 && std::string(f.scene) == "Game") {
          EXPECT_TRUE(now->count("LastScore")) << "the game ended and saved its score";
        }
        break;
      }
      case Kept::Untouched:
        if (fs::is_directory(p.watched))
          EXPECT_TRUE(fs::is_empty(p.watched));
        else
          EXPECT_EQ(slurp(p.watched), p.before);
        break;
      case Kept::Aside:
        EXPECT_EQ(slurp(fs::path(p.prefs.string() + ".damaged-1")), p.before);
        // No records left, the tutorial waits for a tap: no game ends, nothing new is saved.
        if (fs::exists(p.prefs)) {
          EXPECT_TRUE(records(slurp(p.prefs))) << "the new file is whole";
        }
        break;
    }
  }
  fs::remove_all(root);
}

// A scene that cannot be built, reached from the menu: the play button says why and the
// menu stays, playable.
TEST(FaultsFromTheMenu, ABrokenGameSceneLeavesTheMenuWorking) {
  const fs::path root = scratchFolder("menu-faults");
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      {"assets/scenes/Game.json: line 1, column 14: syntax error",
       [](const fs::path& a) { spit(a / "scenes/Game.json", "{\"objects\": [}"); }},
      {"sprite \"sprites/ui/bar_fill_time.svg\" not found",
       [](const fs::path& a) { fs::remove(a / "sprites/ui/bar_fill_time.svg"); }},
  };
  for (const auto& [says, make] : cases) {
    SCOPED_TRACE(says);
    const fs::path assets = root / "assets";
    fs::remove_all(assets);
    fs::copy(fs::path(GEMTAP_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    make(assets);
    Outcome r = runGame(root, {"--driver", "--assets", assets.string()}, false,
                        "{\"cmd\":\"load\",\"scene\":\"MainMenu\"}\n"
                        "{\"cmd\":\"tap\",\"object\":\"PlayButton\"}\n"
                        "{\"cmd\":\"step\",\"frames\":60}\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"frame\":61,\"time\":1,\"scene\":\"MainMenu\""), std::string::npos)
        << r.out;
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(faults()), [](const auto& info) {
  std::string n;
  for (char c : std::string(info.param.name))
    n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
});

}  // namespace
}  // namespace gt::testing
