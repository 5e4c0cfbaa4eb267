// Copying a frame's drawing list into the one kept from the last frame, in the room that one holds.
#include "platform/draw_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gt {
namespace {

DrawItem textItem(const std::string& text) {
  DrawItem d;
  d.kind = DrawItem::Kind::Text;
  d.text = text;
  return d;
}

DrawList listOf(std::vector<DrawItem> items, uint32_t scene = 1) {
  DrawList l;
  l.scene = scene;
  l.items = std::move(items);
  return l;
}

// Sparkles that come before the texts and go again: each copy equals its list, and a text
// longer than a string holds in place stays in the room it was given, through a shrink
// and a growth.
TEST(DrawList, ACopyKeepsTheRoomOfItemsAndTextsThatGoAndComeBack) {
  const std::string score = "Best score 123456789";
  const std::vector<DrawList> frames = {
      listOf({textItem(score), textItem("Level 3")}),
      listOf({DrawItem{}, DrawItem{}, DrawItem{}, textItem(score), textItem("Level 3")}),
      listOf({textItem(score)}, 2),
      listOf({textItem(score), textItem("Level 4"), DrawItem{}}),
      listOf({}),
      listOf({DrawItem{}, textItem(score)}),
  };
  DrawList kept;
  std::vector<DrawItem> spare;
  const char* room = nullptr;
  for (size_t f = 0; f < frames.size(); ++f) {
    copyKeepingRoom(frames[f], kept, spare);
    EXPECT_EQ(kept, frames[f]) << "frame " << f;
    EXPECT_EQ(kept.items.size() + spare.size(), std::max<size_t>(f ? 5 : 2, kept.items.size()))
        << "items that went wait, frame " << f;
    if (f == 1) room = kept.items[3].text.data();
  }
  // The last frame's score lies in the slot the sparkles' frame gave it: its room is that
  // one, moved to the spare items and back.
  bool sameRoom = false;
  for (const DrawItem& d : kept.items) sameRoom = sameRoom || d.text.data() == room;
  for (const DrawItem& d : spare) sameRoom = sameRoom || d.text.data() == room;
  EXPECT_TRUE(sameRoom) << "the score's text was made anew";
}

// The sparkles before the texts go: the texts move up into items that held sparkles, whose
// room is enough for them (a text of up to kTextRoom bytes takes no new room anywhere).
TEST(DrawList, ATextMovedIntoAnItemThatHeldASparkleTakesNoNewRoom) {
  const std::string score(kTextRoom, 's');  // longer than a string holds in place
  DrawList kept;
  std::vector<DrawItem> spare;
  copyKeepingRoom(listOf({DrawItem{}, DrawItem{}, textItem(score)}), kept, spare);
  const char* sparkleRoom = kept.items[0].text.data();
  const DrawList after = listOf({textItem(score)});
  copyKeepingRoom(after, kept, spare);
  EXPECT_EQ(kept, after);
  EXPECT_EQ(kept.items[0].text.data(), sparkleRoom) << "the score's text was given new room";
}

}  // namespace
}  // namespace gt
