// The editing state that lives for the whole run beside the car model and the view: the
// axis switches of dragging, the weld tolerance, the state of a mouse drag in the view and
// SnapshotPending. The Surfaces tool (SurfaceTool), the rubber band (Drag) and the current
// item marker (ItemMarker) live in the View3D context, which the frame reads.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace vornelle {

// Which coordinates a drag (or a typed value) may change.
struct AxisSwitches {
  std::uint8_t X = 1, Y = 1, Z = 1;
  std::uint8_t& operator[](int axis) { return axis == 0 ? X : axis == 1 ? Y : Z; }
  std::uint8_t operator[](int axis) const { return axis == 0 ? X : axis == 1 ? Y : Z; }
};

constexpr float kDefaultWeldTolerance = 0.002f;

// Surface tools (buttons 1258..1262 give View3D::SurfaceTool = button - 1258).
constexpr int kToolPick = 0;
constexpr int kToolRectangleInside = 1;    // triangles wholly inside
constexpr int kToolRectangleTouching = 2;  // triangles with at least one corner inside
constexpr int kToolPaintSmooth = 3;        // edge painter: EdgePainted + SmoothAcross
constexpr int kToolPaintHard = 4;          // edge painter: EdgePainted, SmoothAcross cleared

// Mouse key word bits (the system's key state plus 0x01 for left-button and 0x02 for right-
// and middle-button messages).
constexpr int kKeyLeft = 0x01;
constexpr int kKeyRight = 0x02;
constexpr int kKeyShift = 0x04;
constexpr int kKeyCtrl = 0x08;

struct EditingState {
  AxisSwitches AxisEnabled;                     // all three on at start; buttons 1253..1255
  int MoveOriginOnly = 0;                       // 1: moving a part moves only its origin
  float WeldTolerance = kDefaultWeldTolerance;  // per axis, model units; settings file

  // Mouse drag in the view.
  Point LastMousePoint;      // client pixels
  bool DragActive = false;   // a press in the view was accepted; pointer confined
  int HandleDrag = 0;        // 0 none, 1 pan handle, 2 orbit handle
  Point HandleCursorHome;    // pointer position (client) when a handle drag began
  Point ViewCenterOnScreen;  // where the pointer is parked during a handle drag

  // Set by every operation that changes the model; the window layer takes one undo
  // snapshot after the command, scroll or mouse release that set it, and clears it.
  bool SnapshotPending = false;
};

}  // namespace vornelle
