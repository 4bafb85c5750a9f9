// Dummy list operations and the letter code of light dummy names.
#include "editing/dummies.h"

#include <algorithm>
#include <cstring>

namespace vornelle {

namespace {

// Edits the header's dummy list and writes the letter codes in dummy names. Inserting and deleting
// shift names and positions together and keep DummyCount in step. For names, a list selection
// becomes a character through TableLetter or Digit, and SetLetter puts it into the current dummy's
// name; '\0' stands for a bad selection all along that path. Special names skip it and are copied
// whole from their own table.
constexpr std::array<char, 16> Entry(const char* text) {
  std::array<char, 16> e{};
  for (int i = 0; i < 16 && text[i] != '\0'; ++i) e[i] = text[i];
  return e;
}

int Count(const CarModel& model) {
  return std::clamp<int>(static_cast<int>(model.Header.DummyCount), 0, kMaxDummies);
}

}  // namespace

// The index is the group's first entry plus the list selection, so the empty entries must stay to
// hold the later groups in place. A letter has meaning only by its position in the name: 'R' is
// both a kind and a colour.
const std::array<std::array<char, 16>, 19> kDummyCodeTable = {
    Entry("HHead"),  Entry("TTail"),   Entry("BBrake"),    Entry("RReverse"),  Entry("PDirection"),
    Entry("SSiren"), Entry(""),        Entry(""),          Entry("WWhite"),    Entry("RRed"),
    Entry("BBlue"),  Entry("OOrange"), Entry(""),          Entry(""),          Entry(""),
    Entry(""),       Entry("NNo"),     Entry("OMoment 1"), Entry("EMoment 2"),
};

// The order is that of the list selection. Each name starts with ' ' or ':', so IsLightDummyName
// is false for it.
const std::array<std::array<char, 16>, 6> kSpecialNameTable = {
    Entry(" no name"), Entry(":LICENSE_EURO"), Entry(":LICENSE"),
    Entry(":LICMED"),  Entry(":LICLOW"),       Entry(":SMOKE"),
};

char DummyCodeLetter(int entry) {
  if (entry < 0 || entry >= static_cast<int>(kDummyCodeTable.size())) return '\0';
  return kDummyCodeTable[entry][0];
}

std::string DummyCodeText(int entry) {
  if (entry < 0 || entry >= static_cast<int>(kDummyCodeTable.size())) return {};
  const auto& e = kDummyCodeTable[entry];
  if (e[0] == '\0') return {};
  // The bound on n matters for a text that fills all 16 bytes, since Entry then leaves no NUL.
  std::size_t n = 1;
  while (n < e.size() && e[n] != '\0') ++n;
  return std::string(e.data() + 1, n - 1);
}

bool IsLightDummyName(const std::array<char, kNameLength>& name) {
  return name[0] != ':' && name[0] != ' ' && name[0] != '\0';
}

int InsertDummy(CarModel& model, Messages& messages, int a) {
  const int count = Count(model);
  if (count >= kMaxDummies) {
    messages.Message("Maximal number of dummies is 16!");
    return 0;
  }
  auto& h = model.Header;
  if (count == 0) {
    // Nothing to copy: the first dummy starts at the origin without a name.
    if (a != 0) return 0;
    h.DummyNames[0] = {};
    h.DummyPositions[0] = {};
  } else if (a < 0 || a >= count) {
    return 0;
  }
  // Runs downward so that each dummy is copied before its slot is overwritten; the last step puts
  // the copy of a at a + 1.
  for (int i = count; i > a; --i) {
    h.DummyNames[i] = h.DummyNames[i - 1];
    h.DummyPositions[i] = h.DummyPositions[i - 1];
  }
  h.DummyCount = static_cast<std::uint32_t>(count + 1);
  return 1;
}

int DeleteDummy(CarModel& model, int a) {
  const int count = Count(model);
  if (a < 0 || a >= count) return 0;
  auto& h = model.Header;
  for (int i = a + 1; i < count; ++i) {
    h.DummyNames[i - 1] = h.DummyNames[i];
    h.DummyPositions[i - 1] = h.DummyPositions[i];
  }
  // After the shift the old last slot still holds a duplicate or the deleted dummy, so it is
  // cleared.
  h.DummyNames[count - 1] = {};
  h.DummyPositions[count - 1] = {};
  h.DummyCount = static_cast<std::uint32_t>(count - 1);
  if (model.CurrentDummy > count - 2) model.CurrentDummy = std::max(count - 2, 0);
  return 1;
}

namespace {

// Letter `letter` (counted from 1) of the current dummy's name. A name shorter than the
// letter is padded with blanks up to it, so the code never ends inside the terminator.
bool SetLetter(CarModel& model, int letter, char value) {
  // A '\0' value means the selection was out of range; the name is left as it was.
  if (model.CurrentDummy < 0 || model.CurrentDummy >= Count(model) || value == '\0') return false;
  auto& name = model.Header.DummyNames[model.CurrentDummy];
  // Without the blanks an earlier NUL would hide the new letter: writing '5' as letter 5 of "HW"
  // gives "HW", two blanks and '5'.
  for (int i = 0; i < letter - 1; ++i)
    if (name[i] == '\0') name[i] = ' ';
  name[letter - 1] = value;
  name[kNameLength - 1] = '\0';
  return true;
}

char Digit(int selection) {
  return selection >= 0 && selection <= 9 ? static_cast<char>('0' + selection) : '\0';
}

// Checking against the group's own count keeps a selection from reaching the letters of the next
// group.
char TableLetter(int first, int count, int selection) {
  return selection >= 0 && selection < count ? DummyCodeLetter(first + selection) : '\0';
}

}  // namespace

bool SetDummyNameCode(CarModel& model, DummyNameList list, int selection) {
  switch (list) {
    case DummyNameList::Kind:
      return SetLetter(model, 1, TableLetter(kKindEntries, kKindCount, selection));
    case DummyNameList::Color:
      return SetLetter(model, 2, TableLetter(kColorEntries, kLightColorCount, selection));
    case DummyNameList::Flashing:
      return SetLetter(model, 4, TableLetter(kFlashingEntries, kFlashingCount, selection));
    case DummyNameList::Intensity:
      return SetLetter(model, 5, Digit(selection));
    case DummyNameList::Time:
      return SetLetter(model, 6, Digit(selection));
    case DummyNameList::Delay:
      return SetLetter(model, 7, Digit(selection));
    case DummyNameList::Special: {
      if (model.CurrentDummy < 0 || model.CurrentDummy >= Count(model)) return false;
      if (selection < 0 || selection >= static_cast<int>(kSpecialNameTable.size())) return false;
      auto& name = model.Header.DummyNames[model.CurrentDummy];
      // Clears any bytes beyond the 16 copied next, so nothing of the old name remains.
      name = {};
      std::memcpy(name.data(), kSpecialNameTable[selection].data(), 16);
      return true;
    }
  }
  return false;
}

bool MakeLightDummyName(CarModel& model, int kind, int color, int flashing, int intensity, int time,
                        int delay) {
  // Selections 0, 0, 0, 5, 3, 0 give "HWYN530": colour 0 is table entry 8 and flashing 0 is entry
  // 16.
  const char letters[7] = {TableLetter(kKindEntries, kKindCount, kind),
                           TableLetter(kColorEntries, kLightColorCount, color),
                           'Y',
                           TableLetter(kFlashingEntries, kFlashingCount, flashing),
                           Digit(intensity),
                           Digit(time),
                           Digit(delay)};
  // All letters and the current dummy are checked before the first write, so a failure never
  // leaves a half-changed name.
  for (char c : letters)
    if (c == '\0') return false;
  if (model.CurrentDummy < 0 || model.CurrentDummy >= Count(model)) return false;
  for (int i = 0; i < 7; ++i) SetLetter(model, i + 1, letters[i]);
  return true;
}

}  // namespace vornelle
