// The Dummies and Colors panels: name code lists, adding and deleting dummies and presets,
// picking colours, and both panels with nothing left in them.
#include "ui/panel_fixture.h"

namespace vornelle::paneltest {
namespace {

// Starts each test with the sample car open in Dummies mode. Tests that write names straight into
// the header go past the panel, so they call RefreshDummyPanel before they look at the controls.
class DummiesPanel : public PanelLogic {
 protected:
  void SetUp() override {
    PanelLogic::SetUp();
    Mode(kModeDummies);
  }
  std::string Name(int i) { return NameText(model().Header.DummyNames[i]); }
  void SetName(int i, const std::string& name) {
    auto& field = model().Header.DummyNames[i];
    // Zeros go in first because the copy writes no terminator: ":FOO" over ":LICENSE_EURO" would
    // otherwise read ":FOOENSE_EURO". The name must be shorter than the field.
    field.fill('\0');
    std::copy(name.begin(), name.end(), field.begin());
  }
  int Count() { return static_cast<int>(model().Header.DummyCount); }
};

TEST_F(DummiesPanel, SpecialNamesPickTheirListEntry) {
  // Names match by their beginning, and the longer beginning wins: ":LICENSE_EUROPE" still gives
  // entry 1, while ":LICENSE_EU" falls back to 2. Unknown names, the empty name and one starting
  // with a space give entry 0, and still count as special names rather than light codes.
  const std::pair<const char*, int> cases[] = {
      {":LICENSE_EURO", 1}, {":LICENSE_EUROPE", 1}, {":LICENSE_EU", 2}, {":LICENSEX", 2},
      {":LICMED", 3},       {":SMOKE2", 5},         {":FOO", 0},        {"", 0},
      {" lamp", 0}};
  for (auto [name, entry] : cases) {
    SetName(0, name);
    model().CurrentDummy = 0;
    RefreshDummyPanel(*editor, true, true);
    EXPECT_EQ(hp.controls.CurrentItem(kSpecialNameList), entry) << name;
    EXPECT_TRUE(C(kSpecialNameList).shown) << name;
    EXPECT_FALSE(C(kLightKindList).shown) << name;
    EXPECT_FALSE(C(kHeaderTypeColor).shown) << name;
  }
}

TEST_F(DummiesPanel, LightNamesFillTheSixCodeLists) {
  // Letters 1, 2, 4, 5, 6 and 7 drive the six lists in the order checked below; the third letter,
  // Y, belongs to none of them.
  SetName(0, "BOYE3x7");  // brake, orange, flashing moment 2, intensity 3, time not a digit
  RefreshDummyPanel(*editor, true, true);
  EXPECT_EQ(hp.controls.CurrentItem(kLightKindList), 2);
  EXPECT_EQ(hp.controls.CurrentItem(kLightColorList), 3);
  EXPECT_EQ(hp.controls.CurrentItem(kFlashingList), 2);
  EXPECT_EQ(hp.controls.CurrentItem(kIntensityList), 3);
  EXPECT_EQ(hp.controls.CurrentItem(kTimeList), 0);
  EXPECT_EQ(hp.controls.CurrentItem(kDelayList), 7);
  EXPECT_TRUE(C(kLightKindList).shown);
  EXPECT_TRUE(C(kHeaderFlashing).shown);
  EXPECT_FALSE(C(kSpecialNameList).shown);
  EXPECT_EQ(C(kValueBoxX).text, "-0.620");
  // A fifth letter that is no digit gives intensity 0.
  SetName(0, "BOYEq37");
  RefreshDummyPanel(*editor, false, true);
  EXPECT_EQ(hp.controls.CurrentItem(kIntensityList), 0);
  EXPECT_EQ(hp.controls.CurrentItem(kTimeList), 3);
  // A letter with no entry keeps the list's selection.
  SetName(0, "QQYN900");
  RefreshDummyPanel(*editor, false, true);
  EXPECT_EQ(hp.controls.CurrentItem(kLightKindList), 2);
}

TEST_F(DummiesPanel, CodeListsWriteOneLetterEach) {
  model().CurrentDummy = 0;  // "HWYN900"
  // Setting the item only moves the selection; the notification sent next makes the panel write
  // the letter. Entry 1 is R, so "HWYN900" becomes "HRYN900".
  hp.controls.SetCurrentItem(kLightColorList, 1);
  Send(kLightColorList, kListSelectionChanged);
  EXPECT_EQ(Name(0), "HRYN900");
  EXPECT_EQ(C(kDummyList).items[0], "HRYN900");
  hp.controls.SetCurrentItem(kDelayList, 4);
  Send(kDelayList, kListSelectionChanged);
  EXPECT_EQ(Name(0), "HRYN904");
  // Unlike the code lists, this one replaces the whole name, not a single letter.
  hp.controls.SetCurrentItem(kSpecialNameList, 4);
  Send(kSpecialNameList, kListSelectionChanged);
  EXPECT_EQ(Name(0), ":LICLOW");
  EXPECT_EQ(Panel(kSpecialNameList, kListDoubleClick), 0);  // only selection changes count
  // One undo takes back only the special name and keeps the delay digit 4, so each list change is
  // a step of its own.
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_EQ(Name(0), "HRYN904");
  EXPECT_EQ(C(kDummyList).items[0], "HRYN904");
}

TEST_F(DummiesPanel, AddedLightDummiesKeepTheTailOfALongName) {
  SetName(2, "TRYN500-left-tail");
  model().CurrentDummy = 2;
  RefreshDummyPanel(*editor, true, true);
  // No notifications are sent for these selections, so dummy 2 keeps its name until the add button
  // reads the lists.
  hp.controls.SetCurrentItem(kLightKindList, 3);   // Reverse
  hp.controls.SetCurrentItem(kLightColorList, 0);  // White
  hp.controls.SetCurrentItem(kIntensityList, 6);
  const int before = Count();
  Send(kButtonAddLightDummy);
  ASSERT_EQ(Count(), before + 1);
  // The copy takes the current dummy's index and gets the new codes: T becomes R, R becomes W and
  // 5 becomes 6. Everything after the seventh letter is carried over.
  EXPECT_EQ(Name(2), "RWYN600-left-tail");
  EXPECT_EQ(Name(3), "TRYN500-left-tail");  // the original follows the copy
  EXPECT_EQ(hp.controls.CurrentItem(kDummyList), 2);
  EXPECT_EQ(C(kDummyList).items.size(), static_cast<std::size_t>(before + 1));
}

TEST_F(DummiesPanel, AddButtonsWithoutListSelectionUseTheFirstEntries) {
  // Item -1 means no selection, which the add buttons must treat as entry 0 and not use as an
  // index.
  for (int id : {kSpecialNameList, kLightKindList, kLightColorList, kFlashingList, kIntensityList,
                 kTimeList, kDelayList})
    hp.controls.SetCurrentItem(id, -1);
  model().CurrentDummy = 0;
  Send(kButtonAddSpecialDummy);
  EXPECT_EQ(Name(0), " no name");
  // Cleared again so that the second add also starts without selections, whatever the first one
  // left in the lists.
  for (int id :
       {kLightKindList, kLightColorList, kFlashingList, kIntensityList, kTimeList, kDelayList})
    hp.controls.SetCurrentItem(id, -1);
  Send(kButtonAddLightDummy);
  // The copied name is " no name". Its first seven characters are overwritten, including the
  // third, where the add itself puts Y although no list stands for it.
  EXPECT_EQ(Name(0), "HWYN000e");  // the copied name's eighth letter stays
}

TEST_F(DummiesPanel, TheLastDummyGoesAndThePanelEmpties) {
  const int n = Count();
  // Deleting at the last index leaves no dummy to move up, so the current index has to step back
  // to n - 2.
  model().CurrentDummy = n - 1;
  Send(kButtonDelete);
  EXPECT_EQ(Count(), n - 1);
  EXPECT_EQ(model().CurrentDummy, n - 2);
  while (Count() > 0) Send(kButtonDelete);
  // The index rests at 0 even with no dummies, so code must check the count before it uses the
  // index.
  EXPECT_EQ(model().CurrentDummy, 0);
  EXPECT_EQ(hp.controls.ItemCount(kDummyList), 0);
  EXPECT_EQ(C(kValueBoxX).text, "");
  // Nothing to delete, duplicate, rename or move: every command gives 0.
  EXPECT_EQ(Panel(kButtonDelete), 0);
  EXPECT_EQ(Panel(kButtonDuplicate), 0);
  EXPECT_EQ(Panel(kLightKindList, kListSelectionChanged), 0);
  // With an answer waiting, the 0 comes from the empty panel and not from an entry box left
  // unanswered.
  hp.dialogs.entry_answers.push_back("5");
  EXPECT_EQ(Panel(kValueBoxX), 0);
  EXPECT_EQ(Count(), 0);
  // The list can be filled again with the add buttons.
  Send(kButtonAddSpecialDummy);
  EXPECT_EQ(Count(), 1);
}

TEST_F(DummiesPanel, SixteenDummiesRefuseAnother) {
  while (Count() < kMaxDummies) Send(kButtonDuplicate);
  // Cleared after filling up, so the single message counted below belongs to the refused
  // duplicate.
  hp.messages.shown.clear();
  EXPECT_EQ(Panel(kButtonDuplicate), 0);
  EXPECT_EQ(Count(), kMaxDummies);
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  EXPECT_NE(hp.messages.shown[0].find("16"), std::string::npos);
}

TEST_F(DummiesPanel, PositionBoxesMoveTheCurrentDummy) {
  model().CurrentDummy = 1;
  RefreshDummyPanel(*editor, true, true);
  // The leading space is skipped, the comma counts as the decimal point and the x ends the number,
  // which gives -0.5.
  hp.dialogs.entry_answers.push_back(" -0,5x");
  Send(kValueBoxY);
  EXPECT_FLOAT_EQ(model().Header.DummyPositions[1].y, -0.5f);
  EXPECT_EQ(C(kValueBoxY).text, "-0.500");
  EXPECT_TRUE(model().Modified);
}

class ColorsPanel : public PanelLogic {
 protected:
  void SetUp() override {
    PanelLogic::SetUp();
    Mode(kModeColors);
  }
  // Hue is at index 0, and the colour field sets 1 and 2. The reference follows the current table
  // and preset, so fetch it again after either changes.
  std::array<std::uint8_t, 4>& Current() {
    return model().WorkingColors[model().CurrentColorTable][model().CurrentColor];
  }
  int Count() { return static_cast<int>(model().Header.ColorCount); }
  // A click in the picker control `id` at its own pixel (x, y).
  void ClickPicker(int id, int x, int y) {
    const Rect r = hp.controls.Bounds(id);
    // The notification carries no position; the panel reads the pointer, which must therefore be
    // placed before Send.
    hp.pointer.position = Point{r.left + x, r.top + y};
    Send(id);
  }
};

TEST_F(ColorsPanel, HueBarAndFieldSetTheColourAndTintTheTexture) {
  ASSERT_TRUE(model().TextureLoaded);
  // A copy, because the edit changes the texture in place.
  const std::vector<std::uint32_t> before(model().TexturePixels.begin(),
                                          model().TexturePixels.begin() + kTexelsPerCopy);
  // The bar's values start one pixel down, so y = 61 gives hue 60.
  ClickPicker(kHueBar, 10, 61);
  EXPECT_EQ(Current()[0], 60);
  // The file's table follows, so a save keeps the edit.
  const HsbtColor& stored =
      model().Header.ColorTable(model().CurrentColorTable)[model().CurrentColor];
  // The file holds hue on a scale of 256 and the panel on one of 180. Hue 60 has to be stored
  // rounded up, as 86: 86 * 180 >> 8 is 60, while 85 would read back as 59.
  EXPECT_EQ((stored.hue * 180) >> 8, 60);
  // Less the one-pixel border this is (100, 27). The third value falls from 127 at the top, so it
  // becomes 100.
  ClickPicker(kColorField, 101, 28);
  EXPECT_EQ(Current()[1], 100);
  EXPECT_EQ(Current()[2], 127 - 27);
  ClickPicker(kHueBar, 10, 500);  // below the bar: the last hue
  EXPECT_EQ(Current()[0], 179);
  EXPECT_TRUE(model().Modified);
  bool changed = false;
  for (std::size_t i = 0; i < before.size() && !changed; ++i)
    changed = model().TexturePixels[i] != before[i];
  EXPECT_TRUE(changed);
  OnCommand(*editor, kCmdUndo, 0, false);
  // Only the last hue click is undone: the hue goes back to 60 from the first click, not to the
  // loaded colour.
  EXPECT_EQ(Current()[0], 60);
}

TEST_F(ColorsPanel, PresetsAndTablesAreChosenAddedAndDeleted) {
  hp.controls.SetCurrentItem(kPresetList, 2);
  Send(kPresetList, kListSelectionChanged);
  EXPECT_EQ(model().CurrentColor, 2);
  // The table buttons have consecutive ids, so the id less kButtonTable0 is the table's index.
  Send(kButtonTable0 + 3);
  EXPECT_EQ(model().CurrentColorTable, 3);
  EXPECT_EQ(ButtonState(*editor, kButtonTable0 + 3), kButtonPushed);
  EXPECT_EQ(ButtonState(*editor, kButtonTable0), kButtonNormal);
  const int n = Count();
  Send(kButtonDuplicate);
  EXPECT_EQ(Count(), n + 1);
  EXPECT_EQ(hp.controls.ItemCount(kPresetList), n + 1);
  // Labels count from 1, so the preset at index n is shown as n + 1.
  EXPECT_EQ(C(kPresetList).items.back(), "Color Preset " + std::to_string(n + 1));
  // The last preset is made current so that the delete has to pull the index back into range.
  model().CurrentColor = Count() - 1;
  Send(kButtonDelete);
  EXPECT_EQ(Count(), n);
  EXPECT_EQ(model().CurrentColor, n - 1);
  while (Count() > 0) Send(kButtonDelete);
  EXPECT_EQ(hp.controls.ItemCount(kPresetList), 0);
  EXPECT_EQ(hp.controls.CurrentItem(kPresetList), -1);
  // With no presets left, the buttons and the hue bar must give up before they index a colour.
  EXPECT_EQ(Panel(kButtonDelete), 0);
  EXPECT_EQ(Panel(kButtonDuplicate), 0);
  EXPECT_EQ(Panel(kHueBar), 0);
  EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace vornelle::paneltest
