// The two in-place entry boxes of the panels and the number reading they share.
#include "ui/entry_boxes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "model/limits.h"
#include "model/text.h"
#include "ui/editor.h"
#include "ui/panel_state.h"

namespace vornelle {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::size_t kEntryLimit = kNameLength - 1;  // 63 characters

}  // namespace

double ParseEntryNumber(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == ',') c = '.';
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t start = i;  // first character of the unsigned number
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  std::size_t end = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      end = j;
    }
  }
  double value = 0.0;
  const char* first = s.data() + start;
  const char* last = s.data() + end;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large gives infinity, too small zero, as the standard conversion does.
    const char* e = static_cast<const char*>(std::memchr(first, 'e', last - first));
    if (!e) e = static_cast<const char*>(std::memchr(first, 'E', last - first));
    const bool tiny = e && e + 1 < last && e[1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

std::string FormatPanelNumber(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (result.ec != std::errc()) return "0.000";
  return std::string(buffer, result.ptr);
}

int EditValue(Editor& editor, int control, float& value, float limit) {
  Controls& controls = *editor.platform.controls;
  const Rect over = controls.Bounds(control);
  std::string& text = editor.panels.EntryText;
  text = FormatPanelNumber(value);
  text = editor.platform.dialogs->EntryBox(kValueEntryBox, over, text);
  if (text.size() > kEntryLimit) text.resize(kEntryLimit);
  const double parsed = ParseEntryNumber(text);
  // A number that does not fit a coordinate (for example 1e39 or 1e999) would poison every
  // transform that follows, and has no float to be rounded to; it counts as no change, like
  // a value that is not a number.
  if (!(std::fabs(parsed) <= static_cast<double>(std::numeric_limits<float>::max()))) return 0;
  const float typed = static_cast<float>(parsed);
  if (std::isnan(value) || typed == value) return 0;
  if (!(std::fabs(typed) <= limit)) {
    editor.platform.messages->Error(kBeyondFileLimits);
    return 0;
  }
  value = typed;
  controls.SetText(control, FormatPanelNumber(value));
  editor.editing.SnapshotPending = true;
  return 1;
}

int EditName(Editor& editor, int control, std::array<char, kNameLength>& name) {
  Controls& controls = *editor.platform.controls;
  const Rect over = controls.Bounds(control);
  std::string& text = editor.panels.EntryText;
  text = NameText(name);
  if (text.size() > kEntryLimit) text.resize(kEntryLimit);
  text = editor.platform.dialogs->EntryBox(kNameEntryBox, over, text);
  if (text.size() > kEntryLimit) text.resize(kEntryLimit);
  // The text ends at its first zero byte, as the name's field does.
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  if (text == NameText(name)) return 0;
  name.fill('\0');
  std::memcpy(name.data(), text.data(), text.size());
  controls.SetText(control, text);
  editor.editing.SnapshotPending = true;
  return 1;
}

}  // namespace vornelle
