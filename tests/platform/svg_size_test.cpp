// The size an SVG declares on its root element, on a table of whole and damaged files.
#include "platform/svg_size.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gt
