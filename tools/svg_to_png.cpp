// Renders an SVG file to a square PNG of a given size (the installed icons), with SDL_image.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: svg_to_png IN.svg SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  if (size < 1 || size > 4096) {
    std::fprintf(stderr, "svg_to_png: bad size '%s'\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  SDL_Surface* picture = in ? IMG_LoadSizedSVG_RW(in, size, size) : nullptr;
  if (in) SDL_RWclose(in);
  if (!picture) {
    std::fprintf(stderr, "svg_to_png: %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  const int ok = IMG_SavePNG(picture, argv[3]);
  SDL_FreeSurface(picture);
  if (ok != 0) {
    std::fprintf(stderr, "svg_to_png: %s: %s\n", argv[3], IMG_GetError());
    return 1;
  }
  return 0;
}
