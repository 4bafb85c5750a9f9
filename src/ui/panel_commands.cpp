// The panel handler: every command of a panel control and every scroll of the panel scroll
// bar, dispatched by id and mode; and the three operations on the current part's selected
// triangles that only the Surfaces panel uses.
//
// [SECTION] Helpers
// [SECTION] Triangle operations
// [SECTION] Camera/Light panel
// [SECTION] Parts panel
// [SECTION] Surfaces panel
// [SECTION] Dummies panel
// [SECTION] Colors panel
// [SECTION] Dispatch
#include "ui/panel_commands.h"

#include <cstdint>
#include <cstring>

#include "editing/colors.h"
#include "editing/dummies.h"
#include "editing/geometry.h"
#include "editing/parts.h"
#include "editing/selection.h"
#include "editing/view_control.h"
#include "exchange/exchange.h"
#include "model/limits.h"
#include "model/text.h"
#include "ui/editor.h"
#include "ui/entry_boxes.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/panels.h"
#include "ui/toolbar.h"
#include "ui/window_host.h"
#include "view3d/view.h"

namespace vornelle {

// [SECTION] Helpers --------------------------------------------------------------------------

namespace {

// Turns an event of a panel control into a change of the editor. PanelCommand picks the handler by
// control id, and by edit mode for the ids that several panels share. A handler reads its input
// from the controls or the pointer, changes the model, view or light, brings the controls that
// show it up to date, and returns nonzero to report a change or 0 for none. The undo step is asked
// for separately through SnapshotPending, so selecting something can report a change without
// leaving one. Handlers that weld a part end a running driver test first.
Controls& Ui(Editor& editor) { return *editor.platform.controls; }

// The current part's triangles as [first, first + count), empty when the part's numbers do
// not fit the triangle array.
struct TriangleRange {
  // The default is an empty range, so a loop over it does nothing and callers need no separate
  // test for a missing part.
  int first = 0, count = 0;
};
TriangleRange CurrentTriangles(const Editor& e) {
  if (!HasPart(e)) return {};
  const int p = e.model.CurrentPart;
  const int first = e.model.Header.PartFirstTriangle[p];
  const int count = e.model.Header.PartTriangleCount[p];
  // The signs are tested before the casts, because a negative number would turn into a huge
  // size_t. The sum is formed in size_t so that it cannot overflow an int. With 100 triangles,
  // first 90 and count 10 pass, while count 11 gives the empty range.
  if (first < 0 || count < 0 ||
      static_cast<std::size_t>(first) + static_cast<std::size_t>(count) > e.model.Triangles.size())
    return {};
  return {first, count};
}

int ListSelection(Editor& e, int list) { return Ui(e).CurrentItem(list); }

}  // namespace

// [SECTION] Triangle operations --------------------------------------------------------------

int ApplyFlagList(Editor& editor) {
  Controls& c = Ui(editor);
  // Only the panel's own bits change: every bit of the word the list does not name is kept as
  // the file had it, and so is a listed bit shown as mixed.
  const std::uint32_t listed = (1u << kFlagCount) - 1;
  // The two masks together give each bit one of three fates: in keep and set it is forced on, in
  // keep alone it stays as each triangle has it, and in neither it is cleared.
  std::uint32_t keep = ~listed, set = 0;
  for (int k = 0; k < kFlagCount; ++k) {
    // The first character of an entry's text records what the list last showed for this flag: on
    // in all selected triangles (1), on in some (3) or in none (0).
    const char mark = editor.panels.FlagNames[k][0];
    int s = mark == kMarkAll ? 1 : mark == kMarkSome ? 3 : 0;
    // A selected entry turns the flag on. An entry that was on and is no longer selected turns it
    // off. A mixed entry that is not selected stays at 3, so triangles that differ go on
    // differing.
    if (c.ItemSelected(kFlagList, k))
      s = 1;
    else if (s == 1)
      s = 0;
    if (s != 0) keep |= 1u << k;
    if (s == 1) set |= 1u << k;
  }
  const TriangleRange r = CurrentTriangles(editor);
  int any = 0;
  for (int t = r.first; t < r.first + r.count; ++t) {
    Triangle& tri = editor.model.Triangles[t];
    if (!IsSelected(tri)) continue;
    // Example for three listed bits: bit 0 on, bit 1 off, bit 2 mixed gives keep 101 and set 001
    // in the low bits, so flags 110 become 101.
    tri.Flags = (tri.Flags & keep) | set;
    // This records that a selected triangle was written, even when its flags come out the same as
    // before.
    any = 1;
  }
  return any;
}

// Works in two passes. The first only looks for a triangle that has at least one bit of the mask;
// without one, the selection is left as it was and the result is 0. A mask of 0 matches nothing
// and ends the same way.
int SelectTrianglesByFlags(Editor& editor, unsigned mask) {
  const TriangleRange r = CurrentTriangles(editor);
  bool found = false;
  for (int t = r.first; t < r.first + r.count && !found; ++t)
    found = (editor.model.Triangles[t].Flags & mask) != 0;
  if (!found) return 0;
  // The selection is replaced, not added to: triangles without a matching bit lose their mark. One
  // common bit is enough, so mask 101 also selects a triangle whose only flag is bit 2.
  for (int t = r.first; t < r.first + r.count; ++t) {
    Triangle& tri = editor.model.Triangles[t];
    if (tri.Flags & mask)
      SetMarks(tri, kMarkSelected, true);
    else
      SetMarks(tri, kMarkSelected, false);
  }
  return 1;
}

// Writes the value to the corners of the selected triangles, so it is kept per vertex and also
// shows in unselected triangles that share those vertices. Returns 0 when no triangle of the
// current part is selected.
int SetDriverMarks(Editor& editor, int follow) {
  const std::int32_t value = follow == 1 ? 0 : 4;
  const TriangleRange r = CurrentTriangles(editor);
  if (r.count == 0) return 0;  // no current part, or one without triangles
  CarModel& model = editor.model;
  const std::int64_t slots = static_cast<std::int64_t>(model.VertexAnimFlags.size());
  const std::int64_t base = model.Header.PartFirstVertex[model.CurrentPart];
  int any = 0;
  for (int t = r.first; t < r.first + r.count; ++t) {
    const Triangle& tri = model.Triangles[t];
    if ((tri.Marks & kMarkSelected) == 0) continue;
    any = 1;
    for (int k = 0; k < 3; ++k) {
      // Corners count from the part's first vertex: with base 120, corner 7 is slot 127. The sum
      // is taken in 64 bits and tested against the array, so a number that does not fit is skipped
      // instead of written out of bounds.
      const std::int64_t slot = base + tri.Corners[k];
      if (slot >= 0 && slot < slots) model.VertexAnimFlags[slot] = value;
    }
  }
  return any;
}

// [SECTION] Camera/Light panel ---------------------------------------------------------------

namespace {

void SetButton(Editor& e, int id, bool pushed) {
  SetButtonState(e, id, pushed ? kButtonPushed : kButtonNormal);
}

int ViewSlotCommand(Editor& e, int k) {
  View3D& view = e.view;
  if (k > 0) {
    // CameraButton refuses turning and orbiting while a slot other than 0 is shown, so the
    // sub-mode goes to panning, which it accepts in every slot.
    view.CameraSubMode = kSubModePan;
    SetButton(e, kButtonPanCamera, true);
    for (int id : {kButtonTurnCamera, kButtonTurnLight, kButtonOrbitCamera, kButtonOrbitLight})
      SetButtonState(e, id, kButtonDisabled);
    StopAnimation(e);
  }
  const int old = view.ViewSlot;
  // The old button is released before the new one is pushed. In the other order, choosing the slot
  // that is already shown would leave its button released.
  SetButton(e, kButtonViewSlot0 + old, false);
  SetButton(e, kButtonViewSlot0 + k, true);
  if (old > 0 && k == 0) {
    for (int id : {kButtonTurnCamera, kButtonTurnLight, kButtonOrbitCamera, kButtonOrbitLight})
      SetButtonState(e, id, kButtonNormal);
  }
  // Stores the live camera in the old slot and loads slot k.
  const bool fresh = SwitchViewSlot(view, k);
  // A slot that SwitchViewSlot reports as fresh gets the default view. A stored one is kept, but
  // is fitted again when the camera turns about the part, since another part may have become
  // current since it was stored.
  if (fresh)
    ResetView(view, e.model);
  else if (view.OrbitAboutPart)
    FitView(view, e.model);
  return 1;
}

int CameraButton(Editor& e, int id) {
  View3D& view = e.view;
  switch (id) {
    case kButtonResetCamera:
      StopAnimation(e);
      ResetView(view, e.model);
      // The button is set from the flag as it stands after ResetView, so the two agree whatever
      // the reset did to it.
      SetButton(e, kButtonOrbitAboutPart, view.OrbitAboutPart != 0);
      return 1;
    case kButtonResetLight:
      StopAnimation(e);
      ResetLight(view, e.light);
      return 1;
    case kButtonOrbitAboutPart:
      // Subtracting from 1 flips the flag, which works only while it holds 0 or 1.
      view.OrbitAboutPart = 1 - view.OrbitAboutPart;
      SetButton(e, kButtonOrbitAboutPart, view.OrbitAboutPart != 0);
      FitView(view, e.model);
      return 1;
    case kButtonOrbitCamera:
      if (view.ViewSlot != 0) return 0;
      // AnimationFlags holds one bit for each motion, so only this bit is flipped and a light
      // orbit that is running goes on.
      if (view.AnimationFlags & kOrbitCamera) {
        view.AnimationFlags &= ~kOrbitCamera;
        SetButton(e, kButtonOrbitCamera, false);
      } else {
        view.AnimationFlags |= kOrbitCamera;
        SetButton(e, kButtonOrbitCamera, true);
        view.ElevationStep = 1;
      }
      return 1;
    case kButtonPanCamera:
      view.CameraSubMode = kSubModePan;
      SetButton(e, kButtonPanCamera, true);
      SetButton(e, kButtonTurnCamera, false);
      SetButton(e, kButtonTurnLight, false);
      return 1;
    case kButtonTurnCamera:
      if (view.ViewSlot != 0) return 0;
      view.CameraSubMode = kSubModeTurnCamera;
      SetButton(e, kButtonTurnCamera, true);
      SetButton(e, kButtonPanCamera, false);
      SetButton(e, kButtonTurnLight, false);
      return 1;
    case kButtonLightFollows:
      view.LightFollowsCamera = 1 - view.LightFollowsCamera;
      SetButton(e, kButtonLightFollows, view.LightFollowsCamera != 0);
      StopAnimation(e);
      // A light that follows the camera is not turned by itself, so a drag mode that turns the
      // light changes to turning the camera. kButtonTurnLight does the reverse and ends the
      // following.
      if (view.LightFollowsCamera && view.CameraSubMode == kSubModeTurnLight) {
        view.CameraSubMode = kSubModeTurnCamera;
        SetButton(e, kButtonTurnCamera, true);
        SetButton(e, kButtonTurnLight, false);
      }
      return 1;
    case kButtonOrbitLight:
      if (view.ViewSlot != 0) return 0;
      if (view.AnimationFlags & kOrbitLight) {
        view.AnimationFlags &= ~kOrbitLight;
        SetButton(e, kButtonOrbitLight, false);
      } else {
        view.AnimationFlags |= kOrbitLight;
        SetButton(e, kButtonOrbitLight, true);
        view.AzimuthStep = 1;
      }
      return 1;
    case kButtonTurnLight:
      if (view.ViewSlot != 0) return 0;
      view.CameraSubMode = kSubModeTurnLight;
      SetButton(e, kButtonPanCamera, false);
      SetButton(e, kButtonTurnCamera, false);
      SetButton(e, kButtonTurnLight, true);
      if (view.LightFollowsCamera) {
        view.LightFollowsCamera = 0;
        SetButton(e, kButtonLightFollows, false);
      }
      return 1;
    default:
      return 0;
  }
}

// Sets the light's diffuse share from the scroll bar and gives the rest to the ambient share. Line
// and page steps move it by 0.05 and 0.1, while a thumb position is read as hundredths, so 45
// means 0.45.
int LightShareScroll(Editor& e, int code, int position) {
  Light& light = e.light;
  double d = light.Diffuse;
  switch (code) {
    case kScrollLineLeft:
      d -= 0.05;
      break;
    case kScrollLineRight:
      d += 0.05;
      break;
    case kScrollPageLeft:
      d -= 0.1;
      break;
    case kScrollPageRight:
      d += 0.1;
      break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      d = 0.01 * position;
      break;
    default:
      return 0;
  }
  // The share is held within 0 to 0.9999, which leaves the ambient part at least about 0.0001.
  if (d > 0.9999) d = 0.9999;
  if (d < 0.0) d = 0.0;
  light.Diffuse = d;
  // The intensities were worked out with the old shares, so they are marked as out of date.
  light.IntensitiesValid = false;
  light.Ambient = 1.0 - d;
  // The cast cuts off decimals, and the added 0.01 makes up for rounding in the product: 100.0 *
  // 0.29 comes out just below 29 and would otherwise show as 28.
  Ui(e).SetScrollPosition(kPanelScrollBar, static_cast<int>(100.0 * d + 0.01));
  Ui(e).Redraw(kPanelScrollBar);
  return 1;
}

// [SECTION] Parts panel ----------------------------------------------------------------------

int PartListCommand(Editor& e, int code) {
  if (code != kListSelectionChanged && code != kListDoubleClick) return 0;
  // The list event brings no position, so the pointer is asked for it. PartListClick needs the x
  // to tell where in the row the click fell.
  const Point at = e.platform.pointer->Position();
  e.editing.LastMousePoint = at;
  const bool changed = PartListClick(e.model, e.view, Ui(e), code == kListDoubleClick, at.x);
  // The view is fitted again only when the click changed something and the camera turns about the
  // part.
  if (changed && e.view.OrbitAboutPart) FitView(e.view, e.model);
  return 1;
}

int NameBoxCommand(Editor& e) {
  if (e.view.EditMode != kModeParts || !HasPart(e)) return 0;
  // This is a reference into the header, so a name that EditName accepts is in the model at once.
  auto& name = e.model.Header.PartNames[e.model.CurrentPart];
  if (!EditName(e, kNameBox, name)) return 0;
  // Setting the selections again repaints the list with the new name.
  for (int p = 0; p < e.model.PartCount(); ++p)
    Ui(e).SetItemSelected(kPartList, p, (e.model.PartFlags[p] & kPartCurrent) != 0);
  Ui(e).Redraw(kPartList);
  return 1;
}

// Returns a reference, so that TakeShownCoordinate can write through it.
float& Coordinate(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The boxes show and take the file's coordinates: memory holds z negated.
float ShownCoordinate(const Vector3& v, int axis) {
  return axis == 2 ? FileZ(v) : (axis ? v.y : v.x);
}
void TakeShownCoordinate(Vector3& v, int axis, float shown) {
  // Subtracting from 0.0f instead of using a minus sign stores a typed 0 as plain zero and not as
  // negative zero. A typed z of 2.5 is stored as -2.5.
  Coordinate(v, axis) = axis == 2 ? 0.0f - shown : shown;
}

int ValueBoxCommand(Editor& e, int id) {
  // The three boxes have ids in a row, so the difference is the axis: 0 for x, 1 for y, 2 for z.
  const int axis = id - kValueBoxX;
  CarModel& model = e.model;
  if (e.view.EditMode == kModeParts) {
    if (!HasPart(e)) return 0;
    const int p = model.CurrentPart;
    const bool origin = e.editing.MoveOriginOnly != 0;
    // The number is asked for first: carrying the vertices into car coordinates and back
    // rounds them, which must not happen when the value stays as it is.
    float value = ShownCoordinate(model.Header.PartPositions[p], axis);
    // The flag is noted before the edit, so that a refused value can put it back. The refusal then
    // leaves no undo step, and an earlier edit that still waits for its step keeps it.
    const bool pending = e.editing.SnapshotPending;
    int changed = EditValue(e, id, value, kLargestModelNumber);
    // When only the origin moves, the vertices go to car coordinates, the position changes, and
    // they come back relative to the new origin, so the shape stays in place. A vertex at x 3 in a
    // part at 10 lies at 13; with the origin at 12 it becomes 1. Otherwise the vertices keep their
    // numbers and the whole part moves along.
    if (changed && !ChangePartWithinFileLimits(model, p, [&] {
          if (origin) ToCarCoordinates(model, p);
          TakeShownCoordinate(model.Header.PartPositions[p], axis, value);
          if (origin) ToPartCoordinates(model, p);
        })) {
      // Moving only the origin that far takes the geometry beyond the file's limits.
      e.platform.messages->Error(kBeyondFileLimits);
      // The box still shows the refused number, so its text is made again from the model.
      Ui(e).SetText(id, FormatPanelNumber(ShownCoordinate(model.Header.PartPositions[p], axis)));
      e.editing.SnapshotPending = pending;
      changed = 0;
    }
    BuildCurrentItemMarker(e.view, model, MarkerKind::Part);
    return changed;
  }
  if (e.view.EditMode == kModeDummies) {
    if (!HasDummy(e)) return 0;
    const int i = model.CurrentDummy;
    float value = ShownCoordinate(model.Header.DummyPositions[i], axis);
    if (!EditValue(e, id, value, kLargestModelNumber)) return 0;
    TakeShownCoordinate(model.Header.DummyPositions[i], axis, value);
    BuildCurrentItemMarker(e.view, model, MarkerKind::Dummy);
    // Besides the marker of the current item, the dummy's own marker is made again, since it
    // stands at the position that just changed.
    BuildDummyMarkers(e.view, model, i);
    return 1;
  }
  return 0;
}

// The name and position of the current part in their boxes: a part operation may have moved
// it or made another part current, and the boxes must not show what no longer holds.
void ShowCurrentPartBoxes(Editor& e) {
  Controls& c = Ui(e);
  // With no part left, for instance after the last one was deleted, the boxes are emptied.
  if (!HasPart(e)) {
    for (int id : {kNameBox, kValueBoxX, kValueBoxY, kValueBoxZ}) c.SetText(id, "");
    return;
  }
  const int p = e.model.CurrentPart;
  const Vector3& at = e.model.Header.PartPositions[p];
  c.SetText(kNameBox, NameText(e.model.Header.PartNames[p]));
  c.SetText(kValueBoxX, FormatPanelNumber(at.x));
  c.SetText(kValueBoxY, FormatPanelNumber(at.y));
  c.SetText(kValueBoxZ, FormatPanelNumber(FileZ(at)));
}

// Cases that break out have changed the parts and share the ending: list and boxes filled again,
// an undo step asked for, 1 returned. Cases that return 0 skip it, so a refused operation leaves
// no undo step.
int PartButton(Editor& e, int id) {
  CarModel& model = e.model;
  Messages& messages = *e.platform.messages;
  switch (id) {
    case kButtonImportPart: {
      ImportSummary summary;
      if (!ImportPart(model, e.light, e.platform, e.editing.WeldTolerance, e.PartFileDialog.path,
                      e.PartFileDialog.filter_index, e.car.file, &summary))
        return 0;
      // What came in, so a polygon mesh made into triangles or a name copied from the
      // current part is no surprise.
      if (e.host) e.host->ShowStatus(ImportSummaryText(summary));
      break;
    }
    case kButtonExportPart:
      // Exporting is no edit, so this case returns 0 with or without a part and never reaches the
      // shared ending.
      if (HasPart(e))
        ExportPart(model, e.platform, e.PartFileDialog.path, e.PartFileDialog.filter_index,
                   e.car.file, e.car.texturePath);
      return 0;
    case kButtonDuplicate:
      if (!HasPart(e) || !DuplicatePart(model, e.light, messages, model.CurrentPart)) return 0;
      break;
    case kButtonDelete:
      if (!HasPart(e) || !DeletePart(model, e.light, messages, model.CurrentPart)) return 0;
      break;
    case kButtonMirrorX:
    case kButtonMirrorX + 1:
    case kButtonMirrorX + 2:
      if (!HasPart(e)) return 0;
      // The mirror buttons have ids in a row, so the difference is the axis number 0 to 2.
      MirrorPart(model, e.light, model.CurrentPart, id - kButtonMirrorX);
      break;
    case kButtonCenter0:
    case kButtonCenter1:
      if (!HasPart(e)) return 0;
      // Centring changes the part's numbers, so it runs under the same limit check as a typed
      // position. A refusal shows the error and asks for no undo step.
      if (!ChangePartWithinFileLimits(model, model.CurrentPart, [&] {
            CenterPart(model, model.CurrentPart, id - kButtonCenter0);
          })) {
        messages.Error(kBeyondFileLimits);
        return 0;
      }
      break;
    default:
      return 0;
  }
  RefillPartList(e);
  ShowCurrentPartBoxes(e);
  e.editing.SnapshotPending = true;
  return 1;
}

// Flips whether moves along this axis are enabled. Returns 0 because this is a setting and does
// not change the picture.
int AxisButton(Editor& e, int id) {
  const int axis = id - kButtonAxisX;
  auto& enabled = e.editing.AxisEnabled[axis];
  enabled = static_cast<std::uint8_t>(1 - enabled);
  SetButton(e, id, enabled != 0);
  return 0;
}

// Both mode buttons come here, and the handler does not ask which one it was: each press swaps the
// mode. The flag's values 0 and 1 serve directly as button states, so one button is pushed while
// the other is normal.
int MoveModeButton(Editor& e) {
  int& origin = e.editing.MoveOriginOnly;
  origin = 1 - origin;
  SetButtonState(e, kButtonMovePart, 1 - origin);
  SetButtonState(e, kButtonMoveOrigin, origin);
  return 0;
}

// [SECTION] Surfaces panel -------------------------------------------------------------------

// Welding the current part must see it at rest: a running driver test is ended first, which
// puts the swung vertices back (welding the swung pose would renumber the vertices, and the
// resting copy put back afterwards would no longer fit them).
void EndDriverTest(Editor& e) {
  if (e.view.AnimationFlags & kDriverMovement) StopAnimation(e);
}

int AngleScroll(Editor& e, int code, int position) {
  if (!HasPart(e)) return 0;
  const int p = e.model.CurrentPart;
  const int g = e.model.CurrentGroup[p];
  // Group numbers from kMaxSmoothingGroups on have no row in the table, so there is no limit to
  // change.
  if (g >= kMaxSmoothingGroups) return 0;
  // A reference to the stored limit: every scroll step, also while the thumb is being dragged,
  // changes the model's value at once, although the normals may follow later.
  std::uint16_t& a = e.model.SmoothingGroups[p][g].AngleLimit;
  switch (code) {
    case kScrollLineLeft:
      a = static_cast<std::uint16_t>(a - 1);
      break;
    case kScrollLineRight:
      a = static_cast<std::uint16_t>(a + 1);
      break;
    case kScrollPageLeft:
      a = static_cast<std::uint16_t>(a - 10);
      break;
    case kScrollPageRight:
      a = static_cast<std::uint16_t>(a + 10);
      break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      a = static_cast<std::uint16_t>(position);
      break;
    default:
      return 0;
  }
  ShowAngleLimit(e, true);
  if (code == kScrollThumbTrack) return 0;  // the normals follow when the thumb is released
  EndDriverTest(e);
  InitializeNormals(e.model, e.light, p, e.editing.WeldTolerance);
  e.editing.SnapshotPending = true;
  return 1;
}

int GroupListCommand(Editor& e, int code) {
  if (code != kListSelectionChanged && code != kListDoubleClick) return 0;
  if (!HasPart(e)) return 0;
  const int p = e.model.CurrentPart;
  const int selection = ListSelection(e, kGroupList);
  // A list without a selection gives a negative number, and then the current group stays as it is.
  // List positions and group numbers are the same thing here.
  if (selection >= 0 && selection < e.model.GroupCount[p])
    e.model.CurrentGroup[p] = static_cast<std::uint16_t>(selection);
  ShowAngleLimit(e, true);
  if (code == kListDoubleClick) {
    // A double click goes further and selects the group's triangles. The flag list describes the
    // selected triangles, so it has to be filled again afterwards.
    SelectGroupTriangles(e.model);
    SyncFlagList(e);
  }
  return 1;
}

int FlagListCommand(Editor& e, int code) {
  if (code != kListSelectionChanged && code != kListDoubleClick) return 0;
  if (!HasPart(e)) return 0;
  const int rewrote = ApplyFlagList(e);
  // A rewrite is always an edit, also on a double click, so it is never left without its
  // undo state.
  if (rewrote) e.editing.SnapshotPending = true;
  // A single click that rewrote selected triangles is finished here. A double click, or a click
  // with no triangle selected, goes on to use the list as a search for triangles.
  if (rewrote && code == kListSelectionChanged) {
    SyncFlagList(e);
    return 1;
  }
  // The selected entries become a mask with entry k as bit k: entries 0 and 2 give 101. With none
  // selected the mask is 0 and the search finds nothing.
  unsigned mask = 0;
  for (int k = 0; k < kFlagCount; ++k)
    if (Ui(e).ItemSelected(kFlagList, k)) mask |= 1u << k;
  if (SelectTrianglesByFlags(e, mask)) {
    SyncFlagList(e);
    return 1;
  }
  // No triangle has a chosen flag, so the selection stayed as it was. A rewrite from above still
  // has to be shown and reported.
  if (rewrote) SyncFlagList(e);
  return rewrote;
}

int DriverBoxCommand(Editor& e) {
  if (!HasPart(e)) return 0;
  // Gives the state the box is about to take: 0 becomes 1, 1 becomes 0, and a third state of 2
  // would become 1.
  const int follow = (Ui(e).Check(kDriverMovementBox) + 1) & 1;
  // The box is changed only after the marks were written, so with no selected triangle it stays as
  // it was and no undo step is asked for.
  if (!SetDriverMarks(e, follow)) return 0;
  Ui(e).SetCheck(kDriverMovementBox, follow);
  e.editing.SnapshotPending = true;
  return 1;
}

int TestCommand(Editor& e) {
  View3D& view = e.view;
  view.ZoomStep = 16.0f;
  // The same button starts and ends the test. Ending comes before the check for a part, so a
  // running test can be ended even when no part is current.
  if (view.AnimationFlags & kDriverMovement) {
    StopAnimation(e);  // puts the vertices back
    return 1;
  }
  if (!HasPart(e)) return 0;
  StartDriverMovement(view, e.model);
  return 0;  // the idle loop animates from here
}

int GroupButton(Editor& e, int id) {
  if (!HasPart(e)) return 0;
  CarModel& model = e.model;
  const int p = model.CurrentPart;
  const float tol = e.editing.WeldTolerance;
  const int group = model.CurrentGroup[p];
  // Every group button but the deselection welds the part again.
  if (id != kButtonDeselectAll) EndDriverTest(e);
  // Holds the answer of the group operation: below 0 nothing was done, and 1 means the group list
  // has to be filled again as a whole.
  int r = 0;
  switch (id) {
    case kButtonNewGroup: {
      // The count is noted first because the answer alone does not tell a new group from a full
      // table; only a changed count does.
      const int before = model.GroupCount[p];
      r = NewSmoothingGroup(model, e.light, *e.platform.messages, tol);
      if (r < 0) return 0;
      if (r == 1) {
        RefillGroupList(e);
      } else {
        const int n = model.GroupCount[p];
        // With all 64 rows in use nothing was made (the message said so): no entry, no edit.
        if (n == before) return 0;
        // Groups count from 0, so the newest is one below the count: going from 3 groups to 4 adds
        // "Group 3" and selects entry 3.
        Ui(e).AddItem(kGroupList, "Group " + std::to_string(n - 1));
        Ui(e).SetCurrentItem(kGroupList, n - 1);
        ShowAngleLimit(e, true);
      }
      break;
    }
    case kButtonAddToGroup:
    case kButtonRemoveFromGroup:
      // Group 0 stands for no group selected, so nothing can be added to it, removed from it or
      // deleted.
      if (group == 0) return 0;
      r = id == kButtonAddToGroup ? AddToSmoothingGroup(model, e.light, group, tol)
                                  : RemoveFromSmoothingGroup(model, e.light, tol);
      if (r < 0) return 0;
      if (r == 1) RefillGroupList(e);
      break;
    case kButtonDeleteGroup:
      if (group <= 0) return 0;
      DeleteSmoothingGroup(model, e.light, group, tol);
      RefillGroupList(e);
      break;
    case kButtonDeselectAll:
      // Clearing the selection leaves the geometry alone, so it returns here, without the undo
      // step that the other group buttons ask for.
      DeselectAllTriangles(model);
      SyncFlagList(e);
      return 1;
    case kButtonSmoothBorders:
    case kButtonHardBorders:
      if (group == 0) {
        e.platform.messages->Message("No group selected!");
        return 0;
      }
      if (id == kButtonSmoothBorders)
        SmoothGroupBorders(model, e.light, tol);
      else
        HardenGroupBorders(model, e.light, tol);
      break;
    default:
      return 0;
  }
  e.editing.SnapshotPending = true;
  return 1;
}

int ToolButton(Editor& e, int id) {
  // The old tool's button is released before the new tool is stored, because the stored number is
  // what finds it. Pressing the active tool again releases its button and pushes it once more.
  SetButton(e, kButtonTool0 + e.view.SurfaceTool, false);
  e.view.SurfaceTool = id - kButtonTool0;
  SetButton(e, id, true);
  return 0;
}

// [SECTION] Dummies panel --------------------------------------------------------------------

// Shows the current dummy's new name in its DummyList entry.
void ReplaceDummyEntry(Editor& e) {
  Controls& c = Ui(e);
  // The whole list is built again, which loses its selection, so the current dummy is selected
  // afterwards.
  c.ClearList(kDummyList);
  for (int i = 0; i < static_cast<int>(e.model.Header.DummyCount); ++i)
    c.AddItem(kDummyList, NameText(e.model.Header.DummyNames[i]));
  c.SetCurrentItem(kDummyList, e.model.CurrentDummy);
}

int DummyListCommand(Editor& e, int code) {
  if (code != kListSelectionChanged) return 0;
  const int selection = ListSelection(e, kDummyList);
  if (selection < 0 || selection >= static_cast<int>(e.model.Header.DummyCount)) return 0;
  e.model.CurrentDummy = selection;
  RefreshDummyPanel(e, false, true);
  return 1;
}

int NameCodeCommand(Editor& e, int id, int code) {
  if (code != kListSelectionChanged || !HasDummy(e)) return 0;
  const int selection = ListSelection(e, id);
  // A copy, since SetDummyNameCode changes the name in place and the old one is needed for the
  // comparison.
  const auto before = e.model.Header.DummyNames[e.model.CurrentDummy];
  // The control id itself is turned into the list kind, so the values of DummyNameList have to
  // match the ids of these lists.
  if (!SetDummyNameCode(e.model, static_cast<DummyNameList>(id), selection)) return 0;
  // A click on the entry the name already holds is no edit and leaves no undo step.
  if (e.model.Header.DummyNames[e.model.CurrentDummy] == before) return 0;
  ReplaceDummyEntry(e);
  // Only these four lists cause the marker to be made again; a change of flashing, time or delay
  // alters the name and leaves the marker alone.
  const bool markers = id == kLightKindList || id == kLightColorList || id == kIntensityList ||
                       id == kSpecialNameList;
  if (markers) BuildDummyMarkers(e.view, e.model, e.model.CurrentDummy);
  e.editing.SnapshotPending = true;
  return 1;
}

// A list's selection, or its first entry when nothing is selected.
int SelectionOrFirst(Editor& e, int list, int count) {
  const int s = ListSelection(e, list);
  return s >= 0 && s < count ? s : 0;
}

int DummyButton(Editor& e, int id) {
  CarModel& model = e.model;
  // Duplicating and deleting need a current dummy; the two add buttons also make the first
  // dummy of a car that has none.
  if (id == kButtonDuplicate && !HasDummy(e)) return 0;
  if (id == kButtonDelete) {
    if (!HasDummy(e) || !DeleteDummy(model, model.CurrentDummy)) return 0;
    const int n = static_cast<int>(model.Header.DummyCount);
    // After a deletion the same number points to the next dummy, which needs care only at the end:
    // deleting number 2 of 3 leaves 2, so the current one becomes 1. With none left it is 0.
    if (model.CurrentDummy >= n) model.CurrentDummy = n > 0 ? n - 1 : 0;
  } else {
    // Read the lists before the insertion changes what they show.
    const int special =
        SelectionOrFirst(e, kSpecialNameList, static_cast<int>(kSpecialNameTable.size()));
    const int kind = SelectionOrFirst(e, kLightKindList, kKindCount);
    const int color = SelectionOrFirst(e, kLightColorList, kLightColorCount);
    const int flashing = SelectionOrFirst(e, kFlashingList, kFlashingCount);
    const int intensity = SelectionOrFirst(e, kIntensityList, 10);
    const int time = SelectionOrFirst(e, kTimeList, 10);
    const int delay = SelectionOrFirst(e, kDelayList, 10);
    if (!InsertDummy(model, *e.platform.messages, model.CurrentDummy)) return 0;
    // The naming calls take no dummy number, so they work on the model's current dummy and have to
    // follow the insertion. For the duplicate button neither branch runs, and the name stays as
    // InsertDummy left it.
    if (id == kButtonAddSpecialDummy)
      SetDummyNameCode(model, DummyNameList::Special, special);
    else if (id == kButtonAddLightDummy)
      MakeLightDummyName(model, kind, color, flashing, intensity, time, delay);
  }
  RefreshDummyPanel(e, true, true);
  e.editing.SnapshotPending = true;
  return 1;
}

// [SECTION] Colors panel ---------------------------------------------------------------------

void RedrawPicker(Editor& e, bool hueBar) {
  // The bar is left out when the hue did not change; the field and the preview depend on
  // saturation and brightness too.
  if (hueBar) Ui(e).Redraw(kHueBar);
  Ui(e).Redraw(kColorField);
  Ui(e).Redraw(kColorPreview);
}

int CurrentHue(const Editor& e) {
  // The masks keep the indexes within 4 tables and 16 colours whatever the model holds, so colour
  // 17 reads entry 1.
  return e.model.WorkingColors[e.model.CurrentColorTable & 3][e.model.CurrentColor & 15][0];
}

// The pointer in the control's own pixels.
Point PointerIn(Editor& e, int id) {
  const Point at = e.platform.pointer->Position();
  const Rect r = Ui(e).Bounds(id);
  // Pointer and bounds share one coordinate system, so subtracting the corner gives the place
  // inside: pointer (412, 300) in a control at (400, 280) gives (12, 20).
  return Point{at.x - r.left, at.y - r.top};
}

int PresetListCommand(Editor& e, int code) {
  if (code != kListSelectionChanged) return 0;
  const int selection = ListSelection(e, kPresetList);
  if (selection < 0 || selection >= static_cast<int>(e.model.Header.ColorCount)) return 0;
  // The new preset is stored first, because CurrentHue reads it from the model. Choosing a preset
  // is no edit, so no undo step is asked for.
  e.model.CurrentColor = selection;
  FillField(e.panels.Picker, CurrentHue(e));
  RedrawPicker(e, true);
  ApplyPresetToTexture(e.model, e.model.CurrentColor);
  return 1;
}

int PickerCommand(Editor& e, int id) {
  if (!HasPreset(e)) return 0;
  const Point at = PointerIn(e, id);
  // Picking a hue also takes the picker's state, since the colour field belongs to one hue. A pick
  // in the field itself leaves the hue alone, which is why only the first redraws the bar.
  if (id == kHueBar)
    PickHue(e.model, e.panels.Picker, at.x, at.y);
  else
    PickSaturationBrightness(e.model, at.x, at.y);
  // The header's tables follow at once, so that saving writes the edited colour.
  StoreEditedColors(e.model);
  RedrawPicker(e, id == kHueBar);
  ApplyPresetToTexture(e.model, e.model.CurrentColor);
  e.editing.SnapshotPending = true;
  return 1;
}

int PresetButton(Editor& e, int id) {
  CarModel& model = e.model;
  if (id == kButtonDuplicate) {
    if (!HasPreset(e) || !InsertColorPreset(model, *e.platform.messages, model.CurrentColor))
      return 0;
    RefreshColorPanel(e, true);
  } else {
    if (!HasPreset(e) || !DeleteColorPreset(model, model.CurrentColor)) return 0;
    const int n = static_cast<int>(model.Header.ColorCount);
    // Deleting the last preset moves the choice to the new last one: number 4 of 5 becomes 3. With
    // none left it is 0.
    if (model.CurrentColor >= n) model.CurrentColor = n > 0 ? n - 1 : 0;
    RefreshColorPanel(e, true);
    // Another preset is current now, so the texture has to take on its colours.
    ApplyPresetToTexture(model, model.CurrentColor);
  }
  e.editing.SnapshotPending = true;
  return 1;
}

int TableButton(Editor& e, int id) {
  // The table is changed before the field is filled, because each of the four tables has its own
  // hue for the current preset.
  e.model.CurrentColorTable = id - kButtonTable0;
  for (int t = 0; t < 4; ++t) SetButton(e, kButtonTable0 + t, t == e.model.CurrentColorTable);
  FillField(e.panels.Picker, CurrentHue(e));
  RedrawPicker(e, true);
  return 1;
}

}  // namespace

// [SECTION] Dispatch -------------------------------------------------------------------------

int PanelCommand(Editor& editor, int id, int code, int position) {
  const int mode = editor.view.EditMode;
  // One scroll bar serves two panels, so the mode decides: the light's diffuse share in
  // Camera/Light, the smoothing angle in Surfaces. In other modes it does nothing.
  if (id == kPanelScrollBar) {
    if (mode == kModeCameraLight) return LightShareScroll(editor, code, position);
    if (mode == kModeSurfaces) return AngleScroll(editor, code, position);
    return 0;
  }
  if (id >= kButtonViewSlot0 && id <= kButtonViewSlot0 + 6)
    return ViewSlotCommand(editor, id - kButtonViewSlot0);
  if (id == kButtonResetCamera || id == kButtonResetLight ||
      (id >= kButtonOrbitAboutPart && id <= kButtonTurnLight))
    return CameraButton(editor, id);
  // The view and light controls above work without a car. Everything below reads or changes the
  // model or its panels, so it stops here until one is loaded.
  if (!editor.model.ModelLoaded) return 0;

  switch (id) {
    case kPartList:
      return PartListCommand(editor, code);
    case kNameBox:
      return NameBoxCommand(editor);
    case kValueBoxX:
    case kValueBoxY:
    case kValueBoxZ:
      return ValueBoxCommand(editor, id);
    case kGroupList:
      return GroupListCommand(editor, code);
    case kFlagList:
      return FlagListCommand(editor, code);
    case kDummyList:
      return DummyListCommand(editor, code);
    case kPresetList:
      return PresetListCommand(editor, code);
    case kDriverMovementBox:
      return DriverBoxCommand(editor);
    case kTestButton:
      return TestCommand(editor);
    case kHueBar:
    case kColorField:
      return PickerCommand(editor, id);
    default:
      break;
  }
  if (id >= kLightKindList && id <= kSpecialNameList) return NameCodeCommand(editor, id, code);
  // Three panels share these two buttons, and the mode tells whether a part, a dummy or a colour
  // preset is meant.
  if (id == kButtonDuplicate || id == kButtonDelete) {
    if (mode == kModeParts) return PartButton(editor, id);
    if (mode == kModeDummies) return DummyButton(editor, id);
    if (mode == kModeColors) return PresetButton(editor, id);
    return 0;
  }
  // The range reaches from the mirror buttons to the centring buttons; PartButton answers 0 for an
  // id in it that it has no case for.
  if (id == kButtonImportPart || id == kButtonExportPart ||
      (id >= kButtonMirrorX && id <= kButtonCenter1))
    return PartButton(editor, id);
  if (id >= kButtonNewGroup && id <= kButtonHardBorders) return GroupButton(editor, id);
  if (id == kButtonAddSpecialDummy || id == kButtonAddLightDummy) return DummyButton(editor, id);
  if (id >= kButtonAxisX && id <= kButtonAxisX + 2) return AxisButton(editor, id);
  if (id == kButtonMovePart || id == kButtonMoveOrigin) return MoveModeButton(editor);
  if (id >= kButtonTool0 && id <= kButtonTool0 + 4) return ToolButton(editor, id);
  if (id >= kButtonTable0 && id <= kButtonTable0 + 3) return TableButton(editor, id);
  return 0;
}

}  // namespace vornelle
