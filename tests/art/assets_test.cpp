// The pictures and sound clips the game scene names, read as the game reads them.
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "art/game_scene.h"

namespace gt::testing {
namespace {

// ---- sprites -------------------------------------------------------------------------

/// The width over the height of an SVG's view box, or 0 when it has none.
float viewBoxAspect(const std::string& svg) {
  std::smatch m;
  // The first two numbers, the box's origin, may be negative and are matched but not captured; the
  // two groups take the width and the height. viewBox="0 0 120 60" gives 120 / 60 = 2. The pattern
  // is static so that it is compiled once, not for each sprite.
  static const std::regex box(
      R"re(viewBox="\s*[-\d.]+[\s,]+[-\d.]+[\s,]+([\d.]+)[\s,]+([\d.]+)")re");
  if (!std::regex_search(svg, m, box)) return 0;
  return std::stof(m[1].str()) / std::stof(m[2].str());
}

/// The share of pixels at least a tenth opaque when the picture is rasterised as the
/// game does it.
float coverage(const Sprite& s, int w, int h) {
  // The stream reads the sprite's own bytes without copying them, so it is closed only after the
  // rasteriser is done. Each failure returns -1, which no real share can be, so the caller's lower
  // bound fails on it too.
  SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), int(s.bytes.size()));
  SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!raw) return -1;
  // RGBA32 fixes the order of the bytes in memory on any machine, which is what lets the loop
  // below read alpha as the fourth byte of each pixel.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return -1;
  int seen = 0;
  for (int y = 0; y < rgba->h; ++y) {
    // Rows are stepped by pitch, since a surface may pad them beyond four bytes a pixel.
    const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) seen += row[x * 4 + 3] > 25;
  }
  float share = float(seen) / float(rgba->w * rgba->h);
  SDL_FreeSurface(rgba);
  return share;
}

TEST_F(GameScene, EverySpriteDrawsSomethingAtItsOwnProportions) {
  load();
  // Every picture the scene names, with the proportions it is drawn at: sprites at their
  // size, particles square.
  std::map<const Sprite*, std::set<std::string>> uses;
  std::map<const Sprite*, float> drawnAspect;
  for (const Obj& o : engine.objects().all()) {
    for (SpriteRenderer* r : o->getInHierarchy<SpriteRenderer>(true))
      if (r->sprite)
        uses[r->sprite].insert(r->gameObject().name()),
            drawnAspect[r->sprite] = r->size.x / r->size.y;
    for (ParticleBurst* b : o->getInHierarchy<ParticleBurst>(true))
      if (b->sprite) uses[b->sprite].insert(b->gameObject().name()), drawnAspect[b->sprite] = 1;
  }
  // Without a minimum, a scene that loaded no sprites would pass, as the loop below would have
  // nothing to check.
  ASSERT_GE(uses.size(), 40u);
  for (const auto& [sprite, users] : uses) {
    ASSERT_TRUE(sprite->svg) << sprite->path;
    float aspect = viewBoxAspect(sprite->bytes);
    ASSERT_GT(aspect, 0) << sprite->path << " has no view box";
    // Dividing the two makes the tolerance relative: a picture of aspect 2 drawn at 2.03 gives
    // 0.985 and passes, at 2.1 it gives 0.952 and fails.
    EXPECT_NEAR(aspect / drawnAspect[sprite], 1.0f, 0.02f)
        << sprite->path << " is stretched where " << *users.begin() << " draws it";
    // The height is fixed and the width follows the view box, so aspect 2 is rasterised at 128 by
    // 64; a very narrow picture still gets one pixel.
    int h = 64, w = std::max(1, int(std::lround(64 * aspect)));
    float share = coverage(*sprite, w, h);
    EXPECT_GT(share, 0.03f) << sprite->path << " draws (almost) nothing";
  }
}

// ---- sound clips ---------------------------------------------------------------------

/// A 16-bit PCM WAV file read whole: its format and samples.
struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

bool readWav(const std::filesystem::path& file, Wav& w, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), {});
  // Each char goes through uint8_t first: where char is signed, a byte of 0x80 or more would
  // otherwise extend its sign over the higher bytes.
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
           uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
  };
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); };
  // compare gives 0 on a match, so a non-zero result means a wrong tag. The length is tested first
  // because compare throws when its start lies past the end.
  if (d.size() < 12 || d.compare(0, 4, "RIFF") || d.compare(8, 4, "WAVE"))
    return why = "not RIFF/WAVE", false;
  for (size_t at = 12; at + 8 <= d.size();) {
    uint32_t len = u32(at + 4);
    if (at + 8 + len > d.size()) return why = "chunk runs past the end", false;
    // Sixteen bytes are needed because the bit depth, the last field read, sits at bytes 14 and 15
    // of the chunk's body.
    if (!d.compare(at, 4, "fmt ") && len >= 16) {
      w.format = u16(at + 8), w.channels = u16(at + 10), w.rate = u32(at + 12),
      w.bits = u16(at + 22);
    } else if (!d.compare(at, 4, "data")) {
      for (size_t i = 0; i + 1 < len; i += 2) w.samples.push_back(int16_t(u16(at + 8 + i)));
    }
    // Chunks start on even offsets, so an odd length is followed by a pad byte: a body of 5 bytes
    // moves on by 8 + 5 + 1 = 14.
    at += 8 + len + (len & 1);
  }
  if (w.samples.empty()) return why = "no samples", false;
  return true;
}

TEST_F(GameScene, EverySoundIsAShortSoftDistinctClip) {
  load();
  const std::vector<std::pair<const char*, ClipRef>> clips = {
      {"MatchSound", main->MatchSound},
      {"JokerMatchSound", main->JokerMatchSound},
      {"RandomizeSound", main->RandomizeSound},
      {"ChangeFateSound", main->ChangeFateSound},
      {"FlappySound", main->FlappySound},
      {"ResetTimeSound", main->ResetTimeSound},
      {"BlackHoleSound", main->BlackHoleSound},
      {"BombermanSound", main->BombermanSound},
      {"FreezeSound", main->FreezeSound},
      {"IncreaseTimeSound", main->IncreaseTimeSound},
      {"BlindnessSound", main->BlindnessSound},
      {"PowerSound", main->PowerSound},
      {"MenuSound", main->MenuSound},
      {"LevelUpSound", main->LevelUpSound},
      {"TimeUpSound", main->TimeUpSound},
      {"BestScoreSound", main->BestScoreSound},
      {"EndSound", main->EndSound}};
  std::set<std::string> paths;
  for (const auto& [field, clip] : clips) {
    ASSERT_NE(clip, nullptr) << field;
    EXPECT_TRUE(paths.insert(clip->path).second) << field << " shares " << clip->path;
    // A new Wav for each clip, because readWav appends its samples to whatever is there.
    Wav w;
    std::string why;
    ASSERT_TRUE(readWav(clip->file, w, why)) << clip->path << ": " << why;
    EXPECT_EQ(w.format, 1) << clip->path << " is not PCM";
    EXPECT_EQ(w.channels, 1) << clip->path;
    EXPECT_EQ(w.bits, 16) << clip->path;
    EXPECT_EQ(w.rate, 44100u) << clip->path;
    // Samples equal frames only for one channel, and seconds follow only at 44100 Hz, both
    // expected just above. The limits come to 4410 and 52920 samples.
    double seconds = double(w.samples.size()) / 44100.0;
    EXPECT_GE(seconds, 0.1) << clip->path;
    EXPECT_LE(seconds, 1.2) << clip->path;
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_LT(peak, 32000) << clip->path << " clips";
    EXPECT_GT(peak, 8000) << clip->path << " is nearly silent";
    // Soft edges: no click at the start or the end.
    EXPECT_LT(std::abs(int(w.samples.front())), 300) << clip->path;
    // front and back need a sample to exist, which holds here because readWav fails on an empty
    // list.
    EXPECT_LT(std::abs(int(w.samples.back())), 300) << clip->path;
  }
}

}  // namespace
}  // namespace gt::testing
