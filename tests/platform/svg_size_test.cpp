// The size an SVG declares on its root element, and the strips of it, on tables of files.
#include "platform/svg_size.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace gt {
namespace {

TEST(SvgSize, ReadsTheRootElementOfWholeAndDamagedFiles) {
  struct Case {
    const char* text;
    float w, h;  // 0, 0: no size
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="64" viewBox="0 0 1 1">)", 100,
       64},
      {R"(<?xml version="1.0"?><svg viewBox='0 0 240 120'><rect/></svg>)", 240, 120},
      {R"(<svg width="12px" height="8.5px">)", 12, 8.5f},
      {R"(<svg width="0" height="10" viewBox="0,0,30,20">)", 30, 20},  // the box serves
      {"<svg\n  viewBox=\"-5 -5 10 10\"\n>", 10, 10},
      {R"(<svgx width="4" height="4">)", 0, 0},       // not the svg element
      {R"(<svg strokewidth="3" height="3">)", 0, 0},  // no width attribute
      {R"(<svg width="-4" height="4">)", 0, 0},
      {R"(<svg viewBox="0 0 0 10">)", 0, 0},
      {R"(<svg viewBox="0 0 10">)", 0, 0},
      {R"(<svg width="1e40" height="4">)", 0, 0},                        // not a float
      {R"(<svg width="100" height="100" viewBox="0 0 100 100")", 0, 0},  // cut before '>'
      {"<svg garbage", 0, 0},
      {"", 0, 0},
      {"\x89PNG\r\n\x1a\n", 0, 0},
  };
  for (const Case& c : cases) {
    const auto size = declaredSvgSize(c.text);
    if (c.w == 0) {
      EXPECT_FALSE(size) << c.text;
    } else {
      ASSERT_TRUE(size) << c.text;
      EXPECT_FLOAT_EQ(size->width, c.w) << c.text;
      EXPECT_FLOAT_EQ(size->height, c.h) << c.text;
    }
  }
}

// The four numbers of a root's viewBox, and its width and height, read back.
struct Geometry {
  float w = 0, h = 0;
  std::array<float, 4> box{};
};
Geometry geometryOf(const std::string& text) {
  Geometry g;
  const auto size = declaredSvgSize(text);
  if (size) g = {size->width, size->height, {}};
  const size_t at = text.find("viewBox=\"");
  if (at != std::string::npos)
    std::sscanf(text.c_str() + at + 9, "%f %f %f %f", &g.box[0], &g.box[1], &g.box[2], &g.box[3]);
  return g;
}

// A strip restates the root's geometry for its rows, in pixels, and keeps all else of the
// text: the box's left edge, the scale (pixels a unit of the box), the other attributes.
TEST(SvgStrip, RestatesTheRootForItsRowsAndKeepsTheRest) {
  struct Case {
    const char* text;
    float scale;  // pixels a declared unit
    int width, top, rows;
    std::array<float, 4> box;  // the strip's viewBox, in the picture's own units
  };
  const Case cases[] = {
      // The size and the box agree: a unit of each is a pixel at scale 1.
      {"<svg xmlns='http://www.w3.org/2000/svg' width='540' height='960' viewBox='0 0 540 960'>"
       "<rect width='540' height='960'/></svg>",
       2,
       1080,
       480,
       480,
       {0, 240, 540, 240}},
      // A box of its own units, twice the size's: half a unit a pixel at scale 1.
      {R"(<svg width="100px" height="50px" viewBox="-10 20 200 100"><circle r="9"/></svg>)",
       1,
       100,
       10,
       20,
       {-10, 40, 200, 40}},
      // No box: the size is one, from the origin.
      {R"(<svg height="30" width="60"><rect width="60" height="30"/></svg>)",
       0.5f,
       30,
       5,
       5,
       {0, 10, 60, 10}},
      // No size: the box is the picture's size too.
      {"<svg\n viewBox=\"0,0,40,80\" version=\"1.1\"><g/></svg>",
       3,
       120,
       0,
       80,
       {0, 0, 40, 26.666666f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto strip = svgStrip(c.text, c.scale, c.width, c.top, c.rows);
    ASSERT_TRUE(strip);
    const Geometry g = geometryOf(*strip);
    EXPECT_FLOAT_EQ(g.w, static_cast<float>(c.width));
    EXPECT_FLOAT_EQ(g.h, static_cast<float>(c.rows));
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(g.box[i], c.box[i], 1e-4f) << "viewBox " << i;
    EXPECT_NE(strip->find("preserveAspectRatio=\"none\""), std::string::npos) << *strip;
    // Everything but the root's geometry is as it was, in the same order.
    const std::string text = c.text;
    const size_t body = text.find('>');
    EXPECT_EQ(strip->substr(strip->find('>')), text.substr(body));
    const std::string root = strip->substr(0, strip->find('>'));
    for (const char* kept : {"xmlns='http://www.w3.org/2000/svg'", "version=\"1.1\""}) {
      if (text.find(kept) != std::string::npos) {
        EXPECT_NE(root.find(kept), std::string::npos);
      }
    }
    for (const char* once : {" width=", " height=", " viewBox="}) {  // the old ones gone
      const size_t first = root.find(once);
      EXPECT_NE(first, std::string::npos) << once;
      EXPECT_EQ(root.find(once, first + 1), std::string::npos) << root;
    }
  }
  // A root written as one empty element stays one.
  const auto empty = svgStrip("<svg width='4' height='4'/>", 1, 4, 0, 2);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->substr(empty->size() - 2), "/>") << *empty;
}

// What a strip cannot restate is left whole: the raster is then made in one piece.
TEST(SvgStrip, LeavesWholeWhatItCannotRestate) {
  const char* refused[] = {
      R"(<svg width="4cm" height="2cm"><rect/></svg>)",                       // not pixels
      R"(<svg width="100" height="50" viewBox="0 0 100 100"><rect/></svg>)",  // other shape
      R"(<svg width="100" height="100" viewBox="0 0 100 100" preserveAspectRatio="xMinYMin">)",
      R"(<svg width="100" height="100"><rect width="50%" height="100"/></svg>)",  // percent
      R"(<svg width="100" height="100"><svg width="10" height="10"/></svg>)",     // nested
      R"(<svg width="100"><rect/></svg>)",                                        // no height
      R"(<svg><rect/></svg>)",                                                    // no size
      R"(<svg viewBox="0 0 -5 10"><rect/></svg>)",
      R"(<svg viewBox="0 0 40 80" height=n="1"/>)",       // a size written so it is not read
      "<svg width='10' height='10' viewBox='0 0 10 10'",  // cut before '>'
      "",
  };
  for (const char* text : refused) EXPECT_FALSE(svgStrip(text, 1, 10, 0, 5)) << text;
  const char* fine = "<svg width='10' height='10'><rect/></svg>";
  EXPECT_TRUE(svgStrip(fine, 1, 10, 0, 5));
  for (auto [scale, width, top, rows] :
       {std::array<float, 4>{0, 10, 0, 5}, {1, 0, 0, 5}, {1, 10, -1, 5}, {1, 10, 0, 0}})
    EXPECT_FALSE(svgStrip(fine, scale, static_cast<int>(width), static_cast<int>(top),
                          static_cast<int>(rows)));
}

}  // namespace
}  // namespace gt
