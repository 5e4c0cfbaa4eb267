// An SVG's root element, read and restated without a full XML parser: its size, a strip of it.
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

// Where attribute `name` stands in a tag: from its name to its closing quote (inclusive),
// and its value. Nothing when absent or not quoted with ' or ".
struct Attribute {
  size_t from = 0, to = 0;
  std::string_view value;
};
std::optional<Attribute> findAttribute(std::string_view tag, std::string_view name) {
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
    return Attribute{at, close + 1, tag.substr(i + 1, close - i - 1)};
  }
  return std::nullopt;
}

std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
  if (auto a = findAttribute(tag, name)) return a->value;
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

// A length the strip can restate: a positive number, in px or unitless, and nothing else.
std::optional<float> plainLength(std::string_view text) {
  auto v = number(text);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  if (text == "px") text = {};
  if (!v || !text.empty() || !(*v > 0) || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// `v` with six decimals, whatever the C locale says of decimal points (and without
// std::to_chars of a double, which the web build's libc++ lacks). False for a number too
// large to write so.
bool appendNumber(std::string& out, double v) {
  constexpr double kMillion = 1e6;
  if (!(std::fabs(v) < 1e12)) return false;
  const long long n = std::llround(v * kMillion);
  const unsigned long long a = n < 0 ? 0ull - static_cast<unsigned long long>(n) : n;
  std::string fraction = std::to_string(a % 1000000);
  fraction.insert(0, 6 - fraction.size(), '0');
  out += (n < 0 ? "-" : "") + std::to_string(a / 1000000) + "." + fraction;
  return true;
}

}  // namespace

std::optional<std::string> svgStrip(std::string_view text, float scale, int width, int top,
                                    int rows) {
  if (!(scale > 0) || width <= 0 || top < 0 || rows <= 0) return std::nullopt;
  if (text.find('%') != std::string_view::npos) return std::nullopt;
  const std::string_view tag = rootTag(text);
  if (tag.empty()) return std::nullopt;
  const size_t tagAt = static_cast<size_t>(tag.data() - text.data());
  if (text.find("<svg", tagAt) != std::string_view::npos) return std::nullopt;  // nested
  if (findAttribute(tag, "preserveAspectRatio")) return std::nullopt;
  const auto w = findAttribute(tag, "width");
  const auto h = findAttribute(tag, "height");
  const auto box = findAttribute(tag, "viewBox");
  if (bool(w) != bool(h) || (!w && !box)) return std::nullopt;
  // The picture's units in the viewBox, and pixels a unit at scale 1.
  std::array<float, 4> v{};
  if (box) {
    std::string_view numbers = box->value;
    for (float& n : v) {
      auto got = number(numbers);
      if (!got || !std::isfinite(*got)) return std::nullopt;
      n = *got;
    }
    if (!(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
  }
  double perUnit = 1;
  if (w) {
    const auto dw = plainLength(w->value), dh = plainLength(h->value);
    if (!dw || !dh) return std::nullopt;
    if (!box) v = {0, 0, *dw, *dh};
    // A box of another shape than the size is fitted into it with margins: not restated.
    if (std::fabs(double(v[2]) * *dh - double(v[3]) * *dw) > 1e-5 * double(v[2]) * *dh)
      return std::nullopt;
    perUnit = double(*dw) / v[2];
  }
  const double k = perUnit * scale;  // pixels a unit of the viewBox
  // The tag again without its geometry, then the strip's.
  std::string out(text.substr(0, tagAt));
  std::string rest;  // the tag's text between "<svg" and '>' without the three
  for (size_t i = 0; i < tag.size(); ++i) {
    bool cut = false;
    for (const auto& a : {w, h, box}) cut = cut || (a && i >= a->from && i < a->to);
    if (!cut) rest += tag[i];
  }
  // A name left is one written so that it was not read (`height=n`, a quote not closed):
  // what a rasteriser makes of it is not known.
  for (const char* name : {"width", "height", "viewBox"})
    for (size_t at = rest.find(name); at != std::string::npos; at = rest.find(name, at + 1))
      if (at > 0 && isSpace(rest[at - 1])) return std::nullopt;
  std::string_view tail = rest;
  while (!tail.empty() && isSpace(tail.back())) tail.remove_suffix(1);
  const bool selfClosing = !tail.empty() && tail.back() == '/';
  if (selfClosing) tail.remove_suffix(1);
  out.append(tail);
  out +=
      " width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(rows) + "\" viewBox=\"";
  for (const double n : {double(v[0]), v[1] + top / k, width / k, rows / k}) {
    if (!appendNumber(out, n)) return std::nullopt;
    out += ' ';
  }
  out.back() = '"';
  out += " preserveAspectRatio=\"none\"";
  if (selfClosing) out += '/';
  out.append(text.substr(tagAt + tag.size()));
  return out;
}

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
