// The editor's small habits: position boxes in the file's coordinates, Save as for an NFS3
// car, the status line after Open, the background colour.
#include <cstring>

#include "model/fce_io.h"
#include "panel_fixture.h"
#include "ui/background.h"
#include "ui/entry_boxes.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

using paneltest::PanelLogic;

class Habits : public PanelLogic {
 protected:
  void Command(int id) { OnCommand(*editor, id, 0, false); }
  float FileZ(const std::vector<std::uint8_t>& file, std::size_t at) {
    float f;
    std::memcpy(&f, file.data() + at, 4);
    return f;
  }
};

TEST_F(Habits, PositionBoxesShowAndTakeTheFilesCoordinates) {
  // :HLFW (part 1) sits at z = 1.35 in the file: in front, as info and other programs show it.
  ChoosePart(1);
  EXPECT_EQ(C(kValueBoxZ).text, "1.350");
  hp.dialogs.entry_answers.push_back("1.2");
  Send(kValueBoxZ);
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].z, -1.2f);  // memory holds z negated
  EXPECT_EQ(C(kValueBoxZ).text, "1.200");
  Command(kCmdSave);
  const auto& file = hp.files.files["/cars/demo.fce"];
  // Part positions start at 0x120, 12 bytes each.
  EXPECT_FLOAT_EQ(FileZ(file, 0x120 + 12 * 1 + 8), 1.2f);

  // A dummy's box the same way: dummy 0 (a headlight) is at z = 2.19 in the file.
  Mode(kModeDummies);
  hp.controls.SetCurrentItem(kDummyList, 0);
  Send(kDummyList, kListSelectionChanged);
  EXPECT_EQ(C(kValueBoxZ).text, "2.190");
  hp.dialogs.entry_answers.push_back("-2.5");
  Send(kValueBoxZ);
  EXPECT_FLOAT_EQ(model().Header.DummyPositions[0].z, 2.5f);
  // Undo shows the part's file z again in the Parts mode.
  Mode(kModeParts);
  EXPECT_EQ(C(kValueBoxZ).text, "1.200");
}

TEST_F(Habits, TheStatusLineAfterOpenTellsOfTheNewCar) {
  Command(kCmdSave);
  ASSERT_EQ(host.statusTexts.back(), "Saved demo.fce");
  hp.files.files["/cars/other.fce"] = hp.files.files["/cars/demo.fce"];
  hp.files.files["/cars/other00.tga"] = hp.files.files["/cars/demo00.tga"];
  hp.dialogs.file_answers.push_back({true, "/cars/other.fce", 1});
  Command(kCmdOpen);
  EXPECT_EQ(host.statusTexts.back(), "Opened other.fce");
  // One that cannot be opened says so too; the car on screen stays.
  hp.files.files["/cars/bad.fce"] = std::vector<std::uint8_t>(10, 0);
  hp.dialogs.file_answers.push_back({true, "/cars/bad.fce", 1});
  Command(kCmdOpen);
  EXPECT_EQ(host.statusTexts.back(), "Could not open bad.fce; the car on screen stays");
  // A car the game would refuse says how much is wrong.
  auto bytes = hp.files.files["/cars/demo.fce"];
  bytes[0x10] = 0;  // no texture page
  hp.files.files["/cars/pages.fce"] = bytes;
  hp.dialogs.file_answers.push_back({true, "/cars/pages.fce", 1});
  Command(kCmdOpen);
  EXPECT_NE(host.statusTexts.back().find("; 1 error, 0 warnings for the game"), std::string::npos)
      << host.statusTexts.back();
}

TEST_F(Habits, SaveAsIsTitledForTheCarsFormatAndAddsTheExtension) {
  hp.dialogs.file_answers.push_back({true, "/cars/typed", 1});
  Command(kCmdSaveAs);
  ASSERT_FALSE(hp.dialogs.requests.empty());
  EXPECT_EQ(hp.dialogs.requests.back().title, "Save NFS4 FCE file as:");
  EXPECT_TRUE(hp.files.files.count("/cars/typed.fce"));
  EXPECT_FALSE(hp.files.files.count("/cars/typed"));

  hp.files.files["/cars/demo3.fce"] = paneltest::SampleFile("demo3.fce");
  hp.files.files["/cars/demo300.tga"] = paneltest::SampleFile("demo300.tga");
  hp.dialogs.file_answers.push_back({true, "/cars/demo3.fce", 1});
  Command(kCmdOpen);
  ASSERT_EQ(model().SourceFormat, FceFormat::Fce3);
  hp.dialogs.file_answers.push_back({true, "/cars/nfs3 car", 2});
  Command(kCmdSaveAs);
  EXPECT_EQ(hp.dialogs.requests.back().title, "Save NFS3 FCE file as:");
  EXPECT_EQ(hp.dialogs.requests.back().filter_index, 2);
  ASSERT_TRUE(hp.files.files.count("/cars/nfs3 car.fce"));
  EXPECT_EQ(model().SourceFormat, FceFormat::Fce3);
  // A name with an extension keeps it.
  hp.dialogs.file_answers.push_back({true, "/cars/kept.FCE", 2});
  Command(kCmdSaveAs);
  EXPECT_TRUE(hp.files.files.count("/cars/kept.FCE"));
}

TEST_F(Habits, TheBackgroundIsBlackGreyOrWhiteAndKeptInTheSettings) {
  const ViewBuffers& b = editor->view.Buffers;
  auto corner = [&] { return b.Frame.Pixels[b.RowOffsets[2] + 2]; };  // no car there
  EXPECT_EQ(corner(), 0x000000u);
  EXPECT_TRUE(MenuChecked(*editor, kCmdBackgroundFirst));
  for (int i : {2, 1}) {
    Command(kCmdBackgroundFirst + i);
    EXPECT_EQ(corner(), i == 2 ? 0xFFFFFFu : 0x808080u);
    for (int k = 0; k < kBackgroundCount; ++k)
      EXPECT_EQ(MenuChecked(*editor, kCmdBackgroundFirst + k), k == i) << k;
  }
  // The car is drawn over it as before: some pixels are neither the background nor black.
  int car = 0;
  for (int y = 0; y < b.Rect.Height; ++y)
    for (int x = 0; x < b.Rect.Width; ++x) car += b.Frame.Pixels[b.RowOffsets[y] + x] != 0x808080u;
  EXPECT_GT(car, 1000);
  // Closing writes the settings; the next start reads grey back.
  ASSERT_TRUE(OnClose(*editor));
  auto next = std::make_unique<Editor>(hp.platform);
  RecordingWindowHost nextHost;
  ASSERT_TRUE(CreateMainWindow(*next, nextHost, 800, 600));
  EXPECT_EQ(BackgroundIndex(*next), 1);
  EXPECT_TRUE(MenuChecked(*next, kCmdBackgroundFirst + 1));
  EXPECT_FALSE(MenuChecked(*next, kCmdBackgroundFirst));
}

}  // namespace
}  // namespace vornelle
