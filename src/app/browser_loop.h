// The browser's run loop: the page's animation frames drive the game in fixed 1/60 s steps.
#pragma once

#include <memory>

namespace gt {

class Engine;
class MixerAudio;
class SdlWindow;

/// Hands the game to the browser, which calls back once a display frame; the game takes as
/// many fixed 1/60 s steps as the time since the last call holds (none on a faster display
/// every other frame, never more than a few after a stall) and draws when it took one.
/// Returns at once; the loop keeps the engine and the window for the life of the page.
/// `mixer` is the engine's sound device, or null.
void startBrowserLoop(std::unique_ptr<Engine> engine, std::unique_ptr<SdlWindow> window,
                      MixerAudio* mixer);

}  // namespace gt
