// Small behaviours of the app's scenes: the settings panel switch, a held pointer, a label.
#include "menus/ui_behaviours.h"

namespace gt {

void OnOffPanelMenu::describe(TypeBuilder<OnOffPanelMenu>& t) {
  t.object("settings", &OnOffPanelMenu::settings).op("PanelMenu", &OnOffPanelMenu::PanelMenu);
}

void OnOffPanelMenu::PanelMenu() {
  if (settings) settings->setActive(!settings->activeSelf());
}

void test::describe(TypeBuilder<test>& t) {
  // Run-time state, listed so that the driver can read it.
  t.field("ispressed", &test::ispressed);
}

void test::onUpdate() {
  if (ispressed) engine().log().debug("Pressed");
}

void test1::describe(TypeBuilder<test1>& t) {
  t.op("ZadatTekst", &test1::ZadatTekst);
}

void test1::ZadatTekst(const std::string& tekst) {
  Obj label = gameObject().findChild("Text");
  if (!label) return;
  if (auto* text = label->get<UIText>()) text->text = tekst;
}

}  // namespace gt
