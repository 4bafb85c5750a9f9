// The car's dummies (light and marker points) and the letter code of their names.
//
// A light dummy's name (first character neither ':' nor ' ' nor the end) codes, letter by
// letter: 1 kind, 2 colour, 3 'Y', 4 flashing, 5 intensity digit, 6 time digit, 7 delay
// digit. The code letters and their list texts come from one table of 16-byte entries:
// code letter followed by the text.
#pragma once

#include <array>
#include <string>

#include "model/car_model.h"
#include "platform/platform.h"

namespace vornelle {

// 19 entries of 16 bytes: 0..5 kinds, 8..11 colours, 16..18 flashing; 6, 7, 12..15 empty.
extern const std::array<std::array<char, 16>, 19> kDummyCodeTable;
// 6 entries of 16 bytes: " no name", ":LICENSE_EURO", ":LICENSE", ":LICMED", ":LICLOW",
// ":SMOKE".
extern const std::array<std::array<char, 16>, 6> kSpecialNameTable;

constexpr int kKindEntries = 0;       // first entry of the kinds (6 of them)
constexpr int kColorEntries = 8;      // first entry of the colours (4)
constexpr int kFlashingEntries = 16;  // first entry of the flashing codes (3)
constexpr int kKindCount = 6, kLightColorCount = 4, kFlashingCount = 3;

// Code letter and list text of a table entry ('\0' and "" for an empty entry).
char DummyCodeLetter(int entry);
std::string DummyCodeText(int entry);
// True when the name codes a light (first character not ':', ' ' or the end).
bool IsLightDummyName(const std::array<char, kNameLength>& name);

// Inserts a copy of dummy a at a + 1 (dummies a.. move up one). With 16 dummies shows
// "Maximal number of dummies is 16!" and returns 0; else 1. a outside 0..count-1 on a
// model with dummies, or != 0 on one without, returns 0 and changes nothing.
int InsertDummy(CarModel& model, Messages& messages, int a);
// Removes dummy a (later ones move down). Returns 1; 0 (nothing changes) when a is not a
// dummy. CurrentDummy becomes the new last one when it ran past the end (0 when none is
// left; check DummyCount before editing the current dummy).
int DeleteDummy(CarModel& model, int a);

// The panel's name lists (ids 2011..2017).
enum class DummyNameList {
  Kind = 2011,       // letter 1, selection = kind entry 0..5
  Color = 2012,      // letter 2, selection 0..3
  Intensity = 2013,  // letter 5, selection = digit
  Flashing = 2014,   // letter 4, selection 0..2
  Time = 2015,       // letter 6, digit
  Delay = 2016,      // letter 7, digit
  Special = 2017,    // the whole name from kSpecialNameTable
};
// Writes one letter of the current dummy's name (or the whole name for Special) from the
// list's selection. False when there is no current dummy or the selection is out of range.
bool SetDummyNameCode(CarModel& model, DummyNameList list, int selection);
// Turns the current dummy's name into a light code from the seven selections (kind,
// colour, flashing, intensity, time, delay; letter 3 = 'Y'); the rest of the name stays.
bool MakeLightDummyName(CarModel& model, int kind, int color, int flashing, int intensity, int time,
                        int delay);

}  // namespace vornelle
