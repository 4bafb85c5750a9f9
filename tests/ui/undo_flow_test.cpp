// The undo history as the window runs it: one state per edit that reaches the window
// (a panel command or a mouse release), none for selections, restarts on mode switches and
// saves, the end on an open, and the Undo and Redo items and buttons that follow it.
#include <algorithm>
#include <functional>

#include "editing/colors.h"
#include "model/text.h"
#include "panel_fixture.h"

namespace vornelle {
namespace {

using paneltest::PanelLogic;

// Tests here drive the window's own entry points (commands, mouse events, idle steps) and then
// read the history back through these helpers. The state recorded on entering a mode has index 1
// and each recorded edit adds one, so two edits give an index of 3 and two undos lead back to 1.
class UndoFlow : public PanelLogic {
 protected:
  bool Grayed(int id) { return MenuGrayed(*editor, id); }
  int Index() { return editor->undo.UndoIndex; }
  // Adding a bool counts 1 for a valid slot and 0 for a free one, so the sum is the number of
  // states held, wherever the index stands.
  int ValidSlots() {
    int n = 0;
    for (bool v : editor->undo.SlotValid) n += v;
    return n;
  }
  // The answer has to be queued before the switch, because the question comes up inside it.
  // Clearing the queue afterwards keeps an answer nobody asked for from being given to a later
  // question.
  void EnterMode(int mode) {
    hp.messages.question_answers.push_back(true);  // initialise the normals if asked
    Mode(mode);
    hp.messages.question_answers.clear();
  }
  // A history that has just started holds its entry state and nothing else, so there is no way
  // back or forward. The menu items and the two buttons are checked separately, since both have to
  // follow the history.
  void ExpectFreshHistory() {
    EXPECT_EQ(Index(), 1);
    EXPECT_EQ(ValidSlots(), 1);
    EXPECT_TRUE(Grayed(kCmdUndo));
    EXPECT_TRUE(Grayed(kCmdRedo));
    EXPECT_EQ(ButtonState(*editor, 1203), kButtonDisabled);
    EXPECT_EQ(ButtonState(*editor, 1204), kButtonDisabled);
  }
};

// The edit is a closure over the fixture, run only after its mode has been entered, so it acts on
// the panel and model as they are then.
struct EditCase {
  const char* name;
  int mode;
  std::function<void()> edit;
};

TEST_F(UndoFlow, EachEditThroughTheWindowTakesExactlyOneState) {
  const EditCase cases[] = {
      {"parts button", kModeParts, [this] { Send(kButtonMirrorX); }},
      {"parts drag", kModeParts,
       [this] {
         // Five moves of 8 and 2 pixels end at x + 40, y + 10, exactly where the button is
         // released. The whole drag must still count as one state, not one for each move.
         const int x = 192 + 300, y = 48 + 240;
         OnMouseDown(*editor, 1, 0, x, y);
         for (int k = 1; k <= 5; ++k) OnMouseMove(*editor, kKeyLeft, x + 8 * k, y + 2 * k);
         OnMouseUp(*editor, 1, 0, x + 40, y + 10);
       }},
      {"surfaces driver box", kModeSurfaces,
       [this] {
         // The selection is made first; the index of 2 expected below counts the box's edit alone.
         SelectOnly({0, 1});
         Send(kDriverMovementBox);
       }},
      {"dummies duplicate", kModeDummies, [this] { Send(kButtonDuplicate); }},
      {"colors duplicate", kModeColors, [this] { Send(kButtonDuplicate); }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The detour through another mode makes every entry a real mode switch, even for the two parts
    // cases that follow each other, so each case starts with a history of its own.
    EnterMode(kModeCameraLight);
    EnterMode(c.mode);
    ExpectFreshHistory();
    // Cleared here so that the flag checked below can only have been set by the edit itself.
    model().Modified = false;
    c.edit();
    // By the time the command or the release returns, the state must have been recorded, not left
    // waiting for a later event.
    EXPECT_FALSE(editor->editing.SnapshotPending);
    EXPECT_TRUE(model().Modified);
    EXPECT_EQ(Index(), 2);
    EXPECT_EQ(ValidSlots(), 2);
    EXPECT_FALSE(Grayed(kCmdUndo));
    EXPECT_TRUE(Grayed(kCmdRedo));
    // One step back is the first state: nothing further to undo.
    OnCommand(*editor, kCmdUndo, 0, false);
    EXPECT_EQ(Index(), 1);
    EXPECT_TRUE(Grayed(kCmdUndo));
    EXPECT_FALSE(Grayed(kCmdRedo));
    EXPECT_EQ(ButtonState(*editor, 1204), kButtonNormal);
  }
}

// Each choice is first asserted to have reached the model. Otherwise an untouched history could
// simply mean that the command did nothing.
TEST_F(UndoFlow, ChoosingAPresetATableOrADummyTakesNoState) {
  EnterMode(kModeColors);
  ASSERT_GE(model().Header.ColorCount, 2u);
  hp.controls.SetCurrentItem(kPresetList, 1);
  Send(kPresetList, kListSelectionChanged);
  ASSERT_EQ(model().CurrentColor, 1);
  Send(kButtonTable0 + 2);
  ASSERT_EQ(model().CurrentColorTable, 2);
  ExpectFreshHistory();

  EnterMode(kModeDummies);
  ASSERT_GE(model().Header.DummyCount, 2u);
  hp.controls.SetCurrentItem(kDummyList, 1);
  Send(kDummyList, kListSelectionChanged);
  ASSERT_EQ(model().CurrentDummy, 1);
  ExpectFreshHistory();
}

TEST_F(UndoFlow, DummiesUndoBringsBackNamesPositionsCountAndTheCurrentDummy) {
  EnterMode(kModeDummies);
  const FceHeader before = model().Header;
  // The current dummy is set directly in the model, so the panel is refreshed to match before the
  // button is pressed. This adds no state: the delete takes index 2 and the drag index 3.
  model().CurrentDummy = 1;
  RefreshDummyPanel(*editor, true, true);
  Send(kButtonDelete);
  ASSERT_EQ(model().Header.DummyCount, before.DummyCount - 1);
  model().CurrentDummy = 0;
  RefreshDummyPanel(*editor, true, true);
  const int x = 192 + 300, y = 48 + 240;
  OnMouseDown(*editor, 1, 0, x, y);
  OnMouseMove(*editor, kKeyLeft, x + 30, y + 20);
  OnMouseUp(*editor, 1, 0, x + 30, y + 20);
  ASSERT_EQ(Index(), 3);
  OnCommand(*editor, kCmdUndo, 0, false);
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_EQ(model().Header.DummyCount, before.DummyCount);
  EXPECT_EQ(model().CurrentDummy, 0);  // as recorded on entering the mode
  EXPECT_EQ(model().Header.DummyNames, before.DummyNames);
  // The loop runs over all slots, not just those within the count, so positions beyond the last
  // dummy must come back as well.
  for (int d = 0; d < kMaxDummies; ++d) {
    EXPECT_EQ(model().Header.DummyPositions[d].x, before.DummyPositions[d].x);
    EXPECT_EQ(model().Header.DummyPositions[d].y, before.DummyPositions[d].y);
    EXPECT_EQ(model().Header.DummyPositions[d].z, before.DummyPositions[d].z);
  }
  // The restored count must also reach the list on the panel, not only the header.
  EXPECT_EQ(C(kDummyList).items.size(), before.DummyCount);
  EXPECT_EQ(hp.controls.CurrentItem(kDummyList), 0);
}

TEST_F(UndoFlow, ColorsUndoBringsBackThePresetsTheHeaderTablesAndTheCurrentPreset) {
  EnterMode(kModeColors);
  // Working colors and header tables are held separately in the model, so both are copied before
  // the edit and both compared after the undo.
  const auto working = model().WorkingColors;
  const FceHeader header = model().Header;
  // Choosing preset 1 moves the current preset away from 0 without taking a state. The undo of the
  // delete must therefore bring back 0, not the preset that was current just before the delete.
  hp.controls.SetCurrentItem(kPresetList, 1);
  Send(kPresetList, kListSelectionChanged);
  Send(kButtonDelete);
  ASSERT_EQ(model().Header.ColorCount, header.ColorCount - 1);
  ASSERT_EQ(Index(), 2);
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_EQ(model().Header.ColorCount, header.ColorCount);
  EXPECT_EQ(model().CurrentColor, 0);  // as recorded on entering the mode
  EXPECT_EQ(model().WorkingColors, working);
  for (int t = 0; t < 4; ++t)
    for (int c = 0; c < kMaxColors; ++c) {
      EXPECT_EQ(model().Header.ColorTable(t)[c].hue, header.ColorTable(t)[c].hue);
      EXPECT_EQ(model().Header.ColorTable(t)[c].brightness, header.ColorTable(t)[c].brightness);
    }
  EXPECT_EQ(C(kPresetList).items.size(), header.ColorCount);
}

TEST_F(UndoFlow, SurfacesUndoBringsBackFlagsSmoothingAndSelection) {
  EnterMode(kModeSurfaces);
  // The triangles are copied by value, because the edits change them in place and a pointer would
  // only show the changed ones.
  const std::vector<Triangle> before(First(), First() + Count());
  const auto groups = model().SmoothingGroups;
  const auto counts = model().GroupCount;
  SelectOnly({0, 2});
  Send(kButtonNewGroup);  // the selection becomes a group
  ASSERT_EQ(Index(), 2);
  SelectOnly({1});
  hp.controls.SetItemSelected(kFlagList, 3, true);
  Send(kFlagList, kListSelectionChanged);  // flag 3 onto triangle 1
  ASSERT_EQ(Index(), 3);
  OnCommand(*editor, kCmdUndo, 0, false);
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_EQ(Index(), 1);
  for (int t = 0; t < Count(); ++t) {
    EXPECT_EQ(First()[t].Flags, before[t].Flags) << t;
    EXPECT_EQ(First()[t].SmoothingWord, before[t].SmoothingWord) << t;
  }
  EXPECT_EQ(model().GroupCount, counts);
  // Group slots of every part are compared, used or not, so a group left behind in another part or
  // past the count would show up.
  for (int p = 0; p < kMaxParts; ++p)
    for (int r = 0; r < kMaxSmoothingGroups; ++r) {
      EXPECT_EQ(model().SmoothingGroups[p][r].GroupId, groups[p][r].GroupId);
      EXPECT_EQ(model().SmoothingGroups[p][r].AngleLimit, groups[p][r].AngleLimit);
    }
}

TEST_F(UndoFlow, SavingRestartsTheHistoryAndOpeningEndsIt) {
  EnterMode(kModeParts);
  Send(kButtonMirrorX);
  Send(kButtonMirrorX + 1);
  ASSERT_EQ(Index(), 3);
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_FALSE(model().Modified);
  ExpectFreshHistory();
  EXPECT_EQ(editor->undo.Mode, kModeParts);
  // The folder name is copied now, because the files in it are looked up again after the open has
  // ended the history.
  const std::string folder = editor->undo.Folder;
  ASSERT_FALSE(folder.empty());
  // The one remaining state is in the first file. The files of the states before the save must not
  // linger, so the second is gone.
  EXPECT_TRUE(hp.files.Exists(folder + "/vrnl001.tmp"));
  EXPECT_FALSE(hp.files.Exists(folder + "/vrnl002.tmp"));

  hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
  OnCommand(*editor, kCmdOpen, 0, false);
  ASSERT_TRUE(model().ModelLoaded);
  EXPECT_EQ(editor->view.EditMode, kModeCameraLight);
  EXPECT_EQ(editor->undo.Mode, kModeCameraLight);
  // Unlike a save, which leaves one fresh state, an open leaves none, and the first state's file
  // goes too.
  EXPECT_EQ(ValidSlots(), 0);
  EXPECT_FALSE(hp.files.Exists(folder + "/vrnl001.tmp"));
  EXPECT_TRUE(Grayed(kCmdUndo));
  EXPECT_TRUE(Grayed(kCmdRedo));
}

// The driver test swings the current part's vertices while it runs; an edit made meanwhile
// must record the part at rest, and an undo must not be undone by the test putting its
// vertices back.
TEST_F(UndoFlow, TheDriverTestNeverReachesTheRecordedStates) {
  EnterMode(kModeSurfaces);
  const int first = model().Header.PartFirstVertex[model().CurrentPart];
  const int n = model().Header.PartVertexCount[model().CurrentPart];
  ASSERT_GT(n, 0);
  const std::vector<Vector3> rest(model().Vertices.begin() + first,
                                  model().Vertices.begin() + first + n);
  // The comparison is exact on purpose: at rest means the very same floats, not positions that a
  // swing happened to bring close.
  auto atRest = [&] {
    for (int i = 0; i < n; ++i) {
      const Vector3& v = model().Vertices[first + i];
      if (v.x != rest[i].x || v.y != rest[i].y || v.z != rest[i].z) return false;
    }
    return true;
  };
  // Setting the bit with |= selects every triangle of the part for the driver box and keeps their
  // other marks.
  for (int t = 0; t < Count(); ++t) First()[t].Marks |= kMarkSelected;
  Send(kTestButton);
  for (int k = 0; k < 4; ++k) IdleStep(*editor);
  // Without this check the test could pass on a part that never moved.
  ASSERT_FALSE(atRest());    // the part swings
  Send(kDriverMovementBox);  // marks edited while the test runs
  ASSERT_EQ(Index(), 2);
  Send(kDriverMovementBox);
  ASSERT_EQ(Index(), 3);
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_EQ(Index(), 2);
  // Stopping puts the part at rest. After the undo it must leave the shape that was restored.
  StopAnimation(*editor);
  EXPECT_TRUE(atRest());
  // Going back to state 1 and forward again reads state 2 from the history with the animation
  // stopped, so a swung shape recorded during the test would be seen here.
  OnCommand(*editor, kCmdUndo, 0, false);
  OnCommand(*editor, kCmdRedo, 0, false);
  EXPECT_EQ(Index(), 2);
  EXPECT_TRUE(atRest());
}

TEST_F(UndoFlow, AnUndoDuringTheDriverTestRestoresTheRecordedShape) {
  EnterMode(kModeSurfaces);
  const int p = model().CurrentPart;
  const int first = model().Header.PartFirstVertex[p];
  const int n = model().Header.PartVertexCount[p];
  const std::vector<Vector3> entry(model().Vertices.begin() + first,
                                   model().Vertices.begin() + first + n);
  SelectOnly({0, 1, 2});
  Send(kButtonNewGroup);  // welds the part anew: its vertex slots are laid out again
  ASSERT_EQ(Index(), 2);
  // The test only means something if the layout differs. The driver test then starts from the new
  // layout, and stopping it after the undo must not write those vertices over the restored ones.
  ASSERT_NE(model().Header.PartVertexCount[p], n);
  Send(kTestButton);
  for (int k = 0; k < 4; ++k) IdleStep(*editor);
  OnCommand(*editor, kCmdUndo, 0, false);
  StopAnimation(*editor);
  // This has to hold before the loop, which compares n vertices slot by slot.
  ASSERT_EQ(model().Header.PartVertexCount[p], n);
  for (int i = 0; i < n; ++i) {
    const Vector3& v = model().Vertices[first + i];
    EXPECT_TRUE(v.x == entry[i].x && v.y == entry[i].y && v.z == entry[i].z) << i;
  }
}

TEST_F(UndoFlow, SavingDuringTheDriverTestWritesAndRecordsThePartAtRest) {
  EnterMode(kModeSurfaces);
  const int p = model().CurrentPart;
  const int first = model().Header.PartFirstVertex[p];
  const int n = model().Header.PartVertexCount[p];
  const std::vector<Vector3> rest(model().Vertices.begin() + first,
                                  model().Vertices.begin() + first + n);
  auto atRest = [&] {
    for (int i = 0; i < n; ++i) {
      const Vector3& v = model().Vertices[first + i];
      if (v.x != rest[i].x || v.y != rest[i].y || v.z != rest[i].z) return false;
    }
    return true;
  };
  Send(kTestButton);
  for (int k = 0; k < 4; ++k) IdleStep(*editor);
  ASSERT_FALSE(atRest());
  OnCommand(*editor, kCmdSave, 0, false);
  ASSERT_FALSE(model().Modified);
  // The save must end the driver test, not merely write resting vertices while the part goes on
  // swinging.
  EXPECT_EQ(editor->view.AnimationFlags & kDriverMovement, 0u);
  EXPECT_TRUE(atRest());
  // The saved state is the history's first one: an edit and its undo come back to it.
  for (int t = 0; t < Count(); ++t) First()[t].Marks |= kMarkSelected;
  Send(kDriverMovementBox);
  ASSERT_EQ(Index(), 2);
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_TRUE(atRest());
}

// A press and release on one spot moves nothing, so it records nothing.
TEST_F(UndoFlow, AClickWithoutAMoveTakesNoState) {
  // Both buttons are tried in each mode, with no move event between press and release. The flag is
  // cleared after the mode switch, so only the clicks could set it.
  for (int mode : {kModeParts, kModeDummies, kModeSurfaces}) {
    SCOPED_TRACE(mode);
    EnterMode(mode);
    model().Modified = false;
    const int x = 192 + 300, y = 48 + 240;
    OnMouseDown(*editor, 1, 0, x, y);
    OnMouseUp(*editor, 1, 0, x, y);
    OnMouseDown(*editor, 2, 0, x, y);
    OnMouseUp(*editor, 2, 0, x, y);
    EXPECT_EQ(Index(), 1);
    EXPECT_FALSE(model().Modified);
    EXPECT_TRUE(Grayed(kCmdUndo));
  }
}

}  // namespace
}  // namespace vornelle

namespace vornelle {
namespace {

// After a restore the window shows what came back, read from the model: the store hands it
// no text of its own.
TEST_F(UndoFlow, ARestoredStateIsShownFromTheModel) {
  Mode(kModeParts);
  CarModel& m = model();
  ASSERT_GT(m.PartCount(), 1);
  // The model is changed behind the panel's back and the hook called directly, with no undo. The
  // boxes can show these values only if the hook reads the model.
  m.CurrentPart = 1;
  m.Header.PartPositions[1] = {1.25f, -0.5f, 2.0f};
  editor->undoHooks.Restored(UndoRestored::Parts);
  EXPECT_EQ(C(kNameBox).text, NameText(m.Header.PartNames[1]));
  EXPECT_EQ(C(kValueBoxX).text, "1.250");
  EXPECT_EQ(C(kValueBoxY).text, "-0.500");
  EXPECT_EQ(C(kValueBoxZ).text, "-2.000");  // the file's z: memory holds it negated

  // Without a part the four boxes are empty.
  const std::uint32_t parts = m.Header.PartCount;
  // The count is set to zero only for this check and put back afterwards, because the color check
  // goes on with the same car.
  m.Header.PartCount = 0;
  editor->undoHooks.Restored(UndoRestored::Parts);
  for (int box : {kNameBox, kValueBoxX, kValueBoxY, kValueBoxZ}) EXPECT_EQ(C(box).text, "");
  m.Header.PartCount = parts;

  // Colors: the drawn texture is tinted with the restored current preset.
  ASSERT_TRUE(m.TextureLoaded);
  ASSERT_GT(m.Header.ColorCount, 1u);
  m.CurrentColor = 1;
  // The drawn copy is blanked before the expected model takes its pixels, so both start equal. If
  // the hook did not tint the texture, the zeros would remain and differ from the expected tint.
  std::fill(m.TexturePixels.begin(), m.TexturePixels.begin() + kTexelsPerCopy, 0u);
  CarModel tinted;
  tinted.Header.ColorCount = m.Header.ColorCount;
  tinted.WorkingColors = m.WorkingColors;
  tinted.TextureLoaded = true;
  tinted.TexturePixels.assign(m.TexturePixels.begin(), m.TexturePixels.end());
  // The expected pixels are worked out on a separate model given just the colors and texture, so
  // the car's own pixels are left for the hook to fill.
  ApplyPresetToTexture(tinted, 1);
  editor->undoHooks.Restored(UndoRestored::Colors);
  EXPECT_TRUE(std::equal(m.TexturePixels.begin(), m.TexturePixels.begin() + kTexelsPerCopy,
                         tinted.TexturePixels.begin()));
}

}  // namespace
}  // namespace vornelle
