// The board component Main: the whole state of one game and every operation on it.
//
// The operations live in one unit per concern:
//   main_start.cpp   construction, start step, countdown Init, idle sparkles DoShapeEffect
//   main_fields.cpp  the field and operation table, designer-data checks
//   main_cells.cpp   small helpers shared by the board and the powers
//   refill.cpp       DoEmptyDown (gravity and refill)
//   match.cpp        FindMatch
//   frame_step.cpp   the frame step, tap handling, DoSwapMotion, DoSwapTile
//   resolution.cpp   match check, resolution, effect table, end-of-frame bookkeeping
//   timer.cpp        the game timer step and time-up
//   levels.cpp       UpdateLevel, UpdatePowers
//   messages.cpp     ShowMessage, AnimateBigSmall
//   pause_menu.cpp   ShowMenu, HideMenu
//   hint.cpp         the hint and the refill of a board without moves
//   keyboard.cpp     keyboard play: the cursor, Space/Enter and P
//   score_board.cpp  ShowBoardScore, SetScore
//   ../powers/*.cpp  the special-gem dispatch and the nine powers
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/grid.h"
#include "board/moves.h"
#include "platform/engine.h"

namespace gt {

/// The power playing in the current frame step.
enum class thePlayingEffect : int32_t {
  None = 0,
  ChangeFate = 1,
  Randomize = 2,
  FlappyBird = 3,
  GemKiller = 4,
  TimeReset = 5,
  BLackHole = 6,
  BombermanBomb = 7,
  Freeze = 8,
  TimeIncrease = 9,
  Blindness = 10,
};

/// The colour fade of the board: from (r, g, b, a) to (r, b, g, alpha). Green and blue
/// change places; with alpha 0 this is the fade-out colour.
inline Color FadeColor(Color c, float alpha) {
  return {c.r, c.b, c.g, alpha};
}

class Main : public Component {
 public:
  static void describe(TypeBuilder<Main>& t);
  Main();
  /// How long two gems take to change places.
  static constexpr float kSwapSeconds = 0.2f;
  /// The beat of a board at rest, in draws a second: the time bar, the hint's pulse and the
  /// glows step on it, and the sparkles that come every 0.21 s are shown on it. Four: a
  /// little under the sparkles' own rate (one in six of them comes and goes between two
  /// beats unseen, which no eye tells from all of them), so that a board at rest wakes
  /// less often than they change.
  static constexpr float kRestBeatSteps = 4;
  std::string validate() const override;
  void onStart() override;   // start step
  void onUpdate() override;  // frame step
  /// Leaving the app pauses a running game as the pause button does (frame_step.cpp).
  void onAppHidden() override;
  /// A game at rest is drawn on its beat, four times a second, while its timer runs, not at all
  /// while it is paused or over; anything on its way is drawn every frame (hint.cpp).
  float idleSeconds() const override;

  // ---- Fields, in declaration order. Designer fields are public scene data. ----
  Obj _indicator;         // template
  Grid _arrayOfShapes;    // set by the start step
  Obj _currentIndicator;  // the choice marker: alive exactly while a first choice holds
  Obj _FirstObject;
  Obj _SecondObject;
  // The swap made and waiting for its match check, kept apart from the choices so that a
  // tap in the frame it lands starts a new choice and cannot stop it being undone.
  Obj _swappedFirst;
  Obj _swappedSecond;
  std::vector<Obj> _listOfGems;  // templates
  Obj _theJokerGem;              // template
  float _theJokerGemPurcentToAppear = 0;
  Obj _theRandomizeGem;  // template
  float _theRandomizePurcentToAppear = 0;
  Obj _randomizeGemEffectWhenMatch;  // template
  int32_t _theRandomizeNumberOfGems = 0;
  ClipRef RandomizeSound = nullptr;
  Obj _theChangeFateGem;  // template
  float _theChangeFatePurcentToAppear = 0;
  Obj _changeFateGemEffectWhenMatch;  // template
  ClipRef ChangeFateSound = nullptr;
  Obj _theFlappyBirdGem;  // template
  float _theFlappyBirdPurcentToAppear = 0;
  Vec3 _theFlappyBirdStartingPosition;
  Obj _theFlappyBirdCharacter;  // template
  Obj _currentFlappyBirdCharacter;
  int32_t _flappyBirdCharacterXVelocity = 0;
  Obj _flappyBirdGemEffectWhenMatch;  // template
  ClipRef FlappySound = nullptr;
  Obj _theResetimeGem;  // template
  float _theResetimePurcentToAppear = 0;
  Obj _theResetimeGemEffectWhenMatch;  // template
  float _theResetimeAmount = 0;
  ClipRef ResetTimeSound = nullptr;
  Obj _theBlackHoleGem;  // template
  float _theBlackHolePurcentToAppear = 0;
  Obj _theBlackHoleGemEffectWhenMatch;  // template
  Obj _theBlackHoleToAnimate;           // template
  int32_t _theBlackNumberOfGemsToAspire = 0;
  ClipRef BlackHoleSound = nullptr;
  Obj _theBombGem;  // template
  float _theBombPurcentToAppear = 0;
  Obj _theBombGemEffectWhenMatch;  // template
  Obj _theBombExplosion;           // template
  int32_t _theBombNumberOfGemsToExplode = 0;
  ClipRef BombermanSound = nullptr;
  Obj _theFreezeGem;  // template
  float _theFreezePurcentToAppear = 0;
  Obj _theFreezeGemEffectWhenMatch;  // template
  Obj _theFreezeEffect;              // template
  float _theFreezeTimeToStay = 0;
  int32_t _theFreezeNumberOfGems = 0;
  ClipRef FreezeSound = nullptr;
  Obj _theIncreasetimeGem;  // template
  float _theIncreasetimePurcentToAppear = 0;
  Obj _theIncreasetimeGemEffectWhenMatch;  // template
  float _theIncreasetimeAmount = 0;
  ClipRef IncreaseTimeSound = nullptr;
  Obj _theBlindnessGem;  // template
  float _theBlindnessPurcentToAppear = 0;
  Obj _theBlindnessGemEffectWhenMatch;  // template
  Obj _theBlindnessToAnimate;           // template
  float _theBlindnessTimeToStay = 0;
  ClipRef BlindnessSound = nullptr;
  Obj _Tutorial;                         // scene object
  Obj _emptyGameobject;                  // template
  Obj _particleEffect;                   // template
  Obj _particleEffectWhenMatch;          // template
  Obj _particleEffectWhenMatchTheJoker;  // template
  bool _canTransitDiagonally = false;
  int32_t _scoreIncrement = 0;
  int32_t _scoreTotal = 0;
  std::vector<Obj> _currentParticleEffets;
  ClipRef MatchSound = nullptr;
  ClipRef JokerMatchSound = nullptr;
  int32_t _gridWidth = 0;
  int32_t _gridHeight = 0;
  float progress = 0;
  float _timerCoef = 0;
  Obj _Time;         // scene object
  Obj _PauseButton;  // scene object
  bool isPaused = false;
  bool isEnded = false;
  bool isCountingDown = true;
  thePlayingEffect _thePlayingEffect = thePlayingEffect::None;
  Obj _ReloadButton;      // scene object
  Obj _PlayButton;        // scene object
  Obj _MenuButton;        // scene object
  Obj _PausedBackground;  // scene object
  float timing = 0;
  Obj _TimeIsUp;                // scene object
  Obj _Message;                 // template
  Obj _MessageEffectWhenShown;  // template
  bool _BestScoreReached = false;
  bool _BestLevelReached = false;
  Obj _CurrentScore;    // scene object
  Obj _BestScore;       // scene object
  Obj _CurrentLevel;    // scene object
  Obj _BestLevel;       // scene object
  Obj _ScoreBoard;      // scene object
  Obj _Level;           // scene object
  Obj _LevelTextValue;  // scene object
  Obj _CountDown;       // template
  ClipRef PowerSound = nullptr;
  ClipRef MenuSound = nullptr;
  int32_t level = 0;
  float maxProgress = 0;
  float ScoreByLevel = 0;
  float _Amount = 0;
  ClipRef LevelUpSound = nullptr;
  ClipRef TimeUpSound = nullptr;
  ClipRef BestScoreSound = nullptr;
  ClipRef EndSound = nullptr;
  std::vector<std::string> ListOfMessages;
  // Comforts beyond the rules of the board (hint.cpp, keyboard.cpp).
  float _hintSeconds = 5;        // seconds at rest without a move before a hint shows; 0: never
  bool _refillDeadBoard = true;  // a board at rest without moves gets new gems
  Obj _hintMarker;               // template: pulses over one gem of a swap that makes a run
  Obj _keyCursor;                // template: the keyboard cursor
  Obj _currentHint;              // the hint now shown
  Obj _currentCursor;            // the keyboard cursor, once a key was used

  // ---- Operations. ----
  void UpdateLevel(int32_t score);                             // levels.cpp
  void UpdatePowers(float amount);                             // levels.cpp
  Routine ShowBoardScore();                                    // score_board.cpp
  void SetScore(int32_t _scoreTotal);                          // score_board.cpp
  std::vector<Obj> FindMatch(const Grid& cells);               // match.cpp
  void DoSwapMotion(Obj a, Obj b);                             // frame_step.cpp
  void DoSwapTile(Obj a, Obj b, Grid& cells);                  // frame_step.cpp
  void DoEmptyDown(Grid& cells);                               // refill.cpp
  void DoShapeEffect();                                        // main_start.cpp
  Routine ShowMenu();                                          // pause_menu.cpp
  Routine HideMenu();                                          // pause_menu.cpp
  Routine ShowMessage(Obj go, std::string s);                  // messages.cpp
  void AnimateBigSmall(Obj go, Vec3 position, std::string s);  // messages.cpp
  Routine Init();                                              // main_start.cpp
  void CreateAFlappyBird(Vec3 position);                       // powers/flappy_bird.cpp
  Routine Randomize();                                         // powers/randomize.cpp
  void FreezeTime(Obj go);                                     // powers/time_powers.cpp
  void IncreaseTime(Obj go);                                   // powers/time_powers.cpp
  Routine ShowBlackHole(Vec3 position);                        // powers/black_hole.cpp
  Routine ShowBombermanBomb(Vec3 position);                    // powers/bomb.cpp
  Routine FreezeGems(Vec3 position);                           // powers/freeze.cpp
  Routine ShowBlindness(Vec3 position);                        // powers/blindness.cpp

  // ---- Steps of the frame step, one per unit. ----
  /// How the tap handling (or the special-gem dispatch inside it) ended.
  enum class TapOutcome {
    Continue,  ///< go on with the next step (dispatch: no kind fired)
    EndTap,    ///< the tap handling ends; the frame step goes on with the match check
    EndFrame,  ///< the frame step ends here
  };
  /// The tap handling for a tap on `hit` (none: a tap on nothing) (frame_step.cpp).
  TapOutcome TapHandling(const Obj& hit, std::vector<Obj>& matched);
  /// Whether the pause button would open the menu now: the game runs and neither menu
  /// button is on its way; and whether the menu's buttons would close it (frame_step.cpp).
  bool CanOpenMenu() const;
  bool CanCloseMenu() const;
  bool MenuMoving() const;
  /// Step 10 of the tap handling. Continue: no kind fired, or the black hole fired (go
  /// on with the pair step); EndTap: a kind fired.
  TapOutcome DispatchSpecialGem(Obj gem, int column, int row,
                                std::vector<Obj>& matched);  // powers/dispatch.cpp
  /// The match check; false when the frame step must end (paused).
  bool MatchCheck(std::vector<Obj>& matched);  // resolution.cpp
  /// Whether the swap waiting for its check can still be undone: nothing has moved its
  /// gems since (resolution.cpp).
  bool SwapStillInPlace() const;
  void Resolve(std::vector<Obj>& matched);  // resolution.cpp
  void EndOfFrame(size_t matchedCount);     // resolution.cpp
  void TimerStep();                         // timer.cpp
  /// Drops both choices and the marker (frame_step.cpp).
  void ClearChoice();
  /// Drops a first choice whose gem has left the grid (cleared, exploding or swallowed,
  /// it may still be drawn a moment), with its marker (frame_step.cpp).
  void DropLostChoice();
  /// The object under the pointer, or none (frame_step.cpp).
  Obj PointerHit();
  /// Keyboard play (keyboard.cpp): the arrows move the cursor, P stands for the pause
  /// button, Space and Enter for the gem under the cursor. Returns what the keys tapped
  /// in this frame, or none; a pointer tap hides the cursor.
  Obj KeyboardStep();
  /// The end of a frame step that ran whole (hint.cpp): the hint's wait, the hint, and
  /// the way out of a board without moves.
  void RestStep();
  /// A tap was taken, or the board moved: the hint goes and its wait starts again
  /// (hint.cpp).
  void HintTapped();
  /// Removes the hint marker, if one shows (hint.cpp).
  void ClearHint();
  /// Spawns the hint over the gem of a swap that moves into the run the swap makes, when
  /// there is such a swap (hint.cpp).
  void ShowHint();
  /// A board at rest with no swap that makes a run and no gem that fires: new gems take
  /// the place of every gem, chosen so that they make no run and leave a swap that does
  /// (hint.cpp). Score, level and timer stay as they are.
  void RefillDeadBoard();
  /// The app went to the background: pauses the game as the pause button would, as soon
  /// as the button could (not during the countdown or a move of the menu), unless the
  /// player is back first. Coming back never resumes (pause_menu.cpp).
  void PauseWhenAway();
  /// Opens the pause menu for an app that went away, once the pause button could.
  void PauseIfAway();

  // ---- The board as the move finder sees it. ----
  /// The kinds of the board's cells: gems of one name share a kind, the joker is the
  /// joker, empty placeholders and missing objects hold no gem (main_cells.cpp).
  KindGrid CellKinds() const;
  /// The same into a grid whose storage is kept.
  void CellKinds(KindGrid& kinds) const;
  /// A swap of the board that makes a run, or nothing (main_cells.cpp).
  std::optional<Swap> FindValidSwap() const;
  /// Whether tapping this gem fires a power (powers/dispatch.cpp).
  bool FiresWhenTapped(Obj gem) const;
  /// The same for a gem of this name.
  bool FiresWhenNamed(std::string_view name) const;

  // ---- Shared helpers (main_cells.cpp). ----
  /// The board's rotation: that of the object carrying Main.
  Quat BoardRotation() const;
  /// Spawns a template at a position with the board's rotation.
  Obj SpawnOnBoard(Obj templ, Vec3 position) const;
  /// Plays a clip once on the board's sound source.
  void PlayOnce(ClipRef clip) const;
  SoundSource* BoardSound() const;
  /// The name of a template's spawned copies: its name followed by "(Clone)".
  static std::string CopyName(Obj templ);
  bool IsCopyOf(Obj o, Obj templ) const;
  /// Whether `name` is `templ` followed by the suffix of spawned copies, without building
  /// that name: for a walk of the board that reads each cell's name once.
  static bool NamesCopyOf(std::string_view name, std::string_view templ);
  /// Whether some cell of the grid holds the object.
  bool HeldInGrid(const Obj& o) const;
  /// Whether the object is an empty placeholder ("Empty(Clone)").
  bool IsEmpty(Obj o) const;
  /// Whether any cell's object is the target of a transform tween.
  bool AnyCellMoving() const;
  /// Spawns an empty placeholder at (x, y, -1) and stores it in cell [x, y]. A placeholder
  /// that it replaces there belongs to no cell any more and is destroyed, unless it is
  /// `beingCleared`, whose own routine destroys it.
  Obj PutPlaceholder(int x, int y, Obj beingCleared = {});
  /// Sets the world text of an object (no effect without one).
  static void SetText(Obj o, const std::string& text);
  /// The text of one object that the board keeps showing a number in, with the world
  /// text found on it (components stay on a live object, and its id is never reused).
  struct NumberText {
    ObjectId object;
    TextMesh* text = nullptr;
  };
  /// SetText(o, std::to_string(n)) that builds no string and writes only a changed text,
  /// the lookup of the text kept in `kept`: the score and the level, every frame step.
  static void SetNumber(Obj o, int32_t n, NumberText& kept);
  static std::string GetText(Obj o);
  /// The material colour of an object's renderer (white without one).
  static Color GetColor(Obj o);
  static void SetColor(Obj o, Color c);

 private:
  // Operations by name for scene bindings and the driver (main_fields.cpp): the board's
  // own grid, and the routines started on this component.
  void DoEmptyDownOnBoard();
  void StartShowMenu();
  void StartHideMenu();
  void StartShowBoardScore();

  // State of the pause menu's opening, so that a close in the frame its last tween ends
  // cannot be followed by the opening stopping time (pause_menu.cpp).
  uint32_t menuGeneration_ = 0;
  // The app is in the background and the game is still to be paused (pause_menu.cpp).
  bool pauseWhenAble_ = false;
  // The match search's cell view and claim flags, kept so that a frame allocates nothing
  // for them (match.cpp).
  struct MatchScratch;
  std::shared_ptr<MatchScratch> matchScratch_;
  // The board as the last plain search of it found no run: a search that asks no power
  // reads only the cells' handles, which objects live and their names, and the joker
  // template, so on the same board it finds no run again (match.cpp).
  struct BoardSeen {
    uint64_t cells = 0;    // the grid's version
    uint64_t objects = 0;  // the object store's version
    ObjectId joker;
    friend bool operator==(const BoardSeen&, const BoardSeen&) = default;
  };
  std::optional<BoardSeen> noRunSeen_;

  // The dead-board check's cell kinds, kept so that the check allocates nothing (hint.cpp).
  KindGrid restKinds_;
  // Seconds of game time the board has rested since it last moved or took a tap.
  float restSeconds_ = 0;
  // When, in seconds of rest, the board is next looked at for a way on.
  float nextDeadBoardCheck_ = 0;
  // The cells the waiting swap put its first and second gem in.
  int swappedFirstX_ = -1, swappedFirstY_ = -1, swappedSecondX_ = -1, swappedSecondY_ = -1;
  // The cell of the keyboard cursor.
  int cursorX_ = -1, cursorY_ = -1;

  // The best score and level as the preferences store held them when last read. The end
  // of every frame compares the game with them, reading the store again only after it
  // has changed (resolution.cpp).
  struct Records {
    uint64_t revision = std::numeric_limits<uint64_t>::max();
    int32_t highScore = 0;
    int32_t highLevel = 0;
  };
  const Records& StoredRecords();
  Records records_;
  // The texts the score and the level are shown in (resolution.cpp, levels.cpp).
  NumberText scoreText_, levelText_;
};

}  // namespace gt
