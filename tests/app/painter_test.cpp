// Drawing lists into pictures: colours, flips, turns, tints, texts, scaling, caches, bad input.
#include "platform/sdl/painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "platform/sdl/offscreen.h"

namespace gt {
namespace {

namespace fs = std::filesystem;

// Draws lists and checks single pixels of the result against colours worked out beforehand. One
// path goes through renderPng to a file and back through SDL_image, the other draws with a Painter
// on an in-memory surface twice the logical size, where scaling and cache statistics can be
// observed. Both end in a Picture, read with at and compared with near, which allows for rounding
// and smoothing. The fixtures own the sprites, the temporary folder and the SDL objects, and these
// must outlive the lists and painters that use them.
struct RGBA {
  int r, g, b, a;
};

// A picture read back into memory, RGBA per pixel.
struct Picture {
  int w = 0, h = 0;
  // Rows are packed without padding, w * 4 bytes each, which at relies on.
  std::vector<uint8_t> px;
  // Does no bounds check, so the caller must keep x and y inside the picture; an empty Picture has
  // no valid point at all.
  RGBA at(int x, int y) const {
    // Widened to size_t before multiplying, so a large picture cannot overflow int. In a 200 wide
    // picture, (100, 160) starts at byte (160 * 200 + 100) * 4 = 128400.
    const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Leaves s to the caller and frees only its own converted copy. If the conversion fails, the
// result is an empty picture of size 0 by 0.
Picture fromSurface(SDL_Surface* s) {
  Picture pic;
  // RGBA32 means the bytes R, G, B, A in memory order on any machine, so at can read them by
  // position.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return pic;
  pic.w = rgba->w;
  pic.h = rgba->h;
  pic.px.resize(static_cast<size_t>(pic.w) * pic.h * 4);
  // Copied row by row because a surface's pitch may be larger than w * 4.
  for (int y = 0; y < pic.h; ++y)
    std::memcpy(&pic.px[static_cast<size_t>(y) * pic.w * 4],
                static_cast<uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                static_cast<size_t>(pic.w) * 4);
  SDL_FreeSurface(rgba);
  return pic;
}

// Two colours are close when every channel is within `tol`.
::testing::AssertionResult near(RGBA got, RGBA want, int tol = 6) {
  // Alpha is left out of the comparison, and a difference of exactly tol still counts as close.
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r << ","
         << want.g << "," << want.b << ")";
}

// The same colour that list() sets as fractions, so the two have to change together.
constexpr RGBA kBackground{32, 16, 64, 255};
constexpr RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// A 2:1 picture, red on the left half and blue on the right; and a white square.
const char* kHalves =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 100 50'>"
    "<rect width='50' height='50' fill='#ff0000'/><rect x='50' width='50' height='50' "
    "fill='#0000ff'/></svg>";
// White multiplied by a tint gives the tint itself, so expected colours can be read straight from
// the draw item.
const char* kWhite =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' height='10' "
    "fill='#fff'/></svg>";

class PainterTest : public ::testing::Test {
 protected:
  // Draw items are given the addresses of these, so they live in the fixture for the whole test.
  Sprite halves, white, garbage;
  fs::path dir;

  void SetUp() override {
    halves = {"test/halves.svg", {}, kHalves, true};
    white = {"test/white.svg", {}, kWhite, true};
    // Begins like a PNG but has no valid content, so the failure comes from decoding. The length
    // 26 takes in the 25 characters and the closing zero.
    garbage = {"test/garbage.png", {}, std::string("\x89PNG not really a picture", 26), false};
    // The process id keeps test programs running side by side out of each other's folder, which
    // TearDown deletes.
    dir = fs::temp_directory_path() / ("gemtap_painter_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static DrawList list(int w = 200, int h = 200) {
    DrawList l;
    l.width = w;
    l.height = h;
    l.background = {32 / 255.0f, 16 / 255.0f, 64 / 255.0f, 1};
    return l;
  }
  // The angle is in degrees, counter-clockwise when positive, and a negative width or height
  // mirrors the picture. The default colour leaves the sprite's own colours alone.
  static DrawItem sprite(SpriteRef s, Vec2 c, Vec2 size, float angle = 0, Color color = {}) {
    DrawItem d;
    d.kind = DrawItem::Kind::Sprite;
    d.sprite = s;
    d.center = c;
    d.size = size;
    d.angle = angle;
    d.color = color;
    return d;
  }
  static DrawItem text(std::string s, Vec2 at, float px, TextAnchor a = TextAnchor::Center) {
    DrawItem d;
    d.kind = DrawItem::Kind::Text;
    d.text = std::move(s);
    d.center = at;
    d.fontPx = px;
    d.anchor = a;
    // Bold decides which font file is looked for, which is why the missing-font test expects the
    // bold one by name.
    d.bold = true;
    return d;
  }

  // Takes the whole way through a PNG file and back. It uses EXPECT because the ASSERT macros
  // cannot be used in a function that returns a value; after a failed load the picture is empty,
  // so tests check its width before reading pixels.
  Picture render(const DrawList& l) {
    const fs::path png = dir / "shot.png";
    std::string error;
    EXPECT_TRUE(renderPng(l, png, &error)) << error;
    SDL_Surface* s = IMG_Load(png.string().c_str());
    EXPECT_NE(s, nullptr) << IMG_GetError();
    Picture p;
    if (s) {
      p = fromSurface(s);
      SDL_FreeSurface(s);
    }
    return p;
  }
};

TEST_F(PainterTest, SpritesLandWhereTheyAreDrawnFlippedAndTurned) {
  struct Case {
    const char* what;
    Vec2 size;
    float angle;
    // Where the red and the blue half must show, relative to the centre (100, 100).
    Vec2 redAt, blueAt;
  };
  // Each sprite is 80 long, so its halves are 40 long and the sample points, 20 from the centre,
  // lie in the middle of a half. Y grows downwards: redAt {0, 20} is below the centre, where a
  // counter-clockwise quarter turn takes the left half.
  const Case cases[] = {
      {"upright", {80, 40}, 0, {-20, 0}, {20, 0}},
      {"mirrored left to right", {-80, 40}, 0, {20, 0}, {-20, 0}},
      {"mirrored top to bottom keeps left and right", {80, -40}, 0, {-20, 0}, {20, 0}},
      {"a quarter turn counter-clockwise puts the left half at the bottom",
       {80, 40},
       90,
       {0, 20},
       {0, -20}},
      {"a quarter turn clockwise puts the left half on top", {80, 40}, -90, {0, -20}, {0, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawList l = list();
    l.items.push_back(sprite(&halves, {100, 100}, c.size, c.angle));
    Picture p = render(l);
    ASSERT_EQ(p.w, 200);
    EXPECT_TRUE(
        near(p.at(static_cast<int>(100 + c.redAt.x), static_cast<int>(100 + c.redAt.y)), kRed));
    EXPECT_TRUE(
        near(p.at(static_cast<int>(100 + c.blueAt.x), static_cast<int>(100 + c.blueAt.y)), kBlue));
    // 60 below the centre is outside even the turned sprite, which reaches 40.
    EXPECT_TRUE(near(p.at(100, 160), kBackground)) << "nothing drawn outside the sprite";
  }
}

TEST_F(PainterTest, TintsAndAlphaBlendOverWhatIsBehind) {
  DrawList l = list();
  l.items.push_back(sprite(&white, {50, 50}, {40, 40}, 0, {1, 0.5f, 0, 1}));
  // At half alpha the result is the mean of white and background: (143, 135, 159).
  l.items.push_back(sprite(&white, {150, 50}, {40, 40}, 0, {1, 1, 1, 0.5f}));
  DrawItem quad;
  quad.kind = DrawItem::Kind::Quad;
  quad.center = {100, 150};
  quad.size = {60, 30};
  quad.color = {0, 1, 0, 1};
  // The list takes a copy, so the same quad can be changed and added again.
  l.items.push_back(quad);
  quad.color = {0, 0, 1, 0};  // fully transparent: draws nothing over the green
  l.items.push_back(quad);
  Picture p = render(l);
  EXPECT_TRUE(near(p.at(50, 50), {255, 128, 0, 255}));
  EXPECT_TRUE(near(p.at(150, 50), {(255 + 32) / 2, (255 + 16) / 2, (255 + 64) / 2, 255}));
  EXPECT_TRUE(near(p.at(100, 150), {0, 255, 0, 255}));
  // The quad is 30 high around y = 150 and ends at 165, so 175 must still be background.
  EXPECT_TRUE(near(p.at(100, 175), kBackground));
}

// Counts bright (fill) and dark (outline) pixels of a text in a box.
struct Ink {
  // The minimum starts huge and the maximum at -1 so that the first bright pixel sets both; with
  // no bright pixel the extent comes out negative. Only bright pixels count towards the extent,
  // not the outline.
  int bright = 0, dark = 0, minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};
// The box includes x0 and y0 but not x1 and y1, and is clipped to the picture, so it may reach
// past the edges.
Ink inkIn(const Picture& p, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) {
      RGBA c = p.at(x, y);
      const bool bright = c.r > 200 && c.g > 200 && c.b > 200;
      // The limits lie just under the background (32, 16, 64), so plain background is not counted
      // as outline.
      const bool dark = c.r < 28 && c.g < 14 && c.b < 45;
      ink.bright += bright;
      ink.dark += dark;
      if (bright) {
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y);
        ink.maxY = std::max(ink.maxY, y);
      }
    }
  return ink;
}

TEST_F(PainterTest, TextsAreWhiteWithADarkOutlineAndFollowTheirAnchor) {
  struct Case {
    TextAnchor anchor;
    bool rightOfAnchor, leftOfAnchor;  // where the glyphs must be horizontally
  };
  const Case cases[] = {{TextAnchor::Left, true, false},
                        {TextAnchor::Right, false, true},
                        {TextAnchor::Center, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    DrawList l = list(400, 200);
    l.items.push_back(text("Score", {200, 100}, 40, c.anchor));
    Picture p = render(l);
    // Leaves out the eight columns from 196 to 203 around the anchor at 200, so a glyph edge
    // touching the anchor does not count as being on the wrong side.
    Ink left = inkIn(p, 0, 0, 196, 200), right = inkIn(p, 204, 0, 400, 200);
    EXPECT_EQ(right.bright > 50, c.rightOfAnchor);
    EXPECT_EQ(left.bright > 50, c.leftOfAnchor);
    Ink all = inkIn(p, 0, 0, 400, 200);
    EXPECT_GT(all.dark, 50) << "the outline shows";
    EXPECT_LT(all.maxY - all.minY, 50) << "one line of 40 px glyphs";
    EXPECT_NEAR((all.minY + all.maxY) / 2.0, 100, 8) << "vertically centred on the anchor";
  }
}

TEST_F(PainterTest, MultiLineTextsStackTheirLines) {
  DrawList one = list(400, 300), two = list(400, 300);
  one.items.push_back(text("Level UP", {200, 150}, 32));
  two.items.push_back(text("Level UP\nBest score", {200, 150}, 32));
  Ink a = inkIn(render(one), 0, 0, 400, 300), b = inkIn(render(two), 0, 0, 400, 300);
  // Compared with the measured height of one line rather than a fixed number, so it does not
  // depend on the font's exact metrics.
  EXPECT_GT(b.maxY - b.minY, 1.6 * (a.maxY - a.minY));
  // The block as a whole is centred on the anchor, not its first line.
  EXPECT_NEAR((b.minY + b.maxY) / 2.0, 150, 10);
}

TEST_F(PainterTest, BadItemsDrawNothingAndNeverStopTheFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  DrawList l = list();
  l.items.push_back(sprite(&halves, {nan, 100}, {80, 40}));
  l.items.push_back(sprite(&halves, {100, 100}, {inf, 40}));
  l.items.push_back(sprite(&halves, {100, 100}, {80, 40}, nan));
  l.items.push_back(sprite(&halves, {100, 100}, {0, 0}));
  // Enormous but fully transparent, so it must leave no trace.
  l.items.push_back(sprite(&halves, {100, 100}, {1e9f, 1e9f}, 0, {1, 1, 1, 0}));
  l.items.push_back(sprite(nullptr, {100, 100}, {80, 40}));
  l.items.push_back(sprite(&garbage, {100, 100}, {80, 40}));
  l.items.push_back(text("", {100, 100}, 30));
  l.items.push_back(text("x", {100, 100}, -5));
  l.items.push_back(text("x", {100, 100}, nan));
  Picture p = render(l);
  ASSERT_EQ(p.w, 200);
  // Points in the middle and at the side edges of where the 80 by 40 sprites would have been, plus
  // a corner that a runaway size would cover.
  for (auto [x, y] : {std::pair{100, 100}, {60, 100}, {140, 100}, {5, 5}})
    EXPECT_TRUE(near(p.at(x, y), kBackground)) << x << "," << y;
  // A huge but visible sprite is drawn (clamped in resolution), not refused.
  DrawList big = list();
  // At 40000 a side it covers the whole picture, so the centre must be white.
  big.items.push_back(sprite(&white, {100, 100}, {40000, 40000}));
  EXPECT_TRUE(near(render(big).at(100, 100), {255, 255, 255, 255}));
  // Turned, or a text of a million pixels: the frame is still written.
  DrawList huge = list();
  huge.items.push_back(sprite(&white, {100, 100}, {40000, 40000}, 30));
  huge.items.push_back(text("W", {100, 100}, 1e6f));
  // Only the frame's size is checked, since what such items look like is left open.
  EXPECT_EQ(render(huge).w, 200);
}

TEST_F(PainterTest, AMissingFontLeavesTextsOutButDrawsTheRest) {
  ::setenv("GEMTAP_FONT_DIR", dir.string().c_str(), 1);
  DrawList l = list();
  l.items.push_back(text("Hello", {100, 50}, 30));
  l.items.push_back(sprite(&white, {100, 150}, {40, 40}, 0, {0, 1, 0, 1}));
  ::testing::internal::CaptureStderr();
  // The font folder is overridden before this call and restored before the first check, so a
  // failing check cannot leave the override to later tests.
  Picture p = render(l);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ::unsetenv("GEMTAP_FONT_DIR");
  EXPECT_NE(said.find("DejaVuSans-Bold.ttf not found"), std::string::npos) << said;
  // Only the upper half is searched for text; the sprite starts at y = 130.
  EXPECT_EQ(inkIn(p, 0, 0, 200, 100).bright, 0);
  EXPECT_TRUE(near(p.at(100, 150), {0, 255, 0, 255}));
}

TEST_F(PainterTest, ScreenshotErrorsNameTheFile) {
  std::string error;
  // None of the parent folders exist, so the file cannot be created, and the message has to carry
  // the full path.
  const fs::path bad = dir / "no" / "such" / "folder" / "shot.png";
  EXPECT_FALSE(renderPng(list(), bad, &error));
  EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
  // A list without width is refused for its size before any question of writing the file.
  DrawList empty = list(0, 100);
  EXPECT_FALSE(renderPng(empty, dir / "a.png", &error));
  EXPECT_NE(error.find("size"), std::string::npos) << error;
}

// The painter on a software renderer twice the logical size, as on a high-density screen.
class ScaledPainterTest : public PainterTest {
 protected:
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  void SetUp() override {
    // The base fixture comes first because it makes the sprites and the folder.
    PainterTest::SetUp();
    surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
  }
  void TearDown() override {
    // The renderer draws into the surface, so it goes first. Painters are locals of the test
    // bodies and are gone by now, before the renderer they use.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    PainterTest::TearDown();
  }
};

TEST_F(ScaledPainterTest, LogicalCoordinatesScaleToTheOutputAndRastersAreCached) {
  Painter painter(renderer, nullptr);
  DrawList l = list();  // 200 by 200 logical on a 400 by 400 output
  l.items.push_back(sprite(&halves, {50, 50}, {40, 20}));
  painter.draw(l);
  Picture p = fromSurface(surface);
  // Everything doubles: the sprite's centre (50, 50) becomes (100, 100) and its 40 by 20 size 80
  // by 40, so 20 to the left is the middle of the red half.
  EXPECT_TRUE(near(p.at(100 - 20, 100), kRed));
  EXPECT_TRUE(near(p.at(100 + 20, 100), kBlue));
  EXPECT_TRUE(near(p.at(100, 140), kBackground));
  EXPECT_EQ(painter.stats().rasterised, 1u);
  painter.draw(l);
  EXPECT_EQ(painter.stats().rasterised, 1u)
      << "the same sprite at the same size is not rasterised again";
  // A changed size needs another raster, so the count goes up by one, which shows that the
  // unchanged count before was the cache at work.
  l.items[0].size = {44, 22};
  painter.draw(l);
  EXPECT_EQ(painter.stats().rasterised, 2u);
}

TEST_F(ScaledPainterTest, AWideScreenIsLetterboxedAndTurnedPicturesStayInPlace) {
  Painter painter(renderer, nullptr);
  DrawList l = list(200, 100);  // on 400 by 400: scale 2, a 100 px bar above and below
  l.items.push_back(sprite(&halves, {50, 50}, {40, 20}, 90));  // turned: red half at the bottom
  l.items.push_back(sprite(&white, {150, 50}, {40, 300}));     // taller than the screen
  painter.draw(l);
  Picture p = fromSurface(surface);
  // Logical (50, 50) lands at (50 * 2, 100 + 50 * 2) = (100, 200). The turned sprite is 80 px tall
  // there, so its red half runs from 200 to 240.
  EXPECT_TRUE(near(p.at(100, 200 + 20), kRed))
      << "turned copies are scaled and placed like the others";
  EXPECT_TRUE(near(p.at(100, 200 - 20), kBlue));
  EXPECT_TRUE(near(p.at(300, 200), {255, 255, 255, 255}));
  // The 300 high sprite would reach well into both bars, so these two points show that it is
  // clipped to the picture area.
  EXPECT_TRUE(near(p.at(300, 50), kBackground)) << "nothing is drawn in the bars";
  EXPECT_TRUE(near(p.at(300, 350), kBackground));
  // The inverse of the placement: take off the bar, then halve. Output (200, 200) gives (200 / 2,
  // (200 - 100) / 2) = (100, 50), and the picture's top left corner (0, 100) gives (0, 0).
  const Vec2 centre = painter.outputToLogical({200, 200}),
             corner = painter.outputToLogical({0, 100});
  EXPECT_FLOAT_EQ(centre.x, 100);
  EXPECT_FLOAT_EQ(centre.y, 50);
  EXPECT_FLOAT_EQ(corner.x, 0);
  EXPECT_FLOAT_EQ(corner.y, 0);
}

TEST_F(ScaledPainterTest, APlainColouredSpriteIsFilledLikeAQuadAndKeepsNoPicture) {
  // A translucent veil larger than the screen, as the score board's dim is.
  Sprite veil{"test/veil.svg",
              {},
              "<svg xmlns='http://www.w3.org/2000/svg' width='12' height='22'><rect width='12' "
              "height='22' fill='#0b0618' opacity='0.72'/></svg>",
              true};
  Painter painter(renderer, nullptr);
  DrawList l = list();
  l.items.push_back(sprite(&veil, {100, 100}, {240, 440}));
  painter.draw(l);
  const Picture asSprite = fromSurface(surface);
  EXPECT_EQ(painter.stats().spriteTextures, 0u);
  EXPECT_EQ(painter.stats().bytes, 0u) << "no 480x880 picture of one colour";
  l.items[0].kind = DrawItem::Kind::Quad;
  l.items[0].sprite = nullptr;
  // The SVG's fill as fractions, with its opacity as alpha, so both ways of drawing must blend
  // alike.
  l.items[0].color = {0x0b / 255.0f, 0x06 / 255.0f, 0x18 / 255.0f, 0.72f};
  painter.draw(l);
  const Picture asQuad = fromSurface(surface);
  for (auto [x, y] : {std::pair(5, 5), std::pair(200, 200), std::pair(390, 390)})
    EXPECT_TRUE(near(asSprite.at(x, y), asQuad.at(x, y), 2)) << x << "," << y;
  // Without this, two frames that both left the veil out would agree and pass. The veil takes red
  // from 32 to about 0.72 * 11 + 0.28 * 32 = 17, well beyond the tolerance.
  EXPECT_FALSE(near(asSprite.at(200, 200), kBackground, 6)) << "the veil was drawn";
}

TEST_F(ScaledPainterTest, SmallRastersOfComingAndGoingItemsAreMadeOnceOverBudget) {
  // A large picture keeps the cache over its budget; two small ones take turns, as the
  // sparkles of a board do. Each is made once, not again every time it comes back.
  Painter painter(renderer, nullptr);
  painter.setBudget(200 * 1024);
  for (int frame = 0; frame < 12; ++frame) {
    DrawList l = list();
    l.items.push_back(sprite(&halves, {200, 200}, {380, 380}));
    l.items.push_back(sprite(&halves, {40, 40}, frame % 2 ? Vec2{20, 10} : Vec2{28, 14}));
    painter.draw(l);
  }
  EXPECT_EQ(painter.stats().rasterised, 3u);
  EXPECT_GT(painter.stats().bytes, 200u * 1024) << "the large one alone is over the budget";
}

TEST_F(ScaledPainterTest, TheCacheStaysWithinItsBudgetAndKeepsWhatTheFrameDraws) {
  Painter painter(renderer, nullptr);
  painter.setBudget(200 * 1024);
  DrawList l = list();
  for (int frame = 0; frame < 40; ++frame) {
    l.items.clear();
    const float side = 20 + 4 * frame;  // a new size every frame, as a scale tween makes
    l.items.push_back(sprite(&halves, {100, 100}, {side, side / 2}));
    painter.draw(l);
    // The textures let go and kept for the next rasters count too.
    const Painter::Stats st = painter.stats();
    EXPECT_LE(st.bytes + st.spareBytes, 200u * 1024 + static_cast<size_t>(9 * side * side))
        << frame;
    // The larger rasters those sizes are scaled from stay a few seconds, outside the
    // budget: a few ladder steps' worth (each a quarter larger than the last).
    const float raster = 4 * (2 * side) * side;
    EXPECT_LE(painter.stats().masterBytes, static_cast<size_t>(16 * raster)) << frame;
  }
  Picture p = fromSurface(surface);
  EXPECT_TRUE(near(p.at(200 - 40, 200), kRed)) << "the last frame's sprite was drawn";
  EXPECT_TRUE(near(p.at(200 + 40, 200), kBlue));
  EXPECT_LT(painter.stats().spriteTextures, 40u);
  EXPECT_GT(painter.stats().masterBytes, 0u);
  // Eight seconds of a small sprite alone: the large ones' masters are let go.
  l.items[0] = sprite(&halves, {100, 100}, {20, 10});
  for (int frame = 0; frame < 480; ++frame) painter.draw(l);
  EXPECT_EQ(painter.stats().masterBytes, 0u);
}

TEST_F(ScaledPainterTest, APulseOverAFullBudgetWritesEachSizeIntoTheTextureOfTheLast) {
  // A menu's logo: a large picture pulsing, over others that stay and fill most of the
  // budget with it. After one pass of the pulse has found the largest size, each new size
  // is written into the texture of the size before, not into one made (and cleared) anew.
  Sprite logo = halves;
  logo.path = "test/logo.svg";
  Painter painter(renderer, nullptr);
  painter.setBudget(600 * 1024);
  uint64_t recycledBefore = 0;
  for (int step = 0; step < 48; ++step) {
    const int phase = step % 24;
    const float k = 1 + 0.02f * static_cast<float>(phase < 12 ? phase : 24 - phase);
    DrawList l = list();
    l.items = {sprite(&halves, {100, 150}, {180, 90}), sprite(&logo, {100, 60}, {150 * k, 75 * k})};
    painter.draw(l);
    if (step == 23) recycledBefore = painter.stats().recycled;
  }
  EXPECT_GE(painter.stats().recycled - recycledBefore, 20u)
      << "the second pass of the pulse made its sizes in the textures let go";
  EXPECT_LE(painter.stats().bytes, 600u * 1024);
}

// A pulse makes a new size every frame and lets go of an old one: the new raster is written
// into the texture let go, which is larger than it, or was last copied without blending (an
// opaque picture), or held a text. Each frame must still have the pixels of the same frame
// drawn by a painter that made everything afresh.
TEST_F(ScaledPainterTest, RastersWrittenIntoTexturesLetGoDrawAsFreshOnes) {
  Painter painter(renderer, nullptr);
  auto drawsAsFresh = [&](const DrawList& l, const std::string& what) {
    painter.draw(l);
    const Picture drawn = fromSurface(surface);
    Painter fresh(renderer, nullptr);
    fresh.draw(l);
    EXPECT_TRUE(drawn.px == fromSurface(surface).px) << what;
  };
  // A pulsing text is drawn from a raster its earlier sizes chose: its pixels are those of
  // a painter shown the same frames, whose budget keeps every size (nothing recycled).
  Painter twin(renderer, nullptr);
  twin.setBudget(size_t{1} << 30);
  painter.setBudget(1024 * 1024);  // a few of the sizes: older ones go every frame
  for (int step = 0; step < 24; ++step) {
    const float k = 1 + 0.04f * static_cast<float>(step < 12 ? step : 24 - step);  // out, back
    DrawList l = list();
    // A score changing with the pulse: a new raster every step, still texts' sizes.
    l.items = {sprite(&halves, {100, 80}, {120 * k, 60 * k}),
               text(std::to_string(1000 + 7 * step), {100, 30}, 20 + static_cast<float>(step))};
    drawsAsFresh(l, "pulse step " + std::to_string(step));
    l.items.push_back(text("gemtap", {100, 150}, 24 * k));
    painter.draw(l);
    const Picture drawn = fromSurface(surface);
    twin.draw(l);
    EXPECT_TRUE(drawn.px == fromSurface(surface).px) << "pulse step " << step << " with its text";
  }
  EXPECT_GT(painter.stats().recycled, 10u) << "the sizes went into textures let go";
  // An opaque picture (copied without blending), let go, and a text written into its texture.
  Sprite box = halves;
  box.path = "test/box.svg";
  DrawList l = list();
  painter.setBudget(1);  // no raster nor spare left
  painter.draw(l);
  EXPECT_EQ(painter.stats().spareBytes, 0u);
  painter.setBudget(1024 * 1024);
  l.items = {sprite(&box, {100, 100}, {100, 50})};
  drawsAsFresh(l, "the opaque box");
  painter.setBudget(200 * 1024);  // room for the box's texture as a spare, not as a raster
  l.items.clear();
  painter.draw(l);
  const uint64_t before = painter.stats().recycled;
  l.items = {text("gemta", {100, 100}, 30)};
  drawsAsFresh(l, "the text in the box's texture");
  EXPECT_EQ(painter.stats().recycled, before + 1);
}

// A picture drawn stretched (a PNG at another size; a text between its size steps) is scaled
// by the painter into a kept texture, not by SDL into a picture made for every copy: the
// pixels are SDL's own, plain and tinted translucent, at whole and fractional places.
TEST_F(ScaledPainterTest, AStretchedCopyHasThePixelsOfSDLsOwn) {
  SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(art, nullptr);
  for (int y = 0; y < art->h; ++y)
    for (int x = 0; x < art->w; ++x)
      static_cast<Uint32*>(art->pixels)[y * art->pitch / 4 + x] =
          SDL_MapRGBA(art->format, static_cast<Uint8>(x * 7), static_cast<Uint8>(y * 11), 200,
                      static_cast<Uint8>((x + y) % 2 ? 255 : 120));
  std::vector<char> png(64 * 1024);
  SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
  ASSERT_EQ(IMG_SavePNG_RW(art, rw, 0), 0);
  png.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  Sprite picture{"test/art.png", {}, std::string(png.begin(), png.end()), false};
  SDL_Texture* sdls = SDL_CreateTextureFromSurface(renderer, art);
  ASSERT_NE(sdls, nullptr);
  SDL_SetTextureScaleMode(sdls, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(sdls, SDL_BLENDMODE_BLEND);

  struct Case {
    Vec2 centre, size;  // logical; the output is twice as large
    Color color;
  } cases[] = {{{100, 100}, {61, 40}, {1, 1, 1, 1}},
               {{73.7f, 121.7f}, {90.6f, 17.2f}, {1, 1, 1, 1}},
               {{100, 100}, {140, 90}, {0.5f, 1, 0.25f, 0.5f}}};
  const auto byte = [](float v) { return static_cast<Uint8>(v * 255.0f + 0.5f); };
  Painter painter(renderer, nullptr);
  for (const Case& c : cases) {
    DrawList l = list();
    l.items = {sprite(&picture, c.centre, c.size, 0, c.color)};
    painter.draw(l);
    const Picture ours = fromSurface(surface);

    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, kBackground.r, kBackground.g, kBackground.b, 255);
    SDL_RenderClear(renderer);
    SDL_SetTextureColorMod(sdls, byte(c.color.r), byte(c.color.g), byte(c.color.b));
    SDL_SetTextureAlphaMod(sdls, byte(c.color.a));
    const SDL_FRect d{2 * (c.centre.x - c.size.x / 2), 2 * (c.centre.y - c.size.y / 2),
                      2 * c.size.x, 2 * c.size.y};
    SDL_RenderCopyF(renderer, sdls, nullptr, &d);
    SDL_RenderFlush(renderer);
    EXPECT_TRUE(ours.px == fromSurface(surface).px) << c.size.x << "x" << c.size.y;
  }
  SDL_DestroyTexture(sdls);
  SDL_FreeSurface(art);
}

TEST_F(ScaledPainterTest, MastersKeepTheSpritesShapeAndStayWithinAScreen) {
  Painter painter(renderer, nullptr);
  DrawList l = list();  // 200 by 200 logical on 400 by 400 output pixels
  // A pulse on one ladder step: the drawn height rounds a step either way of half the
  // width, as a tween's sizes do from frame to frame.
  const Vec2 pulse[] = {{68, 34}, {70, 37}, {72, 34}, {74, 39}, {76, 36}, {70, 33}};
  size_t first = 0;
  for (const Vec2 size : pulse) {
    l.items = {sprite(&halves, {100, 100}, size)};
    painter.draw(l);
    if (!first) first = painter.stats().masterBytes;
    EXPECT_EQ(painter.stats().masterBytes, first)
        << size.x << "x" << size.y << ": one master serves every height of the step";
    const Picture p = fromSurface(surface);
    const int half = static_cast<int>(size.y);  // output pixels from the centre to the rim
    EXPECT_TRUE(near(p.at(200 - 10, 200 + half - 3), kRed)) << size.x << "x" << size.y;
    EXPECT_TRUE(near(p.at(200 + 10, 200 - half + 3), kBlue)) << size.x << "x" << size.y;
  }
  EXPECT_GT(first, 0u);
  // Large sprites that each grew once, one after another: the masters they left stay
  // within one screen of output pixels however many there were.
  std::vector<Sprite> big(4, halves);
  for (size_t i = 0; i < big.size(); ++i) big[i].path = "test/big" + std::to_string(i) + ".svg";
  for (Sprite& s : big)
    for (const float w : {176.0f, 180.0f}) {
      l.items = {sprite(&s, {100, 100}, {w, w / 2})};
      painter.draw(l);
      EXPECT_LE(painter.stats().masterBytes, 400u * 400 * 4) << s.path;
    }
  EXPECT_GT(painter.stats().masterBytes, 0u) << "the last sprite's master is kept";
}

TEST_F(ScaledPainterTest, RastersOfSpritesNotDrawnForLongGoAndWhatStaysOnTheScreenStaysShown) {
  Sprite other = halves;
  other.path = "test/other.svg";
  // Drawn whole, the third is drawn every frame; drawn in part, no change reaches it, so
  // its raster goes too while its pixels stay in the window.
  for (const auto& [inPart, kept] : {std::pair(false, 2u), std::pair(true, 1u)}) {
    SCOPED_TRACE(inPart ? "frames drawn in part" : "frames drawn whole");
    Painter painter(renderer, nullptr);
    DrawList shown = list();
    shown.items = {sprite(&halves, {60, 60}, {40, 20}), sprite(&other, {150, 60}, {30, 15}),
                   sprite(&halves, {100, 150}, {60, 30})};
    painter.draw(shown);
    EXPECT_EQ(painter.stats().spriteTextures, 3u);
    // The second slides off the screen and waits there, as a finished message does; the
    // first keeps moving, so frames go on being drawn; the third stays where it is.
    for (int frame = 0; frame < 800; ++frame) {
      DrawList now = shown;
      now.items[0].center.x = 60 + static_cast<float>(frame % 20);
      now.items[1].center.x = 400;
      if (inPart)
        painter.drawChanges(shown, now);
      else
        painter.draw(now);
      shown = std::move(now);
    }
    EXPECT_EQ(painter.stats().spriteTextures, kept) << "the sprite off the screen went";
    const Picture p = fromSurface(surface);
    EXPECT_TRUE(near(p.at(2 * 79 - 20, 120), kRed)) << "the moving sprite is still drawn";
    EXPECT_TRUE(near(p.at(200 + 30, 300), kBlue)) << "the one that stayed is still shown";
  }
}

// A large raster no longer on the screen (a countdown's "Go!") goes within a hundred frames,
// where a small one waits for the long sweep; a large one still on the screen stays,
// though a frame drawn in part never draws it again.
TEST_F(ScaledPainterTest, LargeRastersOffTheScreenGoSoonAndSmallOnesWait) {
  for (const bool inPart : {false, true}) {
    SCOPED_TRACE(inPart ? "frames drawn in part" : "frames drawn whole");
    Painter painter(renderer, nullptr);
    DrawList shown = list();
    shown.items = {sprite(&halves, {60, 40}, {40, 20}), sprite(&halves, {100, 150}, {100, 60}),
                   text("Go!", {100, 90}, 60), text("7", {20, 190}, 8)};
    painter.draw(shown);
    ASSERT_EQ(painter.stats().textTextures, 2u);
    ASSERT_EQ(painter.stats().spriteTextures, 2u);
    for (int frame = 0; frame < 100; ++frame) {
      DrawList now = shown;
      now.items.resize(2);                                          // the texts are gone
      now.items[0].center.x = 60 + static_cast<float>(frame % 20);  // frames go on
      if (inPart)
        painter.drawChanges(shown, now);
      else
        painter.draw(now);
      shown = std::move(now);
    }
    EXPECT_EQ(painter.stats().textTextures, 1u) << "the large text went, the small one waits";
    EXPECT_EQ(painter.stats().spriteTextures, 2u) << "what is on the screen stays";
    EXPECT_TRUE(near(fromSurface(surface).at(200, 300), kBlue)) << "and shows";
  }
}

// The first frame of a scene makes its rasters together, on worker threads where there are
// several cores, and its texts meanwhile: the frame has the pixels of the same frame whose
// rasters were made one at a time, sizes on the ladder and between its steps (scaled from
// the next step up) alike, and each text is made once.
TEST_F(ScaledPainterTest, RastersMadeTogetherHaveThePixelsOfRastersMadeOneByOne) {
  Sprite tall = halves, wide = halves;
  tall.path = "test/tall.svg";
  wide.path = "test/wide.svg";
  DrawList l = list();
  l.items = {sprite(&halves, {100, 100}, {190, 95}), sprite(&tall, {60, 140}, {70, 140}, 0),
             sprite(&wide, {120, 60}, {125, 62.5f}), sprite(&white, {150, 150}, {80, 80}),
             sprite(&halves, {40, 40}, {30, 15}),    text("made meanwhile", {100, 170}, 14)};
  // Budgets that hold every raster: the work done is compared, not what was evicted.
  constexpr size_t kRoomy = 16u << 20;
  Painter together(renderer, nullptr);
  together.setBudget(kRoomy);
  together.draw(l);
  const Picture made = fromSurface(surface);
  const Painter::Stats first = together.stats();

  Painter alone(renderer, nullptr);
  alone.setBudget(kRoomy);
  for (const DrawItem& item : l.items) {  // one raster a frame: nothing to share
    DrawList one = l;
    one.items = {item};
    alone.draw(one);
  }
  alone.draw(l);
  const Picture byOne = fromSurface(surface);
  EXPECT_TRUE(made.px == byOne.px);
  EXPECT_EQ(first.rasterised, alone.stats().rasterised);
  EXPECT_EQ(first.scaled, alone.stats().scaled);
  EXPECT_EQ(first.textRendered, 1u) << "the text made alongside is the one drawn";
  EXPECT_GT(first.scaled, 0u) << "a size between the ladder's steps was among them";
  EXPECT_EQ(first.spriteTextures, 4u) << "the white one is filled, with no picture";
}

// Art drawn at its own size is made straight from its SVG at the size the output shows it,
// whatever the output's scale; on another scale the sizes are made afresh, so one size has
// one picture on each output, as a painter that never drew at the other scale makes it.
TEST_F(ScaledPainterTest, ArtAtItsOwnSizeIsMadeStraightAtTheOutputsScale) {
  auto show = [&](Painter& painter, int logical, Vec2 size) {
    DrawList l = list(logical, logical);
    l.items = {sprite(&halves, {logical / 2.0f, logical / 2.0f}, size)};
    painter.draw(l);
    return fromSurface(surface);
  };
  Painter painter(renderer, nullptr);
  show(painter, 200, {100, 50});  // the SVG's own 100 by 50, shown at 200 by 100
  EXPECT_EQ(painter.stats().rasterised, 1u);
  EXPECT_EQ(painter.stats().scaled, 0u) << "not scaled down from a larger step";
  show(painter, 200, {130, 65});  // between two steps: scaled from the one above
  EXPECT_EQ(painter.stats().scaled, 1u);
  // The same 260 by 130 output pixels on an output of twice the scale (400 px for 100
  // logical ones), where the ladder's steps fall elsewhere.
  const Picture after = show(painter, 100, {65, 32.5f});
  Painter fresh(renderer, nullptr);
  EXPECT_TRUE(show(fresh, 100, {65, 32.5f}).px == after.px);

  // Where its own size falls between two pixels (300 units at 400/388 px a unit are
  // 309.3 px, drawn 308 in the steps of sizes), it is made at the 308 it is drawn, not
  // scaled down from 310.
  const Sprite square{"test/square.svg",
                      {},
                      "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='300'>"
                      "<rect width='150' height='300' fill='#f00'/>"
                      "<rect x='150' width='150' height='300' fill='#00f'/>"
                      "<circle cx='150' cy='150' r='97' fill='#0f0'/></svg>",
                      true};
  Painter odd(renderer, nullptr);
  DrawList l = list(388, 388);
  l.items = {sprite(&square, {194, 194}, {300, 300})};
  odd.draw(l);
  const Picture straight = fromSurface(surface);
  EXPECT_EQ(odd.stats().rasterised, 1u);
  EXPECT_EQ(odd.stats().scaled, 0u);
  // One whose size moves is scaled from the ladder's masters through its own size too: a
  // pulse from 320 down to 300 px makes the master of 387 px twice (the first size keeps
  // none), the one of 308 px (its own size as drawn) once, and nothing else.
  Painter pulse(renderer, nullptr);
  for (float side : {320.0f, 316.0f, 312.0f, 308.0f, 304.0f, 300.0f}) {
    l.items = {sprite(&square, {194, 194}, Vec2{side, side} * (388.0f / 400))};
    pulse.draw(l);
  }
  EXPECT_EQ(pulse.stats().rasterised, 3u);
  // And its own size has the same pixels, made first or after other sizes.
  l.items = {sprite(&square, {194, 194}, {300, 300})};
  pulse.draw(l);
  EXPECT_TRUE(fromSurface(surface).px == straight.px);
}

// One font a weight serves every size: a text made after other sizes and weights, its
// own raster gone meanwhile, has the pixels of the same text made by a painter that never
// made any other.
TEST_F(ScaledPainterTest, ATextMadeAfterOtherSizesHasThePixelsOfOneMadeAlone) {
  struct Case {
    float px;
    bool bold;
  } cases[] = {{20, true}, {6, true}, {46, true}, {20, false}, {11, false}};
  auto show = [&](Painter& painter, const Case& c) {
    DrawList l = list();
    l.items = {text("Best 0", {100, 100}, c.px)};
    l.items[0].bold = c.bold;
    painter.draw(l);
    return fromSurface(surface);
  };
  std::vector<Picture> alone;
  for (const Case& c : cases) {
    Painter fresh(renderer, nullptr);
    alone.push_back(show(fresh, c));
  }
  Painter painter(renderer, nullptr);
  painter.setBudget(1);  // every frame lets go of the rasters of the frame before
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < std::size(cases); ++i) {
      const size_t k = round ? std::size(cases) - 1 - i : i;
      const Picture p = show(painter, cases[k]);
      EXPECT_TRUE(p.px == alone[k].px) << cases[k].px << (cases[k].bold ? " bold" : "");
      EXPECT_EQ(painter.stats().textTextures, 1u) << "each frame kept only its own text";
    }
  EXPECT_FALSE(alone[0].px == alone[3].px) << "the two weights are two fonts";
  EXPECT_FALSE(alone[0].px == alone[2].px) << "two sizes are two pictures";
}

// A title pulsing about its size (0.85 to 1.17 of it, as the menu's logo does) and a
// countdown growing to four times its size are scaled from a few rasters of larger steps,
// not rendered at each step. A frame drawn in part has the pixels of the same frame drawn
// whole; the still texts beside them, one of the same string, keep rasters of their own
// size (the pixels of a painter that drew nothing before), and so does the title once it
// has stood still for a while.
TEST_F(ScaledPainterTest, ATextChangingSizeIsScaledFromOneRasterAndStillTextsKeepTheirOwn) {
  // Two outputs in the pixels a window's base layer is drawn in (see Painter::Impl::Base).
  SDL_Surface* wholeSurface =
      SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* partSurface =
      SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* freshSurface =
      SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* freshRenderer = SDL_CreateSoftwareRenderer(freshSurface);
  SDL_Renderer* wholeRenderer = SDL_CreateSoftwareRenderer(wholeSurface);
  SDL_Renderer* partRenderer = SDL_CreateSoftwareRenderer(partSurface);
  ASSERT_NE(wholeRenderer, nullptr);
  ASSERT_NE(partRenderer, nullptr);
  {
    Painter whole(wholeRenderer, nullptr, wholeSurface), part(partRenderer, nullptr, partSurface);
    auto still = [&](DrawList& l) {
      l.items.push_back(text("Best score", {100, 170}, 20));
      l.items.push_back(text("gemtap", {40, 30}, 20));  // the title's string, small and still
      l.items.push_back(text("gemtap", {150, 30}, 24));
    };
    struct Case {
      const char* what;
      float from, to;
      bool pulse;  // else a growth
      uint64_t rendersAtMost;
    } cases[] = {
        // Its own size first, the first swing's raster, the one that holds the whole pulse.
        {"a pulse", 64, 64, true, 3},
        // Each raster holds half as much again as the step it was made at.
        {"a countdown", 20, 80, false, 5},
    };
    DrawList shown = list();
    still(shown);
    whole.draw(shown);
    part.draw(shown);
    for (const Case& c : cases) {
      const uint64_t before = whole.stats().textRendered;
      const uint64_t scratchBefore = whole.stats().stretchTextures;
      std::set<int> steps;
      for (int f = 0; f < 48; ++f) {
        const float t = static_cast<float>(f) / 24;
        const float px = c.pulse ? c.from * (1.01f + 0.16f * std::sin(t * 3.14159f * 2))
                                 : c.from + (c.to - c.from) * std::min(1.0f, t);
        steps.insert(static_cast<int>(std::lround(px * 2 / 4)));
        DrawList now = list();
        still(now);
        now.items.push_back(text("gemtap", {100, 100}, px));
        whole.draw(now);
        part.drawChanges(shown, now);
        const Picture a = fromSurface(wholeSurface), b = fromSurface(partSurface);
        size_t at = 0;
        while (at < a.px.size() && a.px[at] == b.px[at]) ++at;
        ASSERT_TRUE(a.px == b.px) << c.what << ", frame " << f << " drawn in part, pixel "
                                  << at / 4 % 400 << "," << at / 4 / 400;
        shown = std::move(now);
      }
      const uint64_t renders = whole.stats().textRendered - before;
      EXPECT_LE(renders, c.rendersAtMost) << c.what << " over " << steps.size() << " steps";
      EXPECT_GT(steps.size(), 2 * c.rendersAtMost) << c.what << " changes size often";
      // What each size is scaled into is made once a raster, not once a size.
      EXPECT_LE(whole.stats().stretchTextures - scratchBefore, c.rendersAtMost) << c.what;
      // The still texts and the pulsing title's one raster: one each.
      EXPECT_EQ(whole.stats().textTextures, 4u) << c.what;
      // The still texts have the pixels of rasters of their own size.
      DrawList alone = list();
      still(alone);
      whole.draw(alone);
      Painter fresh(freshRenderer, nullptr);
      fresh.draw(alone);
      EXPECT_TRUE(fromSurface(wholeSurface).px == fromSurface(freshSurface).px)
          << "still texts beside " << c.what;
      whole.draw(alone);
      shown = alone;
      part.draw(shown);
    }
    // The title, still at last, is drawn at its own size again after a while.
    DrawList l = list();
    still(l);
    l.items.push_back(text("gemtap", {100, 100}, 64));
    for (int f = 0; f < 300; ++f) {
      l.items[0].center.x = 100.0f + static_cast<float>(f % 2);  // something else changes
      whole.draw(l);
    }
    Painter fresh(freshRenderer, nullptr);
    fresh.draw(l);
    EXPECT_TRUE(fromSurface(wholeSurface).px == fromSurface(freshSurface).px)
        << "the title, still for long";
  }
  SDL_DestroyRenderer(wholeRenderer);
  SDL_DestroyRenderer(partRenderer);
  SDL_DestroyRenderer(freshRenderer);
  SDL_FreeSurface(freshSurface);
  SDL_FreeSurface(wholeSurface);
  SDL_FreeSurface(partSurface);
}

TEST_F(ScaledPainterTest, AGrowingTextShowsAnewOnceAnEdgeHasMovedAWholePixel) {
  // The growth of a text before its picture counts as changed: a centred one grows by two
  // pixels, one at each edge, a text anchored at its left edge by one, all at its right.
  auto firstChange = [&](TextAnchor a) {
    Painter painter(renderer, nullptr);
    DrawList shown = list();
    shown.items = {text("gemtap", {200, 100}, 40, a)};
    painter.draw(shown);
    for (float grow = 0.005f; grow < 4; grow += 0.005f) {
      DrawList now = shown;
      now.items[0].fontPx += grow;
      if (!painter.looksSame(shown, now)) return grow;
    }
    return 0.0f;
  };
  const float centred = firstChange(TextAnchor::Center), left = firstChange(TextAnchor::Left),
              corner = firstChange(TextAnchor::TopRight);
  ASSERT_GT(left, 0) << "a text that grows shows anew at last";
  EXPECT_NEAR(centred / left, 2, 0.1) << centred << " against " << left;
  EXPECT_NEAR(corner, left, 0.01) << "anchored at a corner: all the growth at the far edges";
}

TEST_F(ScaledPainterTest, ATextParkedOffTheScreenKeepsNoRaster) {
  for (const bool inPart : {false, true}) {
    SCOPED_TRACE(inPart ? "frames drawn in part" : "frames drawn whole");
    Painter painter(renderer, nullptr);
    painter.setBudget(1);  // only what the frame uses stays
    DrawList shown = list();
    shown.items = {sprite(&halves, {60, 60}, {40, 20}), text("Time's up!", {100, -400}, 20)};
    painter.draw(shown);
    EXPECT_EQ(painter.stats().textTextures, 0u) << "never rasterised while parked";
    const Vec2 places[] = {{100, 150}, {100, 1400}, {-900, 100}};
    for (const Vec2 at : places) {
      DrawList now = shown;
      now.items[0].center.x += 1;  // something changes every frame
      now.items[1].center = at;
      if (inPart)
        painter.drawChanges(shown, now);
      else
        painter.draw(now);
      const bool seen = at.y == 150;
      EXPECT_EQ(painter.stats().textTextures, seen ? 1u : 0u) << at.x << "," << at.y;
      shown = std::move(now);
    }
  }
}

// A wide panel parked just past the top edge (the pause panel waiting above the screen)
// is off the screen by its box, though the circle it would turn in reaches far into it.
TEST_F(ScaledPainterTest, AWidePanelParkedPastAnEdgeKeepsNoRaster) {
  struct Case {
    const char* what;
    Vec2 center;
    float angle;
    bool seen;
  } cases[] = {
      {"upright, its box above the screen", {100, -14}, 0, false},
      {"upright, its lower rim inside", {100, 5}, 0, true},
      {"turned, a corner reaching in", {100, -14}, 30, true},
      {"upright, far below", {100, 240}, 360, false},
  };
  for (const bool inPart : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (inPart ? ", drawn in part" : ", drawn whole"));
      Painter painter(renderer, nullptr);
      painter.setBudget(1);  // only what the frame uses stays
      DrawList shown = list();
      shown.items = {sprite(&halves, {60, 60}, {40, 20}),
                     sprite(&halves, c.center, {180, 20}, c.angle)};
      painter.draw(shown);
      for (int frame = 0; frame < 3; ++frame) {
        DrawList now = shown;
        now.items[0].center.x += 1;  // something changes every frame
        if (inPart)
          painter.drawChanges(shown, now);
        else
          painter.draw(now);
        shown = std::move(now);
      }
      EXPECT_EQ(painter.stats().spriteTextures, c.seen ? 2u : 1u);
    }
}

}  // namespace
}  // namespace gt
