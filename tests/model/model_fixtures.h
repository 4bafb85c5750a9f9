// Small models made in code for the model tests, and byte helpers for file images.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "model/car_model.h"
#include "model/fce_io.h"
#include "model/light.h"
#include "platform/headless.h"

namespace vornelle::test {

struct PartShape {
  const char* name;
  int triangles;
  int vertices;  // 3..3 x triangles
};

// A model in memory form (as a load leaves it) with the given parts. Vertex k of a part lies
// on a helix, triangle i uses the part's vertices i, i+1, i+2 (wrapping), so every triangle
// has area and every vertex is used when there are at least as many triangles as vertices.
inline std::unique_ptr<CarModel> MakeModel(const std::vector<PartShape>& parts) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  FceHeader& h = model->Header;
  h.Marker = kVrnlMarker;
  h.PartCount = static_cast<std::uint32_t>(parts.size());
  std::int32_t triangles = 0, vertices = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    std::strncpy(h.PartNames[p].data(), parts[p].name, kNameLength - 1);
    h.PartPositions[p] = {0.5f * static_cast<float>(p), 0.25f, -0.125f * static_cast<float>(p)};
    h.PartFirstTriangle[p] = triangles;
    h.PartFirstVertex[p] = 3 * triangles;
    h.PartTriangleCount[p] = parts[p].triangles;
    h.PartVertexCount[p] = parts[p].vertices;
    triangles += parts[p].triangles;
    vertices += parts[p].vertices;
  }
  h.TriangleCount = static_cast<std::uint32_t>(triangles);
  h.VertexCount = static_cast<std::uint32_t>(vertices);
  if (!AllocateModelStorage(*model, messages, h.TriangleCount)) return nullptr;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const int slot = h.PartFirstVertex[p], nv = parts[p].vertices;
    for (int k = 0; k < nv; ++k) {
      const float a = 0.7f * static_cast<float>(k);
      model->Vertices[slot + k] = {std::cos(a), 1.0f + 0.5f * std::sin(a),
                                   0.01f * static_cast<float>(k) + static_cast<float>(p)};
      model->DamagedVertices[slot + k] = {std::cos(a) * 0.9f, 1.0f + 0.5f * std::sin(a),
                                          0.01f * static_cast<float>(k)};
      model->VertexAnimFlags[slot + k] = k % 3 == 0 ? 4 : 0;
    }
    for (int i = 0; i < parts[p].triangles; ++i) {
      Triangle& t = model->Triangles[h.PartFirstTriangle[p] + i];
      t.VertexBase = static_cast<std::uint32_t>(slot);
      t.Corners = {i % nv, (i + 1) % nv, (i + 2) % nv};
      t.Flags = static_cast<std::uint32_t>(i % 7);
      t.SmoothingWord = static_cast<std::uint16_t>((i % 3) * 8);
      for (int c = 0; c < 3; ++c) {
        t.U[c] = 0.1f * static_cast<float>(c) + 0.001f * static_cast<float>(i % 100);
        t.V[c] = 0.2f * static_cast<float>(c);
      }
    }
    ComputeFaceNormals(model->Vertices.data() + slot,
                       model->Triangles.data() + h.PartFirstTriangle[p], parts[p].triangles);
    ComputeVertexNormals(model->Triangles.data() + h.PartFirstTriangle[p],
                         model->Normals.data() + slot, parts[p].triangles, nv);
    model->PartFlags[p] = kPartShown;
    model->GroupCount[p] = 2;
    model->SmoothingGroups[p][0] = {0, 60};
    model->SmoothingGroups[p][1] = {8, 30};
    model->PartRadius[p] = ComputePartRadius(*model, static_cast<int>(p));
  }
  if (!parts.empty()) model->PartFlags[0] |= kPartCurrent;
  model->ModelLoaded = true;
  return model;
}

// The bytes SaveModel writes for `model` (which it leaves in memory form).
inline std::vector<std::uint8_t> SaveToBytes(CarModel& model) {
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  if (!SaveModel(model, light, file)) return {};
  return file.bytes();
}

// Loads bytes into `model`; the boxes shown go to `messages`.
inline bool LoadFromBytes(CarModel& model, RecordingMessages& messages,
                          std::vector<std::uint8_t> bytes, bool keepTexture = false) {
  MemoryFile file(messages, std::move(bytes));
  Light light;
  light.IntensitiesValid = true;
  const bool ok = LoadModel(model, light, messages, file, keepTexture);
  if (light.IntensitiesValid) ADD_FAILURE() << "the load left IntensitiesValid set";
  return ok;
}

inline std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline void PutU32At(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> ReadRepoFile(const std::string& relative) {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool SameBits(const Vector3& a, const Vector3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace vornelle::test
