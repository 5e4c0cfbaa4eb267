// Text to pixels with SDL_ttf and DejaVu Sans: white glyphs with a dark outline and shadow.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace gt {

enum class TextAnchor;

/// Where the font files are looked for: $GEMTAP_FONT_DIR when set (and only there),
/// else the usual DejaVu folders of Linux distributions. Empty when not found.
std::filesystem::path findFontFile(bool bold);

/// Renders texts. Each weight's font file is opened once, on its first text, and read as
/// its glyphs are needed; the one font of a weight is set to each pixel size asked for.
class TextRaster {
 public:
  TextRaster();
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  /// A surface holding the text (lines split at '\n', aligned by `anchor`) in white with
  /// a dark outline and a soft shadow, glyph height `px` pixels; the caller frees it.
  /// `pad` receives the outline margin in pixels on each side (the shadow adds `pad`
  /// more at the bottom). nullptr with a message in `error` (font missing, text empty).
  SDL_Surface* render(std::string_view text, int px, bool bold, TextAnchor anchor, int* pad,
                      std::string* error);

 private:
  TTF_Font* font(int px, bool bold, std::string* error);
  struct Face {
    bool tried = false;
    std::filesystem::path file;
    std::string broken;  // why the file found is no font; then it is not tried again
    TTF_Font* font = nullptr;
    int px = 0;  // the size the font is set to now
  };
  Face faces_[2];
  bool ttfReady_ = false;
};

}  // namespace gt
