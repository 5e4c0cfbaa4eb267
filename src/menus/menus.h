// The main menu and the small components behind the buttons of the app's scenes.
#pragma once

#include "platform/engine.h"

namespace gt {

void registerMenuComponents(ComponentRegistry& r);

}  // namespace gt
