// The demonstration car: the committed file is the generator's output and exercises what it
// is meant to.
#include "samples/sample_car.h"

#include <gtest/gtest.h>

#include "model/fce3_io.h"
#include "model/text.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

// Fixture that gives each test a new model loaded from samples/demo.fce through the helper, which
// also fails the test if the load leaves the light's IntensitiesValid set. Tests that check the
// generator build a second model beside this one; the others read the loaded one.
class SampleCar : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs on a half-loaded
    // model.
    ASSERT_TRUE(test::LoadFromBytes(*model_, messages_, test::ReadRepoFile("samples/demo.fce")));
  }
  // Returns the first part whose name text matches, or -1. The result is used as an array index,
  // so a part that may be absent has to be checked first.
  int Part(const std::string& name) const {
    for (int p = 0; p < model_->PartCount(); ++p)
      if (NameText(model_->Header.PartNames[p]) == name) return p;
    return -1;
  }
  std::unique_ptr<CarModel> model_ = std::make_unique<CarModel>();
  RecordingMessages messages_;
};

TEST_F(SampleCar, TheCommittedFileIsWhatTheGeneratorWrites) {
#if defined(_WIN32)
  GTEST_SKIP() << "the generator's sines and cosines come from the system's maths library, whose "
                  "last bits differ on Windows; the committed files are made on Linux";
#endif
  auto built = std::make_unique<CarModel>();
  ASSERT_TRUE(BuildSampleCar(*built, messages_));
  // Compares generator and SaveModel together: a change in either one's bytes means demo.fce must
  // be written again. A failed save gives an empty vector and so fails here too.
  EXPECT_EQ(test::SaveToBytes(*built), test::ReadRepoFile("samples/demo.fce"));
}

TEST_F(SampleCar, TheCommittedNfs3CarAndItsTextureAreWhatTheGeneratorWrites) {
#if defined(_WIN32)
  GTEST_SKIP() << "the generator's sines and cosines come from the system's maths library, whose "
                  "last bits differ on Windows; the committed files are made on Linux";
#endif
  auto built = std::make_unique<CarModel>();
  ASSERT_TRUE(BuildSampleCarForFce3(*built, messages_));
  // Nothing of it is lost in FCE3, so the generator is asked no question.
  EXPECT_TRUE(ConfirmFce3Save(*built, messages_));
  // messages_ has also served SetUp's load and the build, so a box shown by either of them fails
  // this line as well.
  EXPECT_TRUE(messages_.shown.empty()) << testing::PrintToString(messages_.shown);
  MemoryFile file(messages_);
  Light light;
  ASSERT_TRUE(SaveFce3(*built, light, file));
  const auto committed = test::ReadRepoFile("samples/demo3.fce");
  EXPECT_EQ(file.bytes(), committed);
  // U32At reads four bytes without a bounds check. A shorter file stands in as kFceVersion, which
  // makes the expectation fail instead of reading past the end.
  EXPECT_NE(committed.size() < 4 ? kFceVersion : test::U32At(committed, 0), kFceVersion);
  EXPECT_EQ(test::ReadRepoFile("samples/demo300.tga"), BuildSampleTexture());
  // It opens as an NFS3 car with the roles in their places and the free ones empty.
  CarModel opened;
  ASSERT_TRUE(test::LoadFromBytes(opened, messages_, committed));
  EXPECT_EQ(opened.SourceFormat, FceFormat::Fce3);
  ASSERT_EQ(opened.PartCount(), 11);
  // Position matters here, not just presence: part r must carry the name of role r.
  for (int r = 0; r < 11; ++r) EXPECT_EQ(NameText(opened.Header.PartNames[r]), Fce3RoleName(r));
  EXPECT_GT(opened.Header.PartTriangleCount[0], 100);
  // An unfilled role still takes its slot and its name; it just has no triangles.
  EXPECT_EQ(opened.Header.PartTriangleCount[6], 0);
  EXPECT_EQ(opened.Header.DummyCount, 9u);
}

TEST_F(SampleCar, HasTheNamedPartsWithTheirStartingFlags) {
  const struct {
    const char* name;
    std::uint32_t flags;
  } expected[] = {{":HB", kPartShown | kPartCurrent},
                  {":HLFW", kPartShown},
                  {":HRFW", kPartShown},
                  {":HLRW", kPartShown},
                  {":HRRW", kPartShown},
                  {":OD", kPartShown | kDriverPartMark},
                  {":MB", 0},
                  {":LB", 0}};
  for (const auto& e : expected) {
    const int p = Part(e.name);
    ASSERT_GE(p, 0) << e.name;
    // Compared whole, so a stray extra bit fails too. Of these parts, :HB alone is current, and
    // :MB and :LB start hidden.
    EXPECT_EQ(model_->PartFlags[p], e.flags) << e.name;
  }
  EXPECT_TRUE(model_->Header.HasVrnlMarker());
  // From 260 vertices on, the saved smoothing data have room for the part tables, so this size
  // makes the demo car cover that form.
  EXPECT_GT(model_->Header.VertexCount, 260u);
  EXPECT_GE(model_->Header.ColorCount, 3u);
  // The loop above has already asserted that :HB exists, so the index cannot be -1.
  EXPECT_GT(model_->GroupCount[Part(":HB")], 1);
}

TEST_F(SampleCar, HasWindowsTwoSidedTrianglesAndCodedDummies) {
  int windows = 0, twoSided = 0, grouped = 0;
  for (const Triangle& t : model_->Triangles) {
    // Either of the two bits, 0x008 or 0x020, is enough to count.
    windows += (t.Flags & 0x028) ? 1 : 0;
    twoSided += (t.Flags & kTriangleNoCull) ? 1 : 0;
    grouped += (t.SmoothingWord & kGroupIdMask) ? 1 : 0;
    for (int c = 0; c < 3; ++c) {
      ASSERT_GE(t.U[c], 0.0f);
      ASSERT_LE(t.U[c], 1.0f);
      ASSERT_GE(t.V[c], 0.0f);
      ASSERT_LE(t.V[c], 1.0f);
    }
  }
  EXPECT_GT(windows, 10);
  EXPECT_GT(twoSided, 2);
  EXPECT_GT(grouped, 10);
  std::vector<std::string> names;
  for (std::uint32_t d = 0; d < model_->Header.DummyCount; ++d)
    names.push_back(NameText(model_->Header.DummyNames[d]));
  for (const char* n : {":LICENSE", ":SMOKE", "HWYN900", "TRYN500", "BRYN900"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST_F(SampleCar, FaceNormalsOfTheBodyPointIntoIt) {
  // The renderer takes face normals as pointing into the model; a closed body must agree.
  const int body = Part(":HB");
  const FceHeader& h = model_->Header;
  int inward = 0, total = 0;
  for (int i = 0; i < h.PartTriangleCount[body]; ++i) {
    const Triangle& t = model_->Triangles[h.PartFirstTriangle[body] + i];
    Vector3 m;
    for (int c = 0; c < 3; ++c) {
      // Corners are relative to VertexBase, not to the whole vertex table.
      const Vector3& v = model_->Vertices[t.VertexBase + t.Corners[c]];
      m = {m.x + v.x / 3, m.y + v.y / 3, m.z + v.z / 3};
    }
    const Vector3 out = {m.x, m.y - 0.6f, m.z};  // from the body's middle outwards
    // Negative when the normal points against the outward direction, that is, into the body.
    const float d = out.x * t.FaceNormal.x + out.y * t.FaceNormal.y + out.z * t.FaceNormal.z;
    inward += d < 0 ? 1 : 0;
    ++total;
  }
  // One middle point gives just an estimate of outwards, so a tenth may disagree. With 105
  // triangles the bound is 94 and 95 must point inwards; a body without triangles fails, as 0 is
  // not greater than 0.
  EXPECT_GT(inward, total * 9 / 10);
}

}  // namespace
}  // namespace vornelle
