// Text of the model (part and dummy names) is single-byte Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace vornelle {

// UTF-8 form of Windows-1252 bytes; the five unassigned bytes become U+FFFD.
std::string Windows1252ToUtf8(std::string_view text);

// `value` with `decimals` digits after a point, "1.250"; the point whatever the C locale
// (the boxes and files are read back with a point). "0.000" style for values that fail.
std::string FixedNumberText(double value, int decimals);
// `value` as printf's "%.Ng" writes it in the C locale, N = `digits`: "0.25", "1.5e+06".
std::string GeneralNumberText(double value, int digits);

// The name held in a fixed 64-byte field, up to its first zero byte (all 64 when none).
template <typename Field>
std::string NameText(const Field& field) {
  std::size_t n = 0;
  while (n < field.size() && field[n] != '\0') ++n;
  return std::string(field.data(), n);
}

}  // namespace vornelle
