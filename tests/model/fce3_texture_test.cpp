// FCE3 texture coordinates as the modders' other tools have them (V stored as 1 - V of the FCE4
// meaning) and the texture page count of a converted car, against an FCE3 encoder of its own
// (peer_fce3.py, written from the layouts) and through vornelle-cli on the real file system.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "addon_car.h"
#include "model/open_file.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

float FloatAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  const std::uint32_t bits = test::WordAt(bytes, at);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

class Fce3Texture : public testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("vornelle-fce3-texture-" + std::to_string(::getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    files = MakePosixFileSystem(messages);
    const std::vector<std::uint8_t> bytes = test::AddOnCarFce4();
    std::ofstream(Path("car.fce"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Path(const std::string& name) { return (folder / name).string(); }
  int Run(const std::string& command) {
    const int raw = std::system((command + " >'" + Path("log") + "' 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  int Peer(const std::string& in, const std::string& out, int arts) {
    return Run("/usr/bin/python3 '" + std::string(VORNELLE_SOURCE_DIR) +
               "/tests/model/peer_fce3.py' '" + in + "' '" + out + "' " + std::to_string(arts));
  }
  int Convert(const std::string& in, const std::string& out, const char* to) {
    return Run(std::string("'") + VORNELLE_CLI + "' convert '" + in + "' '" + out + "' --to " + to);
  }
  std::unique_ptr<CarModel> Open(const std::string& path) {
    auto model = std::make_unique<CarModel>();
    Light light;
    EXPECT_TRUE(LoadModelFile(*model, light, *files, messages, path));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    return model;
  }

  std::filesystem::path folder;
  RecordingMessages messages;
  std::unique_ptr<FileSystem> files;
};

std::string PartName(const CarModel& model, int p) {
  return std::string(model.Header.PartNames[p].data());
}

// An FCE3 car of the other encoder opens with the texture where the FCE4 car has it.
TEST_F(Fce3Texture, AnotherEncodersFce3OpensWithTheTextureOfItsFce4Source) {
  ASSERT_EQ(Peer(Path("car.fce"), Path("peer.fce"), 1), 0) << ReadAll(Path("log")).data();
  const auto fce4 = Open(Path("car.fce"));
  const auto fce3 = Open(Path("peer.fce"));
  ASSERT_EQ(fce3->SourceFormat, FceFormat::Fce3);
  ASSERT_EQ(fce3->PartCount(), fce4->PartCount());
  int compared = 0;
  for (int p = 0; p < fce4->PartCount(); ++p) {
    int q = 0;
    while (q < fce3->PartCount() && PartName(*fce3, q) != PartName(*fce4, p)) ++q;
    ASSERT_LT(q, fce3->PartCount()) << PartName(*fce4, p);
    ASSERT_EQ(fce3->Header.PartTriangleCount[q], fce4->Header.PartTriangleCount[p]);
    for (int i = 0; i < fce4->Header.PartTriangleCount[p]; ++i) {
      const Triangle& a = fce4->Triangles[fce4->Header.PartFirstTriangle[p] + i];
      const Triangle& b = fce3->Triangles[fce3->Header.PartFirstTriangle[q] + i];
      EXPECT_EQ(b.U, a.U);
      for (int c = 0; c < 3; ++c, ++compared)
        // 1 - V in the file has the precision of numbers near 1: half of 2^-24 at most.
        EXPECT_NEAR(b.V[c], a.V[c], std::ldexp(1.0, -25)) << PartName(*fce4, p) << " " << i;
    }
  }
  EXPECT_EQ(compared, 3 * 236);
}

// Our FCE3 of the car holds, corner by corner, 1 - the V of the FCE4 file.
TEST_F(Fce3Texture, OurFce3HoldsOneMinusTheFce4VAtEveryCorner) {
  ASSERT_EQ(Convert(Path("car.fce"), Path("car3.fce"), "fce3"), 0) << ReadAll(Path("log")).data();
  const auto a = ReadAll(Path("car.fce")), b = ReadAll(Path("car3.fce"));
  ASSERT_GT(b.size(), 0x1F04u);
  ASSERT_EQ(test::WordAt(b, 0x0C), 1u);  // one texture page
  // Triangle records per part name, in both files (file orientation, the same corner order).
  std::map<std::string, std::pair<std::size_t, std::uint32_t>> fce4, fce3;
  for (std::uint32_t p = 0; p < test::WordAt(a, 0x11C); ++p)
    fce4[reinterpret_cast<const char*>(&a[0xE28 + 64 * p])] = {
        8248 + test::WordAt(a, 0x14 + 8) + 56 * test::WordAt(a, 0x620 + 4 * p),
        test::WordAt(a, 0x720 + 4 * p)};
  for (std::uint32_t r = 0; r < test::WordAt(b, 0xF8); ++r)
    fce3[reinterpret_cast<const char*>(&b[0xE04 + 64 * r])] = {
        0x1F04 + test::WordAt(b, 0x10 + 8) + 56 * test::WordAt(b, 0x5FC + 4 * r),
        test::WordAt(b, 0x6FC + 4 * r)};
  int compared = 0;
  for (const auto& [name, at] : fce4) {
    ASSERT_TRUE(fce3.count(name)) << name;
    ASSERT_EQ(fce3[name].second, at.second) << name;
    for (std::uint32_t t = 0; t < at.second; ++t)
      for (int c = 0; c < 3; ++c, ++compared) {
        const float v4 = FloatAt(a, at.first + 56 * t + 44 + 4 * c);
        const float v3 = FloatAt(b, fce3[name].first + 56 * t + 44 + 4 * c);
        EXPECT_EQ(v3, static_cast<float>(1.0 - static_cast<double>(v4))) << name << " " << t;
        EXPECT_EQ(FloatAt(b, fce3[name].first + 56 * t + 32 + 4 * c),
                  FloatAt(a, at.first + 56 * t + 32 + 4 * c));  // U as it is
      }
  }
  EXPECT_EQ(compared, 3 * 236);
}

// FCE3 to FCE4 writes one texture page for a count of 0 or 1, and keeps any other count.
TEST_F(Fce3Texture, Fce3ToFce4WritesOneTexturePageForZeroOrOne) {
  for (int arts : {0, 1, 3}) {
    SCOPED_TRACE(arts);
    ASSERT_EQ(Peer(Path("car.fce"), Path("peer.fce"), arts), 0);
    ASSERT_EQ(Convert(Path("peer.fce"), Path("back.fce"), "fce4"), 0)
        << ReadAll(Path("log")).data();
    const auto back = ReadAll(Path("back.fce"));
    ASSERT_GT(back.size(), 8248u);
    EXPECT_EQ(test::WordAt(back, 0x10), arts == 3 ? 3u : 1u);
  }
}

}  // namespace
}  // namespace vornelle
