// SaveModel against a plain reference writer: the save as two separate face normal passes
// (ComputeMirroredFaceNormals before writing, ComputeFaceNormals after; the vertex normals are
// written as held and not computed) and every field put one by one. The fast save must write the
// same bytes and leave the same model, bit for bit, on models chosen for the corners of the
// arithmetic: signed zeros, triangles without area, repeated corners, vertices no triangle
// uses, damaged shapes that differ from the plain one, and sizes around the smoothing head's
// 260-vertex threshold and the writer's 64 KB buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "model/bytes.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

using test::MakeModel;
using test::SameBits;
using test::SaveToBytes;

void Put(std::vector<std::uint8_t>& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}
void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t b[4];
  PutU32(b, v);
  Put(out, b, 4);
}
void PutHalf(std::vector<std::uint8_t>& out, std::uint16_t v) {
  std::uint8_t b[2];
  PutU16(b, v);
  Put(out, b, 2);
}
void PutTable(std::vector<std::uint8_t>& out, const CarModel& model,
              const ModelArray<Vector3>& table) {
  const FceHeader& h = model.Header;
  for (int p = 0; p < model.PartCount(); ++p)
    for (int i = 0; i < h.PartVertexCount[p]; ++i) {
      const Vector3& v =
          table[3 * static_cast<std::size_t>(h.PartFirstTriangle[p]) + static_cast<std::size_t>(i)];
      std::uint8_t b[12];
      PutVector(b, {v.x, v.y, -v.z});
      Put(out, b, 12);
    }
}

// The save as it was written before it was made fast, kept as the measure of the fast one.
std::vector<std::uint8_t> ReferenceSave(CarModel& model) {
  FceHeader& h = model.Header;
  const int parts = model.PartCount();
  const std::uint32_t nt = h.TriangleCount;
  Vector3 low, high;
  std::uint32_t compact = 0;
  for (int p = 0; p < parts; ++p) {
    const auto slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
    Triangle* triangles = model.Triangles.data() + h.PartFirstTriangle[p];
    ComputeMirroredFaceNormals(model.DamagedVertices.data() + slot, triangles,
                               h.PartTriangleCount[p]);
    const Vector3 o = h.PartPositions[p];
    for (int i = 0; i < h.PartVertexCount[p]; ++i) {
      const Vector3& v = model.Vertices[slot + static_cast<std::size_t>(i)];
      const float x = v.x + o.x, y = v.y + o.y, z = -v.z + -o.z;
      low = {std::min(low.x, x), std::min(low.y, y), std::min(low.z, z)};
      high = {std::max(high.x, x), std::max(high.y, y), std::max(high.z, z)};
    }
    h.PartFirstVertex[p] = static_cast<std::int32_t>(compact);
    compact += static_cast<std::uint32_t>(h.PartVertexCount[p]);
  }
  const std::uint32_t nv = compact;
  h.VertexCount = nv;
  h.HalfSize = {static_cast<float>((high.x - low.x) / 2.0),
                static_cast<float>((high.y - low.y) / 2.0),
                static_cast<float>((high.z - low.z) / 2.0)};
  h.Version = kFceVersion;
  h.Marker = kVrnlMarker;
  const std::uint32_t sizes[14] = {12 * nv, 12 * nv, 56 * nt, 32 * nv, 12 * nv, 12 * nv, 12 * nv,
                                   12 * nv, 12 * nv, 12 * nv, 4 * nv,  4 * nv,  4 * nv,  12 * nt};
  std::uint32_t offset = 0;
  for (int t = 0; t < 14; ++t) {
    h.TableOffsets[t] = offset;
    offset += sizes[t];
  }
  std::vector<std::uint8_t> out, header(kFceHeaderSize);
  MirrorHeaderZ(h);
  WriteFceHeader(h, header.data());
  MirrorHeaderZ(h);
  Put(out, header.data(), header.size());
  PutTable(out, model, model.Vertices);
  PutTable(out, model, model.Normals);
  for (std::uint32_t t = 0; t < nt; ++t) {
    Triangle f = model.Triangles[t];
    std::swap(f.Corners[1], f.Corners[2]);
    std::swap(f.U[1], f.U[2]);
    std::swap(f.V[1], f.V[2]);
    std::uint8_t record[kFceTriangleSize];
    WriteFceTriangle(f, record);
    Put(out, record, sizeof record);
  }
  out.resize(out.size() + 56 * static_cast<std::size_t>(nv));
  PutTable(out, model, model.Vertices);
  PutTable(out, model, model.Normals);
  PutTable(out, model, model.DamagedVertices);
  PutTable(out, model, model.DamagedNormals);
  out.resize(out.size() + 4 * static_cast<std::size_t>(nv));
  for (int p = 0; p < parts; ++p)
    for (int i = 0; i < h.PartVertexCount[p]; ++i)
      PutWord(out, static_cast<std::uint32_t>(
                       model.VertexAnimFlags[3 * static_cast<std::size_t>(h.PartFirstTriangle[p]) +
                                             static_cast<std::size_t>(i)]));
  Put(out, kVrnlMarker.data(), 4);
  PutWord(out, nv);
  PutWord(out, nt);
  PutWord(out, h.PartCount);
  std::int64_t fillerWords = static_cast<std::int64_t>(nv) - 4;
  if (nv >= 260) {
    Put(out, header.data() + 0x420, 1024);
    fillerWords = static_cast<std::int64_t>(nv) - 260;
  }
  for (std::int64_t i = 0; i < fillerWords; ++i) Put(out, kVrnlMarker.data(), 4);
  for (std::uint32_t t = 0; t < nt; ++t) PutHalf(out, model.Triangles[t].SmoothingWord);
  std::uint64_t written = 0;
  for (int p = 0; p < parts; ++p) {
    const int rows = std::min<int>(model.GroupCount[p], kMaxSmoothingGroups);
    PutHalf(out, static_cast<std::uint16_t>(model.PartFlags[p] & ~kPartEditorMarks));
    PutHalf(out, static_cast<std::uint16_t>(rows));
    for (int r = 0; r < rows; ++r) {
      PutHalf(out, model.SmoothingGroups[p][r].GroupId);
      PutHalf(out, model.SmoothingGroups[p][r].AngleLimit);
    }
    written += 4 + 4 * static_cast<std::uint64_t>(rows);
  }
  for (; written < 10 * static_cast<std::uint64_t>(nt); written += 4) PutWord(out, 0);
  for (int p = 0; p < parts; ++p) {
    h.PartFirstVertex[p] = 3 * h.PartFirstTriangle[p];
    Triangle* triangles = model.Triangles.data() + h.PartFirstTriangle[p];
    ComputeFaceNormals(model.Vertices.data() + h.PartFirstVertex[p], triangles,
                       h.PartTriangleCount[p]);
  }
  return out;
}

std::unique_ptr<CarModel> Copy(const CarModel& model) { return std::make_unique<CarModel>(model); }

void ExpectSameModel(const CarModel& a, const CarModel& b) {
  ASSERT_EQ(a.Vertices.size(), b.Vertices.size());
  for (std::size_t i = 0; i < a.Vertices.size(); ++i) {
    ASSERT_TRUE(SameBits(a.Normals[i], b.Normals[i])) << "normal " << i;
    ASSERT_TRUE(SameBits(a.DamagedNormals[i], b.DamagedNormals[i])) << "damaged normal " << i;
  }
  for (std::size_t t = 0; t < a.Triangles.size(); ++t)
    ASSERT_TRUE(SameBits(a.Triangles[t].FaceNormal, b.Triangles[t].FaceNormal)) << "face " << t;
  EXPECT_EQ(std::memcmp(&a.Header, &b.Header, sizeof a.Header), 0);
}

struct Case {
  const char* name;
  std::function<std::unique_ptr<CarModel>()> make;
};

// Puts signed zeros, flat faces along the axes, triangles without area and repeated corners
// into part 0 of `model`, moves part 1's damaged shape away from its plain one and leaves a
// vertex of part 1 that no triangle uses.
void Roughen(CarModel& model) {
  FceHeader& h = model.Header;
  Vector3* v = model.Vertices.data() + h.PartFirstVertex[0];
  Vector3* d = model.DamagedVertices.data() + h.PartFirstVertex[0];
  for (int i = 0; i < h.PartVertexCount[0]; ++i) {
    if (i % 4 == 0) v[i] = {-0.0f, v[i].y, 0.0f};
    if (i % 4 == 1) v[i] = {0.0f, -0.0f, v[i].z};
    if (i % 5 == 2) v[i].z = -0.0f;
    d[i] = v[i];
  }
  Triangle* t = model.Triangles.data() + h.PartFirstTriangle[0];
  t[0].Corners = {1, 1, 2};
  t[1].Corners = {3, 3, 3};
  t[2].Corners = {0, 4, 8};  // three points with x = -0 and z = 0
  t[3].Corners = {4, 5, 4};
  if (h.PartCount > 1) {
    Vector3* d1 = model.DamagedVertices.data() + h.PartFirstVertex[1];
    for (int i = 0; i < h.PartVertexCount[1]; ++i) d1[i].y += 0.25f * static_cast<float>(i % 3);
    // Its last vertex stays out of every triangle: its normals are kept as they were.
    Triangle* t1 = model.Triangles.data() + h.PartFirstTriangle[1];
    const int last = h.PartVertexCount[1] - 1;
    for (int i = 0; i < h.PartTriangleCount[1]; ++i)
      for (std::int32_t& c : t1[i].Corners)
        if (c == last) c = 0;
    model.Normals[static_cast<std::size_t>(h.PartFirstVertex[1] + last)] = {0.5f, -0.0f, 7.0f};
    model.DamagedNormals[static_cast<std::size_t>(h.PartFirstVertex[1] + last)] = {-0.0f, 2.0f,
                                                                                   0.0f};
  }
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SaveEquivalence : public ::testing::TestWithParam<Case> {};

TEST_P(SaveEquivalence, WritesTheReferenceBytesAndLeavesTheReferenceModel) {
  auto fast = GetParam().make();
  ASSERT_TRUE(fast);
  auto reference = Copy(*fast);
  const std::vector<std::uint8_t> expected = ReferenceSave(*reference);
  const std::vector<std::uint8_t> bytes = SaveToBytes(*fast);
  ASSERT_EQ(bytes.size(), expected.size());
  const auto diff = std::mismatch(bytes.begin(), bytes.end(), expected.begin());
  EXPECT_TRUE(diff.first == bytes.end())
      << "first different byte at " << diff.first - bytes.begin();
  ExpectSameModel(*fast, *reference);
  // The second save starts from the normals the first one left: the same again.
  EXPECT_EQ(SaveToBytes(*fast), ReferenceSave(*reference));
  ExpectSameModel(*fast, *reference);
}

std::unique_ptr<CarModel> Grid(std::uint32_t triangles, int parts) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  if (!BuildGridCar(*model, messages, triangles, parts)) return nullptr;
  return model;
}

INSTANTIATE_TEST_SUITE_P(
    Models, SaveEquivalence,
    ::testing::Values(
        Case{"SampleCar",
             [] {
               auto model = std::make_unique<CarModel>();
               RecordingMessages messages;
               return BuildSampleCar(*model, messages) ? std::move(model) : nullptr;
             }},
        Case{"GridCarOfThirtyThousandTrianglesInSevenParts", [] { return Grid(30000, 7); }},
        Case{"RoughGridCar",
             [] {
               auto model = Grid(6000, 3);
               if (model) Roughen(*model);
               return model;
             }},
        Case{"RoughHelixParts",
             [] {
               auto model = MakeModel({{":HB", 90, 120}, {":OD", 40, 60}, {":OL", 3, 3}});
               if (model) Roughen(*model);
               return model;
             }},
        // 259 and 260 vertices: either side of the smoothing head's part tables.
        Case{"JustBelowTheHeadsPartTables",
             [] {
               return MakeModel({{":HB", 259, 259}});
             }},
        Case{"AtTheHeadsPartTables",
             [] {
               return MakeModel({{":HB", 260, 260}});
             }},
        Case{"OnePartWithFewerVerticesThanTheHead",
             [] {
               return MakeModel({{":HB", 1, 3}});
             }},
        Case{"NoParts", [] { return MakeModel({}); }}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vornelle
