// Wires the game's components into an engine, and the game into the driver.
#pragma once

#include "driver/driver.h"

namespace gt {
class Engine;
/// Registers every game component (board, powers, menus) with the engine's registry.
void registerGameComponents(Engine& engine);
/// The driver's host for this game: fresh engines get the game's components, screenshots
/// are drawn by the offscreen renderer.
DriverHost gameDriverHost();
}  // namespace gt
