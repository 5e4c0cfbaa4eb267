// Wires the game's components into an engine.
#include "app/registry.h"

#include "board/main.h"
#include "menus/menus.h"
#include "powers/bird.h"

namespace gt {

void registerGameComponents(Engine& engine) {
  auto& r = engine.components();
  r.add<Main>("Main");
  registerPowerComponents(r);
  registerMenuComponents(r);
}

}  // namespace gt
