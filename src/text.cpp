#include "text.hpp"

#include <cstdint>

namespace corvane::text {
namespace {

bool is_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the code point starting at `i`; gives its length in bytes through `len`. A byte
// that does not start a well-formed sequence reads as itself with length 1, which is never
// white space, so malformed input is simply kept.
char32_t decode_at(std::string_view s, size_t i, size_t& len) {
  auto b = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b < 0x80) return b;
  size_t need = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 0;
  if (need == 0 || i + need >= s.size()) return 0xFFFD;
  char32_t c = b & (0x3F >> need);
  for (size_t k = 1; k <= need; ++k) {
    auto n = static_cast<unsigned char>(s[i + k]);
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (n & 0x3F);
  }
  len = need + 1;
  return c;
}

// Start of the code point that ends just before `end`.
size_t start_before(std::string_view s, size_t end) {
  size_t i = end - 1;
  size_t steps = 0;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && steps < 3) {
    --i;
    ++steps;
  }
  return i;
}

}  // namespace

std::string trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size()) {
    size_t len = 0;
    if (!is_space(decode_at(s, b, len))) break;
    b += len;
  }
  size_t e = s.size();
  while (e > b) {
    size_t start = start_before(s, e);
    size_t len = 0;
    char32_t c = decode_at(s, start, len);
    if (start + len != e || !is_space(c)) break;
    e = start;
  }
  return std::string(s.substr(b, e - b));
}

}  // namespace corvane::text
