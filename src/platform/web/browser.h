// The page's side of the platform: the records kept in the browser's storage.
#pragma once

#include <filesystem>

namespace gt {

/// Where the records file lives in the page: a folder the page's script mounts on the
/// browser's IndexedDB and fills from it before the program starts (web/pre.js).
std::filesystem::path browserPrefsFile();

/// Copies the records folder to the browser's storage; call after each save. Returns at
/// once: the copy finishes in the background, and a save made meanwhile is copied after it.
void persistBrowserStorage();

}  // namespace gt
