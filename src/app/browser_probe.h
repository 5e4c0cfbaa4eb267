// A read-only look at the running game for the page's tests: scene, board, named objects.
#pragma once

#include <string>
#include <string_view>

namespace gt {

class Engine;

/// One JSON object describing the game as it stands between two frames:
///   {"scene", "timeScale", "screen": [w, h], "prefs": {key: value},
///    "objects": {name: {"active", "screen": [x, y], "text"} or null},
///    "board": null or {"paused", "ended", "countingDown", "score", "level", "moving",
///                      "cells": [[[name, x, y], ... rows from the bottom], ... columns]}}
/// `names` is a comma-separated list of object names to report. Screen points are logical
/// pixels (the `screen` size, y down), where a tap hits the object or the cell.
std::string browserProbe(Engine& engine, std::string_view names);

}  // namespace gt
