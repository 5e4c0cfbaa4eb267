// The page's side of the platform: the records kept in the browser's storage.
#include "platform/web/browser.h"

#include <emscripten.h>

namespace gt {

std::filesystem::path browserPrefsFile() {
  return "/records/prefs.json";
}

void persistBrowserStorage() {
  // web/pre.js defines the copy; a page without it (a bare module run) keeps records in memory.
  EM_ASM({
    if (Module["gemtapPersist"]) Module["gemtapPersist"]();
  });
}

}  // namespace gt
