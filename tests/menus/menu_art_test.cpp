// The menu scenes' pictures: drawn at their own proportions, and the logo made of the
// board's own gems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/registry.h"
#include "platform/engine.h"

namespace gt {
namespace {

const std::filesystem::path kAssets = std::filesystem::path(GEMTAP_SOURCE_DIR) / "assets";

const std::vector<std::string> kMenuScenes{
    "MainMenu",      "SceneChrTree", "HappiBirt", "SceneHome", "SceneLittleLamb",
    "SceneMerryChr", "ChrTree",      "HappyBirt", "Home",      "LittleLamb",
    "MerryChr",      "Dog",          "Piano"};

/// The width over the height of an SVG's view box, or 0 when it has none.
float viewBoxAspect(const std::string& svg) {
  std::smatch m;
  static const std::regex box(
      R"re(viewBox="\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)")re");
  if (!std::regex_search(svg, m, box)) return 0;
  return std::stof(m[1].str()) / std::stof(m[2].str());
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A picture squeezed into another shape has squashed corners and a shadow that misses
// its pill: every world sprite and every UI picture (hidden ones too) is drawn at its
// view box's proportions.
TEST(MenuArt, EveryPictureIsDrawnAtItsOwnProportions) {
  Engine engine{EngineConfig{kAssets, 1}};
  engine.log().setEcho(false);
  registerGameComponents(engine);
  size_t checked = 0;
  for (const std::string& scene : kMenuScenes) {
    SCOPED_TRACE(scene);
    std::string error;
    ASSERT_TRUE(engine.loadScene(scene, {}, &error)) << error;
    struct Use {
      SpriteRef sprite;
      float w, h;
      std::string by;
    };
    std::vector<Use> uses;
    for (const Obj& o : engine.objects().all()) {
      for (auto& c : o->components()) {
        if (auto* r = dynamic_cast<SpriteRenderer*>(c.get()))
          uses.push_back({r->sprite, r->size.x, r->size.y, o->name()});
        else if (auto* img = dynamic_cast<UIImage*>(c.get()))
          uses.push_back({img->sprite, img->rect.w, img->rect.h, o->name()});
      }
    }
    for (const Use& u : uses) {
      if (!u.sprite) continue;
      ++checked;
      float aspect = viewBoxAspect(u.sprite->bytes);
      ASSERT_GT(aspect, 0) << u.sprite->path << " has no view box";
      ASSERT_GT(u.h, 0) << u.by;
      EXPECT_NEAR(aspect / (u.w / u.h), 1.0f, 0.02f)
          << u.sprite->path << " is stretched where " << u.by << " draws it";
    }
  }
  EXPECT_GE(checked, 100u) << "the scenes draw their pictures";
}

// The logo is made of the gems the player will swap: each gem's picture of the board is
// in it, outline and all, and no gem of another shape.
TEST(MenuArt, TheLogoShowsTheBoardsSixGems) {
  const std::string logo = readFile(kAssets / "sprites/menus/logo.svg");
  ASSERT_FALSE(logo.empty());
  static const std::regex firstPolygon(R"re(<polygon points="([^"]+)")re");
  for (const char* colour : {"red", "orange", "yellow", "green", "blue", "purple"}) {
    SCOPED_TRACE(colour);
    const std::string gem =
        readFile(kAssets / "sprites/game" / (std::string("gem_") + colour + ".svg"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(gem, m, firstPolygon));
    EXPECT_NE(logo.find(m[1].str()), std::string::npos)
        << "the logo lacks the board's " << colour << " gem";
  }
  EXPECT_EQ(logo.find("<circle"), std::string::npos) << "a round gem the board does not have";
  EXPECT_EQ(logo.find("<path"), std::string::npos) << "a drop-shaped gem the board does not have";
}

}  // namespace
}  // namespace gt
