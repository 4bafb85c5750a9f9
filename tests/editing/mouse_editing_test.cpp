// Mouse drags in the view: camera, light, parts, dummies, the Surfaces tools and the handles.
#include "editing/mouse_editing.h"

#include <gtest/gtest.h>

#include "editing/selection.h"
#include "fixture.h"

namespace vornelle {
namespace {

// A 600 x 400 view (client 792 x 448), one part of two triangles at (1, 2, 3), one dummy.
struct MouseFixture {
  // The context comes last because members are initialised in declaration order and it is built
  // from the six above. Tests change the view and the model directly and expect the drag functions
  // to see it, so the context refers to these members and a fixture must not be copied.
  CarModel model;
  View3D view;
  Light light;
  EditingState editing;
  HeadlessPointer pointer;
  HeadlessControls controls;
  MouseContext context{model, view, light, editing, pointer, controls};

  MouseFixture() {
    InitView3D(view, 1280, 1024);
    // Overrides the size set by InitView3D. The view starts at client (192, 48), so mouse points
    // are client coordinates and ScreenPoints are relative to that corner: client (212, 68) is
    // view point (20, 20).
    view.Buffers.Rect.Width = 600;
    view.Buffers.Rect.Height = 400;
    test::PartSpec part = test::Soup({{Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{0, 1, 0}},
                                      {Vector3{5, 5, 0}, Vector3{6, 5, 0}, Vector3{5, 6, 0}}});
    part.position = {1, 2, 3};
    test::BuildModel(model, {part});
    model.Header.DummyCount = 1;
    model.Header.DummyPositions[0] = {-1, 0.5f, 2};
    std::snprintf(model.Header.DummyNames[0].data(), kNameLength, "HWYN500");
  }
  // Press at `from`, one move to `to`, release there; the results of move and release.
  std::pair<int, int> Drag(int keys, Point from, Point to) {
    // The release happens where the move ended, so it adds no further distance and the whole
    // change comes from one step of `to` minus `from`.
    BeginMouseDrag(context, keys, from.x, from.y);
    const int moved = ContinueMouseDrag(context, keys, to.x, to.y);
    const int released = EndMouseDrag(context, keys, to.x, to.y);
    return {moved, released};
  }
  Vector3 PartPosition() const { return model.Header.PartPositions[0]; }
};

TEST(MouseDrag, ShiftPressIsIgnoredButTheReleaseStillPicks) {
  MouseFixture f;
  f.view.EditMode = kModeSurfaces;
  // Triangle 0 covers view point (20, 20), where the mouse goes: its long edge runs along x + y =
  // 60, and 20 + 20 lies inside. The draw list holds only this triangle, so the other one cannot
  // be picked.
  f.model.ScreenPoints[0] = {10, 10};
  f.model.ScreenPoints[1] = {50, 10};
  f.model.ScreenPoints[2] = {10, 50};
  f.model.DrawList[0] = {-5.0f, 0};
  f.model.DrawListCount = 1;
  BeginMouseDrag(f.context, kKeyLeft | kKeyShift, 212, 68);
  EXPECT_FALSE(f.editing.DragActive);
  EXPECT_FALSE(f.pointer.confined);
  EXPECT_EQ(f.model.Triangles[0].Marks & kMarkSelected, 0u);
  // The release comes without the Shift key and without an active drag, yet it still picks.
  // Picking therefore must not depend on DragActive.
  EXPECT_EQ(EndMouseDrag(f.context, kKeyLeft, 212, 68), 1);
  EXPECT_TRUE(f.model.Triangles[0].Marks & kMarkSelected);
  EXPECT_FALSE(f.editing.SnapshotPending);  // selecting is no edit
}

TEST(MouseDrag, PressOutsideTheViewStartsNothing) {
  MouseFixture f;
  // x = 192 is the left edge itself and already counts as outside, so no drag starts. The point is
  // still remembered as the last mouse position.
  BeginMouseDrag(f.context, kKeyLeft, 192, 300);
  EXPECT_FALSE(f.editing.DragActive);
  EXPECT_EQ(f.editing.LastMousePoint.x, 192);
  BeginMouseDrag(f.context, kKeyLeft, 400, 300);
  EXPECT_TRUE(f.editing.DragActive);
  EXPECT_TRUE(f.pointer.confined);
  // The confinement is the view in client coordinates: 192 + 600 = 792 and 48 + 400 = 448. It has
  // to be lifted again on release.
  EXPECT_EQ(f.pointer.confinement.left, 192);
  EXPECT_EQ(f.pointer.confinement.top, 48);
  EXPECT_EQ(f.pointer.confinement.right, 792);
  EXPECT_EQ(f.pointer.confinement.bottom, 448);
  EndMouseDrag(f.context, kKeyLeft, 400, 300);
  EXPECT_FALSE(f.pointer.confined);
  EXPECT_FALSE(f.editing.DragActive);
}

TEST(MouseDrag, CameraPanOrbitLightAndZoom) {
  MouseFixture f;
  f.view.CameraSubMode = kSubModePan;
  // The move is +10, -5 pixels at 0.02 per pixel. Screen y grows downwards, so moving up by 5
  // raises PanY by 0.1.
  EXPECT_EQ(f.Drag(kKeyLeft, {400, 300}, {410, 295}).first, 2);
  EXPECT_FLOAT_EQ(f.view.Cam.PanX, 0.2f);
  EXPECT_FLOAT_EQ(f.view.Cam.PanY, 0.1f);

  // Orbiting by more than a full turn in one step stays inside 0..1439.
  f.view.CameraSubMode = kSubModeTurnCamera;
  f.view.Cam.Azimuth = 1400;
  f.view.Cam.Elevation = 10;
  BeginMouseDrag(f.context, kKeyLeft, 200, 440);
  EXPECT_EQ(ContinueMouseDrag(f.context, kKeyLeft, 790, 60), 2);  // +590, -380
  // 1400 + 590 = 1990 wraps to 550, and 10 - 380 = -370 wraps to 1070. The C++ remainder of a
  // negative number is negative, so the elevation needs the added turn to get back into range.
  EXPECT_EQ(f.view.Cam.Azimuth, (1400 + 590) % 1440);
  EXPECT_EQ(f.view.Cam.Elevation, 10 - 380 + 1440);
  // Each pair of moves goes back and forth, wrapping in both directions: the azimuth goes 550 -
  // 590 = -40, hence 1400, and then returns to 550.
  for (int i = 0; i < 5; ++i) {
    ContinueMouseDrag(f.context, kKeyLeft, 200, 440);
    ContinueMouseDrag(f.context, kKeyLeft, 790, 60);
  }
  EXPECT_GE(f.view.Cam.Azimuth, 0);
  EXPECT_LT(f.view.Cam.Azimuth, 1440);
  EXPECT_GE(f.view.Cam.Elevation, 0);
  EXPECT_LT(f.view.Cam.Elevation, 1440);
  // The stored direction has to be refreshed whenever the angles change. Exact equality is
  // expected because the same sine table and the same wrapped angles go into both results.
  const auto d = DirectionFromAngles(f.view.Sine, f.view.Cam.Elevation, f.view.Cam.Azimuth,
                                     f.view.Cam.Distance);
  EXPECT_EQ(f.view.Cam.Direction, d);
  EndMouseDrag(f.context, kKeyLeft, 790, 60);

  f.view.CameraSubMode = kSubModeTurnLight;
  // Set by hand so that the drag has something to clear: turning the light makes the stored
  // intensities stale. The vertical sense is opposite to the camera's, as moving down by 10 lowers
  // the light's elevation from 100 to 90.
  f.light.IntensitiesValid = true;
  f.light.Azimuth = 100;
  f.light.Elevation = 100;
  f.Drag(kKeyLeft, {400, 300}, {420, 310});
  EXPECT_EQ(f.light.Azimuth, 120);
  EXPECT_EQ(f.light.Elevation, 90);
  EXPECT_FALSE(f.light.IntensitiesValid);

  // Zoom with the right button stops at the limits.
  f.view.Cam.Distance = 1.0f;
  EXPECT_EQ(f.Drag(kKeyRight, {400, 400}, {400, 60}).first, 2);
  EXPECT_EQ(f.view.Cam.Distance, 0.5f);
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  EXPECT_EQ(f.view.Cam.Distance, 50.0f);
  // A parallel view zooms by its scale instead of the distance, by 2 per pixel and in the opposite
  // sense. One drag down takes 10 below the minimum of 1; going up, the first drag gives 761 and
  // the second stops at 1000. The slot is stored in both the view and the camera, and the two are
  // set together.
  f.view.ViewSlot = f.view.Cam.ViewSlot = 3;
  f.view.Cam.ParallelScale = 10.0f;
  f.Drag(kKeyRight, {400, 60}, {400, 440});
  EXPECT_EQ(f.view.Cam.ParallelScale, 1.0f);
  f.Drag(kKeyRight, {400, 440}, {400, 60});
  f.Drag(kKeyRight, {400, 440}, {400, 60});
  EXPECT_EQ(f.view.Cam.ParallelScale, 1000.0f);
  EXPECT_FALSE(f.editing.SnapshotPending);
}

// Slot 0 moves 0.01 per pixel whatever the scale, so 10 and 5 pixels give 0.1 and 0.05. Slots 1 to
// 6 divide by the scale: 10 / 10 = 1 and 5 / 10 = 0.5. The slot decides which axis, and which
// sign, the horizontal move drives; slots 3 and 6 send the vertical move to z. Slot 7 moves
// nothing.
TEST(MovePointByScreenDelta, EveryViewAndDisabledAxes) {
  struct Case {
    int slot;
    Vector3 expect;
  } cases[] = {
      {0, {10.1f, 19.95f, 30}}, {1, {9, 19.5f, 30}},  {2, {10, 19.5f, 31}}, {3, {9, 20, 29.5f}},
      {4, {11, 19.5f, 30}},     {5, {10, 19.5f, 29}}, {6, {11, 20, 29.5f}}, {7, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    Vector3 p{10, 20, 30};
    MovePointByScreenDelta(p, 10, 5, c.slot, 10.0f, AxisSwitches{});
    EXPECT_FLOAT_EQ(p.x, c.expect.x) << c.slot;
    EXPECT_FLOAT_EQ(p.y, c.expect.y) << c.slot;
    EXPECT_FLOAT_EQ(p.z, c.expect.z) << c.slot;
  }
  AxisSwitches onlyY;
  onlyY.X = onlyY.Z = 0;
  Vector3 p{10, 20, 30};
  // Slot 2 maps the horizontal move to z and the vertical one to y, so with only Y enabled the z
  // part is dropped and y still moves.
  MovePointByScreenDelta(p, 10, 5, 2, 10.0f, onlyY);
  EXPECT_FLOAT_EQ(p.z, 30);
  EXPECT_FLOAT_EQ(p.y, 19.5f);
  // A parallel view whose scale was never set moves nothing instead of going infinite.
  MovePointByScreenDelta(p, 10, 5, 1, 0.0f, AxisSwitches{});
  // Slot 1 drives x with the horizontal move, so this is where a division by the zero scale would
  // show. The previous call left x at its starting value.
  EXPECT_FLOAT_EQ(p.x, 10);
}

TEST(MouseDrag, PartsModeMovesThePartAndShowsItsPosition) {
  MouseFixture f;
  f.view.EditMode = kModeParts;
  // 100 pixels right and 50 up at 0.01 per pixel add 1.0 to x and 0.5 to y, starting from (1, 2,
  // 3).
  EXPECT_EQ(f.Drag(kKeyLeft, {400, 300}, {500, 250}).first, 2);
  EXPECT_FLOAT_EQ(f.PartPosition().x, 2.0f);
  EXPECT_FLOAT_EQ(f.PartPosition().y, 2.5f);
  EXPECT_EQ(f.controls.Text(kValueBoxXId), "2.000");
  EXPECT_EQ(f.controls.Text(kValueBoxXId + 1), "2.500");
  // The marker follows the part during the drag; this point lies half a unit beyond the origin,
  // 2.0 + 0.5.
  EXPECT_EQ(f.view.ItemMarker.Points[1].x, 2.5f);
  EXPECT_TRUE(f.editing.SnapshotPending);
  EXPECT_EQ(f.model.Vertices[1].x, 1.0f);  // the geometry moves with its origin

  // With X disabled a purely horizontal drag changes nothing but is still an edit.
  f.editing.SnapshotPending = false;
  f.editing.AxisEnabled.X = 0;
  f.Drag(kKeyLeft, {400, 300}, {450, 300});
  EXPECT_FLOAT_EQ(f.PartPosition().x, 2.0f);
  EXPECT_TRUE(f.editing.SnapshotPending);

  // The right button moves z in the free camera, only while Z is enabled.
  f.Drag(kKeyRight, {400, 300}, {400, 350});
  EXPECT_FLOAT_EQ(f.PartPosition().z, 3.5f);
  EXPECT_EQ(f.controls.Text(kValueBoxXId + 2), "-3.500");  // the box shows the file's z
  f.editing.AxisEnabled.Z = 0;
  // With Z disabled the move still returns 2, so the result does not tell whether the position
  // changed.
  EXPECT_EQ(f.Drag(kKeyRight, {400, 300}, {400, 350}).first, 2);
  EXPECT_FLOAT_EQ(f.PartPosition().z, 3.5f);

  // In a parallel view the right button zooms instead.
  f.editing.AxisEnabled.Z = 1;
  f.view.ViewSlot = f.view.Cam.ViewSlot = 1;
  f.view.Cam.ParallelScale = 100.0f;
  // 10 pixels down at 2 per pixel take the scale from 100 to 80, while the part's z stays as it
  // was.
  f.Drag(kKeyRight, {400, 300}, {400, 310});
  EXPECT_FLOAT_EQ(f.PartPosition().z, 3.5f);
  EXPECT_FLOAT_EQ(f.view.Cam.ParallelScale, 80.0f);
}

TEST(MouseDrag, MoveOriginOnlyKeepsTheGeometryInTheCar) {
  MouseFixture f;
  f.view.EditMode = kModeParts;
  f.editing.MoveOriginOnly = 1;
  // The vertex's place in the car is its own coordinates plus the part position: (6, 5, 0) + (1,
  // 2, 3) = (7, 7, 3). It is taken before the drags because they rewrite both terms.
  const Vector3 car{f.model.Vertices[4].x + 1, f.model.Vertices[4].y + 2,
                    f.model.Vertices[4].z + 3};
  f.Drag(kKeyLeft, {400, 300}, {450, 200});
  f.Drag(kKeyRight, {400, 300}, {400, 200});
  const Vector3 o = f.PartPosition();
  EXPECT_FLOAT_EQ(o.x, 1.5f);
  EXPECT_FLOAT_EQ(o.y, 3.0f);
  EXPECT_FLOAT_EQ(o.z, 2.0f);
  // The origin moved by (0.5, 1, -1), so the vertex must move by the opposite amount, to (5.5, 4,
  // 1), for the sum to stay at (7, 7, 3). The tolerance allows for rounding in the two
  // conversions.
  EXPECT_NEAR(f.model.Vertices[4].x + o.x, car.x, 1e-5);
  EXPECT_NEAR(f.model.Vertices[4].y + o.y, car.y, 1e-5);
  EXPECT_NEAR(f.model.Vertices[4].z + o.z, car.z, 1e-5);
  EXPECT_FALSE(f.model.PartFlags[0] & kPartInCarCoordinates);
}

TEST(MouseDrag, DummiesModeMovesTheCurrentDummy) {
  MouseFixture f;
  f.view.EditMode = kModeDummies;
  // 100 pixels left and 100 down turn (-1, 0.5) into (-2, -0.5), at the same rate as for parts.
  EXPECT_EQ(f.Drag(kKeyLeft, {400, 300}, {300, 400}).first, 2);
  EXPECT_FLOAT_EQ(f.model.Header.DummyPositions[0].x, -2.0f);
  EXPECT_FLOAT_EQ(f.model.Header.DummyPositions[0].y, -0.5f);
  EXPECT_EQ(f.controls.Text(kValueBoxXId), "-2.000");
  EXPECT_EQ(f.view.ItemMarker.Points[0].x, -2.5f);
  EXPECT_GT(f.view.DummyMarkers[0].SegmentCount, 0);  // the marker follows the dummy
  EXPECT_TRUE(f.editing.SnapshotPending);
  f.Drag(kKeyRight, {400, 300}, {400, 200});
  EXPECT_FLOAT_EQ(f.model.Header.DummyPositions[0].z, 1.0f);
  // No dummy left: the drag does nothing to the model.
  f.model.Header.DummyCount = 0;
  f.editing.SnapshotPending = false;
  f.Drag(kKeyLeft, {400, 300}, {300, 400});
  EXPECT_FALSE(f.editing.SnapshotPending);
  EXPECT_FLOAT_EQ(f.model.Header.DummyPositions[0].x, -2.0f);
}

TEST(MouseDrag, HandlesWorkInEveryModeWithThePointerParkedAndHidden) {
  for (int mode : {kModeColors, kModeSurfaces, kModeParts}) {
    MouseFixture f;
    f.view.EditMode = mode;
    // The pointer's own position is separate from the coordinates passed to the drag functions. It
    // is what the release has to restore after the pointer was parked in the view's centre, (492,
    // 248).
    f.pointer.position = {760, 60};
    // Pan handle: x >= 600 + 144 and y <= 72.
    BeginMouseDrag(f.context, kKeyLeft, 760, 60);
    EXPECT_EQ(f.editing.HandleDrag, 1);
    EXPECT_FALSE(f.pointer.visible);
    EXPECT_EQ(f.pointer.position.x, 192 + 300);
    EXPECT_EQ(f.pointer.position.y, 48 + 200);
    EXPECT_EQ(ContinueMouseDrag(f.context, kKeyLeft, 502, 248), 2);
    EXPECT_FLOAT_EQ(f.view.Cam.PanX, 0.2f);
    EXPECT_EQ(f.pointer.position.x, 492);  // parked again
    // The same coordinates give another 10 pixels because the pointer was put back to the centre
    // after the first step. Measured from the last point, the move would be zero.
    EXPECT_EQ(ContinueMouseDrag(f.context, kKeyLeft, 502, 248), 2);
    EXPECT_FLOAT_EQ(f.view.Cam.PanX, 0.4f);  // each step measured from the centre
    EXPECT_EQ(EndMouseDrag(f.context, kKeyLeft, 492, 248), 0);
    EXPECT_TRUE(f.pointer.visible);
    EXPECT_EQ(f.pointer.position.x, 760);
    EXPECT_EQ(f.pointer.position.y, 60);
    EXPECT_EQ(f.editing.HandleDrag, 0);
    EXPECT_EQ(f.PartPosition().x, 1.0f);

    // Orbit handle and the right button's zoom on a handle.
    BeginMouseDrag(f.context, kKeyLeft, 770, 60);
    EXPECT_EQ(f.editing.HandleDrag, 2);
    const int azimuth = f.view.Cam.Azimuth;
    ContinueMouseDrag(f.context, kKeyLeft, 502, 248);
    EXPECT_EQ(f.view.Cam.Azimuth, azimuth + 10);
    EndMouseDrag(f.context, kKeyLeft, 502, 248);
    BeginMouseDrag(f.context, kKeyRight, 770, 60);
    const float distance = f.view.Cam.Distance;
    // 298 is 50 pixels below the parked centre, which adds 1.0 to the distance. The right button
    // zooms here in every tested mode, even in Parts, where it would otherwise move z.
    EXPECT_EQ(ContinueMouseDrag(f.context, kKeyRight, 492, 298), 2);
    EXPECT_FLOAT_EQ(f.view.Cam.Distance, distance + 1.0f);
    EndMouseDrag(f.context, kKeyRight, 492, 298);
    EXPECT_FALSE(f.editing.SnapshotPending);
  }
}

TEST(MouseDrag, ColorsModeDragsNothing) {
  MouseFixture f;
  f.view.EditMode = kModeColors;
  // Both buttons are held, so neither the move nor the release may report a change for either of
  // them.
  EXPECT_EQ(f.Drag(kKeyLeft | kKeyRight, {400, 300}, {500, 200}), std::make_pair(0, 0));
  EXPECT_EQ(f.PartPosition().x, 1.0f);
}

TEST(MouseDrag, SurfacesRectangleAndPainterResults) {
  MouseFixture f;
  f.view.EditMode = kModeSurfaces;
  f.view.SurfaceTool = kToolRectangleTouching;
  f.model.ScreenPoints[0] = {10, 10};
  f.model.ScreenPoints[1] = {50, 10};
  f.model.ScreenPoints[2] = {10, 50};
  for (int i = 3; i < 6; ++i) f.model.ScreenPoints[i] = {300, 300};
  f.model.DrawList[0] = {-5.0f, 0};
  f.model.DrawList[1] = {-4.0f, 1};
  f.model.DrawListCount = 2;
  // In view coordinates the rectangle runs from (8, 2) to (30, 14). It holds only the corner (10,
  // 10) of triangle 0, which is enough for the touching tool; triangle 1 is collapsed at (300,
  // 300), far outside.
  BeginMouseDrag(f.context, kKeyLeft, 200, 50);
  EXPECT_EQ(f.pointer.shape, CursorShape::Arrow);
  // The cross appears with the first move, not with the press, which leaves the arrow.
  EXPECT_EQ(ContinueMouseDrag(f.context, kKeyLeft, 222, 62), 1);
  EXPECT_EQ(f.pointer.shape, CursorShape::Cross);
  EXPECT_EQ(f.view.Drag.x1, 30);
  EXPECT_EQ(EndMouseDrag(f.context, kKeyLeft, 222, 62), 2);
  EXPECT_TRUE(f.model.Triangles[0].Marks & kMarkSelected);
  EXPECT_FALSE(f.model.Triangles[1].Marks & kMarkSelected);
  EXPECT_FALSE(f.editing.SnapshotPending);

  f.view.SurfaceTool = kToolPaintSmooth;
  // Group 1 with value 8 is set up and triangle 0 is put in it, so the painter has a group to work
  // with. Painting adds its two flags and keeps the 8.
  f.model.GroupCount[0] = 2;
  f.model.SmoothingGroups[0][1] = {8, 60};
  f.model.Triangles[0].SmoothingWord = 8;
  BeginMouseDrag(f.context, kKeyLeft, 400, 400);  // nothing under the samples
  EXPECT_EQ(ContinueMouseDrag(f.context, kKeyLeft, 400, 401), 0);
  EXPECT_EQ(f.pointer.shape, static_cast<CursorShape>(1400));
  // View point (20, 20) lies in triangle 0, so this move paints and marks an edit, unlike the
  // selection before it.
  EXPECT_EQ(ContinueMouseDrag(f.context, kKeyLeft, 212, 68), 2);
  EXPECT_TRUE(f.editing.SnapshotPending);
  EXPECT_EQ(f.model.Triangles[0].SmoothingWord, 8 | kEdgePainted | kSmoothAcross);
  EXPECT_EQ(EndMouseDrag(f.context, kKeyLeft, 212, 68), 0);  // already painted
}

}  // namespace
}  // namespace vornelle
