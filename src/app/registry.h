// Wires the game's components into an engine.
#pragma once

namespace gt {
class Engine;
/// Registers every game component (board, powers, menus) with the engine's registry.
void registerGameComponents(Engine& engine);
}  // namespace gt
