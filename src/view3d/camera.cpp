// Angles, rotations, projection, the scene transform and the idle motions.
//
// [SECTION] Angles
// [SECTION] Rotations
// [SECTION] Camera space and projection
// [SECTION] Intensities and eye
// [SECTION] TransformScene
// [SECTION] Motions
#include "view3d/camera.h"

#include <algorithm>
#include <cmath>

#include "view3d/view.h"

namespace vornelle {

namespace {

// Turns quarter-degree angles into rotations through a sine table, moves vertices and editing
// markers into camera space, projects them to pixels and lights the used vertices. TransformScene
// drives one pass: it refreshes the light, turns the current part while the driver movement runs,
// builds the camera rotation, transforms the points, then computes the eye and calls
// BuildDrawList. AnimateStep changes angles and distance between passes, and the next
// TransformScene makes them visible. view.Rotation is shared working state that the light marker,
// the driver movement and the camera each overwrite, so it must be rebuilt before each different
// use.
constexpr double kPi = 3.141592654;  // the value the angle table is built with
// Below 2^24, so a float holds it exactly, while it still lies far outside a real window.
constexpr double kBehindEye = 10000000.0;

// The used vertex slots of part p, clamped to the arrays that exist, so a broken part
// table can never make the transform index outside them.
struct SlotRange {
  int first = 0, count = 0;
};
// An unusable range comes back as count 0, which callers skip. A range that runs past the end is
// shortened: with 100 slots, first 90 and count 20 give 90..99.
SlotRange PartSlots(const CarModel& model, int p) {
  SlotRange r;
  const long long first = model.Header.PartFirstVertex[p];
  const long long count = model.Header.PartVertexCount[p];
  // The smallest of the six arrays sets the limit, so one range can index each of them.
  // VertexAnimFlags is not among them and needs its own clamp.
  const long long size = static_cast<long long>(
      std::min({model.Vertices.size(), model.CameraPoints.size(), model.ScreenPoints.size(),
                model.Normals.size(), model.VertexIntensity.size(), model.NormalTips.size()}));
  if (first < 0 || count <= 0 || first >= size) return r;
  r.first = static_cast<int>(first);
  r.count = static_cast<int>(std::min(count, size - first));
  return r;
}

// The count is capped while still unsigned, so a huge header value cannot turn negative in the
// conversion to int.
int PartCountOf(const CarModel& model) {
  return std::min<int>(static_cast<int>(std::min<std::uint32_t>(model.Header.PartCount, 64)),
                       kMaxParts);
}

bool CurrentPartValid(const CarModel& model) {
  return model.CurrentPart >= 0 && model.CurrentPart < PartCountOf(model);
}

constexpr int kSlotsPerPiece = 2048;

// Calls f(part, range, from, to) for slots from..to-1 of every part's range, on the view's
// workers when there are several and the parts' ranges do not overlap (each slot then
// belongs to one part and is written by one thread, as in the plain loop), else in order on
// the caller. f must write only the slots it is given.
template <typename F>
void ForEachPartSlot(const View3D& view, const CarModel& model, F&& f) {
  // Sequential calls cover a whole part at once, but in the threaded case one part may be split
  // over several calls to f. Any set-up inside f must therefore be repeatable, and f must not rely
  // on the order of parts.
  const int parts = PartCountOf(model);
  SlotRange ranges[kMaxParts];
  long long starts[kMaxParts + 1];
  long long total = 0;
  bool disjoint = true;
  for (int p = 0; p < parts; ++p) {
    ranges[p] = PartSlots(model, p);
    // starts is a running sum that lays the parts end to end in one numbering 0..total-1, with
    // empty parts taking no space. Pieces are cut in that numbering and mapped back to slots
    // below.
    starts[p] = total;
    total += ranges[p].count;
    // Half-open ranges overlap when each begins before the other ends: 0..9 and 10..19 are
    // disjoint, 0..10 and 10..19 are not. One overlap is enough to force the sequential path,
    // where the later part wins.
    for (int q = 0; q < p && disjoint; ++q)
      if (ranges[q].count > 0 && ranges[p].count > 0 &&
          ranges[p].first < ranges[q].first + ranges[q].count &&
          ranges[q].first < ranges[p].first + ranges[p].count)
        disjoint = false;
  }
  // The closing entry lets starts[p + 1] serve as the end of the last part too.
  starts[parts] = total;
  FrameWorkers* w = view.Workers.get();
  if (!w || w->Pool.Threads() <= 1 || !disjoint || total < 2 * kSlotsPerPiece) {
    for (int p = 0; p < parts; ++p)
      if (ranges[p].count > 0) f(p, ranges[p], 0, ranges[p].count);
    return;
  }
  // Rounds up to whole pieces, with at most four per thread so that uneven pieces can balance out.
  // For example, 5000 slots give (5000 + 2047) / 2048 = 3 pieces if the thread cap allows it.
  const int pieces = static_cast<int>(
      std::min<long long>((total + kSlotsPerPiece - 1) / kSlotsPerPiece, 4 * w->Pool.Threads()));
  w->Pool.For(pieces, [&](int piece, int) {
    // Neighbouring pieces compute their shared border with the same expression, so no slot is
    // missed or done twice. 5000 slots in 3 pieces split at 1666 and 3333.
    const long long a = total * piece / pieces, b = total * (piece + 1) / pieces;
    for (int p = 0; p < parts; ++p) {
      // The overlap of this piece with part p; it is empty when from >= to, which also covers
      // parts without slots.
      const long long from = std::max(a, starts[p]), to = std::min(b, starts[p + 1]);
      if (from < to)
        f(p, ranges[p], static_cast<int>(from - starts[p]), static_cast<int>(to - starts[p]));
    }
  });
}

}  // namespace

// [SECTION] Angles ---------------------------------------------------------------------------

void FillSineTable(SineTable& table) {
  for (int i = 0; i < static_cast<int>(table.size()); ++i) table[i] = std::sin(i * kPi / 720.0);
}

int WrapAngle(int angle) {
  // The remainder keeps the sign of the dividend, so -90 stays -90 here and becomes 1350 in the
  // next line.
  int a = angle % kFullTurn;
  return a < 0 ? a + kFullTurn : a;
}

SinCosValue SinCos(const SineTable& t, int i) {
  // Callers pass kFullTurn minus an angle, which is exactly 1440 for angle 0; this answers without
  // the table.
  if (i == kFullTurn) return {0.0, 1.0};
  if (i < 0 || i > kFullTurn) i = WrapAngle(i);
  // The table covers one quarter turn, so cosine is read backwards from 360 and the other
  // quadrants mirror the index and flip signs. For 900 (225 degrees) both results are -t[180],
  // about -0.7071.
  if (i < 360) return {t[i], t[360 - i]};
  if (i < 720) return {t[720 - i], -t[i - 360]};
  if (i < 1080) return {-t[i - 720], -t[1080 - i]};
  return {-t[1440 - i], t[i - 1080]};
}

std::array<double, 3> DirectionFromAngles(const SineTable& table, int elevation, int azimuth,
                                          float length) {
  // With elevation 1260, azimuth 900 and length 20, e.sin is -0.7071 and the other three values
  // are -0.7071 or 0.7071, giving about (-10, 14.142, -10), the default Camera::Direction.
  const SinCosValue e = SinCos(table, elevation), a = SinCos(table, azimuth);
  const double L = length;
  return {e.cos * (a.sin * L), -e.sin * L, e.cos * (a.cos * L)};
}

// [SECTION] Rotations ------------------------------------------------------------------------

RotationMatrix RotationX(const SineTable& table, int angle) {
  // Points are row vectors, so the rows are the images of the axes: at 360 (90 degrees) the Y axis
  // goes to +Z. RotationY takes Z to +X and RotationZ takes X to +Y in the same way.
  const SinCosValue v = SinCos(table, angle);
  return {{{1.0, 0.0, 0.0}, {0.0, v.cos, v.sin}, {0.0, -v.sin, v.cos}}};
}

RotationMatrix RotationY(const SineTable& table, int angle) {
  const SinCosValue v = SinCos(table, angle);
  return {{{v.cos, 0.0, -v.sin}, {0.0, 1.0, 0.0}, {v.sin, 0.0, v.cos}}};
}

RotationMatrix RotationZ(const SineTable& table, int angle) {
  const SinCosValue v = SinCos(table, angle);
  return {{{v.cos, v.sin, 0.0}, {-v.sin, v.cos, 0.0}, {0.0, 0.0, 1.0}}};
}

// Since p * (a * b) equals (p * a) * b, the left factor acts on a point first. Swapping the
// arguments changes the result.
RotationMatrix MultiplyMatrices(const RotationMatrix& a, const RotationMatrix& b) {
  RotationMatrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return m;
}

namespace {
RotationMatrix Identity() { return {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}}; }
}  // namespace

// A point is turned about Z by c, then about X by a, then about Y by b. This replaces
// view.Rotation, so a camera rotation built earlier is lost.
void BuildRotation(View3D& view, int a, int b, int c) {
  RotationMatrix m = Identity();
  m = MultiplyMatrices(m, RotationZ(view.Sine, c));
  m = MultiplyMatrices(m, RotationX(view.Sine, a));
  m = MultiplyMatrices(m, RotationY(view.Sine, b));
  view.Rotation = m;
}

// Undoes the camera's azimuth and then its elevation, so the vector from target to eye ends up on
// +Z with its length kept. That is why subtracting Distance from z afterwards puts the eye at the
// origin. The order of the two factors matters.
void BuildCameraRotation(View3D& view) {
  RotationMatrix m = Identity();
  m = MultiplyMatrices(m, RotationY(view.Sine, kFullTurn - view.Cam.Azimuth));
  m = MultiplyMatrices(m, RotationX(view.Sine, kFullTurn - view.Cam.Elevation));
  view.Rotation = m;
}

void RotatePoints(const View3D& view, const Vector3* src, Vector3* dst, int n) {
  const RotationMatrix& M = view.Rotation;
  for (int i = 0; i < n; ++i) {
    // The source is read completely before dst is written, which is what allows dst to equal src.
    const double x = src[i].x, y = src[i].y, z = src[i].z;
    dst[i] = Vector3{static_cast<float>(x * M[0][0] + y * M[1][0] + z * M[2][0]),
                     static_cast<float>(x * M[0][1] + y * M[1][1] + z * M[2][1]),
                     static_cast<float>(x * M[0][2] + y * M[1][2] + z * M[2][2])};
  }
}

// [SECTION] Camera space and projection ------------------------------------------------------

namespace {

// ComputeEyePosition tests the same condition to add the part position back; change both together,
// or the eye and the transformed points disagree.
Vector3 RotationCentre(const View3D& view, const CarModel& model) {
  if (view.OrbitAboutPart && CurrentPartValid(model))
    return model.Header.PartPositions[model.CurrentPart];
  return Vector3{};
}

// One point into camera space, exactly as ToCameraSpace computes it.
struct CameraTransform {
  double m[3][3];
  double ox, oy, oz;  // offset and centre as doubles
  double cx, cy, cz;
  double panX, panY, distance;

  // Takes copies of the rotation, pan and distance, so view.Rotation must already hold the camera
  // rotation when this is built.
  CameraTransform(const View3D& view, const CarModel& model, Vector3 offset) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = view.Rotation[i][j];
    const Vector3 c = RotationCentre(view, model);
    ox = offset.x;
    oy = offset.y;
    oz = offset.z;
    cx = c.x;
    cy = c.y;
    cz = c.z;
    panX = view.Cam.PanX;
    panY = view.Cam.PanY;
    distance = view.Cam.Distance;
  }
  Vector3 Apply(const Vector3& p) const {
    // The offset moves a part-local point to car coordinates and the centre becomes the origin of
    // the turn. The centre itself therefore lands at (-panX, -panY, -distance), in front of the
    // eye.
    const double qx = static_cast<double>(p.x) + ox - cx;
    const double qy = static_cast<double>(p.y) + oy - cy;
    const double qz = static_cast<double>(p.z) + oz - cz;
    return Vector3{static_cast<float>((qx * m[0][0] + qy * m[1][0] + qz * m[2][0]) - panX),
                   static_cast<float>((qx * m[0][1] + qy * m[1][1] + qz * m[2][1]) - panY),
                   static_cast<float>((qx * m[0][2] + qy * m[1][2] + qz * m[2][2]) - distance)};
  }
};

// Reads the view's centre, focal factor and scale once. The mode comes from view.ViewSlot, not
// from the slot number stored in the camera record.
struct Projector {
  double cx, cy, f, scale;
  bool parallel;
  explicit Projector(const View3D& view)
      : cx(view.Buffers.Rect.CenterX),
        cy(view.Buffers.Rect.CenterY),
        f(view.Cam.FocalFactor),
        scale(view.Cam.ParallelScale),
        parallel(view.ViewSlot != 0) {}

  void Perspective(const Vector3& p, float& sx, float& sy) const {
    const double x = p.x, y = p.y, z = p.z;
    if (z < 0.0) {
      // Algebraically x - x*k is x * -f / -z, a plain division by depth. With f = -500, z = -10
      // and x = 2, k is -49 and the shift is 2 + 98 = 100 pixels. The y form has the opposite sign
      // because screen y grows downwards.
      const double k = (f - z) / (-z);
      sx = static_cast<float>(std::floor(cx + (x - x * k)));
      sy = static_cast<float>(std::floor(cy + (y * k - y)));
    } else {
      // At or behind the eye the division has no useful result, so the point is thrown far out on
      // the side given by its sign, with y inverted as above. z = 0 comes here too, which avoids
      // dividing by zero.
      sx = static_cast<float>(x >= 0.0 ? kBehindEye : -kBehindEye);
      sy = static_cast<float>(y >= 0.0 ? -kBehindEye : kBehindEye);
    }
  }
  void Parallel(const Vector3& p, float& sx, float& sy) const {
    sx = static_cast<float>(std::floor(cx + static_cast<double>(p.x) * scale));
    sy = static_cast<float>(std::floor(cy - static_cast<double>(p.y) * scale));
  }
  void Project(const Vector3& p, float& sx, float& sy) const {
    if (parallel)
      Parallel(p, sx, sy);
    else
      Perspective(p, sx, sy);
  }
};

}  // namespace

void ToCameraSpace(const View3D& view, const CarModel& model, const Vector3* src, Vector3* dst,
                   int n, Vector3 offset) {
  const CameraTransform t(view, model, offset);
  for (int i = 0; i < n; ++i) dst[i] = t.Apply(src[i]);
}

void ProjectPerspective(const View3D& view, const Vector3* src, ScreenPoint* dst, int n) {
  const Projector p(view);
  for (int i = 0; i < n; ++i) p.Perspective(src[i], dst[i].x, dst[i].y);
}

void ProjectPerspectiveInPlace(const View3D& view, Vector3* points, int n) {
  const Projector p(view);
  for (int i = 0; i < n; ++i) {
    // The results pass through locals and z is left alone, so each point ends as pixel x, pixel y
    // and camera-space depth.
    float sx, sy;
    p.Perspective(points[i], sx, sy);
    points[i].x = sx;
    points[i].y = sy;
  }
}

void ProjectParallel(const View3D& view, const Vector3* src, ScreenPoint* dst, int n) {
  const Projector p(view);
  for (int i = 0; i < n; ++i) p.Parallel(src[i], dst[i].x, dst[i].y);
}

void ProjectParallelInPlace(const View3D& view, Vector3* points, int n) {
  const Projector p(view);
  for (int i = 0; i < n; ++i) {
    float sx, sy;
    p.Parallel(points[i], sx, sy);
    points[i].x = sx;
    points[i].y = sy;
  }
}

void ProjectPoints(const View3D& view, const Vector3* src, ScreenPoint* dst, int n) {
  if (view.ViewSlot != 0)
    ProjectParallel(view, src, dst, n);
  else
    ProjectPerspective(view, src, dst, n);
}

void ProjectPointsInPlace(const View3D& view, Vector3* points, int n) {
  if (view.ViewSlot != 0)
    ProjectParallelInPlace(view, points, n);
  else
    ProjectPerspectiveInPlace(view, points, n);
}

// [SECTION] Intensities and eye --------------------------------------------------------------

void UpdateVertexIntensities(const View3D& view, CarModel& model, Light& light) {
  // IntensitiesValid does not remember which maximum was used. Entering or leaving Dummies mode
  // therefore needs the flag cleared before the new maximum shows.
  const double max = view.EditMode == kModeDummies ? 160.0 : 255.0;
  const double lx = light.Direction[0], ly = light.Direction[1], lz = light.Direction[2];
  const double ambient = max * light.Ambient;
  // Only broken normals or shares leave 0..256; keep every value a filler can use.
  const float top = std::nextafter(256.0f, 0.0f);
  ForEachPartSlot(view, model, [&](int, const SlotRange& r, int from, int to) {
    const Vector3* normals = model.Normals.data() + r.first;
    float* out = model.VertexIntensity.data() + r.first;
    for (int v = from; v < to; ++v) {
      const Vector3& n = normals[v];
      const double d = lx * n.x + ly * n.y + lz * n.z;
      // The light direction points away from the light, so d is negative on lit faces. With
      // maximum 255, Ambient 0.3, Diffuse 0.7 and d = -0.5 the value is 255 * 0.65 = 165.75.
      const float value =
          static_cast<float>(d >= 0.0 ? ambient : max * (light.Ambient + light.Diffuse * (-d)));
      out[v] = value >= 0.0f ? std::min(value, top) : 0.0f;  // NaN becomes 0
    }
  });
  light.IntensitiesValid = true;
}

void ComputeEyePosition(View3D& view, const CarModel& model) {
  const SinCosValue a = SinCos(view.Sine, kFullTurn - view.Cam.Azimuth);
  const SinCosValue e = SinCos(view.Sine, kFullTurn - view.Cam.Elevation);
  // Direction runs from the rotation centre to the eye, so when orbiting a part its position has
  // to be added below to reach car coordinates.
  const auto& D = view.Cam.Direction;
  const double panX = view.Cam.PanX, panY = view.Cam.PanY;
  double x = D[0] + panX * a.cos;
  double y = D[1] + panY * e.cos;
  double z = D[2] + panX * a.sin + panY * e.sin;
  if (view.OrbitAboutPart && CurrentPartValid(model)) {
    const Vector3& p = model.Header.PartPositions[model.CurrentPart];
    x += p.x;
    y += p.y;
    z += p.z;
  }
  view.EyePosition = Vector3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// [SECTION] TransformScene -------------------------------------------------------------------

namespace {

void TransformLightMarker(View3D& view, const CarModel& model, const Light& light) {
  LightMarker& m = view.Lights;
  // Overwrites view.Rotation with the light's angles, so TransformScene must build the camera
  // rotation after this call.
  BuildRotation(view, light.Elevation, light.Azimuth, 0);
  // Points is refilled from Template on each pass because TransformScene later converts it to
  // camera space in place. Only the first ring with its centre follows the light's angles; the
  // second ring is copied unturned.
  RotatePoints(view, m.Template.data(), m.Points.data(), 25);
  std::copy(m.Template.begin() + 25, m.Template.end(), m.Points.begin() + 25);
  // Sizes the marker with the car: a HalfSize.z of 2 scales the template by 2.5.
  const float f = 0.5f + model.Header.HalfSize.z;
  for (Vector3& p : m.Points) {
    p.x *= f;
    p.y *= f;
    p.z *= f;
  }
}

// Turns the current part about its own Z axis by DriverAngle. It starts from the backup each time,
// so rounding errors do not build up over many steps. The backup does not record its part, so
// CurrentPart must not change between StartDriverMovement and StopMotions.
void ApplyDriverMovement(View3D& view, CarModel& model) {
  if (!CurrentPartValid(model)) return;
  const SlotRange r = PartSlots(model, model.CurrentPart);
  const int n = std::min<int>(r.count, static_cast<int>(view.DriverMovementBackup.size()));
  if (n <= 0) return;
  BuildRotation(view, 0, 0, view.DriverAngle < 0 ? view.DriverAngle + kFullTurn : view.DriverAngle);
  Vector3* vertices = model.Vertices.data() + r.first;
  const Vector3* backup = view.DriverMovementBackup.data();
  RotatePoints(view, backup, vertices, n);
  // The flags array may be shorter than the vertex arrays; a count of zero or less simply skips
  // the loop.
  const int flagged = std::min<int>(n, static_cast<int>(model.VertexAnimFlags.size()) - r.first);
  const std::int32_t* words = model.VertexAnimFlags.data() + r.first;
  // Vertices with bit 0x04 stay fixed: they were turned with the rest and are now put back to
  // their backup position.
  for (int i = 0; i < flagged; ++i)
    if (words[i] & 0x04) vertices[i] = backup[i];
}

void TransformParts(View3D& view, CarModel& model) {
  const Projector projector(view);
  ForEachPartSlot(view, model, [&](int p, const SlotRange& r, int from, int to) {
    // Built inside the callback because the offset is the part's own position, and a part split
    // over threads gets an equal copy in each piece.
    const CameraTransform t(view, model, model.Header.PartPositions[p]);
    const Vector3* src = model.Vertices.data() + r.first;
    Vector3* cam = model.CameraPoints.data() + r.first;
    ScreenPoint* screen = model.ScreenPoints.data() + r.first;
    if (projector.parallel) {
      for (int i = from; i < to; ++i) {
        cam[i] = t.Apply(src[i]);
        projector.Parallel(cam[i], screen[i].x, screen[i].y);
      }
    } else {
      for (int i = from; i < to; ++i) {
        cam[i] = t.Apply(src[i]);
        projector.Perspective(cam[i], screen[i].x, screen[i].y);
      }
    }
  });
}

void TransformNormalTips(View3D& view, CarModel& model) {
  const Projector projector(view);
  ForEachPartSlot(view, model, [&](int p, const SlotRange& r, int from, int to) {
    const CameraTransform t(view, model, model.Header.PartPositions[p]);
    const Vector3* vertices = model.Vertices.data() + r.first;
    const Vector3* normals = model.Normals.data() + r.first;
    Vector3* tips = model.NormalTips.data() + r.first;
    for (int i = from; i < to; ++i) {
      // The tip lies a quarter of the normal's length from the vertex, in model units. Vertices
      // are read after any driver movement, so the tips follow the turned part.
      Vector3 tip{vertices[i].x + 0.25f * normals[i].x, vertices[i].y + 0.25f * normals[i].y,
                  vertices[i].z + 0.25f * normals[i].z};
      tip = t.Apply(tip);
      // Input and output share storage here. That works because Perspective copies the point first
      // and Parallel reads y before it writes y.
      projector.Project(tip, tip.x, tip.y);
      tips[i] = tip;
    }
  });
}

}  // namespace

void TransformScene(View3D& view, CarModel& model, Light& light) {
  if (!model.ModelLoaded) return;
  // Mirrors the camera's elevation and adds half a turn to its azimuth, giving the exact opposite
  // of the camera direction, so light travels from the eye into the scene. Elevation 1260 and
  // azimuth 900 both become 180.
  if (view.LightFollowsCamera) {
    light.Elevation = WrapAngle(kFullTurn - view.Cam.Elevation);
    light.Azimuth = WrapAngle(view.Cam.Azimuth + 720);
    light.IntensitiesValid = false;
    light.Direction = DirectionFromAngles(view.Sine, light.Elevation, light.Azimuth, 1.0f);
  }
  // Must follow the block above, which clears the flag and sets the direction used here.
  if (!light.IntensitiesValid) UpdateVertexIntensities(view, model, light);
  const bool lightMarker =
      view.EditMode == kModeCameraLight && view.CameraSubMode == kSubModeTurnLight;
  if (lightMarker) TransformLightMarker(view, model, light);
  if (view.AnimationFlags & kDriverMovement) ApplyDriverMovement(view, model);
  // Has to come after the light marker and driver movement, which leave their own rotations in
  // view.Rotation, and before anything goes through ToCameraSpace.
  BuildCameraRotation(view);
  TransformParts(view, model);
  if (lightMarker) {
    LightMarker& m = view.Lights;
    ToCameraSpace(view, model, m.Points.data(), m.Points.data(), kLightMarkerPoints, Vector3{});
    ProjectPoints(view, m.Points.data(), m.Screen.data(), kLightMarkerPoints);
  }
  if (view.EditMode == kModeParts || view.EditMode == kModeDummies) {
    CurrentItemMarker& m = view.ItemMarker;
    // The marker is already in car coordinates, hence the zero offset. Camera receives the result,
    // so Points stays valid for the next pass.
    ToCameraSpace(view, model, m.Points.data(), m.Camera.data(), 6, Vector3{});
    ProjectPoints(view, m.Camera.data(), m.Screen.data(), 6);
  }
  if (view.EditMode == kModeDummies) {
    const int dummies = std::min<int>(static_cast<int>(model.Header.DummyCount), kMaxDummies);
    for (int j = 0; j < dummies; ++j) {
      DummyMarker& m = view.DummyMarkers[j];
      // Each segment has two end points, so 3 segments mean 6 points; the clamp keeps a bad count
      // inside the marker's arrays.
      const int n = std::clamp(2 * m.SegmentCount, 0, kDummyMarkerPoints);
      ToCameraSpace(view, model, m.Points.data(), m.Camera.data(), n, Vector3{});
      ProjectPoints(view, m.Camera.data(), m.Screen.data(), n);
    }
  }
  if (view.ViewFlags & kViewNormals) TransformNormalTips(view, model);
  // The eye must be current before BuildDrawList, since culling uses EyePosition.
  ComputeEyePosition(view, model);
  BuildDrawList(view, model);
}

// [SECTION] Motions --------------------------------------------------------------------------

void AnimateStep(View3D& view, Light& light) {
  Camera& cam = view.Cam;
  auto direction = [&] {
    cam.Direction = DirectionFromAngles(view.Sine, cam.Elevation, cam.Azimuth, cam.Distance);
  };
  const std::uint32_t flags = view.AnimationFlags;
  if (flags & kSpinAzimuth) {
    cam.Azimuth = WrapAngle(cam.Azimuth + view.AzimuthStep);
    direction();
  }
  if (flags & kSpinElevation) {
    cam.Elevation = WrapAngle(cam.Elevation + view.ElevationStep);
    direction();
  }
  if (flags & kSpinDistance) {
    cam.Distance += view.ZoomStep;
    // The distance stops at either limit and ZoomStep keeps its sign, so this motion does not
    // swing back by itself.
    if (cam.Distance > 50.0f) cam.Distance = 50.0f;
    if (cam.Distance < 0.5f) cam.Distance = 0.5f;
    direction();
  }
  if (flags & kOrbitCamera) {
    cam.Azimuth = WrapAngle(cam.Azimuth + 4);
    // Swings between 1260 and 1436, overshooting by up to one step before turning: 1434 with step
    // 4 gives 1438, the step becomes -4 and the next value is 1434. It relies on starting inside
    // that band, because outside it the step would flip on each call.
    cam.Elevation += view.ElevationStep;
    if (cam.Elevation < 1260 || cam.Elevation > 1436) view.ElevationStep = -view.ElevationStep;
    direction();
  }
  if (flags & kOrbitLight) {
    light.Azimuth = WrapAngle(light.Azimuth - 4);
    // Elevation is not wrapped and may dip just below 0, which SinCos accepts. If
    // LightFollowsCamera is on, TransformScene replaces these angles with the camera's.
    light.Elevation += view.AzimuthStep;
    if (light.Elevation > 240 || light.Elevation < 0) view.AzimuthStep = -view.AzimuthStep;
    light.IntensitiesValid = false;
    light.Direction = DirectionFromAngles(view.Sine, light.Elevation, light.Azimuth, 1.0f);
  }
  if (flags & kDriverMovement) {
    // The sum is cut towards zero, so a step smaller than 1 never moves the angle away from 0.
    // With step 16 it climbs to 112, then 128, where the step reverses and 112 follows.
    view.DriverAngle = static_cast<int>(view.ZoomStep + static_cast<float>(view.DriverAngle));
    if (view.DriverAngle > 120 || view.DriverAngle < -120) view.ZoomStep = -view.ZoomStep;
  }
}

void StopMotions(View3D& view, CarModel& model) {
  // With no motion running the steps are left as they are, not zeroed.
  if (view.AnimationFlags == 0) return;
  if ((view.AnimationFlags & kDriverMovement) && CurrentPartValid(model)) {
    const SlotRange r = PartSlots(model, model.CurrentPart);
    const int n = std::min<int>(r.count, static_cast<int>(view.DriverMovementBackup.size()));
    // Restores the saved positions exactly. Camera and screen points still show the turned part
    // until TransformScene runs again.
    if (n > 0) std::copy_n(view.DriverMovementBackup.data(), n, model.Vertices.data() + r.first);
  }
  if (view.AnimationFlags & kDriverMovement) view.DriverAngle = 0;
  view.AnimationFlags = 0;
  view.ElevationStep = 0;
  view.AzimuthStep = 0;
  view.ZoomStep = 0.0f;
}

// Call it while the part is at rest: during a running movement the already turned vertices would
// become the backup. Without a valid current part the backup stays empty and the bit is still set,
// so the angle advances but no vertex moves.
void StartDriverMovement(View3D& view, const CarModel& model) {
  view.DriverAngle = 0;
  view.DriverMovementBackup.clear();
  if (CurrentPartValid(model)) {
    const SlotRange r = PartSlots(model, model.CurrentPart);
    view.DriverMovementBackup.assign(model.Vertices.begin() + r.first,
                                     model.Vertices.begin() + r.first + r.count);
  }
  view.AnimationFlags |= kDriverMovement;
}

}  // namespace vornelle
