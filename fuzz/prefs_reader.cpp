// Fuzzes the preferences reader: any bytes as the records file. What it reads must come
// back unchanged through the writer; what it refuses is kept aside, never lost.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("gemtap-fuzz-prefs-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void clear() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder(), ec)) fs::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = folder() / "prefs.json";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }
  gt::Log log;
  log.setEcho(false);
  gt::Prefs read(file, &log);
  if (log.lines().empty()) {
    // Read: written back by the writer and read again, every record is the same.
    const fs::path again = folder() / "again.json";
    {
      gt::Prefs write(again, &log);
      for (const auto& [key, value] : read.all()) write.setInt(key, value);
    }
    gt::Prefs reread(again, &log);
    if (reread.all() != read.all()) __builtin_trap();
  } else {
    // Refused: the store starts empty and the bytes are still there, under another name.
    if (!read.all().empty()) __builtin_trap();
    bool kept = fs::exists(file) && contents(file) == bytes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder(), ec))
      if (e.path().filename().string().starts_with("prefs.json.damaged") &&
          contents(e.path()) == bytes)
        kept = true;
    if (!kept) __builtin_trap();
  }
  clear();
  return 0;
}
