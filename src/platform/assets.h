// Asset references: sprites and sound clips by path under the assets folder, loaded once.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace gt {

/// A picture file (SVG or PNG). The bytes are read once; the renderer rasterises them
/// at the size they are drawn.
struct Sprite {
  std::string path;  ///< as written in the scene, relative to the assets folder
  std::filesystem::path file;
  std::string bytes;
  bool svg = false;
};
using SpriteRef = const Sprite*;

/// A sound file (WAV). The audio device decodes it once on first play.
struct AudioClip {
  std::string path;  ///< relative to the assets folder, e.g. "sounds/match.wav"
  std::string name;  ///< the file name without folder and extension, e.g. "match"
  std::filesystem::path file;
  mutable void* device = nullptr;  ///< the audio device's decoded form, owned by it
};
using ClipRef = const AudioClip*;

/// Finds and caches assets below one root folder. Paths must be relative, use '/', and
/// stay inside the root: absolute paths and ".." parts are refused, so scene data can
/// never make the game read outside its assets.
class Assets {
 public:
  explicit Assets(std::filesystem::path root = {});
  const std::filesystem::path& root() const { return root_; }
  void setRoot(std::filesystem::path root) { root_ = std::move(root); }

  /// nullptr with a message in `error` when the path is refused or the file is missing.
  SpriteRef sprite(const std::string& path, std::string* error = nullptr);
  ClipRef clip(const std::string& path, std::string* error = nullptr);
  /// The file for a path, or empty when the path is refused.
  std::filesystem::path resolve(const std::string& path, std::string* error = nullptr) const;

  /// The default root: $GEMTAP_ASSETS, else the installed assets relative to the
  /// executable (share/gemtap/assets beside its bin folder), else "assets" beside the
  /// executable or one of its parent folders (a build tree), else the source tree's assets
  /// folder (a developer's build run from elsewhere).
  static std::filesystem::path findRoot(const std::filesystem::path& executable);

 private:
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<Sprite>> sprites_;
  std::map<std::string, std::unique_ptr<AudioClip>> clips_;
};

}  // namespace gt
