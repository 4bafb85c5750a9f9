// The Dummies and Colors panels and the entry boxes through the real widgets.
#include <QCloseEvent>

#include "gui/panel_fixture.h"
#include "model/text.h"
#include "ui/main_window.h"

namespace vornelle::paneltest {
namespace {

class DummiesGui : public PanelGui {
 protected:
  void SetUp() override {
    PanelGui::SetUp();
    Mode(kModeDummies);
  }
  std::string Name(int i) { return NameText(model().Header.DummyNames[i]); }
  int Count() { return static_cast<int>(model().Header.DummyCount); }
};

TEST_F(DummiesGui, AddCodeAndDeleteDummies) {
  const int n = Count();
  ClickItem(kDummyList, 4);  // "BRYN900"
  EXPECT_EQ(model().CurrentDummy, 4);
  EXPECT_EQ(Text(kValueBoxX), "-0.500");
  EXPECT_TRUE(List(kLightKindList)->item(2)->isSelected());
  // A new light from the code lists: reverse, white, intensity 7.
  ClickItem(kLightKindList, 3, false, 10);
  EXPECT_EQ(Name(4), "RRYN900");  // each list writes its letter at once
  ClickItem(kLightColorList, 0, false, 10);
  ClickItem(kIntensityList, 7, false, 10);
  EXPECT_EQ(Name(4), "RWYN700");
  ClickButton(kButtonAddLightDummy);
  ASSERT_EQ(Count(), n + 1);
  EXPECT_EQ(Name(4), "RWYN700");
  EXPECT_EQ(List(kDummyList)->count(), n + 1);
  // The licence plate: its list replaces the six code lists.
  ClickItem(kDummyList, 8);
  ASSERT_EQ(Name(8), ":LICENSE");
  EXPECT_TRUE(Visible(kSpecialNameList));
  EXPECT_FALSE(Visible(kLightKindList));
  EXPECT_FALSE(Visible(kHeaderTypeColor));
  EXPECT_TRUE(List(kSpecialNameList)->item(2)->isSelected());
  ClickItem(kSpecialNameList, 1);
  EXPECT_EQ(Name(8), ":LICENSE_EURO");
  EXPECT_EQ(List(kDummyList)->item(8)->text(), ":LICENSE_EURO");
  // The box takes the file's z (memory holds it negated).
  TypeIntoNextEntryBox("-2,5");
  Click(W(kValueBoxZ));
  EXPECT_FLOAT_EQ(model().Header.DummyPositions[8].z, 2.5f);
  ClickButton(kButtonDelete);
  EXPECT_EQ(Count(), n);
  EXPECT_EQ(List(kDummyList)->count(), n);
  // Undo brings the plate back where it was.
  ClickButton(1203);
  EXPECT_EQ(Count(), n + 1);
  EXPECT_EQ(Name(8), ":LICENSE_EURO");
  EXPECT_FLOAT_EQ(model().Header.DummyPositions[8].z, 2.5f);
}

// A list that shows an entry the name does not hold (a fifth letter that is no digit shows
// "0") writes it when that very entry is clicked; a click on the entry the name already
// holds changes nothing and leaves no undo step.
TEST_F(DummiesGui, AClickOnTheShownEntryWritesItsLetter) {
  model().Header.DummyNames[0][4] = 'X';
  ClickItem(kDummyList, 1);
  ClickItem(kDummyList, 0);
  ASSERT_EQ(model().CurrentDummy, 0);
  ASSERT_EQ(Name(0), "HWYNX00");
  ASSERT_TRUE(List(kIntensityList)->item(0)->isSelected());
  const int step = editor().undo.UndoIndex;
  ClickItem(kIntensityList, 0, false, 10);
  EXPECT_EQ(Name(0), "HWYN000");
  EXPECT_EQ(editor().undo.UndoIndex, step + 1);
  ClickItem(kIntensityList, 0, false, 10);
  ClickItem(kLightKindList, 0, false, 10);  // "Head", as the name already has
  EXPECT_EQ(Name(0), "HWYN000");
  EXPECT_EQ(editor().undo.UndoIndex, step + 1);
  EXPECT_TRUE(List(kLightKindList)->item(0)->isSelected());
}

TEST_F(DummiesGui, DeletingEveryDummyLeavesAnEmptyPanel) {
  while (Count() > 0) ClickButton(kButtonDelete);
  EXPECT_EQ(List(kDummyList)->count(), 0);
  EXPECT_EQ(Text(kValueBoxX), "");
  ClickButton(kButtonDelete);
  ClickButton(kButtonDuplicate);
  EXPECT_EQ(Count(), 0);
  ClickButton(kButtonAddSpecialDummy);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(List(kDummyList)->count(), 1);
}

class ColorsGui : public PanelGui {
 protected:
  void SetUp() override {
    PanelGui::SetUp();
    Mode(kModeColors);
  }
  std::array<std::uint8_t, 4>& Current() {
    return model().WorkingColors[model().CurrentColorTable][model().CurrentColor];
  }
  std::vector<std::uint32_t> Texture() {
    return {model().TexturePixels.begin(), model().TexturePixels.begin() + kTexelsPerCopy};
  }
  int Count() { return static_cast<int>(model().Header.ColorCount); }
};

TEST_F(ColorsGui, PickColoursAndWatchTheTexture) {
  ClickItem(kPresetList, 1);
  EXPECT_EQ(model().CurrentColor, 1);
  const std::array<std::uint8_t, 4> original = Current();
  const std::vector<std::uint32_t> before = Texture();
  ClickAt(W(kHueBar), QPoint(12, 121));
  EXPECT_EQ(Current()[0], 120);
  const std::vector<std::uint32_t> afterHue = Texture();
  EXPECT_NE(afterHue, before);
  ClickAt(W(kColorField), QPoint(11, 11));  // little saturation, high brightness
  EXPECT_EQ(Current()[1], 10);
  EXPECT_EQ(Current()[2], 117);
  EXPECT_NE(Texture(), afterHue);
  // The preview shows the preset's colour.
  const QImage preview = W(kColorPreview)->grab().toImage();
  const std::uint32_t bgr = DrawPreview(Current());
  EXPECT_EQ(preview.pixel(20, 20) & 0xFFFFFF,
            ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
  ClickButton(kButtonTable0 + 1);  // the interior table
  EXPECT_EQ(model().CurrentColorTable, 1);
  ClickButton(1203);  // both picks undone
  ClickButton(1203);
  EXPECT_EQ(model().WorkingColors[0][1], original);
}

TEST_F(ColorsGui, AddAndDeletePresets) {
  const int n = Count();
  ClickButton(kButtonDuplicate);
  EXPECT_EQ(Count(), n + 1);
  EXPECT_EQ(List(kPresetList)->count(), n + 1);
  ClickItem(kPresetList, n);
  ClickButton(kButtonDelete);
  EXPECT_EQ(Count(), n);
  EXPECT_EQ(model().CurrentColor, n - 1);
  EXPECT_TRUE(List(kPresetList)->item(n - 1)->isSelected());
  while (Count() > 0) ClickButton(kButtonDelete);
  EXPECT_EQ(List(kPresetList)->count(), 0);
  ClickAt(W(kHueBar), QPoint(12, 50));  // nothing to colour
  EXPECT_EQ(Count(), 0);
}

// The entry box itself: Enter takes the text, Escape does nothing, closing takes the text
// typed so far.
class EntryBoxGui : public PanelGui {};

TEST_F(EntryBoxGui, EscapeKeepsTheBoxOpenAndClosingTakesTheText) {
  Mode(kModeParts);
  QTimer::singleShot(0, [] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "0,75");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());  // Escape does nothing
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    box->close();  // the window's close command
  });
  Click(W(kValueBoxX));
  EXPECT_FLOAT_EQ(model().Header.PartPositions[0].x, 0.75f);
  EXPECT_EQ(Text(kValueBoxX), "0.750");
}

TEST_F(EntryBoxGui, TheBoxLiesOverTheControlWithTheValue) {
  Mode(kModeParts);
  QRect where;
  QString shown;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    where = box->geometry();
    shown = box->findChild<QLineEdit*>()->text();
    QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
  });
  Click(W(kValueBoxY));
  QWidget* control = W(kValueBoxY);
  EXPECT_EQ(where, QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
  EXPECT_EQ(shown, "0.000");
  EXPECT_FALSE(editor().editing.SnapshotPending);
  EXPECT_TRUE(MenuGrayed(editor(), kCmdUndo));  // the same value: no undo state
}

}  // namespace
}  // namespace vornelle::paneltest
