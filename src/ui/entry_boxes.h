// Editing a panel's number or name in place: a small modal box opens exactly over the
// clicked control holding the current text; Enter or closing the box takes the text,
// Escape does nothing. The value changes only when the text gives something different.
#pragma once

#include <array>
#include <limits>
#include <string>

#include "model/car_model.h"

namespace vornelle {

struct Editor;

// Opens the number box (dialog 3000) over `control` with `value` as "%.3f". The text comes
// back with every ',' read as '.', then its longest leading decimal number is taken (0.0
// when there is none) and rounded to float. When that equals `value` (or either is not a
// number) the result is 0 and nothing changes. A number beyond `limit` in magnitude is
// refused with kBeyondFileLimits and changes nothing either. Otherwise `value` becomes it,
// the control shows it with "%.3f", SnapshotPending is set and the result is 1.
int EditValue(Editor& editor, int control, float& value,
              float limit = std::numeric_limits<float>::max());

// Opens the name box (dialog 3001) over `control` with `name`. When the text differs byte by
// byte it becomes the name (at most 63 characters, zero-padded), the control shows it,
// SnapshotPending is set and the result is 1; else 0. An empty name is accepted.
int EditName(Editor& editor, int control, std::array<char, kNameLength>& name);

// The number an entry text stands for, as EditValue reads it (commas taken as points,
// leading blanks skipped, the longest valid prefix, 0.0 for none). Never looks at the
// locale.
double ParseEntryNumber(const std::string& text);
// "%.3f" of a value, always with '.' as the point.
std::string FormatPanelNumber(double value);
// The file's z of a position held in memory orientation (z negated there), as the position
// boxes show it; 0.0 - z so that a zero shows as 0.000, not -0.000.
inline float FileZ(const Vector3& v) { return 0.0f - v.z; }

}  // namespace vornelle
