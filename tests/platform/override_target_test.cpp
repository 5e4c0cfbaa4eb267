// The one reading of "Object/Path/Component.field" shared by the command line and the driver.
#include "platform/override_target.h"

#include <gtest/gtest.h>

namespace gt {
namespace {

// The object path ends at the last slash and the component at the dot after it, so earlier dots
// stay in the path: Gem.1/SpriteRenderer.color gives Gem.1, SpriteRenderer and color. Without a
// slash the object is empty, which is accepted, but a leading slash is a MissingName.
TEST(OverrideTarget, SplitsTheObjectPathFromTheComponentType) {
  using E = OverrideTargetError;
  struct Case {
    const char* target;
    E error;
    const char* object;
    const char* component;
    const char* field;
  } cases[] = {
      {"Main._timerCoef", E::None, "", "Main", "_timerCoef"},
      {"Board/Main._timerCoef", E::None, "Board", "Main", "_timerCoef"},
      {"TimeBar/TimeFill/SpriteRenderer.size", E::None, "TimeBar/TimeFill", "SpriteRenderer",
       "size"},
      {"Gem.1/SpriteRenderer.color", E::None, "Gem.1", "SpriteRenderer", "color"},
      {"A.b/C.d/Main.x", E::None, "A.b/C.d", "Main", "x"},
      {"Main", E::Shape, "", "", ""},
      {"Board/Main", E::Shape, "", "", ""},
      {"Main.", E::Shape, "", "", ""},
      {"Board/Main.", E::Shape, "", "", ""},
      {"", E::Shape, "", "", ""},
      {".x", E::MissingName, "", "", ""},
      {"Board/.x", E::MissingName, "", "", ""},
      {"/Main.x", E::MissingName, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    FieldOverride o;
    EXPECT_EQ(splitOverrideTarget(c.target, o), c.error);
    // After an error the three names are not compared; the empty strings in those rows only fill
    // the columns.
    if (c.error != E::None) continue;
    EXPECT_EQ(o.object, c.object);
    EXPECT_EQ(o.component, c.component);
    EXPECT_EQ(o.field, c.field);
  }
}

}  // namespace
}  // namespace gt
