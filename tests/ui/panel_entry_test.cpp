// Numbers and names typed into the entry boxes.
#include <clocale>
#include <cmath>
#include <cstdio>

#include "comma_locale.h"
#include "ui/entry_boxes.h"
#include "ui/panel_fixture.h"

namespace vornelle::paneltest {
namespace {

TEST(EntryNumber, ReadsTheLongestLeadingNumber) {
  const std::pair<const char*, double> cases[] = {
      {"1,25", 1.25},  {"1.25", 1.25}, {"  -3.5", -3.5}, {"+2", 2.0},     {"1.5abc", 1.5},
      {"abc", 0.0},    {"", 0.0},      {".5", 0.5},      {"5.", 5.0},     {"-.", 0.0},
      {"1e3", 1000.0}, {"1e", 1.0},    {"1e+", 1.0},     {"2E-2x", 0.02}, {"0x10", 0.0},
      {"\t7,5;", 7.5}, {"1,2,3", 1.2}, {"inf", 0.0},     {"nan", 0.0},    {"1e-999", 0.0}};
  for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(ParseEntryNumber(text), value) << text;
  EXPECT_TRUE(std::isinf(ParseEntryNumber("1e999")));
}

TEST(EntryNumber, FormatsWithThreeDecimalsWhateverTheLocale) {
  test::CommaLocale german;
  REQUIRE_COMMA_LOCALE(german);
  char comma[16];
  std::snprintf(comma, sizeof comma, "%.2f", 1.25);
  EXPECT_STREQ(comma, "1,25");  // the C library writes commas here
  EXPECT_EQ(FormatPanelNumber(1.25), "1.250");
  EXPECT_EQ(FormatPanelNumber(-0.0005), "-0.001");
  EXPECT_EQ(FormatPanelNumber(123456.0), "123456.000");
  EXPECT_DOUBLE_EQ(ParseEntryNumber("1.5"), 1.5);
}

class EntryBoxes : public PanelLogic {};

TEST_F(EntryBoxes, ValuesChangeOnlyWhenTheFloatDiffers) {
  float value = 0.5f;
  struct Case {
    const char* typed;
    int result;
    float after;
  };
  const Case cases[] = {
      {"0.500", 0, 0.5f},      {"0,5", 0, 0.5f},
      {"0.50000001", 0, 0.5f},                      // beyond float precision: the same value
      {"1e999", 0, 0.5f},                           // no coordinate can hold it
      {"1e39", 0, 0.5f},                            // nor this, though a double can
      {"-3,5e38", 0, 0.5f},    {"3e38", 1, 3e38f},  // the largest floats are taken
      {"0.5", 1, 0.5f},        {"1,25", 1, 1.25f},
      {"x", 1, 0.0f},
  };
  for (const Case& c : cases) {
    editor->editing.SnapshotPending = false;
    hp.dialogs.entry_answers.push_back(c.typed);
    EXPECT_EQ(EditValue(*editor, kValueBoxX, value), c.result) << c.typed;
    EXPECT_EQ(value, c.after) << c.typed;
    EXPECT_EQ(editor->editing.SnapshotPending, c.result == 1) << c.typed;
  }
  EXPECT_EQ(C(kValueBoxX).text, "0.000");
  // The box opened over the control with the value as "%.3f".
  hp.dialogs.entry_answers.clear();
  value = 2.0f;
  EXPECT_EQ(EditValue(*editor, kValueBoxX, value), 0);  // Escape or Enter on the same text
  EXPECT_EQ(editor->panels.EntryText, "2.000");
}

TEST_F(EntryBoxes, NamesAreTakenByteForByteUpTo63Characters) {
  std::array<char, kNameLength> name{};
  std::copy_n("wheel", 5, name.begin());
  hp.dialogs.entry_answers.push_back("wheel");
  EXPECT_EQ(EditName(*editor, kNameBox, name), 0);
  hp.dialogs.entry_answers.push_back("");
  EXPECT_EQ(EditName(*editor, kNameBox, name), 1);  // an empty name is accepted
  EXPECT_EQ(name[0], '\0');
  hp.dialogs.entry_answers.push_back(std::string(80, 'a'));
  EXPECT_EQ(EditName(*editor, kNameBox, name), 1);
  EXPECT_EQ(NameText(name), std::string(63, 'a'));
  EXPECT_EQ(name[63], '\0');
  hp.dialogs.entry_answers.push_back("Rad\xE9");
  EXPECT_EQ(EditName(*editor, kNameBox, name), 1);
  EXPECT_EQ(NameText(name), "Rad\xE9");
  for (int i = 4; i < kNameLength; ++i) EXPECT_EQ(name[i], '\0') << i;
  EXPECT_EQ(C(kNameBox).text, "Rad\xE9");
}

}  // namespace
}  // namespace vornelle::paneltest
