// The main menu: the pulsing logo, the best score and level, and the play button.
#include "menus/main_menu.h"

#include "board/records.h"

namespace gt {

void MainMenu::describe(TypeBuilder<MainMenu>& t) {
  t.object("_Logo", &MainMenu::_Logo)
      .object("_PlayButton", &MainMenu::_PlayButton)
      .object("_BestScore", &MainMenu::_BestScore)
      .object("_BestLevel", &MainMenu::_BestLevel)
      .field("_NextScene", &MainMenu::_NextScene)
      .field("MenuSound", &MainMenu::MenuSound);
}

void MainMenu::onLoad() {
  engine().clock().setTimeScale(1);
}

void MainMenu::onStart() {
  AnimateLogo();
  showRecord(_BestScore, records::kHighScore);
  showRecord(_BestLevel, records::kHighLevel);
}

void MainMenu::showRecord(Obj text, std::string_view key) {
  if (!text) return;
  if (auto* mesh = text->get<TextMesh>()) mesh->text = std::to_string(engine().prefs().getInt(key));
}

void MainMenu::AnimateLogo() {
  if (!_Logo) return;
  // The pulse is decoration: in a window 540 pixels wide its edges move at most about 60
  // pixels a second (at the start of each swing, slower after), so that 12 steps a
  // second, 5 pixels each at the most, look as smooth, and the frames in between draw
  // nothing. (Each step draws the logo and its title anew at a new size: 12 steps make
  // about 42 pictures a cycle of 11 s, 16 made 52.)
  constexpr float kSteps = 12;
  std::vector<TweenSpec> pulse{
      {_Logo, TweenProp::LocalScale, toValue(Vec3{1.1f, 1.1f, -2}), 6, Ease::OutElastic, kSteps},
      {_Logo, TweenProp::LocalScale, toValue(Vec3{0.9f, 0.9f, -2}), 5, Ease::OutElastic, kSteps},
  };
  engine().tweens().sequence(std::move(pulse), -1);
}

void MainMenu::onUpdate() {
  Engine& e = engine();
  if (e.input().keyDown(Key::Escape)) e.quit();
  if (!e.input().buttonDown("Fire1")) return;

  Vec3 world = e.camera().screenToWorld(e.input().pointerPosition());
  Obj hit = e.physics().pointQuery(world.xy());
  if (!hit || !_PlayButton || hit->name() != _PlayButton->name()) return;

  if (auto* source = gameObject().get<SoundSource>()) source->playOneShot(MenuSound);
  hit->setLocalScale({0.7f, 0.7f, 0});
  e.requestScene(_NextScene);
  e.clock().setTimeScale(1);
}

}  // namespace gt
