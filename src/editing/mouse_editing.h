// Mouse editing in the 3D view: orbiting, panning and zooming the camera, turning the
// light, dragging the current part or dummy, the Surfaces tools, and the pan and orbit
// handles in the view's top-right corner.
//
// Positions are client pixels of the main window; the view starts at (192, 48) and its
// size is view.Buffers.Rect. The key word is the system's key state plus 0x01 for left-
// button and 0x02 for right- or middle-button messages (0x04 Shift, 0x08 Ctrl). The
// pointer is confined, parked and hidden through the Pointer interface (client
// coordinates); the ValueBoxes (2003..2005) are reached through Controls. Results of
// ContinueMouseDrag and EndMouseDrag: 0 nothing, 1 redraw, 2 transform again and redraw.
// Every change of the model sets editing.SnapshotPending; selecting does not.
#pragma once

#include "editing/editing_state.h"
#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"
#include "view3d/view.h"

namespace vornelle {

// Everything a mouse handler reads or changes, handed over by the window layer.
struct MouseContext {
  CarModel& model;
  View3D& view;  // camera, ViewSlot, EditMode, CameraSubMode, SurfaceTool, Drag, markers
  Light& light;
  EditingState& editing;
  Pointer& pointer;
  Controls& controls;
};

// A press of any button (only while a model is loaded). Shift ignores it; outside the view
// nothing but LastMousePoint; else the pointer is confined to the view, a press on the
// handles (x >= view width + 144, y <= 72) parks it at the view centre and hides it,
// otherwise in Surfaces mode the tool starts. DragActive = true. Result 0, 1 or 2 as for a
// move: what the press changed (a picked triangle is 1: drawn again at once).
int BeginMouseDrag(MouseContext& context, int keys, int x, int y);
// A move while DragActive. Result 0, 1 or 2.
int ContinueMouseDrag(MouseContext& context, int keys, int x, int y);
// A release. Frees the pointer; ends a handle drag (pointer back home and shown, result
// 0); in Surfaces mode finishes the tool. Result 0, 1 or 2. After a tool-0 pick that
// changed something (result 1) or a rectangle (result 2) the caller brings the flag list
// up to date; after a Ctrl pick it selects the current group in the GroupList.
int EndMouseDrag(MouseContext& context, int keys, int x, int y);

// Moves `point` by a screen step in the view of `viewSlot` with `parallelScale`, each
// term only on an enabled axis.
void MovePointByScreenDelta(Vector3& point, float dx, float dy, int viewSlot, float parallelScale,
                            const AxisSwitches& axes);

}  // namespace vornelle
