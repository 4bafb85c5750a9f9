// Dummies and the letter code of their names.
#include "editing/dummies.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless.h"

namespace vornelle {
namespace {

// Clearing the whole array first and then copying at most kNameLength - 1 characters leaves the
// last byte zero, so NameOf can read the name as a C string even when the text was cut.
void Name(CarModel& model, int i, const char* text) {
  model.Header.DummyNames[i] = {};
  std::strncpy(model.Header.DummyNames[i].data(), text, kNameLength - 1);
}

std::string NameOf(const CarModel& model, int i) { return model.Header.DummyNames[i].data(); }

// Two light names around a special one. Position i is (i, 2i, 3i), so a single coordinate tells
// which dummy ended up in a slot after an insert or delete.
CarModel ThreeDummies() {
  CarModel model;
  model.Header.DummyCount = 3;
  const char* names[] = {"HWYN500", ":LICENSE", "TRYO999"};
  for (int i = 0; i < 3; ++i) {
    Name(model, i, names[i]);
    model.Header.DummyPositions[i] = {float(i), float(2 * i), float(3 * i)};
  }
  return model;
}

TEST(DummyTables, CodeLettersAndTexts) {
  // A letter is not unique: 'R' is both Reverse (entry 3) and Red (entry 9), so its place in the
  // name decides the meaning. Entries 6, 12, 19 and -1 must give a zero letter and an empty text.
  struct Case {
    int entry;
    char letter;
    const char* text;
  } cases[] = {{0, 'H', "Head"},    {1, 'T', "Tail"},      {2, 'B', "Brake"},
               {3, 'R', "Reverse"}, {4, 'P', "Direction"}, {5, 'S', "Siren"},
               {6, '\0', ""},       {8, 'W', "White"},     {9, 'R', "Red"},
               {10, 'B', "Blue"},   {11, 'O', "Orange"},   {12, '\0', ""},
               {16, 'N', "No"},     {17, 'O', "Moment 1"}, {18, 'E', "Moment 2"},
               {19, '\0', ""},      {-1, '\0', ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(DummyCodeLetter(c.entry), c.letter) << c.entry;
    EXPECT_EQ(DummyCodeText(c.entry), c.text) << c.entry;
  }
  // The order matters, because a DummyNameList::Special selection picks its name by this index: 1
  // writes ":LICENSE_EURO".
  const char* special[] = {" no name", ":LICENSE_EURO", ":LICENSE", ":LICMED", ":LICLOW", ":SMOKE"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(kSpecialNameTable[i].data(), special[i]);
}

TEST(InsertDummy, CopiesTheDummyAndRefusesASeventeenth) {
  CarModel model = ThreeDummies();
  RecordingMessages messages;
  // The copy of dummy 1 lands in slot 2 and the old dummy 2 moves to slot 3, with names and
  // positions moving together: y is 2 in slot 2 and 4 in slot 3.
  ASSERT_EQ(InsertDummy(model, messages, 1), 1);
  EXPECT_EQ(model.Header.DummyCount, 4u);
  EXPECT_EQ(NameOf(model, 1), ":LICENSE");
  EXPECT_EQ(NameOf(model, 2), ":LICENSE");
  EXPECT_EQ(NameOf(model, 3), "TRYO999");
  EXPECT_EQ(model.Header.DummyPositions[2].y, 2.0f);
  EXPECT_EQ(model.Header.DummyPositions[3].y, 4.0f);
  while (model.Header.DummyCount < 16) ASSERT_EQ(InsertDummy(model, messages, 0), 1);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(InsertDummy(model, messages, 0), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], "Message: Maximal number of dummies is 16!");
  EXPECT_EQ(model.Header.DummyCount, 16u);
}

TEST(DeleteDummy, LastOneMakesTheNewLastCurrentAndEmptyListsStayEmpty) {
  CarModel model = ThreeDummies();
  // Index 2 no longer exists once the last of three dummies is deleted, so the current index has
  // to step back to 1.
  model.CurrentDummy = 2;
  ASSERT_EQ(DeleteDummy(model, 2), 1);
  EXPECT_EQ(model.Header.DummyCount, 2u);
  EXPECT_EQ(model.CurrentDummy, 1);
  ASSERT_EQ(DeleteDummy(model, 0), 1);
  EXPECT_EQ(NameOf(model, 0), ":LICENSE");
  EXPECT_EQ(model.Header.DummyPositions[0].x, 1.0f);
  ASSERT_EQ(DeleteDummy(model, 0), 1);
  EXPECT_EQ(model.Header.DummyCount, 0u);
  EXPECT_EQ(model.CurrentDummy, 0);
  // Nothing is left: deleting again and editing the name do nothing.
  EXPECT_EQ(DeleteDummy(model, 0), 0);
  EXPECT_EQ(model.Header.DummyCount, 0u);
  EXPECT_FALSE(SetDummyNameCode(model, DummyNameList::Kind, 0));
  // A dummy can be added to an empty list again.
  RecordingMessages messages;
  ASSERT_EQ(InsertDummy(model, messages, 0), 1);
  EXPECT_EQ(model.Header.DummyCount, 1u);
  // With no dummy to copy, the new one starts with an empty name, not with that of a deleted
  // dummy.
  EXPECT_EQ(NameOf(model, 0), "");
}

TEST(DummyNames, LightCodeOverASpecialNameKeepsItsTail) {
  CarModel model = ThreeDummies();
  RecordingMessages messages;
  model.CurrentDummy = 1;  // ":LICENSE"
  ASSERT_EQ(InsertDummy(model, messages, 1), 1);
  // Color 1 is table entry 9 ('R') and flashing 2 is entry 18 ('E'). The code fills seven
  // characters, "TRYE739", and the eighth, the final 'E' of ":LICENSE", stays.
  ASSERT_TRUE(MakeLightDummyName(model, /*kind*/ 1, /*color*/ 1, /*flashing*/ 2, 7, 3, 9));
  EXPECT_EQ(NameOf(model, 1), "TRYE739E");
  EXPECT_EQ(NameOf(model, 2), ":LICENSE");
  EXPECT_TRUE(IsLightDummyName(model.Header.DummyNames[1]));
  EXPECT_FALSE(IsLightDummyName(model.Header.DummyNames[2]));
  // Selections outside the tables build nothing.
  EXPECT_FALSE(MakeLightDummyName(model, 6, 0, 0, 0, 0, 0));
  // Intensity has one character in the name, so 10 does not fit.
  EXPECT_FALSE(MakeLightDummyName(model, 0, 0, 0, 10, 0, 0));
  EXPECT_EQ(NameOf(model, 1), "TRYE739E");
}

TEST(DummyNames, EachListWritesItsLetter) {
  struct Case {
    DummyNameList list;
    int selection;
    const char* name;
  } cases[] = {
      {DummyNameList::Kind, 5, "SWYN500"},          {DummyNameList::Color, 3, "HOYN500"},
      {DummyNameList::Flashing, 1, "HWYO500"},      {DummyNameList::Intensity, 9, "HWYN900"},
      {DummyNameList::Time, 4, "HWYN540"},          {DummyNameList::Delay, 8, "HWYN508"},
      {DummyNameList::Special, 1, ":LICENSE_EURO"}, {DummyNameList::Special, 0, " no name"},
  };
  for (const Case& c : cases) {
    // A fresh model for each case keeps the expected names one change away from "HWYN500".
    CarModel model = ThreeDummies();
    model.CurrentDummy = 0;
    ASSERT_TRUE(SetDummyNameCode(model, c.list, c.selection));
    EXPECT_EQ(NameOf(model, 0), c.name);
  }
  CarModel model = ThreeDummies();
  // Colors run from 0 to 3 and special names from 0 to 5, so these are the first selections past
  // the end.
  EXPECT_FALSE(SetDummyNameCode(model, DummyNameList::Color, 4));
  EXPECT_FALSE(SetDummyNameCode(model, DummyNameList::Special, 6));
  EXPECT_EQ(NameOf(model, 0), "HWYN500");
  // A short name is padded up to the letter written, never ended inside the code.
  Name(model, 0, "H");
  // The delay digit sits at index 6, so indices 1 to 5 become spaces; a zero byte left there would
  // end the string before the digit.
  ASSERT_TRUE(SetDummyNameCode(model, DummyNameList::Delay, 2));
  EXPECT_EQ(NameOf(model, 0), "H     2");
}

}  // namespace
}  // namespace vornelle
