// Drawing a frame into a PNG file without a window (SDL's software renderer on a surface).
#include "platform/sdl/offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

#include "platform/sdl/painter.h"

namespace gt {

namespace {
// Draws one list through a short-lived Painter into a surface in memory, then encodes that surface
// as a PNG.
constexpr int kMaxSide = 8192;
}

bool renderPng(const DrawList& list, const std::filesystem::path& png, std::string* error) {
  std::string local;
  // With a null `error` the messages go to a local string, so no failure path tests the pointer.
  std::string& err = error ? *error : local;
  // Sides from 1 to 8192 pass; at 4 bytes a pixel the largest surface takes 256 MB.
  if (list.width < 1 || list.height < 1 || list.width > kMaxSide || list.height > kMaxSide) {
    err = "screenshot " + png.string() + ": bad picture size " + std::to_string(list.width) + "x" +
          std::to_string(list.height);
    return false;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    err = "screenshot " + png.string() + ": cannot make a surface: " + SDL_GetError();
    return false;
  }
  bool ok = false;
  if (SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface)) {
    {
      // The inner scope destroys the painter's textures before their renderer goes. Its reports
      // only reach stderr: a sprite that cannot be decoded still leaves the result true.
      Painter painter(renderer,
                      [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
      painter.draw(list);
    }
    // Flushes queued drawing into the surface, which must happen before the save reads its pixels.
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    ok = IMG_SavePNG(surface, png.string().c_str()) == 0;
    if (!ok) err = "screenshot " + png.string() + ": cannot write the file: " + IMG_GetError();
  } else {
    err = "screenshot " + png.string() + ": no software renderer: " + SDL_GetError();
  }
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace gt
