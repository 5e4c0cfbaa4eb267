// The size an SVG declares: attributes of its root element, read without a full XML parser.
#include "platform/svg_size.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace gt {
namespace {

bool isSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The root element's tag, from "<svg" to its closing '>' (exclusive); empty when none.
std::string_view rootTag(std::string_view text) {
  for (size_t at = text.find("<svg"); at != std::string_view::npos;
       at = text.find("<svg", at + 1)) {
    const size_t after = at + 4;
    if (after < text.size() && (isSpace(text[after]) || text[after] == '>')) {
      const size_t end = text.find('>', after);
      if (end == std::string_view::npos) return {};
      return text.substr(after, end - after);
    }
  }
  return {};
}

// The value of attribute `name` in a tag, quoted with ' or "; nothing when absent.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at > 0 && !isSpace(tag[at - 1])) continue;  // part of a longer name
    size_t i = at + name.size();
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && isSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const size_t close = tag.find(tag[i], i + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return tag.substr(i + 1, close - i - 1);
  }
  return std::nullopt;
}

// A number at the start of `s` (units after it are allowed), advancing `s` past it.
std::optional<float> number(std::string_view& s) {
  size_t i = 0;
  while (i < s.size() && (isSpace(s[i]) || s[i] == ',')) ++i;
  const std::string digits(s.substr(i, 32));  // strtof wants a terminated string
  char* end = nullptr;
  const float v = std::strtof(digits.c_str(), &end);
  if (end == digits.c_str()) return std::nullopt;
  s.remove_prefix(i + static_cast<size_t>(end - digits.c_str()));
  return v;
}

std::optional<float> positive(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  auto v = number(*text);
  if (!v || !(*v > 0) || !std::isfinite(*v)) return std::nullopt;
  return v;
}

}  // namespace

std::optional<SvgSize> declaredSvgSize(std::string_view text) {
  const std::string_view tag = rootTag(text);
  if (tag.empty()) return std::nullopt;
  const auto w = positive(attribute(tag, "width"));
  const auto h = positive(attribute(tag, "height"));
  if (w && h) return SvgSize{*w, *h};
  if (auto box = attribute(tag, "viewBox")) {
    std::array<float, 4> v{};
    for (float& n : v) {
      auto got = number(*box);
      if (!got) return std::nullopt;
      n = *got;
    }
    if (v[2] > 0 && v[3] > 0 && std::isfinite(v[2]) && std::isfinite(v[3]))
      return SvgSize{v[2], v[3]};
  }
  return std::nullopt;
}

}  // namespace gt
