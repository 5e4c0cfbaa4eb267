// Drawing a frame into a PNG file without a window (SDL's software renderer on a surface).
#pragma once

#include <filesystem>
#include <string>

#include "platform/draw_list.h"

namespace gt {

/// Draws `list` at its logical size into a PNG at `png`. Needs no display and no video
/// driver. False with a message in `error` when the file cannot be written.
bool renderPng(const DrawList& list, const std::filesystem::path& png, std::string* error);

}  // namespace gt
