// The benchmarks' pictures: SVG sprites read from the assets folder once, kept for the run.
#pragma once

#include <fstream>
#include <list>
#include <sstream>
#include <string>

#include "platform/assets.h"

namespace gt::bench {

/// The SVG sprite at `path` (relative to the assets folder), read the first time it is
/// asked for; the draw lists and raster jobs of a run point into it.
inline SpriteRef assetSprite(const std::string& path) {
  static std::list<Sprite> kept;
  for (const Sprite& s : kept)
    if (s.path == path) return &s;
  Sprite s;
  s.path = path;
  s.file = std::string(GEMTAP_SOURCE_DIR) + "/assets/" + path;
  s.svg = true;
  std::ifstream in(s.file, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  s.bytes = b.str();
  kept.push_back(std::move(s));
  return &kept.back();
}

}  // namespace gt::bench
