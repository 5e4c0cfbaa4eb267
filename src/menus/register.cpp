// Registers the menu components with the scene loader.
#include "menus/menus.h"

namespace gt {

void registerMenuComponents(ComponentRegistry& r) { (void)r; }

}  // namespace gt
