// Text to pixels with SDL_ttf and DejaVu Sans: white glyphs with a dark outline and shadow.
#include "platform/sdl/text_raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/draw_list.h"

namespace gt {

namespace {

constexpr int kMaxPx = 512;
// The panels' outline colour, used for the text outline and shadow.
constexpr SDL_Color kOutline{0x14, 0x0a, 0x26, 255};

// The eight neighbours at which the outline copy is stamped, in units of the radius.
constexpr std::array<std::array<int, 2>, 8> kOutlineOffsets{
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

int wrappedAlign(TextAnchor a) {
  const float x = anchorShare(a).x;
  return x == 0   ? TTF_WRAPPED_ALIGN_LEFT
         : x == 1 ? TTF_WRAPPED_ALIGN_RIGHT
                  : TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

std::filesystem::path findFontFile(bool bold) {
  const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::error_code ec;
  if (const char* dir = std::getenv("GEMTAP_FONT_DIR")) {
    auto f = std::filesystem::path(dir) / name;
    return std::filesystem::is_regular_file(f, ec) ? f : std::filesystem::path();
  }
  for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                          "/usr/share/fonts/TTF", "/usr/local/share/fonts"}) {
    auto f = std::filesystem::path(dir) / name;
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return {};
}

TextRaster::TextRaster() {
  ttfReady_ = TTF_Init() == 0;
}

TextRaster::~TextRaster() {
  for (Face& f : faces_)
    if (f.font) TTF_CloseFont(f.font);
  if (ttfReady_) TTF_Quit();
}

TTF_Font* TextRaster::font(int px, bool bold, std::string* error) {
  Face& face = faces_[bold ? 1 : 0];
  if (face.font) {
    // One face a weight, set to each size asked for: a face opened per size would hold
    // its own copy of the shaping tables and glyph caches.
    if (face.px != px && TTF_SetFontSize(face.font, px) == 0) face.px = px;
    if (face.px == px) return face.font;
    *error = "text: font " + face.file.string() + " cannot be set to " + std::to_string(px) +
             " px (" + TTF_GetError() + "); texts are not drawn";
    return nullptr;
  }
  if (!ttfReady_) {
    *error = std::string("text: SDL_ttf could not start: ") + TTF_GetError();
    return nullptr;
  }
  if (!face.tried) {
    face.tried = true;
    face.file = findFontFile(bold);
  }
  if (!face.broken.empty()) {
    *error = face.broken;
    return nullptr;
  }
  if (face.file.empty()) {
    *error = std::string("text: font ") + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf") +
             " not found (install the package fonts-dejavu-core, or set GEMTAP_FONT_DIR); "
             "texts are not drawn";
    return nullptr;
  }
  // Read from the file as glyphs are needed, not copied whole into memory.
  SDL_RWops* rw = SDL_RWFromFile(face.file.string().c_str(), "rb");
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!f) {
    face.broken = "text: font " + face.file.string() + " is damaged (" + TTF_GetError() +
                  "); texts are not drawn";
    *error = face.broken;
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  face.font = f;
  face.px = px;
  return f;
}

SDL_Surface* TextRaster::render(std::string_view text, int px, bool bold, TextAnchor anchor,
                                int* pad, std::string* error) {
  *pad = 0;
  if (text.empty()) return nullptr;
  px = std::clamp(px, 1, kMaxPx);
  TTF_Font* f = font(px, bold, error);
  if (!f) return nullptr;
  TTF_SetFontWrappedAlign(f, wrappedAlign(anchor));
  // A string_view need not end in a zero byte, which the C string passed to SDL_ttf must.
  const std::string s(text);
  SDL_Surface* fill =
      TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), SDL_Color{255, 255, 255, 255}, 0);
  SDL_Surface* dark = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), kOutline, 0);
  if (!fill || !dark) {
    *error = std::string("text: cannot render \"") + s + "\": " + TTF_GetError();
    SDL_FreeSurface(fill);
    SDL_FreeSurface(dark);
    return nullptr;
  }
  // Outline radius grows with the glyphs; the shadow sits one radius below the outline.
  const int r = std::max(1, (px + 12) / 24);
  // With px 48, r is 60 / 24 = 2: glyphs go to (2, 2), outline stamps to offsets 0 to 4 and the
  // shadow to y 6, so the height needs 3 * r = 6 more and the width 4.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, fill->w + 2 * r, fill->h + 3 * r, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    *error = std::string("text: out of memory: ") + SDL_GetError();
    SDL_FreeSurface(fill);
    SDL_FreeSurface(dark);
    return nullptr;
  }
  // Transparent, but already in the outline colour: blending mixes in the destination's colour
  // even at alpha 0, so another colour here would tint the soft edges.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, kOutline.r, kOutline.g, kOutline.b, 0));
  SDL_SetSurfaceBlendMode(dark, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
  // The shadow first, half transparent, then the outline ring, then the white glyphs.
  SDL_SetSurfaceAlphaMod(dark, 110);
  SDL_Rect at{r, 3 * r, 0, 0};
  SDL_BlitSurface(dark, nullptr, out, &at);
  SDL_SetSurfaceAlphaMod(dark, 255);
  for (auto [dx, dy] : kOutlineOffsets) {
    // A fresh rectangle for each stamp, since SDL_BlitSurface writes the clipped area back into
    // it.
    SDL_Rect o{r + dx * r, r + dy * r, 0, 0};
    SDL_BlitSurface(dark, nullptr, out, &o);
  }
  SDL_Rect c{r, r, 0, 0};
  SDL_BlitSurface(fill, nullptr, out, &c);
  SDL_FreeSurface(fill);
  SDL_FreeSurface(dark);
  *pad = r;
  return out;
}

}  // namespace gt
