// Mouse editing in the 3D view.
//
// [SECTION] Helpers
// [SECTION] Press
// [SECTION] Move
// [SECTION] Release
#include "editing/mouse_editing.h"

#include <algorithm>
#include <cstdio>

#include "editing/selection.h"
#include "model/limits.h"
#include "model/text.h"

namespace vornelle {

// [SECTION] Helpers --------------------------------------------------------------------------

void MovePointByScreenDelta(Vector3& point, float dx, float dy, int viewSlot, float parallelScale,
                            const AxisSwitches& axes) {
  // Slot 0 uses a fixed step of 0.01 units per pixel, whatever the parallel scale. Client y grows
  // downward, so dy is subtracted: a drag of 50 pixels right and 20 down adds 0.5 to x and takes
  // 0.2 from y.
  if (viewSlot == 0) {
    if (axes.X) point.x += static_cast<float>(0.01 * dx);
    if (axes.Y) point.y -= static_cast<float>(0.01 * dy);
    return;
  }
  // A parallel view not yet fitted has no scale; a step through it would be infinite.
  if (!(parallelScale != 0.0f)) return;
  // In a parallel view the scale is pixels per unit, so dividing keeps the point under the
  // pointer: at scale 100, 50 pixels make 0.5 units.
  const float sx = dx / parallelScale, sy = dy / parallelScale;
  // Slots 1 and 4, 2 and 5, and 3 and 6 pair up: both of a pair change the same two axes and
  // differ only in the sign of the horizontal term, as they look along one axis from opposite
  // ends.
  switch (viewSlot) {
    case 1:
      if (axes.X) point.x -= sx;
      if (axes.Y) point.y -= sy;
      break;
    case 2:
      if (axes.Y) point.y -= sy;
      if (axes.Z) point.z += sx;
      break;
    case 3:
      if (axes.X) point.x -= sx;
      if (axes.Z) point.z -= sy;
      break;
    case 4:
      if (axes.X) point.x += sx;
      if (axes.Y) point.y -= sy;
      break;
    case 5:
      if (axes.Y) point.y -= sy;
      if (axes.Z) point.z -= sx;
      break;
    case 6:
      if (axes.X) point.x += sx;
      if (axes.Z) point.z -= sy;
      break;
    default:
      break;
  }
}

namespace {

// Tests the left and top edges only, and strictly: a point exactly on kViewLeft or kViewTop counts
// as outside.
bool InView(int x, int y) { return x > kViewLeft && y > kViewTop; }

// The index has to pass the fixed limit as well as the header's own count, because
// MoveCurrentDummy indexes DummyPositions with it unchecked.
bool CurrentDummyValid(const CarModel& model) {
  return model.CurrentDummy >= 0 && model.CurrentDummy < kMaxDummies &&
         model.CurrentDummy < static_cast<int>(model.Header.DummyCount);
}

// The boxes show the file's coordinates: memory holds z negated (0.0 - z keeps a zero
// unsigned).
void ShowValue(Controls& controls, int axis, float value) {
  if (axis == 2) value = 0.0f - value;
  // Relies on the three boxes having consecutive ids in the order x, y, z.
  controls.SetText(kValueBoxXId + axis, FixedNumberText(value, 3));
}

void ShowPosition(Controls& controls, const Vector3& p) {
  ShowValue(controls, 0, p.x);
  ShowValue(controls, 1, p.y);
  ShowValue(controls, 2, p.z);
}

void Zoom(Camera& camera, float dy) {
  // Dragging up enlarges, by 2 per pixel. The lower bound also keeps the divisor in
  // MovePointByScreenDelta away from zero: from 15, a drag of 10 down would give -5 and stops at
  // 1.
  camera.ParallelScale = std::clamp(camera.ParallelScale - 2.0f * dy, 1.0f, 1000.0f);
}

// Moves the current part's position by `move`; with MoveOriginOnly only its origin moves
// and the geometry keeps its place in the car. A step that would take the part beyond what
// an FCE file holds is not made: the part stops at the edge.
template <typename Move>
void MoveCurrentPart(MouseContext& c, Move move) {
  // Callers check HasCurrentPart first; the index is used here without a test.
  CarModel& model = c.model;
  const int p = model.CurrentPart;
  Vector3& position = model.Header.PartPositions[p];
  if (c.editing.MoveOriginOnly) {
    // The order matters: the geometry is expressed in car coordinates with the old origin, then
    // the origin moves, then the geometry is made relative to the new one. With origin x 1 and a
    // vertex at 2, the vertex is at 3 in the car; after the origin moves to 1.5 it is stored as
    // 1.5.
    ChangePartWithinFileLimits(model, p, [&] {
      ToCarCoordinates(model, p);
      move(position);
      ToPartCoordinates(model, p);
    });
  } else {
    const Vector3 before = position;  // the geometry stays as it is: only this can grow
    move(position);
    // The step is refused as a whole: when one axis would leave the range, the others go back too.
    if (!FitsInFile(position)) position = before;
  }
  BuildCurrentItemMarker(c.view, model, MarkerKind::Part);
}

void AfterDummyMove(MouseContext& c) {
  BuildCurrentItemMarker(c.view, c.model, MarkerKind::Dummy);
  BuildDummyMarkers(c.view, c.model, c.model.CurrentDummy);
}

// The same for the current dummy.
template <typename Move>
void MoveCurrentDummy(MouseContext& c, Move move) {
  // Needs CurrentDummyValid to have been checked by the caller. `p` refers into the header, so
  // assigning `before` undoes the step in place.
  Vector3& p = c.model.Header.DummyPositions[c.model.CurrentDummy];
  const Vector3 before = p;
  move(p);
  if (!FitsInFile(p)) p = before;
  AfterDummyMove(c);
}

// The Surfaces tool at a view point on a press or a drag step with the left button.
int SurfaceToolStep(MouseContext& c, int keys, int vx, int vy, RectanglePhase phase) {
  switch (c.view.SurfaceTool) {
    case kToolPick:
      return PickTriangle(c.model, vx, vy, keys);
    case kToolRectangleInside:
    case kToolRectangleTouching:
      if (phase != RectanglePhase::Press) SetToolCursor(c.view, c.pointer);
      return RectangleSelect(c.model, c.view, vx, vy, keys, phase);
    case kToolPaintSmooth:
    case kToolPaintHard:
      if (phase != RectanglePhase::Press) SetToolCursor(c.view, c.pointer);
      if (PaintEdges(c.model, c.view, c.light, c.view.SurfaceTool, vx, vy,
                     c.editing.WeldTolerance)) {
        // Painting changes the model and so asks for a snapshot; the pick and rectangle cases only
        // select and leave the flag alone.
        c.editing.SnapshotPending = true;
        return 2;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// [SECTION] Press ----------------------------------------------------------------------------

int BeginMouseDrag(MouseContext& c, int keys, int x, int y) {
  if ((keys & kKeyShift) || !c.model.ModelLoaded) return 0;
  EditingState& e = c.editing;
  // Stored before the view test, so a press outside the view still sets the starting point for
  // later deltas.
  e.LastMousePoint = {x, y};
  if (!InView(x, y)) return 0;
  int result = 0;
  const int width = c.view.Buffers.Rect.Width, height = c.view.Buffers.Rect.Height;
  c.pointer.Confine({kViewLeft, kViewTop, kViewLeft + width, kViewTop + height});
  // The handles take the last 48 pixels before the view's right edge, 24 each. With a width of
  // 800, x from 944 to 967 is handle 1 and from 968 on handle 2.
  const int handleAreaX = width + 144;
  if (x >= handleAreaX && y <= 72) {
    e.HandleDrag = x >= handleAreaX + 24 ? 2 : 1;
    // Must be read before the pointer is parked, since EndMouseDrag puts it back here.
    e.HandleCursorHome = c.pointer.Position();
    e.ViewCenterOnScreen = {kViewLeft + width / 2, kViewTop + height / 2};
    c.pointer.MoveTo(e.ViewCenterOnScreen);
    e.LastMousePoint = e.ViewCenterOnScreen;
    c.pointer.Show(false);
  } else if (c.view.EditMode == kModeSurfaces) {
    result = SurfaceToolStep(c, keys, x - kViewLeft, y - kViewTop, RectanglePhase::Press);
  }
  e.DragActive = true;
  return result;
}

// [SECTION] Move -----------------------------------------------------------------------------

int ContinueMouseDrag(MouseContext& c, int keys, int x, int y) {
  EditingState& e = c.editing;
  CarModel& model = c.model;
  View3D& view = c.view;
  Camera& camera = view.Cam;
  // The deltas have to be taken before LastMousePoint is overwritten below. The float pair drives
  // positions and scales, the int pair the whole-degree angles.
  const float dx = static_cast<float>(x - e.LastMousePoint.x);
  const float dy = static_cast<float>(y - e.LastMousePoint.y);
  const int idx = x - e.LastMousePoint.x, idy = y - e.LastMousePoint.y;

  int mode = view.EditMode;
  int subMode = view.CameraSubMode;
  // A handle drag acts as a camera drag whatever the edit mode. The pointer returns to the centre
  // after each step while LastMousePoint stays there, so travel is not limited by the view's edge,
  // and a move reported at the centre itself gives a delta of 0.
  if (e.HandleDrag) {
    mode = kModeCameraLight;
    // In a parallel view both handles pan; only in slot 0 does the second one orbit.
    subMode =
        view.ViewSlot > 0 ? kSubModePan : (e.HandleDrag == 1 ? kSubModePan : kSubModeTurnCamera);
    c.pointer.MoveTo(e.ViewCenterOnScreen);
  } else {
    e.LastMousePoint = {x, y};
  }
  const int vx = x - kViewLeft, vy = y - kViewTop;

  int result = 0;
  if (keys & kKeyLeft) {
    switch (mode) {
      case kModeCameraLight:
        if (subMode == kSubModePan) {
          camera.PanX += static_cast<float>(0.02 * dx);
          camera.PanY -= static_cast<float>(0.02 * dy);
        } else if (subMode == kSubModeTurnCamera) {
          camera.Azimuth = WrapAngle(camera.Azimuth + idx);
          camera.Elevation = WrapAngle(camera.Elevation + idy);
          // Direction is derived from the angles and the distance, so it has to be rebuilt
          // whenever one of them changes, as the right-button zoom does too.
          camera.Direction =
              DirectionFromAngles(view.Sine, camera.Elevation, camera.Azimuth, camera.Distance);
        } else if (subMode == kSubModeTurnLight) {
          Light& light = c.light;
          light.Azimuth = WrapAngle(light.Azimuth + idx);
          light.Elevation = WrapAngle(light.Elevation - idy);
          light.Direction = DirectionFromAngles(view.Sine, light.Elevation, light.Azimuth, 1.0f);
          // The stored intensities belong to the old light direction.
          light.IntensitiesValid = false;
        }
        result = 2;
        break;
      case kModeParts:
        if (model.HasCurrentPart()) {
          MoveCurrentPart(c, [&](Vector3& p) {
            MovePointByScreenDelta(p, dx, dy, camera.ViewSlot, camera.ParallelScale, e.AxisEnabled);
          });
          ShowPosition(c.controls, model.Header.PartPositions[model.CurrentPart]);
          e.SnapshotPending = true;
        }
        result = 2;
        break;
      case kModeSurfaces:
        // With both buttons held, both blocks run for one move; each hides the other's button from
        // the tool.
        result = SurfaceToolStep(c, keys & ~kKeyRight, vx, vy, RectanglePhase::Drag);
        break;
      case kModeDummies:
        if (CurrentDummyValid(model)) {
          MoveCurrentDummy(c, [&](Vector3& p) {
            MovePointByScreenDelta(p, dx, dy, camera.ViewSlot, camera.ParallelScale, e.AxisEnabled);
          });
          ShowPosition(c.controls, model.Header.DummyPositions[model.CurrentDummy]);
          e.SnapshotPending = true;
        }
        result = 2;
        break;
      default:
        break;
    }
  }

  if (keys & kKeyRight) {
    int right = 0;
    const int rightKeys = keys & ~kKeyLeft;
    switch (mode) {
      case kModeCameraLight:
        if (view.ViewSlot == 0) {
          // In slot 0 zooming changes the distance instead of the scale: 100 pixels down add 2
          // units, within 0.5 to 50.
          camera.Distance =
              std::clamp(camera.Distance + static_cast<float>(0.02 * dy), 0.5f, 50.0f);
          camera.Direction =
              DirectionFromAngles(view.Sine, camera.Elevation, camera.Azimuth, camera.Distance);
        } else {
          Zoom(camera, dy);
        }
        right = 2;
        break;
      case kModeParts:
        // The left button covers x and y in slot 0, so the right one supplies z there. A parallel
        // view already reaches its two axes with the left button, which leaves the right one free
        // to zoom.
        if (view.ViewSlot > 0) {
          Zoom(camera, dy);
        } else if (e.AxisEnabled.Z && model.HasCurrentPart()) {
          MoveCurrentPart(c, [&](Vector3& p) { p.z += static_cast<float>(0.01 * dy); });
          ShowValue(c.controls, 2, model.Header.PartPositions[model.CurrentPart].z);
          e.SnapshotPending = true;
        }
        right = 2;
        break;
      case kModeSurfaces:
        // The paint tools have no right-button action, so `right` stays 0 for them.
        if (view.SurfaceTool == kToolPick) {
          right = PickTriangle(model, vx, vy, rightKeys);
        } else if (view.SurfaceTool == kToolRectangleInside ||
                   view.SurfaceTool == kToolRectangleTouching) {
          SetToolCursor(view, c.pointer);
          right = RectangleSelect(model, view, vx, vy, rightKeys, RectanglePhase::Drag);
        }
        break;
      case kModeDummies:
        if (view.ViewSlot > 0) {
          Zoom(camera, dy);
        } else if (e.AxisEnabled.Z && CurrentDummyValid(model)) {
          MoveCurrentDummy(c, [&](Vector3& p) { p.z += static_cast<float>(0.01 * dy); });
          ShowValue(c.controls, 2, model.Header.DummyPositions[model.CurrentDummy].z);
          e.SnapshotPending = true;
        }
        right = 2;
        break;
      default:
        break;
    }
    // A right-button step that did nothing must not wipe out the redraw the left-button step asked
    // for.
    if (right != 0) result = right;
  }
  return result;
}

// [SECTION] Release --------------------------------------------------------------------------

int EndMouseDrag(MouseContext& c, int keys, int x, int y) {
  EditingState& e = c.editing;
  // A release can arrive without a drag, for instance after a press ignored because of Shift; the
  // pointer is then not confined and is left alone.
  if (e.DragActive) {
    c.pointer.Release();
    e.DragActive = false;
  }
  if (e.HandleDrag) {
    c.pointer.MoveTo(e.HandleCursorHome);
    c.pointer.Show(true);
    // Has to be cleared here, or the next ordinary drag would still be taken for a camera drag by
    // ContinueMouseDrag.
    e.HandleDrag = 0;
    return 0;
  }
  e.LastMousePoint = {x, y};
  if (!InView(x, y) || c.view.EditMode != kModeSurfaces) return 0;
  const int vx = x - kViewLeft, vy = y - kViewTop;
  switch (c.view.SurfaceTool) {
    case kToolPick:
      // The pick runs once more at the release point; any non-zero result is reported as 1, a
      // plain redraw.
      return PickTriangle(c.model, vx, vy, keys) ? 1 : 0;
    case kToolRectangleInside:
    case kToolRectangleTouching:
      // Closes the rectangle begun by the press; the result is 2 whatever the call returns.
      RectangleSelect(c.model, c.view, vx, vy, keys, RectanglePhase::Release);
      return 2;
    case kToolPaintSmooth:
    case kToolPaintHard:
      if (PaintEdges(c.model, c.view, c.light, c.view.SurfaceTool, vx, vy,
                     c.editing.WeldTolerance)) {
        e.SnapshotPending = true;
        return 2;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace vornelle
