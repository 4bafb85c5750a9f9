// Start-up of the view context and view-slot switching.
#include "view3d/view.h"

#include <algorithm>
#include <exception>
#include <new>

namespace vornelle {

namespace {

// sin of 0, 15, ..., 90 degrees to three places, stored doubled as the marker data are.
constexpr float kRingDoubled[7] = {0.0f, 0.518f, 1.0f, 1.414f, 1.732f, 1.932f, 2.0f};

// Folds the angle into the quarter-turn table by symmetry and returns twice the sine. For example,
// k = 20 (300 degrees) gives -kRingDoubled[4] = -1.732. A negative k would stay negative through %
// and index before the table.
float RingSin(int k) {  // k in 0..29, 15-degree steps
  k %= 24;
  if (k <= 6) return kRingDoubled[k];
  if (k <= 12) return kRingDoubled[12 - k];
  if (k <= 18) return -kRingDoubled[k - 12];
  return -kRingDoubled[24 - k];
}

// Builds two rings of radius 1 in one array: points 0 to 23 in the plane x = 0 and 25 to 48 in the
// plane y = 0, each followed by a point at the origin. The cosine is the sine six steps on, so k +
// 6 reaches 29 at most.
void FillLightMarker(LightMarker& m) {
  for (int k = 0; k < 24; ++k) {
    const float s = RingSin(k), c = RingSin(k + 6);
    m.Template[k] = Vector3{0.0f, -s, c};
    m.Template[25 + k] = Vector3{s, 0.0f, c};
  }
  m.Template[24] = Vector3{};
  m.Template[49] = Vector3{};
  // Halving undoes the doubled table: k = 2 gives (0, -0.5, 0.866) in the first ring.
  for (Vector3& p : m.Template) {
    p.x *= 0.5f;
    p.y *= 0.5f;
    p.z *= 0.5f;
  }
  m.Points = m.Template;
}

void FillStar(std::array<Vector3, kDummyMarkerPoints>& star) {
  // Stored at four times the final size and scaled once.
  const float o = 1.0f, a = 0.707f;
  // Each pair is one segment through the origin: three along the axes, then six diagonals. With a
  // = 0.707 the diagonals reach as far as the axes, 0.25 after scaling.
  const Vector3 points[kDummyMarkerPoints] = {
      {-o, 0, 0},  {o, 0, 0},  {0, o, 0},   {0, -o, 0},  {0, 0, -o}, {0, 0, o},
      {-a, a, 0},  {a, -a, 0}, {a, a, 0},   {-a, -a, 0}, {0, a, -a}, {0, -a, a},
      {0, -a, -a}, {0, a, a},  {-a, 0, -a}, {a, 0, a},   {a, 0, -a}, {-a, 0, a}};
  for (int i = 0; i < kDummyMarkerPoints; ++i)
    star[i] = Vector3{points[i].x * 0.25f, points[i].y * 0.25f, points[i].z * 0.25f};
}

void FillPlate(std::array<Vector3, 8>& plate, float w, float h) {
  // w and h are half extents, so 0.26 and 0.05 give an outline 0.52 by 0.10. Corners appear twice
  // because segments share no points.
  plate = {Vector3{-w, h, 0}, Vector3{w, h, 0},   Vector3{w, h, 0},   Vector3{w, -h, 0},
           Vector3{w, -h, 0}, Vector3{-w, -h, 0}, Vector3{-w, -h, 0}, Vector3{-w, h, 0}};
}

}  // namespace

void InitView3D(View3D& view, int screenWidth, int screenHeight) {
  SetScreenSize(view.Buffers, screenWidth, screenHeight);
  // Must come before the DirectionFromAngles calls below, which read this table.
  FillSineTable(view.Sine);
  FillGlassTint(view.Glass);
  view.Cam = Camera{};
  view.Cam.Direction =
      DirectionFromAngles(view.Sine, view.Cam.Elevation, view.Cam.Azimuth, view.Cam.Distance);
  view.Presets[0] = view.Cam;
  // Row k belongs to slot k; row 0 is a filler, as slot 0 has just taken the live camera.
  static const int kAngles[7][2] = {{0, 0}, {0, 720}, {0, 1080}, {1080, 720},
                                    {0, 0}, {0, 360}, {360, 0}};
  for (int k = 1; k < kPresetViewCount; ++k) {
    Camera c;
    c.PanX = c.PanY = 0.0f;
    c.Distance = 100.0f;
    c.Elevation = kAngles[k][0];
    c.Azimuth = kAngles[k][1];
    c.FieldOfView = 0;
    c.FocalFactor = 0.0f;
    c.ViewSlot = k;
    // Zero marks a view that has no scale yet; SwitchViewSlot reports it to its caller.
    c.ParallelScale = 0.0f;
    c.Direction = DirectionFromAngles(view.Sine, c.Elevation, c.Azimuth, c.Distance);
    view.Presets[k] = c;
  }
  view.ViewSlot = 0;
  view.Rotation = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
  view.EyePosition = Vector3{};
  view.LightFollowsCamera = 0;
  view.OrbitAboutPart = 0;
  view.CameraSubMode = kSubModeTurnCamera;
  view.EditMode = kModeCameraLight;
  view.ViewFlags = kDefaultViewFlags;
  view.AnimationFlags = 0;
  view.AzimuthStep = view.ElevationStep = 0;
  view.ZoomStep = 0.0f;
  view.DriverAngle = 0;
  view.DriverMovementBackup.clear();
  view.SurfaceTool = 0;
  view.Drag = DragRectangle{};
  view.ItemMarker = CurrentItemMarker{};
  FillLightMarker(view.Lights);
  view.DummyMarkers = {};
  FillStar(view.StarTemplate);
  FillPlate(view.EuroPlateTemplate, 0.26f, 0.05f);
  FillPlate(view.PlateTemplate, 0.20f, 0.06f);
  view.AboutImage = MakeAboutImage();
  view.RenderThreads = DefaultRenderThreads();
  view.Workers.reset();
}

namespace {

// Starts the workers for view.RenderThreads on buffers that exist; none for one thread.
void StartWorkers(View3D& view) {
  // Destroying the old pool joins its threads before new ones start.
  view.Workers.reset();
  if (view.RenderThreads <= 1) return;
  auto workers = std::make_unique<FrameWorkers>(view.RenderThreads);
  // Worker 0 draws with view.Edges, so four threads need three tables here.
  workers->Edges.resize(static_cast<std::size_t>(view.RenderThreads - 1));
  for (EdgeTable& table : workers->Edges) ResizeEdgeTable(table, view.Buffers.ScreenHeight);
  view.Workers = std::move(workers);
}

}  // namespace

void SetRenderThreads(View3D& view, int threads) {
  view.RenderThreads = std::clamp(threads, 1, kMaxRenderThreads);
  // Without buffers only the count is kept; CreateView3DBuffers starts the threads later.
  if (view.Buffers.Frame.Pixels.empty()) {
    view.Workers.reset();
    return;
  }
  try {
    StartWorkers(view);
  } catch (const std::exception&) {
    view.Workers.reset();  // no threads to be had: the one-thread path draws the same
  }
}

bool CreateView3DBuffers(View3D& view, Messages& messages) {
  if (!CreateViewBuffers(view.Buffers, messages)) return false;
  try {
    ResizeEdgeTable(view.Edges, view.Buffers.ScreenHeight);
  } catch (const std::bad_alloc&) {
    // Undoes the first step, since SetRenderThreads takes non-empty Frame.Pixels to mean that the
    // buffers exist.
    view.Buffers.Frame = FrameBuffer{};
    view.Buffers.Depth = DepthBuffer{};
    messages.Error("Out of memory!");
    return false;
  }
  try {
    StartWorkers(view);
  } catch (const std::exception&) {
    view.Workers.reset();  // no threads to be had: the one-thread path draws the same
  }
  return true;
}

bool SwitchViewSlot(View3D& view, int slot) {
  if (slot < 0 || slot >= kPresetViewCount) return false;
  // Saving comes before loading, so switching to the current slot keeps the live camera's changes.
  if (view.ViewSlot >= 0 && view.ViewSlot < kPresetViewCount)
    view.Presets[view.ViewSlot] = view.Cam;
  view.ViewSlot = slot;
  view.Cam = view.Presets[slot];
  return slot != 0 && view.Cam.ParallelScale == 0.0f;
}

}  // namespace vornelle
