// NFS3 car files: the layout to the byte, the round trips through FCE4 and back, hostile
// headers, and what saving as FCE3 refuses or asks first.
#include "model/fce3_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "archive/archive.h"
#include "model/car_archive.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"
#include "model/text.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

using test::LoadFromBytes;
using test::MakeModel;
using test::PutU32At;
using test::SameBits;
using test::SaveToBytes;
using test::U32At;

// The table offsets in an FCE3 header count from the end of the header, so a table's place in the
// file is this size plus its offset.
constexpr std::size_t kHeader = kFce3HeaderSize;

// Copies the bits with memcpy, as reading a float through an integer pointer is undefined, and
// leaves the byte order to PutU32At.
void PutF32At(std::vector<std::uint8_t>& b, std::size_t at, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32At(b, at, bits);
}

// A two-part FCE3 file written field by field from the layout: part 0 (no name) has 3
// vertices and 1 triangle, part 1 (no name) 4 vertices from vertex 3 and 2 triangles.
// Vertex k is (k, 10 + k, 20 + k) / 2; every normal is (0, 1, 0).
constexpr std::uint32_t kNv = 7, kNt = 3;
// A vertex and a normal take 12 bytes each. With 7 vertices the normals start at 84 and the
// triangles at 168.
constexpr std::size_t kVertexTable = 0, kNormalTable = 12 * kNv, kTriangleTable = 24 * kNv;

std::vector<std::uint8_t> HandMadeFce3() {
  // Per vertex 12 bytes of position, 12 of normal and 56 in three more tables, so 80; per triangle
  // one record of 56. Here that is 560 + 168 = 728 bytes behind the header.
  const std::size_t tables = 80 * kNv + 56 * kNt;
  // The zeros count as data: fields not set below, such as the part names, part 1's y position and
  // the last three tables, are meant to be 0.
  std::vector<std::uint8_t> f(kHeader + tables, 0);
  PutU32At(f, 0x0004, kNt);
  PutU32At(f, 0x0008, kNv);
  PutU32At(f, 0x000C, 1);
  // The last three tables take 32, 12 and 12 bytes per vertex. With 7 vertices and 3 triangles
  // they start at 336, 560 and 644, and the last one ends at 728, exactly the end of the file.
  const std::uint32_t offsets[6] = {kVertexTable,        kNormalTable,        kTriangleTable,
                                    24 * kNv + 56 * kNt, 56 * kNv + 56 * kNt, 68 * kNv + 56 * kNt};
  for (int t = 0; t < 6; ++t) PutU32At(f, 0x0010 + 4 * t, offsets[t]);
  for (int a = 0; a < 3; ++a) PutF32At(f, 0x0028 + 4 * a, 1.0f);
  PutU32At(f, 0x0034, 1);
  PutF32At(f, 0x0038, 0.5f);
  PutF32At(f, 0x003C, 0.25f);
  PutF32At(f, 0x0040, -1.0f);
  std::memcpy(&f[0x0A04], "HWYN900", 7);
  PutU32At(f, 0x00F8, 2);
  PutF32At(f, 0x00FC, 1.0f);
  PutF32At(f, 0x0100, 2.0f);
  PutF32At(f, 0x0104, 3.0f);
  PutF32At(f, 0x0108, -0.75f);  // part 1 at (-0.75, 0, 1.25)
  PutF32At(f, 0x0110, 1.25f);
  // Four arrays of one 32-bit number per part: first vertex, vertex count, first triangle,
  // triangle count. Part 1 starts where part 0 ends, at vertex 3 and triangle 1; the loader
  // refuses parts that are not packed like this.
  PutU32At(f, 0x03FC + 0, 0);
  PutU32At(f, 0x03FC + 4, 3);
  PutU32At(f, 0x04FC + 0, 3);
  PutU32At(f, 0x04FC + 4, 4);
  PutU32At(f, 0x05FC + 0, 0);
  PutU32At(f, 0x05FC + 4, 1);
  PutU32At(f, 0x06FC + 0, 1);
  PutU32At(f, 0x06FC + 4, 2);
  // 300 and -5 don't fit the byte a colour component has in memory. The loader has to clamp them
  // to 255 and 0, as a plain conversion would wrap to 44 and 251.
  const std::int32_t primary[2][4] = {{10, 300, -5, 0}, {1, 2, 3, 4}};
  const std::int32_t secondary[2][4] = {{20, 30, 40, 50}, {5, 6, 7, 8}};
  PutU32At(f, 0x07FC, 2);
  PutU32At(f, 0x0900, 2);
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 4; ++k) {
      PutU32At(f, 0x0800 + 16 * c + 4 * k, static_cast<std::uint32_t>(primary[c][k]));
      PutU32At(f, 0x0904 + 16 * c + 4 * k, static_cast<std::uint32_t>(secondary[c][k]));
    }
  for (std::uint32_t k = 0; k < kNv; ++k) {
    for (int a = 0; a < 3; ++a)
      PutF32At(f, kHeader + kVertexTable + 12 * k + 4 * a,
               (10.0f * static_cast<float>(a) + static_cast<float>(k)) / 2.0f);
    PutF32At(f, kHeader + kNormalTable + 12 * k + 4, 1.0f);
  }
  const struct {
    std::int32_t corners[3];
    std::uint32_t flags;
  } triangles[kNt] = {{{0, 1, 2}, 0x13}, {{0, 1, 2}, 0x4}, {{0, 2, 3}, 0x8}};
  // Corners count from the first vertex of the triangle's part, so {0, 2, 3} in part 1 means
  // vertices 3, 5 and 6 of the file. In a record the corners start at byte 4, the flags at 28, U
  // at 32 and V at 44. Adding t to U makes the triangles tell apart.
  for (std::uint32_t t = 0; t < kNt; ++t) {
    const std::size_t at = kHeader + kTriangleTable + 56 * t;
    for (int c = 0; c < 3; ++c) {
      PutU32At(f, at + 4 + 4 * c, static_cast<std::uint32_t>(triangles[t].corners[c]));
      PutF32At(f, at + 32 + 4 * c, 0.1f * static_cast<float>(c + 1) + static_cast<float>(t));
      PutF32At(f, at + 44 + 4 * c, 0.5f + 0.1f * static_cast<float>(c));
    }
    PutU32At(f, at + 28, triangles[t].flags);
  }
  return f;
}

// The bytes SaveFce3 writes for `model`.
std::vector<std::uint8_t> SaveFce3Bytes(CarModel& model) {
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  // EXPECT and not ASSERT, because an ASSERT returns without a value and would not compile in a
  // function that returns the bytes.
  EXPECT_TRUE(SaveFce3(model, light, file));
  EXPECT_TRUE(file.closed());
  return file.bytes();
}

// Tells a refused load from one that only reports something: refusals share the words searched
// for, while the reason around them differs.
bool HasRefusal(const RecordingMessages& m) {
  for (const auto& s : m.shown)
    if (s.find("can't be loaded") != std::string::npos) return true;
  return false;
}

std::string Name(const CarModel& m, int p) { return NameText(m.Header.PartNames[p]); }

// Gives the first part of that name, or -1, which is no valid index into the part arrays.
int PartNamed(const CarModel& m, const std::string& name) {
  for (int p = 0; p < m.PartCount(); ++p)
    if (Name(m, p) == name) return p;
  return -1;
}

// A car of role parts in an order of its own, with what FCE3 holds set apart from the rest.
std::unique_ptr<CarModel> RoleCar() {
  // The order is deliberately not that of FCE3, where :HB has place 0, :HRFW place 2 and :LB place
  // 10, so a save has to move geometry and can't just copy the parts through.
  auto model = MakeModel({{":HRFW", 12, 14}, {":HB", 30, 40}, {":LB", 8, 10}});
  FceHeader& h = model->Header;
  h.DummyCount = 2;
  std::strcpy(h.DummyNames[0].data(), "HWYN900");
  std::strcpy(h.DummyNames[1].data(), ":SMOKE");
  h.DummyPositions[0] = {0.5f, 0.6f, -2.0f};
  h.DummyPositions[1] = {-0.5f, 0.2f, 2.2f};
  h.ColorCount = 3;
  for (int c = 0; c < 3; ++c) {
    h.PrimaryColors[c] = {static_cast<std::uint8_t>(10 * c), 200, 150, 0};
    h.SecondaryColors[c] = {static_cast<std::uint8_t>(5 * c), 20, 30, 0};
    // Differ from the secondary and primary colours, so they can't survive FCE3, which has only
    // two colour tables.
    h.InteriorColors[c] = {1, 2, 3, 0};
    h.DriverColors[c] = {4, 5, 6, 0};
  }
  return model;
}

// [SECTION] Reading ----------------------------------------------------------------------------

TEST(LoadFce3, ReadsEveryFieldFromItsPlaceInTheLayout) {
  CarModel model;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, HandMadeFce3()));
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
  EXPECT_EQ(model.SourceFormat, FceFormat::Fce3);
  const FceHeader& h = model.Header;
  ASSERT_EQ(model.PartCount(), 2);
  EXPECT_EQ(Name(model, 0), ":HB");
  EXPECT_EQ(Name(model, 1), ":HLFW");
  EXPECT_EQ(h.TriangleCount, kNt);
  EXPECT_EQ(h.VertexCount, kNv);
  EXPECT_EQ(h.PartFirstTriangle[1], 1);
  // In the file part 1 also starts at vertex 3, and here the two agree only because part 0 uses
  // all three slots of its one triangle.
  EXPECT_EQ(h.PartFirstVertex[1], 3);  // memory slots: three per triangle
  EXPECT_EQ(h.PartVertexCount[1], 4);
  // Loading mirrors z, so 3 in the file becomes -3. Positions, vertices, normals and dummies are
  // turned alike, which keeps them together.
  EXPECT_TRUE(SameBits(h.PartPositions[0], {1.0f, 2.0f, -3.0f}));  // memory orientation
  EXPECT_TRUE(SameBits(h.PartPositions[1], {-0.75f, 0.0f, -1.25f}));
  // Part 1's first vertex is vertex 3 of the file.
  EXPECT_TRUE(SameBits(model.Vertices[3], {1.5f, 6.5f, -11.5f}));
  // The file's z of 0 becomes -0 when negated, and SameBits tells the two apart, so the expected
  // value needs its minus sign.
  EXPECT_TRUE(SameBits(model.Normals[3], {0.0f, 1.0f, -0.0f}));
  // FCE3 has no damaged shape and no animation flags. The loader fills in the undamaged shape and
  // zeros, so the car looks the same in either state.
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < h.PartVertexCount[p]; ++i) {
      const std::size_t s = static_cast<std::size_t>(h.PartFirstVertex[p] + i);
      EXPECT_TRUE(SameBits(model.DamagedVertices[s], model.Vertices[s]));
      EXPECT_TRUE(SameBits(model.DamagedNormals[s], model.Normals[s]));
      EXPECT_EQ(model.VertexAnimFlags[s], 0);
    }
  const Triangle& t0 = model.Triangles[0];
  // The mirror turns the winding round, so corners 1 and 2 change places. That is why U[1] below
  // is the file's third U, 0.1 * 3 = 0.3, and V[2] comes from the file's second V.
  EXPECT_EQ(t0.Corners, (std::array<std::int32_t, 3>{0, 2, 1}));
  EXPECT_EQ(t0.Flags, 0x3u);  // bit 4 has no meaning in FCE3
  EXPECT_FLOAT_EQ(t0.U[1], 0.3f);
  EXPECT_FLOAT_EQ(t0.V[2], 0.4f);  // the file's 0.6 upside down: FCE3 keeps V as 1 - V
  EXPECT_EQ(model.Triangles[2].Corners, (std::array<std::int32_t, 3>{0, 3, 2}));
  // The base is the part's first slot; added to the corners it gives {3, 6, 5}, the places in the
  // model's vertex array.
  EXPECT_EQ(model.Triangles[2].VertexBase, 3u);
  EXPECT_EQ(model.Triangles[2].Flags, 0x8u);
  EXPECT_EQ(h.DummyCount, 1u);
  EXPECT_EQ(NameText(h.DummyNames[0]), "HWYN900");
  EXPECT_TRUE(SameBits(h.DummyPositions[0], {0.5f, 0.25f, 1.0f}));
  // Primary fills primary and driver, secondary fills secondary and interior; clamped.
  EXPECT_EQ(h.ColorCount, 2u);
  for (const auto* table : {&h.PrimaryColors, &h.DriverColors}) {
    EXPECT_EQ((*table)[0].hue, 10);
    EXPECT_EQ((*table)[0].saturation, 255);
    EXPECT_EQ((*table)[0].brightness, 0);
    EXPECT_EQ((*table)[1].transparency, 4);
  }
  for (const auto* table : {&h.SecondaryColors, &h.InteriorColors}) {
    EXPECT_EQ((*table)[0].brightness, 40);
    EXPECT_EQ((*table)[1].hue, 5);
  }
  EXPECT_FALSE(h.HasVrnlMarker());
  EXPECT_EQ(model.GroupCount[1], 1);
  // After loading, the first part is the current one, and both high-detail parts are shown.
  EXPECT_EQ(model.PartFlags[0], kPartShown | kPartCurrent);
  EXPECT_EQ(model.PartFlags[1], kPartShown);
}

TEST(LoadFce3, ANamedPartKeepsItsNameAndAMediumOneStartsHidden) {
  auto file = HandMadeFce3();
  // This name is none of the FCE3 roles, yet it is kept. Only an empty name is replaced by that of
  // the part's place, as the test above has it with :HB. In the same way :MRFW stays although it
  // lies in place 1.
  std::memcpy(&file[0x0E04], "body", 4);
  std::memcpy(&file[0x0E04 + 64], ":MRFW", 5);
  CarModel model;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, file));
  EXPECT_EQ(Name(model, 0), "body");
  EXPECT_EQ(Name(model, 1), ":MRFW");
  EXPECT_EQ(model.PartFlags[1], 0u);
}

TEST(LoadFce3, TotalsAboveThePartsGiveTheDamagedBoxesAndKeepOnlyThePartsGeometry) {
  auto file = HandMadeFce3();
  // The parts still add up to 7 vertices and 3 triangles, so the totals are each one too high.
  // That is reported but not fatal, and the loaded header gets the sums of the parts instead.
  PutU32At(file, 0x0004, kNt + 1);
  PutU32At(file, 0x0008, kNv + 1);
  // Room for the longer tables. Zeros there would make the file fit the FCE4 layout too (no
  // parts, 8 triangles of corners 0), and then FCE4 wins; 0xFF corners do not fit it.
  file.resize(file.size() + 200, 0xFF);
  CarModel model;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, file));
  EXPECT_EQ(model.SourceFormat, FceFormat::Fce3);
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_NE(messages.shown[0].find("Invalid number of vertices"), std::string::npos);
  EXPECT_NE(messages.shown[1].find("Invalid number of triangles"), std::string::npos);
  EXPECT_EQ(model.Header.TriangleCount, kNt);
  EXPECT_EQ(model.TriangleCapacity, kNt);
}

// Files that open as FCE4 open as FCE4 whether or not they carry the version word.
TEST(LoadFce3, EveryFce4FileOpensAsBeforeEvenWithoutItsVersionWord) {
  // Adds the files of the fuzz corpus, apart from those named fce3. The directory order is not
  // fixed, but no check depends on it.
  std::vector<std::string> files = {"samples/demo.fce"};
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VORNELLE_SOURCE_DIR) +
                                                               "/fuzz/corpus/load_model")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("fce3", 0) != 0) files.push_back("fuzz/corpus/load_model/" + name);
  }
  // Guards against an empty corpus folder, with which the loop would pass after hardly testing
  // anything.
  ASSERT_GE(files.size(), 5u);
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const auto bytes = test::ReadRepoFile(path);
    CarModel plain, unversioned;
    RecordingMessages plainBoxes, unversionedBoxes;
    const bool loaded = LoadFromBytes(plain, plainBoxes, bytes);
    // Clears the version word only; files shorter than a word are taken as they are. Result,
    // messages and format must not change, so the format is chosen by what fits and not by this
    // word.
    auto changed = bytes;
    if (changed.size() >= 4) PutU32At(changed, 0, 0);
    EXPECT_EQ(LoadFromBytes(unversioned, unversionedBoxes, changed), loaded);
    EXPECT_EQ(unversionedBoxes.shown, plainBoxes.shown);
    // For a file that is refused the same way twice there is no model to compare.
    if (!loaded) continue;
    EXPECT_EQ(plain.SourceFormat, FceFormat::Fce4);
    EXPECT_EQ(unversioned.SourceFormat, FceFormat::Fce4);
    // The two inputs differed in their version word, yet the saved files are equal, so a save
    // doesn't pass on the word it read.
    EXPECT_EQ(SaveToBytes(unversioned), SaveToBytes(plain));
  }
}

// The same raised totals as in the test with the damaged boxes, but with zeros as filler. FCE4
// takes its triangle count from 0x0008, here 8, and zero corners suit it. That this file opens as
// FCE4 fixes the order of preference.
TEST(LoadFce3, AFileThatFitsBothLayoutsOpensAsFce4) {
  auto file = HandMadeFce3();
  PutU32At(file, 0x0004, kNt + 1);
  PutU32At(file, 0x0008, kNv + 1);
  file.resize(file.size() + 200, 0);
  CarModel model;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, file));
  EXPECT_EQ(model.SourceFormat, FceFormat::Fce4);
  EXPECT_EQ(model.PartCount(), 0);  // FCE4 reads the part count where FCE3 has a position
}

TEST(LoadFce3, AnFce3FileThatFce4ReadsOnlyWithDamageBoxesOpensAsFce3) {
  // One part of 12 vertices and 4 triangles, every coordinate 0: FCE4 finds its header totals
  // wrong for a car of no parts; FCE3 reads it without a word.
  constexpr std::uint32_t nv = 12, nt = 4;
  // 80 * 12 + 56 * 4 = 1184 bytes behind the header, exactly what the tables need, so nothing is
  // left over for either reading.
  std::vector<std::uint8_t> file(kHeader + 80 * nv + 56 * nt, 0);
  PutU32At(file, 0x0004, nt);
  PutU32At(file, 0x0008, nv);
  PutU32At(file, 0x000C, 1);  // as every FCE3 file has it
  // The same layout as in HandMadeFce3. With 12 vertices and 4 triangles the tables start at 0,
  // 144, 288, 512, 896 and 1040.
  const std::uint32_t offsets[6] = {
      0, 12 * nv, 24 * nv, 24 * nv + 56 * nt, 56 * nv + 56 * nt, 68 * nv + 56 * nt};
  for (int t = 0; t < 6; ++t) PutU32At(file, 0x0010 + 4 * t, offsets[t]);
  PutU32At(file, 0x00F8, 1);
  PutU32At(file, 0x04FC, nv);
  PutU32At(file, 0x06FC, nt);
  std::memcpy(&file[0x0E04], ":HB", 3);
  CarModel model;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, file));
  EXPECT_TRUE(messages.shown.empty()) << messages.shown[0];
  EXPECT_EQ(model.SourceFormat, FceFormat::Fce3);
  ASSERT_EQ(model.PartCount(), 1);
  EXPECT_EQ(Name(model, 0), ":HB");
  EXPECT_EQ(model.Header.PartVertexCount[0], 12);
  EXPECT_EQ(model.Header.PartTriangleCount[0], 4);
  // Saved in the format it came from, it is the same file again.
  Light light;
  MemoryFile out(messages);
  ASSERT_TRUE(SaveFce3(model, light, out));
  // Has to come before std::mismatch, which takes no end for its second range and would read past
  // a shorter output.
  ASSERT_EQ(out.bytes().size(), file.size());
  const auto differ = std::mismatch(file.begin(), file.end(), out.bytes().begin());
  EXPECT_EQ(differ.first, file.end())
      << "first difference at 0x" << std::hex << (differ.first - file.begin());
}

TEST(LoadFce3, TheCarOfAnArchiveMayBeAnNfs3Car) {
  const auto car = test::ReadRepoFile("samples/demo3.fce");
  std::vector<std::uint8_t> archive;
  std::string fault;
  // The archive is built in memory around the sample car, so the test needs no archive file of its
  // own.
  ASSERT_TRUE(WriteArchive({{"car.fce", car.data(), car.size()}}, archive, fault)) << fault;
  RecordingMessages messages;
  MemoryFileSystem files(messages);
  files.files["/cars/car.viv"] = archive;
  LoadedArchive loaded;
  ASSERT_TRUE(ReadCarArchive(files, messages, "/cars/car.viv", loaded));
  // The entry is picked from the listing, as for an archive opened without naming a car. A
  // negative number means that none was found and must not be used as an index.
  const int entry = DefaultModelEntry(loaded.listing);
  ASSERT_GE(entry, 0);
  CarModel model;
  Light light;
  ASSERT_TRUE(LoadModelEntry(model, light, messages, loaded, entry, false));
  EXPECT_EQ(model.SourceFormat, FceFormat::Fce3);
  EXPECT_EQ(model.PartCount(), 11);
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
  // Saved back into the archive, it stays an NFS3 car, byte for byte.
  ASSERT_TRUE(SaveModelIntoArchive(model, light, files, messages, "/cars/car.viv", "car.fce",
                                   "/cars/a.viv"));
  // Compares the whole archive, not just the car, so its listing has to come out the same as well.
  // The result goes to another path, which keeps the source there to compare with.
  EXPECT_EQ(files.files["/cars/a.viv"], archive);
}

// [SECTION] Round trips --------------------------------------------------------------------------

TEST(Fce3RoundTrip, Fce3ThroughTheEditorAndFce4KeepsPartsPositionsTrianglesAndDummies) {
  CarModel fce3;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(fce3, messages, HandMadeFce3()));
  CarModel fce4;
  // Saves the FCE3 car as FCE4 in memory and reads it again. What is compared below has thus
  // passed both readers and the FCE4 writer.
  ASSERT_TRUE(LoadFromBytes(fce4, messages, SaveToBytes(fce3)));
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
  EXPECT_EQ(fce4.SourceFormat, FceFormat::Fce4);
  const FceHeader &a = fce3.Header, &b = fce4.Header;
  ASSERT_EQ(fce4.PartCount(), fce3.PartCount());
  for (int p = 0; p < fce3.PartCount(); ++p) {
    EXPECT_EQ(Name(fce4, p), Name(fce3, p));
    EXPECT_TRUE(SameBits(b.PartPositions[p], a.PartPositions[p]));
    ASSERT_EQ(b.PartTriangleCount[p], a.PartTriangleCount[p]);
    ASSERT_EQ(b.PartVertexCount[p], a.PartVertexCount[p]);
    // Each side uses its own PartFirstVertex, so the check holds even if the two models placed
    // their parts in different slots.
    for (int i = 0; i < a.PartVertexCount[p]; ++i)
      EXPECT_TRUE(SameBits(fce4.Vertices[b.PartFirstVertex[p] + i],
                           fce3.Vertices[a.PartFirstVertex[p] + i]));
  }
  for (std::uint32_t t = 0; t < a.TriangleCount; ++t) {
    const Triangle &x = fce3.Triangles[t], &y = fce4.Triangles[t];
    EXPECT_EQ(y.Corners, x.Corners);
    EXPECT_EQ(y.Flags, x.Flags);
    EXPECT_EQ(y.U, x.U);
    EXPECT_EQ(y.V, x.V);
  }
  EXPECT_EQ(b.DummyCount, a.DummyCount);
  EXPECT_EQ(b.DummyNames, a.DummyNames);
  EXPECT_TRUE(SameBits(b.DummyPositions[0], a.DummyPositions[0]));
}

TEST(Fce3RoundTrip, Fce4ThroughFce3AndBackKeepsWhatFce3Holds) {
  auto original = RoleCar();
  CarModel fce3, back;
  RecordingMessages messages;
  // Two steps: RoleCar is written as FCE3 and read, then that model is written as FCE4 and read
  // into back. Differences below can come from either writer.
  ASSERT_TRUE(LoadFromBytes(fce3, messages, SaveFce3Bytes(*original)));
  ASSERT_TRUE(LoadFromBytes(back, messages, SaveToBytes(fce3)));
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
  // :HB, :HLFW, :HRFW, ... :LB: eleven places, the free ones empty parts of their role.
  ASSERT_EQ(back.PartCount(), 11);
  for (int r = 0; r < 11; ++r) EXPECT_EQ(Name(back, r), Fce3RoleName(r));
  const FceHeader &a = original->Header, &b = back.Header;
  for (int p = 0; p < original->PartCount(); ++p) {
    SCOPED_TRACE(Name(*original, p));
    // The parts are matched by name, since the trip sorts them into FCE3 places: :HRFW goes from
    // index 0 to 2, :HB from 1 to 0 and :LB from 2 to 10.
    const int q = PartNamed(back, Name(*original, p));
    ASSERT_GE(q, 0);
    EXPECT_TRUE(SameBits(b.PartPositions[q], a.PartPositions[p]));
    ASSERT_EQ(b.PartVertexCount[q], a.PartVertexCount[p]);
    ASSERT_EQ(b.PartTriangleCount[q], a.PartTriangleCount[p]);
    for (int i = 0; i < a.PartVertexCount[p]; ++i)
      EXPECT_TRUE(SameBits(back.Vertices[b.PartFirstVertex[q] + i],
                           original->Vertices[a.PartFirstVertex[p] + i]));
    for (int i = 0; i < a.PartTriangleCount[p]; ++i) {
      const Triangle& x = original->Triangles[a.PartFirstTriangle[p] + i];
      const Triangle& y = back.Triangles[b.PartFirstTriangle[q] + i];
      EXPECT_EQ(y.Corners, x.Corners);
      // FCE3 has a meaning only for the low four flag bits; the higher ones are dropped on the
      // way.
      EXPECT_EQ(y.Flags, x.Flags & 0xFu);
      EXPECT_EQ(y.U, x.U);
      // FCE3 holds 1 - V: exact from V = 0.5 up, where 1 - V is a float itself; below, the
      // file's 1 - V has the precision of numbers near 1, half of 2^-24 at most away.
      for (int c = 0; c < 3; ++c) {
        if (x.V[c] >= 0.5f)
          EXPECT_EQ(y.V[c], x.V[c]) << i << " " << c;
        else
          EXPECT_NEAR(y.V[c], x.V[c], std::ldexp(1.0, -25)) << i << " " << c;
      }
    }
  }
  // These roles were not in the original. They come back because the file must fill the places
  // below :LB, and they must not have picked up any geometry.
  for (const char* empty : {":HLFW", ":HLRW", ":MB", ":MLRW"})
    EXPECT_EQ(b.PartTriangleCount[PartNamed(back, empty)], 0) << empty;
  EXPECT_EQ(b.DummyCount, 2u);
  EXPECT_EQ(b.DummyNames, a.DummyNames);
  for (int d = 0; d < 2; ++d) EXPECT_TRUE(SameBits(b.DummyPositions[d], a.DummyPositions[d]));
  EXPECT_EQ(b.ColorCount, 3u);
  // Interior and driver colours are left out on purpose: after FCE3 they are copies of the
  // secondary and primary ones.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(b.PrimaryColors[c].hue, a.PrimaryColors[c].hue);
    EXPECT_EQ(b.SecondaryColors[c].hue, a.SecondaryColors[c].hue);
    EXPECT_EQ(b.SecondaryColors[c].brightness, 30);
  }
}

TEST(Fce3RoundTrip, AnFce3FileOfOurWriterReadsAndWritesToTheSameBytes) {
  auto original = RoleCar();
  // The first save loses what FCE3 can't hold. The comparison therefore starts from its output,
  // where nothing more can be lost.
  const auto first = SaveFce3Bytes(*original);
  CarModel model;
  RecordingMessages messages;
  ASSERT_TRUE(LoadFromBytes(model, messages, first));
  const auto second = SaveFce3Bytes(model);
  EXPECT_EQ(second, first);
  // The sample too, and through SaveModelFile, which keeps the format it came from.
  const auto sample = test::ReadRepoFile("samples/demo3.fce");
  ASSERT_TRUE(LoadFromBytes(model, messages, sample));
  MemoryFileSystem files(messages);
  Light light;
  // No format is passed, so the file is written in the model's SourceFormat, which loading the
  // sample set to FCE3.
  ASSERT_TRUE(SaveModelFile(model, light, files, messages, "/again.fce"));
  EXPECT_EQ(files.files["/again.fce"], sample);
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
}

TEST(SaveFce3, WritesTheHeaderAndTablesOfTheLayout) {
  auto model = RoleCar();
  const auto f = SaveFce3Bytes(*model);
  // The file holds only used vertices. The model has three slots per triangle, 150 for these 50
  // triangles, and the unused 86 must not be written.
  const std::uint32_t nv = 64, nt = 50;  // 14 + 40 + 10 vertices, 12 + 30 + 8 triangles
  ASSERT_EQ(f.size(), kHeader + 80 * nv + 56 * nt);
  EXPECT_EQ(U32At(f, 0x0000), 0u);
  EXPECT_EQ(U32At(f, 0x0004), nt);
  EXPECT_EQ(U32At(f, 0x0008), nv);
  EXPECT_EQ(U32At(f, 0x000C), 1u);
  const std::uint32_t offsets[6] = {
      0, 12 * nv, 24 * nv, 24 * nv + 56 * nt, 56 * nv + 56 * nt, 68 * nv + 56 * nt};
  for (int t = 0; t < 6; ++t) EXPECT_EQ(U32At(f, 0x0010 + 4 * t), offsets[t]) << t;
  // Three parts but eleven places: :LB belongs in the last one, place 10, and the places between
  // are written as empty parts.
  EXPECT_EQ(U32At(f, 0x00F8), 11u);
  // Places 0 (:HB, 40 vertices), 2 (:HRFW, 14) and 10 (:LB, 10); the others empty.
  EXPECT_EQ(U32At(f, 0x04FC + 0), 40u);
  EXPECT_EQ(U32At(f, 0x04FC + 4), 0u);
  EXPECT_EQ(U32At(f, 0x04FC + 8), 14u);
  // Numbers are 4 bytes each, so + 8 is place 2 and + 40 is place 10. :HRFW starts behind the 40
  // vertices of :HB and :LB behind 40 + 14 = 54; its first triangle is 30 + 12 = 42.
  EXPECT_EQ(U32At(f, 0x03FC + 8), 40u);
  EXPECT_EQ(U32At(f, 0x03FC + 40), 54u);
  EXPECT_EQ(U32At(f, 0x05FC + 40), 42u);
  EXPECT_EQ(U32At(f, 0x06FC + 40), 8u);
  // Place 6 has no geometry, but it still carries the name of its role.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[0x0E04 + 64 * 6])), ":MRFW");
  EXPECT_EQ(U32At(f, 0x07FC), 3u);
  EXPECT_EQ(U32At(f, 0x0900), 3u);
  EXPECT_EQ(U32At(f, 0x0800 + 16 * 2), 20u);  // primary 2's hue
  EXPECT_EQ(U32At(f, 0x0904 + 16 * 2 + 8), 30u);
  EXPECT_EQ(U32At(f, 0x0034), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[0x0A04 + 64])), ":SMOKE");
  for (std::uint32_t t = 0; t < nt; ++t)
    EXPECT_EQ(U32At(f, kHeader + 24 * nv + 56 * t + 28) & ~0xFu, 0u);
  // Everything behind the triangle table belongs to the three remaining tables, which the writer
  // leaves at 0. ASSERT stops at the first wrong byte instead of reporting thousands.
  for (std::size_t i = kHeader + 24 * nv + 56 * nt; i < f.size(); ++i) ASSERT_EQ(f[i], 0) << i;
  // The part names end here: 64 names of 64 bytes from 0x0E04 reach to 0x1E04. The rest of the
  // header must be zero.
  for (std::size_t i = 0x1E04; i < kHeader; ++i) ASSERT_EQ(f[i], 0) << i;
  // The model stays as it was apart from what a save recomputes.
  EXPECT_EQ(Name(*model, 0), ":HRFW");
  // The reordering was done for the file only: :HB is still the second part and starts at slot 3 *
  // 12 = 36.
  EXPECT_EQ(model->Header.PartFirstVertex[1], 36);
}

// [SECTION] Hostile files ----------------------------------------------------------------------

struct HostileFce3 {
  // Becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  const char* reason;  // part of the message
  // A plain function pointer is enough, since the lambdas below capture nothing. Each spoils one
  // spot of an otherwise valid HandMadeFce3 file.
  void (*change)(std::vector<std::uint8_t>&);
};

class HostileFce3Header : public testing::TestWithParam<HostileFce3> {};

TEST_P(HostileFce3Header, IsRefusedWithAMessageAndLeavesNoModel) {
  auto file = HandMadeFce3();
  GetParam().change(file);
  // The model already holds a part, so the empty state checked below must come from the refused
  // load: the old car is not kept.
  auto model = MakeModel({{":OLD", 5, 5}});
  RecordingMessages messages;
  EXPECT_FALSE(LoadFromBytes(*model, messages, file));
  // Exactly one message, so the loader stops at the first fault and doesn't go on to complain
  // about what follows from it.
  ASSERT_EQ(messages.shown.size(), 1u) << testing::PrintToString(messages.shown);
  EXPECT_TRUE(HasRefusal(messages));
  EXPECT_NE(messages.shown[0].find(GetParam().reason), std::string::npos) << messages.shown[0];
  EXPECT_FALSE(model->ModelLoaded);
  EXPECT_EQ(model->PartCount(), 0);
  EXPECT_TRUE(model->Vertices.empty());
}

// Most values sit just past a limit. Part 1 moved to vertex 4 would end at 4 + 4 = 8 of 7
// vertices; part 0 with one triangle may have 3 vertices, not 4; its corners run from 0 to 2, so 3
// is out, as is 4 in part 1. The large values, 0x80000000 and 0xFFFFFFFF, turn negative as signed
// numbers or overflow when multiplied by a record size. 0x7FC00000 and 0xFFC00000 are NaN,
// 0x7F800000 is infinity.
INSTANTIATE_TEST_SUITE_P(
    Faults, HostileFce3Header,
    testing::Values(
        HostileFce3{"PartCount65", "parts\nin header", [](auto& f) { PutU32At(f, 0x00F8, 65); }},
        HostileFce3{"PartCountHuge", "parts\nin header",
                    [](auto& f) { PutU32At(f, 0x00F8, 0xFFFFFFFFu); }},
        HostileFce3{"DummyCount17", "dummies", [](auto& f) { PutU32At(f, 0x0034, 17); }},
        HostileFce3{"PrimaryColors17", "colors", [](auto& f) { PutU32At(f, 0x07FC, 17); }},
        HostileFce3{"SecondaryColors17", "colors", [](auto& f) { PutU32At(f, 0x0900, 17); }},
        HostileFce3{"VertexTableBeyondTheFile", "beyond",
                    [](auto& f) { PutU32At(f, 0x0010, 0x7FFFFFF0u); }},
        HostileFce3{"TriangleTableBeyondTheFile", "beyond",
                    [](auto& f) { PutU32At(f, 0x0018, static_cast<std::uint32_t>(f.size())); }},
        HostileFce3{"ReservedTableBeyondTheFile", "beyond",
                    [](auto& f) { PutU32At(f, 0x0024, 0xFFFFFFFFu); }},
        HostileFce3{"TablesCutShort", "beyond", [](auto& f) { f.resize(f.size() - 1); }},
        HostileFce3{"TrianglesTwoToTheThirtyOne", "triangles\nin header)",
                    [](auto& f) { PutU32At(f, 0x0004, 0x80000000u); }},
        HostileFce3{"PartVerticesOutsideTheTable", "part ranges",
                    [](auto& f) { PutU32At(f, 0x03FC + 4, 4); }},
        HostileFce3{"NegativeFirstVertex", "part ranges",
                    [](auto& f) { PutU32At(f, 0x03FC + 4, 0xFFFFFFFFu); }},
        HostileFce3{"PartsNotPacked", "part ranges", [](auto& f) { PutU32At(f, 0x05FC + 4, 2); }},
        HostileFce3{"MoreThanThreeVerticesPerTriangle", "three per triangle",
                    [](auto& f) { PutU32At(f, 0x04FC, 4); }},
        HostileFce3{"CornerOutsideItsPart", "vertex index",
                    [](auto& f) { PutU32At(f, kHeader + kTriangleTable + 4 + 8, 3); }},
        HostileFce3{"CornerOfTheSecondPartOutsideIt", "vertex index",
                    [](auto& f) { PutU32At(f, kHeader + kTriangleTable + 56 * 2 + 4, 4); }},
        HostileFce3{"NegativeCorner", "vertex index",
                    [](auto& f) { PutU32At(f, kHeader + kTriangleTable + 56 + 8, 0xFFFFFFFFu); }},
        HostileFce3{"NotANumberInAVertex", "number\nin vertex",
                    [](auto& f) { PutU32At(f, kHeader + kVertexTable + 12 * 5, 0x7FC00000u); }},
        HostileFce3{"InfinityInANormal", "number\nin vertex",
                    [](auto& f) { PutU32At(f, kHeader + kNormalTable + 4, 0x7F800000u); }},
        HostileFce3{"NotANumberInATextureCoordinate", "number\nin triangle",
                    [](auto& f) { PutU32At(f, kHeader + kTriangleTable + 40, 0xFFC00000u); }},
        HostileFce3{"NotANumberInAPartPosition", "number\nin header",
                    [](auto& f) { PutU32At(f, 0x00FC, 0x7FC00000u); }}),
    [](const testing::TestParamInfo<HostileFce3>& p) { return std::string(p.param.name); });

TEST(LoadFce3, EveryTruncatedPrefixIsRefusedWithAMessage) {
  const auto file = HandMadeFce3();
  // The same model serves for each length, so a refused load must leave it fit for the next one.
  auto model = std::make_unique<CarModel>();
  // Starts with the empty file and ends one byte short. The last table reaches to the end of the
  // file, so even that single byte must be missed.
  for (std::size_t n = 0; n < file.size(); ++n) {
    RecordingMessages messages;
    ASSERT_FALSE(
        LoadFromBytes(*model, messages, std::vector<std::uint8_t>(file.begin(), file.begin() + n)))
        << n;
    ASSERT_FALSE(messages.shown.empty()) << n;
    ASSERT_FALSE(model->ModelLoaded);
  }
}

TEST(LoadFce3, TheBytesEntryReadsWhatTheFileEntryReads) {
  const auto file = HandMadeFce3();
  CarModel fromBytes, fromFile;
  RecordingMessages messages;
  // Calls the FCE3 reader directly on the bytes, without the choice between the two formats that
  // LoadFromBytes goes through.
  ASSERT_TRUE(LoadFce3(fromBytes, messages, file.data(), file.size()));
  ASSERT_TRUE(LoadFromBytes(fromFile, messages, file));
  EXPECT_EQ(SaveFce3Bytes(fromBytes), SaveFce3Bytes(fromFile));
  // A file image with more behind its last table reads the same.
  auto longer = file;
  // The extra bytes are not zero, so if they leaked into a table the saved bytes would differ. The
  // model is loaded a second time here and has to drop its earlier contents.
  longer.resize(file.size() + 100, 0xAB);
  ASSERT_TRUE(LoadFce3(fromBytes, messages, longer.data(), longer.size()));
  EXPECT_EQ(SaveFce3Bytes(fromBytes), SaveFce3Bytes(fromFile));
}

// [SECTION] Saving as FCE3 -----------------------------------------------------------------------

TEST(ConfirmFce3Save, PartsWithoutAPlaceRefuseTheSaveAndAreListed) {
  // :OD and :HS have no place in FCE3. The second :HB has one by name, but the first part already
  // took it, so it is listed as well.
  auto model = MakeModel({{":HB", 4, 6}, {":OD", 4, 6}, {":HS", 4, 6}, {":HB", 4, 6}});
  RecordingMessages messages;
  MemoryFileSystem files(messages);
  Light light;
  EXPECT_FALSE(SaveModelFile(*model, light, files, messages, "/car.fce", FceFormat::Fce3));
  ASSERT_EQ(messages.shown.size(), 1u);
  const std::string& text = messages.shown[0];
  EXPECT_EQ(text.rfind("Error: ", 0), 0u) << text;
  for (const char* listed : {":OD", ":HS", "  :HB\n"})
    EXPECT_NE(text.find(listed), std::string::npos) << listed << " in " << text;
  EXPECT_TRUE(files.files.empty());
  // A refused save must not switch the format, or the next plain save would try FCE3 again.
  EXPECT_EQ(model->SourceFormat, FceFormat::Fce4);
}

// What the car holds beyond FCE3 and the line the question gives it.
struct Unholdable {
  const char* line;
  void (*change)(CarModel&);
};

class Fce3Question : public testing::TestWithParam<Unholdable> {};

// A role car holding nothing FCE3 cannot.
std::unique_ptr<CarModel> PlainRoleCar() {
  // Undoes, one by one, what the fixture puts in beyond FCE3. A test can then add a single thing
  // back and knows that the question is about that alone.
  auto model = MakeModel({{":HB", 10, 12}, {":HLFW", 6, 8}});
  for (int p = 0; p < model->PartCount(); ++p) {
    model->GroupCount[p] = 1;
    const std::size_t slot = static_cast<std::size_t>(model->FirstSlot(p));
    for (int i = 0; i < model->Header.PartVertexCount[p]; ++i) {
      model->DamagedVertices[slot + i] = model->Vertices[slot + i];
      model->VertexAnimFlags[slot + i] = 0;
    }
  }
  for (Triangle& t : model->Triangles) {
    t.SmoothingWord = 0;
    t.Flags &= 0xF;
  }
  model->Triangles[0].Marks |= kMarkSelected;  // the editor's mark is no data
  model->Header.ColorCount = 1;
  // Equal pairs are what an FCE3 file gives on loading, so writing one colour of each pair loses
  // nothing.
  model->Header.InteriorColors[0] = model->Header.SecondaryColors[0] = {1, 2, 3, 4};
  model->Header.DriverColors[0] = model->Header.PrimaryColors[0] = {5, 6, 7, 8};
  return model;
}

TEST_P(Fce3Question, ListsWhatIsLostAndACancelWritesNothing) {
  auto model = PlainRoleCar();
  GetParam().change(*model);
  RecordingMessages messages;
  // The answer the next question gets; false stands for Cancel.
  messages.question_answers = {false};
  MemoryFileSystem files(messages);
  Light light;
  EXPECT_FALSE(SaveModelFile(*model, light, files, messages, "/car.fce", FceFormat::Fce3));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].rfind("Question: ", 0), 0u);
  EXPECT_NE(messages.shown[0].find(GetParam().line), std::string::npos) << messages.shown[0];
  // Two line breaks leave room for just one lost item, so an extra line about something the car
  // doesn't hold would fail here.
  EXPECT_EQ(std::count(messages.shown[0].begin(), messages.shown[0].end(), '\n'), 2)
      << "one line of what is lost: " << messages.shown[0];
  EXPECT_TRUE(files.files.empty());
  // OK writes the file, which then is where the car comes from.
  messages.question_answers = {true};
  // Saves the same model again, so the cancelled attempt must have left it in a state that can be
  // saved.
  EXPECT_TRUE(SaveModelFile(*model, light, files, messages, "/car.fce", FceFormat::Fce3));
  EXPECT_EQ(files.files.count("/car.fce"), 1u);
  EXPECT_EQ(model->SourceFormat, FceFormat::Fce3);
}

// Each case adds one thing to the plain car. 0x10 is the first flag bit above the four that FCE3
// keeps. Smoothing appears twice because a smoothing word in a triangle and a second group in a
// part must each be enough to raise the line.
INSTANTIATE_TEST_SUITE_P(
    Lost, Fce3Question,
    testing::Values(
        Unholdable{"interior colours", [](CarModel& m) { m.Header.InteriorColors[0].hue = 9; }},
        Unholdable{"driver colours", [](CarModel& m) { m.Header.DriverColors[0].saturation = 9; }},
        Unholdable{"surface flags", [](CarModel& m) { m.Triangles[3].Flags |= 0x10; }},
        Unholdable{"damaged shape", [](CarModel& m) { m.DamagedVertices[2].y += 0.5f; }},
        Unholdable{"animation", [](CarModel& m) { m.VertexAnimFlags[1] = 4; }},
        Unholdable{"smoothing", [](CarModel& m) { m.Triangles[5].SmoothingWord = 8; }},
        Unholdable{"smoothing", [](CarModel& m) { m.GroupCount[1] = 2; }}));

TEST(ConfirmFce3Save, ACarHoldingNothingMoreSavesWithoutAQuestion) {
  auto model = PlainRoleCar();
  RecordingMessages messages;
  MemoryFileSystem files(messages);
  Light light;
  EXPECT_TRUE(SaveModelFile(*model, light, files, messages, "/car.fce", FceFormat::Fce3));
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
  // Save keeps writing FCE3 from now on; Save as FCE4 switches back.
  EXPECT_TRUE(SaveModelFile(*model, light, files, messages, "/again.fce"));
  EXPECT_EQ(files.files["/again.fce"], files.files["/car.fce"]);
  EXPECT_TRUE(SaveModelFile(*model, light, files, messages, "/four.fce", FceFormat::Fce4));
  EXPECT_EQ(U32At(files.files["/four.fce"], 0), kFceVersion);
  EXPECT_EQ(model->SourceFormat, FceFormat::Fce4);
}

TEST(SaveFce3, AFailedWriteKeepsTheOldFileAndTheFormat) {
  auto model = PlainRoleCar();
  model->SourceFormat = FceFormat::Fce3;
  RecordingMessages messages;
  MemoryFileSystem files(messages);
  files.files["/car.fce"] = {1, 2, 3};
  // The limit of 100 bytes falls inside the header, so the save breaks off long before the tables.
  files.fail_writes_after["/car.fce"] = 100;
  Light light;
  EXPECT_FALSE(SaveModelFile(*model, light, files, messages, "/car.fce", FceFormat::Fce3));
  // The old contents must survive whole, so the target may be replaced only after the new file has
  // been written completely.
  EXPECT_EQ(files.files["/car.fce"], (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(files.files.size(), 1u);  // no temporary file is left
  EXPECT_FALSE(messages.shown.empty());
}

}  // namespace
}  // namespace vornelle
