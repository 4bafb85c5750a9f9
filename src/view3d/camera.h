// The viewer's geometry: angles and their sine table, the camera with its seven stored
// views, the rotations, the transformation of every drawn point into camera space and onto
// the screen, the per-vertex light intensities and the idle motions.
//
// [SECTION] Angles
// [SECTION] Records
// [SECTION] Rotations and projection
// [SECTION] Scene transformation
// [SECTION] Motions
//
// Angles are ints in quarter degrees (1440 a full turn, stored in 0..1439); only the field
// of view is in whole degrees. Camera space puts the eye at the origin looking along -Z;
// screen coordinates are whole pixels held in floats, y growing downwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/car_model.h"
#include "model/edit_mode.h"
#include "model/light.h"

namespace vornelle {

struct View3D;  // view/view.h: the context that owns all of the view's state

// [SECTION] Angles ---------------------------------------------------------------------------

constexpr int kFullTurn = 1440;

// 364 entries, entry i = sin(i * pi / 720) with pi = 3.141592654; only 0..360 are read.
using SineTable = std::array<double, 364>;
void FillSineTable(SineTable& table);

// Brings any angle into 0..1439 (adds or subtracts whole turns).
int WrapAngle(int angle);

struct SinCosValue {
  double sin = 0.0, cos = 1.0;
};
// Sine and cosine of `angle` by quadrant from the table. 1440 gives (0.0, 1.0); any other
// angle outside 0..1439 is wrapped into 0..1439 first.
SinCosValue SinCos(const SineTable& table, int angle);

// Eye minus target for the given elevation, azimuth and length:
// x = ce*(sa*L), y = -se*L, z = ce*(ca*L). Positive y is up.
std::array<double, 3> DirectionFromAngles(const SineTable& table, int elevation, int azimuth,
                                          float length);

// [SECTION] Records --------------------------------------------------------------------------

// The live camera; copied whole to and from PresetViews.
struct Camera {
  float PanX = 0.0f;       // horizontal shift of the picture, camera-space units
  float PanY = 0.0f;       // vertical shift
  float Distance = 20.0f;  // target to eye
  int Elevation = 1260;    // quarter degrees; 1260 is 45 degrees above the horizon
  int Azimuth = 900;       // quarter degrees, turn about Y
  std::array<double, 3> Direction{-10.0, 14.142, -10.0};  // eye minus target, see above
  int FieldOfView = 46;                                   // whole degrees
  float FocalFactor = 0.0f;    // 0 or negative; ComputeFocalFactor of FieldOfView
  int ViewSlot = 0;            // the stored slot this record belongs to, 0..6
  float ParallelScale = 0.0f;  // screen pixels per model unit in the parallel views
};

constexpr int kPresetViewCount = 7;  // slot 0 free perspective camera, 1..6 parallel views
using PresetViews = std::array<Camera, kPresetViewCount>;

// Motion bits of AnimationFlags; the idle loop runs while the word is not 0.
constexpr std::uint32_t kOrbitCamera = 0x01;
constexpr std::uint32_t kOrbitLight = 0x02;
constexpr std::uint32_t kSpinAzimuth = 0x04;
constexpr std::uint32_t kSpinElevation = 0x08;
constexpr std::uint32_t kSpinDistance = 0x10;
constexpr std::uint32_t kDriverMovement = 0x20;

// CameraSubMode values: what a mouse drag does in Camera/Light mode.
constexpr int kSubModePan = 0;
constexpr int kSubModeTurnCamera = 1;
constexpr int kSubModeTurnLight = 2;  // also shows the light marker

// ViewFlags bits.
constexpr std::uint32_t kViewWireframe = 0x01;
constexpr std::uint32_t kViewSolid = 0x02;
constexpr std::uint32_t kViewTextures = 0x04;
constexpr std::uint32_t kViewNormals = 0x08;
constexpr std::uint32_t kViewWindows = 0x40;
constexpr std::uint32_t kViewWindowsTransparent = 0x80;
constexpr std::uint32_t kDefaultViewFlags = 0xC2;

using RotationMatrix = std::array<std::array<double, 3>, 3>;  // row-major; p' = p * M

// Two rings of 24 points (radius 1 at 15-degree steps), each followed by its centre:
// 0..23 the Y-Z circle, 24 centre, 25..48 the X-Z circle, 49 centre.
constexpr int kLightMarkerPoints = 50;
struct LightMarker {
  std::array<Vector3, kLightMarkerPoints> Template{};  // model space, already halved
  std::array<Vector3, kLightMarkerPoints> Points{};    // working copy, then camera space
  std::array<ScreenPoint, kLightMarkerPoints> Screen{};
};

// Three crossing segments at the current part or dummy: points 0-1 along X, 2-3 along Y,
// 4-5 along Z. The selection operations write Points (BuildCurrentItemMarker); the
// transform fills Camera and Screen in Parts and Dummies modes.
struct CurrentItemMarker {
  std::array<Vector3, 6> Points{};  // car coordinates
  std::array<Vector3, 6> Camera{};
  std::array<ScreenPoint, 6> Screen{};
};

// [SECTION] Rotations and projection ---------------------------------------------------------

// Rx, Ry, Rz of an angle, row by row, with (s, c) = SinCos(angle).
RotationMatrix RotationX(const SineTable& table, int angle);
RotationMatrix RotationY(const SineTable& table, int angle);
RotationMatrix RotationZ(const SineTable& table, int angle);
RotationMatrix MultiplyMatrices(const RotationMatrix& a, const RotationMatrix& b);  // a * b

// view.Rotation = Rz(c) * Rx(a) * Ry(b), built from the identity factor by factor.
void BuildRotation(View3D& view, int a, int b, int c);
// view.Rotation = Ry(1440 - Azimuth) * Rx(1440 - Elevation) of the live camera.
void BuildCameraRotation(View3D& view);
// dst[i] = src[i] * view.Rotation, no translation, double precision; dst may equal src.
void RotatePoints(const View3D& view, const Vector3* src, Vector3* dst, int n);

// dst = (p + offset - centre) * view.Rotation - (PanX, PanY, Distance), in double precision
// and stored as floats; centre is the current part's position when OrbitAboutPart is on
// (and the current part is valid), else the origin. dst may equal src.
void ToCameraSpace(const View3D& view, const CarModel& model, const Vector3* src, Vector3* dst,
                   int n, Vector3 offset);

// Perspective projection about ViewCenter with the camera's FocalFactor: for z < 0,
// k = (F - z) / -z, x' = floor(cx + (x - x*k)), y' = floor(cy + (y*k - y)); for z >= 0 the
// sentinels +-10000000. Double precision, results whole numbers in floats.
void ProjectPerspective(const View3D& view, const Vector3* src, ScreenPoint* dst, int n);
// The same, writing x and y over the source's own x and y and leaving z (the "extra 1" form).
void ProjectPerspectiveInPlace(const View3D& view, Vector3* points, int n);
// Parallel projection: x' = floor(cx + x*S), y' = floor(cy - y*S), S = ParallelScale.
void ProjectParallel(const View3D& view, const Vector3* src, ScreenPoint* dst, int n);
void ProjectParallelInPlace(const View3D& view, Vector3* points, int n);
// ProjectParallel when ViewSlot is not 0, else ProjectPerspective.
void ProjectPoints(const View3D& view, const Vector3* src, ScreenPoint* dst, int n);
void ProjectPointsInPlace(const View3D& view, Vector3* points, int n);

// [SECTION] Scene transformation -------------------------------------------------------------

// VertexIntensity of every used vertex slot from its normal and the light: Max * Ambient
// when the normal faces away, else Max * (Ambient + Diffuse * -d); Max is 160 in Dummies
// mode, else 255. Values are kept inside 0..255.99998 (only broken normals or shares reach
// beyond). Sets light.IntensitiesValid.
void UpdateVertexIntensities(const View3D& view, CarModel& model, Light& light);

// EyePosition (car coordinates, used for culling) from the camera Direction and pan.
void ComputeEyePosition(View3D& view, const CarModel& model);

// Runs the whole transform after a change: light following the camera, intensities when
// invalid, the light marker, the driver movement, every part's vertices into CameraPoints
// and ScreenPoints, the markers of the mode, the normal tips, the eye, and BuildDrawList.
// Needs the model's work arrays sized to its capacity (does nothing without a model).
// Allocates nothing once the view's sort scratch has grown to the model's triangle count.
void TransformScene(View3D& view, CarModel& model, Light& light);

// [SECTION] Motions --------------------------------------------------------------------------

// One step of every motion whose AnimationFlags bit is set, in the order azimuth spin,
// elevation spin, distance spin, camera orbit, light orbit, driver movement. Each change of
// a camera angle or distance recomputes the camera Direction at once. The driver movement
// only advances DriverAngle; TransformScene applies it.
void AnimateStep(View3D& view, Light& light);

// The motion half of stopping every animation: nothing when AnimationFlags is 0; otherwise
// the driver movement's vertices are copied back from DriverMovementBackup (when the
// backup fits the current part) and DriverAngle is 0, the flags are 0 and the steps 0. The
// window layer's StopAnimation calls this and then releases its buttons.
void StopMotions(View3D& view, CarModel& model);

// Starts the driver movement test of the current part: DriverAngle 0, the part's positions
// copied into DriverMovementBackup, the bit set. ZoomStep is the caller's (16.0).
void StartDriverMovement(View3D& view, const CarModel& model);

}  // namespace vornelle
