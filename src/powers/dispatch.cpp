// The special-gem dispatch: which power a tapped gem fires, and the steps that start it.
#include <array>
#include <vector>

#include "board/main.h"
#include "powers/power_cells.h"

namespace gt {

namespace {

/// One step of a firing, acting on the tapped gem.
enum class Do {
  Nothing,          // ends a row's step list
  Placeholder,      // an empty placeholder takes the gem's cell (from its position)
  CellPlaceholder,  // the same, at the tapped cell's column and row
  DestroyGem,       // destroyed at the end of the frame; its position stays readable
  Effect,           // a copy of `effect` at the gem, destroyed after `lifetime`
  AppendGem,        // into this frame's matched list, once
  DropMarker,       // the choice marker goes
  Power,            // the kind's own power starts
};

struct Step {
  Do what = Do::Nothing;
  Obj Main::*effect = nullptr;
  float lifetime = 0;
};

using PowerFn = void (*)(Main& m, Obj gem);

struct Kind {
  Obj Main::*gem;
  thePlayingEffect effect;
  std::array<Step, 6> steps;
  PowerFn power;
  ClipRef Main::*sound;
  bool pairStepFollows;  // the tap handling goes on with the pair step
};

constexpr Step kPlaceholder{Do::Placeholder};
constexpr Step kCellPlaceholder{Do::CellPlaceholder};
constexpr Step kDestroy{Do::DestroyGem};
constexpr Step kAppend{Do::AppendGem};
constexpr Step kDropMarker{Do::DropMarker};
constexpr Step kPower{Do::Power};
constexpr Step Effect(Obj Main::*templ, float lifetime) {
  return {Do::Effect, templ, lifetime};
}

// The nine kinds, tested in this order; the first whose gem was tapped fires.
const std::array<Kind, 9>& Kinds() {
  static const std::array<Kind, 9> kinds{{
      {&Main::_theRandomizeGem,
       thePlayingEffect::Randomize,
       {kPlaceholder, kDestroy, Effect(&Main::_randomizeGemEffectWhenMatch, 3), kPower,
        kDropMarker},
       [](Main& m, Obj) { m.startRoutine(m.Randomize()); },
       &Main::RandomizeSound,
       false},
      {&Main::_theChangeFateGem,
       thePlayingEffect::ChangeFate,
       {kPlaceholder, kDestroy, Effect(&Main::_changeFateGemEffectWhenMatch, 10), kAppend,
        kDropMarker},
       nullptr,
       &Main::ChangeFateSound,
       false},
      {&Main::_theFlappyBirdGem,
       thePlayingEffect::FlappyBird,
       {kPlaceholder, kAppend, kPower, kDropMarker},
       [](Main& m, Obj) {
         m.CreateAFlappyBird(m._theFlappyBirdStartingPosition);
         m.startRoutine(m.ShowMessage(m._Message, "Tap Tap Tap..."));
       },
       &Main::FlappySound,
       false},
      {&Main::_theResetimeGem,
       thePlayingEffect::TimeReset,
       {kCellPlaceholder, kPower, kDestroy, kAppend, kDropMarker},
       [](Main& m, Obj gem) { m.FreezeTime(gem); },
       &Main::ResetTimeSound,
       false},
      {&Main::_theBlackHoleGem,
       thePlayingEffect::BLackHole,
       {Effect(&Main::_theBlackHoleGemEffectWhenMatch, 1), kPlaceholder, kDestroy, kDropMarker,
        kPower},
       [](Main& m, Obj gem) { m.startRoutine(m.ShowBlackHole(gem->position())); },
       &Main::BlackHoleSound,
       true},
      {&Main::_theBombGem,
       thePlayingEffect::BombermanBomb,
       {Effect(&Main::_theBombGemEffectWhenMatch, 3), kPlaceholder, kDestroy, kDropMarker, kPower},
       [](Main& m, Obj gem) { m.startRoutine(m.ShowBombermanBomb(gem->position())); },
       &Main::BombermanSound,
       false},
      {&Main::_theFreezeGem,
       thePlayingEffect::Freeze,
       {kPlaceholder, kDestroy, kAppend, Effect(&Main::_theFreezeGemEffectWhenMatch, 1),
        kDropMarker, kPower},
       [](Main& m, Obj gem) { m.startRoutine(m.FreezeGems(gem->position())); },
       &Main::FreezeSound,
       false},
      {&Main::_theIncreasetimeGem,
       thePlayingEffect::TimeIncrease,
       {kPlaceholder, kAppend, kPower, kDestroy, kDropMarker},
       [](Main& m, Obj gem) { m.IncreaseTime(gem); },
       &Main::IncreaseTimeSound,
       false},
      {&Main::_theBlindnessGem,
       thePlayingEffect::Blindness,
       {kPlaceholder, kDestroy, kAppend, kDropMarker, kPower},
       [](Main& m, Obj gem) { m.startRoutine(m.ShowBlindness(gem->position())); },
       &Main::BlindnessSound,
       false},
  }};
  return kinds;
}

}  // namespace

bool Main::FiresWhenTapped(Obj gem) const {
  const GameObject* g = gem.get();
  return g && FiresWhenNamed(g->name());
}

bool Main::FiresWhenNamed(std::string_view name) const {
  // The dead-board check asks this of every cell: the name is read once, and the kinds'
  // templates only by their handles.
  for (const Kind& kind : Kinds())
    if (const GameObject* t = (this->*kind.gem).get(); t && NamesCopyOf(name, t->name()))
      return true;
  return false;
}

Main::TapOutcome Main::DispatchSpecialGem(Obj gem, int column, int row, std::vector<Obj>& matched) {
  if (!gem) {
    return TapOutcome::Continue;
  }
  for (const Kind& kind : Kinds()) {
    const Obj templ = this->*kind.gem;
    if (!IsCopyOf(gem, templ) && !IsCopyOf(_SecondObject, templ)) {
      continue;
    }

    _thePlayingEffect = kind.effect;
    for (const Step& s : kind.steps) {
      // The gem's destruction is only requested, so its position can be read throughout.
      const Vec3 at = gem->position();
      switch (s.what) {
        case Do::Nothing:
          break;
        case Do::Placeholder:
          PutPlaceholder(CellIndex(at.x), CellIndex(at.y), gem);
          break;
        case Do::CellPlaceholder:
          PutPlaceholder(column, row, gem);
          break;
        case Do::DestroyGem:
          destroy(gem);
          break;
        case Do::Effect:
          if (Obj copy = SpawnOnBoard(this->*s.effect, Vec3{at.x, at.y, -2})) {
            destroy(copy, s.lifetime);
          }
          break;
        case Do::AppendGem: {
          bool listed = false;
          for (const Obj& o : matched) {
            listed = listed || o == gem;
          }
          if (!listed) {
            matched.push_back(gem);
          }
          break;
        }
        case Do::DropMarker:
          destroy(_currentIndicator);
          break;
        case Do::Power:
          if (kind.power) {
            kind.power(*this, gem);
          }
          break;
      }
    }
    PlayOnce(this->*kind.sound);
    return kind.pairStepFollows ? TapOutcome::Continue : TapOutcome::EndTap;
  }
  return TapOutcome::Continue;
}

}  // namespace gt
