/*
 * Turns Windows-1252 bytes into UTF-8 and doubles into decimal text. The number functions build on
 * std::to_chars, which ignores the locale, so the decimal separator is a point everywhere.
 */
#include "model/text.h"

#include <charconv>
#include <cstdint>

namespace vornelle {

namespace {

// Code points of the bytes 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves unassigned.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Covers code points up to 0xFFFF, enough for the table and the replacement character. 0x20AC
// becomes the bytes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Plain char may be signed; without the cast bytes from 0x80 up could turn negative and miss
    // the table.
    const auto b = static_cast<std::uint8_t>(ch);
    char32_t c = b;
    // Bytes from 0xA0 up equal their code points; unassigned ones become U+FFFD.
    if (b >= 0x80 && b < 0xA0) c = kHighControls[b - 0x80] ? kHighControls[b - 0x80] : 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

std::string FixedNumberText(double value, int decimals) {
  char buffer[400];  // the largest double in fixed notation fits
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // Reached when the text doesn't fit, for instance if very many decimals are asked for.
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// Here digits counts significant digits, and trailing zeros are dropped: with 6, 0.5 gives "0.5"
// and 1234567 gives "1.23457e+06".
std::string GeneralNumberText(double value, int digits) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

}  // namespace vornelle
