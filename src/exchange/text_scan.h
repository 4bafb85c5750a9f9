// Number and token scanning shared by the OBJ and DXF readers. All of it works on
// string_views of one line and never looks at the locale.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/car_model.h"

namespace vornelle::text_scan {

// Space or tab; '0'..'9' (never the locale's idea of either).
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `line` starts with `prefix`; then `rest` is the text after it.
inline bool TakePrefix(std::string_view line, std::string_view prefix, std::string_view& rest) {
  if (line.substr(0, prefix.size()) != prefix) return false;
  rest = line.substr(prefix.size());
  return true;
}

// Decimal integer as the standard conversion reads it: leading white space and one sign
// allowed, reading stops at the first non-digit, no digits gives 0. Values beyond 64 bits
// saturate.
std::int64_t ParseInteger(std::string_view text);

// Decimal floating-point number from the start of `text`: leading white space, an optional
// sign, digits, an optional fraction and exponent. Text that is no number, and numbers
// that are not finite or beyond the float range, give 0.
float ParseFloat(std::string_view text);

// The integer after the first space that follows the first integer of `text`, or
// `fallback` when no space follows it (a smoothing row's angle).
std::int64_t ParseSecondInteger(std::string_view text, std::int64_t fallback);

// Three numbers of a position or vertex line: characters up to the first '-', '+', '.' or
// digit are skipped, then up to three blank-separated tokens are converted; missing ones
// give 0.
Vector3 ParseThreeNumbers(std::string_view text);

// The two numbers of a texture line: each starts at the next digit and runs over digits and
// '.' (and an exponent), so signs are not read.
void ParseTexturePair(std::string_view text, float& u, float& v);

// Up to `count` blank-separated numbers into out[0..]; returns how many tokens there were.
int ParseNumberList(std::string_view text, float* out, int count);

// The whole of `token` as a decimal number (an optional sign, digits, an optional fraction
// and exponent) that is finite as a float; false for anything else ("nan", "inf", "1e39",
// "1.5x", an empty token), leaving `out` as it was.
bool ParseFiniteNumber(std::string_view token, float& out);

// Up to three blank-separated tokens from the start of `text`, each a finite number
// (ParseFiniteNumber); missing ones give 0. False when a token is not a finite number.
bool ParseCoordinates(std::string_view text, Vector3& out);

// The whole of `token` as a decimal integer with an optional sign; false for anything else
// or a value beyond 64 bits.
bool ParseWholeInteger(std::string_view token, std::int64_t& out);

// `text` without the blanks (spaces and tabs) at its start and end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace vornelle::text_scan
