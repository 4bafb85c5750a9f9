#include "exchange/text_scan.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "exchange/exchange.h"

namespace vornelle {

namespace text_scan {

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Where a number's digits begin in `text`: past leading white space and one sign, which
// sets `negative` when it is '-'.
std::size_t SkipSpaceAndSign(std::string_view text, bool& negative) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

}  // namespace

std::int64_t ParseInteger(std::string_view text) {
  bool negative;
  std::size_t i = SkipSpaceAndSign(text, negative);
  // Accumulate as a negative number so the most negative value fits.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    if (value < (kMin + digit) / 10) {
      value = kMin;
    } else {
      value = value * 10 - digit;
    }
  }
  if (negative) return value;
  return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

float ParseFloat(std::string_view text) {
  bool negative;
  std::size_t i = SkipSpaceAndSign(text, negative);
  // Only a digit or a point may follow (no second sign, no "inf" or "nan").
  if (i >= text.size() || !(IsDigit(text[i]) || text[i] == '.')) return 0.0f;
  double value = 0.0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value) ||
      std::fabs(value) > std::numeric_limits<float>::max()) {
    return 0.0f;
  }
  return static_cast<float>(negative ? -value : value);
}

std::int64_t ParseSecondInteger(std::string_view text, std::int64_t fallback) {
  // Past the first integer: blanks, a sign and digits as ParseInteger reads them.
  bool negative;
  std::size_t i = SkipSpaceAndSign(text, negative);
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t space = text.find(' ', i);
  if (space == std::string_view::npos) return fallback;
  return ParseInteger(text.substr(space + 1));
}

int ParseNumberList(std::string_view text, float* out, int count) {
  std::size_t i = 0;
  int n = 0;
  while (n < count) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    out[n++] = ParseFloat(text.substr(i, end - i));
    i = end;
  }
  return n;
}

bool ParseFiniteNumber(std::string_view token, float& out) {
  std::size_t i = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) i = 1;
  // from_chars would take "inf" and "nan"; only a digit or a point may start the number.
  if (i >= token.size() || !(IsDigit(token[i]) || token[i] == '.')) return false;
  double value = 0.0;
  const char* last = token.data() + token.size();
  const auto result = std::from_chars(token.data() + i, last, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value) ||
      std::fabs(value) > std::numeric_limits<float>::max()) {
    return false;
  }
  out = static_cast<float>(negative ? -value : value);
  return true;
}

bool ParseCoordinates(std::string_view text, Vector3& out) {
  float values[3] = {0.0f, 0.0f, 0.0f};
  std::size_t i = 0;
  for (float& value : values) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    if (!ParseFiniteNumber(text.substr(i, end - i), value)) return false;
    i = end;
  }
  out = Vector3{values[0], values[1], values[2]};
  return true;
}

bool ParseWholeInteger(std::string_view token, std::int64_t& out) {
  std::size_t i = 0;
  if (!token.empty() && token[0] == '+') i = 1;  // from_chars takes '-' but not '+'
  if (i >= token.size()) return false;
  if (i == 1 && token[1] == '-') return false;
  const char* last = token.data() + token.size();
  std::int64_t value = 0;
  const auto result = std::from_chars(token.data() + i, last, value);
  if (result.ec != std::errc() || result.ptr != last) return false;
  out = value;
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

Vector3 ParseThreeNumbers(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() &&
         !(IsDigit(text[i]) || text[i] == '-' || text[i] == '+' || text[i] == '.')) {
    ++i;
  }
  float values[3] = {0.0f, 0.0f, 0.0f};
  ParseNumberList(text.substr(i), values, 3);
  return Vector3{values[0], values[1], values[2]};
}

void ParseTexturePair(std::string_view text, float& u, float& v) {
  float* targets[2] = {&u, &v};
  std::size_t i = 0;
  for (float* target : targets) {
    *target = 0.0f;
    while (i < text.size() && !IsDigit(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) ++i;
    // An exponent belongs to the number (other writers print tiny values as 3.05e-05);
    // without it the exponent's digits would be read as the next number.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      std::size_t j = i + 1;
      if (text[j] == '+' || text[j] == '-') ++j;
      if (j < text.size() && IsDigit(text[j])) {
        while (j < text.size() && IsDigit(text[j])) ++j;
        i = j;
      }
    }
    if (start < i) *target = ParseFloat(text.substr(start, i - start));
  }
}

}  // namespace text_scan

// [SECTION] Line reader ----------------------------------------------------------------------

LineReader::LineReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
  // A UTF-8 byte-order mark is no part of the first line.
  if (size_ >= 3 && data_[0] == 0xEF && data_[1] == 0xBB && data_[2] == 0xBF) position_ = 3;
}

bool LineReader::NextPhysical(std::string_view& line) {
  if (position_ >= size_) return false;
  const char* text = reinterpret_cast<const char*>(data_);
  const std::size_t start = position_;
  std::size_t i = start;
  while (i < size_ && text[i] != '\r' && text[i] != '\n') ++i;
  line = std::string_view(text + start, i - start);
  if (i < size_) {
    // A CR LF or LF CR pair is one line end.
    const char end = text[i];
    ++i;
    if (i < size_ && (text[i] == '\r' || text[i] == '\n') && text[i] != end) ++i;
  }
  position_ = i;
  ++physical_;
  return true;
}

bool LineReader::Next(std::string_view& line) {
  if (!NextPhysical(line)) return false;
  number_ = physical_;
  if (!joins_ || line.empty() || line.back() != '\\') return true;
  const std::string_view first = text_scan::TrimBlanks(line);
  if (!first.empty() && first[0] == '#') return true;  // comments are never continued
  // The backslash becomes a blank, so the lines' last and first tokens stay apart.
  joined_.assign(line.substr(0, line.size() - 1));
  joined_ += ' ';
  std::string_view more;
  while (NextPhysical(more)) {
    if (!more.empty() && more.back() == '\\') {
      joined_.append(more.substr(0, more.size() - 1));
      joined_ += ' ';
      continue;
    }
    joined_.append(more);
    break;
  }
  line = joined_;
  return true;
}

}  // namespace vornelle
