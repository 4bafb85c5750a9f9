// The Camera/Light and Parts panels through clicks on the real widgets.
#include "gui/panel_fixture.h"
#include "model/text.h"
#include "ui/main_window.h"
#include "ui/toolbar.h"

namespace vornelle::paneltest {
namespace {

// Drives the panel with clicks and typing, then compares what the widgets show with the editor and
// model state behind them. The helpers read the live model, so a count or position from before an
// edit has to be stored first. Tests that use the part list enter Parts mode first and click a row
// to choose the part that the next button acts on. Undo restores the selection together with the
// geometry, so a part must be clicked again before the next edit.
class PartsGui : public PanelGui {
 protected:
  std::string Name(int p) { return NameText(model().Header.PartNames[p]); }
  int Parts() { return model().PartCount(); }
  void Undo() { ClickButton(1203); }
};

TEST_F(PartsGui, ViewButtonsAndTheLightShareBar) {
  // The view buttons have consecutive ids, so the offset is the slot number. In slot 3 the turn
  // button is disabled and the parallel scale must be positive.
  ClickButton(kButtonViewSlot0 + 3);  // looking down
  EXPECT_EQ(editor().view.ViewSlot, 3);
  EXPECT_EQ(ButtonState(editor(), kButtonViewSlot0 + 3), kButtonPushed);
  EXPECT_EQ(ButtonState(editor(), kButtonTurnCamera), kButtonDisabled);
  EXPECT_GT(editor().view.Cam.ParallelScale, 0.0f);
  ClickButton(kButtonViewSlot0);
  EXPECT_EQ(editor().view.ViewSlot, 0);
  ClickButton(kButtonOrbitAboutPart);
  EXPECT_EQ(editor().view.OrbitAboutPart, 1);
  EXPECT_EQ(ButtonState(editor(), kButtonOrbitAboutPart), kButtonPushed);
  ClickButton(kButtonResetCamera);
  EXPECT_EQ(editor().view.OrbitAboutPart, 0);

  auto* bar = dynamic_cast<QScrollBar*>(W(kPanelScrollBar));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 75);
  // The bar shows Diffuse times 100. One arrow step is 5, so 75 becomes 80 while the light goes
  // from 0.75 to 0.80.
  ClickAt(bar, QPoint(bar->width() - 4, bar->height() / 2));  // the right arrow
  EXPECT_NEAR(editor().light.Diffuse, 0.80, 1e-9);
  EXPECT_EQ(bar->value(), 80);
  ClickAt(bar, QPoint(3, bar->height() / 2));  // the left arrow
  EXPECT_NEAR(editor().light.Diffuse, 0.75, 1e-9);
  EXPECT_EQ(bar->value(), 75);
}

TEST_F(PartsGui, SelectHideShowOnlyAndShowAll) {
  Mode(kModeParts);
  ClickItem(kPartList, 2);
  EXPECT_EQ(model().CurrentPart, 2);
  EXPECT_EQ(Text(kNameBox), ":HRFW");
  EXPECT_EQ(Text(kValueBoxX), "0.780");
  EXPECT_TRUE(List(kPartList)->item(2)->isSelected());
  EXPECT_FALSE(List(kPartList)->item(0)->isSelected());
  // An x of 6 hits the icon instead of the name: part 4 is hidden, yet part 2 stays current.
  ClickItem(kPartList, 4, false, 6);  // the icon column of ":HRRW"
  EXPECT_EQ(model().PartFlags[4] & kPartShown, 0u);
  EXPECT_EQ(model().CurrentPart, 2);
  ClickItem(kPartList, 2, true);  // a double click on the name: only this part is shown
  // Comparing two booleans checks both directions at once: part 2 must be shown and the others
  // hidden.
  for (int p = 0; p < Parts(); ++p)
    EXPECT_EQ((model().PartFlags[p] & kPartShown) != 0, p == 2) << p;
  ClickItem(kPartList, 2, true, 6);  // a double click in the icon column shows them all
  for (int p = 0; p < Parts(); ++p) EXPECT_NE(model().PartFlags[p] & kPartShown, 0u) << p;
}

TEST_F(PartsGui, RenameAndTypePositionsIntoTheBoxes) {
  Mode(kModeParts);
  ClickItem(kPartList, 1);
  // The text is handed over before the click, because that click is what opens the entry box.
  TypeIntoNextEntryBox("Front left wheel");
  Click(W(kNameBox));
  EXPECT_EQ(Name(1), "Front left wheel");
  EXPECT_EQ(Text(kNameBox), "Front left wheel");
  // A decimal comma is accepted: "1,25" is stored as 1.25 and shown with a point and three
  // decimals.
  TypeIntoNextEntryBox("1,25");
  Click(W(kValueBoxY));
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].y, 1.25f);
  EXPECT_EQ(Text(kValueBoxY), "1.250");
  // Each entry is an undo state of its own. The first undo returns y to 0.33 and keeps the new
  // name; the second takes the name back.
  Undo();
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].y, 0.33f);
  EXPECT_EQ(Text(kValueBoxY), "0.330");
  EXPECT_EQ(Name(1), "Front left wheel");
  Undo();
  EXPECT_EQ(Name(1), ":HLFW");
}

// A name holding bytes the code page leaves unassigned survives the name box untouched.
TEST_F(PartsGui, EnterInTheNameBoxKeepsEveryByteOfTheName) {
  auto& name = model().Header.PartNames[1];
  // Zeroing the whole array first leaves no rest of the old, possibly longer name behind the
  // copied bytes.
  name = {};
  const std::string odd = "\x81W\x8D\x8F\x90\x9D\x96";
  std::copy(odd.begin(), odd.end(), name.begin());
  Mode(kModeParts);
  ClickItem(kPartList, 1);
  ASSERT_EQ(Text(kNameBox), odd);
  TypeIntoNextEntryBox("");  // Enter on the text as it is
  Click(W(kNameBox));
  EXPECT_EQ(Name(1), odd);
  EXPECT_EQ(Text(kNameBox), odd);
}

TEST_F(PartsGui, DuplicateDeleteMirrorAndCentreWithUndoAfterEach) {
  Mode(kModeParts);
  ClickItem(kPartList, 1);
  const int parts = Parts();
  const Vector3 at = model().Header.PartPositions[1];

  ClickButton(kButtonDuplicate);
  EXPECT_EQ(Parts(), parts + 1);
  EXPECT_EQ(List(kPartList)->count(), parts + 1);
  // The copy is found at index 1, the place of its source, not at the end of the list.
  EXPECT_EQ(Name(1), ":HLFW Copy");
  Undo();
  EXPECT_EQ(Parts(), parts);
  EXPECT_EQ(List(kPartList)->count(), parts);
  // Undo brings back the selection of the state too: part 0, as on entering the mode.
  EXPECT_EQ(model().CurrentPart, 0);
  ClickItem(kPartList, 1);

  ClickButton(kButtonDelete);
  EXPECT_EQ(Parts(), parts - 1);
  // The later parts move down by one: ":HRFW", at index 2 before, is now at 1.
  EXPECT_EQ(Name(1), ":HRFW");
  Undo();
  EXPECT_EQ(Name(1), ":HLFW");
  ClickItem(kPartList, 1);

  // The mirror acts on the current part, and the undo before it reset the selection, so this stops
  // the test if the click did not take.
  ASSERT_EQ(model().CurrentPart, 1);
  ClickButton(kButtonMirrorX);
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].x, -at.x);
  Undo();
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].x, at.x);
  ClickButton(1204);  // redo
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].x, -at.x);
  Undo();
  ClickItem(kPartList, 1);

  // Vertices lie in one shared array, and this is where those of part 1 begin. Undo must bring
  // back both the vertices and the part position.
  const int base = model().Header.PartFirstVertex[1];
  const Vector3 v = model().Vertices[base];
  ClickButton(kButtonCenter1);  // the origin to the middle of the geometry
  Undo();
  EXPECT_FLOAT_EQ(model().Vertices[base].x, v.x);
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].z, at.z);
  EXPECT_FALSE(MenuGrayed(editor(), kCmdRedo));
}

TEST_F(PartsGui, ExportAndImportAPart) {
  Mode(kModeParts);
  ClickItem(kPartList, 1);
  const int parts = Parts();
  const std::string file = Path("wheel.obj");
  // The same path is queued for both dialogs, so the import reads the file just exported.
  dialogs.answers.push_back({file, 1});
  ClickButton(kButtonExportPart);
  ASSERT_TRUE(QFile::exists(QString::fromStdString(file)));
  EXPECT_EQ(dialogs.titles.back(), "Export part as:");
  dialogs.answers.push_back({file, 1});
  ClickButton(kButtonImportPart);
  EXPECT_EQ(dialogs.titles.back(), "Import part:");
  ASSERT_EQ(Parts(), parts + 1);
  EXPECT_EQ(List(kPartList)->count(), parts + 1);
  // The name ":HLFW" is still taken by the exported part, so the import gets the suffix "-2".
  EXPECT_EQ(Name(model().CurrentPart), ":HLFW-2");  // the car keeps its :HLFW
  EXPECT_EQ(model().Header.PartTriangleCount[model().CurrentPart], 64);
  // The status line tells what came in.
  EXPECT_TRUE(window().statusText().startsWith("Imported part :HLFW-2: 64 triangles, "))
      << window().statusText().toStdString();
  const QByteArray shots = qgetenv("VORNELLE_SHOT_DIR");
  if (!shots.isEmpty()) window().grab().toImage().save(QString(shots) + "/import-part.png");
  Undo();
  EXPECT_EQ(Parts(), parts);
}

TEST_F(PartsGui, AxisAndMoveButtons) {
  Mode(kModeParts);
  ClickButton(kButtonAxisX + 2);
  EXPECT_EQ(editor().editing.AxisEnabled.Z, 0);
  ClickButton(kButtonMoveOrigin);
  EXPECT_EQ(editor().editing.MoveOriginOnly, 1);
  EXPECT_EQ(ButtonState(editor(), kButtonMovePart), kButtonNormal);
  // The two move buttons exclude each other: choosing this one clears MoveOriginOnly.
  ClickButton(kButtonMovePart);
  EXPECT_EQ(editor().editing.MoveOriginOnly, 0);
}

}  // namespace
}  // namespace vornelle::paneltest
