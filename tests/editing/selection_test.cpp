// Picking, rectangle selection, the part list, cursors, the item marker and the painters.
#include "editing/selection.h"

#include <gtest/gtest.h>

#include "editing/geometry.h"
#include "fixture.h"

namespace vornelle {
namespace {

// A part of `n` triangles whose screen points are set directly, each triangle in the
// DrawList in index order (so a later triangle counts as nearer).
struct PickFixture {
  CarModel model;
  View3D view;
  Light light;

  explicit PickFixture(const std::vector<std::array<ScreenPoint, 3>>& screen, int otherParts = 0) {
    std::vector<test::PartSpec> parts;
    for (int o = 0; o < otherParts; ++o) parts.push_back(Part(screen.size()));
    parts.push_back(Part(screen.size()));
    test::BuildModel(model, parts);
    model.PartFlags[0] &= ~kPartCurrent;
    model.CurrentPart = otherParts;
    model.PartFlags[otherParts] |= kPartCurrent;
    // Every part's triangles get the same screen triangles; all go into the DrawList, the
    // current part's last.
    for (int p = 0; p <= otherParts; ++p) {
      const int T = model.Header.PartFirstTriangle[p];
      for (std::size_t i = 0; i < screen.size(); ++i)
        for (int c = 0; c < 3; ++c)
          model
              .ScreenPoints[model.Triangles[T + i].VertexBase + model.Triangles[T + i].Corners[c]] =
              screen[i][c];
    }
    model.DrawListCount = 0;
    for (std::uint32_t t = 0; t < model.Header.TriangleCount; ++t)
      model.DrawList[model.DrawListCount++] = {-10.0f - static_cast<float>(t), t};
    view.Buffers.Rect.Width = 400;
    view.Buffers.Rect.Height = 300;
    view.EditMode = kModeSurfaces;
  }
  static test::PartSpec Part(std::size_t n) {
    std::vector<std::array<Vector3, 3>> t;
    for (std::size_t i = 0; i < n; ++i)
      t.push_back({Vector3{10.0f * static_cast<float>(i), 0, 0},
                   Vector3{10.0f * static_cast<float>(i) + 1, 0, 0},
                   Vector3{10.0f * static_cast<float>(i), 1, 0}});
    return test::Soup(t);
  }
  Triangle& Current(int i) {
    return model.Triangles[model.Header.PartFirstTriangle[model.CurrentPart] + i];
  }
  bool Selected(int i) { return (Current(i).Marks & kMarkSelected) != 0; }
};

// Two triangles sharing the edge from (10, 0) to (0, 10), and a zero-area one.
const std::vector<std::array<ScreenPoint, 3>> kTwoAndFlat = {
    {{{0, 0}, {10, 0}, {0, 10}}},
    {{{10, 0}, {10, 10}, {0, 10}}},
    {{{20, 20}, {30, 30}, {40, 40}}},
};

TEST(PickTriangle, HitsMissesAndTheNearerOfTwo) {
  struct Case {
    int x, y, keys;
    int result;
    int selected;  // triangle selected afterwards, -1 for none
  } cases[] = {
      {2, 2, kKeyLeft, 1, 0},
      {8, 8, kKeyLeft, 1, 1},
      {5, 5, kKeyLeft, 1, 1},  // exactly on the shared edge: the later (nearer) entry
      {0, 0, kKeyLeft, 1, 0},  // a corner counts as inside
      {10, 10, kKeyLeft, 1, 1},
      {30, 30, kKeyLeft, 0, -1},  // only the zero-area triangle lies there
      {50, 5, kKeyLeft, 0, -1},   // nothing
  };
  for (const Case& c : cases) {
    PickFixture f(kTwoAndFlat);
    EXPECT_EQ(PickTriangle(f.model, c.x, c.y, c.keys), c.result) << c.x << "," << c.y;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Selected(i), i == c.selected) << c.x << "," << c.y;
  }
}

TEST(PickTriangle, LeftSelectsOnceRightUnselectsOtherPartsAreSkipped) {
  PickFixture f(kTwoAndFlat, 1);
  EXPECT_EQ(PickTriangle(f.model, 2, 2, kKeyLeft), 1);
  EXPECT_TRUE(f.Selected(0));
  EXPECT_EQ(PickTriangle(f.model, 2, 2, kKeyLeft), 0);  // already selected
  EXPECT_EQ(PickTriangle(f.model, 2, 2, kKeyRight), 1);
  EXPECT_FALSE(f.Selected(0));
  EXPECT_EQ(PickTriangle(f.model, 2, 2, kKeyRight), 1);
  // The other part's triangles under the same point were never touched.
  for (int t = 0; t < 3; ++t) EXPECT_EQ(f.model.Triangles[t].Marks & kMarkSelected, 0u);
}

TEST(PickTriangle, CtrlChoosesTheGroupOnly) {
  PickFixture f(kTwoAndFlat);
  f.model.GroupCount[0] = 2;
  f.model.SmoothingGroups[0][1] = {16, 60};
  f.Current(0).SmoothingWord = 16 | kSmoothAcross;
  f.Current(1).SmoothingWord = 24;  // no row has id 24
  EXPECT_EQ(PickTriangle(f.model, 2, 2, kKeyLeft | kKeyCtrl), 0);
  EXPECT_EQ(f.model.CurrentGroup[0], 1);
  EXPECT_FALSE(f.Selected(0));
  EXPECT_EQ(PickTriangle(f.model, 8, 8, kKeyLeft | kKeyCtrl), 0);
  EXPECT_EQ(f.model.CurrentGroup[0], 0);  // "Base"
}

TEST(RectangleSelect, PressDragReleaseAndTheMarks) {
  // Triangle 0 near the origin, triangle 1 straddling x = 50, triangle 2 far away.
  const std::vector<std::array<ScreenPoint, 3>> screen = {
      {{{10, 10}, {20, 10}, {10, 20}}},
      {{{40, 10}, {60, 10}, {40, 20}}},
      {{{200, 200}, {210, 200}, {200, 210}}},
  };
  struct Case {
    int tool;
    std::vector<bool> selected;
  } cases[] = {{1, {true, false, false}}, {2, {true, true, false}}};
  for (const Case& c : cases) {
    PickFixture f(screen);
    f.view.SurfaceTool = c.tool;
    EXPECT_EQ(RectangleSelect(f.model, f.view, 5, 5, kKeyLeft, RectanglePhase::Press), 0);
    EXPECT_EQ(f.view.Drag.x0, 5);
    EXPECT_EQ(RectangleSelect(f.model, f.view, 50, 30, kKeyLeft, RectanglePhase::Drag), 1);
    EXPECT_EQ(f.model.DrawList[0].key, 1.0f);  // inside: marked
    EXPECT_EQ(f.model.DrawList[2].key, 0.0f);  // outside and unselected
    // Strictly horizontal or vertical moves after the first update are ignored.
    EXPECT_EQ(RectangleSelect(f.model, f.view, 70, 30, kKeyLeft, RectanglePhase::Drag), 0);
    EXPECT_EQ(RectangleSelect(f.model, f.view, 50, 90, kKeyLeft, RectanglePhase::Drag), 0);
    EXPECT_EQ(f.view.Drag.x1, 50);
    EXPECT_EQ(RectangleSelect(f.model, f.view, 50, 30, kKeyLeft, RectanglePhase::Release), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Selected(i), c.selected[i]) << "tool " << c.tool;
    EXPECT_EQ(f.view.Drag.x0, 0);
    EXPECT_EQ(f.view.Drag.x1, 0);
    EXPECT_EQ(f.view.Drag.y1, 0);
  }
}

TEST(RectangleSelect, RightRectanglesOnlyRemoveAndAReleaseAloneStartsAtTheOrigin) {
  const std::vector<std::array<ScreenPoint, 3>> screen = {
      {{{10, 10}, {20, 10}, {10, 20}}},
      {{{40, 10}, {60, 10}, {40, 20}}},
  };
  PickFixture f(screen);
  f.view.SurfaceTool = 1;
  // A right rectangle over unselected triangles changes nothing.
  RectangleSelect(f.model, f.view, 0, 0, kKeyRight, RectanglePhase::Press);
  RectangleSelect(f.model, f.view, 100, 100, kKeyRight, RectanglePhase::Drag);
  RectangleSelect(f.model, f.view, 100, 100, kKeyRight, RectanglePhase::Release);
  EXPECT_FALSE(f.Selected(0));
  EXPECT_FALSE(f.Selected(1));
  // Both selected; a right rectangle around triangle 0 removes only it.
  f.Current(0).Marks |= kMarkSelected;
  f.Current(1).Marks |= kMarkSelected;
  RectangleSelect(f.model, f.view, 0, 0, kKeyRight, RectanglePhase::Press);
  EXPECT_EQ(RectangleSelect(f.model, f.view, 30, 30, kKeyRight, RectanglePhase::Drag), 1);
  EXPECT_EQ(f.model.DrawList[0].key, 0.0f);
  EXPECT_EQ(RectangleSelect(f.model, f.view, 30, 30, kKeyRight, RectanglePhase::Release), 1);
  EXPECT_FALSE(f.Selected(0));
  EXPECT_TRUE(f.Selected(1));
  // A release that followed no press uses (0, 0) as the press corner.
  for (std::uint32_t i = 0; i < 2; ++i) f.model.DrawList[i].key = -5.0f;
  f.view.Drag = {};
  EXPECT_EQ(RectangleSelect(f.model, f.view, 25, 25, kKeyLeft, RectanglePhase::Release), 1);
  EXPECT_TRUE(f.Selected(0));
}

TEST(GroupSelection, SelectGroupAndDeselectAll) {
  PickFixture f(kTwoAndFlat);
  f.model.GroupCount[0] = 2;
  f.model.SmoothingGroups[0][1] = {8, 60};
  f.Current(0).SmoothingWord = 8 | kEdgePainted;
  f.Current(2).Marks |= kMarkSelected;
  f.model.CurrentGroup[0] = 1;
  SelectGroupTriangles(f.model);
  EXPECT_TRUE(f.Selected(0));
  EXPECT_FALSE(f.Selected(1));
  EXPECT_FALSE(f.Selected(2));
  f.model.CurrentGroup[0] = 0;
  SelectGroupTriangles(f.model);
  EXPECT_FALSE(f.Selected(0));
  EXPECT_TRUE(f.Selected(1));
  EXPECT_TRUE(f.Selected(2));
  DeselectAllTriangles(f.model);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(f.Selected(i));
}

struct ListFixture {
  CarModel model;
  View3D view;
  HeadlessControls controls;
  ListFixture() {
    test::BuildModel(model, {PickFixture::Part(1), PickFixture::Part(1), PickFixture::Part(1)});
    for (int p = 0; p < 3; ++p) controls.AddItem(kPartListId, "p");
    controls.SetItemSelected(kPartListId, 0, true);
    model.Header.PartPositions[2] = {1.5f, -2.25f, 1.0f / 3.0f};
    std::snprintf(model.Header.PartNames[2].data(), kNameLength, "wheel");
  }
  bool Shown(int p) const { return (model.PartFlags[p] & kPartShown) != 0; }
};

TEST(PartList, IconColumnTogglesButNeverHidesTheCurrentPart) {
  ListFixture f;
  f.controls.SetItemSelected(kPartListId, 1, true);
  EXPECT_FALSE(PartListClick(f.model, f.view, f.controls, false, 10));
  EXPECT_FALSE(f.Shown(1));
  EXPECT_FALSE(f.controls.ItemSelected(kPartListId, 1));
  EXPECT_EQ(f.model.CurrentPart, 0);
  // Clicking the current part's icon: nothing is reported selected besides it.
  EXPECT_FALSE(PartListClick(f.model, f.view, f.controls, false, 10));
  EXPECT_TRUE(f.Shown(0));
  // A double click in the icon column shows every part.
  f.model.PartFlags[2] &= ~kPartShown;
  PartListClick(f.model, f.view, f.controls, true, 10);
  EXPECT_TRUE(f.Shown(1));
  EXPECT_TRUE(f.Shown(2));
}

TEST(PartList, NameColumnSelectsAndDoubleClickShowsOnlyThatPart) {
  ListFixture f;
  f.model.PartFlags[2] &= ~kPartShown;
  f.controls.SetItemSelected(kPartListId, 2, true);
  f.view.OrbitAboutPart = 1;  // the camera is fitted to the new current part
  f.model.PartRadius[2] = 4.0f;
  f.view.Cam.Distance = 20.0f;
  EXPECT_TRUE(PartListClick(f.model, f.view, f.controls, false, 60));
  EXPECT_LT(f.view.Cam.Distance, 20.0f);
  EXPECT_EQ(f.model.CurrentPart, 2);
  EXPECT_EQ(f.model.PartFlags[2] & (kPartCurrent | kPartShown), kPartCurrent | kPartShown);
  EXPECT_FALSE(f.model.PartFlags[0] & kPartCurrent);
  EXPECT_FALSE(f.controls.ItemSelected(kPartListId, 0));
  EXPECT_TRUE(f.controls.ItemSelected(kPartListId, 2));
  EXPECT_EQ(f.controls.Text(kNameBoxId), "wheel");
  EXPECT_EQ(f.controls.Text(kValueBoxXId), "1.500");
  EXPECT_EQ(f.controls.Text(kValueBoxXId + 1), "-2.250");
  EXPECT_EQ(f.controls.Text(kValueBoxXId + 2), "-0.333");  // the file's z: memory's negated
  EXPECT_EQ(f.view.ItemMarker.Points[0].x, 1.0f);
  EXPECT_EQ(f.view.ItemMarker.Points[3].y, -1.75f);
  EXPECT_TRUE(f.Shown(0));
  PartListClick(f.model, f.view, f.controls, true, 60);
  EXPECT_FALSE(f.Shown(0));
  EXPECT_FALSE(f.Shown(1));
  EXPECT_TRUE(f.Shown(2));
}

TEST(HoverCursor, FollowsTheToolInsideAndOutsideTheView) {
  struct Case {
    int mode, tool, x, y;
    bool set;
    CursorShape shape;
  } cases[] = {
      {kModeSurfaces, 1, 300, 100, true, CursorShape::Cross},
      {kModeSurfaces, 2, 193, 49, true, CursorShape::Cross},
      {kModeSurfaces, 3, 300, 100, true, static_cast<CursorShape>(1400)},
      {kModeSurfaces, 4, 300, 100, true, static_cast<CursorShape>(1401)},
      {kModeSurfaces, 0, 300, 100, false, CursorShape::Arrow},
      {kModeSurfaces, 2, 192, 100, true, CursorShape::Arrow},
      {kModeSurfaces, 0, 100, 100, false, CursorShape::Arrow},
      {kModeParts, 3, 300, 100, false, CursorShape::Arrow},
  };
  for (const Case& c : cases) {
    View3D view;
    view.EditMode = c.mode;
    view.SurfaceTool = c.tool;
    EditingState state;
    HeadlessPointer pointer;
    pointer.shape = CursorShape::Wait;
    UpdateHoverCursor(view, state, pointer, c.x, c.y);
    EXPECT_EQ(state.LastMousePoint.x, c.x);
    EXPECT_EQ(pointer.shape, c.set ? c.shape : CursorShape::Wait) << c.tool << " " << c.x;
  }
}

TEST(ItemMarker, CrossOfHalfUnitsOrNothingWithoutAnItem) {
  CarModel model;
  View3D view;
  model.Header.DummyCount = 1;
  model.Header.DummyPositions[0] = {1, 2, 3};
  BuildCurrentItemMarker(view, model, MarkerKind::Dummy);
  const Vector3 expect[6] = {{0.5f, 2, 3}, {1.5f, 2, 3}, {1, 1.5f, 3},
                             {1, 2.5f, 3}, {1, 2, 2.5f}, {1, 2, 3.5f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(view.ItemMarker.Points[i].x, expect[i].x);
    EXPECT_EQ(view.ItemMarker.Points[i].y, expect[i].y);
    EXPECT_EQ(view.ItemMarker.Points[i].z, expect[i].z);
  }
  model.Header.DummyCount = 0;
  model.Header.DummyPositions[0] = {9, 9, 9};
  BuildCurrentItemMarker(view, model, MarkerKind::Dummy);
  BuildCurrentItemMarker(view, model, MarkerKind::Part);  // no parts either
  EXPECT_EQ(view.ItemMarker.Points[0].x, 0.5f);
}

TEST(EdgePainters, PaintGroupedTrianglesAroundTheCursor) {
  // Triangle 0 left of the cursor at (18, 2), triangle 1 right of it, triangle 2 far away.
  const std::vector<std::array<ScreenPoint, 3>> screen = {
      {{{0, 0}, {16, 0}, {0, 16}}},
      {{{22, 0}, {40, 0}, {22, 16}}},
      {{{300, 200}, {320, 200}, {300, 220}}},
  };
  PickFixture f(screen);
  f.model.GroupCount[0] = 2;
  f.model.SmoothingGroups[0][1] = {8, 60};
  f.Current(0).SmoothingWord = 8;
  f.Current(1).SmoothingWord = 0;  // ungrouped: never painted
  f.Current(2).SmoothingWord = 8;
  EXPECT_TRUE(PaintEdges(f.model, f.view, f.light, kToolPaintSmooth, 18, 2, 0.002f));
  EXPECT_EQ(f.Current(0).SmoothingWord, 8 | kEdgePainted | kSmoothAcross);
  EXPECT_EQ(f.Current(1).SmoothingWord, 0);
  EXPECT_EQ(f.Current(2).SmoothingWord, 8);
  EXPECT_TRUE(f.model.PartFlags[0] & kPartNormalsInitialised);
  // Painting the same again changes nothing.
  EXPECT_FALSE(PaintEdges(f.model, f.view, f.light, kToolPaintSmooth, 18, 2, 0.002f));
  // The hard painter clears SmoothAcross; sample points are clamped into the view, so a
  // cursor beyond its right edge still reaches triangle 2 (corner at x 399 after clamping).
  EXPECT_TRUE(PaintEdges(f.model, f.view, f.light, kToolPaintHard, 18, 2, 0.002f));
  EXPECT_EQ(f.Current(0).SmoothingWord, 8 | kEdgePainted);
  f.view.Buffers.Rect.Width = 306;
  EXPECT_TRUE(PaintEdges(f.model, f.view, f.light, kToolPaintHard, 500, 203, 0.002f));
  EXPECT_EQ(f.Current(2).SmoothingWord, 8 | kEdgePainted);
}

}  // namespace
}  // namespace vornelle
