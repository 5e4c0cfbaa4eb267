// JSON read from outside: the nesting scan and the bounded quoting of strings.
#include "platform/json_guard.h"

#include <nlohmann/json.hpp>

namespace gt {

size_t tooDeepAt(std::string_view text, int maxDepth, bool comments) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i = text.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      i = text.find("*/", i + 2);
      if (i == std::string_view::npos) break;
      ++i;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

std::string clipped(std::string_view text, size_t max) {
  if (text.size() <= max) return std::string(text);
  size_t keep = max > 3 ? max - 3 : 0;
  // Back off to the start of a UTF-8 sequence (continuation bytes are 10xxxxxx).
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return std::string(text.substr(0, keep)) + "...";
}

namespace detail {

void quoteString(std::string_view s, std::string& out, size_t max) {
  // Enough of the string to fill the message; the rest is cut by the caller.
  const size_t room = max >= out.size() ? max - out.size() + 1 : 1;
  const bool cut = s.size() > room;
  std::string text = nlohmann::json(std::string(s.substr(0, room)))
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (cut) text.pop_back();  // no closing quote on a string that goes on
  out += text;
}

}  // namespace detail

}  // namespace gt
