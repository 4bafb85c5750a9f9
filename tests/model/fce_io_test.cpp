// Loading and saving FCE files: layout to the byte, smoothing data, checks of hostile files,
// saving through a temporary file.
#include "model/fce_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "samples/sample_car.h"
#include "model/text.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

using test::LoadFromBytes;
using test::MakeModel;
using test::PutU32At;
using test::SaveToBytes;
using test::U32At;

constexpr std::size_t kHeader = kFceHeaderSize;

// Where table t starts in a file this program wrote (header included).
std::size_t TableStart(const std::vector<std::uint8_t>& file, int t) {
  // The stored offsets count from the end of the header, so table 0 has offset 0 and begins at
  // byte kHeader. The 14 offsets lie one after another from 0x014, four bytes each.
  return kHeader + U32At(file, 0x014 + 4 * t);
}

// Tells a refusal from a warning. The messages about a file that may be damaged come with a load
// that still succeeds, and they lack this phrase.
bool HasRefusal(const RecordingMessages& m) {
  for (const auto& s : m.shown)
    if (s.find("can't be loaded") != std::string::npos) return true;
  return false;
}

// The state a refused load must leave, whatever the model held before: no parts, no capacity,
// empty arrays and no texture.
void ExpectEmpty(const CarModel& model) {
  EXPECT_FALSE(model.ModelLoaded);
  EXPECT_EQ(model.PartCount(), 0);
  EXPECT_EQ(model.TriangleCapacity, 0u);
  EXPECT_TRUE(model.Vertices.empty());
  EXPECT_TRUE(model.Triangles.empty());
  EXPECT_FALSE(model.TextureLoaded);
}

// The offsets follow from the element sizes: 12 NV for tables 0, 1 and 4 to 9, 56 NT for table 2,
// 32 NV for table 3 and 4 NV for tables 10 to 12. Table 13 therefore starts at 140 NV + 56 NT, and
// its size is checked separately at the end.
TEST(SaveModel, WritesTheTableOffsetsAndSizesOfTheFormat) {
  auto model = MakeModel({{":HB", 100, 150}, {":OD", 40, 110}});
  const auto file = SaveToBytes(*model);
  // The sums over both parts, 100 + 40 triangles and 150 + 110 vertices. With 260 vertices table
  // 12 has 1040 bytes, just enough for its 16-byte head and the 1024 bytes of part tables.
  const std::uint32_t nv = 260, nt = 140;
  const std::uint32_t expected[14] = {0,
                                      12 * nv,
                                      24 * nv,
                                      24 * nv + 56 * nt,
                                      56 * nv + 56 * nt,
                                      68 * nv + 56 * nt,
                                      80 * nv + 56 * nt,
                                      92 * nv + 56 * nt,
                                      104 * nv + 56 * nt,
                                      116 * nv + 56 * nt,
                                      128 * nv + 56 * nt,
                                      132 * nv + 56 * nt,
                                      136 * nv + 56 * nt,
                                      140 * nv + 56 * nt};
  for (int t = 0; t < 14; ++t) EXPECT_EQ(U32At(file, 0x014 + 4 * t), expected[t]) << "table " << t;
  EXPECT_EQ(U32At(file, 0), kFceVersion);
  EXPECT_EQ(std::memcmp(&file[4], "VRNL", 4), 0);
  EXPECT_EQ(U32At(file, 0x00C), nv);
  // Compact numbering in the file, slot numbering back in memory.
  EXPECT_EQ(U32At(file, 0x420 + 4), 150u);
  // In memory a part owns three vertex slots per triangle, so part 1 starts at 3 x 100 = 300. The
  // file packs the vertices without gaps, which puts it at 150 there. A save has to convert to the
  // file's numbering and back.
  EXPECT_EQ(model->Header.PartFirstVertex[1], 300);
  // Table 13: 2 NT bytes of smoothing words, two records of 12 bytes, zero words up to 10 NT.
  EXPECT_EQ(file.size(), TableStart(file, 13) + 2 * nt + 10 * nt);
}

// Follows one vertex and one triangle of the second part into the file, because only a part after
// the first shows whether slots were turned into compact numbers. Part 0 has 9 slots but 4
// vertices, so slot 9 + 1 in memory is entry 4 + 1 = 5 in the file.
TEST(SaveModel, TablesHoldFileOrientationPerPartInCompactOrder) {
  auto model = MakeModel({{":HB", 3, 4}, {":OD", 2, 3}});
  // Triangle 3 is the first of part 1, after the three of part 0. It gets a flag that belongs in
  // the file and marks that do not, so that a mix of the two would show at offset 28 of its
  // record.
  model->Triangles[3].Flags = 0x20;
  model->Triangles[3].Marks = kMarkSelected | kMarkBackFacing;
  const Vector3 v = model->Vertices[model->FirstSlot(1) + 1];  // part 1, vertex 1
  const auto anim = model->VertexAnimFlags[model->FirstSlot(1) + 0];
  // Copied before the save, so the checks below compare the file with values the save cannot have
  // touched.
  const Triangle t = model->Triangles[3];
  const auto file = SaveToBytes(*model);
  auto f32 = [&](std::size_t at) {
    float f;
    const std::uint32_t bits = U32At(file, at);
    std::memcpy(&f, &bits, 4);
    return f;
  };
  const std::size_t table0 = TableStart(file, 0), table6 = TableStart(file, 6);
  // Tables 0 and 6 both carry the undamaged positions, so the same vertex must be found in each.
  for (std::size_t base : {table0, table6}) {
    EXPECT_EQ(f32(base + 12 * 5 + 0), v.x);
    EXPECT_EQ(f32(base + 12 * 5 + 8), -v.z);  // z negated
  }
  EXPECT_EQ(U32At(file, TableStart(file, 11) + 4 * 4), static_cast<std::uint32_t>(anim));
  const std::size_t record = TableStart(file, 2) + 56 * 3;
  EXPECT_EQ(U32At(file, record), 0u);
  // The corners stay relative to their part, without the part's first vertex added. Negating z
  // mirrors the car, and swapping the second and third corner keeps the faces turned the right
  // way.
  EXPECT_EQ(U32At(file, record + 4), static_cast<std::uint32_t>(t.Corners[0]));
  EXPECT_EQ(U32At(file, record + 8), static_cast<std::uint32_t>(t.Corners[2]));  // swapped
  EXPECT_EQ(U32At(file, record + 12), static_cast<std::uint32_t>(t.Corners[1]));
  EXPECT_EQ(U32At(file, record + 28), 0x20u);  // the editor's marks stay out of the file
  // The texture coordinates follow their corners through the swap, so the second U in the file is
  // the third in memory.
  EXPECT_EQ(f32(record + 36), t.U[2]);
  // Tables 3 to 5 and 10 are zero.
  for (std::size_t at = TableStart(file, 3); at < TableStart(file, 6); ++at) ASSERT_EQ(file[at], 0);
  for (std::size_t at = TableStart(file, 10); at < TableStart(file, 11); ++at)
    ASSERT_EQ(file[at], 0);
}

// The box is stretched to the origin before it is halved. Here x runs from 1 to 3, so the box
// covers 0 to 3 and half of it is 1.5; the vertices alone would give 1.0. In y, 2 to 4 becomes 0
// to 4 and gives 2.0.
TEST(SaveModel, HalfSizeComesFromABoxThatContainsTheOrigin) {
  auto model = MakeModel({{":HB", 3, 3}});
  // With the part at the origin, the vertex coordinates below are also the car's coordinates, so
  // the expected sizes can be read straight from them.
  model->Header.PartPositions[0] = {0, 0, 0};
  model->Vertices[0] = {1.0f, 2.0f, -3.0f};
  model->Vertices[1] = {2.0f, 4.0f, -1.0f};
  model->Vertices[2] = {3.0f, 3.0f, -2.0f};
  // The bytes are not needed here: the save stores the new half size in the model's own header,
  // and that is what gets checked.
  SaveToBytes(*model);
  EXPECT_EQ(model->Header.HalfSize.x, 1.5f);
  EXPECT_EQ(model->Header.HalfSize.y, 2.0f);
  EXPECT_EQ(model->Header.HalfSize.z, 1.5f);  // memory z -3..-1 is file z 1..3
}

// The vertex count and half size set here are stale on purpose. A save must work both out from the
// parts, so that without parts they become zero instead of reaching the file.
TEST(SaveModel, AModelWithoutPartsIsTheHeaderAndTheSixteenByteHead) {
  CarModel model;
  model.Header.VertexCount = 99;
  model.Header.HalfSize = {5, 5, 5};
  const auto file = SaveToBytes(model);
  ASSERT_EQ(file.size(), kHeader + 16);
  EXPECT_EQ(U32At(file, 0x00C), 0u);
  EXPECT_EQ(U32At(file, 0x04C), 0u);
  EXPECT_EQ(std::memcmp(&file[kHeader], "VRNL", 4), 0);
}

// One vertex count and what table 12 must look like for it. The table has 4 NV bytes, 16 of them
// for the head, so the 1024 bytes of part tables fit once 4 NV reaches 1040, at 260 vertices. The
// remaining bytes are filler words: 261 vertices leave 4 bytes or one word, and 259 leave 1020
// bytes or 255 words, too few for the copies.
struct SmoothingHeadCase {
  int vertices;
  std::size_t fillerWords;
  bool copies;
  bool smoothingKept;
};

class SmoothingHead : public testing::TestWithParam<SmoothingHeadCase> {};

// The part tables fit only from 260 vertices; below, the filler words stand in for them and
// the data read back all the same.
TEST_P(SmoothingHead, CopiesOnlyFromTwoHundredSixtyVertices) {
  const auto c = GetParam();
  // Keeps the part below the limit of three vertices per triangle, past which the reader refuses
  // the file. For 260 vertices this gives 87 + 5 = 92 triangles, room for 276.
  const int triangles = (c.vertices + 2) / 3 + 5;
  auto model = MakeModel({{":HB", triangles, c.vertices}});
  const auto file = SaveToBytes(*model);
  const std::size_t head = TableStart(file, 12);
  EXPECT_EQ(U32At(file, head + 4), static_cast<std::uint32_t>(c.vertices));
  EXPECT_EQ(U32At(file, head + 8), static_cast<std::uint32_t>(triangles));
  EXPECT_EQ(U32At(file, head + 12), 1u);
  std::size_t at = head + 16;
  if (c.copies) {
    // The copy covers four header arrays of 64 entries of 4 bytes: first vertex, vertex count,
    // first triangle and triangle count of the parts.
    EXPECT_EQ(std::memcmp(&file[at], &file[0x420], 1024), 0);
    at += 1024;
  }
  for (std::size_t i = 0; i < c.fillerWords; ++i, at += 4)
    ASSERT_EQ(std::memcmp(&file[at], "VRNL", 4), 0);
  // Head, copies and filler must together end exactly where table 13 begins, with no gap or
  // overlap.
  EXPECT_EQ(at, TableStart(file, 13));

  CarModel loaded;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(loaded, messages, file));
  EXPECT_EQ(loaded.Header.HasVrnlMarker(), c.smoothingKept);
  // The model from the fixture has two rows, while the defaults give one, so the count tells
  // whether the saved rows were really read.
  EXPECT_EQ(loaded.GroupCount[0], c.smoothingKept ? 2 : 1);
  EXPECT_EQ(loaded.Triangles[2].SmoothingWord, c.smoothingKept ? 16 : 0);
  EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Vertices, SmoothingHead,
                         testing::Values(SmoothingHeadCase{260, 0, true, true},
                                         SmoothingHeadCase{261, 1, true, true},
                                         SmoothingHeadCase{259, 255, false, true},
                                         SmoothingHeadCase{100, 96, false, true}));

// Ten triangles take 20 bytes of smoothing words. The one part record has 4 bytes of flags and row
// count plus 4 for its row, which makes 28. The table is filled to 12 NT = 120 bytes, so 92 zero
// bytes follow.
TEST(SaveModel, TableThirteenOfTenTrianglesAndOneRowIsOneHundredTwentyBytes) {
  auto model = MakeModel({{":HB", 10, 12}});
  model->GroupCount[0] = 1;
  const auto file = SaveToBytes(*model);
  const std::size_t t13 = TableStart(file, 13);
  ASSERT_EQ(file.size() - t13, 120u);
  EXPECT_EQ(file[t13 + 20], kPartShown);  // the part record, without the editor's Current
  EXPECT_EQ(file[t13 + 22], 1);           // one row
  EXPECT_EQ(file[t13 + 26], 60);          // angle limit
  for (std::size_t at = t13 + 28; at < file.size(); ++at) ASSERT_EQ(file[at], 0);
}

// The fill to 10 NT is a minimum, not a limit. Two triangles allow 20 bytes, but a record with 64
// rows needs 4 + 256 = 260, so the table ends right after the record.
TEST(SaveModel, PartRecordsLongerThanTenBytesPerTriangleGetNoPadding) {
  auto model = MakeModel({{":HB", 2, 4}});
  model->GroupCount[0] = 64;
  const auto file = SaveToBytes(*model);
  EXPECT_EQ(file.size() - TableStart(file, 13), 4u + 4u + 4u * 64u);
}

// The normals are the car's look: a save writes those the model holds, of the car and of its
// damaged shape, and leaves them as they were, so every save of an unchanged car is the same.
TEST(SaveModel, EverySaveWritesTheNormalsTheModelHoldsAndKeepsThem) {
  auto model = MakeModel({{":HB", 90, 200}, {":OD", 30, 80}});
  for (Vector3& n : model->Normals) n = {0.0f, 1.0f, 0.0f};  // not what the faces give
  for (Vector3& n : model->DamagedNormals) n = {0.6f, 0.0f, 0.8f};
  const auto first = SaveToBytes(*model);
  const auto second = SaveToBytes(*model);
  EXPECT_EQ(first, second);
  // Tables 1 and 7 both hold the normals of the undamaged car, table 9 those of the damaged shape.
  // The 280 entries are the 200 + 80 vertices in compact order.
  for (int table : {1, 7, 9})
    for (std::uint32_t i = 0; i < 280; ++i) {
      const std::size_t at = TableStart(first, table) + 12 * i;
      // The negative zero matters: SameBits compares bit patterns, and negating a z of 0.0 for the
      // file sets its sign bit.
      const Vector3 expected = table == 9 ? Vector3{0.6f, 0.0f, -0.8f} : Vector3{0.0f, 1.0f, -0.0f};
      float x, y, z;  // the file's orientation: z negated
      std::memcpy(&x, &first[at], 4);
      std::memcpy(&y, &first[at + 4], 4);
      std::memcpy(&z, &first[at + 8], 4);
      ASSERT_TRUE(test::SameBits({x, y, z}, expected)) << table << " " << i;
    }
  for (const Vector3& n : model->Normals) ASSERT_TRUE(test::SameBits(n, Vector3{0.0f, 1.0f, 0.0f}));
}

// A save turns the model into file form and back, so each step must be undone exactly. The
// comparisons are by bits, because a rounding error of one bit per save would add up over many
// saves.
TEST(SaveModel, LeavesTheModelInMemoryFormWithPositionsUntouched) {
  auto model = MakeModel({{":HB", 8, 10}, {":OD", 4, 6}});
  // None of these fractions is exact in binary, so adding and then subtracting an offset could
  // leave a trace in the last bit.
  model->Header.PartPositions[1] = {0.1f, 0.7f, 0.3f};
  const CarModel before = *model;
  SaveToBytes(*model);
  for (std::size_t i = 0; i < before.Vertices.size(); ++i) {
    ASSERT_TRUE(test::SameBits(model->Vertices[i], before.Vertices[i])) << i;
    ASSERT_TRUE(test::SameBits(model->DamagedVertices[i], before.DamagedVertices[i])) << i;
  }
  EXPECT_TRUE(test::SameBits(model->Header.PartPositions[1], before.Header.PartPositions[1]));
  EXPECT_EQ(model->Header.PartFirstVertex[1], 24);
  // Triangle 9 lies in part 1. Its second and third corner are swapped for the file and must be
  // swapped back.
  EXPECT_EQ(model->Triangles[9].Corners, before.Triangles[9].Corners);
}

// Loading and saving must be exact inverses for a real car, down to the filler and padding. More
// than 260 vertices ensure that the sample also goes through the copies of the part tables in the
// smoothing head.
TEST(LoadModel, TheSampleCarLoadsAndSavesBackToTheSameBytes) {
  const auto bytes = test::ReadRepoFile("samples/demo.fce");
  ASSERT_GT(bytes.size(), kHeader);
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, bytes));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(model->Header.HasVrnlMarker());
  EXPECT_GT(model->Header.VertexCount, 260u);
  EXPECT_EQ(SaveToBytes(*model), bytes);
}

TEST(LoadModel, BuildsMemoryFormFromTheFile) {
  auto original = MakeModel({{":HB", 100, 180}, {":OD", 40, 90}});
  original->PartFlags[1] |= kPartNormalsInitialised | kDriverPartMark;
  original->PartFlags[0] |= kPartInCarCoordinates;  // cannot be true of a loaded part
  const auto file = SaveToBytes(*original);
  auto model = std::make_unique<CarModel>();
  // Selections left over from an earlier model. The current part survives, as 1 is below the new
  // part count of 2, while the dummy, color table and group selections go back to 0.
  model->CurrentPart = 1;
  model->CurrentDummy = 3;
  model->CurrentColorTable = 2;
  model->CurrentGroup[0] = 1;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, file));
  EXPECT_TRUE(model->ModelLoaded);
  EXPECT_EQ(model->TriangleCapacity, 140u);
  EXPECT_EQ(model->Header.PartFirstVertex[1], 300);
  EXPECT_EQ(model->Triangles[120].VertexBase, 300u);
  EXPECT_EQ(model->Triangles[10].VertexBase, 0u);
  // The current mark is not taken from the file but set again from CurrentPart, which is why only
  // part 1 has it. The mark for car coordinates is dropped, since loaded vertices are relative to
  // their part.
  EXPECT_EQ(model->PartFlags[0], kPartShown);
  EXPECT_EQ(model->PartFlags[1],
            kPartShown | kPartCurrent | kPartNormalsInitialised | kDriverPartMark);
  EXPECT_EQ(model->CurrentPart, 1);
  EXPECT_EQ(model->CurrentDummy, 0);
  EXPECT_EQ(model->CurrentColorTable, 0);
  EXPECT_EQ(model->CurrentGroup[0], 0);
  EXPECT_EQ(model->GroupCount[1], 2);
  EXPECT_EQ(model->SmoothingGroups[1][1].GroupId, 8);
  // Samples vertices of both parts by compact number. The first 180 belong to part 0 and keep
  // their number as slot; number 185, for instance, is vertex 5 of part 1 and sits in slot 305.
  for (std::size_t i = 0; i < 270; i += 37) {
    const std::size_t slot = i < 180 ? i : 300 + (i - 180);
    EXPECT_TRUE(test::SameBits(model->Vertices[slot], original->Vertices[slot])) << i;
  }
  for (int t : {0, 57, 139}) {
    EXPECT_EQ(model->Triangles[t].Corners, original->Triangles[t].Corners);
    EXPECT_TRUE(test::SameBits(model->Triangles[t].FaceNormal, original->Triangles[t].FaceNormal));
    EXPECT_EQ(model->Triangles[t].SmoothingWord, original->Triangles[t].SmoothingWord);
  }
  EXPECT_EQ(model->PartRadius[0], original->PartRadius[0]);
}

// Turns a file this program wrote into one another tool could have written: no marker.
std::vector<std::uint8_t> WithoutMarker(std::vector<std::uint8_t> file) {
  PutU32At(file, 4, 0);
  return file;
}

// Without the marker the part records are not used, and the flags come from the names alone.
// ":LBX" is shown although it begins like the hidden ":LB", and "xMy" is hidden although it has no
// colon. ":OD" also gets the driver's mark.
TEST(LoadModel, AFileWithoutTheMarkerGetsFlagsFromThePartNamesAndDefaultGroups) {
  auto original = MakeModel({{":HB", 30, 60},
                             {":MB", 30, 60},
                             {":LB", 30, 60},
                             {":TB", 30, 60},
                             {":OD", 30, 60},
                             {"xMy", 30, 60},
                             {":LBX", 30, 60}});
  const auto file = WithoutMarker(SaveToBytes(*original));
  auto model = std::make_unique<CarModel>();
  model->CurrentPart = 7;  // not below the new part count
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, file));
  EXPECT_FALSE(model->Header.HasVrnlMarker());
  EXPECT_EQ(model->Header.Marker, (std::array<char, 4>{0, 0, 0, 0}));
  const std::uint32_t expected[7] = {kPartShown | kPartCurrent,    0, 0,         0,
                                     kPartShown | kDriverPartMark, 0, kPartShown};
  for (int p = 0; p < 7; ++p) EXPECT_EQ(model->PartFlags[p], expected[p]) << p;
  EXPECT_EQ(model->CurrentPart, 0);
  for (int p = 0; p < 7; ++p) {
    EXPECT_EQ(model->GroupCount[p], 1);
    EXPECT_EQ(model->SmoothingGroups[p][1].GroupId, 0);
    // The last of the 64 rows is checked too, because the defaults must fill rows beyond
    // GroupCount as well.
    EXPECT_EQ(model->SmoothingGroups[p][63].AngleLimit, 60);
  }
  for (const Triangle& t : model->Triangles) ASSERT_EQ(t.SmoothingWord, 0);
}

// Twelve vertices on four triangles use up all 3 x 4 slots, so no gap separates the parts. Slots
// 11 and 12, the last of part 0 and the first of part 1, would be the first to be overwritten if
// spreading the vertices were off by one.
TEST(LoadModel, APartUsingItsWholeSlotRangeIsFollowedDirectlyByTheNextPart) {
  auto original = MakeModel({{":HB", 4, 12}, {":OD", 2, 5}});
  const auto file = SaveToBytes(*original);
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, file));
  EXPECT_EQ(model->FirstSlot(1), 12);
  EXPECT_TRUE(test::SameBits(model->Vertices[11], original->Vertices[11]));
  EXPECT_TRUE(test::SameBits(model->Vertices[12], original->Vertices[12]));
  EXPECT_EQ(model->Triangles[4].VertexBase, 12u);
}

// Part numbers start at 0, so 5 is just past the last of five parts. The count at the end makes
// sure that exactly one part carries the current mark.
TEST(LoadModel, CurrentPartFiveOfFivePartsBecomesZero) {
  auto original = MakeModel({{"a", 1, 3}, {"b", 1, 3}, {"c", 1, 3}, {"d", 1, 3}, {"e", 1, 3}});
  const auto file = SaveToBytes(*original);
  CarModel model;
  model.CurrentPart = 5;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, file));
  EXPECT_EQ(model.CurrentPart, 0);
  EXPECT_TRUE(model.PartFlags[0] & kPartCurrent);
  int current = 0;
  for (int p = 0; p < 5; ++p) current += (model.PartFlags[p] & kPartCurrent) ? 1 : 0;
  EXPECT_EQ(current, 1);
}

// Rewrites a saved file so that its header claims `extra` vertices more than the parts
// cover, with room for them in every per-vertex table (filled with 0xCD) and the smoothing
// data moved along.
std::vector<std::uint8_t> WithUncoveredVertices(const std::vector<std::uint8_t>& file,
                                                std::uint32_t extra) {
  // The table offsets in the header are left as they were, so the tables can be found only by
  // working out their places from the counts, as the tests that use this expect.
  const std::uint32_t nv = U32At(file, 0x00C);
  std::vector<std::uint8_t> out(file.begin(), file.begin() + kHeader);
  PutU32At(out, 0x00C, nv + extra);
  // Table 2 has the entry 0 because it grows with the triangles, not with the vertices.
  const int sizes[12] = {12, 12, 0, 32, 12, 12, 12, 12, 12, 12, 4, 4};  // per vertex
  for (int t = 0; t < 12; ++t) {
    const std::size_t from = TableStart(file, t);
    const std::size_t to = t < 11 ? TableStart(file, t + 1) : TableStart(file, 12);
    out.insert(out.end(), file.begin() + from, file.begin() + to);
    out.insert(out.end(), static_cast<std::size_t>(sizes[t]) * extra, 0xCD);
  }
  // The smoothing head carries NV too, and 4 NV bytes of table 12.
  std::vector<std::uint8_t> head(file.begin() + TableStart(file, 12),
                                 file.begin() + TableStart(file, 13));
  // The reader compares this count with the header's and drops all smoothing data when they
  // differ, so both have to change together.
  PutU32At(head, 4, nv + extra);
  head.insert(head.end(), 4 * static_cast<std::size_t>(extra), 'V');
  out.insert(out.end(), head.begin(), head.end());
  out.insert(out.end(), file.begin() + TableStart(file, 13), file.end());
  return out;
}

// Parts that cover fewer vertices than the header counts bring a warning, not a refusal. The five
// extra entries push every later table back, so vertices from tables 0, 8 and 11 show that each
// table was entered at the right place and its surplus skipped.
TEST(LoadModel, VerticesNoPartCoversAreSkippedAndTheSmoothingDataStillFound) {
  auto original = MakeModel({{":HB", 100, 200}, {":OD", 40, 80}});
  const auto file = WithUncoveredVertices(SaveToBytes(*original), 5);
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, file));
  EXPECT_EQ(messages.shown,
            std::vector<std::string>{"Error: The file may be damaged!\n(Invalid number of "
                                     "vertices\nin header part structure)"});
  EXPECT_TRUE(model->Header.HasVrnlMarker());
  EXPECT_EQ(model->GroupCount[1], 2);
  // Vertex 79 is the last of part 1, right before the uncovered entries in the file.
  EXPECT_TRUE(test::SameBits(model->Vertices[300 + 79], original->Vertices[300 + 79]));
  EXPECT_EQ(model->VertexAnimFlags[300 + 78], original->VertexAnimFlags[300 + 78]);
  EXPECT_TRUE(test::SameBits(model->DamagedVertices[300 + 1], original->DamagedVertices[300 + 1]));
}

TEST(LoadModel, TrianglesBeyondThePartsAreKeptWithTheMessage) {
  // The header keeps 100 triangles while the part claims only the first 90 (enough vertices
  // for the smoothing head to carry the part tables that no longer agree).
  auto original = MakeModel({{":HB", 100, 270}});
  auto file = SaveToBytes(*original);
  // Only the header's own entry changes. The copy in the smoothing head still says 100, and that
  // difference alone is enough to give up the smoothing data. Parts that claim more triangles than
  // the header are refused instead.
  PutU32At(file, 0x720, 90);  // PartTriangleCount[0]
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, file));
  EXPECT_EQ(messages.shown,
            std::vector<std::string>{"Error: The file may be damaged!\n(Invalid number of "
                                     "triangles\nin header part structure)"});
  EXPECT_EQ(model->TriangleCapacity, 100u);
  EXPECT_FALSE(model->Header.HasVrnlMarker());  // the head's copies no longer agree
}

// One hostile change to a good file and what the reader must say.
struct Hostile {
  const char* name;
  const char* reason;  // part of the message
  void (*change)(std::vector<std::uint8_t>&);
};

class HostileHeader : public testing::TestWithParam<Hostile> {};

// Starts from a model that already has a part and a texture, and asks to keep the texture. A
// refusal must clear all of it all the same, and must say so in exactly one message that gives the
// reason.
TEST_P(HostileHeader, IsRefusedWithAMessageAndLeavesNoModel) {
  auto original = MakeModel({{":HB", 20, 30}, {":OD", 10, 20}});
  auto file = SaveToBytes(*original);
  GetParam().change(file);
  auto model = MakeModel({{":OLD", 5, 5}});
  model->TexturePixels.assign(2 * kTexelsPerCopy, 1u);
  model->TextureLoaded = true;
  RecordingMessages messages;
  EXPECT_FALSE(LoadFromBytes(*model, messages, file, true));
  EXPECT_TRUE(HasRefusal(messages)) << testing::PrintToString(messages.shown);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].find(GetParam().reason), std::string::npos) << messages.shown[0];
  ExpectEmpty(*model);
}

const std::size_t kTables = kHeader;  // start of table 0

// The offsets rest on the car built in the test: 50 vertices and 30 triangles, so table 2 starts
// 24 x 50 bytes after the header. "CornerAboveThePartsVertices" takes triangle 25 of part 1 and
// gives it corner 20, one past that part's 20 vertices though well below the car's 50: corners are
// checked against their own part.
INSTANTIATE_TEST_SUITE_P(
    Faults, HostileHeader,
    testing::Values(
        Hostile{"PartCount65", "parts\nin header", [](auto& f) { PutU32At(f, 0x11C, 65); }},
        Hostile{"PartCountHuge", "parts\nin header",
                [](auto& f) { PutU32At(f, 0x11C, 0x80000000u); }},
        Hostile{"DummyCount17", "dummies", [](auto& f) { PutU32At(f, 0x058, 17); }},
        Hostile{"ColorCount17", "colors", [](auto& f) { PutU32At(f, 0x820, 17); }},
        Hostile{"TrianglesTwoToTheThirtyOne", "triangles\nin header)",
                [](auto& f) { PutU32At(f, 0x008, 0x80000000u); }},
        Hostile{"TrianglesMoreThanTheFileHolds", "shorter than\nits header",
                [](auto& f) { PutU32At(f, 0x008, 100000); }},
        Hostile{"VerticesHuge", "vertices\nin header)",
                [](auto& f) { PutU32At(f, 0x00C, 0xFFFFFFFFu); }},
        Hostile{"VerticesMoreThanTheFileHolds", "shorter than\nits header",
                [](auto& f) { PutU32At(f, 0x00C, 5000); }},
        Hostile{"PartsNotPacked", "part ranges", [](auto& f) { PutU32At(f, 0x620 + 4, 19); }},
        Hostile{"NegativeTriangleCount", "part ranges",
                [](auto& f) {
                  // The count becomes -10, and the next part's first triangle is set to -10 as
                  // well. The ranges then still follow each other without a gap, so only a check
                  // of the sign can refuse them.
                  PutU32At(f, 0x720, 0xFFFFFFF6u);
                  PutU32At(f, 0x620 + 4, 0xFFFFFFF6u);
                }},
        Hostile{"NegativeVertexCount", "part ranges",
                [](auto& f) { PutU32At(f, 0x520 + 4, 0xFFFFFFFFu); }},
        Hostile{"MoreThanThreeVerticesPerTriangle", "three per triangle",
                [](auto& f) {
                  PutU32At(f, 0x520 + 4, 31);  // 31 > 3 x 10
                  // The total is raised to 30 + 31 to match the parts, which leaves the ratio as
                  // the reason to report. The file is then also too short for its header, so the
                  // ratio must be checked before the length.
                  PutU32At(f, 0x00C, 61);
                }},
        Hostile{"PartVerticesAboveTheTotal", "vertices\nin header part",
                [](auto& f) { PutU32At(f, 0x00C, 49); }},
        Hostile{"PartTrianglesAboveTheTotal", "triangles\nin header part",
                [](auto& f) { PutU32At(f, 0x008, 29); }},
        Hostile{"CornerAboveThePartsVertices", "vertex index",
                [](auto& f) { PutU32At(f, kTables + 24 * 50 + 56 * 25 + 8, 20); }},
        Hostile{"NegativeCorner", "vertex index",
                [](auto& f) { PutU32At(f, kTables + 24 * 50 + 56 * 3 + 12, 0xFFFFFFFFu); }},
        Hostile{"NotANumberInAPosition", "number\nin vertex",
                [](auto& f) { PutU32At(f, kTables + 12 * 7, 0x7FC00000u); }},
        Hostile{"InfinityInADamagedNormal", "number\nin vertex",
                [](auto& f) {
                  // Past tables 0 to 8, which take 116 NV + 56 NT bytes, this is the y of the
                  // first damaged normal. It shows that tables near the end are checked like the
                  // first.
                  PutU32At(f, kTables + 24 * 50 + 56 * 30 + 80 * 50 + 12 * 50 + 4, 0x7F800000u);
                }},
        Hostile{"NotANumberInATextureCoordinate", "number\nin triangle",
                [](auto& f) { PutU32At(f, kTables + 24 * 50 + 56 * 4 + 40, 0xFFC00000u); }},
        Hostile{"HugePosition", "number\nin vertex",
                [](auto& f) { PutU32At(f, kTables + 12 * 3 + 4, 0x4B189680u); }},
        Hostile{"NotANumberInAPartPosition", "number\nin header",
                [](auto& f) { PutU32At(f, 0x120 + 12, 0x7FC00001u); }},
        // Half the car box may reach twice the largest coordinate, no further.
        Hostile{"HalfSizeBeyondTwiceTheLargestNumber", "number\nin header",
                [](auto& f) { PutU32At(f, 0x04C + 8, 0x4A895440u); }},
        Hostile{"ShorterThanTheHeader", "an FCE header", [](auto& f) { f.resize(100); }},
        Hostile{"EmptyFile", "an FCE header", [](auto& f) { f.clear(); }}),
    [](const testing::TestParamInfo<Hostile>& p) { return std::string(p.param.name); });

// The header and its single part agree with each other, so comparing them finds nothing wrong. The
// triangles alone would need 56 x 2^31 bytes, about 120 GB, and that product is a multiple of
// 2^32, so a size kept in 32 bits would come out as zero and seem to fit.
TEST(LoadModel, ATwoToTheThirtyOneTriangleHeaderInANineKilobyteFileIsRefusedBeforeAllocating) {
  std::vector<std::uint8_t> file(9 * 1024, 0);
  PutU32At(file, 0x008, 0x80000000u);
  PutU32At(file, 0x00C, 0x10000000u);
  PutU32At(file, 0x11C, 1);
  PutU32At(file, 0x520, 0x10000000u);
  PutU32At(file, 0x720, 0x80000000u);
  CarModel model;
  RecordingMessages messages;
  EXPECT_FALSE(LoadFromBytes(model, messages, file));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(HasRefusal(messages));
  ExpectEmpty(model);
}

// Cuts the file at every length. Below the end of table 11 nothing can be loaded; from there on
// the model is complete, and the smoothing data count only once the last part record is whole.
TEST(LoadModel, EveryTruncatedPrefixIsRefusedOrLoadsWithoutTheSmoothingData) {
  auto original = MakeModel({{":HB", 60, 170}, {":OD", 31, 93}});
  const auto file = SaveToBytes(*original);
  const std::size_t core = kHeader + FceCoreTablesSize(263, 91);
  ASSERT_EQ(core, TableStart(file, 12));
  // The smoothing data end with the part records; the zero words after them are not needed.
  const std::size_t records = TableStart(file, 13) + 2 * 91 + 2 * (4 + 2 * 4);
  // One model serves all the lengths, so anything a load left behind from the one before would
  // show in the next.
  auto model = std::make_unique<CarModel>();
  for (std::size_t n = 0; n < file.size(); ++n) {
    RecordingMessages messages;
    const bool loaded =
        LoadFromBytes(*model, messages, std::vector<std::uint8_t>(file.begin(), file.begin() + n));
    if (n < core) {
      ASSERT_FALSE(loaded) << n;
      ASSERT_TRUE(HasRefusal(messages)) << n;
      ASSERT_FALSE(model->ModelLoaded);
    } else {
      ASSERT_TRUE(loaded) << n;
      ASSERT_EQ(model->Header.HasVrnlMarker(), n >= records) << n;
      ASSERT_EQ(model->GroupCount[0], n >= records ? 2 : 1) << n;
    }
  }
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, file));
  EXPECT_TRUE(model->Header.HasVrnlMarker());
}

// The change gets the starts of tables 12 and 13, as head and rest, because both depend on the
// counts of the car.
struct BadSmoothing {
  const char* name;
  void (*change)(std::vector<std::uint8_t>&, std::size_t head, std::size_t rest);
};

class RejectedSmoothing : public testing::TestWithParam<BadSmoothing> {};

// Smoothing data are taken whole or not at all: one wrong value sends the flags, groups and
// smoothing words back to their defaults and clears the marker. The rest of the file is good, so
// the load succeeds without a message.
TEST_P(RejectedSmoothing, LoadsWithDefaultsAndMarkerZero) {
  auto original = MakeModel({{":HB", 60, 170}, {":MB", 31, 93}});
  // Saved as shown, against what the name ":MB" gives by default. The flags expected below can
  // therefore only come from the name, not from the record.
  original->PartFlags[1] = kPartShown | kPartNormalsInitialised;
  auto file = SaveToBytes(*original);
  GetParam().change(file, TableStart(file, 12), TableStart(file, 13));
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(*model, messages, file));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(model->Header.HasVrnlMarker());
  EXPECT_EQ(model->PartFlags[1], 0u);  // ":MB" starts hidden by its name
  EXPECT_EQ(model->GroupCount[0], 1);
  EXPECT_EQ(model->SmoothingGroups[0][1].GroupId, 0);
  for (const Triangle& t : model->Triangles) ASSERT_EQ(t.SmoothingWord, 0);
}

// The part records start 2 x 91 bytes into table 13, with flags in the low half of the first word
// and the row count in the high half: 0x00410001 means 65 rows, one above the limit. In the head,
// 16 + 512 + 4 is the copy of part 1's first triangle, which should be 60.
INSTANTIATE_TEST_SUITE_P(
    Faults, RejectedSmoothing,
    testing::Values(
        BadSmoothing{"HeadMarker", [](auto& f, std::size_t h, std::size_t) { f[h] = 'X'; }},
        BadSmoothing{"HeadVertexCount",
                     [](auto& f, std::size_t h, std::size_t) { PutU32At(f, h + 4, 1); }},
        BadSmoothing{"HeadPartCount",
                     [](auto& f, std::size_t h, std::size_t) { PutU32At(f, h + 12, 3); }},
        BadSmoothing{"CopyOfFirstTriangle",
                     [](auto& f, std::size_t h, std::size_t) { PutU32At(f, h + 16 + 512 + 4, 7); }},
        BadSmoothing{"RowCountZero", [](auto& f, std::size_t,
                                        std::size_t r) { PutU32At(f, r + 2 * 91, 0x00000001u); }},
        BadSmoothing{
            "RowCountAboveSixtyFour",
            [](auto& f, std::size_t, std::size_t r) { PutU32At(f, r + 2 * 91, 0x00410001u); }},
        BadSmoothing{"MissingAfterTableEleven",
                     [](auto& f, std::size_t h, std::size_t) { f.resize(h); }}),
    [](const testing::TestParamInfo<BadSmoothing>& p) { return std::string(p.param.name); });

// Fifty bytes are too few for a header, so this load fails at the very first step. Even then the
// old model must already be gone, and the request to keep the texture must not save it.
TEST(LoadModel, AFailedLoadReleasesTheOldModelAndItsTextureEvenWhenAskedToKeepIt) {
  auto model = test::MakeModel({{":HB", 4, 5}});
  model->TexturePixels.assign(2 * kTexelsPerCopy, 7u);
  model->TextureLoaded = true;
  RecordingMessages messages;
  EXPECT_FALSE(LoadFromBytes(*model, messages, std::vector<std::uint8_t>(50, 0), true));
  ExpectEmpty(*model);
}

TEST(LoadModel, KeepTextureKeepsTheTextureOverASuccessfulLoad) {
  auto original = MakeModel({{":HB", 4, 5}});
  const auto file = SaveToBytes(*original);
  CarModel model;
  model.TexturePixels.assign(2 * kTexelsPerCopy, 7u);
  model.TextureLoaded = true;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, file, true));
  EXPECT_TRUE(model.TextureLoaded);
  // The same file again without the request, which must release the pixels as well as clear the
  // flag.
  ASSERT_TRUE(LoadFromBytes(model, messages, file, false));
  EXPECT_FALSE(model.TextureLoaded);
  EXPECT_TRUE(model.TexturePixels.empty());
}

TEST(LoadModel, ClosesTheFileAndReadsFromItsStart) {
  auto original = MakeModel({{":HB", 4, 5}});
  RecordingMessages messages;
  MemoryFile file(messages, SaveToBytes(*original));
  // Moves the file away from its start first, so the load succeeds only if it goes back there
  // itself.
  ASSERT_TRUE(file.Seek(100, SeekFrom::Start));
  CarModel model;
  Light light;
  EXPECT_TRUE(LoadModel(model, light, messages, file, false));
  EXPECT_TRUE(file.closed());
  // The file must be closed on the failing path too, here after a header that is too short.
  MemoryFile bad(messages, std::vector<std::uint8_t>(10, 0));
  EXPECT_FALSE(LoadModel(model, light, messages, bad, false));
  EXPECT_TRUE(bad.closed());
}

TEST(LargeModels, ThirtyThousandTrianglesInSeveralPartsKeepTheirVertexBase) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  ASSERT_TRUE(BuildGridCar(*model, messages, 30000, 5));
  const auto file = SaveToBytes(*model);
  auto loaded = std::make_unique<CarModel>();
  ASSERT_TRUE(LoadFromBytes(*loaded, messages, file));
  EXPECT_TRUE(messages.shown.empty());
  ASSERT_EQ(loaded->PartCount(), 5);
  const FceHeader& h = loaded->Header;
  // The first four parts hold 24000 triangles with three slots each. A vertex base cut to 16 bits
  // would become 72000 - 65536 = 6464 and point into part 0.
  EXPECT_EQ(h.PartFirstVertex[4], 72000);  // slot 3 x 24000: beyond 16 bits
  for (int p = 0; p < 5; ++p) {
    const int first = h.PartFirstTriangle[p];
    for (int i = 0; i < h.PartTriangleCount[p]; i += 97) {
      const Triangle& t = loaded->Triangles[first + i];
      ASSERT_EQ(t.VertexBase, static_cast<std::uint32_t>(h.PartFirstVertex[p]));
      for (int c = 0; c < 3; ++c) {
        // Corners count from the start of their part, so the slot is the base plus the corner.
        // Comparing the positions there shows that base and corners still belong together after
        // the load.
        const std::size_t slot = t.VertexBase + static_cast<std::uint32_t>(t.Corners[c]);
        ASSERT_TRUE(test::SameBits(loaded->Vertices[slot], model->Vertices[slot]));
      }
    }
  }
  EXPECT_EQ(SaveToBytes(*loaded), file);
}

// Failed saves: the old file stays byte for byte.
class FailedSave : public testing::Test {
 protected:
  void SetUp() override {
    model_ = MakeModel({{":HB", 40, 60}});
    files_.files["/cars/car.fce"] = old_;
    files_.directories.insert("/cars");
  }
  std::unique_ptr<CarModel> model_;
  // Has to stand before files_, which is built with it: members are initialised in the order of
  // their declaration.
  RecordingMessages messages_;
  MemoryFileSystem files_{messages_};
  // Neither the size nor the contents match what the model would save, so a partly written file
  // cannot pass for the old one.
  std::vector<std::uint8_t> old_ = std::vector<std::uint8_t>(5000, 0x5A);
  Light light_;
};

TEST_F(FailedSave, DiskFullShowsTheSystemErrorAndKeepsTheOldFile) {
  // The new file needs 11120 bytes for its tables alone, so the disk fills up in the middle of the
  // tables, after some of the data have been accepted.
  files_.fail_writes_after["/cars/car.fce"] = 9000;
  EXPECT_FALSE(SaveModelFile(*model_, light_, files_, messages_, "/cars/car.fce"));
  // The message names the file that was asked for, not the temporary one the data went to.
  EXPECT_EQ(messages_.shown,
            std::vector<std::string>{
                "Error: Error:28 (No space left on device) writing '/cars/car.fce'"});
  EXPECT_EQ(files_.files["/cars/car.fce"], old_);
  EXPECT_EQ(files_.files.size(), 1u);  // the temporary file is gone
  // The model is back in memory form and can be saved once there is room again.
  EXPECT_EQ(model_->Header.PartFirstVertex[0], 0);
  files_.fail_writes_after.clear();
  EXPECT_TRUE(SaveModelFile(*model_, light_, files_, messages_, "/cars/car.fce"));
  // A failed save must not alter what a later one writes, so the second try has to give the same
  // bytes as a save to memory.
  EXPECT_EQ(files_.files["/cars/car.fce"], SaveToBytes(*model_));
}

TEST_F(FailedSave, AFolderThatCannotBeWrittenShowsTheSystemErrorAndKeepsTheOldFile) {
  // Here the failure comes before any data are written, unlike with the full disk.
  files_.fail_create.insert("/cars/car.fce");
  EXPECT_FALSE(SaveModelFile(*model_, light_, files_, messages_, "/cars/car.fce"));
  EXPECT_EQ(messages_.shown, std::vector<std::string>{
                                 "Error: Error:13 (Permission denied) writing '/cars/car.fce'"});
  EXPECT_EQ(files_.files["/cars/car.fce"], old_);
  EXPECT_EQ(files_.files.size(), 1u);
}

TEST_F(FailedSave, ASuccessfulSaveReplacesTheFileAndLeavesNoTemporaryFile) {
  EXPECT_TRUE(SaveModelFile(*model_, light_, files_, messages_, "/cars/car.fce"));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(files_.files.size(), 1u);
  // With 60 vertices and 40 triangles, table 12 adds 4 x 60 = 240 bytes and table 13 adds 12 x 40
  // = 480.
  EXPECT_EQ(files_.files["/cars/car.fce"].size(), kHeader + FceCoreTablesSize(60, 40) + 240 + 480);
}

TEST(SaveModel, AFailedWriteStillRestoresTheMemoryForm) {
  auto model = MakeModel({{":HB", 40, 60}, {":OD", 10, 12}});
  const CarModel before = *model;
  RecordingMessages messages;
  MemoryFile file(messages);
  // The write fails within the header, while the model is in file form, so the way back to memory
  // form must be taken on this path as well.
  file.FailWritesAfter(100);
  Light light;
  // Set beforehand, so that the false expected below can only come from the save, which
  // invalidates the intensities even when it fails.
  light.IntensitiesValid = true;
  EXPECT_FALSE(SaveModel(*model, light, file));
  EXPECT_TRUE(file.closed());
  EXPECT_FALSE(light.IntensitiesValid);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: Error:28 (No space left on device)"});
  EXPECT_EQ(model->Header.PartFirstVertex[1], 120);
  // Slot 121 is vertex 1 of part 1. In compact order it is number 61, so it is in its old place
  // only if the slots were spread out again.
  EXPECT_TRUE(test::SameBits(model->Vertices[121], before.Vertices[121]));
  EXPECT_EQ(model->Triangles[41].Corners, before.Triangles[41].Corners);
  EXPECT_TRUE(test::SameBits(model->Header.PartPositions[1], before.Header.PartPositions[1]));
}

}  // namespace
}  // namespace vornelle
