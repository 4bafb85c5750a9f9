// Storage, orientation, normals, coordinates and byte conversion of the car model.
#include "model/car_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>

#include "comma_locale.h"
#include "model/text.h"
#include "model_fixtures.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

using test::MakeModel;

// One call is checked by sign and corner order, two calls by bits. The entries past DummyCount and
// PartCount hold recognisable numbers, so a mirror that ran over the whole fixed-size header
// arrays would show as 7 or 9 with the wrong sign.
TEST(MirrorZ, TwiceLeavesTheModelBitForBitAndOnceNegatesZAndSwapsCorners) {
  auto model = MakeModel({{":HB", 6, 8}, {":HLFW", 3, 5}});
  model->Header.DummyCount = 2;
  model->Header.DummyPositions[0] = {1, 2, 3};
  model->Header.DummyPositions[1] = {-1, -2, -3};
  model->Header.DummyPositions[2] = {7, 7, 7};  // beyond DummyCount: untouched
  model->Header.PartPositions[5] = {9, 9, 9};   // beyond PartCount: untouched
  // A copy by value. MirrorZ works in place, so without it nothing would be left to compare the
  // mirrored model with.
  const CarModel before = *model;

  MirrorZ(*model);
  // EXPECT_EQ compares floats by value, so a z of 0 turning into -0 passes here. The bit
  // comparison after the second call is the stricter one.
  EXPECT_EQ(model->Vertices[1].z, -before.Vertices[1].z);
  EXPECT_EQ(model->DamagedNormals[2].z, -before.DamagedNormals[2].z);
  EXPECT_EQ(model->Header.DummyPositions[1].z, 3.0f);
  EXPECT_EQ(model->Header.DummyPositions[2].z, 7.0f);
  EXPECT_EQ(model->Header.PartPositions[5].z, 9.0f);
  EXPECT_EQ(model->Header.PartPositions[1].z, -before.Header.PartPositions[1].z);
  // Mirroring one axis reverses the winding of a triangle, and swapping corners 1 and 2 restores
  // it. U and V have to move with their corners, or the texture would sit on the wrong vertices:
  // new U[1] is old U[2], new V[2] is old V[1].
  const Triangle &t = model->Triangles[4], &o = before.Triangles[4];
  EXPECT_EQ(t.Corners[0], o.Corners[0]);
  EXPECT_EQ(t.Corners[1], o.Corners[2]);
  EXPECT_EQ(t.Corners[2], o.Corners[1]);
  EXPECT_EQ(t.U[1], o.U[2]);
  EXPECT_EQ(t.V[2], o.V[1]);
  EXPECT_TRUE(test::SameBits(t.FaceNormal, o.FaceNormal));  // face normals are left alone

  // Negating a float flips only its sign bit and a swap undoes itself, so the second call must
  // restore the exact bits, the sign of a zero included.
  MirrorZ(*model);
  ASSERT_EQ(model->Vertices.size(), before.Vertices.size());
  // Runs over the full array size, free slots too, so a slot that one call changed and the other
  // left alone would fail.
  for (std::size_t i = 0; i < before.Vertices.size(); ++i) {
    EXPECT_TRUE(test::SameBits(model->Vertices[i], before.Vertices[i]));
    EXPECT_TRUE(test::SameBits(model->Normals[i], before.Normals[i]));
    EXPECT_TRUE(test::SameBits(model->DamagedVertices[i], before.DamagedVertices[i]));
    EXPECT_TRUE(test::SameBits(model->DamagedNormals[i], before.DamagedNormals[i]));
  }
  for (std::size_t i = 0; i < before.Triangles.size(); ++i) {
    EXPECT_EQ(model->Triangles[i].Corners, before.Triangles[i].Corners);
    EXPECT_EQ(model->Triangles[i].U, before.Triangles[i].U);
    EXPECT_EQ(model->Triangles[i].V, before.Triangles[i].V);
  }
  // Comparing the written bytes covers the whole header in one step. Each buffer has the full
  // header size, because the writer gets only a bare pointer and can't check for room.
  std::vector<std::uint8_t> a(kFceHeaderSize), b(kFceHeaderSize);
  WriteFceHeader(model->Header, a.data());
  WriteFceHeader(before.Header, b.data());
  EXPECT_EQ(a, b);
}

TEST(MirrorZ, KeepsFaceNormalsPointingTheSameWayRelativeToTheSurface) {
  // Mirroring z and swapping two corners turns the corner-order normal into the mirror
  // image of the old one, so "into the model" stays "into the model".
  auto model = MakeModel({{":HB", 5, 7}});
  const CarModel before = *model;
  MirrorZ(*model);
  // Replaces the stored normals by ones computed from the mirrored corners. Corner numbers count
  // from the vertex pointer, which is right here because the only part starts at slot 0.
  ComputeFaceNormals(model->Vertices.data(), model->Triangles.data(), 5);
  // With the corners swapped, the cross product of the mirrored edges is the old normal with z
  // negated: (0.6, 0, 0.8) becomes (0.6, 0, -0.8). Without the swap it would be (-0.6, 0, 0.8),
  // the opposite side of the surface. The tolerance leaves room for rounding.
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(model->Triangles[i].FaceNormal.x, before.Triangles[i].FaceNormal.x, 1e-6);
    EXPECT_NEAR(model->Triangles[i].FaceNormal.z, -before.Triangles[i].FaceNormal.z, 1e-6);
  }
}

// The radius is the largest single |x|, |y| or |z|, not a distance. Vertex 0 gives 2.5 through its
// y of -2.5. By distance vertex 3 would win with about 3.01, so the test tells the two measures
// apart.
TEST(PartRadius, IsTheLargestAbsoluteCoordinateAndZeroAtTheOrigin) {
  auto model = MakeModel({{":HB", 2, 4}, {":OD", 1, 3}});
  model->Vertices[0] = {0.5f, -2.5f, 1.0f};
  model->Vertices[1] = {0.1f, 0.2f, 0.3f};
  model->Vertices[2] = {0.1f, 0.2f, 0.3f};
  model->Vertices[3] = {2.0f, 0.0f, -2.25f};
  model->Vertices[4] = {99.0f, 99.0f, 99.0f};  // a free slot of part 0: not counted
  EXPECT_EQ(ComputePartRadius(*model, 0), 2.5f);
  // Part 0 has 2 triangles and thus 6 slots, of which 4 are used, so part 1 starts at slot 6 and
  // not right behind the last used vertex.
  const int slot = model->FirstSlot(1);
  for (int i = 0; i < 3; ++i) model->Vertices[slot + i] = {0.0f, -0.0f, 0.0f};
  EXPECT_EQ(ComputePartRadius(*model, 1), 0.0f);
}

// The edges from corner 0 are (2, 0, 0) and (0, 3, 0). Their cross product is (0, 0, 6), and
// divided by its length 6 it is (0, 0, 1). These steps have no rounding, which is why exact
// comparison works.
TEST(Normals, FaceNormalIsTheUnitCrossProductOfTheEdgesFromCornerZero) {
  const Vector3 v[3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}};
  Triangle t;
  t.Corners = {0, 1, 2};
  ComputeFaceNormals(v, &t, 1);
  EXPECT_EQ(t.FaceNormal.x, 0.0f);
  EXPECT_EQ(t.FaceNormal.y, 0.0f);
  EXPECT_EQ(t.FaceNormal.z, 1.0f);
  // The other winding order gives (0, 0, -6) before the division, so the normal points the
  // opposite way.
  t.Corners = {0, 2, 1};
  ComputeFaceNormals(v, &t, 1);
  EXPECT_EQ(t.FaceNormal.z, -1.0f);
}

// The three points lie on one line: the edges (1, 1, 1) and (2, 2, 2) have a zero cross product,
// and dividing it by its length would be 0 / 0. The starting value (5, 5, 5) shows that the zero
// vector is written and not merely left over.
TEST(Normals, ATriangleWithoutAreaGetsTheZeroVectorInsteadOfNotANumber) {
  const Vector3 v[3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  Triangle t;
  t.Corners = {0, 1, 2};
  t.FaceNormal = {5, 5, 5};
  ComputeFaceNormals(v, &t, 1);
  EXPECT_EQ(t.FaceNormal.x, 0.0f);
  EXPECT_EQ(t.FaceNormal.y, 0.0f);
  EXPECT_EQ(t.FaceNormal.z, 0.0f);
}

// Vertex 0 belongs to triangles 0 and 1, so its sum is (1, 1, 0) and its normal (-0.707, -0.707,
// 0). If triangle 1 counted twice for naming vertex 0 twice, the sum would be (1, 2, 0) and x
// about -0.447.
TEST(Normals, VertexNormalIsMinusTheNormalisedSumAndEachTriangleCountsOnce) {
  Triangle t[3];
  t[0].Corners = {0, 1, 2};
  t[0].FaceNormal = {1, 0, 0};
  t[1].Corners = {0, 0, 3};  // names vertex 0 twice: counts once
  t[1].FaceNormal = {0, 1, 0};
  t[2].Corners = {1, 2, 3};
  t[2].FaceNormal = {0, 0, 1};
  Vector3 n[5];
  n[4] = {0.25f, 0.5f, 0.75f};  // used by no triangle: kept
  ComputeVertexNormals(t, n, 3, 5);
  const float s = static_cast<float>(1.0 / std::sqrt(2.0));
  EXPECT_FLOAT_EQ(n[0].x, -s);
  EXPECT_FLOAT_EQ(n[0].y, -s);
  EXPECT_EQ(n[0].z, 0.0f);
  EXPECT_FLOAT_EQ(n[3].y, -s);
  EXPECT_FLOAT_EQ(n[3].z, -s);
  EXPECT_EQ(n[2].x, -s);
  EXPECT_EQ(n[4].x, 0.25f);
  EXPECT_EQ(n[4].z, 0.75f);
}

// The two faces add up to the zero vector at each of the three vertices, which has no direction to
// normalise. The previous normal stays, so what the array holds before the call matters.
TEST(Normals, FacesThatCancelOutKeepTheVertexNormal) {
  Triangle t[2];
  t[0].Corners = {0, 1, 2};
  t[0].FaceNormal = {0, 0, 1};
  t[1].Corners = {0, 2, 1};
  t[1].FaceNormal = {0, 0, -1};
  Vector3 n[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ComputeVertexNormals(t, n, 2, 3);
  EXPECT_EQ(n[0].x, 1.0f);
  EXPECT_EQ(n[1].y, 1.0f);
  EXPECT_TRUE(std::isfinite(n[2].z));
}

// Follows one used vertex of part 1 through a move to car coordinates, a change of the part's
// position and the move back. The flag in PartFlags tells which of the two states the stored
// vertices are in.
TEST(Coordinates, CarCoordinatesAddThePositionToBothShapesAndPartCoordinatesTakeItAway) {
  auto model = MakeModel({{":HB", 2, 4}, {":OD", 2, 3}});
  model->Header.PartPositions[1] = {1.0f, 2.0f, 4.0f};
  const int slot = model->FirstSlot(1);
  // Copied by value before the conversion, which changes the arrays in place.
  const Vector3 v = model->Vertices[slot + 2], d = model->DamagedVertices[slot + 2];
  // Part 1 has 2 triangles and 3 vertices, so of its 6 slots the fourth is the first free one.
  const Vector3 free = model->Vertices[slot + 3];  // not in use
  const Vector3 other = model->Vertices[0];
  ToCarCoordinates(*model, 1);
  EXPECT_TRUE(model->PartFlags[1] & kPartInCarCoordinates);
  EXPECT_EQ(model->Vertices[slot + 2].x, v.x + 1.0f);
  EXPECT_EQ(model->DamagedVertices[slot + 2].z, d.z + 4.0f);
  EXPECT_TRUE(test::SameBits(model->Vertices[slot + 3], free));
  EXPECT_TRUE(test::SameBits(model->Vertices[0], other));
  // Moving the origin in between keeps the geometry where it is in the car.
  model->Header.PartPositions[1] = {0.0f, 2.0f, 4.0f};
  // The position subtracted is the current one, not the one added before. x gained 1 and loses 0,
  // so it ends at v.x + 1; y gained 2 and loses 2, so it is v.y again. Adding and subtracting may
  // round, hence the float comparison with tolerance.
  ToPartCoordinates(*model, 1);
  EXPECT_FALSE(model->PartFlags[1] & kPartInCarCoordinates);
  EXPECT_FLOAT_EQ(model->Vertices[slot + 2].x, v.x + 1.0f);
  EXPECT_FLOAT_EQ(model->Vertices[slot + 2].y, v.y);
}

TEST(ArrayUtilities, CopyScaleAndFlaggedCopy) {
  Vector3 a[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, b[3] = {};
  CopyVectors(a, b, 3);
  EXPECT_EQ(b[2].z, 9.0f);
  std::uint32_t w[3] = {1, 2, 3}, x[3] = {};
  // A count of 2 for arrays of 3: the third word must stay 0, which shows that the count is
  // respected.
  CopyWords(w, x, 2);
  EXPECT_EQ(x[1], 2u);
  EXPECT_EQ(x[2], 0u);
  Vector3 c[3] = {};
  // Only bit 0x04 decides. 4 has it, 3 is binary 011 and has not, and 0x7FFFFFFC ends in binary
  // 1100 and has it along with many others, so the test must be for the bit and not for equality.
  const std::int32_t flags[3] = {4, 3, 0x7FFFFFFC};
  CopyFlaggedVectors(a, c, flags, 3);
  EXPECT_EQ(c[0].x, 1.0f);
  EXPECT_EQ(c[1].x, 0.0f);  // bit 0x04 clear
  EXPECT_EQ(c[2].y, 8.0f);
  // Scales in place, so it comes after the copies that read the same array. With a count of 2 the
  // last vector keeps its 8.
  ScaleVectors(a, -0.5f, 2);
  EXPECT_EQ(a[1].y, -2.5f);
  EXPECT_EQ(a[2].y, 8.0f);
}

// A part's vertices may number up to three per triangle, so the per-vertex arrays get 3 * 7 = 21
// entries and the per-triangle arrays 7.
TEST(Storage, AllocationSizesEveryArrayByTheCapacity) {
  CarModel model;
  RecordingMessages messages;
  ASSERT_TRUE(AllocateModelStorage(model, messages, 7));
  EXPECT_EQ(model.TriangleCapacity, 7u);
  for (auto* array : {&model.Vertices, &model.Normals, &model.DamagedVertices,
                      &model.DamagedNormals, &model.CameraPoints, &model.NormalTips})
    EXPECT_EQ(array->size(), 21u);
  EXPECT_EQ(model.VertexAnimFlags.size(), 21u);
  EXPECT_EQ(model.ScreenPoints.size(), 21u);
  EXPECT_EQ(model.VertexIntensity.size(), 21u);
  EXPECT_EQ(model.Triangles.size(), 7u);
  EXPECT_EQ(model.DrawList.size(), 7u);
  EXPECT_TRUE(messages.shown.empty());
}

// The arrays of a released model are kept for the next one of the same size: whatever the
// old model wrote into them, the new one starts from zero in every byte, and a model of
// another size gets arrays of its own size.
TEST(Storage, ArraysMadeAgainAfterAReleaseAreZeroInEveryByte) {
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  constexpr std::uint32_t kCapacity = 30000;  // every array large enough to be kept
  // The first round starts with fresh arrays and shows nothing about reuse. Rounds two and three
  // get their arrays after a release that followed the junk below.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(AllocateModelStorage(*model, messages, kCapacity));
    // Looks at raw bytes, because comparing fields would miss padding and would take -0 for 0.
    const auto allZero = [](const void* p, std::size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
    };
    EXPECT_TRUE(allZero(model->Vertices.data(), model->Vertices.size() * sizeof(Vector3)));
    EXPECT_TRUE(
        allZero(model->DamagedNormals.data(), model->DamagedNormals.size() * sizeof(Vector3)));
    EXPECT_TRUE(allZero(model->VertexAnimFlags.data(), model->VertexAnimFlags.size() * 4));
    EXPECT_TRUE(allZero(model->Triangles.data(), model->Triangles.size() * sizeof(Triangle)));
    EXPECT_TRUE(allZero(model->DrawList.data(), model->DrawList.size() * sizeof(DrawEntry)));
    EXPECT_TRUE(
        allZero(model->ScreenPoints.data(), model->ScreenPoints.size() * sizeof(ScreenPoint)));
    // Junk in every byte, then the release that keeps the blocks.
    for (auto* array : {&model->Vertices, &model->Normals, &model->DamagedVertices,
                        &model->DamagedNormals, &model->CameraPoints, &model->NormalTips})
      std::memset(static_cast<void*>(array->data()), 0x5A, array->size() * sizeof(Vector3));
    // The junk has to go in before the release, since afterwards the arrays are empty and there is
    // nothing left to write to.
    std::memset(model->VertexAnimFlags.data(), 0x5A, model->VertexAnimFlags.size() * 4);
    std::memset(model->VertexIntensity.data(), 0x5A, model->VertexIntensity.size() * 4);
    std::memset(static_cast<void*>(model->Triangles.data()), 0x5A,
                model->Triangles.size() * sizeof(Triangle));
    std::memset(static_cast<void*>(model->DrawList.data()), 0x5A,
                model->DrawList.size() * sizeof(DrawEntry));
    std::memset(static_cast<void*>(model->ScreenPoints.data()), 0x5A,
                model->ScreenPoints.size() * sizeof(ScreenPoint));
    ReleaseModelStorage(*model, false);
  }
  // One triangle more than the released model: 90003 vertex slots instead of 90000. The last slot,
  // 3 * 30000 + 2 = 90002, and the last triangle, 30000, exist only at the new size.
  ASSERT_TRUE(AllocateModelStorage(*model, messages, kCapacity + 1));
  EXPECT_EQ(model->Vertices.size(), 3u * (kCapacity + 1));
  EXPECT_EQ(model->Triangles.size(), kCapacity + 1);
  EXPECT_EQ(model->Vertices[3 * kCapacity + 2].x, 0.0f);
  EXPECT_EQ(model->Triangles[kCapacity].Flags, 0u);
}

// One above the limit makes the call fail. The model must then still have its capacity of 4, its
// 12 slots and their contents, so a caller that gets false can go on with the old car.
TEST(Storage, AFailedAllocationShowsOutOfMemoryAndKeepsTheOldArrays) {
  auto model = MakeModel({{":HB", 4, 6}});
  const Vector3 kept = model->Vertices[3];
  RecordingMessages messages;
  EXPECT_FALSE(AllocateModelStorage(*model, messages, kMaxTriangleCapacity + 1));
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: Out of memory!"});
  EXPECT_EQ(model->TriangleCapacity, 4u);
  ASSERT_EQ(model->Vertices.size(), 12u);
  EXPECT_TRUE(test::SameBits(model->Vertices[3], kept));
}

// The geometry goes in both cases; the flag decides only about the texture pixels and
// TextureLoaded. The second call runs on a model whose arrays are already empty, so a repeated
// release has to work.
TEST(Storage, ReleaseKeepsTheTextureOnlyWhenAsked) {
  auto model = MakeModel({{":HB", 4, 6}});
  model->TexturePixels.assign(2 * kTexelsPerCopy, 0x12345678u);
  model->TextureLoaded = true;
  ReleaseModelStorage(*model, true);
  EXPECT_TRUE(model->Vertices.empty());
  EXPECT_TRUE(model->Triangles.empty());
  EXPECT_TRUE(model->DrawList.empty());
  EXPECT_EQ(model->TriangleCapacity, 0u);
  EXPECT_TRUE(model->TextureLoaded);
  EXPECT_EQ(model->TexturePixels.size(), 2 * kTexelsPerCopy);
  ReleaseModelStorage(*model, false);
  EXPECT_FALSE(model->TextureLoaded);
  EXPECT_TRUE(model->TexturePixels.empty());
}

// The backup drops the free slots between parts. Part 0 has 3 triangles, thus slots 0 to 8, but
// only 4 vertices, so backup entry 4 is slot 9 and entry 8 is slot 13. Code that restores from it
// must walk the parts in the same order with the same vertex counts.
TEST(Storage, GeometryBackupIsCompactOverTheUsedVerticesOfThePartsInOrder) {
  auto model = MakeModel({{":HB", 3, 4}, {":OD", 2, 5}});
  RecordingMessages messages;
  GeometryBackup backup;
  ASSERT_TRUE(TakeGeometryBackup(*model, messages, backup));
  ASSERT_EQ(backup.Vertices.size(), 9u);
  ASSERT_EQ(backup.DamagedVertices.size(), 9u);
  ASSERT_EQ(backup.VertexAnimFlags.size(), 9u);
  ASSERT_EQ(backup.Triangles.size(), 5u);
  EXPECT_TRUE(test::SameBits(backup.Vertices[3], model->Vertices[3]));
  EXPECT_TRUE(test::SameBits(backup.Vertices[4], model->Vertices[9]));  // part 1 starts at slot 9
  EXPECT_TRUE(test::SameBits(backup.DamagedVertices[8], model->DamagedVertices[13]));
  EXPECT_EQ(backup.VertexAnimFlags[7], model->VertexAnimFlags[12]);
  EXPECT_EQ(backup.Triangles[4].Corners, model->Triangles[4].Corners);
}

TEST(HeaderBytes, FieldsSitAtTheirOffsetsAndRoundTripWhole) {
  std::vector<std::uint8_t> bytes(kFceHeaderSize);
  // Because 7 is odd, any 256 bytes in a row are all different, so a field read from a few bytes
  // beside its place gets another value.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  FceHeader h;
  ReadFceHeader(bytes.data(), h);
  EXPECT_EQ(h.Version, test::U32At(bytes, 0x000));
  EXPECT_EQ(h.TriangleCount, test::U32At(bytes, 0x008));
  EXPECT_EQ(h.TableOffsets[13], test::U32At(bytes, 0x014 + 52));
  EXPECT_EQ(h.DummyCount, test::U32At(bytes, 0x058));
  EXPECT_EQ(h.PartCount, test::U32At(bytes, 0x11C));
  EXPECT_EQ(static_cast<std::uint32_t>(h.PartFirstVertex[63]), test::U32At(bytes, 0x420 + 252));
  EXPECT_EQ(static_cast<std::uint32_t>(h.PartTriangleCount[0]), test::U32At(bytes, 0x720));
  EXPECT_EQ(h.ColorCount, test::U32At(bytes, 0x820));
  EXPECT_EQ(h.DriverColors[15].transparency, bytes[0x8E4 + 63]);
  EXPECT_EQ(h.InteriorColors[0].hue, bytes[0x864]);
  EXPECT_EQ(static_cast<std::uint8_t>(h.DummyNames[1][0]), bytes[0xA28 + 64]);
  EXPECT_EQ(static_cast<std::uint8_t>(h.PartNames[63][63]), bytes[0xE28 + 4095]);
  EXPECT_EQ(h.Unused1E28[527], bytes[kFceHeaderSize - 1]);
  // Compared as bits, because arbitrary bytes can form a NaN, which is unequal even to itself.
  // Position 2 starts 2 * 12 bytes into the table, and y is 4 bytes further.
  std::uint32_t bits;
  std::memcpy(&bits, &h.PartPositions[2].y, 4);
  EXPECT_EQ(bits, test::U32At(bytes, 0x120 + 24 + 4));

  std::vector<std::uint8_t> again(kFceHeaderSize, 0);
  WriteFceHeader(h, again.data());
  // Equality over the whole header means that bytes without a meaning, such as Unused1E28, have to
  // be carried along too.
  EXPECT_EQ(again, bytes);
}

TEST(TriangleBytes, WordZeroIsWrittenAsZeroAndTheRestRoundTrips) {
  Triangle t;
  t.VertexBase = 70000;
  t.SmoothingWord = 0xABC8;
  t.Corners = {1, 2, 3};
  t.FaceNormal = {0.5f, -0.25f, 1.0f};
  t.Flags = 0x80000024u;  // a high bit of the file's own
  t.Marks = kMarkSelected;
  t.U = {0.1f, 0.2f, 0.3f};
  t.V = {0.4f, 0.5f, 0.6f};
  // Filled with 0xEE, so the zero in word 0 must have been written. The triangle's VertexBase and
  // SmoothingWord are both non-zero and must not show up there.
  std::vector<std::uint8_t> bytes(kFceTriangleSize, 0xEE);
  WriteFceTriangle(t, bytes.data());
  EXPECT_EQ(test::U32At(bytes, 0), 0u);
  EXPECT_EQ(test::U32At(bytes, 4), 1u);
  EXPECT_EQ(test::U32At(bytes, 28), 0x80000024u);
  Triangle back;
  ReadFceTriangle(bytes.data(), back);
  EXPECT_EQ(back.Corners, t.Corners);
  EXPECT_EQ(back.Flags, t.Flags);
  EXPECT_EQ(back.Marks, 0u);  // the editor's marks are not in the record
  EXPECT_EQ(back.U, t.U);
  EXPECT_EQ(back.V, t.V);
  EXPECT_TRUE(test::SameBits(back.FaceNormal, t.FaceNormal));
}

}  // namespace
}  // namespace vornelle

namespace vornelle {
namespace {

// The boxes and the game check write numbers with a point in a comma locale too.
TEST(NumberText, APointWhateverTheLocale) {
  test::CommaLocale german;
  REQUIRE_COMMA_LOCALE(german);
  char comma[16];
  // A control: it shows that the comma locale is really in force. Without it the checks below
  // could pass in a locale that uses a point anyway.
  std::snprintf(comma, sizeof comma, "%.3f", 1.25);
  EXPECT_STREQ(comma, "1,250");  // what printf would have put in the boxes
  // Three decimals are kept even when they are zeros, and a small negative number keeps its sign
  // after rounding to zero.
  const std::pair<double, const char*> fixed[] = {
      {1.25, "1.250"}, {-0.0004, "-0.000"}, {123456.0, "123456.000"}, {-2.5, "-2.500"}};
  for (auto [value, text] : fixed) EXPECT_EQ(FixedNumberText(value, 3), text);
  // Four significant digits without trailing zeros, as %g does it: 0.000123456 becomes 0.0001235,
  // and 1.5e6 goes to exponent form because its exponent 6 is not below the precision 4.
  const std::pair<double, const char*> general[] = {
      {0.25, "0.25"}, {1.5e6, "1.5e+06"}, {100.0, "100"}, {-3.0, "-3"}, {0.000123456, "0.0001235"}};
  for (auto [value, text] : general) EXPECT_EQ(GeneralNumberText(value, 4), text);
}

}  // namespace
}  // namespace vornelle
