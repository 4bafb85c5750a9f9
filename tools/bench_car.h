// A generated car of any size for benchmarks: a rounded, boxy body made of even, nearly
// square quads (so triangles are about as wide as they are tall on the screen, as in a
// modelled car), cut into bands of latitude as parts, with window triangles around the
// upper body and four wheels. Deterministic; memory orientation, normals computed, shown.
// Benchmarks include this header; tools/make_bench_car writes such a car as an FCE file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/car_model.h"

namespace vornelle::bench {

namespace detail {

struct BuiltTriangle {
  int a, b, c;  // part-relative vertices
  float u[3], v[3];
  std::uint32_t flags;
};

struct BuiltPart {
  Vector3 position;
  std::vector<Vector3> vertices;
  std::vector<BuiltTriangle> triangles;
  Vector3 inside;  // a point inside the closed shape, for orienting the triangles
  char name[16] = {};
};

// Signed superellipse-like profile: sign(c) * |c|^(2/p).
inline double Shape(double c, double p) {
  return (c < 0 ? -1.0 : 1.0) * std::pow(std::fabs(c), 2.0 / p);
}

// Orients the triangle so that its face normal (e1 x e2 in corner order) points towards
// `inside`, as the renderer's culling expects.
inline void AddTriangle(BuiltPart& part, int a, int b, int c, const float (&u)[3],
                        const float (&v)[3], std::uint32_t flags) {
  const Vector3 &A = part.vertices[a], &B = part.vertices[b], &C = part.vertices[c];
  const double e1x = B.x - A.x, e1y = B.y - A.y, e1z = B.z - A.z;
  const double e2x = C.x - A.x, e2y = C.y - A.y, e2z = C.z - A.z;
  const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z, nz = e1x * e2y - e1y * e2x;
  const double cx = (A.x + B.x + C.x) / 3.0, cy = (A.y + B.y + C.y) / 3.0,
               cz = (A.z + B.z + C.z) / 3.0;
  const double toward =
      nx * (part.inside.x - cx) + ny * (part.inside.y - cy) + nz * (part.inside.z - cz);
  BuiltTriangle t{a, b, c, {u[0], u[1], u[2]}, {v[0], v[1], v[2]}, flags};
  if (toward < 0) {
    std::swap(t.b, t.c);
    std::swap(t.u[1], t.u[2]);
    std::swap(t.v[1], t.v[2]);
  }
  part.triangles.push_back(t);
}

// A grid of rows x columns quads on a closed band; `at(r, c)` gives the point, columns wrap.
template <typename At>
void AddBand(BuiltPart& part, int rows, int columns, At&& at, float v0, float v1,
             bool (*isWindow)(const Vector3&)) {
  const int first = static_cast<int>(part.vertices.size());
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c < columns; ++c) part.vertices.push_back(at(r, c));
  auto index = [&](int r, int c) { return first + r * columns + (c % columns); };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const float u0 = static_cast<float>(c) / static_cast<float>(columns),
                  u1 = static_cast<float>(c + 1) / static_cast<float>(columns);
      const float va = v0 + (v1 - v0) * static_cast<float>(r) / static_cast<float>(rows),
                  vb = v0 + (v1 - v0) * static_cast<float>(r + 1) / static_cast<float>(rows);
      const int i00 = index(r, c), i01 = index(r, c + 1), i11 = index(r + 1, c + 1),
                i10 = index(r + 1, c);
      const Vector3 mid = part.vertices[i00];
      const std::uint32_t flags = isWindow && isWindow(mid) ? 0x008u : 0u;
      AddTriangle(part, i00, i01, i11, {u0, u1, u1}, {va, va, vb}, flags);
      AddTriangle(part, i00, i11, i10, {u0, u1, u0}, {va, vb, vb}, flags);
    }
}

}  // namespace detail

// About `triangles` triangles (at least a few hundred). False after "Out of memory!".
inline bool BuildBenchCar(CarModel& model, Messages& messages, std::uint32_t triangles) {
  using namespace detail;
  const double pi = 3.14159265358979;
  // The wheels take about 8 % of the triangles, the body the rest.
  const double bodyTriangles = std::max(200.0, triangles * 0.92);
  // Body: columns around ~ 3 x rows over the height, 2 triangles per quad.
  const int rows = std::max(4, static_cast<int>(std::lround(std::sqrt(bodyTriangles / 6.0))));
  const int columns = std::max(8, static_cast<int>(std::lround(bodyTriangles / (2.0 * rows))));
  const int bands = std::clamp(rows / 8, 1, 8);
  std::vector<BuiltPart> parts;
  auto bodyPoint = [&](int row, int column) {
    const double lat = -0.5 * pi + pi * row / rows, lon = 2.0 * pi * column / columns;
    const double s = Shape(std::cos(lat), 4.0);
    // A cabin: the upper half narrows and is shorter than the lower body.
    const double up = std::sin(lat) > 0 ? std::sin(lat) : 0.0;
    const double width = 0.9 * (1.0 - 0.25 * up), length = 2.2 * (1.0 - 0.3 * up);
    return Vector3{static_cast<float>(width * s * Shape(std::cos(lon), 4.0)),
                   static_cast<float>(0.55 + 0.5 * Shape(std::sin(lat), 3.0)),
                   static_cast<float>(length * s * Shape(std::sin(lon), 4.0))};
  };
  auto window = [](const Vector3& p) { return p.y > 0.78f && p.y < 0.98f; };
  for (int b = 0; b < bands; ++b) {
    BuiltPart part;
    part.inside = Vector3{0.0f, 0.55f, 0.0f};
    std::snprintf(part.name, sizeof part.name, ":B%02d", b);
    const int r0 = rows * b / bands, r1 = rows * (b + 1) / bands;
    AddBand(
        part, r1 - r0, columns, [&](int r, int c) { return bodyPoint(r0 + r, c); },
        static_cast<float>(r0) / static_cast<float>(rows),
        static_cast<float>(r1) / static_cast<float>(rows), window);
    parts.push_back(std::move(part));
  }
  // Four wheels: short closed cylinders with caps, placed at the corners of the body.
  const int wheelTriangles = static_cast<int>(triangles * 0.02);
  const int around = std::max(8, static_cast<int>(std::sqrt(wheelTriangles / 2.0) * 2));
  const int depth = std::max(1, wheelTriangles / (2 * around) - 1);
  const float wx[4] = {-0.85f, 0.85f, -0.85f, 0.85f}, wz[4] = {-1.4f, -1.4f, 1.4f, 1.4f};
  for (int w = 0; w < 4; ++w) {
    BuiltPart part;
    part.position = Vector3{wx[w], 0.3f, wz[w]};
    part.inside = Vector3{0, 0, 0};
    std::snprintf(part.name, sizeof part.name, ":W%d", w);
    const float side = wx[w] < 0 ? -1.0f : 1.0f;
    AddBand(
        part, depth, around,
        [&](int r, int c) {
          const double a = 2.0 * pi * c / around;
          return Vector3{
              side * (-0.12f + 0.24f * static_cast<float>(r) / static_cast<float>(depth)),
              static_cast<float>(0.3 * std::sin(a)), static_cast<float>(0.3 * std::cos(a))};
        },
        0.8f, 0.9f, nullptr);
    // Caps as fans around a centre vertex on each side.
    for (int s = 0; s < 2; ++s) {
      const int centre = static_cast<int>(part.vertices.size());
      part.vertices.push_back(Vector3{side * (s ? 0.12f : -0.12f), 0.0f, 0.0f});
      const int ring = s ? depth * around : 0;
      for (int c = 0; c < around; ++c)
        AddTriangle(part, centre, ring + c, ring + (c + 1) % around, {0.5f, 0.6f, 0.6f},
                    {0.9f, 0.95f, 0.95f}, 0);
    }
    parts.push_back(std::move(part));
  }

  std::uint32_t total = 0;
  for (const BuiltPart& p : parts) total += static_cast<std::uint32_t>(p.triangles.size());
  if (!AllocateModelStorage(model, messages, total)) return false;
  FceHeader& h = model.Header;
  h = FceHeader{};
  h.Marker = kVrnlMarker;
  h.PartCount = static_cast<std::uint32_t>(parts.size());
  h.TriangleCount = total;
  std::uint32_t first = 0, vertices = 0;
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const BuiltPart& part = parts[p];
    const int n = static_cast<int>(part.triangles.size());
    h.PartPositions[p] = part.position;
    h.PartFirstTriangle[p] = static_cast<std::int32_t>(first);
    h.PartFirstVertex[p] = static_cast<std::int32_t>(3 * first);
    h.PartTriangleCount[p] = n;
    h.PartVertexCount[p] = static_cast<std::int32_t>(part.vertices.size());
    std::snprintf(h.PartNames[p].data(), h.PartNames[p].size(), "%s", part.name);
    const int base = 3 * static_cast<int>(first);
    for (std::size_t i = 0; i < part.vertices.size(); ++i) {
      model.Vertices[base + i] = part.vertices[i];
      model.DamagedVertices[base + i] = part.vertices[i];
      const Vector3 v = part.vertices[i], o = part.position;
      lo = {std::min(lo.x, v.x + o.x), std::min(lo.y, v.y + o.y), std::min(lo.z, v.z + o.z)};
      hi = {std::max(hi.x, v.x + o.x), std::max(hi.y, v.y + o.y), std::max(hi.z, v.z + o.z)};
    }
    for (int i = 0; i < n; ++i) {
      const BuiltTriangle& b = part.triangles[i];
      Triangle& t = model.Triangles[first + i];
      t.VertexBase = static_cast<std::uint32_t>(base);
      t.Corners = {b.a, b.b, b.c};
      t.Flags = b.flags;
      for (int k = 0; k < 3; ++k) {
        t.U[k] = b.u[k];
        t.V[k] = b.v[k];
      }
    }
    ComputeFaceNormals(model.Vertices.data() + base, model.Triangles.data() + first, n);
    ComputeVertexNormals(model.Triangles.data() + first, model.Normals.data() + base, n,
                         static_cast<int>(part.vertices.size()));
    for (std::size_t i = 0; i < part.vertices.size(); ++i)
      model.DamagedNormals[base + i] = model.Normals[base + i];
    model.PartFlags[p] = kPartShown;
    model.GroupCount[p] = 1;
    model.SmoothingGroups[p].fill(SmoothingGroupRow{0, 60});
    model.PartRadius[p] = ComputePartRadius(model, static_cast<int>(p));
    first += static_cast<std::uint32_t>(n);
    vertices += static_cast<std::uint32_t>(part.vertices.size());
  }
  h.VertexCount = vertices;
  h.HalfSize = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
  model.CurrentPart = 0;
  model.PartFlags[0] |= kPartCurrent;
  model.ModelLoaded = true;
  return true;
}

}  // namespace vornelle::bench
