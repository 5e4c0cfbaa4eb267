// Asset references below one root folder, loaded once.
#include "platform/assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gt {

namespace fs = std::filesystem;

Assets::Assets(fs::path root) : root_(std::move(root)) {}

fs::path Assets::resolve(const std::string& path, std::string* error) const {
  auto refuse = [&](const std::string& why) {
    if (error) *error = "asset path \"" + path + "\" " + why;
    return fs::path();
  };
  if (path.empty()) return refuse("is empty");
  fs::path p(path);
  if (p.is_absolute() || path[0] == '/' || path.find('\\') != std::string::npos)
    return refuse("must be relative to the assets folder");
  for (auto& part : p)
    if (part == "..") return refuse("may not leave the assets folder");
  return root_ / p;
}

SpriteRef Assets::sprite(const std::string& path, std::string* error) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second.get();
  fs::path file = resolve(path, error);
  if (file.empty()) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "sprite \"" + path + "\" not found (" + file.string() + ")";
    return nullptr;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  auto s = std::make_unique<Sprite>();
  s->path = path;
  s->file = file;
  s->bytes = buf.str();
  s->svg = file.extension() == ".svg";
  SpriteRef ref = s.get();
  sprites_[path] = std::move(s);
  return ref;
}

ClipRef Assets::clip(const std::string& path, std::string* error) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second.get();
  fs::path file = resolve(path, error);
  if (file.empty()) return nullptr;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    if (error) *error = "sound clip \"" + path + "\" not found (" + file.string() + ")";
    return nullptr;
  }
  auto c = std::make_unique<AudioClip>();
  c->path = path;
  c->name = file.stem().string();
  c->file = file;
  ClipRef ref = c.get();
  clips_[path] = std::move(c);
  return ref;
}

fs::path Assets::findRoot(const fs::path& executable) {
  std::error_code ec;
  if (const char* env = std::getenv("GEMTAP_ASSETS"); env && *env) return fs::path(env);
  auto holdsScenes = [&ec](const fs::path& dir) { return fs::is_directory(dir / "scenes", ec); };
  fs::path dir = fs::weakly_canonical(executable, ec).parent_path();
#ifdef GEMTAP_ASSETS_FROM_BINARY
  // Installed: the assets folder is where the install put it, relative to the program
  // (bin/gemtap and share/gemtap/assets), whatever the prefix.
  if (!dir.empty())
    if (fs::path installed = (dir / GEMTAP_ASSETS_FROM_BINARY).lexically_normal();
        holdsScenes(installed))
      return installed;
#endif
  // A build tree inside the checkout: the folder "assets" beside the program or above it.
  for (int i = 0; i < 5 && !dir.empty(); ++i) {
    if (holdsScenes(dir / "assets")) return dir / "assets";
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
#ifdef GEMTAP_SOURCE_DIR
  // A developer's build run from elsewhere: the checkout it was built from.
  return fs::path(GEMTAP_SOURCE_DIR) / "assets";
#else
  return fs::path("assets");
#endif
}

}  // namespace gt
