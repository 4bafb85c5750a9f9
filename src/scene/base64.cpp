/*
 * Turns bytes into base64 text and back, taking three bytes and four letters at a time through a
 * 24-bit word. One alphabet string serves both directions: the encoder indexes it, and the
 * decoding table is built from it at compile time. The decoder settles the output size before it
 * reads any letters, and whenever it returns false it leaves the output vector empty.
 */
#include "scene/base64.h"

namespace vornelle {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of every byte: 0..63 for the alphabet, -1 for anything else ('=' included).
struct DecodeTable {
  std::int8_t value[256];
  constexpr DecodeTable() : value() {
    for (int c = 0; c < 256; ++c) value[c] = -1;
    for (int i = 0; i < 64; ++i)
      value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  }
};
constexpr DecodeTable kDecode;

}  // namespace

std::string EncodeBase64(const std::uint8_t* bytes, std::size_t size) {
  // Filling with '=' up front means the tail below writes only its letters: 4 bytes give 8
  // characters, the last two of them left as padding.
  std::string out((size + 2) / 3 * 4, '=');
  char* o = out.data();
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3, o += 4) {
    const std::uint32_t w =
        static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
    o[0] = kAlphabet[w >> 18];
    o[1] = kAlphabet[(w >> 12) & 63];
    o[2] = kAlphabet[(w >> 6) & 63];
    o[3] = kAlphabet[w & 63];
  }
  // A single byte 0x4D becomes 0x4D0000, whose top two sextets are 19 and 16, so the text is
  // "TQ==".
  if (size - i == 1) {
    const std::uint32_t w = static_cast<std::uint32_t>(bytes[i] << 16);
    o[0] = kAlphabet[w >> 18];
    o[1] = kAlphabet[(w >> 12) & 63];
  } else if (size - i == 2) {
    const std::uint32_t w = static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8);
    o[0] = kAlphabet[w >> 18];
    o[1] = kAlphabet[(w >> 12) & 63];
    o[2] = kAlphabet[(w >> 6) & 63];
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=')
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  // Eight characters with one '=' give 6 - 1 = 5 bytes; testing this against `limit` comes before
  // the allocation.
  const std::size_t n = text.size() / 4 * 3 - padding;
  if (n > limit) return false;
  // An empty text must leave here, since the group count below would wrap around from 0 - 1.
  if (text.empty()) return true;
  bytes.resize(n);
  std::uint8_t* out = bytes.data();
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  // Every group but the last: four letters of the alphabet, three bytes.
  const std::size_t groups = text.size() / 4 - 1;
  for (std::size_t g = 0; g < groups; ++g, t += 4, out += 3) {
    const int v0 = kDecode.value[t[0]], v1 = kDecode.value[t[1]], v2 = kDecode.value[t[2]],
              v3 = kDecode.value[t[3]];
    // The -1 of a foreign character sets the sign bit of the OR, so one test covers all four.
    if ((v0 | v1 | v2 | v3) < 0) {
      bytes.clear();
      return false;
    }
    const auto w = static_cast<std::uint32_t>(v0 << 18 | v1 << 12 | v2 << 6 | v3);
    out[0] = static_cast<std::uint8_t>(w >> 16);
    out[1] = static_cast<std::uint8_t>(w >> 8);
    out[2] = static_cast<std::uint8_t>(w);
  }
  // The last group, whose end may be padding.
  int v[4];
  for (int k = 0; k < 4; ++k) {
    // '=' passes only in the counted end positions; in "A=B=" the first one is looked up, yields
    // -1 and fails.
    if (t[k] == '=' && k >= 4 - static_cast<int>(padding)) {
      v[k] = 0;
    } else {
      v[k] = kDecode.value[t[k]];
      if (v[k] < 0) {
        bytes.clear();
        return false;
      }
    }
  }
  const auto w = static_cast<std::uint32_t>(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
  out[0] = static_cast<std::uint8_t>(w >> 16);
  if (padding < 2) out[1] = static_cast<std::uint8_t>(w >> 8);
  if (padding < 1) out[2] = static_cast<std::uint8_t>(w);
  return true;
}

}  // namespace vornelle
