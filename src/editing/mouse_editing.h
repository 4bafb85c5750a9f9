// Mouse editing in the 3D view: orbiting, panning and zooming the camera, turning the
// light, dragging the current part or dummy, the Surfaces tools, and the pan and orbit
// handles in the view's top-right corner.
//
// Positions are client pixels of the main window; the view starts at (192, 48). The key
// word is the system's key state plus 0x01 for left-button and 0x02 for right- or middle-
// button messages (0x04 Shift, 0x08 Ctrl). The pointer is confined, parked and hidden
// through the Pointer interface (client coordinates); the ValueBoxes are reached through
// Controls. Results of ContinueMouseDrag and EndMouseDrag: 0 nothing, 1 redraw, 2
// transform the scene again and redraw.
#pragma once

#include <array>

#include "editing/editing_state.h"
#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

struct Camera;  // view3d/camera.h

// Everything a mouse handler reads or changes, handed over by the window layer.
struct MouseContext {
  CarModel& model;
  EditingState& editing;
  Camera& camera;  // the live camera record (its ViewSlot says which view it is)
  Light& light;
  Pointer& pointer;
  Controls& controls;
  std::array<Vector3, 6>& currentItemMarker;
  int editMode = 0;       // 0 Camera/Light .. 4 Colors
  int cameraSubMode = 1;  // 0 pan, 1 orbit the camera, 2 turn the light
  int viewWidth = 0;      // view pixels
  int viewHeight = 0;
  // Called after the current dummy moved so the view rebuilds its marker; may be empty.
  void (*rebuildDummyMarker)(void* user, int dummy) = nullptr;
  void* rebuildDummyMarkerUser = nullptr;
};

// A press of any button (only while a model is loaded). Shift ignores it; outside the view
// nothing but LastMousePoint; else the pointer is confined to the view, a press on the
// handles (x >= view width + 144, y <= 72) parks and hides it, otherwise in Surfaces mode
// the tool starts. DragActive = true.
void BeginMouseDrag(MouseContext& context, int keys, int x, int y);
// A move while DragActive. Result 0, 1 or 2.
int ContinueMouseDrag(MouseContext& context, int keys, int x, int y);
// A release. Frees the pointer; ends a handle drag (pointer back home and shown, result
// 0); in Surfaces mode finishes the tool. Result 0, 1 or 2.
int EndMouseDrag(MouseContext& context, int keys, int x, int y);

// Moves `point` by a screen step in the view of `viewSlot` with `parallelScale`, each
// term only on an enabled axis.
void MovePointByScreenDelta(Vector3& point, float dx, float dy, int viewSlot, float parallelScale,
                            const AxisSwitches& axes);

// Wraps a quarter-degree angle once into 0..1439.
int WrapAngle(int angle);

}  // namespace vornelle
