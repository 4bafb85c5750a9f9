// Models built triangle by triangle for the frame tests: every triangle has its own three
// vertex slots, its face normal and one vertex normal for its corners.
#pragma once

#include <algorithm>
#include <vector>

#include "view_fixture.h"

namespace vornelle::testing {

struct TriangleSpec {
  Vector3 a, b, c;               // corners in part coordinates, in Corners order
  Vector3 faceNormal{0, 0, -1};  // points into the model
  Vector3 vertexNormal{0, 0, 1};
  std::uint32_t flags = 0;
  std::uint16_t marks = 0;  // the editor's marks (kMarkSelected, kMarkBackFacing)
  std::uint16_t smoothingWord = 0;
  float u[3] = {0, 0, 0}, v[3] = {0, 0, 0};
};

struct PartSpec {
  Vector3 position;
  std::vector<TriangleSpec> triangles;
  std::uint32_t flags = kPartShown;
};

inline CarModel BuildModel(const std::vector<PartSpec>& parts) {
  CarModel model;
  std::uint32_t total = 0;
  for (const PartSpec& p : parts) total += static_cast<std::uint32_t>(p.triangles.size());
  RecordingMessages messages;
  EXPECT_TRUE(AllocateModelStorage(model, messages, total));
  model.Header.PartCount = static_cast<std::uint32_t>(parts.size());
  model.Header.TriangleCount = total;
  int t = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const PartSpec& part = parts[p];
    const int n = static_cast<int>(part.triangles.size());
    model.Header.PartPositions[p] = part.position;
    model.Header.PartFirstTriangle[p] = t;
    model.Header.PartFirstVertex[p] = 3 * t;
    model.Header.PartTriangleCount[p] = n;
    model.Header.PartVertexCount[p] = 3 * n;
    model.PartFlags[p] = part.flags;
    model.GroupCount[p] = 1;
    for (int i = 0; i < n; ++i, ++t) {
      const TriangleSpec& s = part.triangles[i];
      Triangle& tri = model.Triangles[t];
      tri.VertexBase = static_cast<std::uint32_t>(3 * model.Header.PartFirstTriangle[p]);
      tri.Corners = {3 * i, 3 * i + 1, 3 * i + 2};
      tri.FaceNormal = s.faceNormal;
      tri.Flags = s.flags;
      tri.Marks = s.marks;
      tri.SmoothingWord = s.smoothingWord;
      for (int k = 0; k < 3; ++k) {
        tri.U[k] = s.u[k];
        tri.V[k] = s.v[k];
        model.Normals[3 * t + k] = s.vertexNormal;
      }
      model.Vertices[3 * t] = s.a;
      model.Vertices[3 * t + 1] = s.b;
      model.Vertices[3 * t + 2] = s.c;
    }
  }
  model.Header.VertexCount = 3 * total;
  model.ModelLoaded = true;
  return model;
}

// Two triangles covering the square of half size h around (x, y) at depth z, clockwise on
// the screen for a camera on +Z looking along -Z (parallel view slot 4).
inline void AddSquare(PartSpec& part, float x, float y, float z, float h, std::uint32_t flags = 0,
                      std::uint16_t smoothingWord = 0, std::uint16_t marks = 0) {
  const Vector3 A{x - h, y + h, z}, B{x + h, y + h, z}, C{x + h, y - h, z}, D{x - h, y - h, z};
  TriangleSpec t1;
  t1.a = A, t1.b = B, t1.c = C;
  t1.flags = flags;
  t1.smoothingWord = smoothingWord;
  t1.marks = marks;
  TriangleSpec t2 = t1;
  t2.b = C, t2.c = D;
  part.triangles.push_back(t1);
  part.triangles.push_back(t2);
}

// Parallel view from +Z (slot 4) with the given scale; the light shines straight at the
// vertex normals (0, 0, 1) so every vertex gets intensity 255.
inline void UseFrontView(View3D& view, Light& light, float scale) {
  SwitchViewSlot(view, 4);
  view.Cam.ParallelScale = scale;
  light.Direction = {0.0, 0.0, -1.0};
  light.Ambient = 0.25;
  light.Diffuse = 0.75;
  light.IntensitiesValid = false;
}

// Half the size of the bounding box of every used vertex in car coordinates, as a saved
// file would carry it (cars built in memory have none yet).
inline void SetHalfSize(CarModel& model) {
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int p = 0; p < model.PartCount(); ++p) {
    const Vector3 o = model.Header.PartPositions[p];
    for (int i = 0; i < model.Header.PartVertexCount[p]; ++i) {
      const Vector3 v = model.Vertices[model.Header.PartFirstVertex[p] + i];
      lo = {std::min(lo.x, v.x + o.x), std::min(lo.y, v.y + o.y), std::min(lo.z, v.z + o.z)};
      hi = {std::max(hi.x, v.x + o.x), std::max(hi.y, v.y + o.y), std::max(hi.z, v.z + o.z)};
    }
  }
  model.Header.HalfSize = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
}

}  // namespace vornelle::testing
