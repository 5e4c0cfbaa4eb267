// JSON read from outside: a nesting limit checked before parsing, and a bounded quote of a value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gt {

/// Deeper nesting than any scene (objects 64 levels deep take about 130) or command needs;
/// refused before parsing, so that no recursive walk over a value (writing it, comparing
/// it) can run out of stack.
inline constexpr int kMaxJsonNesting = 256;

/// The byte offset of the first '[' or '{' that opens a level deeper than `maxDepth`
/// (strings skipped, and // and /* */ comments when `comments`); npos when there is none.
size_t tooDeepAt(std::string_view text, int maxDepth = kMaxJsonNesting, bool comments = false);

/// Cuts `text` to at most `max` bytes ending in "..." when longer, never inside a UTF-8
/// sequence.
std::string clipped(std::string_view text, size_t max);

namespace detail {
void quoteString(std::string_view s, std::string& out, size_t max);
}

/// A JSON value as compact JSON text for a message, at most `max` bytes ("..." at the end
/// when cut). Only what is shown is written: a 10 MB value costs what its first bytes cost,
/// and however deep the value, the walk stops once `max` bytes are out.
template <class Json>
std::string brief(const Json& value, size_t max) {
  struct Writer {
    std::string out;
    size_t limit;
    void write(const Json& v) {
      if (out.size() > limit) return;
      if (v.is_object() || v.is_array()) {
        const bool object = v.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
          if (!first) out += ',';
          first = false;
          if (object) {
            detail::quoteString(it.key(), out, limit);
            out += ':';
          }
          write(*it);
        }
        out += object ? '}' : ']';
      } else if (v.is_string()) {
        detail::quoteString(v.template get_ref<const typename Json::string_t&>(), out, limit);
      } else {
        out += v.dump();
      }
    }
  };
  Writer w{{}, max};
  w.write(value);
  return clipped(w.out, max);
}

}  // namespace gt
