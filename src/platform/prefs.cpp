// Preferences store: integers by key in memory, written through to a JSON file.
#include "platform/prefs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/log.h"

namespace gt {

namespace fs = std::filesystem;

namespace {

// The file is a flat JSON object of integers, one key a line:
//   {
//     "HighScore": 1230,
//     "Tutorial": 1
//   }
// Keys are written with JSON string escapes. The parser below accepts exactly that
// shape (any whitespace); anything else counts as damage.
std::string escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

struct Parser {
  std::string_view s;
  size_t i = 0;
  void skip() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
  }
  bool eat(char c) {
    skip();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool string(std::string& out) {
    if (!eat('"')) return false;
    while (i < s.size() && s[i] != '"') {
      char c = s[i++];
      if (c == '\\') {
        if (i >= s.size()) return false;
        char e = s[i++];
        if (e == 'u') {
          if (i + 4 > s.size()) return false;
          out += char(std::strtol(std::string(s.substr(i, 4)).c_str(), nullptr, 16));
          i += 4;
        } else if (e == '"' || e == '\\' || e == '/') {
          out += e;
        } else {
          return false;
        }
      } else {
        out += c;
      }
    }
    return eat('"');
  }
  bool integer(int32_t& out) {
    skip();
    size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start || (i == start + 1 && s[start] == '-')) return false;
    errno = 0;
    long long v = std::strtoll(std::string(s.substr(start, i - start)).c_str(), nullptr, 10);
    if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    out = int32_t(v);
    return true;
  }
};

bool parse(std::string_view text, std::map<std::string, int32_t, std::less<>>& out) {
  Parser p{text};
  if (!p.eat('{')) return false;
  if (!p.eat('}')) {
    do {
      std::string key;
      int32_t value = 0;
      if (!p.string(key) || !p.eat(':') || !p.integer(value)) return false;
      out[key] = value;
    } while (p.eat(','));
    if (!p.eat('}')) return false;
  }
  p.skip();
  return p.i == text.size();
}

}  // namespace

Prefs::Prefs(fs::path file, Log* log) : file_(std::move(file)), log_(log) {
  load();
}

fs::path Prefs::defaultFile() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "gemtap" / "prefs.json";
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".local" / "share" / "gemtap" / "prefs.json";
  return fs::path("gemtap-prefs.json");
}

fs::path Prefs::temporary(long pid) const {
  fs::path tmp = file_;
  tmp += ".tmp-" + std::to_string(pid);
  return tmp;
}

void Prefs::removeStaleTemporaries() {
  // What a copy of the game killed while saving left: the temporary of a process gone.
  const std::string prefix = file_.filename().string() + ".tmp-";
  const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    long pid = 0;
    const char* digits = name.data() + prefix.size();
    const auto [last, err] = std::from_chars(digits, name.data() + name.size(), pid);
    if (err != std::errc() || last != name.data() + name.size() || pid <= 0) continue;
    std::error_code gone;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) fs::remove(it->path(), gone);
  }
}

void Prefs::load() {
  reportUnwritableFolder();
  removeStaleTemporaries();
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // No file yet (or a folder that is a file, reported above): the first change makes it.
    if (errno == ENOENT || errno == ENOTDIR) return;
    return keepInMemory(std::strerror(errno));
  }
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string why = std::strerror(errno);  // a directory ends here: "Is a directory"
      ::close(fd);
      return keepInMemory(why);
    }
    text.append(buf, size_t(n));
  }
  ::close(fd);
  std::map<std::string, int32_t, std::less<>> values;
  if (parse(text, values)) {
    values_ = std::move(values);
    return;
  }
  moveAside();
}

void Prefs::keepInMemory(const std::string& why) {
  // A file that cannot be read may hold records: it stays as it is, and nothing is
  // written over it.
  memoryOnly_ = "cannot read " + file_.string() + " (" + why + ")";
  if (log_)
    log_->write("prefs: " + memoryOnly_ +
                "; it is left as it is and records are kept in memory only");
}

void Prefs::reportUnwritableFolder() {
  // A folder on the way that is a file can never be made: say so now, not at the first save.
  std::error_code ec;
  for (fs::path p = file_.parent_path(); !p.empty(); p = p.parent_path()) {
    const fs::file_status st = fs::status(p, ec);
    if (fs::exists(st)) {
      if (!fs::is_directory(st)) reportWriteFailure(p.string() + " is not a folder");
      return;
    }
    if (p == p.parent_path()) return;
  }
}

void Prefs::moveAside() {
  // Damaged: kept aside under the first free name (never over another kept file), and
  // the store starts with no records.
  std::string why;
  for (int n = 1; n <= kMaxAside; ++n) {
    fs::path aside = file_;
    aside += ".damaged-" + std::to_string(n);
#ifdef __EMSCRIPTEN__
    // A page's files live in its own memory and one thread: nothing can take the name
    // between the look and the move (and there is no renameat2).
    int moved = -1;
    if (::access(aside.c_str(), F_OK) == 0)
      errno = EEXIST;
    else
      moved = ::rename(file_.c_str(), aside.c_str());
#else
    int moved = ::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL)  // a file system without it: a link fails alike
      moved = ::link(file_.c_str(), aside.c_str()) == 0 ? ::unlink(file_.c_str()) : -1;
#endif
    if (moved == 0) {
      if (log_)
        log_->write("prefs: " + file_.string() + " is damaged; kept as " + aside.string() +
                    "; starting with no records");
      return;
    }
    if (errno == EEXIST) continue;
    why = std::strerror(errno);
    break;
  }
  if (why.empty()) why = std::to_string(kMaxAside) + " damaged files are kept already";
  memoryOnly_ = file_.string() + " is damaged and could not be moved aside (" + why + ")";
  if (log_)
    log_->write("prefs: " + memoryOnly_ +
                "; it is left as it is and records are kept in memory only");
}

int32_t Prefs::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Prefs::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void Prefs::setInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[std::string(key)] = value;
  ++revision_;
  save();
}

void Prefs::save() {
  if (file_.empty()) return;
  std::string text = "{\n";
  size_t n = 0;
  for (auto& [k, v] : values_) {
    text += "  \"" + escape(k) + "\": " + std::to_string(v);
    text += (++n < values_.size()) ? ",\n" : "\n";
  }
  text += "}\n";

  if (!memoryOnly_.empty()) {
    writeError_ = memoryOnly_;
    return;
  }
  auto fail = [&](const std::string& what) { reportWriteFailure(what); };
  std::error_code ec;
  if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
  // A temporary of this process's own: two copies of the game saving at once each rename
  // a whole file of their own, and neither renames the other's away.
  const fs::path tmp = temporary(::getpid());
  // POSIX calls so that the data reaches the disk before the rename makes it current.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  size_t done = 0;
  while (done < text.size()) {
    ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      std::string why = std::strerror(errno);
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(why);
    }
    done += size_t(w);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return fail(std::strerror(errno));
  }
  if (::rename(tmp.c_str(), file_.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(tmp.c_str());
    return fail(why);
  }
  reportedWriteFailure_ = false;
  writeError_.clear();
  if (onSaved_) onSaved_();
}

void Prefs::reportWriteFailure(const std::string& why) {
  writeError_ = "cannot write " + file_.string() + " (" + why + ")";
  if (log_ && !reportedWriteFailure_)
    log_->write("prefs: " + writeError_ + "; records are kept in memory only");
  reportedWriteFailure_ = true;
}

}  // namespace gt
