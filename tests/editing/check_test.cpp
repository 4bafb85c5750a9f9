// The game check: one small fault per rule gives exactly that problem, the sample cars give
// none; the fixes clear their problem, keep the picture and leave every other byte alone.
#include "editing/check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "addon_car.h"
#include "editing/view_control.h"
#include "model/fce_io.h"
#include "platform/headless.h"
#include "samples/sample_car.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// vector and no error here, so tests that index into the bytes need their own size check first.
std::vector<std::uint8_t> RepoFile(const std::string& relative) {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed load is reported but the model is still returned, so the test runs on with whatever was
// read. The light and the messages of the load are dropped.
std::unique_ptr<CarModel> Load(const std::vector<std::uint8_t>& bytes) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  MemoryFile file(messages, bytes);
  Light light;
  EXPECT_TRUE(LoadModel(*model, light, messages, file, false));
  return model;
}

// Each call writes into a new memory file, so the returned bytes are one complete save and can be
// compared byte by byte with an earlier one.
std::vector<std::uint8_t> Save(CarModel& model) {
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  EXPECT_TRUE(SaveModel(model, light, file));
  return file.bytes();
}

// Serves as the failure message of the assertions, one line per problem, so that an unexpected
// problem can be read without a debugger.
std::string Lines(const CarModel& model, const std::vector<CheckProblem>& problems) {
  std::string text;
  for (const CheckProblem& p : problems) text += ProblemLine(model, p) + "\n";
  return text;
}

// Gives the first part whose name matches exactly, or -1. The result is used as an array index, so
// a test that is unsure of the name must check it first.
int PartNamed(const CarModel& model, const char* name) {
  for (int p = 0; p < model.PartCount(); ++p)
    if (std::strcmp(model.Header.PartNames[p].data(), name) == 0) return p;
  return -1;
}

// The field is zeroed before the copy so that no tail of a longer old name stays in the bytes. At
// most kNameLength - 1 characters are copied, which leaves a terminating zero even when the new
// name is too long.
void Rename(std::array<char, kNameLength>& field, const char* name) {
  field.fill('\0');
  std::strncpy(field.data(), name, kNameLength - 1);
}

TEST(CheckCar, TheSampleCarsAndTheirTexturesGiveNoProblem) {
  for (const char* name : {"demo", "demo3"}) {
    SCOPED_TRACE(name);
    auto model = Load(RepoFile(std::string("samples/") + name + ".fce"));
    const auto problems = CheckCar(*model);
    EXPECT_TRUE(problems.empty()) << Lines(*model, problems);
    const auto texture = RepoFile(std::string("samples/") + name + "00.tga");
    // Without this stop a missing texture would reach the check as an empty buffer, and the
    // failure would look like a texture fault.
    ASSERT_FALSE(texture.empty());
    const auto textureProblems = CheckTextureFile(texture.data(), texture.size());
    EXPECT_TRUE(textureProblems.empty()) << Lines(*model, textureProblems);
  }
  // The cars as the generator makes them, before any save has computed the half size.
  auto built = std::make_unique<CarModel>();
  RecordingMessages messages;
  ASSERT_TRUE(BuildSampleCar(*built, messages));
  EXPECT_TRUE(CheckCar(*built, true).empty()) << Lines(*built, CheckCar(*built, true));
}

TEST(CheckCar, TheAddOnCarStandInGetsItsPageCountAndUnknownFlagBitsReported) {
  auto model = Load(test::AddOnCarFce4());
  const auto problems = CheckCar(*model);
  // The indexes below run up to 4, so the test must stop here when the count is different.
  ASSERT_EQ(problems.size(), 5u) << Lines(*model, problems);
  EXPECT_STREQ(problems[0].Rule, "arts");
  EXPECT_EQ(problems[0].Severity, CheckSeverity::Error);
  const int parts[] = {0, 2, 3, 4};
  // The page count error comes first, so the flag warnings start at index 1. They follow in part
  // order, and part 1 is absent from the list because it has no warning.
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(problems[1 + i].Rule, "flags");
    EXPECT_EQ(problems[1 + i].Part, parts[i]);
    EXPECT_EQ(problems[1 + i].Severity, CheckSeverity::Warning);
  }
  // The text carries the reported flag bits as one hexadecimal word: 0x80000800 is bit 31 and bit
  // 11 together.
  EXPECT_NE(problems[1].Text.find("(0x80000800)"), std::string::npos);
}

// One row of the fault table: an edit to a freshly loaded sample car and the single problem it
// must cause.
struct ModelCase {
  const char* what;
  std::function<void(CarModel&)> fault;
  const char* rule;
  CheckSeverity severity;
  // The loop compares all three even when they are -1, so a row that leaves them out demands a
  // problem that names no part, triangle or dummy.
  int part = -1, triangle = -1, dummy = -1;  // where the problem must be, when not -1
};

TEST(CheckCar, EachFaultGivesExactlyItsProblem) {
  const auto sample = RepoFile("samples/demo.fce");
  // The part indexes are looked up once and captured by value in the faults below. That holds
  // because every row loads the same bytes, so the order of the parts is the same each time.
  auto probe = Load(sample);
  const int body = PartNamed(*probe, ":HB"), wheel = PartNamed(*probe, ":HRRW");
  ASSERT_GE(body, 0);
  ASSERT_GE(wheel, 0);
  using S = CheckSeverity;
  const ModelCase cases[] = {
      {"65 parts", [](CarModel& m) { m.Header.PartCount = 65; }, "counts", S::Error},
      {"17 dummies",
       [](CarModel& m) {
         // The slots from 9 up get a light name so that the raised count is the only problem. A
         // name that breaks the light-dummies rule would add a second one and fail the row.
         for (int d = 9; d < kMaxDummies; ++d) Rename(m.Header.DummyNames[d], "PWNN5");
         m.Header.DummyCount = 17;
       },
       "counts", S::Error},
      {"17 colours", [](CarModel& m) { m.Header.ColorCount = 17; }, "counts", S::Error},
      {"no texture page", [](CarModel& m) { m.Header.Word10 = 0; }, "arts", S::Error},
      {"two texture pages", [](CarModel& m) { m.Header.Word10 = 2; }, "arts", S::Error},
      {"thin in x", [](CarModel& m) { m.Header.HalfSize.x = 0.0005f; }, "half-size", S::Error},
      {"thin in z", [](CarModel& m) { m.Header.HalfSize.z = 0.0005f; }, "half-size", S::Error},
      {"small x times z",
       [](CarModel& m) {
         // Each value alone is well above the 0.0005 that the two rows before use as too thin. It
         // is the product, 0.04 * 2.0 = 0.08, that must be reported.
         m.Header.HalfSize.x = 0.04f;
         m.Header.HalfSize.z = 2.0f;
       },
       "half-size", S::Error},
      {"negative y", [](CarModel& m) { m.Header.HalfSize.y = -0.5f; }, "half-size", S::Error},
      {"no :HB", [body](CarModel& m) { Rename(m.Header.PartNames[body], ":XB"); }, "roles",
       S::Error},
      {"no :HRRW", [wheel](CarModel& m) { Rename(m.Header.PartNames[wheel], "wheel"); }, "roles",
       S::Error},
      {"two vertices", [wheel](CarModel& m) { m.Header.PartVertexCount[wheel] = 2; },
       "part-geometry", S::Error, wheel},
      {"corner 99999",
       [wheel](CarModel& m) {
         // Triangles of all parts share one array, so the part's first triangle is added to reach
         // its triangle 5. The problem must report 5, the index within the part, and not the index
         // in the shared array.
         m.Triangles[m.Header.PartFirstTriangle[wheel] + 5].Corners[1] = 99999;
       },
       "part-geometry", S::Error, wheel, 5},
      {"negative corner",
       [wheel](CarModel& m) { m.Triangles[m.Header.PartFirstTriangle[wheel] + 2].Corners[0] = -1; },
       "part-geometry", S::Error, wheel, 2},
      {"short damaged shape",
       [](CarModel& m) { m.DamagedNormals = ModelArray<Vector3>(m.Normals.size() - 3); }, "damage",
       S::Error},
      {"flag 0x10",
       [body](CarModel& m) { m.Triangles[m.Header.PartFirstTriangle[body] + 7].Flags |= 0x10; },
       "flags", S::Warning, body, 7},
      {"flag 0x800",
       [wheel](CarModel& m) { m.Triangles[m.Header.PartFirstTriangle[wheel] + 3].Flags |= 0x800; },
       "flags", S::Warning, wheel, 3},
      {"semi-transparent first",
       [body](CarModel& m) { m.Triangles[m.Header.PartFirstTriangle[body] + 4].Flags |= 0x8; },
       "transparent-last", S::Warning, body, 4},
      {"light of kind X", [](CarModel& m) { Rename(m.Header.DummyNames[2], "XRYN500"); },
       "light-dummies", S::Warning, -1, -1, 2},
      {"light of colour G", [](CarModel& m) { Rename(m.Header.DummyNames[0], "HGYN900"); },
       "light-dummies", S::Warning, -1, -1, 0},
      {"four digits", [](CarModel& m) { Rename(m.Header.DummyNames[1], "HWYN9000"); },
       "light-dummies", S::Warning, -1, -1, 1},
      {"unknown effect", [](CarModel& m) { Rename(m.Header.DummyNames[8], ":FIRE"); },
       "light-dummies", S::Warning, -1, -1, 8},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new load for every row keeps the faults from adding up; with a shared model the second row
    // would already see two problems.
    auto model = Load(sample);
    c.fault(*model);
    const auto problems = CheckCar(*model);
    // The assertion guards problems[0] below. It also leaves the whole test, so the rows after the
    // first one with a wrong count are not run.
    ASSERT_EQ(problems.size(), 1u) << Lines(*model, problems);
    const CheckProblem& p = problems[0];
    EXPECT_STREQ(p.Rule, c.rule);
    EXPECT_EQ(p.Severity, c.severity);
    EXPECT_EQ(p.Part, c.part);
    EXPECT_EQ(p.Triangle, c.triangle);
    EXPECT_EQ(p.Dummy, c.dummy);
    EXPECT_FALSE(p.Text.empty());
    EXPECT_FALSE(p.Advice.empty());
    // Only errors are counted, so a row with a warning must give 0 although it has one problem.
    EXPECT_EQ(CountErrors(problems), c.severity == S::Error ? 1 : 0);
  }
}

TEST(CheckCar, SemiTransparentTrianglesLastAreWhatTheGameWants) {
  auto model = Load(RepoFile("samples/demo.fce"));
  const int body = PartNamed(*model, ":HB");
  const int n = model->Header.PartTriangleCount[body];
  Triangle* t = model->Triangles.data() + model->Header.PartFirstTriangle[body];
  // Marks triangles n - 5 to n - 1, the very end of the part's range, so no opaque triangle
  // follows a semi-transparent one. The faulty case in the table above marks triangle 4 instead,
  // with opaque ones behind it.
  for (int i = n - 5; i < n; ++i) t[i].Flags |= kTriangleSemiTransparent;
  EXPECT_TRUE(CheckCar(*model).empty());
  // The editor's own marks are no flag bits of the file.
  t[0].Marks = kMarkSelected | kMarkBackFacing;
  EXPECT_TRUE(CheckCar(*model).empty());
}

// The texture counterpart of ModelCase. Its faults edit the raw bytes of the file, since the check
// takes a buffer and not a loaded picture.
struct TextureCase {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> fault;
  const char* rule;
  CheckSeverity severity;
};

TEST(CheckTextureFile, EachFaultGivesExactlyItsProblem) {
  const auto sample = RepoFile("samples/demo00.tga");
  // A TGA header is 18 bytes long and the faults write into it up to byte 16, so a missing sample
  // must stop the test here.
  ASSERT_GT(sample.size(), 18u);
  using S = CheckSeverity;
  // Header bytes used here: 0 is the length of the image-ID field, 2 the image type, 12 to 15
  // width and height with the low byte first, 16 the bits per pixel. Pixels are four bytes with
  // alpha last, so 18 + 4 * 1000 + 3 is the alpha of pixel 1000. An image-ID length of 4 moves the
  // pixels four bytes on, and the unchanged file ends four bytes too early.
  const TextureCase cases[] = {
      {"run-length", [](auto& b) { b[2] = 10; }, "texture", S::Error},
      {"colour-mapped", [](auto& b) { b[2] = 1; }, "texture", S::Error},
      {"24 bits", [](auto& b) { b[16] = 24; }, "texture", S::Error},
      {"not square",
       [](auto& b) {
         // The height becomes 0 + 256 * 1 = 256 while the width stays as it is in the sample.
         b[14] = 0;
         b[15] = 1;
       },
       "texture", S::Error},
      {"128 texels",
       [](auto& b) {
         // Both sides become 128 + 256 * 0 = 128, so the picture is still square and only its size
         // is at fault.
         b[12] = b[14] = 128;
         b[13] = b[15] = 0;
       },
       "texture", S::Error},
      {"cut short", [](auto& b) { b.resize(b.size() - 1); }, "texture", S::Error},
      {"header only", [](auto& b) { b.resize(17); }, "texture", S::Error},
      {"an image-ID field makes it short", [](auto& b) { b[0] = 4; }, "texture", S::Error},
      {"alpha 250", [](auto& b) { b[18 + 4 * 1000 + 3] = 250; }, "texture-alpha", S::Warning},
      {"alpha 1", [](auto& b) { b[b.size() - 1] = 1; }, "texture-alpha", S::Warning},
  };
  for (const TextureCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = sample;
    c.fault(bytes);
    const auto problems = CheckTextureFile(bytes.data(), bytes.size());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_STREQ(problems[0].Rule, c.rule);
    EXPECT_EQ(problems[0].Severity, c.severity);
    EXPECT_TRUE(problems[0].Texture);
  }
  // A 256 x 256 texture, the game's own size, is fine.
  std::vector<std::uint8_t> small(18 + 4 * 256 * 256, 0xFF);
  // Only the header is cleared. The pixels stay 0xFF, so every alpha is 255 and the alpha rule has
  // nothing to report.
  std::memset(small.data(), 0, 18);
  small[2] = 2;
  // These are the high bytes of width and height, so each side is 1 * 256 + 0 = 256.
  small[13] = small[15] = 1;
  small[16] = 32;
  EXPECT_TRUE(CheckTextureFile(small.data(), small.size()).empty());
}

TEST(CheckCar, AHeaderBeyondItsArraysIsReadNoFurther) {
  auto model = Load(RepoFile("samples/demo.fce"));
  // Both counts are far beyond the fixed arrays and turn negative when read as a signed 32-bit
  // number, so a check that looped up to them, or compared them as signed, would go wrong.
  model->Header.PartCount = 0xFFFFFFFFu;
  model->Header.DummyCount = 0x80000000u;
  const auto problems = CheckCar(*model);
  ASSERT_FALSE(problems.empty());
  EXPECT_STREQ(problems[0].Rule, "counts");
  EXPECT_GE(CountErrors(problems), 2);
  // The report looks up names by index as well, so it has to cope with the same broken header.
  const std::string json = ProblemsJson(*model, problems);
  EXPECT_NE(json.find("\"rule\": \"counts\""), std::string::npos);
}

TEST(CheckCar, TheJsonReportNamesThePlaces) {
  auto model = Load(RepoFile("samples/demo.fce"));
  // The name is the three characters Q, quote and backslash. It is no valid light name, which
  // gives the one warning, and both special characters need an escape in the report.
  Rename(model->Header.DummyNames[3], "Q\"\\");
  // Any page count but one is an error, so this supplies the single error expected in the totals.
  model->Header.Word10 = 7;
  const std::string json = ProblemsJson(*model, CheckCar(*model));
  EXPECT_NE(json.find("{\"errors\": 1, \"warnings\": 1, \"problems\": ["), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"place\": \"dummy 3 \\\"Q\\\"\\\\\\\"\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"severity\": \"error\", \"rule\": \"arts\", \"place\": \"car\""),
            std::string::npos)
      << json;
}

TEST(CheckCar, TheHelpPageNamesEveryRuleAndEveryFix) {
  const auto bytes = RepoFile("help/check.html");
  const std::string page(bytes.begin(), bytes.end());
  // The rules come from the program's own list, so a new rule fails here until the page describes
  // it. The fixes below are listed by hand and must be added here as well.
  for (const char* rule : kCheckRules)
    EXPECT_NE(page.find(std::string("<td><code>") + rule + "</code></td>"), std::string::npos)
        << rule;
  for (const char* fix : {"--transparent-last", "--centre-parts", "--arts"})
    EXPECT_NE(page.find(fix), std::string::npos) << fix;
  const auto index = RepoFile("help/index.html");
  EXPECT_NE(std::string(index.begin(), index.end()).find("href=\"check.html\""), std::string::npos);
}

// [SECTION] Fixes ---------------------------------------------------------------------------

// The picture of the car from the view a fresh open gives, with the camera of `reference`.
std::vector<std::uint32_t> Picture(CarModel& model, const CarModel& reference,
                                   std::uint32_t flags) {
  auto view = std::make_unique<View3D>();
  const int w = 320, h = 200;
  // The margins are added to the size so that the drawn area itself is 320 by 200.
  InitView3D(*view, w + kViewLeft, h + kViewTop);
  RecordingMessages messages;
  EXPECT_TRUE(CreateView3DBuffers(*view, messages));
  SetViewSize(view->Buffers, w + kViewLeft, h + kViewTop);
  PrepareSprites(view->Buffers);
  view->Cam.FocalFactor = ComputeFocalFactor(*view, view->Cam.FieldOfView);
  view->ViewFlags = flags;
  Light light;
  // The camera is set from the reference, not from the model drawn. If a fix altered what
  // ResetView reads, the camera would move with it and the pictures could not be compared.
  ResetView(*view, reference);
  ResetLight(*view, light);
  // The angles are set after the reset so that they are the ones used. The direction is stored
  // separately and has to be computed again from them.
  view->Cam.Azimuth = 300;
  view->Cam.Elevation = 80;
  view->Cam.Direction =
      DirectionFromAngles(view->Sine, view->Cam.Elevation, view->Cam.Azimuth, view->Cam.Distance);
  // Transforming comes first, because the drawing works from the transformed scene.
  TransformScene(*view, model, light);
  RenderFrame(*view, model);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels.push_back(view->Buffers.Frame.Pixels[view->Buffers.RowOffsets[y] + x]);
  return pixels;
}

TEST(CheckFixes, SemiTransparentLastClearsTheProblemKeepsThePictureAndTheOtherBytes) {
  const auto sample = RepoFile("samples/demo.fce");
  auto model = Load(sample);
  const int body = PartNamed(*model, ":HB");
  Triangle* t = model->Triangles.data() + model->Header.PartFirstTriangle[body];
  // Every fourth triangle of the body becomes semi-transparent.
  const int n = model->Header.PartTriangleCount[body];
  // Triangle 0 is marked and opaque ones follow it, which breaks the order the game wants.
  for (int i = 0; i < n; i += 4) t[i].Flags |= kTriangleSemiTransparent;
  std::vector<Triangle> before(t, t + n);
  // Saving and loading again makes the faulty car the baseline, so the byte comparison below shows
  // the effect of the fix alone.
  auto faulty = Save(*model);
  // This frees the first model, so t points to released memory from here until it is set again
  // below. The copy in before stays valid.
  model = Load(faulty);
  // One problem covers the whole part, however many of its triangles are out of order.
  ASSERT_EQ(CheckCar(*model).size(), 1u);
  auto reference = Load(faulty);
  const auto picture = Picture(*reference, *reference, kDefaultViewFlags);

  EXPECT_TRUE(MoveTransparentLast(*model, body));
  EXPECT_FALSE(MoveTransparentLast(*model, body));  // nothing left to move
  EXPECT_TRUE(CheckCar(*model).empty()) << Lines(*model, CheckCar(*model));
  // The order within each kind is kept.
  t = model->Triangles.data() + model->Header.PartFirstTriangle[body];
  // Two passes over the old order build the expected one, first the opaque and then the
  // semi-transparent triangles. Of eight triangles with 0 and 4 marked, the result is 1, 2, 3, 5,
  // 6, 7, 0, 4.
  std::vector<Triangle> expected;
  for (int pass = 0; pass < 2; ++pass)
    for (const Triangle& b : before)
      if (((b.Flags & kTriangleSemiTransparent) != 0) == (pass == 1)) expected.push_back(b);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(t[i].Corners, expected[static_cast<std::size_t>(i)].Corners) << i;
    EXPECT_EQ(t[i].Flags, expected[static_cast<std::size_t>(i)].Flags) << i;
  }
  // The saved file differs from the faulty one in the body's triangle records and their
  // smoothing words alone (their order) and in nothing else.
  const auto fixed = Save(*model);
  ASSERT_EQ(fixed.size(), faulty.size());
  // Table offsets count from the end of the header, so the header size is added to get a position
  // in the file.
  const std::size_t tableStart = kFceHeaderSize + model->Header.TableOffsets[2];
  const std::size_t bodyStart =
      tableStart +
      kFceTriangleSize * static_cast<std::size_t>(model->Header.PartFirstTriangle[body]);
  const std::size_t bodyEnd = bodyStart + kFceTriangleSize * static_cast<std::size_t>(n);
  // The smoothing words lie in a table of their own, two bytes for each triangle in the same
  // order, so they have to move together with the triangles.
  const std::size_t wordsStart =
      kFceHeaderSize + model->Header.TableOffsets[13] +
      2 * static_cast<std::size_t>(model->Header.PartFirstTriangle[body]);
  const std::size_t wordsEnd = wordsStart + 2 * static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < fixed.size(); ++i)
    if ((i < bodyStart || i >= bodyEnd) && (i < wordsStart || i >= wordsEnd)) {
      ASSERT_EQ(fixed[i], faulty[i]) << "byte " << i;
    }
  EXPECT_EQ(Picture(*model, *reference, kDefaultViewFlags), picture);
}

TEST(CheckFixes, CentringKeepsEveryPixelAndMovesTheOrigins) {
  auto model = Load(RepoFile("samples/demo.fce"));
  // A second, untouched load supplies the camera for all four pictures, because centring changes
  // the first model.
  auto reference = Load(RepoFile("samples/demo.fce"));
  const auto solid = Picture(*model, *reference, kDefaultViewFlags);
  const auto wire = Picture(*model, *reference, kDefaultViewFlags & ~kViewSolid);
  const int body = PartNamed(*model, ":HB");
  const Vector3 before = model->Header.PartPositions[body];
  EXPECT_TRUE(CentreAllPartOrigins(*model));
  const Vector3 after = model->Header.PartPositions[body];
  // At least one coordinate must differ; otherwise the equal pictures below would prove nothing.
  EXPECT_FALSE(before.x == after.x && before.y == after.y && before.z == after.z);
  EXPECT_EQ(Picture(*model, *reference, kDefaultViewFlags), solid);
  EXPECT_EQ(Picture(*model, *reference, kDefaultViewFlags & ~kViewSolid), wire);
  EXPECT_TRUE(CheckCar(*model, true).empty());
}

TEST(CheckFixes, OneTexturePage) {
  auto model = Load(RepoFile("samples/demo.fce"));
  // Saved before the fault is made, so the last line can show that the fix brings back the very
  // same bytes.
  const auto good = Save(*model);
  model->Header.Word10 = 0;
  ASSERT_EQ(CheckCar(*model).size(), 1u);
  EXPECT_TRUE(SetTexturePageCount(*model));
  // A second call finds nothing to change and must say so.
  EXPECT_FALSE(SetTexturePageCount(*model));
  EXPECT_TRUE(CheckCar(*model).empty());
  EXPECT_EQ(Save(*model), good);
}

}  // namespace
}  // namespace vornelle
