// A saved car reopens as it was saved, whatever its size: below 260 vertices the smoothing data
// have no room for their part tables and must still be taken back. On the real file system,
// through the same save and open the editor and the command line use.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "addon_car.h"
#include "model/open_file.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

class SmallCars : public testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("vornelle-small-cars-" + std::to_string(::getpid()) + "-" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    files = MakePosixFileSystem(messages);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Path(const std::string& name) { return (folder / name).string(); }

  // Saves the model, opens the file into a fresh model and checks that nothing was said and
  // the smoothing data were taken: groups, smoothing words and part flags as saved.
  void ExpectSameAfterReopening(CarModel& model, const std::string& name) {
    Light light;
    ASSERT_TRUE(SaveModelFile(model, light, *files, messages, Path(name)));
    auto back = std::make_unique<CarModel>();
    back->CurrentPart = model.CurrentPart;
    ASSERT_TRUE(LoadModelFile(*back, light, *files, messages, Path(name)));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_FALSE(back->SmoothingDataRejected);
    ASSERT_EQ(back->PartCount(), model.PartCount());
    for (int p = 0; p < model.PartCount(); ++p) {
      SCOPED_TRACE(p);
      EXPECT_EQ(back->PartFlags[p], model.PartFlags[p]);
      ASSERT_EQ(back->GroupCount[p], model.GroupCount[p]);
      for (int r = 0; r < model.GroupCount[p]; ++r) {
        EXPECT_EQ(back->SmoothingGroups[p][r].GroupId, model.SmoothingGroups[p][r].GroupId);
        EXPECT_EQ(back->SmoothingGroups[p][r].AngleLimit, model.SmoothingGroups[p][r].AngleLimit);
      }
    }
    for (std::uint32_t t = 0; t < model.Header.TriangleCount; ++t)
      ASSERT_EQ(back->Triangles[t].SmoothingWord, model.Triangles[t].SmoothingWord) << t;
  }

  // What a user does to a car before saving: two groups on the first part, the second part
  // (when there is one) hidden and marked as the driver's.
  static void GroupAndHide(CarModel& model) {
    model.GroupCount[0] = 2;
    model.SmoothingGroups[0][1] = {0x10, 25};
    for (int t = 0; t < model.Header.PartTriangleCount[0]; ++t)
      model.Triangles[t].SmoothingWord = t % 2 ? 0x10 : static_cast<std::uint16_t>(kSmoothAcross);
    model.PartFlags[0] |= kPartNormalsInitialised;
    if (model.PartCount() > 1) model.PartFlags[1] = kDriverPartMark;
  }

  std::filesystem::path folder;
  RecordingMessages messages;
  std::unique_ptr<FileSystem> files;
};

TEST_F(SmallCars, ReopenWithTheirGroupsAndPartFlagsAtEverySize) {
  for (int vertices : {3, 4, 5, 100, 259, 260, 261}) {
    SCOPED_TRACE(vertices);
    // Part 1 takes three vertices of one triangle where there is room for it.
    std::vector<test::PartShape> shape;
    if (vertices >= 6) {
      shape = {{":HB", (vertices - 3 + 2) / 3 + 4, vertices - 3}, {":OD", 1, 3}};
    } else {
      shape = {{":HB", 2, vertices}};
    }
    auto model = test::MakeModel(shape);
    ASSERT_EQ(model->Header.VertexCount, static_cast<std::uint32_t>(vertices));
    GroupAndHide(*model);
    ExpectSameAfterReopening(*model, "car" + std::to_string(vertices) + ".fce");
  }
}

TEST_F(SmallCars, AnAddOnCarWithoutOurSmoothingDataReopensAsTheUserLeftIt) {
  const std::vector<std::uint8_t> bytes = test::AddOnCarFce4();
  std::ofstream(Path("addon.fce"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  auto model = std::make_unique<CarModel>();
  Light light;
  ASSERT_TRUE(LoadModelFile(*model, light, *files, messages, Path("addon.fce")));
  ASSERT_TRUE(messages.shown.empty());
  ASSERT_EQ(model->Header.VertexCount, 159u);
  ASSERT_EQ(model->Header.TriangleCount, 236u);
  ASSERT_EQ(model->PartCount(), 5);
  // Saved as opened, then saved again after the user's groups and a hidden part.
  ExpectSameAfterReopening(*model, "plain.fce");
  GroupAndHide(*model);
  ExpectSameAfterReopening(*model, "grouped.fce");
}

// The command line's resave and info on the same car: no word of damaged smoothing data.
TEST_F(SmallCars, ResaveThenInfoOfAnAddOnCarSaysNothingOfDamage) {
  const std::vector<std::uint8_t> bytes = test::AddOnCarFce4();
  std::ofstream(Path("in.fce"), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const std::string cli = std::string("'") + VORNELLE_CLI + "' ";
  const std::string out = Path("out.txt");
  const std::string command = cli + "resave '" + Path("in.fce") + "' '" + Path("out.fce") + "' >'" +
                              out + "' 2>&1 && " + cli + "info '" + Path("out.fce") + "' >>'" +
                              out + "' 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  std::ifstream in(out);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text.find("damaged"), std::string::npos) << text;
  EXPECT_NE(text.find("159"), std::string::npos) << text;  // info ran and told the vertices
}

}  // namespace
}  // namespace vornelle
