// Small car models built in code for the editing tests.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "model/car_model.h"
#include "platform/headless.h"

namespace vornelle::test {

struct PartSpec {
  std::vector<Vector3> vertices;              // part coordinates, one per used slot
  std::vector<std::array<int, 3>> triangles;  // corner indices into `vertices`
  Vector3 position;
  std::string name = "part";
  std::vector<std::uint16_t> smoothing;  // per triangle, empty for all 0
};

// Builds a loaded model from the parts: packed layout, VertexBase, face and vertex normals,
// damaged vertices equal to the vertices, the default smoothing table, part 0 current.
inline void BuildModel(CarModel& model, const std::vector<PartSpec>& parts) {
  RecordingMessages messages;
  model = CarModel{};
  std::uint32_t total = 0;
  for (const auto& p : parts) total += static_cast<std::uint32_t>(p.triangles.size());
  AllocateModelStorage(model, messages, total);
  auto& h = model.Header;
  h.PartCount = static_cast<std::uint32_t>(parts.size());
  std::uint32_t t = 0, vertices = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const PartSpec& p = parts[i];
    h.PartFirstTriangle[i] = static_cast<std::int32_t>(t);
    h.PartFirstVertex[i] = static_cast<std::int32_t>(3 * t);
    h.PartTriangleCount[i] = static_cast<std::int32_t>(p.triangles.size());
    h.PartVertexCount[i] = static_cast<std::int32_t>(p.vertices.size());
    h.PartPositions[i] = p.position;
    std::snprintf(h.PartNames[i].data(), kNameLength, "%s", p.name.c_str());
    for (std::size_t v = 0; v < p.vertices.size(); ++v) {
      model.Vertices[3 * t + v] = p.vertices[v];
      model.DamagedVertices[3 * t + v] = p.vertices[v];
    }
    for (std::size_t k = 0; k < p.triangles.size(); ++k) {
      Triangle& tri = model.Triangles[t + k];
      tri.VertexBase = 3 * t;
      tri.Corners = {p.triangles[k][0], p.triangles[k][1], p.triangles[k][2]};
      tri.SmoothingWord = k < p.smoothing.size() ? p.smoothing[k] : 0;
      tri.U = {0.1f * static_cast<float>(k), 0.2f, 0.3f};
      tri.V = {0.4f, 0.5f * static_cast<float>(k), 0.6f};
    }
    ComputeFaceNormals(&model.Vertices[3 * t], &model.Triangles[t],
                       static_cast<int>(p.triangles.size()));
    ComputeVertexNormals(&model.Triangles[t], &model.Normals[3 * t],
                         static_cast<int>(p.triangles.size()), static_cast<int>(p.vertices.size()));
    model.PartFlags[i] = kPartShown;
    model.GroupCount[i] = 1;
    model.SmoothingGroups[i][0] = {0, 60};
    model.PartRadius[i] = ComputePartRadius(model, static_cast<int>(i));
    t += static_cast<std::uint32_t>(p.triangles.size());
    vertices += static_cast<std::uint32_t>(p.vertices.size());
  }
  h.TriangleCount = t;
  h.VertexCount = vertices;
  model.CurrentPart = 0;
  if (!parts.empty()) model.PartFlags[0] |= kPartCurrent;
  model.ModelLoaded = true;
}

// One part of unwelded triangles: every triangle has its own three vertices.
inline PartSpec Soup(const std::vector<std::array<Vector3, 3>>& triangles,
                     std::vector<std::uint16_t> smoothing = {}) {
  PartSpec p;
  for (const auto& t : triangles) {
    const int base = static_cast<int>(p.vertices.size());
    p.vertices.insert(p.vertices.end(), t.begin(), t.end());
    p.triangles.push_back({base, base + 1, base + 2});
  }
  p.smoothing = std::move(smoothing);
  return p;
}

// A regular grid of (n x n) quads as 2 n^2 unwelded triangles in the z = 0 plane.
inline PartSpec GridSoup(int n, float step = 1.0f) {
  std::vector<std::array<Vector3, 3>> t;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float x0 = static_cast<float>(x) * step, x1 = static_cast<float>(x + 1) * step;
      const float y0 = static_cast<float>(y) * step, y1 = static_cast<float>(y + 1) * step;
      const Vector3 a{x0, y0, 0}, b{x1, y0, 0}, c{x1, y1, 0}, d{x0, y1, 0};
      t.push_back({a, b, c});
      t.push_back({a, c, d});
    }
  return Soup(t);
}

}  // namespace vornelle::test
