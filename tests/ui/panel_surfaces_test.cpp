// The Surfaces panel: angle limits, the flag list and its marks, groups and driver marks.
#include <cmath>

#include "editing/geometry.h"
#include "ui/panel_fixture.h"

namespace vornelle::paneltest {
namespace {

class Surfaces : public PanelLogic {
 protected:
  void SetUp() override {
    PanelLogic::SetUp();
    Mode(kModeSurfaces);
  }
  std::uint16_t& Angle() {
    const int p = model().CurrentPart;
    return model().SmoothingGroups[p][model().CurrentGroup[p]].AngleLimit;
  }
  char Mark(int k) { return editor->panels.FlagNames[k][0]; }
};

TEST_F(Surfaces, AngleLabelAndThumbFollowTheLimit) {
  struct Case {
    int angle;
    const char* text;
    int position;
  };
  const Case cases[] = {{0, "off", 0},      {1, "1\xB0", 1}, {60, "60\xB0", 60},
                        {90, "90\xB0", 90}, {91, "no", 100}, {65535, "no", 100}};
  for (const Case& c : cases) {
    Angle() = static_cast<std::uint16_t>(c.angle);
    ShowAngleLimit(*editor, true);
    EXPECT_EQ(C(kAngleLabel).text, c.text) << c.angle;
    EXPECT_EQ(C(kPanelScrollBar).scroll_position, c.position) << c.angle;
  }
}

TEST_F(Surfaces, AngleScrollStepsWrapAndTheThumbDragWaitsForTheRelease) {
  Angle() = 0;
  EXPECT_EQ(Panel(kPanelScrollBar, kScrollLineLeft), 1);
  EXPECT_EQ(Angle(), 65535);  // no limit, not a negative angle
  EXPECT_EQ(C(kAngleLabel).text, "no");
  Angle() = 60;
  EXPECT_EQ(Panel(kPanelScrollBar, kScrollPageRight), 1);
  EXPECT_EQ(Angle(), 70);
  editor->editing.SnapshotPending = false;
  // Dragging: the label follows at once, the normals and the undo state only on release.
  const int p = model().CurrentPart;
  model().PartFlags[p] &= ~kPartNormalsInitialised;
  EXPECT_EQ(Panel(kPanelScrollBar, kScrollThumbTrack, 30), 0);
  EXPECT_EQ(C(kAngleLabel).text, "30\xB0");
  EXPECT_FALSE(editor->editing.SnapshotPending);
  EXPECT_EQ(model().PartFlags[p] & kPartNormalsInitialised, 0u);
  EXPECT_EQ(Panel(kPanelScrollBar, kScrollThumbPosition, 30), 1);
  EXPECT_EQ(Angle(), 30);
  EXPECT_TRUE(editor->editing.SnapshotPending);
  EXPECT_NE(model().PartFlags[p] & kPartNormalsInitialised, 0u);
  EXPECT_EQ(Panel(kPanelScrollBar, 8, 0), 0);  // an unknown code changes nothing
  EXPECT_EQ(Angle(), 30);
}

TEST_F(Surfaces, MarksShowWhatTheSelectedTrianglesCarry) {
  SelectOnly({});
  SyncFlagList(*editor);
  for (int k = 0; k < kFlagCount; ++k) {
    EXPECT_EQ(Mark(k), kMarkNone) << k;
    EXPECT_FALSE(hp.controls.ItemSelected(kFlagList, k)) << k;
  }
  First()[0].Flags = 0x004 | 0x001;
  First()[1].Flags = 0x004 | 0x008;
  SelectOnly({0, 1});
  SyncFlagList(*editor);
  EXPECT_EQ(Mark(2), kMarkAll);   // both are "No Cull"
  EXPECT_EQ(Mark(0), kMarkSome);  // one is "Don't Chrome"
  EXPECT_EQ(Mark(3), kMarkSome);
  EXPECT_EQ(Mark(1), kMarkNone);
  EXPECT_TRUE(hp.controls.ItemSelected(kFlagList, 2));
  EXPECT_FALSE(hp.controls.ItemSelected(kFlagList, 0));
}

TEST_F(Surfaces, AFlagClickRewritesTheSelectionAndKeepsMixedFlags) {
  First()[0].Flags = 0x001 | 0x00800;  // Don't Chrome and a bit above the flags
  First()[1].Flags = 0x000;
  First()[2].Flags = 0x010;
  SelectOnly({0, 1});
  SyncFlagList(*editor);
  ASSERT_EQ(Mark(0), kMarkSome);
  // The user adds "No Cull" in the list: only that bit changes, the bit the list does not
  // name stays as the file had it, and the selection stays out of the word.
  hp.controls.SetItemSelected(kFlagList, 2, true);
  Send(kFlagList, kListSelectionChanged);
  const auto flags = [&](int t) { return First()[t].Flags; };
  EXPECT_EQ(flags(0), 0x001u | 0x004u | 0x800u);  // mixed flag and unknown bit kept
  EXPECT_EQ(flags(1), 0x004u);
  EXPECT_TRUE(IsSelected(First()[0]) && IsSelected(First()[1]));
  EXPECT_EQ(flags(2), 0x010u);  // not selected: untouched
  EXPECT_EQ(Mark(2), kMarkAll);
  EXPECT_EQ(Mark(0), kMarkSome);
  EXPECT_FALSE(editor->editing.SnapshotPending);  // the window took the snapshot
  EXPECT_TRUE(model().Modified);
  // Taking "No Cull" away again clears it on both.
  hp.controls.SetItemSelected(kFlagList, 2, false);
  EXPECT_EQ(Panel(kFlagList, kListSelectionChanged), 1);
  EXPECT_EQ(flags(1), 0u);
}

TEST_F(Surfaces, AFlagClickWithoutSelectionSelectsTheTrianglesThatCarryIt) {
  for (int t = 0; t < Count(); ++t) First()[t].Flags = 0;
  First()[3].Flags = 0x004;
  First()[5].Flags = 0x004 | 0x002;
  hp.controls.SetItemSelected(kFlagList, 2, true);
  EXPECT_EQ(Panel(kFlagList, kListSelectionChanged), 1);
  for (int t = 0; t < Count(); ++t)
    EXPECT_EQ((First()[t].Marks & kMarkSelected) != 0, t == 3 || t == 5) << t;
  EXPECT_EQ(Mark(2), kMarkAll);
  EXPECT_EQ(Mark(1), kMarkSome);
  // No triangle carries "Broken Window": nothing changes and nothing is redrawn.
  SelectOnly({});
  hp.controls.SetItemSelected(kFlagList, -1, false);
  hp.controls.SetItemSelected(kFlagList, 10, true);
  EXPECT_EQ(Panel(kFlagList, kListSelectionChanged), 0);
  for (int t = 0; t < Count(); ++t) EXPECT_EQ(First()[t].Marks & kMarkSelected, 0u);
}

TEST_F(Surfaces, GroupButtonsMakeFillEmptyAndDeleteGroups) {
  const int p = model().CurrentPart;
  const int before = model().GroupCount[p];
  SelectOnly({0, 1, 2});
  Send(kButtonNewGroup);
  ASSERT_EQ(model().GroupCount[p], before + 1);
  EXPECT_EQ(model().CurrentGroup[p], before);
  ASSERT_EQ(hp.controls.ItemCount(kGroupList), before + 1);
  EXPECT_EQ(C(kGroupList).items.back(), "Group " + std::to_string(before));
  EXPECT_EQ(hp.controls.CurrentItem(kGroupList), before);
  const std::uint16_t id = model().SmoothingGroups[p][before].GroupId;
  EXPECT_EQ(First()[1].SmoothingWord & kGroupIdMask, id);
  // Extend it by triangle 4, then take triangle 0 out again.
  SelectOnly({4});
  Send(kButtonAddToGroup);
  EXPECT_EQ(First()[4].SmoothingWord & kGroupIdMask, id);
  SelectOnly({0});
  Send(kButtonRemoveFromGroup);
  EXPECT_EQ(First()[0].SmoothingWord, 0);
  // Deleting it ungroups its triangles and shortens the list.
  Send(kButtonDeleteGroup);
  EXPECT_EQ(model().GroupCount[p], before);
  EXPECT_EQ(First()[4].SmoothingWord & kGroupIdMask, 0);
  EXPECT_EQ(hp.controls.ItemCount(kGroupList), before);
}

TEST_F(Surfaces, GroupButtonsNeedAGroup) {
  const int p = model().CurrentPart;
  model().CurrentGroup[p] = 0;
  SelectOnly({0});
  hp.messages.shown.clear();
  EXPECT_EQ(Panel(kButtonAddToGroup), 0);
  EXPECT_EQ(Panel(kButtonDeleteGroup), 0);
  EXPECT_EQ(Panel(kButtonRemoveFromGroup), 0);
  EXPECT_TRUE(hp.messages.shown.empty());
  EXPECT_EQ(Panel(kButtonSmoothBorders), 0);
  EXPECT_EQ(Panel(kButtonHardBorders), 0);
  ASSERT_EQ(hp.messages.shown.size(), 2u);
  EXPECT_EQ(hp.messages.shown[0], "Message: No group selected!");
  SelectOnly({});
  EXPECT_EQ(Panel(kButtonNewGroup), 0);  // nothing selected
}

TEST_F(Surfaces, AFullGroupTableAddsNoListEntry) {
  const int p = model().CurrentPart;
  for (int g = model().GroupCount[p]; g < kMaxSmoothingGroups; ++g)
    model().SmoothingGroups[p][g] = {static_cast<std::uint16_t>(0x100 + 8 * g), 60};
  model().GroupCount[p] = kMaxSmoothingGroups;
  RefillGroupList(*editor);
  ASSERT_EQ(hp.controls.ItemCount(kGroupList), kMaxSmoothingGroups);
  SelectOnly({0});
  editor->editing.SnapshotPending = false;
  EXPECT_EQ(Panel(kButtonNewGroup), 0);
  EXPECT_EQ(hp.controls.ItemCount(kGroupList), kMaxSmoothingGroups);
  EXPECT_FALSE(editor->editing.SnapshotPending);
}

TEST_F(Surfaces, GroupListClicksChooseAndDoubleClicksSelect) {
  const int p = model().CurrentPart;
  ASSERT_GE(model().GroupCount[p], 2);  // the sample's body has two groups
  hp.controls.SetCurrentItem(kGroupList, 1);
  EXPECT_EQ(Panel(kGroupList, kListSelectionChanged), 1);
  EXPECT_EQ(model().CurrentGroup[p], 1);
  EXPECT_EQ(C(kAngleLabel).text, std::to_string(Angle()) + "\xB0");
  SelectOnly({});
  EXPECT_EQ(Panel(kGroupList, kListDoubleClick), 1);
  const std::uint16_t id = model().SmoothingGroups[p][1].GroupId;
  int selected = 0;
  for (int t = 0; t < Count(); ++t) {
    const bool in = (First()[t].SmoothingWord & kGroupIdMask) == id;
    EXPECT_EQ((First()[t].Marks & kMarkSelected) != 0, in) << t;
    selected += in;
  }
  EXPECT_GT(selected, 0);
}

TEST_F(Surfaces, DriverBoxMarksTheCornersAndShowsMixedSelections) {
  Mode(kModeParts);
  ChoosePart(5);  // ":OD"
  Mode(kModeSurfaces);
  ASSERT_NE(model().PartFlags[5] & kDriverPartMark, 0u);
  EXPECT_TRUE(C(kDriverMovementBox).shown);
  EXPECT_EQ(C(kFlagList).bounds.bottom - C(kFlagList).bounds.top, 84);
  SelectOnly({0, 1});
  hp.controls.SetCheck(kDriverMovementBox, kCheckClear);
  Send(kDriverMovementBox);  // cleared becomes set: the corners follow the driver
  EXPECT_EQ(hp.controls.Check(kDriverMovementBox), kCheckSet);
  const int base = model().Header.PartFirstVertex[5];
  for (int t : {0, 1})
    for (int k = 0; k < 3; ++k) EXPECT_EQ(model().VertexAnimFlags[base + First()[t].Corners[k]], 0);
  Send(kDriverMovementBox);  // set becomes cleared: they stay
  EXPECT_EQ(hp.controls.Check(kDriverMovementBox), kCheckClear);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(model().VertexAnimFlags[base + First()[0].Corners[k]], 4);
  // One triangle following, one staying: the box shows both.
  SelectOnly({0});
  hp.controls.SetCheck(kDriverMovementBox, kCheckClear);
  Send(kDriverMovementBox);
  for (int t = 0; t < Count(); ++t)
    if (t != 0) {
      bool shares = false;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) shares |= First()[t].Corners[a] == First()[0].Corners[b];
      if (!shares) {
        SelectOnly({0, t});
        break;
      }
    }
  SyncFlagList(*editor);
  EXPECT_EQ(hp.controls.Check(kDriverMovementBox), kCheckMixed);
  SelectOnly({});
  EXPECT_EQ(Panel(kDriverMovementBox), 0);  // nothing selected: nothing happens
  // Leaving Surfaces hides the box whatever the part.
  Mode(kModeParts);
  EXPECT_FALSE(C(kDriverMovementBox).shown);
  EXPECT_FALSE(C(kTestButton).shown);
}

// The three triangle operations do nothing without a current part.
TEST_F(Surfaces, TriangleOperationsWithoutAPartDoNothing) {
  const ModelArray<std::int32_t> anim = model().VertexAnimFlags;
  std::vector<std::uint32_t> flags;
  for (const Triangle& t : model().Triangles) flags.push_back(t.Flags);
  for (int part : {-1, model().PartCount(), 1 << 20}) {
    SCOPED_TRACE(part);
    model().CurrentPart = part;
    EXPECT_EQ(SetDriverMarks(*editor, 1), 0);
    EXPECT_EQ(SetDriverMarks(*editor, 0), 0);
    EXPECT_EQ(ApplyFlagList(*editor), 0);
    EXPECT_EQ(SelectTrianglesByFlags(*editor, 0x7FF), 0);
  }
  EXPECT_EQ(model().VertexAnimFlags, anim);
  for (std::size_t t = 0; t < flags.size(); ++t) EXPECT_EQ(model().Triangles[t].Flags, flags[t]);
}

TEST_F(Surfaces, TestTwiceRestoresTheDriverPartExactly) {
  ChoosePart(5);
  Mode(kModeSurfaces);
  const int base = model().Header.PartFirstVertex[5];
  const int n = model().Header.PartVertexCount[5];
  const std::vector<Vector3> before(model().Vertices.begin() + base,
                                    model().Vertices.begin() + base + n);
  EXPECT_EQ(Panel(kTestButton), 0);
  EXPECT_NE(editor->view.AnimationFlags & kDriverMovement, 0u);
  EXPECT_EQ(editor->view.ZoomStep, 16.0f);
  for (int step = 0; step < 7; ++step) IdleStep(*editor);
  bool moved = false;
  for (int v = 0; v < n; ++v) moved |= model().Vertices[base + v].x != before[v].x;
  EXPECT_TRUE(moved);
  EXPECT_EQ(Panel(kTestButton), 1);
  EXPECT_EQ(editor->view.AnimationFlags, 0u);
  for (int v = 0; v < n; ++v) {
    EXPECT_EQ(model().Vertices[base + v].x, before[v].x) << v;
    EXPECT_EQ(model().Vertices[base + v].y, before[v].y) << v;
    EXPECT_EQ(model().Vertices[base + v].z, before[v].z) << v;
  }
}

// End and a click in the view stop the driver test: the part is put back and the picture
// shows it at rest, not the last swung frame (a click that picks nothing draws nothing else).
TEST_F(Surfaces, StoppingTheDriverTestShowsThePartAtRest) {
  ChoosePart(5);
  Mode(kModeSurfaces);
  TransformAndRender(*editor);
  const auto atRest = editor->view.Buffers.Frame.Pixels;
  const int base = model().Header.PartFirstVertex[5];
  const int n = model().Header.PartVertexCount[5];
  const std::vector<Vector3> before(model().Vertices.begin() + base,
                                    model().Vertices.begin() + base + n);
  for (const char* how : {"End", "click"}) {
    SCOPED_TRACE(how);
    ASSERT_EQ(Panel(kTestButton), 0);
    for (int step = 0; step < 5; ++step) IdleStep(*editor);
    ASSERT_NE(editor->view.DriverAngle, 0);
    ASSERT_TRUE(editor->view.Buffers.Frame.Pixels != atRest);  // the swung frame is shown
    if (std::string(how) == "End") {
      OnCommand(*editor, kCommandEnd, 0, false);
    } else {
      // The pick tool in the view's top-left corner, far from the driver.
      editor->view.SurfaceTool = kToolPick;
      OnMouseDown(*editor, 1, 0, 192 + 2, 48 + 2);
      OnMouseUp(*editor, 1, 0, 192 + 2, 48 + 2);
    }
    EXPECT_EQ(editor->view.AnimationFlags, 0u);
    for (int v = 0; v < n; ++v) EXPECT_EQ(model().Vertices[base + v].x, before[v].x) << v;
    EXPECT_TRUE(editor->view.Buffers.Frame.Pixels == atRest);
  }
}

// The commands that weld the part again end a running driver test first: the swung pose
// would be welded, and putting the resting copy back over vertices in their new order would
// scramble the part. Welding never moves a triangle's corners.
TEST_F(Surfaces, WeldingCommandsEndTheDriverTestFirst) {
  ChoosePart(5);
  Mode(kModeSurfaces);
  struct Case {
    const char* what;
    int id, code, position;
  };
  for (const Case& c : {Case{"no limit", kPanelScrollBar, kScrollThumbPosition, 100},
                        Case{"angle step", kPanelScrollBar, kScrollLineLeft, 0},
                        Case{"new group", kButtonNewGroup, 0, 0}}) {
    SCOPED_TRACE(c.what);
    const auto corners = [&] {
      std::vector<Vector3> out;
      const int base = model().Header.PartFirstVertex[5];
      for (int t = 0; t < Count(); ++t)
        for (int k = 0; k < 3; ++k) out.push_back(model().Vertices[base + First()[t].Corners[k]]);
      return out;
    };
    const std::vector<Vector3> before = corners();
    SelectOnly({0, 1});
    ASSERT_EQ(Panel(kTestButton), 0);
    for (int step = 0; step < 5; ++step) IdleStep(*editor);
    ASSERT_NE(editor->view.DriverAngle, 0);
    EXPECT_EQ(Panel(c.id, c.code, c.position), 1);
    EXPECT_EQ(editor->view.AnimationFlags & kDriverMovement, 0u);
    if (editor->view.AnimationFlags & kDriverMovement) Panel(kTestButton);
    const std::vector<Vector3> after = corners();
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (std::size_t k = 0; k < after.size(); ++k)
      moved += std::abs(after[k].x - before[k].x) + std::abs(after[k].y - before[k].y) +
                   std::abs(after[k].z - before[k].z) >
               1e-5f;
    EXPECT_EQ(moved, 0);
  }
}

TEST_F(Surfaces, ToolButtonsPushExactlyOne) {
  for (int t = 0; t < 5; ++t) {
    EXPECT_EQ(Panel(kButtonTool0 + t), 0);
    EXPECT_EQ(editor->view.SurfaceTool, t);
    for (int u = 0; u < 5; ++u)
      EXPECT_EQ(ButtonState(*editor, kButtonTool0 + u), u == t ? kButtonPushed : kButtonNormal);
  }
}

}  // namespace
}  // namespace vornelle::paneltest
