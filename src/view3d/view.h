// The 3D view's context: one record that owns the buffers, the tables, the camera and its
// stored views, the motions, the markers and every value the frame reads. The editor holds
// exactly one; a test makes its own. Include this header to get the whole view interface.
//
// Who writes what:
//   - EditMode and ViewFlags live here and nowhere else: the window layer changes them here
//     (mode switches, the View menu) and the transform and the frame read them.
//   - SurfaceTool, Drag (the rubber band) and ItemMarker.Points are written by the
//     selection operations; the frame and the transform read them.
//   - The Light record is not here: it lives beside the model (model/light.h) and is passed
//     to the operations that need it.
//   - The per-vertex work arrays (CameraPoints, ScreenPoints, VertexIntensity, NormalTips)
//     and the DrawList belong to the CarModel, sized with its geometry.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/car_model.h"
#include "model/light.h"
#include "view3d/camera.h"
#include "view3d/frame_buffer.h"
#include "view3d/rasterizer.h"
#include "view3d/render.h"
#include "view3d/workers.h"

namespace vornelle {

// The threads a frame is drawn with and what they need of their own, made once with the
// view's buffers; nothing here is allocated again while the car and the screen stay the
// size they are (the bins grow with the draw list, never shrink).
struct FrameWorkers {
  explicit FrameWorkers(int threads) : Pool(threads) {}
  WorkerPool Pool;
  std::vector<EdgeTable> Edges;  // workers 1.. (worker 0 uses the view's own), screen height
  // The draw list sorted into bands of rows, each band's entries in draw-list order: chunk c
  // of the list puts its entries of band b at BinItems[BinStarts[b * chunks + c]...].
  std::vector<std::uint32_t> EntryBands;  // per entry: first band | last band << 16
  std::vector<std::uint32_t> BinCounts;   // chunks x bands, then the chunks' write positions
  std::vector<std::uint32_t> BinStarts;   // bands x chunks + 1
  std::vector<std::uint32_t> BinItems;    // draw-list indices
};

struct View3D {
  // Buffers and view geometry.
  ViewBuffers Buffers;
  EdgeTable Edges;
  GlassTint Glass{};
  SineTable Sine{};

  // Camera.
  Camera Cam;                 // the live camera
  PresetViews Presets{};      // slot 0 the free camera, 1..6 the parallel views
  int ViewSlot = 0;           // the current view, 0..6
  RotationMatrix Rotation{};  // the matrix of the last BuildRotation / BuildCameraRotation
  Vector3 EyePosition;        // car coordinates, for culling

  // Toggles.
  int LightFollowsCamera = 0;
  int OrbitAboutPart = 0;
  int CameraSubMode = kSubModeTurnCamera;  // 0 pan, 1 turn camera, 2 turn light

  // Display state.
  int EditMode = kModeCameraLight;  // 0..4
  std::uint32_t ViewFlags = kDefaultViewFlags;

  // Motions.
  std::uint32_t AnimationFlags = 0;
  int AzimuthStep = 0;                        // read by SpinAzimuth and OrbitLight
  int ElevationStep = 0;                      // read by SpinElevation and OrbitCamera
  float ZoomStep = 0.0f;                      // read by SpinDistance and DriverMovement
  int DriverAngle = 0;                        // quarter degrees
  std::vector<Vector3> DriverMovementBackup;  // the current part's Vertices at the start

  // Editing values read by the frame.
  int SurfaceTool = 0;  // 0 pick, 1 and 2 rectangles, 3 and 4 edge painters
  DragRectangle Drag;
  CurrentItemMarker ItemMarker;

  // Markers.
  LightMarker Lights;
  std::array<DummyMarker, kMaxDummies> DummyMarkers{};
  // The light star (18 points) and the two plate outlines (8 points each), at final size.
  std::array<Vector3, kDummyMarkerPoints> StarTemplate{};
  std::array<Vector3, 8> EuroPlateTemplate{};
  std::array<Vector3, 8> PlateTemplate{};

  // The about picture as a TGA file; DrawAboutImage normalises its rows once in place.
  std::vector<std::uint8_t> AboutImage;

  // Scratch of the draw-list sort, grown to the triangle count when needed.
  std::vector<DrawEntry> SortScratch;

  // Threads of the transform and the frame: RenderThreads from DefaultRenderThreads at
  // start-up; Workers made with the buffers when it is above 1 (none: the one-thread path).
  int RenderThreads = 1;
  std::unique_ptr<FrameWorkers> Workers;
};

// Start-up values and tables: sine table, glass tint, camera, preset views, marker
// templates, ViewFlags 0xC2, the about image; records the screen size and fills RowOffsets.
// Allocates no pixel buffers.
void InitView3D(View3D& view, int screenWidth, int screenHeight);

// InitView3D has run: allocates the frame, depth and edge buffers at screen size (see
// CreateViewBuffers) and, for more than one RenderThreads, starts the worker threads with an
// edge table each. False after a message when they cannot be had.
bool CreateView3DBuffers(View3D& view, Messages& messages);

// Sets RenderThreads (clamped to 1..kMaxRenderThreads) and, when the buffers exist, replaces
// the worker threads to match. Every thread count draws the same pixels and depths.
void SetRenderThreads(View3D& view, int threads);

// Stores the live camera into slot ViewSlot and loads slot `slot` (0..6; others ignored);
// ViewSlot becomes `slot`. Returns true when the new slot is a parallel view whose
// ParallelScale is still 0 (the caller then runs ResetView), false otherwise (the caller
// runs FitView when OrbitAboutPart is on).
bool SwitchViewSlot(View3D& view, int slot);

}  // namespace vornelle
