// Drawing only what changed: the merged regions, item bounds, and pictures equal to full redraws.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "app/registry.h"
#include "board/records.h"
#include "platform/engine.h"
#include "platform/sdl/blend.h"
#include "platform/sdl/damage.h"
#include "platform/sdl/painter.h"

namespace gt {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(MergeDamage, NearRectanglesJoinFarOnesStayApartAndMostOfTheScreenIsAFullRedraw) {
  struct Case {
    const char* what;
    std::vector<PixelRect> in;
    bool full;
    std::vector<PixelRect> out;
  } cases[] = {
      {"nothing", {}, false, {}},
      {"one", {{10, 10, 20, 20}}, false, {{10, 10, 20, 20}}},
      {"two overlapping", {{10, 10, 20, 20}, {20, 20, 20, 20}}, false, {{10, 10, 30, 30}}},
      {"two within the gap", {{10, 10, 20, 20}, {35, 10, 5, 5}}, false, {{10, 10, 30, 20}}},
      {"two far apart",
       {{10, 10, 20, 20}, {100, 80, 10, 10}},
       false,
       {{10, 10, 20, 20}, {100, 80, 10, 10}}},
      {"a chain joined by a union",
       {{0, 0, 10, 10}, {40, 40, 10, 10}, {12, 12, 30, 30}},
       false,
       {{0, 0, 50, 50}}},
      {"cut to the output",
       {{-10, -10, 30, 30}, {190, 90, 50, 50}},
       false,
       {{0, 0, 20, 20}, {190, 90, 10, 10}}},
      {"off the output and empty", {{300, 0, 10, 10}, {5, 5, 0, 10}}, false, {}},
      {"most of the output", {{0, 0, 200, 70}}, true, {}},
  };
  for (const Case& c : cases) {
    const Damage d = mergeDamage(c.in, 200, 100);
    EXPECT_EQ(d.full, c.full) << c.what;
    EXPECT_EQ(d.rects, c.out) << c.what;
  }
  std::vector<PixelRect> many;
  for (int i = 0; i < 20; ++i) many.push_back({i * 10, 0, 2, 2});
  const Damage d = mergeDamage(many, 200, 100, 1, 12);
  ASSERT_EQ(d.rects.size(), 1u) << "too many become their union";
  EXPECT_EQ(d.rects[0], (PixelRect{0, 0, 192, 2}));
}

// A software renderer on a window-like surface, and the pixels it holds. `direct`: the
// painter blends plain copies into the surface itself, as into a window's; else SDL does.
struct Canvas {
  explicit Canvas(int w = 540, int h = 960, bool direct = true)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)),
        painter(std::make_unique<Painter>(renderer, nullptr, direct ? surface : nullptr)) {}
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<Painter> painter;
  ~Canvas() {
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  // The first row and column where two canvases differ, or "".
  std::string differs(const Canvas& o) const {
    SDL_RenderFlush(renderer);
    SDL_RenderFlush(o.renderer);
    for (int y = 0; y < surface->h; ++y) {
      auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                  y * surface->pitch);
      auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(o.surface->pixels) +
                                                  y * o.surface->pitch);
      for (int x = 0; x < surface->w; ++x)
        if (a[x] != b[x]) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
    return {};
  }
};

TEST(ItemBounds, CoverWhatTheItemDrawsTurnedOrNotAndNothingForInvisibleItems) {
  Canvas c;
  DrawList list;
  DrawItem quad;
  quad.kind = DrawItem::Kind::Quad;
  quad.center = {100, 200};
  quad.size = {40, 20};
  quad.color = {1, 1, 1, 1};
  const PixelRect flat = c.painter->bounds(list, quad);
  EXPECT_LE(flat.x, 80);
  EXPECT_GE(flat.x + flat.w, 120);
  EXPECT_LE(flat.y, 190);
  EXPECT_GE(flat.y + flat.h, 210);
  EXPECT_LE(flat.w, 40 + 6) << "a margin of a pixel or two, no more";
  quad.angle = 90;
  const PixelRect turned = c.painter->bounds(list, quad);
  EXPECT_LE(turned.y, 180) << "turned upright it reaches 20 px above its centre";
  EXPECT_GE(turned.y + turned.h, 220);
  EXPECT_LE(turned.w, 20 + 6) << "the box of its turned corners, not its turning circle";
  quad.color.a = 0;
  EXPECT_TRUE(c.painter->bounds(list, quad).empty());
  quad.color.a = 1;
  quad.center = {-500, 200};
  EXPECT_TRUE(c.painter->bounds(list, quad).empty()) << "off the screen";
}

TEST(ChangedItems, OneBornAndOneGoneInTheMiddleRepairOnlyTheirPlaces) {
  // Forty small quads in a row; then the fifth goes and a new one comes after the
  // twentieth. Every later item moves one place in the list but not on the screen: only
  // the two places are drawn again, and the picture equals a full redraw.
  auto quadAt = [](float x, float y, Color c) {
    DrawItem q;
    q.kind = DrawItem::Kind::Quad;
    q.center = {x, y};
    q.size = {8, 8};
    q.color = c;
    return q;
  };
  DrawList shown;
  shown.background = {0.1f, 0.1f, 0.2f, 1};
  for (int i = 0; i < 40; ++i)
    shown.items.push_back(quadAt(20.0f + 12 * i, 100.0f + 20 * (i % 7), {1, 0.5f, 0.2f, 1}));
  DrawList now = shown;
  now.items.erase(now.items.begin() + 4);
  now.items.insert(now.items.begin() + 20, quadAt(300, 700, {0.2f, 1, 0.4f, 1}));
  Canvas full, part;
  part.painter->draw(shown);
  const Damage d = part.painter->drawChanges(shown, now);
  full.painter->draw(now);
  EXPECT_EQ(full.differs(part), "");
  ASSERT_FALSE(d.full);
  long area = 0;
  for (const PixelRect& r : d.rects) area += long(r.w) * r.h;
  EXPECT_LE(area, 2 * 16 * 16) << d.rects.size() << " rectangles";
}

TEST(ChangedItems, AStillSceneUnderAMovingItemIsRepairedFromItsBaseLayer) {
  // Thirty overlapping half-transparent quads that stay, and one that moves over them: after
  // a few repairs the thirty are one picture, copied under each repair; the pixels stay
  // those of a full redraw, and a change among the thirty lets the picture go; it is made
  // again of the ones before the changed one, which alone have lasted the whole scene.
  DrawList list;
  list.background = {0.1f, 0.1f, 0.2f, 1};
  for (int i = 0; i < 30; ++i) {
    DrawItem q;
    q.kind = DrawItem::Kind::Quad;
    q.center = {40.0f + 15 * i, 300.0f + 7 * (i % 5)};
    q.size = {90, 60};
    q.color = {0.2f + 0.02f * i, 0.8f - 0.02f * i, 0.5f, 0.6f};
    list.items.push_back(q);
  }
  DrawItem mover = list.items[0];
  mover.color = {1, 1, 1, 0.7f};
  list.items.push_back(mover);
  Canvas full, part;
  part.painter->draw(list);
  for (int f = 1; f <= 20; ++f) {
    DrawList now = list;
    now.items.back().center = {60.0f + 30 * f, 310.0f};
    if (f == 10) now.items[3].color.a = 0.3f;  // one of the still ones changes
    const size_t held = part.painter->stats().baseItems;
    part.painter->drawChanges(list, now);
    full.painter->draw(now);
    ASSERT_EQ(full.differs(part), "") << "frame " << f << ", base of " << held << " items";
    if (f == 8) {
      EXPECT_EQ(part.painter->stats().baseItems, 30u) << "the still items are one picture";
    }
    if (f == 10) {
      EXPECT_EQ(part.painter->stats().baseItems, 0u) << "a changed one lets it go";
    }
    if (f == 17) {
      EXPECT_EQ(part.painter->stats().baseItems, 3u)
          << "made again of the items that never changed";
      part.painter->rest();  // nothing to draw for a while: the picture stays
      EXPECT_EQ(part.painter->stats().baseItems, 3u);
    }
    list = std::move(now);
  }
}

// A backdrop with a shape on it, drawn larger than the screen in the tests below.
Sprite backdropSprite() {
  return {"test/backdrop.svg",
          {},
          "<svg xmlns='http://www.w3.org/2000/svg' width='60' height='100'>"
          "<rect width='60' height='100' fill='#204080'/>"
          "<circle cx='30' cy='40' r='25' fill='#80c0ff'/></svg>",
          true};
}

// A sprite item of the tests below.
DrawItem sprite(SpriteRef s, Vec2 c, Vec2 size) {
  DrawItem d;
  d.sprite = s;
  d.center = c;
  d.size = size;
  return d;
}

TEST(ItemBounds, ASoftRoundGlowIsBoundedByItsInkTurnedOrNot) {
  // Two pictures with most of their square clear: a glow in the middle, and a dot near a
  // corner. Until a raster is made the bounds are the box of the (turned) corners; after,
  // only what the ink can reach, and every pixel the item changes lies inside them.
  const Sprite glow{"test/glow.svg",
                    {},
                    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                    "<circle cx='50' cy='50' r='20' fill='#fff0b0' fill-opacity='0.7'/></svg>",
                    true};
  const Sprite dot{"test/dot.svg",
                   {},
                   "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                   "<circle cx='85' cy='80' r='10' fill='#ff8000'/></svg>",
                   true};
  struct Case {
    const Sprite* s;
    float angle;
    int widest;  // of the bounds once rastered, at 60 by 60 (turned 30 degrees: 88 before)
  } cases[] = {{&glow, 0, 32}, {&glow, 30, 34}, {&glow, 165, 34}, {&dot, 0, 62}, {&dot, 45, 75}};
  for (const Case& k : cases) {
    DrawList bare;
    bare.background = {0.1f, 0.1f, 0.2f, 1};
    DrawList list = bare;
    DrawItem item = sprite(k.s, {200.3f, 300.6f}, {60, 60});
    item.angle = k.angle;
    list.items.push_back(item);
    Canvas before, after;
    const PixelRect unknown = after.painter->bounds(list, item);
    EXPECT_GE(unknown.w, 60) << k.s->path << " at " << k.angle << ": not rastered yet";
    before.painter->draw(bare);
    after.painter->draw(list);
    const PixelRect b = after.painter->bounds(list, item);
    EXPECT_LE(std::max(b.w, b.h), k.widest) << k.s->path << " at " << k.angle;
    int touched = 0;
    SDL_RenderFlush(before.renderer);
    SDL_RenderFlush(after.renderer);
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < 540; ++x) {
        const auto at = [&](const Canvas& c) {
          return static_cast<const uint32_t*>(c.surface->pixels)[y * c.surface->pitch / 4 + x];
        };
        if (at(before) == at(after)) continue;
        ++touched;
        ASSERT_TRUE(x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
            << k.s->path << " at " << k.angle << ": pixel " << x << "," << y << " outside";
      }
    EXPECT_GT(touched, 100) << k.s->path << " is drawn";
  }
}

TEST(ChangedItems, APulseDrawnFromItsMasterHasThePixelsOfItsRasters) {
  // A large picture pulsing over a backdrop, as the menu's logo: where the painter reaches
  // the output's pixels, its sizes are blended straight from the larger raster they are
  // scaled from, whole or in part, and must give the pixels of the rasters a painter that
  // leaves copies to SDL makes of them, frame after frame. Of a logo with an opaque plate,
  // the repairs copy nothing of the backdrop under the plate: it is drawn over whole.
  const Sprite backdrop = backdropSprite();
  const std::string art =
      "<svg xmlns='http://www.w3.org/2000/svg' width='76' height='41'>"
      "<rect x='2' y='6' width='72' height='33' rx='8' fill='#5030a0' fill-opacity='%s'/>"
      "<circle cx='12' cy='8' r='7' fill='#ff4060'/>"
      "<circle cx='64' cy='8' r='7' fill='#40c0ff' fill-opacity='0.6'/></svg>";
  for (const char* opacity : {"0.9", "1"}) {
    SCOPED_TRACE(std::string("plate of opacity ") + opacity);
    char text[512];
    std::snprintf(text, sizeof text, art.c_str(), opacity);
    const Sprite logo{"test/logo.svg", {}, text, true};
    const bool opaque = std::string(opacity) == "1";
    Canvas direct, bySdl(540, 960, false);
    DrawList shown;
    for (int f = 0; f < 40; ++f) {
      const float k = 1 + 0.01f * static_cast<float>(f < 20 ? f : 40 - f);
      DrawList now;
      now.background = {0.1f, 0.1f, 0.2f, 1};
      // (Two items that stay, as the menu's backdrop and panel: a base layer holds them.)
      now.items = {sprite(&backdrop, {270, 480}, {600, 1000}),
                   sprite(&backdrop, {270, 600}, {300, 200}),
                   sprite(&logo, {270.3f, 230.6f}, {380 * k, 205 * k})};
      if (f % 3 == 1) now.items.push_back(sprite(&logo, {100, 700}, {40, 20}));  // a repair apart
      if (f == 0 || f % 5 == 0) {
        direct.painter->draw(now);
      } else {
        direct.painter->drawChanges(shown, now);
      }
      bySdl.painter->draw(now);
      ASSERT_EQ(direct.differs(bySdl), "") << "frame " << f;
      shown = std::move(now);
    }
    if (paint::blendOverAvailable()) {
      EXPECT_GT(direct.painter->stats().fromMaster, 20u)
          << "the pulse's sizes came from its master";
      EXPECT_EQ(bySdl.painter->stats().fromMaster, 0u);
      if (opaque) {
        // Most of each repair of the logo: its plate is more than half its box.
        EXPECT_GT(direct.painter->stats().hiddenPixels, 20u * 380 * 205 / 2);
      } else {
        EXPECT_EQ(direct.painter->stats().hiddenPixels, 0u);
      }
    }
  }
}

// A translucent gem, and the sparkle of the tests below.
Sprite gemSprite() {
  return {"test/gem.svg",
          {},
          "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
          "<circle cx='5' cy='5' r='4' fill='#ff8000' fill-opacity='0.8'/></svg>",
          true};
}

// A board of the tests below: the backdrop larger than the screen, a frame over it, a row
// of gems at y 200, and last a sparkle of 30 by 30 at `sparkle`.
struct GemRow {
  int count;
  float x0, dx, side;  // the first gem's centre, the step between centres, a gem's side
};
DrawList board(const Sprite& backdrop, const Sprite& gem, GemRow row, Vec2 sparkle) {
  DrawList list;
  list.background = {0.1f, 0.1f, 0.2f, 1};
  list.items = {sprite(&backdrop, {270, 480}, {600, 1000}), sprite(&gem, {270, 480}, {300, 300})};
  for (int i = 0; i < row.count; ++i)
    list.items.push_back(sprite(&gem, {row.x0 + row.dx * i, 200}, {row.side, row.side}));
  list.items.push_back(sprite(&gem, sparkle, {30, 30}));
  return list;
}

TEST(ChangedItems, TheRastersOfTheBasesItemsGoAndComeBackWithTheirPixels) {
  // A backdrop larger than the screen and a frame over it that never change, gems that fell
  // in at the start, and a sparkle that moves every frame. The base takes the two that
  // never changed, and their rasters go; the gems' stay, for the frames they move again.
  // When the frame changes, the base goes and the rasters are made again: every frame
  // keeps the pixels of a full redraw, also one drawn whole over the base. A backdrop
  // alone makes no base: the picture would cost what its raster does.
  const Sprite backdrop = backdropSprite();
  const Sprite gem = gemSprite();
  DrawList list = board(backdrop, gem, {6, 100, 60, 56}, {80, 600});
  Canvas full, part;
  part.painter->draw(list);
  for (int f = 1; f <= 24; ++f) {
    DrawList now = list;
    now.items.back().center.x = 80.0f + 9 * f;
    if (f <= 2)  // the gems still falling in
      for (size_t g = 2; g < 8; ++g) now.items[g].center.y += 3;
    if (f == 16) now.items[1].size = {310, 310};  // the frame changes after all
    const uint64_t made = part.painter->stats().rasterised;
    if (f == 13) {
      // A frame drawn whole (a burst over most of the screen) starts from the base: the
      // backdrop's raster is not made again for it, only to go once more.
      part.painter->draw(now);
      EXPECT_EQ(part.painter->stats().rasterised, made) << "nothing rasterised anew";
      EXPECT_EQ(part.painter->stats().baseItems, 2u);
    } else {
      part.painter->drawChanges(list, now);
    }
    full.painter->draw(now);
    ASSERT_EQ(full.differs(part), "") << "frame " << f;
    const Painter::Stats st = part.painter->stats();
    if (f == 12) {
      EXPECT_EQ(st.baseItems, 2u) << "the base holds only what never changed";
      EXPECT_EQ(st.spriteTextures, 2u) << "the gems' and the sparkle's rasters alone";
      EXPECT_LT(st.bytes, 100u * 1000) << "the backdrop's raster went";
    }
    if (f == 16) {
      EXPECT_EQ(st.baseItems, 0u) << "a changed item lets the base go";
      EXPECT_GT(st.bytes, 540u * 960 * 4) << "the backdrop is drawn from its raster again";
    }
    if (f == 24) {
      EXPECT_EQ(st.baseItems, 0u) << "a backdrop alone is not worth a picture of the screen";
    }
    list = std::move(now);
  }
}

TEST(ChangedItems, GemsStillForAWhileAreOnePictureUnderTheSparkleUntilOneMoves) {
  // A board at rest: a backdrop and a frame that never change, ten gems that fell in at
  // the start, and a sparkle crossing them every frame. Once the gems have stayed still
  // over half a dozen repairs they are one picture with the base under them, and a repair
  // under the sparkle blends the sparkle alone, not the gems it crosses. A gem that moves
  // lets the picture go; still again, the gems become one once more. Every frame keeps the
  // pixels of a full redraw, one drawn whole over the picture too.
  const Sprite backdrop = backdropSprite();
  const Sprite gem = gemSprite();
  DrawList list = board(backdrop, gem, {10, 60, 45, 44}, {40, 205});
  Canvas full, part;
  part.painter->draw(list);
  bool sawPicture = false;
  for (int f = 1; f <= 48; ++f) {
    DrawList now = list;
    now.items.back().center.x = 40.0f + 9 * f;
    if (f <= 2)  // the gems still falling in
      for (size_t g = 2; g < 12; ++g) now.items[g].center.y += 3;
    if (f == 25) now.items[6].center.y += 4;  // a gem moves
    const uint64_t blends = part.painter->stats().blendedDirect;
    const size_t held = part.painter->stats().restItems;
    if (f == 30) {
      part.painter->draw(now);  // drawn whole: from the picture, to the same pixels
    } else {
      part.painter->drawChanges(list, now);
    }
    full.painter->draw(now);
    ASSERT_EQ(full.differs(part), "") << "frame " << f << ", a picture of " << held << " items";
    const Painter::Stats st = part.painter->stats();
    if (held == 12 && st.restItems == 12 && f != 30 && paint::blendOverAvailable()) {
      sawPicture = true;
      EXPECT_EQ(st.blendedDirect - blends, 1u) << "frame " << f << ": the sparkle alone";
    }
    if (f == 20) {
      EXPECT_EQ(st.restItems, 12u) << "the base's two and the ten gems";
    }
    if (f == 25) {
      EXPECT_EQ(st.restItems, 0u) << "a gem moved";
      if (paint::blendOverAvailable()) {
        EXPECT_GT(st.blendedDirect - blends, 1u) << "the gems under the sparkle are blended";
      }
    }
    if (f == 48) {
      EXPECT_EQ(st.restItems, 12u) << "still again";
    }
    list = std::move(now);
  }
  EXPECT_TRUE(sawPicture || !paint::blendOverAvailable());
}

TEST(ChangedItems, AGrowingSlicedBarDrawnInPartEqualsAFullRedraw) {
  // The game's time bar: a sliced bar growing from its left end by a fraction of a pixel a
  // frame over a backdrop and its frame, with a sparkle crossing the bar and a quad sliding
  // along it, so that repairs cut it; on a screen of its own size and on a scaled one.
  // Frames the painter finds to look the same as the last are not drawn, as the window
  // does: the picture still shown must then be that of the new frame.
  const Sprite backdrop = backdropSprite();
  struct Bar {
    const char* what;
    Sprite sprite;
    bool plain;  // its middle is alike across: a growth repairs the end alone
  } bars[] = {
      {"stripes across its middle, which a stretch cut by a clip would shift",
       {"test/bar.svg",
        {},
        "<svg xmlns='http://www.w3.org/2000/svg' width='680' height='40'>"
        "<rect width='680' height='40' rx='20' ry='20' fill='#3d8bff'/>"
        "<path d='M60 0h40v40h-40zM180 0h25v40h-25zM300 0h60v40h-60zM470 0h9v40h-9z' "
        "fill='#ff8000' opacity='0.7'/>"
        "<rect x='14' y='6' width='652' height='9' rx='4.5' fill='#fff' opacity='0.5'/></svg>",
        true},
       false},
      {"the game's: shaded top to bottom, alike across its middle",
       {"test/plain_bar.svg",
        {},
        "<svg xmlns='http://www.w3.org/2000/svg' width='680' height='40'><defs>"
        "<linearGradient id='g' x1='0' y1='0' x2='0' y2='1'><stop offset='0' "
        "stop-color='#7df0ff'/><stop offset='1' stop-color='#3d8bff'/></linearGradient></defs>"
        "<rect width='680' height='40' rx='20' ry='20' fill='url(#g)'/>"
        "<rect x='14' y='6' width='652' height='9' rx='4.5' fill='#fff' opacity='0.5'/></svg>",
        true},
       true},
  };
  for (const Bar& bar : bars)
    for (const auto& [w, h] : {std::pair(540, 960), std::pair(611, 1087)}) {
      SCOPED_TRACE(std::string(bar.what) + ", " + std::to_string(w) + "x" + std::to_string(h));
      DrawList list;
      list.background = {0.1f, 0.1f, 0.2f, 1};
      DrawItem quad;
      quad.kind = DrawItem::Kind::Quad;
      quad.size = {30, 12};
      quad.color = {1, 0.8f, 0.2f, 0.6f};
      list.items = {
          sprite(&backdrop, {270, 480}, {600, 1000}), sprite(&bar.sprite, {270, 900}, {460, 40}),
          sprite(&bar.sprite, {40, 900}, {0, 26}), sprite(&backdrop, {100, 860}, {12, 20}), quad};
      list.items[2].border = {20, 20, 20, 20};
      Canvas full(w, h), part(w, h);
      part.painter->draw(list);
      int inPart = 0, same = 0, widest = 0;
      for (int f = 1; f <= 600; ++f) {
        DrawList now = list;
        // The bar grows on two frames of three, the others move on one of two: some frames
        // only the bar grows, some only the others move over it.
        const float length = 0.74f * static_cast<float>(f - f / 3);  // 0 to 296 logical pixels
        now.items[2].size.x = length;
        now.items[2].center.x = 40 + length / 2;
        const bool barAlone = f % 2 != 0;
        if (!barAlone) {
          now.items[3].center = {50 + 0.4f * f, 893 + 0.02f * f};
          now.items[4].center = {500 - 0.65f * f, 903};
        }
        full.painter->draw(now);
        if (part.painter->looksSame(list, now)) {
          ASSERT_EQ(full.differs(part), "") << "frame " << f << " looked the same but is not";
          ++same;
          continue;  // `list` stays the frame shown
        }
        const Damage d = part.painter->drawChanges(list, now);
        inPart += !d.full;
        ASSERT_EQ(full.differs(part), "") << "frame " << f << ", bar " << length;
        if (barAlone && length > 100)
          for (const PixelRect& r : d.rects) widest = std::max(widest, r.w);
        list = std::move(now);
      }
      EXPECT_GT(inPart, 200) << "the frames were repaired in part";
      EXPECT_GT(same, 0) << "some growth of the bar showed nothing new";
      const float scale = static_cast<float>(w) / 540;
      if (bar.plain)  // its end (a 13 px cap), a pixel of growth and a pixel each side
        EXPECT_LE(widest, static_cast<int>(std::ceil(17 * scale))) << "only the end is repaired";
      else
        EXPECT_GE(widest, static_cast<int>(100 * scale)) << "repaired whole";
      std::printf("%s %dx%d: %d frames repaired in part, %d looked the same, widest %d px\n",
                  bar.plain ? "plain" : "striped", w, h, inPart, same, widest);
    }
}

// The real scenes, frame after frame: one canvas draws each frame in full, the other only
// what changed since its last frame; their pixels must be the same every frame. Also on an
// output of another size, where the screen is scaled and letterboxed. A third canvas
// leaves every copy to SDL's blitters: the painter's own blending must give its pixels.
struct Output {
  const char* scene;
  int w, h;
  bool settings = false;  // open the menu's settings panel (a translucent veil over the menu)
  bool atRest = false;    // no taps: the board comes to rest under its sparkles
};
void PrintTo(const Output& r, std::ostream* os) {
  *os << r.scene << " " << r.w << "x" << r.h << (r.settings ? " settings open" : "")
      << (r.atRest ? " at rest" : "");
}
class PartialRedraw : public ::testing::TestWithParam<Output> {};

TEST_P(PartialRedraw, EqualsAFullRedrawEveryFrame) {
  Engine engine{EngineConfig{GEMTAP_SOURCE_DIR "/assets", 7}};
  engine.log().setEcho(false);
  registerGameComponents(engine);
  auto prefs = std::make_unique<Prefs>();
  prefs->setInt(records::kTutorial, 1);
  engine.setPrefs(std::move(prefs));
  std::string error;
  const Output run = GetParam();
  ASSERT_TRUE(engine.loadScene(run.scene, {}, &error)) << error;
  Canvas full(run.w, run.h), part(run.w, run.h), bySdl(run.w, run.h, false);
  DrawList shown;
  int inPart = 0, frames = 0;
  size_t restItems = 0;
  for (int f = 0; f < (run.atRest ? 600 : 240); ++f) {
    // A tap now and then over the middle of the screen, where the board is; or one on the
    // menu's gear, after which the logo pulses on under the settings panel's veil.
    if (run.settings && f == 5) engine.input().injectTap({488, 52});
    if (!run.settings && !run.atRest && f % 30 == 10)
      engine.input().injectTap({140.0f + (f * 37) % 260, 380.0f + (f * 53) % 360});
    engine.frame(kFrame);
    DrawList now = engine.draw();
    if (f > 0 && now == shown) continue;
    full.painter->draw(now);
    bySdl.painter->draw(now);
    if (f == 0) {
      part.painter->draw(now);
    } else {
      const Damage d = part.painter->drawChanges(shown, now);
      inPart += !d.full && !d.rects.empty();
    }
    ++frames;
    const std::string where = full.differs(part);
    ASSERT_EQ(where, "") << run.scene << " frame " << f;
    ASSERT_EQ(full.differs(bySdl), "") << run.scene << " frame " << f << ", SDL's blending";
    restItems = std::max(restItems, part.painter->stats().restItems);
    shown = std::move(now);
  }
  // A board left alone becomes one picture under its sparkles (where the painter reaches
  // the output's pixels).
  if (run.atRest && paint::blendOverAvailable()) {
    EXPECT_GT(restItems, part.painter->stats().baseItems);
  }
  EXPECT_GT(inPart, frames / 2) << "most frames change only part of the screen";
  if (paint::blendOverAvailable()) {
    EXPECT_GT(part.painter->stats().blendedDirect, 0u);
    EXPECT_EQ(bySdl.painter->stats().blendedDirect, 0u);
  }
  std::printf("%s at %dx%d: %d of %d changed frames drawn in part\n", run.scene, run.w, run.h,
              inPart, frames);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PartialRedraw,
                         ::testing::Values(Output{"MainMenu", 540, 960}, Output{"Game", 540, 960},
                                           Output{"MainMenu", 700, 1000}, Output{"Game", 611, 1087},
                                           Output{"MainMenu", 540, 960, true},
                                           Output{"MainMenu", 700, 1000, true},
                                           Output{"Game", 540, 960, false, true}));

}  // namespace
}  // namespace gt
