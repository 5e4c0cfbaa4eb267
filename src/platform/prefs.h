// Preferences store: 32-bit integers by key, in memory, written through to one file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gt {

class Log;

/// Holds the records. Reads are served from memory; every change is written to the
/// file at once by write-to-temporary, flush and rename, so a crash leaves either the
/// old or the new file, never a torn one. The temporary, "<file>.tmp-<pid>", is the
/// process's own, so that two copies of the game may save at once; one left by a process
/// that is gone is removed at the start.
///
/// A file that does not parse is renamed to "<file>.damaged-<n>" (the first free n: kept,
/// never deleted nor written over), reported once in the log, and the store starts empty.
/// A file that cannot be read (no permission, a directory) is reported with its error and
/// left as it is; the store then keeps records in memory only. When the folder cannot be
/// written the failure is reported once (at the start already when a folder on the way
/// is a file) and the store goes on in memory.
class Prefs {
 public:
  /// A store that lives in memory only.
  Prefs() = default;
  /// Opens the store on `file` (created on the first change).
  Prefs(std::filesystem::path file, Log* log);

  /// The value under `key`; 0 for a key never written.
  int32_t getInt(std::string_view key) const;
  void setInt(std::string_view key, int32_t value);
  bool hasKey(std::string_view key) const;
  /// Moves on with every change of a value, so that a reader can keep what it read until
  /// the store changes (the board reads its records once per change, not every frame).
  uint64_t revision() const { return revision_; }
  /// Makes this store, which replaces `before`, count on from it, so that within one
  /// engine a revision is never seen twice (Engine::setPrefs).
  void countOnFrom(const Prefs& before) {
    if (revision_ <= before.revision_) revision_ = before.revision_ + 1;
  }
  const std::map<std::string, int32_t, std::less<>>& all() const { return values_; }
  /// Called after each save that reached the file (the browser build then copies the
  /// file to the browser's storage).
  void onSaved(std::function<void()> callback) { onSaved_ = std::move(callback); }
  /// Where the values are written; empty for an in-memory store.
  const std::filesystem::path& file() const { return file_; }
  /// Why the last change did not reach the file; empty when it did, and always for a store
  /// that lives in memory only by choice.
  const std::string& writeError() const { return writeError_; }

  /// The default file: SDL's per-user data folder is not reachable from here, so the
  /// app passes it in; this picks $XDG_DATA_HOME/gemtap or ~/.local/share/gemtap.
  static std::filesystem::path defaultFile();

 private:
  static constexpr int kMaxAside = 100000;
  void load();
  void save();
  void keepInMemory(const std::string& why);
  void moveAside();
  void reportUnwritableFolder();
  void reportWriteFailure(const std::string& why);
  std::filesystem::path temporary(long pid) const;
  void removeStaleTemporaries();
  std::filesystem::path file_;
  Log* log_ = nullptr;
  std::map<std::string, int32_t, std::less<>> values_;
  uint64_t revision_ = 0;
  bool reportedWriteFailure_ = false;
  std::string writeError_;
  std::string memoryOnly_;  // why the file is never written, when it is not
  std::function<void()> onSaved_;
};

}  // namespace gt
