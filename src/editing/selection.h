// Picking and selection: the current part and its shown flags, single triangles picked in
// the view, the rubber-band rectangle, the triangles of a smoothing group, the hover
// cursor of the Surfaces tools, the current item marker and the two edge painters.
//
// Picking works on what the renderer left from the last frame: model.DrawList (the first
// DrawListCount entries, farthest first, nearest last; in Surfaces mode only the current
// part's triangles) and model.ScreenPoints (view pixels, one per vertex slot). View
// coordinates are client x - 192, client y - 48. Selecting never sets SnapshotPending.
#pragma once

#include <array>
#include <cstdint>

#include "editing/editing_state.h"
#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"
#include "view3d/view.h"

namespace vornelle {

// Index into model.DrawList of the nearest entry of the current part whose screen triangle
// contains the view point (edges and corners inside, zero-area triangles never), -1 when
// none does. The painters use the same test.
int HitTestDrawList(const CarModel& model, float x, float y);

// Tool 0. Left: selects the hit triangle (1 when it was not selected, else 0). Right
// (key 0x02): unselects it (1). With Ctrl (0x08): only makes the hit triangle's group the
// current group of the part (0 when its id has no row) and returns 0. No hit: 0.
int PickTriangle(CarModel& model, int x, int y, int keys);

enum class RectanglePhase { Press, Drag, Release };
// Tools 1 and 2 (view.SurfaceTool decides: 1 all corners inside, 2 at least one), on the
// rubber band view.Drag. Press
// stores the corner (result 0). Drag takes the point only when it differs in x from x0 and
// x1 and in y from y0 and y1, then marks the DrawList keys (1.0 / 0.0) as the preview
// (result 1), else 0. Release recomputes the preview, applies the marks to Selected,
// clears the rectangle and returns 1.
int RectangleSelect(CarModel& model, View3D& view, int x, int y, int keys, RectanglePhase phase);

// Selects exactly the current part's triangles whose GroupId is the current group's id.
void SelectGroupTriangles(CarModel& model);
// Clears Selected on every triangle of the current part.
void DeselectAllTriangles(CarModel& model);

// PartList list-box ids of the Parts panel reached through Controls.
constexpr int kPartListId = 2001;
constexpr int kNameBoxId = 2002;
constexpr int kValueBoxXId = 2003;  // Y 2004, Z 2005

// The PartList's clicked part: the first index, ascending, that the list reports selected
// and that is not CurrentPart; CurrentPart when there is none.
int ClickedPartOfList(const CarModel& model, Controls& controls);
// A click in the shown/hidden column (list x < 24): a non-current part's Shown flips and
// its list selection is removed; a double click shows every part.
void TogglePartShown(CarModel& model, Controls& controls, int part, bool doubleClick);
// A click on a part's name: it becomes CurrentPart (Current and Shown, list selection),
// the old one loses Current and its list selection; a double click hides every other
// part. Rebuilds view.ItemMarker, refits the camera when OrbitAboutPart is on (FitView),
// shows the name in the NameBox and the position in the three ValueBoxes ("%.3f"). The
// caller redraws.
void SelectPart(CarModel& model, View3D& view, Controls& controls, int part, bool doubleClick);
// Dispatches a PartList click by the x of the pointer in the main window's client
// coordinates: the list starts at x 8, so x < 24 is its 16-pixel icon column. Returns true
// when the current part changed.
bool PartListClick(CarModel& model, View3D& view, Controls& controls, bool doubleClick, int listX);

// Mouse moves without a held button: records the position; in Surfaces mode sets the
// cursor of the tool inside the view (Cross for 1 and 2, SelectRectangle 1400 for 3,
// Paint 1401 for 4; tool 0 leaves it) and Arrow outside when the tool is not 0.
void UpdateHoverCursor(const View3D& view, EditingState& state, Pointer& pointer, int clientX,
                       int clientY);
// The cursor of a Surfaces tool on a drag step (nothing for tool 0).
void SetToolCursor(const View3D& view, Pointer& pointer);

enum class MarkerKind { Part, Dummy };
// Three crossing segments of length 1 centred on the current part's position or the
// current dummy's, into view.ItemMarker.Points. Unchanged when there is no such item.
void BuildCurrentItemMarker(View3D& view, const CarModel& model, MarkerKind kind);

// Tools 3 and 4 at view point (x, y): the triangles visible at (x - 6, y), (x, y - 6),
// (x + 6, y), (x, y + 6), each clamped to the view, that belong to the current part and
// have a group get EdgePainted and SmoothAcross set (tool 3) or EdgePainted set and
// SmoothAcross cleared (tool 4). When any triangle changed, the part is welded again and
// the result is true (the model changed).
// The view's size is view.Buffers.Rect.
bool PaintEdges(CarModel& model, const View3D& view, Light& light, int tool, int x, int y,
                float tolerance);

}  // namespace vornelle
