// The field and operation table of Main and the checks of its designer data.
#include <map>
#include <utility>

#include "board/main.h"

namespace gt {

namespace {
// Larger boards than this are refused: a typing slip in a scene file must not make the
// game try to allocate billions of cells.
constexpr int32_t kMaxGridSide = 1024;
}  // namespace

// The strings are the names under which fields and operations are looked up, so they must stay in
// step with their other uses: validate repeats several of them in its messages, and onStart
// schedules "DoShapeEffect" by that exact text. Renaming a member in C++ alone leaves the outside
// name as it was.
void Main::describe(TypeBuilder<Main>& t) {
  // Every field of the class, in declaration order; the grid itself is built by the
  // start step and is not scene data.
  t.templ("_indicator", &Main::_indicator)
      .object("_currentIndicator", &Main::_currentIndicator)
      .object("_FirstObject", &Main::_FirstObject)
      .object("_SecondObject", &Main::_SecondObject)
      .object("_swappedFirst", &Main::_swappedFirst)
      .object("_swappedSecond", &Main::_swappedSecond)
      .templates("_listOfGems", &Main::_listOfGems)
      .templ("_theJokerGem", &Main::_theJokerGem)
      .field("_theJokerGemPurcentToAppear", &Main::_theJokerGemPurcentToAppear)
      .templ("_theRandomizeGem", &Main::_theRandomizeGem)
      .field("_theRandomizePurcentToAppear", &Main::_theRandomizePurcentToAppear)
      .templ("_randomizeGemEffectWhenMatch", &Main::_randomizeGemEffectWhenMatch)
      .field("_theRandomizeNumberOfGems", &Main::_theRandomizeNumberOfGems)
      .field("RandomizeSound", &Main::RandomizeSound)
      .templ("_theChangeFateGem", &Main::_theChangeFateGem)
      .field("_theChangeFatePurcentToAppear", &Main::_theChangeFatePurcentToAppear)
      .templ("_changeFateGemEffectWhenMatch", &Main::_changeFateGemEffectWhenMatch)
      .field("ChangeFateSound", &Main::ChangeFateSound)
      .templ("_theFlappyBirdGem", &Main::_theFlappyBirdGem)
      .field("_theFlappyBirdPurcentToAppear", &Main::_theFlappyBirdPurcentToAppear)
      .field("_theFlappyBirdStartingPosition", &Main::_theFlappyBirdStartingPosition)
      .templ("_theFlappyBirdCharacter", &Main::_theFlappyBirdCharacter)
      .object("_currentFlappyBirdCharacter", &Main::_currentFlappyBirdCharacter)
      .field("_flappyBirdCharacterXVelocity", &Main::_flappyBirdCharacterXVelocity)
      .templ("_flappyBirdGemEffectWhenMatch", &Main::_flappyBirdGemEffectWhenMatch)
      .field("FlappySound", &Main::FlappySound)
      .templ("_theResetimeGem", &Main::_theResetimeGem)
      .field("_theResetimePurcentToAppear", &Main::_theResetimePurcentToAppear)
      .templ("_theResetimeGemEffectWhenMatch", &Main::_theResetimeGemEffectWhenMatch)
      .field("_theResetimeAmount", &Main::_theResetimeAmount)
      .field("ResetTimeSound", &Main::ResetTimeSound)
      .templ("_theBlackHoleGem", &Main::_theBlackHoleGem)
      .field("_theBlackHolePurcentToAppear", &Main::_theBlackHolePurcentToAppear)
      .templ("_theBlackHoleGemEffectWhenMatch", &Main::_theBlackHoleGemEffectWhenMatch)
      .templ("_theBlackHoleToAnimate", &Main::_theBlackHoleToAnimate)
      .field("_theBlackNumberOfGemsToAspire", &Main::_theBlackNumberOfGemsToAspire)
      .field("BlackHoleSound", &Main::BlackHoleSound)
      .templ("_theBombGem", &Main::_theBombGem)
      .field("_theBombPurcentToAppear", &Main::_theBombPurcentToAppear)
      .templ("_theBombGemEffectWhenMatch", &Main::_theBombGemEffectWhenMatch)
      .templ("_theBombExplosion", &Main::_theBombExplosion)
      .field("_theBombNumberOfGemsToExplode", &Main::_theBombNumberOfGemsToExplode)
      .field("BombermanSound", &Main::BombermanSound)
      .templ("_theFreezeGem", &Main::_theFreezeGem)
      .field("_theFreezePurcentToAppear", &Main::_theFreezePurcentToAppear)
      .templ("_theFreezeGemEffectWhenMatch", &Main::_theFreezeGemEffectWhenMatch)
      .templ("_theFreezeEffect", &Main::_theFreezeEffect)
      .field("_theFreezeTimeToStay", &Main::_theFreezeTimeToStay)
      .field("_theFreezeNumberOfGems", &Main::_theFreezeNumberOfGems)
      .field("FreezeSound", &Main::FreezeSound)
      .templ("_theIncreasetimeGem", &Main::_theIncreasetimeGem)
      .field("_theIncreasetimePurcentToAppear", &Main::_theIncreasetimePurcentToAppear)
      .templ("_theIncreasetimeGemEffectWhenMatch", &Main::_theIncreasetimeGemEffectWhenMatch)
      .field("_theIncreasetimeAmount", &Main::_theIncreasetimeAmount)
      .field("IncreaseTimeSound", &Main::IncreaseTimeSound)
      .templ("_theBlindnessGem", &Main::_theBlindnessGem)
      .field("_theBlindnessPurcentToAppear", &Main::_theBlindnessPurcentToAppear)
      .templ("_theBlindnessGemEffectWhenMatch", &Main::_theBlindnessGemEffectWhenMatch)
      .templ("_theBlindnessToAnimate", &Main::_theBlindnessToAnimate)
      .field("_theBlindnessTimeToStay", &Main::_theBlindnessTimeToStay)
      .field("BlindnessSound", &Main::BlindnessSound)
      .object("_Tutorial", &Main::_Tutorial)
      .templ("_emptyGameobject", &Main::_emptyGameobject)
      .templ("_particleEffect", &Main::_particleEffect)
      .templ("_particleEffectWhenMatch", &Main::_particleEffectWhenMatch)
      .templ("_particleEffectWhenMatchTheJoker", &Main::_particleEffectWhenMatchTheJoker)
      .field("_canTransitDiagonally", &Main::_canTransitDiagonally)
      .field("_scoreIncrement", &Main::_scoreIncrement)
      .field("_scoreTotal", &Main::_scoreTotal)
      .objects("_currentParticleEffets", &Main::_currentParticleEffets)
      .field("MatchSound", &Main::MatchSound)
      .field("JokerMatchSound", &Main::JokerMatchSound)
      .field("_gridWidth", &Main::_gridWidth)
      .field("_gridHeight", &Main::_gridHeight)
      .field("progress", &Main::progress)
      .field("_timerCoef", &Main::_timerCoef)
      .object("_Time", &Main::_Time)
      .object("_PauseButton", &Main::_PauseButton)
      .field("isPaused", &Main::isPaused)
      .field("isEnded", &Main::isEnded)
      .field("isCountingDown", &Main::isCountingDown)
      .enumeration("_thePlayingEffect", &Main::_thePlayingEffect)
      .object("_ReloadButton", &Main::_ReloadButton)
      .object("_PlayButton", &Main::_PlayButton)
      .object("_MenuButton", &Main::_MenuButton)
      .object("_PausedBackground", &Main::_PausedBackground)
      .field("timing", &Main::timing)
      .object("_TimeIsUp", &Main::_TimeIsUp)
      .templ("_Message", &Main::_Message)
      .templ("_MessageEffectWhenShown", &Main::_MessageEffectWhenShown)
      .field("_BestScoreReached", &Main::_BestScoreReached)
      .field("_BestLevelReached", &Main::_BestLevelReached)
      .object("_CurrentScore", &Main::_CurrentScore)
      .object("_BestScore", &Main::_BestScore)
      .object("_CurrentLevel", &Main::_CurrentLevel)
      .object("_BestLevel", &Main::_BestLevel)
      .object("_ScoreBoard", &Main::_ScoreBoard)
      .object("_Level", &Main::_Level)
      .object("_LevelTextValue", &Main::_LevelTextValue)
      .templ("_CountDown", &Main::_CountDown)
      .field("PowerSound", &Main::PowerSound)
      .field("MenuSound", &Main::MenuSound)
      .field("level", &Main::level)
      .field("maxProgress", &Main::maxProgress)
      .field("ScoreByLevel", &Main::ScoreByLevel)
      .field("_Amount", &Main::_Amount)
      .field("LevelUpSound", &Main::LevelUpSound)
      .field("TimeUpSound", &Main::TimeUpSound)
      .field("BestScoreSound", &Main::BestScoreSound)
      .field("EndSound", &Main::EndSound)
      .field("ListOfMessages", &Main::ListOfMessages)
      .field("_hintSeconds", &Main::_hintSeconds)
      .field("_refillDeadBoard", &Main::_refillDeadBoard)
      .templ("_hintMarker", &Main::_hintMarker)
      .templ("_keyCursor", &Main::_keyCursor)
      .object("_currentHint", &Main::_currentHint)
      .object("_currentCursor", &Main::_currentCursor);

  // Operations a scene binding or the driver may call by name. DoShapeEffect is also
  // the start step's repeating call.
  t.op("DoShapeEffect", &Main::DoShapeEffect)
      .op("DoEmptyDown", &Main::DoEmptyDownOnBoard)
      .op("ShowMenu", &Main::StartShowMenu)
      .op("HideMenu", &Main::StartHideMenu)
      .op("ShowBoardScore", &Main::StartShowBoardScore);
}

// The table entry "DoEmptyDown" points here because DoEmptyDown itself takes a grid, which a call
// by name has no way to supply; this wrapper passes the board's own grid, just as onStart does.
void Main::DoEmptyDownOnBoard() {
  DoEmptyDown(_arrayOfShapes);
}
// ShowMenu yields a routine that has to be handed to startRoutine to run over several frames, so
// the operation table gets this plain starter instead. It returns without waiting for the menu,
// and a second call starts a second routine, as nothing here checks for one already under way.
void Main::StartShowMenu() {
  startRoutine(ShowMenu());
}
// Started in the same way as ShowMenu; neither starter stops the other's routine.
void Main::StartHideMenu() {
  startRoutine(HideMenu());
}
// The caller can't learn from this when the score board has finished showing, since the routine
// handle is not passed on.
void Main::StartShowBoardScore() {
  startRoutine(ShowBoardScore());
}

// Returns the text of the first problem found, or an empty string when the data passes. The order
// of the checks matters: each template is tested for presence before its name is read, and later
// checks count on the earlier ones having passed. Nothing is changed, so it can be called
// repeatedly.
std::string Main::validate() const {
  // Accepts 1 to 1024 inclusive: 0 and 1025 both give a message, while 1 and 1024 give an empty
  // string. With both sides at the limit the grid holds 1024 * 1024 = 1048576 cells, each of which
  // onStart fills with a placeholder.
  auto side = [](const char* field, int32_t v) -> std::string {
    if (v < 1)
      return std::string("field '") + field + "': must be at least 1, got " + std::to_string(v);
    if (v > kMaxGridSide)
      return std::string("field '") + field + "': must be at most " + std::to_string(kMaxGridSide) +
             ", got " + std::to_string(v);
    return {};
  };
  // When both sides are out of range only the width is reported; the height shows up once the
  // width is corrected.
  if (auto e = side("_gridWidth", _gridWidth); !e.empty()) return e;
  if (auto e = side("_gridHeight", _gridHeight); !e.empty()) return e;

  // This has to come before the name check below, which reads through the handle.
  if (!_emptyGameobject)
    return "field '_emptyGameobject': the empty placeholder template is missing";
  // IsEmpty and FindMatch compare with the fixed text "Empty(Clone)" rather than asking CopyName.
  // A template called "Blank" would give copies named "Blank(Clone)", and those would be counted
  // as gems and form matches with each other.
  if (_emptyGameobject->name() != "Empty")
    return "field '_emptyGameobject': the template must be named \"Empty\" (its copies are "
           "told apart as \"Empty(Clone)\"), got \"" +
           _emptyGameobject->name() + "\"";

  // Only the length is tested here; an entry that is present but null is caught by the loop over
  // all gems further down.
  if (_listOfGems.empty()) return "field '_listOfGems': at least one gem kind is needed";
  // The negated comparison also refuses NaN, for which every ordered comparison is false; written
  // as _hintSeconds < 0 it would let NaN through. Infinity fails the upper limit.
  if (!(_hintSeconds >= 0) || _hintSeconds > 1e6f)
    return "field '_hintSeconds': must be 0 (no hint) or a number of seconds up to 1000000, got " +
           std::to_string(_hintSeconds);

  // Every gem template, with the field it comes from; kinds are told apart by name alone.
  std::vector<std::pair<std::string, Obj>> gemsByField;
  // The index becomes part of the field name, so a fault in the third entry is reported against
  // "_listOfGems[2]". The list goes in ahead of the special gems, which decides who is blamed for
  // a shared name: the later one.
  for (size_t i = 0; i < _listOfGems.size(); ++i)
    gemsByField.emplace_back("_listOfGems[" + std::to_string(i) + "]", _listOfGems[i]);
  // Pairs each field name with a pointer to its member, so that one loop can read them all from
  // this object. All of these templates are required, even for a gem whose chance to appear is 0,
  // because the chances are not looked at here. A new special gem needs a row of its own, or its
  // name goes unchecked.
  const std::pair<const char*, Obj Main::*> specials[] = {
      {"_theJokerGem", &Main::_theJokerGem},
      {"_theRandomizeGem", &Main::_theRandomizeGem},
      {"_theChangeFateGem", &Main::_theChangeFateGem},
      {"_theFlappyBirdGem", &Main::_theFlappyBirdGem},
      {"_theResetimeGem", &Main::_theResetimeGem},
      {"_theBlackHoleGem", &Main::_theBlackHoleGem},
      {"_theBombGem", &Main::_theBombGem},
      {"_theFreezeGem", &Main::_theFreezeGem},
      {"_theIncreasetimeGem", &Main::_theIncreasetimeGem},
      {"_theBlindnessGem", &Main::_theBlindnessGem},
  };
  for (const auto& [field, member] : specials) gemsByField.emplace_back(field, this->*member);

  // Maps each template name to the field that used it first, so that a clash can name both places.
  std::map<std::string, std::string> fieldByName;
  for (const auto& [field, gem] : gemsByField) {
    // Covers list entries and special gems alike, and must precede the call to name().
    if (!gem) return "field '" + field + "': the gem template is missing";
    const std::string& name = gem->name();
    // Copies of such a gem would be named "Empty(Clone)", so IsEmpty would take them for
    // placeholders, and CellKinds and FindMatch would pass over them.
    if (name == "Empty")
      return "field '" + field +
             "': a gem template may not be named \"Empty\", the name of the "
             "empty placeholder";
    // emplace leaves an existing entry alone and returns it, so on a clash the iterator still
    // holds the earlier field. If "_listOfGems[0]" and "_theBombGem" both use "Ruby", the message
    // is about "_theBombGem" and cites "_listOfGems[0]". The same template given twice fails as
    // well, since only names are compared. A name shared with the joker would turn every copy of
    // that ordinary gem into a joker.
    auto [it, fresh] = fieldByName.emplace(name, field);
    if (!fresh)
      return "field '" + field + "': the gem template \"" + name + "\" is also given in '" +
             it->second + "'; every gem kind needs a name of its own";
  }
  // The empty string is the sign of success, the same convention as in the side check above.
  return {};
}

}  // namespace gt
