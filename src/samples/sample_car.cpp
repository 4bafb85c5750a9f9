// The demonstration car, its texture, and grid cars of any size.
//
// [SECTION] Building parts
// [SECTION] Assembling a model
// [SECTION] The demonstration car
// [SECTION] The texture
// [SECTION] Grid cars
//
// Parts are built in file orientation (x across the car, y up, z forward, left side at
// negative x) and turned into memory orientation at the end, as loading does.
#include "samples/sample_car.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace vornelle {

namespace {

constexpr double kPi = 3.14159265358979323846;

// [SECTION] Building parts -------------------------------------------------------------------

struct Corner {
  int vertex;
  float u, v;
};

struct BuiltTriangle {
  std::array<int, 3> corners;
  std::array<float, 3> u, v;
  std::uint32_t flags;
  std::uint16_t smoothing;
};

struct BuiltPart {
  std::string name;
  Vector3 position;                // car coordinates
  std::vector<Vector3> vertices;   // part coordinates
  std::vector<Vector3> damaged;    // same as vertices when empty
  std::vector<std::int32_t> anim;  // zeros when empty
  std::vector<BuiltTriangle> triangles;
  std::uint32_t flags = kPartShown;
  std::vector<SmoothingGroupRow> groups = {{0, 60}};

  int Vertex(float x, float y, float z) {
    vertices.push_back({x, y, z});
    return static_cast<int>(vertices.size()) - 1;
  }

  // Adds a triangle whose corner order makes its face normal point towards `inside`, the
  // way the renderer expects face normals of a closed surface.
  void Face(Corner a, Corner b, Corner c, const Vector3& inside, std::uint32_t surface = 0,
            std::uint16_t smoothing = 0) {
    const Vector3 &pa = vertices[a.vertex], &pb = vertices[b.vertex], &pc = vertices[c.vertex];
    const double e1x = pb.x - pa.x, e1y = pb.y - pa.y, e1z = pb.z - pa.z;
    const double e2x = pc.x - pa.x, e2y = pc.y - pa.y, e2z = pc.z - pa.z;
    const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
    const double mx = (pa.x + pb.x + pc.x) / 3.0, my = (pa.y + pb.y + pc.y) / 3.0,
                 mz = (pa.z + pb.z + pc.z) / 3.0;
    const double toward = nx * (inside.x - mx) + ny * (inside.y - my) + nz * (inside.z - mz);
    if (toward < 0.0) std::swap(b, c);
    triangles.push_back(
        {{a.vertex, b.vertex, c.vertex}, {a.u, b.u, c.u}, {a.v, b.v, c.v}, surface, smoothing});
  }

  void Quad(Corner a, Corner b, Corner c, Corner d, const Vector3& inside,
            std::uint32_t surface = 0, std::uint16_t smoothing = 0) {
    Face(a, b, c, inside, surface, smoothing);
    Face(a, c, d, inside, surface, smoothing);
  }

  // A box of 8 vertices and 12 triangles, every face mapped onto the texture rectangle
  // (u0, v0) .. (u1, v1).
  void Box(const Vector3& centre, const Vector3& half, float u0, float v0, float u1, float v1,
           std::uint32_t surface = 0, std::int32_t animLower = 0, std::int32_t animUpper = 0) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
      v[i] = Vertex(centre.x + (i & 1 ? half.x : -half.x), centre.y + (i & 2 ? half.y : -half.y),
                    centre.z + (i & 4 ? half.z : -half.z));
      anim.resize(vertices.size(), 0);
      anim[v[i]] = (i & 2) ? animUpper : animLower;
    }
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces)
      Quad({v[f[0]], u0, v1}, {v[f[1]], u1, v1}, {v[f[2]], u1, v0}, {v[f[3]], u0, v0}, centre,
           surface);
  }
};

// [SECTION] Assembling a model ---------------------------------------------------------------

void SetName(std::array<char, kNameLength>& field, const std::string& name) {
  field.fill('\0');
  std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), kNameLength - 1));
}

// Makes `model` hold the parts (file orientation) and turns it into the memory form a load
// leaves: memory orientation, face and vertex normals of both shapes, part radii.
bool Assemble(CarModel& model, Messages& messages, const std::vector<BuiltPart>& parts) {
  FceHeader& h = model.Header;
  h.Version = kFceVersion;
  h.Marker = kVrnlMarker;
  h.Word10 = 1;  // one texture page: the game takes no other count
  h.PartCount = static_cast<std::uint32_t>(parts.size());
  std::uint32_t triangles = 0, vertices = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    SetName(h.PartNames[p], parts[p].name);
    h.PartPositions[p] = parts[p].position;
    h.PartFirstTriangle[p] = static_cast<std::int32_t>(triangles);
    h.PartFirstVertex[p] = static_cast<std::int32_t>(3 * triangles);
    h.PartTriangleCount[p] = static_cast<std::int32_t>(parts[p].triangles.size());
    h.PartVertexCount[p] = static_cast<std::int32_t>(parts[p].vertices.size());
    triangles += static_cast<std::uint32_t>(parts[p].triangles.size());
    vertices += static_cast<std::uint32_t>(parts[p].vertices.size());
  }
  h.TriangleCount = triangles;
  h.VertexCount = vertices;
  if (!AllocateModelStorage(model, messages, triangles)) return false;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const BuiltPart& part = parts[p];
    const std::size_t slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
    for (std::size_t i = 0; i < part.vertices.size(); ++i) {
      model.Vertices[slot + i] = part.vertices[i];
      model.DamagedVertices[slot + i] = part.damaged.empty() ? part.vertices[i] : part.damaged[i];
      model.VertexAnimFlags[slot + i] = i < part.anim.size() ? part.anim[i] : 0;
    }
    for (std::size_t i = 0; i < part.triangles.size(); ++i) {
      const BuiltTriangle& b = part.triangles[i];
      Triangle& t = model.Triangles[h.PartFirstTriangle[p] + i];
      t.VertexBase = static_cast<std::uint32_t>(slot);
      t.SmoothingWord = b.smoothing;
      t.Corners = {b.corners[0], b.corners[1], b.corners[2]};
      t.Flags = b.flags;
      t.U = b.u;
      t.V = b.v;
    }
    model.PartFlags[p] = part.flags;
    model.GroupCount[p] = static_cast<std::uint16_t>(part.groups.size());
    model.SmoothingGroups[p].fill(SmoothingGroupRow{0, 60});
    std::copy(part.groups.begin(), part.groups.end(), model.SmoothingGroups[p].begin());
  }
  MirrorZ(model);
  for (int p = 0; p < model.PartCount(); ++p) {
    const std::size_t slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
    Triangle* t = model.Triangles.data() + h.PartFirstTriangle[p];
    ComputeFaceNormals(model.DamagedVertices.data() + slot, t, h.PartTriangleCount[p]);
    ComputeVertexNormals(t, model.DamagedNormals.data() + slot, h.PartTriangleCount[p],
                         h.PartVertexCount[p]);
    ComputeFaceNormals(model.Vertices.data() + slot, t, h.PartTriangleCount[p]);
    ComputeVertexNormals(t, model.Normals.data() + slot, h.PartTriangleCount[p],
                         h.PartVertexCount[p]);
    model.PartRadius[p] = ComputePartRadius(model, p);
  }
  model.CurrentPart = 0;
  if (model.PartCount() > 0) model.PartFlags[0] |= kPartCurrent;
  model.ModelLoaded = true;
  return true;
}

// [SECTION] The demonstration car ------------------------------------------------------------

// Texture regions (u and v in 0..1 of the 512 x 512 image).
float BodyU(float z) { return 0.01f + 0.98f * (z + 2.3f) / 4.6f; }
float BodyV(float y) { return std::clamp(0.5f * (1.4f - y) / 1.4f, 0.004f, 0.496f); }
float GlassU(float z) { return 0.01f + 0.48f * (z + 2.3f) / 4.6f; }
float GlassV(float y) { return std::clamp(0.627f + 0.12f * (1.4f - y) / 0.7f, 0.627f, 0.746f); }
float UnderU(float z) { return 0.505f + 0.49f * (z + 2.3f) / 4.6f; }
float UnderV(float x) { return 0.877f + 0.12f * (x + 1.0f) / 2.0f; }
float GrilleU(float x) { return 0.505f + 0.49f * (x + 1.0f) / 2.0f; }
float GrilleV(float y) { return std::clamp(0.752f + 0.12f * (0.9f - y) / 0.8f, 0.752f, 0.873f); }

constexpr std::uint32_t kAllWindows = 0x020, kFrontWindow = 0x040, kLeftWindow = 0x080,
                        kBackWindow = 0x100, kRightWindow = 0x200, kDontChrome = 0x001,
                        kHighChrome = 0x002;

struct Station {
  float z, w, ybot, ybelt, ytop, cw;
  bool Cabin() const { return ytop > ybelt + 0.15f; }
};

// A lofted body: one ring of 14 points per station, closed by a fan at either end.
void BuildBody(BuiltPart& part, const std::vector<Station>& stations) {
  constexpr int kRing = 14;
  std::vector<std::array<int, kRing>> rings;
  for (const Station& s : stations) {
    const float xs[kRing] = {
        0, 0.85f * s.w,   s.w,   s.w,          0.96f * s.w, s.cw, 0.78f * s.cw,
        0, -0.78f * s.cw, -s.cw, -0.96f * s.w, -s.w,        -s.w, -0.85f * s.w};
    const float ys[kRing] = {
        s.ybot, s.ybot, s.ybot + 0.12f,  s.ybelt - 0.12f, s.ybelt,         s.ybelt + 0.03f, s.ytop,
        s.ytop, s.ytop, s.ybelt + 0.03f, s.ybelt,         s.ybelt - 0.12f, s.ybot + 0.12f,  s.ybot};
    std::array<int, kRing> ring;
    for (int k = 0; k < kRing; ++k) ring[k] = part.Vertex(xs[k], ys[k], s.z);
    rings.push_back(ring);
    // The front crumples in the damaged shape.
    part.damaged.resize(part.vertices.size());
    for (int k = 0; k < kRing; ++k) {
      Vector3 d = part.vertices[ring[k]];
      if (d.z > 1.5f) {
        d.z -= 0.12f * (d.z - 1.5f) / 0.7f;
        d.y -= 0.03f;
      }
      part.damaged[ring[k]] = d;
    }
  }
  for (std::size_t i = 0; i + 1 < stations.size(); ++i) {
    const Station &s0 = stations[i], &s1 = stations[i + 1];
    const Vector3 inside = {0.0f, 0.55f, 0.5f * (s0.z + s1.z)};
    for (int k = 0; k < kRing; ++k) {
      const int k1 = (k + 1) % kRing;
      const Vector3 &a = part.vertices[rings[i][k]], &b = part.vertices[rings[i][k1]],
                    &c = part.vertices[rings[i + 1][k1]], &d = part.vertices[rings[i + 1][k]];
      std::uint32_t flags = 0;
      std::uint16_t smoothing = 0;
      const bool underbody = k == 0 || k == kRing - 1;
      const bool sideGlass = (k == 5 || k == 8) && s0.Cabin() && s1.Cabin();
      const bool roofGlass = (k == 6 || k == 7) && s0.Cabin() != s1.Cabin();
      if (sideGlass) {
        flags = kAllWindows | (k == 5 ? kRightWindow : kLeftWindow);
        smoothing = 8;
      } else if (roofGlass) {
        flags = kAllWindows | (s1.Cabin() ? kBackWindow : kFrontWindow);
        smoothing = 8;
      } else if ((k == 6 || k == 7) && s0.Cabin()) {
        smoothing = 16;  // the roof
      }
      auto corner = [&](int vertex, const Vector3& p) -> Corner {
        if (underbody) return {vertex, UnderU(p.z), UnderV(p.x)};
        if (flags) return {vertex, GlassU(p.z), GlassV(p.y)};
        return {vertex, BodyU(p.z), BodyV(p.y)};
      };
      part.Quad(corner(rings[i][k], a), corner(rings[i][k1], b), corner(rings[i + 1][k1], c),
                corner(rings[i + 1][k], d), inside, flags, smoothing);
    }
  }
  // End caps: the front is the grille (with holes in the texture), the rear plain body.
  for (int end = 0; end < 2; ++end) {
    const Station& s = end ? stations.back() : stations.front();
    const std::array<int, kRing>& ring = end ? rings.back() : rings.front();
    const float my = 0.5f * (s.ybot + s.ybelt);
    const int centre = part.Vertex(0.0f, my, s.z);
    part.damaged.push_back(part.vertices[centre]);
    if (end) part.damaged.back().z -= 0.12f;
    const Vector3 inside = {0.0f, my, s.z + (end ? -0.5f : 0.5f)};
    for (int k = 0; k < kRing; ++k) {
      const int k1 = (k + 1) % kRing;
      auto corner = [&](int vertex) -> Corner {
        const Vector3& p = part.vertices[vertex];
        if (end) return {vertex, GrilleU(p.x), GrilleV(p.y)};
        return {vertex, 0.01f + 0.98f * (p.x + 1.0f) / 2.0f, BodyV(p.y)};
      };
      part.Face(corner(centre), corner(ring[k]), corner(ring[k1]), inside);
    }
  }
}

void BuildWheel(BuiltPart& part, bool left) {
  constexpr int kSegments = 16;
  constexpr float kRadius = 0.33f, kHalfWidth = 0.11f;
  const float outer = left ? -kHalfWidth : kHalfWidth;
  int a[kSegments], b[kSegments];
  for (int k = 0; k < kSegments; ++k) {
    const double angle = 2.0 * kPi * k / kSegments;
    const float y = static_cast<float>(kRadius * std::cos(angle));
    const float z = static_cast<float>(kRadius * std::sin(angle));
    a[k] = part.Vertex(outer, y, z);
    b[k] = part.Vertex(-outer, y, z);
  }
  const int ca = part.Vertex(outer, 0, 0), cb = part.Vertex(-outer, 0, 0);
  const Vector3 inside = {0, 0, 0};
  for (int k = 0; k < kSegments; ++k) {
    const int k1 = (k + 1) % kSegments;
    const float u0 = 0.005f + 0.24f * static_cast<float>(k) / static_cast<float>(kSegments),
                u1 = 0.005f + 0.24f * static_cast<float>(k + 1) / static_cast<float>(kSegments);
    part.Quad({a[k], u0, 0.755f}, {a[k1], u1, 0.755f}, {b[k1], u1, 0.99f}, {b[k], u0, 0.99f},
              inside, kDontChrome);
    // The outer disc shows the rim with its holes between the spokes; the inner one is dark.
    auto rim = [&](int vertex, int segment) -> Corner {
      const double angle = 2.0 * kPi * segment / kSegments;
      return {vertex, static_cast<float>((192.0 + 61.0 * std::cos(angle)) / 512.0),
              static_cast<float>((448.0 + 61.0 * std::sin(angle)) / 512.0)};
    };
    part.Face({ca, 192.0f / 512, 448.0f / 512}, rim(a[k], k), rim(a[k1], k1), inside, kHighChrome);
    part.Face({cb, 0.1f, 0.8f}, {b[k], 0.1f, 0.8f}, {b[k1], 0.12f, 0.8f}, inside);
  }
}

void BuildDriver(BuiltPart& part) {
  // The seat and the hips stay put in the driver movement (animation word 4).
  part.Box({0.0f, 0.12f, -0.12f}, {0.22f, 0.12f, 0.25f}, 0.01f, 0.505f, 0.49f, 0.62f, 0, 4, 4);
  part.Box({0.0f, 0.5f, -0.05f}, {0.18f, 0.25f, 0.12f}, 0.51f, 0.505f, 0.74f, 0.62f, 0, 4);
  part.Box({0.0f, 0.86f, 0.0f}, {0.1f, 0.11f, 0.11f}, 0.76f, 0.505f, 0.99f, 0.62f);
}

void BuildSpoiler(BuiltPart& part) {
  const std::uint32_t kNoCull = kTriangleNoCull;
  const Vector3 below = {0.0f, -1.0f, 0.0f};
  const int p0 = part.Vertex(-0.75f, 0.10f, -0.16f), p1 = part.Vertex(0.75f, 0.10f, -0.16f);
  const int p2 = part.Vertex(0.75f, 0.08f, 0.14f), p3 = part.Vertex(-0.75f, 0.08f, 0.14f);
  part.Quad({p0, 0.05f, 0.1f}, {p1, 0.95f, 0.1f}, {p2, 0.95f, 0.14f}, {p3, 0.05f, 0.14f}, below,
            kNoCull);
  for (float x : {-0.5f, 0.5f}) {
    const int q0 = part.Vertex(x, -0.12f, -0.08f), q1 = part.Vertex(x, 0.09f, -0.08f);
    const int q2 = part.Vertex(x, 0.09f, 0.08f), q3 = part.Vertex(x, -0.12f, 0.08f);
    part.Quad({q0, 0.6f, 0.9f}, {q1, 0.6f, 0.99f}, {q2, 0.7f, 0.99f}, {q3, 0.7f, 0.9f},
              {x + 1.0f, 0.0f, 0.0f}, kNoCull);
  }
}

std::vector<Station> BodyStations() {
  return {
      {-2.20f, 0.80f, 0.26f, 0.72f, 0.76f, 0.66f}, {-2.00f, 0.86f, 0.19f, 0.80f, 0.84f, 0.70f},
      {-1.60f, 0.88f, 0.18f, 0.82f, 0.86f, 0.72f}, {-1.10f, 0.88f, 0.18f, 0.84f, 1.05f, 0.70f},
      {-0.70f, 0.88f, 0.18f, 0.85f, 1.28f, 0.68f}, {-0.20f, 0.88f, 0.18f, 0.85f, 1.32f, 0.66f},
      {0.30f, 0.88f, 0.18f, 0.84f, 1.30f, 0.66f},  {0.70f, 0.88f, 0.18f, 0.82f, 1.10f, 0.68f},
      {1.10f, 0.88f, 0.18f, 0.78f, 0.83f, 0.72f},  {1.50f, 0.87f, 0.18f, 0.74f, 0.78f, 0.72f},
      {1.90f, 0.84f, 0.19f, 0.70f, 0.73f, 0.70f},  {2.20f, 0.78f, 0.25f, 0.62f, 0.65f, 0.64f},
  };
}

void SetDummy(FceHeader& h, int i, const char* name, float x, float y, float z) {
  SetName(h.DummyNames[i], name);
  h.DummyPositions[i] = {x, y, z};
}

bool BuildSample(CarModel& model, Messages& messages, bool nfs3) {
  std::vector<BuiltPart> parts;
  BuiltPart body;
  body.name = ":HB";
  BuildBody(body, BodyStations());
  body.groups = {{0, 60}, {8, 30}, {16, 45}};
  parts.push_back(std::move(body));

  const struct {
    const char* name;
    float x, z;
  } wheels[4] = {{":HLFW", -0.78f, 1.35f},
                 {":HRFW", 0.78f, 1.35f},
                 {":HLRW", -0.78f, -1.35f},
                 {":HRRW", 0.78f, -1.35f}};
  for (const auto& w : wheels) {
    BuiltPart wheel;
    wheel.name = w.name;
    wheel.position = {w.x, 0.33f, w.z};
    BuildWheel(wheel, w.x < 0);
    parts.push_back(std::move(wheel));
  }

  // An NFS3 car has no driver and no spoiler part.
  if (!nfs3) {
    BuiltPart driver;
    driver.name = ":OD";
    driver.position = {-0.36f, 0.30f, -0.15f};
    driver.flags = kPartShown | kDriverPartMark;
    BuildDriver(driver);
    parts.push_back(std::move(driver));

    BuiltPart spoiler;
    spoiler.name = ":HS";
    spoiler.position = {0.0f, 0.95f, -1.95f};
    BuildSpoiler(spoiler);
    parts.push_back(std::move(spoiler));
  }

  BuiltPart medium;
  medium.name = ":MB";
  medium.flags = 0;
  {
    const std::vector<Station> all = BodyStations();
    BuildBody(medium, {all[0], all[2], all[4], all[6], all[8], all[10], all[11]});
  }
  parts.push_back(std::move(medium));

  BuiltPart low;
  low.name = ":LB";
  low.flags = 0;
  low.Box({0.0f, 0.6f, 0.0f}, {0.88f, 0.42f, 2.2f}, 0.05f, 0.05f, 0.95f, 0.45f);
  parts.push_back(std::move(low));

  FceHeader& h = model.Header;
  h.DummyCount = 9;
  SetDummy(h, 0, "HWYN900", -0.62f, 0.60f, 2.19f);
  SetDummy(h, 1, "HWYN900", 0.62f, 0.60f, 2.19f);
  SetDummy(h, 2, "TRYN500", -0.66f, 0.70f, -2.21f);
  SetDummy(h, 3, "TRYN500", 0.66f, 0.70f, -2.21f);
  SetDummy(h, 4, "BRYN900", -0.50f, 0.70f, -2.21f);
  SetDummy(h, 5, "BRYN900", 0.50f, 0.70f, -2.21f);
  SetDummy(h, 6, "RWYN500", 0.35f, 0.58f, -2.21f);
  SetDummy(h, 7, ":LICENSE", 0.0f, 0.45f, -2.23f);
  SetDummy(h, 8, ":SMOKE", -0.45f, 0.26f, -2.24f);

  // Presets: red, blue, yellow, white; each with interior, trim and driver colours.
  const HsbtColor presets[4][4] = {
      {{0, 230, 200, 0}, {0, 0, 70, 0}, {0, 0, 40, 0}, {150, 180, 170, 0}},
      {{160, 220, 190, 0}, {20, 60, 150, 0}, {0, 0, 220, 0}, {0, 200, 180, 0}},
      {{40, 230, 235, 0}, {0, 0, 50, 0}, {0, 0, 30, 0}, {100, 160, 150, 0}},
      {{0, 0, 250, 0}, {120, 40, 90, 0}, {0, 0, 60, 0}, {20, 220, 200, 0}},
  };
  h.ColorCount = 4;
  for (int c = 0; c < 4; ++c)
    for (int t = 0; t < 4; ++t) h.ColorTable(t)[c] = presets[c][t];

  try {
    if (!Assemble(model, messages, parts)) return false;
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
  if (nfs3) {
    // Only what an NFS3 car holds: four flag bits, no smoothing data, the interior in the
    // secondary colour and the driver in the primary one.
    h.Marker = {0, 0, 0, 0};
    for (Triangle& t : model.Triangles) {
      t.SmoothingWord = 0;
      t.Flags &= 0xF;
    }
    for (int p = 0; p < model.PartCount(); ++p) {
      model.GroupCount[p] = 1;
      model.SmoothingGroups[p].fill(SmoothingGroupRow{0, 60});
    }
    model.DamagedVertices = model.Vertices;
    model.DamagedNormals = model.Normals;
    std::fill(model.VertexAnimFlags.begin(), model.VertexAnimFlags.end(), 0);
    h.InteriorColors = h.SecondaryColors;
    h.DriverColors = h.PrimaryColors;
    model.SourceFormat = FceFormat::Fce3;
  }
  return true;
}

}  // namespace

bool BuildSampleCar(CarModel& model, Messages& messages) {
  return BuildSample(model, messages, false);
}

bool BuildSampleCarForFce3(CarModel& model, Messages& messages) {
  return BuildSample(model, messages, true);
}

// [SECTION] The texture ----------------------------------------------------------------------

namespace {

struct Texel {
  std::uint8_t r, g, b, a;
};

Texel Grey(int level, std::uint8_t alpha) {
  const auto l = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
  return {l, l, l, alpha};
}

// Alpha classes: 192..240 primary, 128..191 interior, 64..127 secondary, 16..63 driver;
// 0 is a hole; 255 keeps its colour in every preset (so would 241..254 and 1..15, but the game
// may treat those levels otherwise, so a game-ready texture has none).
Texel SampleTexel(int x, int y) {
  if (y < 256) {  // body paint with door gaps and a trim stripe
    if (y >= 96 && y < 112) return Grey(215, 96);
    if (x == 195 || x == 196 || x == 317 || x == 318) return Grey(120, 216);
    return Grey(200 + (y % 64) / 8, 216);
  }
  if (y < 320) {
    if (x < 256) return Grey(((x / 8 + y / 8) % 2) ? 160 : 185, 160);  // upholstery
    return Grey(x >= 380 && y < 290 ? 230 : 195, 40);                  // driver
  }
  if (y < 384) {
    if (x < 256) {  // glass with a highlight
      const bool highlight = ((x + y) % 96) < 6;
      return highlight ? Texel{150, 165, 185, 255} : Texel{60, 75, 95, 255};
    }
    if (x < 384) return {235, 235, 220, 255};  // headlight
    return {200, 20, 20, 255};                 // tail light
  }
  if (x < 128) return Grey((y % 8) < 2 ? 18 : 38, 255);  // tread
  if (x < 256) {                                         // rim with five spokes
    const double dx = x - 192 + 0.5, dy = y - 448 + 0.5;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d < 26) return Grey(210, 255);
    if (d < 56) {
      double angle = std::atan2(dy, dx) * 5.0 / (2.0 * kPi);
      angle -= std::floor(angle);
      return angle < 0.3 ? Grey(200, 255) : Texel{0, 0, 0, 0};
    }
    if (d < 62) return Grey(225, 255);
    if (d < 64) return Grey(90, 255);
    return Grey(25, 255);
  }
  if (y < 448) {  // grille: bars in the trim colour, holes between them
    if (x < 260 || x > 507 || y < 388 || y > 443) return Grey(70, 96);
    return (y % 6) < 3 ? Grey(80, 96) : Texel{0, 0, 0, 0};
  }
  return Grey(90, 96);  // underbody
}

}  // namespace

std::vector<std::uint8_t> BuildSampleTexture() {
  constexpr int kSize = kTextureSize;
  std::vector<std::uint8_t> file(18 + 4 * kSize * kSize, 0);
  file[2] = 2;  // uncompressed true colour
  file[12] = kSize & 0xFF;
  file[13] = kSize >> 8;
  file[14] = kSize & 0xFF;
  file[15] = kSize >> 8;
  file[16] = 32;
  file[17] = 0x28;  // rows top to bottom, 8 alpha bits
  std::uint8_t* p = file.data() + 18;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x, p += 4) {
      const Texel t = SampleTexel(x, y);
      p[0] = t.b;
      p[1] = t.g;
      p[2] = t.r;
      p[3] = t.a;
    }
  return file;
}

// [SECTION] Grid cars ------------------------------------------------------------------------

bool BuildGridCar(CarModel& model, Messages& messages, std::uint32_t triangles, int parts) {
  parts = std::clamp(parts, 1, kMaxParts);
  constexpr int kAround = 32;  // quads around the shell in one row
  std::vector<BuiltPart> built(static_cast<std::size_t>(parts));
  try {
    for (int p = 0; p < parts; ++p) {
      BuiltPart& part = built[p];
      char name[16];
      std::snprintf(name, sizeof name, ":G%02d", p);
      part.name = name;
      std::uint32_t n = triangles / parts + (static_cast<std::uint32_t>(p) < triangles % parts);
      // Part p is a band of latitude of an egg-shaped shell; its rows of quads share vertices.
      const std::uint32_t rows = n / (2 * kAround);
      const double lat0 = -0.5 * kPi + kPi * p / parts, lat1 = -0.5 * kPi + kPi * (p + 1) / parts;
      auto point = [&](double lat, double lon) {
        return Vector3{static_cast<float>(0.9 * std::cos(lat) * std::cos(lon)),
                       static_cast<float>(0.6 + 0.55 * std::sin(lat)),
                       static_cast<float>(2.2 * std::cos(lat) * std::sin(lon))};
      };
      const Vector3 inside = {0.0f, 0.6f, 0.0f};
      std::vector<int> grid;
      for (std::uint32_t r = 0; r <= rows && rows > 0; ++r)
        for (int c = 0; c <= kAround; ++c) {
          const Vector3 q = point(lat0 + (lat1 - lat0) * r / rows, 2.0 * kPi * c / kAround);
          grid.push_back(part.Vertex(q.x, q.y, q.z));
        }
      auto at = [&](std::uint32_t r, int c) {
        return Corner{grid[r * (kAround + 1) + c], static_cast<float>(c) / kAround,
                      static_cast<float>(r) / static_cast<float>(std::max<std::uint32_t>(rows, 1))};
      };
      for (std::uint32_t r = 0; r < rows; ++r)
        for (int c = 0; c < kAround; ++c)
          part.Quad(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c), inside);
      // What does not fill a whole row becomes small loose triangles along the band.
      const std::uint32_t rest = n - 2 * kAround * rows;
      for (std::uint32_t i = 0; i < rest; ++i) {
        const double lon = 2.0 * kPi * i / std::max<std::uint32_t>(rest, 1);
        const Vector3 a = point(lat0, lon), b = point(lat0, lon + 0.05),
                      c = point(0.5 * (lat0 + lat1), lon + 0.025);
        const int ia = part.Vertex(a.x, a.y, a.z), ib = part.Vertex(b.x, b.y, b.z),
                  ic = part.Vertex(c.x, c.y, c.z);
        part.Face({ia, 0.1f, 0.1f}, {ib, 0.2f, 0.1f}, {ic, 0.15f, 0.2f}, inside);
      }
    }
    return Assemble(model, messages, built);
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
}

}  // namespace vornelle
