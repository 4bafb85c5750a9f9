// The Camera/Light and Parts panels: view slots, light share, toggles, the part list, the
// position and name boxes, and the part buttons with undo.
#include "ui/entry_boxes.h"
#include "ui/panel_fixture.h"

namespace vornelle::paneltest {
namespace {

using CameraPanel = PanelLogic;

// The thumb position gives the diffuse share in hundredths, and the ambient share takes the rest.
// Five line steps up from 0.75 run into the limit 0.9999, which leaves 0.0001 for the ambient
// light; twelve page steps down end exactly at 0, not below it.
TEST_F(CameraPanel, LightShareStepsStopBelowOneAndAtZero) {
  editor->light.Diffuse = 0.75;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Panel(kPanelScrollBar, kScrollLineRight), 1);
  EXPECT_DOUBLE_EQ(editor->light.Diffuse, 0.9999);
  EXPECT_DOUBLE_EQ(editor->light.Ambient, 1.0 - 0.9999);
  // 0.9999 is 99.99 hundredths. The thumb has to stand at 100, where cutting off the fraction
  // would give 99.
  EXPECT_EQ(C(kPanelScrollBar).scroll_position, 100);
  for (int i = 0; i < 12; ++i) Panel(kPanelScrollBar, kScrollPageLeft);
  EXPECT_DOUBLE_EQ(editor->light.Diffuse, 0.0);
  EXPECT_EQ(C(kPanelScrollBar).scroll_position, 0);
  EXPECT_EQ(Panel(kPanelScrollBar, kScrollThumbTrack, 37), 1);
  EXPECT_DOUBLE_EQ(editor->light.Diffuse, 0.37);
  EXPECT_EQ(C(kPanelScrollBar).scroll_position, 37);
  EXPECT_FALSE(editor->light.IntensitiesValid);
  // A scroll code the panel does not handle returns 0 and leaves the share alone, while a line
  // step or a drag returns 1.
  EXPECT_EQ(Panel(kPanelScrollBar, 7), 0);
  EXPECT_FALSE(editor->editing.SnapshotPending);  // the model did not change
}

// The test goes to slot 2, back to the free camera in slot 0 and to slot 2 again. The scale is
// changed in between, so that a second fit would show.
TEST_F(CameraPanel, AParallelViewIsFittedOnceAndKeepsItsScale) {
  EXPECT_EQ(Panel(kButtonViewSlot0 + 2), 1);
  EXPECT_EQ(editor->view.ViewSlot, 2);
  const float fitted = editor->view.Cam.ParallelScale;
  EXPECT_GT(fitted, 0.0f);
  // Entering the parallel view switches to panning, because turning is disabled there. Going back
  // to slot 0 enables the turning buttons again but leaves panning chosen.
  EXPECT_EQ(editor->view.CameraSubMode, kSubModePan);
  for (int id : {kButtonTurnCamera, kButtonTurnLight, kButtonOrbitCamera, kButtonOrbitLight})
    EXPECT_EQ(ButtonState(*editor, id), kButtonDisabled) << id;
  EXPECT_EQ(ButtonState(*editor, kButtonViewSlot0 + 2), kButtonPushed);
  // Turning and the animations do nothing in a parallel view.
  EXPECT_EQ(Panel(kButtonTurnCamera), 0);
  EXPECT_EQ(Panel(kButtonOrbitCamera), 0);
  EXPECT_EQ(editor->view.AnimationFlags, 0u);
  // This stands in for a scale set by the user. It has to differ from the fitted one, or the last
  // scale check could not tell a kept scale from a new fit.
  editor->view.Cam.ParallelScale = 3.5f;
  EXPECT_EQ(Panel(kButtonViewSlot0), 1);  // back to the free camera
  EXPECT_EQ(editor->view.CameraSubMode, kSubModePan);
  EXPECT_EQ(ButtonState(*editor, kButtonPanCamera), kButtonPushed);
  for (int id : {kButtonTurnCamera, kButtonTurnLight, kButtonOrbitCamera, kButtonOrbitLight})
    EXPECT_EQ(ButtonState(*editor, id), kButtonNormal) << id;
  EXPECT_EQ(Panel(kButtonViewSlot0 + 2), 1);
  EXPECT_EQ(editor->view.Cam.ParallelScale, 3.5f);  // kept, not fitted again
  // The Camera panel keeps the turning buttons disabled in a parallel view.
  FillCameraPanel(*editor);
  EXPECT_EQ(ButtonState(*editor, kButtonTurnCamera), kButtonDisabled);
}

// The orbit button is a plain toggle. Turning the light and letting it follow the camera exclude
// each other: switching either one on ends the other, and the pushed buttons have to change with
// the state.
TEST_F(CameraPanel, OrbitAndLightToggles) {
  EXPECT_EQ(Panel(kButtonOrbitCamera), 1);
  EXPECT_NE(editor->view.AnimationFlags & kOrbitCamera, 0u);
  EXPECT_EQ(editor->view.ElevationStep, 1);
  EXPECT_EQ(ButtonState(*editor, kButtonOrbitCamera), kButtonPushed);
  EXPECT_EQ(Panel(kButtonOrbitCamera), 1);
  EXPECT_EQ(editor->view.AnimationFlags & kOrbitCamera, 0u);
  EXPECT_EQ(Panel(kButtonTurnLight), 1);
  EXPECT_EQ(editor->view.CameraSubMode, kSubModeTurnLight);
  EXPECT_EQ(Panel(kButtonLightFollows), 1);  // following the camera ends turning the light
  EXPECT_EQ(editor->view.LightFollowsCamera, 1);
  EXPECT_EQ(editor->view.CameraSubMode, kSubModeTurnCamera);
  EXPECT_EQ(ButtonState(*editor, kButtonTurnCamera), kButtonPushed);
  EXPECT_EQ(ButtonState(*editor, kButtonTurnLight), kButtonNormal);
  EXPECT_EQ(Panel(kButtonTurnLight), 1);  // and turning the light ends following
  EXPECT_EQ(editor->view.LightFollowsCamera, 0);
  EXPECT_EQ(ButtonState(*editor, kButtonLightFollows), kButtonNormal);
}

class PartsPanel : public PanelLogic {
 protected:
  // The base set-up has to run first: it creates the editor and opens the car, and Mode() sends
  // its command to that editor.
  void SetUp() override {
    PanelLogic::SetUp();
    Mode(kModeParts);
  }
  std::string Name(int p) { return NameText(model().Header.PartNames[p]); }
};

// If more than one part carries kPartCurrent, FillPartsPanel settles on the highest index, writes
// it to CurrentPart and fills the boxes from that part. Here parts 2 and 4 are flagged and 4 wins.
TEST_F(PartsPanel, TheLastCurrentPartFillsTheBoxes) {
  model().PartFlags[2] |= kPartCurrent;
  model().PartFlags[4] |= kPartCurrent;
  FillPartsPanel(*editor);
  EXPECT_EQ(model().CurrentPart, 4);
  EXPECT_EQ(C(kNameBox).text, Name(4));
  EXPECT_EQ(C(kValueBoxX).text, "0.780");
  EXPECT_EQ(C(kValueBoxY).text, "0.330");
}

TEST_F(PartsPanel, IconColumnClicksHideAndShowParts) {
  ASSERT_EQ(model().CurrentPart, 0);
  // The list handler takes the row from the list's selection and the column from the pointer, so a
  // simulated click has to set both before the notification is sent.
  hp.controls.SetItemSelected(kPartList, 3, true);
  hp.pointer.position = Point{12, 100};  // the icon column
  Send(kPartList, kListSelectionChanged);
  EXPECT_EQ(model().PartFlags[3] & kPartShown, 0u);
  EXPECT_EQ(model().CurrentPart, 0);
  // A click in the icon column on the current part changes nothing.
  Send(kPartList, kListSelectionChanged);
  EXPECT_NE(model().PartFlags[0] & kPartShown, 0u);
  // A double click there shows every part again.
  Send(kPartList, kListDoubleClick);
  for (int p = 0; p < model().PartCount(); ++p) EXPECT_NE(model().PartFlags[p] & kPartShown, 0u);
  // A double click on a name shows only that part.
  hp.controls.SetItemSelected(kPartList, 2, true);
  // Only x differs from the icon click above: 12 lies in the icon column, 80 on the name. The same
  // y of 100 serves for item 3 and item 2, since the row comes from the selection.
  hp.pointer.position = Point{80, 100};
  Send(kPartList, kListDoubleClick);
  EXPECT_EQ(model().CurrentPart, 2);
  for (int p = 0; p < model().PartCount(); ++p)
    EXPECT_EQ((model().PartFlags[p] & kPartShown) != 0, p == 2) << p;
}

// The buttons go through Send, so the window takes an undo snapshot for each one. With n parts at
// the start the count runs n+1, n+1, n+1, n, and four undo steps take it back through n+1 to n.
TEST_F(PartsPanel, DuplicateDeleteMirrorAndCentreEachUndoStep) {
  const int parts = model().PartCount();
  const Vector3 wheel = model().Header.PartPositions[1];
  ChoosePart(1);
  Send(kButtonDuplicate);
  ASSERT_EQ(model().PartCount(), parts + 1);
  // The copy stands at index 1 and is the current part, so mirror, centre and delete below act on
  // the copy and not on the original wheel.
  EXPECT_EQ(Name(1), ":HLFW Copy");
  EXPECT_EQ(hp.controls.ItemCount(kPartList), parts + 1);
  Send(kButtonMirrorX);
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].x, -wheel.x);
  Send(kButtonCenter1);
  Send(kButtonDelete);
  EXPECT_EQ(model().PartCount(), parts);
  // Four steps back: the car as it was loaded.
  for (int i = 0; i < 4; ++i) OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_EQ(model().PartCount(), parts);
  // The part count was already back to its old value after the delete, so the name and the
  // position are what prove that the undo steps really ran.
  EXPECT_EQ(Name(1), ":HLFW");
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].x, wheel.x);
  EXPECT_EQ(hp.controls.ItemCount(kPartList), parts);
  // One redo repeats only the first step, the duplication, so the copy is back at index 1.
  OnCommand(*editor, kCmdRedo, 0, false);
  EXPECT_EQ(model().PartCount(), parts + 1);
  EXPECT_EQ(Name(1), ":HLFW Copy");
}

TEST_F(PartsPanel, PartButtonsShowTheCurrentPartInTheBoxes) {
  ChoosePart(1);
  Send(kButtonMirrorX);
  EXPECT_EQ(C(kValueBoxX).text, "0.780");  // mirrored to the other side
  Send(kButtonCenter1);
  EXPECT_EQ(C(kValueBoxX).text, FormatPanelNumber(model().Header.PartPositions[1].x));
  // The z box shows what FileZ returns for the position, while the x box shows the stored x
  // itself.
  EXPECT_EQ(C(kValueBoxZ).text, FormatPanelNumber(FileZ(model().Header.PartPositions[1])));
  Send(kButtonDelete);  // the next part becomes current
  EXPECT_EQ(C(kNameBox).text, Name(model().CurrentPart));
  EXPECT_EQ(C(kNameBox).text, ":HRFW");
  while (model().PartCount() > 0) Send(kButtonDelete);
  // The loop above ends only because each delete leaves another part current while there are any.
  // With the last part gone the boxes have to be emptied, not left with the values of the deleted
  // part.
  EXPECT_EQ(C(kNameBox).text, "");
  EXPECT_EQ(C(kValueBoxX).text, "");
}

TEST_F(PartsPanel, ImportTellsWhatCameIn) {
  ChoosePart(1);
  // Taken before the import: the pyramid file names no part, and the status line is expected to
  // report it under the name of the part that was current.
  const std::string name = Name(1);
  const int parts = model().PartCount();
  // Stores the text as the bytes of a file in the headless file system, where the import finds it
  // under the path the file dialog answers.
  auto put = [&](const std::string& path, const std::string& text) {
    hp.files.files[path] = std::vector<std::uint8_t>(text.begin(), text.end());
  };
  // A square pyramid from another program: a quad base and four triangles, no name line.
  put("/cars/pyramid.obj",
      "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nv 0.5 1 0.5\n"
      "f 1 2 3 4\nf 1 5 2\nf 2 5 3\nf 3 5 4\nf 4 5 1\n");
  hp.dialogs.file_answers.push_back({true, "/cars/pyramid.obj", 1});
  host.statusTexts.clear();
  Send(kButtonImportPart);
  ASSERT_EQ(model().PartCount(), parts + 1);
  // The vertices the part has after welding: its sharp edges keep a vertex per side.
  const int vertices = model().Header.PartVertexCount[model().CurrentPart];
  // The file lists five vertices, so there can't be fewer. The exact number depends on the welding
  // and is therefore read from the model. The triangle count is fixed: the quad gives 2 and the
  // sides 4, which makes 6 with one polygon split.
  EXPECT_GE(vertices, 5);
  EXPECT_EQ(host.statusTexts,
            std::vector<std::string>{"Imported part " + name + ": 6 triangles, " +
                                     std::to_string(vertices) +
                                     " vertices, 1 polygon split into triangles"});
  EXPECT_TRUE(hp.messages.shown.empty());
  // A refused file says why in the error box and leaves the status line alone.
  put("/cars/bad.obj", "f 1 2 3");
  hp.dialogs.file_answers.push_back({true, "/cars/bad.obj", 1});
  Send(kButtonImportPart);
  EXPECT_EQ(model().PartCount(), parts + 1);
  // The one text is still the report of the pyramid.
  EXPECT_EQ(host.statusTexts.size(), 1u);
  EXPECT_EQ(hp.messages.shown,
            std::vector<std::string>{
                "Error: Line 1 of the part file names a vertex that does not exist!"});
}

TEST_F(PartsPanel, PositionBoxesMoveThePartOrOnlyItsOrigin) {
  ChoosePart(1);
  const int base = model().Header.PartFirstVertex[1];
  const Vector3 v0 = model().Vertices[base];
  hp.dialogs.entry_answers.push_back("1,25");
  Send(kValueBoxX);
  EXPECT_EQ(hp.dialogs.entry_requests.back(), kValueEntryBox);
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].x, 1.25f);
  EXPECT_EQ(C(kValueBoxX).text, "1.250");
  // Vertices are stored relative to the part's origin, so an unchanged vertex under a changed
  // origin means that the whole part has moved.
  EXPECT_FLOAT_EQ(model().Vertices[base].x, v0.x);  // the whole part moved with its origin
  EXPECT_TRUE(model().Modified);
  // Origin only: the vertices keep their place in the car.
  Send(kButtonMoveOrigin);
  EXPECT_EQ(editor->editing.MoveOriginOnly, 1);
  EXPECT_EQ(ButtonState(*editor, kButtonMovePart), kButtonNormal);
  EXPECT_EQ(ButtonState(*editor, kButtonMoveOrigin), kButtonPushed);
  hp.dialogs.entry_answers.push_back("2");
  Send(kValueBoxX);
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].x, 2.0f);
  // The origin goes from 1.25 to 2, so the vertex has to go back by 0.75 for origin plus vertex to
  // stay the same. The tolerance allows for float rounding in that shift.
  EXPECT_NEAR(model().Vertices[base].x + 2.0f, v0.x + 1.25f, 1e-5);
  // The value already shown changes nothing.
  editor->editing.SnapshotPending = false;
  hp.dialogs.entry_answers.push_back("2.000");
  // Panel is called directly here, because Send goes through the window, which takes the snapshot
  // and clears the flag that the next line checks.
  EXPECT_EQ(Panel(kValueBoxX), 0);
  EXPECT_FALSE(editor->editing.SnapshotPending);
}

// Typing the origin already shown leaves every vertex exactly as it was, also when the
// origin is far from the vertices and moving only the origin is chosen.
TEST_F(PartsPanel, UnchangedOriginLeavesTheVerticesBitForBit) {
  ChoosePart(1);
  const int base = model().Header.PartFirstVertex[1];
  const int n = model().Header.PartVertexCount[1];
  ASSERT_GT(n, 0);
  // Floats near 1000 are about 0.00006 apart, so adding this origin to 0.1 and subtracting it
  // again would lose the low bits of the vertex. A needless move there and back would therefore
  // show in the exact comparisons below.
  model().Header.PartPositions[1].x = 1000.3f;
  model().Vertices[base].x = 0.1f;
  Send(kButtonMoveOrigin);
  ASSERT_EQ(editor->editing.MoveOriginOnly, 1);
  const std::vector<Vector3> before(model().Vertices.begin() + base,
                                    model().Vertices.begin() + base + n);
  const std::vector<Vector3> damaged(model().DamagedVertices.begin() + base,
                                     model().DamagedVertices.begin() + base + n);
  editor->editing.SnapshotPending = false;
  // The text is "1000.300", which reads back as the same float as the stored origin, so the box
  // has to treat it as no change.
  hp.dialogs.entry_answers.push_back(FormatPanelNumber(1000.3f));
  EXPECT_EQ(Panel(kValueBoxX), 0);
  EXPECT_FALSE(editor->editing.SnapshotPending);
  EXPECT_EQ(model().Header.PartPositions[1].x, 1000.3f);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(model().Vertices[base + i].x, before[i].x) << i;
    EXPECT_EQ(model().Vertices[base + i].y, before[i].y) << i;
    EXPECT_EQ(model().Vertices[base + i].z, before[i].z) << i;
    EXPECT_EQ(model().DamagedVertices[base + i].x, damaged[i].x) << i;
  }
  EXPECT_FALSE(model().PartFlags[1] & kPartInCarCoordinates);
}

TEST_F(PartsPanel, RenamingThePartRepaintsTheList) {
  hp.dialogs.entry_answers.push_back("Body");
  Send(kNameBox);
  EXPECT_EQ(hp.dialogs.entry_requests.back(), kNameEntryBox);
  EXPECT_EQ(Name(0), "Body");
  EXPECT_EQ(C(kNameBox).text, "Body");
  hp.dialogs.entry_answers.push_back("Body");
  // The same name typed again is no change, so the result is 0.
  EXPECT_EQ(Panel(kNameBox), 0);
  // The name box only answers in the Parts panel.
  Mode(kModeDummies);
  EXPECT_EQ(Panel(kNameBox), 0);
}

// The axes start enabled, so the first press switches Y off and the second on again. Both return 0
// although the state changes: the result does not tell whether a setting was altered.
TEST_F(PartsPanel, AxisButtonsToggle) {
  EXPECT_EQ(Panel(kButtonAxisX + 1), 0);
  EXPECT_EQ(editor->editing.AxisEnabled.Y, 0);
  EXPECT_EQ(ButtonState(*editor, kButtonAxisX + 1), kButtonNormal);
  EXPECT_EQ(Panel(kButtonAxisX + 1), 0);
  EXPECT_EQ(editor->editing.AxisEnabled.Y, 1);
  EXPECT_EQ(ButtonState(*editor, kButtonAxisX + 1), kButtonPushed);
}

TEST_F(PartsPanel, PartItemsShowTheirIconsAndColours) {
  struct Call {
    std::string what;
    std::uint32_t color;
    int x, y;
  };
  // Writes down each drawing call in order instead of painting, so the test can check the
  // background, then the icon, then the text. An icon is recorded by its first pixel.
  struct Recorder final : ItemCanvas {
    void FillRect(const Rect& r, std::uint32_t c) override {
      calls.push_back({"fill", c, r.left, r.top});
    }
    void CopyPixels(int x, int y, const std::uint32_t* p, int, int w, int h) override {
      calls.push_back({"icon", p[0], x, y});
      EXPECT_EQ(w, 16);
      EXPECT_EQ(h, 16);
    }
    void DrawText(int x, int y, const std::string& t, std::uint32_t c) override {
      calls.push_back({t, c, x, y});
    }
    std::vector<Call> calls;
  };
  // The icons are copied out of the view's own frame, from row 24 at its right edge: 48 pixels
  // from the edge for the current part, 32 for a hidden one and 16 for a shown one.
  const int w = editor->view.Buffers.Frame.Width;
  const auto& pixels = editor->view.Buffers.Frame.Pixels;
  // One part for each look: 0 is current, 1 is shown, and 3 is hidden just before it is drawn.
  for (int p : {0, 1, 3}) {
    if (p == 3) model().PartFlags[3] &= ~kPartShown;
    Recorder r;
    DrawPartItem(*editor, r, p, Rect{2, 16 * p, 162, 16 * p + 16});
    ASSERT_EQ(r.calls.size(), 3u);
    const bool current = p == 0;
    EXPECT_EQ(r.calls[0].color, current ? editor->HighlightColor : kItemBackground);
    const int sx = current ? w - 48 : p == 3 ? w - 32 : w - 16;
    EXPECT_EQ(r.calls[1].color, pixels[24 * w + sx]) << p;
    EXPECT_EQ(r.calls[1].x, 2);
    EXPECT_EQ(r.calls[2].what, Name(p));
    // The text starts 20 pixels right of the item's left edge at 2, which leaves 4 pixels after
    // the 16-pixel icon.
    EXPECT_EQ(r.calls[2].x, 22);
    EXPECT_EQ(r.calls[2].color, current ? kItemTextWhite : kItemTextBlack);
  }
  // The flag items by their marks.
  editor->panels.FlagNames[0][0] = kMarkAll;
  editor->panels.FlagNames[1][0] = kMarkSome;
  for (int k : {0, 1, 2}) {
    Recorder r;
    DrawFlagItem(*editor, r, k, Rect{0, 0, 160, 16});
    ASSERT_EQ(r.calls.size(), 2u);
    const std::uint32_t back[] = {editor->HighlightColor, kItemMixedBackground, kItemBackground};
    EXPECT_EQ(r.calls[0].color, back[k]);
    // The first character of a flag entry is its mark and the name starts at the third, so the
    // mark must show only in the background colour and not in the drawn text.
    EXPECT_EQ(r.calls[1].what, std::string(editor->panels.FlagNames[k].data() + 2));
    EXPECT_EQ(r.calls[1].x, 4);
  }
}

}  // namespace
}  // namespace vornelle::paneltest
