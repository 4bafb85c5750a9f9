// Part operations: insertion, deletion, duplication, mirroring, centring.
#include "editing/parts.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editing/geometry.h"
#include "fixture.h"
#include "model/fce_io.h"

namespace vornelle {
namespace {

using test::BuildModel;
using test::PartSpec;

// Checks the packed layout every part operation must leave.
void ExpectPackedLayout(const CarModel& model) {
  // Each part owns three vertex slots per triangle, used or not, so its first vertex is three
  // times its first triangle. Parts of 4, 6 and 3 triangles start at triangles 0, 4 and 10 and at
  // vertices 0, 12 and 30. The header's vertex count adds up the used slots only, while the arrays
  // are sized for all of them.
  const auto& h = model.Header;
  std::int64_t triangles = 0, vertices = 0;
  int current = 0;
  for (int p = 0; p < model.PartCount(); ++p) {
    EXPECT_EQ(h.PartFirstTriangle[p], triangles) << "part " << p;
    EXPECT_EQ(h.PartFirstVertex[p], 3 * triangles) << "part " << p;
    EXPECT_LE(h.PartVertexCount[p], 3 * h.PartTriangleCount[p]);
    // VertexBase is an absolute index, so it has to be rewritten in every triangle of a part whose
    // storage moves.
    for (int i = 0; i < h.PartTriangleCount[p]; ++i)
      EXPECT_EQ(model.Triangles[triangles + i].VertexBase, 3 * triangles) << "part " << p;
    // The current part is recorded twice, as a flag and as an index. Counting the flags catches a
    // second one left behind, which a look at CurrentPart alone would miss.
    current += (model.PartFlags[p] & kPartCurrent) != 0;
    triangles += h.PartTriangleCount[p];
    vertices += h.PartVertexCount[p];
  }
  EXPECT_EQ(h.TriangleCount, triangles);
  EXPECT_EQ(h.VertexCount, vertices);
  EXPECT_EQ(model.TriangleCapacity, h.TriangleCount);
  EXPECT_EQ(model.Triangles.size(), h.TriangleCount);
  EXPECT_EQ(model.Vertices.size(), 3 * h.TriangleCount);
  EXPECT_EQ(model.ScreenPoints.size(), 3 * h.TriangleCount);
  EXPECT_EQ(model.DrawList.size(), h.TriangleCount);
  // An empty model has no part to carry the flags, so CurrentPart then refers to nothing.
  if (model.PartCount() > 0) {
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(model.PartFlags[model.CurrentPart] & kPartCurrent);
    EXPECT_TRUE(model.PartFlags[model.CurrentPart] & kPartShown);
  }
}

// A part of n triangles (a strip) whose vertices carry the part number in z.
PartSpec Strip(int n, int tag, const char* name) {
  // A strip of n triangles shares its corners and uses n + 2 vertices, fewer than the 3n slots it
  // owns once n exceeds 1. Odd triangles list their last two corners in reverse, (1, 3, 2) after
  // (0, 1, 2), so that all of them wind the same way.
  PartSpec p;
  for (int i = 0; i <= n + 1; ++i)
    p.vertices.push_back(
        {static_cast<float>(i), static_cast<float>(i % 2), 0.25f * static_cast<float>(tag)});
  for (int i = 0; i < n; ++i)
    p.triangles.push_back(i % 2 ? std::array<int, 3>{i, i + 2, i + 1}
                                : std::array<int, 3>{i, i + 1, i + 2});
  p.position = {static_cast<float>(tag), 0, 0};
  p.name = name;
  return p;
}

// Three parts of different sizes, with the extra data on the middle one: a vertex flag, a second
// smoothing group, a smoothing word and the normals flag. An operation that moves the part but
// forgets one of these arrays is then noticed.
struct PartsFixture {
  CarModel model;
  Light light;
  RecordingMessages messages;
  PartsFixture() {
    BuildModel(model, {Strip(4, 0, "zero"), Strip(6, 1, "one"), Strip(3, 2, "two")});
    model.VertexAnimFlags[3 * 4 + 1] = 4;  // a mark in part 1
    model.GroupCount[1] = 2;
    model.SmoothingGroups[1][1] = {8, 20};
    // Triangle 4 is the first of part 1, after the four of part 0.
    model.Triangles[4].SmoothingWord = 8;
    model.PartFlags[1] |= kPartNormalsInitialised;
  }
  std::string Name(int p) const { return model.Header.PartNames[p].data(); }
};

TEST(InsertPartSlot, MakesRoomAndKeepsEveryOtherPart) {
  PartsFixture f;
  const CarModel before = f.model;
  f.light.IntensitiesValid = true;
  // The new part takes index 1. Old part 1 moves from triangle 4 to 9 and from vertex 12 to 27,
  // and old part 2 from 10 to 15 and from 30 to 45.
  ASSERT_EQ(InsertPartSlot(f.model, f.light, f.messages, 1, 5, 7), 1);
  ExpectPackedLayout(f.model);
  EXPECT_FALSE(f.light.IntensitiesValid);
  EXPECT_EQ(f.model.PartCount(), 4);
  EXPECT_EQ(f.model.CurrentPart, 1);
  // Compared as a whole: although the slot takes over old data, it must not inherit the flag for
  // initialised normals.
  EXPECT_EQ(f.model.PartFlags[1], kPartShown | kPartCurrent);
  EXPECT_EQ(f.model.Header.PartTriangleCount[1], 5);
  EXPECT_EQ(f.model.Header.PartVertexCount[1], 7);
  EXPECT_EQ(f.Name(1), "one");  // a copy of the data part 1 had, for the caller to overwrite
  // The old parts 1 and 2 moved up with all their data.
  for (int old = 0; old < 3; ++old) {
    const int now = old == 0 ? 0 : old + 1;
    EXPECT_EQ(f.Name(now), std::string(before.Header.PartNames[old].data()));
    // Only the used vertices are compared; the rest of a part's slots carry no data of the model.
    const int n = before.Header.PartVertexCount[old];
    ASSERT_EQ(f.model.Header.PartVertexCount[now], n);
    for (int i = 0; i < n; ++i) {
      const std::size_t a = before.Header.PartFirstVertex[old] + i;
      const std::size_t b = f.model.Header.PartFirstVertex[now] + i;
      EXPECT_EQ(0, std::memcmp(&before.Vertices[a], &f.model.Vertices[b], sizeof(Vector3)));
      EXPECT_EQ(before.VertexAnimFlags[a], f.model.VertexAnimFlags[b]);
    }
    for (int t = 0; t < before.Header.PartTriangleCount[old]; ++t) {
      const Triangle& x = before.Triangles[before.Header.PartFirstTriangle[old] + t];
      const Triangle& y = f.model.Triangles[f.model.Header.PartFirstTriangle[now] + t];
      // Corners count from the part's own vertex base, so they stay the same when the part moves.
      // VertexBase is the value that changes, and the layout check covers it.
      EXPECT_EQ(x.Corners, y.Corners);
      EXPECT_EQ(x.SmoothingWord, y.SmoothingWord);
      EXPECT_EQ(x.U, y.U);
    }
  }
  EXPECT_EQ(f.model.GroupCount[2], 2);
  EXPECT_EQ(f.model.SmoothingGroups[2][1].AngleLimit, 20);
  EXPECT_TRUE(f.model.PartFlags[2] & kPartNormalsInitialised);
  EXPECT_FALSE(f.model.PartFlags[0] & kPartCurrent);
}

TEST(InsertPartSlot, AtTheEndGetsAnEmptyDefaultSlot) {
  PartsFixture f;
  // An index equal to the part count appends. There is no old part at that place to copy from, so
  // the slot gets an empty name and one smoothing group with a limit of 60.
  ASSERT_EQ(InsertPartSlot(f.model, f.light, f.messages, 3, 2, 6), 1);
  ExpectPackedLayout(f.model);
  EXPECT_EQ(f.Name(3), "");
  EXPECT_EQ(f.model.GroupCount[3], 1);
  EXPECT_EQ(f.model.SmoothingGroups[3][0].AngleLimit, 60);
}

TEST(InsertPartSlot, RefusesASixtyFifthPart) {
  CarModel model;
  std::vector<PartSpec> parts(64, Strip(1, 0, "p"));
  BuildModel(model, parts);
  Light light;
  RecordingMessages messages;
  const ModelArray<Triangle> triangles = model.Triangles;
  // The limit is tested before anything is touched: the count, the array size and the layout must
  // all be as before the refused call.
  EXPECT_EQ(InsertPartSlot(model, light, messages, 0, 3, 3), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], "Message: Maximal number of parts is 64!");
  EXPECT_EQ(model.PartCount(), 64);
  EXPECT_EQ(model.Triangles.size(), triangles.size());
  ExpectPackedLayout(model);
}

TEST(InsertPartSlot, AFailedReallocationKeepsTheModelWholeAndSavable) {
  PartsFixture f;
  const CarModel before = f.model;
  // More triangles than storage can ever be made for.
  EXPECT_EQ(InsertPartSlot(f.model, f.light, f.messages, 1, 1 << 23, 3), 0);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0],
            "Error: Fatal memory error!\nPlease save your work and\nrestart the program.");
  EXPECT_EQ(f.model.PartCount(), 3);
  EXPECT_EQ(f.model.Triangles.size(), before.Triangles.size());
  EXPECT_EQ(0, std::memcmp(f.model.Vertices.data(), before.Vertices.data(),
                           before.Vertices.size() * sizeof(Vector3)));
  ExpectPackedLayout(f.model);
  // The message asks the user to save, so the model must still be good for writing and reading
  // back after the failure.
  MemoryFile out(f.messages);
  EXPECT_TRUE(SaveModel(f.model, f.light, out));
  MemoryFile in(f.messages, out.bytes());
  CarModel loaded;
  EXPECT_TRUE(LoadModel(loaded, f.light, f.messages, in, false));
  EXPECT_EQ(loaded.PartCount(), 3);
}

TEST(DeletePart, CurrentPartMovesToTheFollowingOrTheNewLast) {
  struct Case {
    int current, deleted, expectCurrent;
  } cases[] = {
      {1, 1, 1},  // the following part (old part 2) becomes current
      {2, 2, 1},  // deleting the last part: the new last part
      {2, 0, 1},  // deleting a part before the current one keeps the same part current
      {0, 2, 0},
  };
  for (const Case& c : cases) {
    PartsFixture f;
    // The fixture starts with part 0 current. Flag and index are changed together because the
    // layout check demands that they agree.
    f.model.PartFlags[0] &= ~kPartCurrent;
    f.model.CurrentPart = c.current;
    f.model.PartFlags[c.current] |= kPartCurrent;
    // Turns the expected new index back into an old one, and must run before the deletion. Parts
    // from the deleted one onwards move down by one: with part 0 deleted, new index 1 was old
    // index 2, \"two\".
    const std::string expectName = f.Name(c.expectCurrent + (c.deleted <= c.expectCurrent ? 1 : 0));
    ASSERT_EQ(DeletePart(f.model, f.light, f.messages, c.deleted), 1);
    ExpectPackedLayout(f.model);
    EXPECT_EQ(f.model.PartCount(), 2);
    EXPECT_EQ(f.model.CurrentPart, c.expectCurrent) << c.current << " " << c.deleted;
    if (c.deleted != 2 || c.current != 2) {
      EXPECT_EQ(f.Name(f.model.CurrentPart), expectName);
    }
  }
}

TEST(DeletePart, DeletingEveryPartLeavesAnEmptyModelThatSavesAndLoads) {
  PartsFixture f;
  // Index 0 is deleted each time because the remaining parts move down to fill the gap.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(DeletePart(f.model, f.light, f.messages, 0), 1);
  ExpectPackedLayout(f.model);
  EXPECT_EQ(f.model.PartCount(), 0);
  EXPECT_EQ(f.model.Header.TriangleCount, 0u);
  EXPECT_EQ(f.model.CurrentPart, 0);
  // With no part left the call must refuse and return 0 instead of lowering the count below zero.
  EXPECT_EQ(DeletePart(f.model, f.light, f.messages, 0), 0);
  MemoryFile out(f.messages);
  ASSERT_TRUE(SaveModel(f.model, f.light, out));
  MemoryFile in(f.messages, out.bytes());
  CarModel loaded;
  EXPECT_TRUE(LoadModel(loaded, f.light, f.messages, in, false))
      << testing::PrintToString(f.messages.shown);
  EXPECT_EQ(loaded.PartCount(), 0);
}

TEST(DuplicatePart, CopiesThePartBeforeItself) {
  CarModel model;
  BuildModel(model, {Strip(2, 0, "a"), Strip(100, 1, "b"), Strip(2, 2, "c")});
  model.SmoothingGroups[1][0].AngleLimit = 33;
  model.PartFlags[1] |= kPartNormalsInitialised;
  Light light;
  RecordingMessages messages;
  const std::uint32_t triangles = model.Header.TriangleCount;
  // The copy takes index 1 and the original moves to 2, so the copy lies before its source and
  // becomes the current part.
  ASSERT_EQ(DuplicatePart(model, light, messages, 1), 1);
  ExpectPackedLayout(model);
  EXPECT_EQ(model.Header.TriangleCount, triangles + 100);
  EXPECT_EQ(model.Vertices.size(), 3 * (triangles + 100));
  EXPECT_EQ(model.CurrentPart, 1);
  EXPECT_EQ(std::string(model.Header.PartNames[1].data()), "b Copy");
  EXPECT_EQ(std::string(model.Header.PartNames[2].data()), "b");
  // Smoothing groups and geometry are copied, but the flag for initialised normals is not; only
  // the original keeps it.
  EXPECT_FALSE(model.PartFlags[1] & kPartNormalsInitialised);
  EXPECT_TRUE(model.PartFlags[2] & kPartNormalsInitialised);
  EXPECT_EQ(model.SmoothingGroups[1][0].AngleLimit, 33);
  const auto& h = model.Header;
  for (int i = 0; i < h.PartVertexCount[2]; ++i)
    EXPECT_EQ(0, std::memcmp(&model.Vertices[h.PartFirstVertex[1] + i],
                             &model.Vertices[h.PartFirstVertex[2] + i], sizeof(Vector3)));
  for (int t = 0; t < 100; ++t) {
    EXPECT_EQ(model.Triangles[h.PartFirstTriangle[1] + t].Corners,
              model.Triangles[h.PartFirstTriangle[2] + t].Corners);
    EXPECT_FLOAT_EQ(model.Normals[h.PartFirstVertex[1] + t].z,
                    model.Normals[h.PartFirstVertex[2] + t].z);
  }
  EXPECT_EQ(0, std::memcmp(&h.PartPositions[1], &h.PartPositions[2], sizeof(Vector3)));
}

TEST(DuplicatePart, LongNamesKeepTheirFirst58Characters) {
  CarModel model;
  // 58 characters, the 5 of \" Copy\" and the terminator make 64, the full length of a name field.
  // The last byte at index 63 must therefore be zero.
  const std::string sixty(60, 'n');
  BuildModel(model, {Strip(1, 0, sixty.c_str())});
  Light light;
  RecordingMessages messages;
  ASSERT_EQ(DuplicatePart(model, light, messages, 0), 1);
  EXPECT_EQ(std::string(model.Header.PartNames[0].data()), std::string(58, 'n') + " Copy");
  EXPECT_EQ(model.Header.PartNames[0][63], '\0');
}

TEST(MirrorPart, TwiceAlongAnAxisRestoresEverything) {
  for (int axis = 0; axis < 3; ++axis) {
    PartsFixture f;
    f.model.Header.PartPositions[1] = {1.5f, -2.0f, 0.75f};
    const CarModel before = f.model;
    MirrorPart(f.model, f.light, 1, axis);
    const auto& h = f.model.Header;
    const int F = h.PartFirstVertex[1], T = h.PartFirstTriangle[1];
    // Indexing from x relies on x, y and z lying next to each other in Vector3, so that axis 0, 1
    // or 2 selects the component.
    const float* p = &h.PartPositions[1].x;
    EXPECT_EQ(p[axis], -(&before.Header.PartPositions[1].x)[axis]);
    EXPECT_EQ((&f.model.Vertices[F + 1].x)[axis], -(&before.Vertices[F + 1].x)[axis]);
    // Negating one coordinate turns a triangle inside out. Swapping its second and third corners
    // turns it back.
    EXPECT_EQ(f.model.Triangles[T].Corners[1], before.Triangles[T].Corners[2]);
    // The winding is kept: the mirrored face normal is the mirror of the old one.
    EXPECT_NEAR((&f.model.Triangles[T].FaceNormal.x)[axis],
                -(&before.Triangles[T].FaceNormal.x)[axis], 1e-6);
    MirrorPart(f.model, f.light, 1, axis);
    // A byte comparison is possible because negating a float is exact: doing it twice restores
    // every bit, even the sign of a zero.
    EXPECT_EQ(0, std::memcmp(f.model.Vertices.data(), before.Vertices.data(),
                             before.Vertices.size() * sizeof(Vector3)));
    EXPECT_EQ(0, std::memcmp(f.model.DamagedVertices.data(), before.DamagedVertices.data(),
                             before.Vertices.size() * sizeof(Vector3)));
    EXPECT_EQ(0, std::memcmp(&h.PartPositions[1], &before.Header.PartPositions[1], 12));
    // Runs over all triangles, so it also shows that parts 0 and 2 were left alone. The texture
    // coordinates have to follow the swapped corners and return with them.
    for (std::size_t t = 0; t < before.Triangles.size(); ++t) {
      EXPECT_EQ(f.model.Triangles[t].Corners, before.Triangles[t].Corners);
      EXPECT_EQ(f.model.Triangles[t].U, before.Triangles[t].U);
      EXPECT_EQ(f.model.Triangles[t].V, before.Triangles[t].V);
    }
  }
}

TEST(CenterPart, BothModes) {
  PartSpec box;
  box.vertices = {{1, 2, 3}, {5, 2, 3}, {1, 8, 3}, {1, 2, -1}};
  // Two triangles own six vertex slots, of which the box uses four. The comparison at the end
  // therefore covers 4 * 12 bytes.
  box.triangles = {{0, 1, 2}, {0, 2, 3}};
  box.position = {10, 20, 30};
  for (int mode = 0; mode < 2; ++mode) {
    CarModel model;
    BuildModel(model, {box});
    // Both modes subtract the centre from the intact and the damaged vertices: (1, 2, 3) - (3, 5,
    // 1) = (-2, -3, 2). Only mode 1 adds it to the part position, giving (13, 25, 31); in mode 0
    // the geometry shifts within the car.
    CenterPart(model, 0, mode);
    // Box 1..5, 2..8, -1..3: centre (3, 5, 1).
    EXPECT_EQ(model.Vertices[0].x, -2.0f);
    EXPECT_EQ(model.Vertices[0].y, -3.0f);
    EXPECT_EQ(model.Vertices[0].z, 2.0f);
    EXPECT_EQ(model.DamagedVertices[1].x, 2.0f);
    const Vector3 o = model.Header.PartPositions[0];
    if (mode == 0) {
      EXPECT_EQ(o.x, 10.0f);
    } else {
      // The geometry keeps its place in the car.
      EXPECT_EQ(o.x, 13.0f);
      EXPECT_EQ(o.y, 25.0f);
      EXPECT_EQ(o.z, 31.0f);
    }
    // Centred already: a second call of mode 1 changes nothing.
    const CarModel centred = model;
    // After either mode the box is centred on its origin, so the offset is zero and neither
    // vertices nor position may change, not even in the last bit.
    CenterPart(model, 0, 1);
    EXPECT_EQ(0, std::memcmp(model.Vertices.data(), centred.Vertices.data(), 4 * 12));
    EXPECT_EQ(0, std::memcmp(&model.Header.PartPositions[0], &centred.Header.PartPositions[0], 12));
  }
}

TEST(PartOperations, WeldedGroupsSurviveDuplicationDeletionAndASaveLoadRoundTrip) {
  CarModel model;
  BuildModel(model, {test::GridSoup(20, 0.1f), Strip(3, 1, "small")});
  Light light;
  RecordingMessages messages;
  // Only the first 100 triangles join the smooth group. The checks at the end read one inside that
  // range, 5, and one outside it, 500.
  for (int u = 0; u < 100; ++u) model.Triangles[u].SmoothingWord = 8 | kSmoothAcross;
  model.GroupCount[0] = 2;
  model.SmoothingGroups[0][1] = {8, 45};
  ASSERT_TRUE(InitializeNormals(model, light, 0, 0.002f));
  // Read after the normals are initialised, because welding changes the number of used vertices.
  // Every later step has to preserve this count.
  const int welded = model.Header.PartVertexCount[0];
  ASSERT_EQ(DuplicatePart(model, light, messages, 0), 1);
  // The copy was inserted at 0 and the original moved to 1, which pushed \"small\" from 1 to 2.
  ASSERT_EQ(DeletePart(model, light, messages, 2), 1);  // "small"
  MirrorPart(model, light, 1, 0);
  ExpectPackedLayout(model);
  MemoryFile out(messages);
  ASSERT_TRUE(SaveModel(model, light, out));
  MemoryFile in(messages, out.bytes());
  CarModel loaded;
  ASSERT_TRUE(LoadModel(loaded, light, messages, in, false));
  ASSERT_EQ(loaded.PartCount(), 2);
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(loaded.Header.PartVertexCount[p], welded);
    EXPECT_EQ(loaded.GroupCount[p], 2);
    EXPECT_EQ(loaded.SmoothingGroups[p][1].AngleLimit, 45);
    const int T = loaded.Header.PartFirstTriangle[p];
    EXPECT_EQ(loaded.Triangles[T + 5].SmoothingWord, 8 | kSmoothAcross);
    EXPECT_EQ(loaded.Triangles[T + 500].SmoothingWord, 0);
  }
  // Part 1 is the original, whose flag has to survive the duplication, the mirroring and the file.
  EXPECT_TRUE(loaded.PartFlags[1] & kPartNormalsInitialised);
}

}  // namespace
}  // namespace vornelle
