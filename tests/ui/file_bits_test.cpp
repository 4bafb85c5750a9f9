// What a modder did not change stays as it was in the file, through the editor's own flow on
// the real file system: open an add-on car, orbit, select in the Surfaces mode, set a flag,
// save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "addon_car.h"
#include "platform/headless.h"
#include "recording_window_host.h"
#include "ui/editor.h"
#include "ui/main_window.h"
#include "ui/panel_commands.h"
#include "ui/panel_state.h"
#include "ui/panels.h"

namespace vornelle {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The window logic on the headless platform, but with the real file system in a folder of
// its own.
class RealFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("vornelle-file-bits-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    files = MakePosixFileSystem(hp.messages);
    hp.platform.files = files.get();
    hp.platform.screen = ScreenSize{1024, 768};
    editor = std::make_unique<Editor>(hp.platform);
    ASSERT_TRUE(CreateMainWindow(*editor, host, 800, 600));
    OnSize(*editor, 800, 600);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void Open(const std::filesystem::path& path) {
    hp.dialogs.file_answers.push_back({true, path.string(), 1});
    OnCommand(*editor, kCmdOpen, 0, false);
    ASSERT_TRUE(editor->model.ModelLoaded);
  }
  void Mode(int mode) {
    OnCommand(*editor, kCmdModeFirst + mode, 0, false);
    ASSERT_EQ(editor->view.EditMode, mode);
  }
  // A click on item k of the flag list, as the window passes it on.
  void ClickFlag(int k, bool on) {
    hp.controls.SetItemSelected(kFlagList, k, on);
    OnCommand(*editor, kFlagList, kListSelectionChanged, true);
  }

  std::filesystem::path folder;
  HeadlessPlatform hp;
  std::unique_ptr<FileSystem> files;
  RecordingWindowHost host;
  std::unique_ptr<Editor> editor;
};

TEST_F(RealFiles, SelectOrbitSetAFlagSaveAddsOnlyTheFlagBit) {
  const std::vector<std::uint8_t> original = test::AddOnCarFce4();
  const auto path = folder / "car.fce";
  WriteBytes(path, original);
  Open(path);
  // Orbit: a drag in the view in the Camera mode, then a frame.
  OnMouseDown(*editor, 1, 0, 500, 300);
  OnMouseMove(*editor, 0, 560, 340);
  OnMouseUp(*editor, 1, 0, 560, 340);
  Mode(kModeSurfaces);
  ASSERT_EQ(editor->model.CurrentPart, 0);
  // With nothing selected, a click on flag 0x200 selects the three body triangles carrying it;
  // a click on "High Chrome" then sets that flag on them.
  ClickFlag(9, true);
  int selected = 0;
  for (const Triangle& t : editor->model.Triangles) selected += IsSelected(t);
  ASSERT_EQ(selected, 3);
  ClickFlag(1, true);
  TransformAndRender(*editor);
  int backFacing = 0;
  for (const Triangle& t : editor->model.Triangles) backFacing += (t.Marks & kMarkBackFacing) != 0;
  ASSERT_GT(backFacing, 0) << "the frame marks a two-sided triangle seen from behind";
  OnCommand(*editor, kCmdSave, 0, false);
  ASSERT_FALSE(editor->model.Modified);

  const std::vector<std::uint8_t> saved = ReadBytes(path);
  ASSERT_EQ(test::WordAt(saved, 8), 236u);
  int changed = 0;
  for (std::uint32_t t = 0; t < 236; ++t) {
    const std::uint32_t before = test::FlagWordAt(original, t), after = test::FlagWordAt(saved, t);
    const bool picked = t == 5 || t == 50 || t == 100;
    EXPECT_EQ(after, picked ? (before | 0x002u) : before) << "triangle " << t;
    changed += after != before;
  }
  EXPECT_EQ(changed, 3);
}

// The share of pixels that differ between two frames of the same size.
template <typename Pixels>
double DifferentShare(const Pixels& a, const Pixels& b) {
  EXPECT_EQ(a.size(), b.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differ += a[i] != b[i];
  return a.empty() ? 1.0 : static_cast<double>(differ) / static_cast<double>(a.size());
}

// A car with smooth authored normals and no smoothing data of ours looks the same in the view
// before and after the Surfaces mode is entered, and keeps its vertex count.
TEST_F(RealFiles, EnteringSurfacesModeKeepsTheLookOfACarWithAuthoredNormals) {
  WriteBytes(folder / "car.fce", test::AddOnCarFce4());
  Open(folder / "car.fce");
  // The Surfaces mode shows the current part alone: so does the view before it.
  for (int p = 1; p < editor->model.PartCount(); ++p) editor->model.PartFlags[p] &= ~kPartShown;
  // A view from above and the side, where the roof's shading shows every normal.
  OnMouseDown(*editor, 1, 0, 500, 300);
  OnMouseMove(*editor, 0, 530, 260);
  OnMouseUp(*editor, 1, 0, 530, 260);
  TransformAndRender(*editor);
  const auto before = editor->view.Buffers.Frame.Pixels;
  const std::uint32_t vertices = editor->model.Header.VertexCount;
  const ModelArray<Vector3> normals = editor->model.Normals;
  Mode(kModeSurfaces);
  EXPECT_EQ(editor->model.Header.VertexCount, vertices);
  TransformAndRender(*editor);
  const double share = DifferentShare(before, editor->view.Buffers.Frame.Pixels);
  std::size_t background = 0;
  for (std::uint32_t c : before) background += c == before[0];
  ASSERT_LT(background, before.size() * 9 / 10) << "the car fills part of the view";
  EXPECT_LT(share, 0.005) << share;
  std::printf("vertices %u -> %u, %.4f of the pixels differ\n", vertices,
              editor->model.Header.VertexCount, share);
}

}  // namespace
}  // namespace vornelle
