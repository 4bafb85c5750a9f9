/*
 * Turns byte arrays into padded base64 text and back, three bytes to four characters at a time.
 * The encoder looks characters up in a table, and the decoder reverses that with range checks that
 * must agree with it. The decoder works out the output size from the text length and the trailing
 * '=' first, so a text over the limit is refused before memory is reserved.
 */
#include "scene/base64.h"

namespace vornelle {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for '=' too, so padding in a wrong place is refused like a foreign character.
int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string EncodeBase64(const std::uint8_t* bytes, std::size_t size) {
  std::string out;
  // Each started group of three takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t w = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    out += kAlphabet[w >> 18];
    out += kAlphabet[(w >> 12) & 63];
    out += kAlphabet[(w >> 6) & 63];
    out += kAlphabet[w & 63];
  }
  if (size - i == 1) {
    const std::uint32_t w = bytes[i] << 16;
    out += kAlphabet[w >> 18];
    out += kAlphabet[(w >> 12) & 63];
    out += "==";
  } else if (size - i == 2) {
    const std::uint32_t w = bytes[i] << 16 | bytes[i + 1] << 8;
    out += kAlphabet[w >> 18];
    out += kAlphabet[(w >> 12) & 63];
    out += kAlphabet[(w >> 6) & 63];
    out += '=';
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=')
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  // Eight characters ending in "==" give 8 / 4 * 3 - 2 = 4 bytes.
  const std::size_t n = text.size() / 4 * 3 - padding;
  if (n > limit) return false;
  bytes.reserve(n);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int v[4];
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // '=' counts as zero bits only in the last `padding` places of the final group.
      if (c == '=' && last && k >= 4 - static_cast<int>(padding)) {
        v[k] = 0;
      } else {
        v[k] = ValueOf(c);
        if (v[k] < 0) return false;
      }
    }
    const std::uint32_t w = v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3];
    bytes.push_back(static_cast<std::uint8_t>(w >> 16));
    if (!last || padding < 2) bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    if (!last || padding < 1) bytes.push_back(static_cast<std::uint8_t>(w));
  }
  return bytes.size() == n;
}

}  // namespace vornelle
