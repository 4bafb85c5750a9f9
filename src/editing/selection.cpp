// Picking and selection.
//
// [SECTION] Hit test and picking
// [SECTION] Rectangle selection
// [SECTION] Group selection
// [SECTION] Part list
// [SECTION] Cursor and marker
// [SECTION] Edge painters
#include "editing/selection.h"

#include <algorithm>
#include <cstdio>

#include "editing/geometry.h"
#include "editing/view_control.h"
#include "model/text.h"

namespace vornelle {

namespace {

// The triangle of a draw-list entry when it belongs to the current part and its corners
// name existing screen points; nullptr otherwise.
const Triangle* EntryTriangle(const CarModel& model, std::uint32_t entry) {
  // Both limits are checked because DrawListCount is kept apart from the list's real size. Callers
  // rely on a non-null result to index DrawList, Triangles and ScreenPoints without further
  // checks.
  if (!model.HasCurrentPart() || entry >= model.DrawListCount || entry >= model.DrawList.size())
    return nullptr;
  const std::uint32_t index = model.DrawList[entry].triangle;
  if (index >= model.Triangles.size()) return nullptr;
  const Triangle& t = model.Triangles[index];
  const std::int64_t first = model.Header.PartFirstVertex[model.CurrentPart];
  const std::int64_t used = model.Header.PartVertexCount[model.CurrentPart];
  // VertexBase identifies the owning part, as each part's triangles share its first vertex slot. A
  // part with no used vertices gives an empty range, so none of its triangles match.
  if (t.VertexBase < first || t.VertexBase >= first + used) return nullptr;
  for (std::int32_t c : t.Corners)
    if (c < 0 || t.VertexBase + static_cast<std::int64_t>(c) >=
                     static_cast<std::int64_t>(model.ScreenPoints.size()))
      return nullptr;
  return &t;
}

ScreenPoint Corner(const CarModel& model, const Triangle& t, int c) {
  // Does no range check of its own; pass only triangles that EntryTriangle returned.
  return model.ScreenPoints[t.VertexBase + t.Corners[c]];
}

// Writes the point as p0 + s * e1 + tt * e2 and accepts it when s and tt are not negative and
// their sum is at most 1. For corners (0,0), (10,0), (0,10) and the point (3,4), det is 100, tt
// 0.4 and s 0.3, so it is inside; (8,4) gives 0.8 + 0.4 and is outside. Dividing by the signed det
// makes both windings work.
bool Contains(const CarModel& model, const Triangle& t, float px, float py) {
  const ScreenPoint p0 = Corner(model, t, 0), p1 = Corner(model, t, 1), p2 = Corner(model, t, 2);
  const float e1x = p1.x - p0.x, e1y = p1.y - p0.y;
  const float e2x = p2.x - p0.x, e2y = p2.y - p0.y;
  const float det = e1x * e2y - e1y * e2x;
  // Zero area: the corners lie on one line and the division below would fail. It also means that
  // e1x and e1y are not both zero further down.
  if (det == 0.0f) return false;
  const float dx = px - p0.x, dy = py - p0.y;
  const float tt = (e1x * dy - e1y * dx) / det;
  if (tt < 0.0f || tt > 1.0f) return false;
  // Solves s from whichever component of the first edge can be divided by; a vertical edge has e1x
  // of 0 and uses y.
  const float s = e1x != 0.0f ? (dx - tt * e2x) / e1x : (dy - tt * e2y) / e1y;
  return !(s < 0.0f || s > 1.0f || s + tt > 1.0f);
}

}  // namespace

// [SECTION] Hit test and picking -------------------------------------------------------------

int HitTestDrawList(const CarModel& model, float x, float y) {
  const std::uint32_t count = std::min<std::uint32_t>(
      model.DrawListCount, static_cast<std::uint32_t>(model.DrawList.size()));
  // Goes from the last entry to the first because the nearest triangles come last, so the first
  // hit is the one seen on top. The decrement inside the condition lets the unsigned index end at
  // 0 without wrapping.
  for (std::uint32_t i = count; i-- > 0;) {
    const Triangle* t = EntryTriangle(model, i);
    if (t && Contains(model, *t, x, y)) return static_cast<int>(i);
  }
  return -1;
}

int PickTriangle(CarModel& model, int x, int y, int keys) {
  const int hit = HitTestDrawList(model, static_cast<float>(x), static_cast<float>(y));
  if (hit < 0) return 0;
  // The hit test has already checked this index, and that the triangle belongs to the current
  // part.
  Triangle& t = model.Triangles[model.DrawList[hit].triangle];
  // Tested before the buttons, so with Ctrl held the selection stays as it is whichever button is
  // down.
  if (keys & kKeyCtrl) {
    model.CurrentGroup[model.CurrentPart] = static_cast<std::uint16_t>(
        GroupIndexOfId(model, model.CurrentPart, t.SmoothingWord & kGroupIdMask));
    return 0;
  }
  if (keys & kKeyLeft) {
    if (t.Marks & kMarkSelected) return 0;
    SetMarks(t, kMarkSelected, true);
    return 1;
  }
  // Any call without the left key ends here, and it returns 1 even if the triangle was not
  // selected.
  SetMarks(t, kMarkSelected, false);
  return 1;
}

// [SECTION] Rectangle selection --------------------------------------------------------------

namespace {

void Preview(CarModel& model, const View3D& view, int keys) {
  const DragRectangle& r = view.Drag;
  const float xmin = static_cast<float>(std::min(r.x0, r.x1));
  const float xmax = static_cast<float>(std::max(r.x0, r.x1));
  const float ymin = static_cast<float>(std::min(r.y0, r.y1));
  const float ymax = static_cast<float>(std::max(r.y0, r.y1));
  // Inside needs all three corners in the rectangle, touching needs at least one. A triangle that
  // covers the whole rectangle but has no corner in it is therefore not caught by either.
  const bool all = view.SurfaceTool == kToolRectangleInside;
  const std::uint32_t count = std::min<std::uint32_t>(
      model.DrawListCount, static_cast<std::uint32_t>(model.DrawList.size()));
  for (std::uint32_t i = 0; i < count; ++i) {
    const Triangle* t = EntryTriangle(model, i);
    if (!t) continue;
    int corners = 0;
    for (int c = 0; c < 3; ++c) {
      const ScreenPoint p = Corner(model, *t, c);
      corners += p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax;
    }
    const bool inside = all ? corners == 3 : corners > 0;
    const bool selected = (t->Marks & kMarkSelected) != 0;
    // The preview is written to the draw-list key, not to the triangle, so Marks keeps the
    // selection from before the drag and each step can be worked out from it again.
    float& mark = model.DrawList[i].key;
    // Adding: triangles inside get 1, and unselected ones outside go back to 0, so shrinking the
    // rectangle drops them again. Selected ones outside are left alone.
    if (keys & kKeyLeft) {
      if (inside)
        mark = 1.0f;
      else if (!selected)
        mark = 0.0f;
    } else {
      // Removing: selected triangles inside get 0, and any 0 outside goes back to 1. If a drag
      // first covers a selected triangle and then leaves it, its key goes 0 and then 1, and it
      // stays selected on release.
      if (inside) {
        if (selected) mark = 0.0f;
      } else if (mark == 0.0f) {
        mark = 1.0f;
      }
    }
  }
}

// Turns the previewed keys into real selection marks. Each button acts on one value only, 1 for
// left and 0 for the other, so a drag can add or remove triangles but not do both. Preview must
// have run with the same keys just before.
void ApplyMarks(CarModel& model, int keys) {
  const std::uint32_t count = std::min<std::uint32_t>(
      model.DrawListCount, static_cast<std::uint32_t>(model.DrawList.size()));
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!EntryTriangle(model, i)) continue;
    Triangle& t = model.Triangles[model.DrawList[i].triangle];
    const float mark = model.DrawList[i].key;
    if ((keys & kKeyLeft) && mark == 1.0f) SetMarks(t, kMarkSelected, true);
    if (!(keys & kKeyLeft) && mark == 0.0f) SetMarks(t, kMarkSelected, false);
  }
}

}  // namespace

int RectangleSelect(CarModel& model, View3D& view, int x, int y, int keys, RectanglePhase phase) {
  DragRectangle& r = view.Drag;
  switch (phase) {
    case RectanglePhase::Press:
      // The second corner is only a placeholder until the first accepted drag step sets it.
      r = {x, y, 0, 0};
      return 0;
    case RectanglePhase::Drag:
      // Skips points that would give a rectangle without width or height, and also steps that move
      // along one axis only. After a step to (50,40), a move to (60,40) is dropped because y is
      // unchanged.
      if (x == r.x0 || x == r.x1 || y == r.y0 || y == r.y1) return 0;
      r.x1 = x;
      r.y1 = y;
      Preview(model, view, keys);
      return 1;
    case RectanglePhase::Release:
      // The release point is taken without the drag test, since the last drag steps may have been
      // dropped. The preview therefore has to run again before the marks are applied, and the
      // rectangle is cleared only after that.
      r.x1 = x;
      r.y1 = y;
      Preview(model, view, keys);
      ApplyMarks(model, keys);
      r = {};
      return 1;
  }
  return 0;
}

// [SECTION] Group selection ------------------------------------------------------------------

void SelectGroupTriangles(CarModel& model) {
  if (!model.HasCurrentPart()) return;
  const int p = model.CurrentPart;
  const int group = model.CurrentGroup[p];
  // Row 0 and an index beyond the table both give id 0, which selects the triangles that have no
  // group.
  const std::uint16_t id =
      group > 0 && group < kMaxSmoothingGroups ? model.SmoothingGroups[p][group].GroupId : 0;
  const int first = model.Header.PartFirstTriangle[p];
  for (int i = 0; i < model.Header.PartTriangleCount[p]; ++i) {
    Triangle& t = model.Triangles[first + i];
    if ((t.SmoothingWord & kGroupIdMask) == id)
      SetMarks(t, kMarkSelected, true);
    else
      SetMarks(t, kMarkSelected, false);
  }
}

// Limited to the current part; marks on triangles of other parts stay.
void DeselectAllTriangles(CarModel& model) {
  if (!model.HasCurrentPart()) return;
  const int p = model.CurrentPart;
  const int first = model.Header.PartFirstTriangle[p];
  for (int i = 0; i < model.Header.PartTriangleCount[p]; ++i)
    SetMarks(model.Triangles[first + i], kMarkSelected, false);
}

// [SECTION] Part list ------------------------------------------------------------------------

int ClickedPartOfList(const CarModel& model, Controls& controls) {
  // The current part normally stays selected in the list, so it is passed over: another selected
  // entry is the one just clicked. This works only if earlier clicks were deselected again, which
  // TogglePartShown and SelectPart do.
  for (int p = 0; p < model.PartCount(); ++p)
    if (p != model.CurrentPart && controls.ItemSelected(kPartListId, p)) return p;
  return model.CurrentPart;
}

void TogglePartShown(CarModel& model, Controls& controls, int part, bool doubleClick) {
  if (part < 0 || part >= model.PartCount()) return;
  if (doubleClick) {
    // The current part needs no change here, as becoming current already sets Shown and the
    // single-click branch refuses to hide it.
    for (int p = 0; p < model.PartCount(); ++p)
      if (p != model.CurrentPart) model.PartFlags[p] |= kPartShown;
  } else if (part != model.CurrentPart) {
    model.PartFlags[part] ^= kPartShown;
  }
  // Without this the entry would stay selected and ClickedPartOfList would return it again for the
  // next click elsewhere.
  if (part != model.CurrentPart) controls.SetItemSelected(kPartListId, part, false);
  controls.Redraw(kPartListId);
}

void SelectPart(CarModel& model, View3D& view, Controls& controls, int part, bool doubleClick) {
  if (part < 0 || part >= model.PartCount()) return;
  // The old part's flag and list entry are handled before CurrentPart is overwritten, because its
  // index is lost afterwards. When the same part is chosen again, its list selection is left in
  // place.
  if (model.HasCurrentPart()) {
    model.PartFlags[model.CurrentPart] &= ~kPartCurrent;
    if (model.CurrentPart != part) controls.SetItemSelected(kPartListId, model.CurrentPart, false);
  }
  model.CurrentPart = part;
  model.PartFlags[part] |= kPartCurrent | kPartShown;
  controls.SetItemSelected(kPartListId, part, true);
  if (doubleClick)
    for (int p = 0; p < model.PartCount(); ++p)
      if (p != part) model.PartFlags[p] &= ~kPartShown;
  // Reads CurrentPart, so it must follow the assignment above.
  BuildCurrentItemMarker(view, model, MarkerKind::Part);
  if (view.OrbitAboutPart) FitView(view, model);
  const auto& name = model.Header.PartNames[part];
  // Stops at the first zero byte, or takes the whole array if there is none.
  controls.SetText(kNameBoxId, std::string(name.data(), std::find(name.begin(), name.end(), '\0')));
  const Vector3& o = model.Header.PartPositions[part];
  // Subtracting from 0 gives plain 0 for a z of 0, where a unary minus would give negative zero.
  const float values[3] = {o.x, o.y, 0.0f - o.z};  // the file's coordinates (z negated in memory)
  for (int i = 0; i < 3; ++i) controls.SetText(kValueBoxXId + i, FixedNumberText(values[i], 3));
  controls.Redraw(kPartListId);
}

bool PartListClick(CarModel& model, View3D& view, Controls& controls, bool doubleClick, int listX) {
  // Must be found before either action below, since both change the list selection it is read
  // from.
  const int part = ClickedPartOfList(model, controls);
  if (listX < 24) {
    TogglePartShown(model, controls, part, doubleClick);
    return false;
  }
  // Compared before SelectPart overwrites CurrentPart. SelectPart runs even for an unchanged part,
  // so that a double click on it can still hide the others.
  const bool changed = part != model.CurrentPart;
  SelectPart(model, view, controls, part, doubleClick);
  return changed;
}

// [SECTION] Cursor and marker ----------------------------------------------------------------

void SetToolCursor(const View3D& view, Pointer& pointer) {
  switch (view.SurfaceTool) {
    case kToolRectangleInside:
    case kToolRectangleTouching:
      pointer.SetShape(CursorShape::Cross);
      break;
    case kToolPaintSmooth:
      pointer.SetShape(static_cast<CursorShape>(1400));
      break;
    case kToolPaintHard:
      pointer.SetShape(static_cast<CursorShape>(1401));
      break;
    default:
      break;
  }
}

void UpdateHoverCursor(const View3D& view, EditingState& state, Pointer& pointer, int clientX,
                       int clientY) {
  // Recorded before the mode check, so the last position is kept up to date in the other edit
  // modes too.
  state.LastMousePoint = {clientX, clientY};
  if (view.EditMode != kModeSurfaces) return;
  if (clientX > kViewLeft && clientY > kViewTop)
    SetToolCursor(view, pointer);
  else if (view.SurfaceTool != kToolPick)
    pointer.SetShape(CursorShape::Arrow);
}

void BuildCurrentItemMarker(View3D& view, const CarModel& model, MarkerKind kind) {
  Vector3 c;
  if (kind == MarkerKind::Part) {
    if (!model.HasCurrentPart()) return;
    c = model.Header.PartPositions[model.CurrentPart];
  } else {
    // The index is held against both the stored count and the array's fixed size, so a count
    // larger than the array cannot lead to a read past its end.
    if (model.CurrentDummy < 0 || model.CurrentDummy >= static_cast<int>(model.Header.DummyCount) ||
        model.CurrentDummy >= kMaxDummies)
      return;
    c = model.Header.DummyPositions[model.CurrentDummy];
  }
  // The points form pairs, 0-1 along x, 2-3 along y and 4-5 along z, each reaching 0.5 to both
  // sides of the centre.
  auto& m = view.ItemMarker.Points;
  m[0] = {c.x - 0.5f, c.y, c.z};
  m[1] = {c.x + 0.5f, c.y, c.z};
  m[2] = {c.x, c.y - 0.5f, c.z};
  m[3] = {c.x, c.y + 0.5f, c.z};
  m[4] = {c.x, c.y, c.z - 0.5f};
  m[5] = {c.x, c.y, c.z + 0.5f};
}

// [SECTION] Edge painters --------------------------------------------------------------------

bool PaintEdges(CarModel& model, const View3D& view, Light& light, int tool, int x, int y,
                float tolerance) {
  if (!model.HasCurrentPart() || (tool != kToolPaintSmooth && tool != kToolPaintHard)) return false;
  const int width = view.Buffers.Rect.Width, height = view.Buffers.Rect.Height;
  if (width <= 0 || height <= 0) return false;
  const int samples[4][2] = {{x - 6, y}, {x, y - 6}, {x + 6, y}, {x, y + 6}};
  bool changed = false;
  for (const auto& s : samples) {
    // Near a border a sample moves onto the edge pixel instead of being dropped: at x = 3 the left
    // one becomes 0, not -3.
    const int sx = std::clamp(s[0], 0, width - 1);
    const int sy = std::clamp(s[1], 0, height - 1);
    const int hit = HitTestDrawList(model, static_cast<float>(sx), static_cast<float>(sy));
    if (hit < 0) continue;
    Triangle& t = model.Triangles[model.DrawList[hit].triangle];
    // Id 0 means the triangle is in no smoothing group, so it has no group edge to paint.
    if ((t.SmoothingWord & kGroupIdMask) == 0) continue;
    std::uint16_t w = t.SmoothingWord | kEdgePainted;
    if (tool == kToolPaintSmooth)
      w |= kSmoothAcross;
    else
      w &= static_cast<std::uint16_t>(~kSmoothAcross);
    // Several samples often hit the same triangle; the second finds the word already as wanted and
    // does not count as a change. Repeated strokes over painted triangles thus return false and
    // skip the recomputation.
    if (w != t.SmoothingWord) {
      t.SmoothingWord = w;
      changed = true;
    }
  }
  // Done once after all four samples, because it processes the whole part and not just the
  // triangles hit.
  if (changed) InitializeNormals(model, light, model.CurrentPart, tolerance);
  return changed;
}

}  // namespace vornelle
