// Small car models made in code for the exchange tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange/exchange.h"
#include "model/car_model.h"
#include "platform/headless.h"

namespace vornelle::testing {

// Corners count from the part's own first vertex, not the model's, because MakeModel sets the base
// separately. u and v hold one value per corner, in the order of corners.
struct FaceSpec {
  std::array<int, 3> corners;
  std::uint16_t smoothing = 0;
  std::uint32_t flags = 0;
  std::array<float, 3> u{};
  std::array<float, 3> v{};
};

struct PartSpec {
  std::string name;
  Vector3 position;
  std::vector<SmoothingGroupRow> groups{{0, 60}};
  std::vector<Vector3> vertices;
  std::vector<FaceSpec> faces;
};

// Clearing the field first leaves zeros behind a shorter name, so nothing of an older name
// remains. At most 63 bytes are copied, so a name of 70 characters loses its last 7.
inline void SetName(CarModel& model, int part, const std::string& name) {
  auto& field = model.Header.PartNames[part];
  field.fill('\0');
  std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), 63));
}

// A loaded model with the given parts in packed layout, face normals computed.
inline CarModel MakeModel(const std::vector<PartSpec>& parts) {
  RecordingMessages messages;
  CarModel model;
  std::uint32_t total = 0;
  for (const PartSpec& p : parts) total += static_cast<std::uint32_t>(p.faces.size());
  // The arrays filled below are sized by this call, so the triangles of all parts have to be
  // summed before it.
  EXPECT_TRUE(AllocateModelStorage(model, messages, total));
  FceHeader& h = model.Header;
  h.PartCount = static_cast<std::uint32_t>(parts.size());
  int first = 0;
  std::uint32_t vertexTotal = 0;
  for (int p = 0; p < static_cast<int>(parts.size()); ++p) {
    const PartSpec& shape = parts[p];
    h.PartFirstTriangle[p] = first;
    // Each triangle reserves three vertex slots. With a one-face part before a three-face part,
    // the second starts at triangle 1 and vertex 3. A part must not have more vertices than three
    // times its faces, or it runs into the next part's slots.
    h.PartFirstVertex[p] = 3 * first;
    h.PartTriangleCount[p] = static_cast<int>(shape.faces.size());
    h.PartVertexCount[p] = static_cast<int>(shape.vertices.size());
    h.PartPositions[p] = shape.position;
    SetName(model, p, shape.name);
    // Counts the vertices in use, not the reserved slots: the wheel and the body give 3 + 5 = 8,
    // although their four triangles reserve 12.
    vertexTotal += static_cast<std::uint32_t>(shape.vertices.size());
    for (std::size_t i = 0; i < shape.vertices.size(); ++i) {
      model.Vertices[3 * first + i] = shape.vertices[i];
      model.DamagedVertices[3 * first + i] = shape.vertices[i];
    }
    for (std::size_t i = 0; i < shape.faces.size(); ++i) {
      Triangle& t = model.Triangles[first + i];
      t.VertexBase = static_cast<std::uint32_t>(3 * first);
      t.SmoothingWord = shape.faces[i].smoothing;
      t.Flags = shape.faces[i].flags;
      t.U = shape.faces[i].u;
      t.V = shape.faces[i].v;
      for (int c = 0; c < 3; ++c) t.Corners[c] = shape.faces[i].corners[c];
    }
    model.GroupCount[p] = static_cast<std::uint16_t>(shape.groups.size());
    // Rows past the part's own groups keep this default, so they never hold leftover values.
    for (auto& row : model.SmoothingGroups[p]) row = SmoothingGroupRow{0, 60};
    for (std::size_t i = 0; i < shape.groups.size(); ++i)
      model.SmoothingGroups[p][i] = shape.groups[i];
    model.PartFlags[p] = kPartShown;
    // The radius and the face normals are computed from the vertices, so both calls have to follow
    // the copying above.
    model.PartRadius[p] = ComputePartRadius(model, p);
    ComputeFaceNormals(&model.Vertices[3 * first], &model.Triangles[first],
                       static_cast<int>(shape.faces.size()));
    first += static_cast<int>(shape.faces.size());
  }
  h.TriangleCount = total;
  h.VertexCount = vertexTotal;
  model.CurrentPart = 0;
  // The flag and CurrentPart must name the same part. An empty list has no part to flag.
  if (!parts.empty()) model.PartFlags[0] |= kPartCurrent;
  model.ModelLoaded = true;
  return model;
}

// A part with three smoothing rows, grouped and flagged triangles (one of them selected),
// texture coordinates that are exact in four decimals and a position off the origin.
inline PartSpec BodyPart() {
  PartSpec p;
  p.name = "Body high";
  p.position = {0.0f, 0.5f, -1.25f};
  p.groups = {{0, 60}, {8, 30}, {16, 100}};
  p.vertices = {
      {0, 0, 0}, {1.5f, 0, 0}, {1.5f, 2.25f, -0.5f}, {0, 2.25f, -0.5f}, {0.75f, 3.0f, -1.25f}};
  // The smoothing words 8 and 16 match the ids of the second and third group rows. The last face
  // has id 0 and so belongs to the first row. The faces share vertices, using five for nine
  // corners.
  p.faces = {
      {{0, 1, 2}, 0x0008, 0x80000004u, {0.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.75f}},
      {{0, 2, 3}, 0x0010 | kSmoothAcross, 0x00000003u, {0.0f, 0.5f, 0.0f}, {0.0f, 0.75f, 0.75f}},
      {{3, 2, 4}, 0x0000 | kEdgePainted, 0x00000400u, {0.0f, 0.5f, 0.25f}, {0.75f, 0.75f, 1.0f}},
  };
  return p;
}

// The smallest part: one ungrouped triangle with the default group row. Unlike the body's, most of
// its texture coordinates have no exact binary form, so a value that went through text may need a
// tolerance when compared.
inline PartSpec WheelPart() {
  PartSpec p;
  p.name = ":LB wheel";
  p.position = {1.0f, 0.25f, 2.0f};
  p.vertices = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  p.faces = {{{0, 1, 2}, 0, 0, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}}};
  return p;
}

// Copies byte for byte, so "\r\n" line ends and zero bytes stay visible to a comparison.
inline std::string Text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}
inline std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Position of corner c of triangle i of `part`, in part coordinates.
inline Vector3 CornerPosition(const CarModel& model, int part, int i, int c) {
  // With the wheel before the body, corner 2 of the body's triangle 2 is found through Triangles[1
  // + 2], whose base 3 and corner 4 lead to Vertices[7].
  const Triangle& t = model.Triangles[model.Header.PartFirstTriangle[part] + i];
  return model.Vertices[t.VertexBase + t.Corners[c]];
}

// The tolerance is absolute and applies to each component. Around 100, neighbouring floats already
// lie about 8e-6 apart, so larger coordinates need a larger tolerance than the default.
inline void ExpectSameVector(const Vector3& a, const Vector3& b, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Writes part `part` with the OBJ or DXF writer into memory.
inline std::vector<std::uint8_t> WritePart(const CarModel& model, int part, PartFormat format,
                                           const std::string& texturePath = "",
                                           const std::string& mtlName = "") {
  // The texture path and MTL name reach only the OBJ writer; for DXF they are ignored.
  RecordingMessages messages;
  MemoryFile file(messages);
  const int result = format == PartFormat::Obj
                         ? WriteObjPart(file, model, part, texturePath, mtlName)
                                               : WriteDxfPart(file, model, part);
  EXPECT_EQ(result, 1);
  // The writer has to close the file itself. A failed check is recorded but does not stop the
  // helper, so the caller still receives whatever bytes were written.
  EXPECT_TRUE(file.closed());
  return file.bytes();
}

}  // namespace vornelle::testing
