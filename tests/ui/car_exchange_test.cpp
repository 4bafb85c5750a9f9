// File > Export car... and File > Import car... on the headless platform: the sample car goes
// out as .glb and comes back as a new, unsaved car that saves to the same bytes with its
// texture beside it; a refused file leaves the car on screen.
#include "car_exchange_fixture.h"
#include "ui/menu.h"

namespace vornelle {
namespace {

using paneltest::SampleFile;

using CarExchangeTest = CarExchangeFixture;

TEST_F(CarExchangeTest, ExportedCarImportsAsANewCarThatSavesTheSameBytes) {
  hp.dialogs.file_answers.push_back({true, "/cars/out", 1});  // the .glb filter
  OnCommand(*editor, kCmdExportCar, 0, false);
  ASSERT_EQ(hp.dialogs.requests.back().title, "Export car as:");
  ASSERT_TRUE(hp.files.files.count("/cars/out.glb"));
  EXPECT_EQ(host.statusTexts.back(), "Exported the car as out.glb");

  hp.dialogs.file_answers.push_back({true, "/cars/out.glb", 1});
  OnCommand(*editor, kCmdImportCar, 0, false);
  EXPECT_TRUE(hp.messages.shown.empty()) << hp.messages.shown[0];
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_TRUE(editor->model.Modified);
  EXPECT_TRUE(editor->model.TextureLoaded);
  EXPECT_EQ(host.title, "Vornelle: out.fce (imported)");
  EXPECT_EQ(editor->view.EditMode, kModeCameraLight);
  EXPECT_EQ(host.statusTexts.back(), "Imported out.glb: 9 parts, 9 dummies, 842 triangles");

  // Save asks for the name; the car and its texture are written there.
  hp.dialogs.file_answers.push_back({true, "/cars/back.fce", 1});
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_EQ(hp.dialogs.requests.back().title, "Save NFS4 FCE file as:");
  EXPECT_TRUE(hp.files.files["/cars/back.fce"] == SampleFile("demo.fce"));
  ASSERT_TRUE(hp.files.files.count("/cars/back00.tga"));
  EXPECT_EQ(hp.files.files["/cars/back00.tga"].size(), 18u + 512 * 512 * 4);
  EXPECT_FALSE(editor->model.Modified);
  EXPECT_EQ(host.title, "Vornelle: back.fce");
}

TEST_F(CarExchangeTest, ExportAsksOnceBeforeReplacingTheFilesBesideTheCar) {
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  hp.files.files["/cars/out.bin"] = old;
  hp.files.files["/cars/out.png"] = old;
  hp.files.files["/cars/out.gltf"] = old;  // the file dialog asked about this one
  hp.messages.question_answers.push_back(false);
  hp.dialogs.file_answers.push_back({true, "/cars/out.gltf", 2});
  OnCommand(*editor, kCmdExportCar, 0, false);
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  EXPECT_EQ(hp.messages.shown[0],
            "Question: These files beside the exported car already exist and will be "
            "replaced:\nout.bin\nout.png\nReplace them?");
  for (const char* name : {"/cars/out.bin", "/cars/out.png", "/cars/out.gltf"})
    EXPECT_EQ(hp.files.files[name], old) << name;

  hp.messages.shown.clear();
  hp.messages.question_answers.push_back(true);
  hp.dialogs.file_answers.push_back({true, "/cars/out.gltf", 2});
  OnCommand(*editor, kCmdExportCar, 0, false);
  EXPECT_EQ(hp.messages.shown.size(), 1u);
  for (const char* name : {"/cars/out.bin", "/cars/out.png", "/cars/out.gltf"})
    EXPECT_GT(hp.files.files[name].size(), 3u) << name;
  EXPECT_EQ(host.statusTexts.back(), "Exported the car as out.gltf");
}

TEST_F(CarExchangeTest, ARefusedFileLeavesTheCarOnScreen) {
  hp.files.files["/cars/bad.glb"] = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 100, 0, 0, 0};
  const std::string title = host.title;
  hp.dialogs.file_answers.push_back({true, "/cars/bad.glb", 1});
  OnCommand(*editor, kCmdImportCar, 0, false);
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  EXPECT_EQ(hp.messages.shown[0], "Error: The file is not a glTF 2.0 binary file (.glb).");
  EXPECT_TRUE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->model.PartCount(), 9);
  EXPECT_FALSE(editor->model.Modified);
  EXPECT_EQ(host.title, title);
  EXPECT_EQ(editor->car.file, "/cars/demo.fce");
}

// File > Update car from... with the car's own export: the car keeps its file and saves to
// the bytes it came from; a refused file changes nothing.
TEST_F(CarExchangeTest, UpdateFromTheCarsOwnExportKeepsEveryByte) {
  EXPECT_FALSE(MenuGrayed(*editor, kCmdUpdateCar));
  hp.dialogs.file_answers.push_back({true, "/cars/out", 1});
  OnCommand(*editor, kCmdExportCar, 0, false);
  hp.files.files["/cars/bad.glb"] = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 100, 0, 0, 0};
  hp.dialogs.file_answers.push_back({true, "/cars/bad.glb", 1});
  OnCommand(*editor, kCmdUpdateCar, 0, false);
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  EXPECT_FALSE(editor->model.Modified);
  hp.messages.shown.clear();

  hp.dialogs.file_answers.push_back({true, "/cars/out.glb", 1});
  OnCommand(*editor, kCmdUpdateCar, 0, false);
  EXPECT_EQ(hp.dialogs.requests.back().title, "Update car from:");
  EXPECT_TRUE(hp.messages.shown.empty()) << hp.messages.shown[0];
  EXPECT_TRUE(editor->model.Modified);
  EXPECT_EQ(editor->car.file, "/cars/demo.fce");
  EXPECT_EQ(host.statusTexts.back().rfind("Updated the car: 9 parts matched (0 moved, 0 reshaped), "
                                          "0 new, 0 lost; 842 triangles matched, ",
                                          0),
            0u)
      << host.statusTexts.back();
  hp.messages.question_answers.push_back(true);
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_FALSE(editor->model.Modified);
  EXPECT_TRUE(hp.files.files["/cars/demo.fce"] == SampleFile("demo.fce"));
}

}  // namespace
}  // namespace vornelle
