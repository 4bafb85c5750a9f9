// File > Import car... and File > Update car from... with cars a modeller edited in headless
// Blender: the imported car is framed in every view, and the update keeps the open car. (Kept
// apart from car_exchange_test.cpp, which runs on every system: these run other programs.)
#include "../scene/scene_fixture.h"
#include "editing/view_control.h"
#include "car_exchange_fixture.h"
#include "ui/menu.h"
#include "ui/panel_commands.h"

namespace vornelle {
namespace {

using paneltest::SampleFile;

using BlenderCarExchangeTest = CarExchangeFixture;

// How much of the view the drawn car fills: the larger of its width over the view's width and
// its height over the view's height, from the pixels the last frame drew (depth written); 1
// when the car is cut by the view's edge.
double DrawnShare(const Editor& e) {
  const ViewBuffers& b = e.view.Buffers;
  int left = b.Rect.Width, right = -1, top = b.Rect.Height, bottom = -1;
  for (int y = 0; y < b.Rect.Height; ++y)
    for (int x = 0; x < b.Rect.Width; ++x)
      if (b.Depth.Depths[static_cast<std::size_t>(b.RowOffsets[y] + x)] != kFarDepth) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return 0.0;
  // A car cut by the view's edge is not in the view.
  if (left == 0 || top == 0 || right == b.Rect.Width - 1 || bottom == b.Rect.Height - 1) return 1.0;
  return std::max(static_cast<double>(right - left + 1) / b.Rect.Width,
                  static_cast<double>(bottom - top + 1) / b.Rect.Height);
}

// The sample car exported, one wheel moved in Blender and exported with Blender's defaults
// (no extras): after Import car, and after opening another car, every view shows the whole
// car, neither a close-up nor a dot.
TEST_F(BlenderCarExchangeTest, ABlenderEditedCarIsFramedInEveryView) {
  if (!scene_test::HaveBlender()) GTEST_SKIP() << "blender is not installed";
  hp.dialogs.file_answers.push_back({true, "/cars/out", 1});
  OnCommand(*editor, kCmdExportCar, 0, false);
  const std::string folder = scene_test::TempFolder();
  scene_test::WriteFile(folder + "out.glb", hp.files.files["/cars/out.glb"]);
  std::string log;
  ASSERT_TRUE(scene_test::BlenderEdit(folder + "out.glb", folder + "moved.glb",
                                      {"move::HLRW:0.5:0:0"}, &log))
      << log;
  hp.files.files["/cars/moved.glb"] = scene_test::ReadFile(folder + "moved.glb");

  // From a parallel view: the car on screen, then the Blender-edited one.
  PanelCommand(*editor, kButtonViewSlot0 + 1, 0, 0);
  hp.dialogs.file_answers.push_back({true, "/cars/moved.glb", 1});
  OnCommand(*editor, kCmdImportCar, 0, false);
  ASSERT_TRUE(editor->model.ModelLoaded);
  ASSERT_EQ(editor->model.PartCount(), 9);
  const auto sharesOfEveryView = [&] {
    std::vector<double> shares;
    for (int k : {1, 2, 3, 4, 5, 6, 0}) {
      PanelCommand(*editor, kButtonViewSlot0 + k, 0, 0);
      TransformAndRender(*editor);
      shares.push_back(DrawnShare(*editor));
    }
    return shares;
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "imported" : "opened after it from a parallel view");
    const std::vector<double> shares = sharesOfEveryView();
    // The parallel views fit the car's largest size to the view, less 16 pixels; the free view
    // and the views along the car's length (slots 1 and 4) frame it within 95 %.
    for (std::size_t k = 0; k < shares.size(); ++k) {
      const int slot = static_cast<int>((k + 1) % 7);
      EXPECT_GE(shares[k], 0.30) << "slot " << slot;
      EXPECT_LE(shares[k], slot == 0 || slot == 1 || slot == 4 ? 0.95 : 0.99) << "slot " << slot;
    }
    // Camera reset frames the free view the same way.
    PanelCommand(*editor, kButtonResetCamera, 0, 0);
    TransformAndRender(*editor);
    EXPECT_NEAR(DrawnShare(*editor), shares[6], 0.02);
    if (round == 0) {
      // Every view zoomed far in: the next car must not inherit it.
      for (int k = 0; k < 7; ++k) {
        PanelCommand(*editor, kButtonViewSlot0 + k, 0, 0);
        WheelZoom(editor->view, 100);
        WheelZoom(editor->view, 100);
      }
      PanelCommand(*editor, kButtonViewSlot0 + 2, 0, 0);
      hp.messages.three_way_answers.push_back(Answer::No);  // do not save the imported car
      hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
      OnCommand(*editor, kCmdOpen, 0, false);
      ASSERT_EQ(editor->car.file, "/cars/demo.fce");
    }
  }
}

// File > Update car from... with the Blender-edited car: the open car keeps its file and
// everything the glTF cannot carry; Save writes the bytes import-car --onto writes, and the
// status line gives the summary.
TEST_F(BlenderCarExchangeTest, UpdateCarFromABlenderEditedFileKeepsTheCar) {
  if (!scene_test::HaveBlender()) GTEST_SKIP() << "blender is not installed";
  EXPECT_FALSE(MenuGrayed(*editor, kCmdUpdateCar));
  hp.dialogs.file_answers.push_back({true, "/cars/out", 1});
  OnCommand(*editor, kCmdExportCar, 0, false);
  const std::string folder = scene_test::TempFolder();
  scene_test::WriteFile(folder + "out.glb", hp.files.files["/cars/out.glb"]);
  scene_test::WriteFile(folder + "demo.fce", SampleFile("demo.fce"));
  std::string log;
  ASSERT_TRUE(scene_test::BlenderEdit(folder + "out.glb", folder + "moved.glb",
                                      {"move::HLRW:0.5:0:0", "vertex::HB:5:0:0:0.05"}, &log))
      << log;
  hp.files.files["/cars/moved.glb"] = scene_test::ReadFile(folder + "moved.glb");

  hp.dialogs.file_answers.push_back({true, "/cars/moved.glb", 1});
  OnCommand(*editor, kCmdUpdateCar, 0, false);
  EXPECT_EQ(hp.dialogs.requests.back().title, "Update car from:");
  EXPECT_TRUE(hp.messages.shown.empty()) << hp.messages.shown[0];
  EXPECT_TRUE(editor->model.Modified);
  EXPECT_EQ(editor->car.file, "/cars/demo.fce");
  ASSERT_FALSE(host.statusTexts.empty());
  EXPECT_EQ(host.statusTexts.back().rfind("Updated the car: 9 parts matched (1 moved, 0 reshaped), 0 new, 0 lost; ", 0), 0u)
      << host.statusTexts.back();

  hp.messages.question_answers.push_back(true);  // replace the texture beside the car
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_FALSE(editor->model.Modified);
  const scene_test::Output cli = scene_test::RunShell(
      std::string(VORNELLE_CLI) + " import-car " + scene_test::Quoted(folder + "moved.glb") + " " +
      scene_test::Quoted(folder + "cli.fce") + " --onto " + scene_test::Quoted(folder + "demo.fce"));
  ASSERT_EQ(cli.status, 0) << cli.text;
  EXPECT_TRUE(hp.files.files["/cars/demo.fce"] == scene_test::ReadFile(folder + "cli.fce"));
  EXPECT_FALSE(hp.files.files["/cars/demo.fce"] == SampleFile("demo.fce"));
}


}  // namespace
}  // namespace vornelle
