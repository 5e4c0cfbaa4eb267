// Wires the game's components into an engine, and the game into the driver.
#include "app/registry.h"

#include "board/main.h"
#include "menus/menus.h"
#include "platform/sdl/offscreen.h"
#include "powers/bird.h"

namespace gt {

void registerGameComponents(Engine& engine) {
  auto& r = engine.components();
  r.add<Main>("Main");
  registerPowerComponents(r);
  registerMenuComponents(r);
}

DriverHost gameDriverHost() {
  return {registerGameComponents, renderPng};
}

}  // namespace gt
