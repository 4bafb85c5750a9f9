// The main window's logic on the headless platform: creation, the menu and toolbar states,
// opening and saving, the view flags, the mode switches, the view keys, the mouse routing,
// the snapshot after a change, closing, and the button looks.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <set>

#include "model/fce_io.h"
#include "panel_fixture.h"
#include "platform/headless.h"
#include "recording_window_host.h"
#include "ui/editor.h"
#include "ui/menu.h"
#include "ui/toolbar.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

using paneltest::PutSampleCar;
using paneltest::SampleFile;

// Every test starts from the same state: a headless platform whose file table holds the sample
// car, a recording host, and an editor with an 800 x 528 client and no car open. Tests drive it
// through OnCommand, the mouse functions and OnClose, then read the editor's fields, what the host
// recorded and the boxes kept in hp.messages.shown.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PutSampleCar(hp);
    // A failed assertion in SetUp skips the test body, so no test runs on a missing or truncated
    // sample. The save tests use the same bound of 8248 bytes to tell a written file from one they
    // emptied.
    ASSERT_GT(hp.files.files["/cars/demo.fce"].size(), 8248u);
    editor = std::make_unique<Editor>(hp.platform);
    ASSERT_TRUE(CreateMainWindow(*editor, host, 800, 528));
    OnSize(*editor, 800, 528);
  }

  // File > Open with the dialog answering `path`.
  void Open(const std::string& path) {
    // The answer has to be queued before the command, because the dialog is answered while
    // OnCommand runs. With an empty queue the dialog counts as cancelled.
    hp.dialogs.file_answers.push_back({true, path, 1});
    OnCommand(*editor, kCmdOpen, 0, false);
  }

  int Button(int id) const { return ButtonState(*editor, id); }
  bool Grayed(int id) const { return MenuGrayed(*editor, id); }
  bool Checked(int id) const { return MenuChecked(*editor, id); }
  bool Shown(const std::string& text) const {
    // The search covers every box since the list was last cleared, so a test that cares about
    // later boxes clears hp.messages.shown first.
    for (const auto& s : hp.messages.shown)
      if (s == text) return true;
    return false;
  }

  // Members are destroyed in reverse order, so the editor goes first, while the platform it was
  // built on and the host it was given still exist. Keep it declared last.
  HeadlessPlatform hp;
  RecordingWindowHost host;
  std::unique_ptr<Editor> editor;
};

TEST_F(WindowTest, StartsWithTheResourceMenuAboutImageAndTheProgramsNameAsTitle) {
  for (const MenuPopup& popup : MainMenu())
    for (const MenuEntry& entry : popup.entries) {
      if (entry.id == 0) continue;
      // Compared with the menu table itself, so a change of an item's initial state in the table
      // needs no change here. The named checks below pin the few items that matter.
      EXPECT_EQ(Grayed(entry.id), entry.grayed) << entry.id;
    }
  EXPECT_FALSE(Grayed(kCmdOpen));
  EXPECT_FALSE(Grayed(kCmdQuit));
  EXPECT_FALSE(Grayed(kCmdAbout));
  EXPECT_TRUE(Grayed(kCmdSave));
  EXPECT_EQ(editor->WindowTitle, "Vornelle");
  EXPECT_EQ(host.title, "Vornelle");
  EXPECT_TRUE(editor->AboutShown);
  // The toolbar mirrors the menu; Open and Help are never disabled.
  for (int id : {1201, 1202, 1203, 1204, 1230, 1234, 1235, 1238})
    EXPECT_EQ(Button(id), kButtonDisabled) << id;
  EXPECT_EQ(Button(1200), kButtonNormal);
  EXPECT_EQ(Button(1225), kButtonNormal);
  // The view is the client minus the panel and the toolbar; Help sits at view width + 152.
  EXPECT_EQ(editor->view.Buffers.Rect.Width, 608);
  // 800 - 192 = 608 columns and 528 - 48 = 480 rows.
  EXPECT_EQ(editor->view.Buffers.Rect.Height, 480);
  EXPECT_EQ(editor->HandleAreaX, 608 + 144);
  EXPECT_EQ(host.placed[1225].left, 608 + 152);
  EXPECT_EQ(host.placed[1230].left, 8);
  EXPECT_EQ(host.placed[1238].left, 524);
  // The about picture is centred in the grey view: 400 x 300 at (104, 90).
  const ViewBuffers& b = editor->view.Buffers;
  // Pixels are reached through RowOffsets because the frame can be wider than the view. (5, 5)
  // lies outside the picture; (304, 240), checked next, is the picture's middle: 104 + 400 / 2 and
  // 90 + 300 / 2.
  EXPECT_EQ(b.Frame.Pixels[b.RowOffsets[5] + 5], kGreyViewColor);
  EXPECT_NE(b.Frame.Pixels[b.RowOffsets[90 + 150] + 104 + 200], kGreyViewColor);
}

TEST_F(WindowTest, AClientLargerThanTheScreenGivesAViewOfTheScreen) {
  OnSize(*editor, 3000, 2000);
  // The headless screen is 1024 x 768, so the view stops at 832 x 720 although the client would
  // give 2808 x 1952.
  EXPECT_EQ(editor->view.Buffers.Rect.Width, 1024 - 192);
  EXPECT_EQ(editor->view.Buffers.Rect.Height, 768 - 48);
  // A move to a larger screen makes the buffers larger, so the view may grow with it.
  hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
  OnCommand(*editor, kCmdOpen, 0, false);
  // No new OnSize is sent: the client is still 3000 x 2000, so the view has to be worked out again
  // here and is now limited by the new screen, to 1728 x 1032.
  OnScreenChanged(*editor, 1920, 1080);
  // The buffers take the size of the whole screen, not of the view, so later size changes up to
  // the screen fit into them.
  EXPECT_EQ(editor->view.Buffers.Frame.Width, 1920);
  EXPECT_EQ(editor->view.Edges.Rows, 1080);
  EXPECT_EQ(editor->view.Buffers.Rect.Width, 1920 - 192);
  EXPECT_EQ(editor->view.Buffers.Rect.Height, 1080 - 48);
  // A frame of the larger view draws the car, every row within the buffers.
  OnSize(*editor, 1920, 1080);
  const ViewBuffers& b = editor->view.Buffers;
  // The centre is row 516, column 864. That column lies to the right of the 832 columns the view
  // had before, so the pixel also shows that the added part is drawn.
  EXPECT_NE(b.Frame.Pixels[b.RowOffsets[b.Rect.Height / 2] + b.Rect.Width / 2], kBackgroundColor);
}

TEST_F(WindowTest, OpenLoadsTheCarEnablesTheMenusAndNamesTheWindow) {
  Open("/cars/demo.fce");
  ASSERT_EQ(hp.dialogs.requests.size(), 1u);
  const FileDialogRequest& r = hp.dialogs.requests[0];
  EXPECT_EQ(r.title, "Open NFS4 FCE file:");
  ASSERT_EQ(r.filters.size(), 2u);
  EXPECT_EQ(r.filters[0].description, "NFS4 FCE files");
  EXPECT_EQ(r.filters[0].pattern, "*.fce");
  EXPECT_EQ(r.filters[1].description, "Car archive");  // shown as "Car archive (*.viv)"
  EXPECT_EQ(r.filters[1].pattern, "*.viv");
  EXPECT_EQ(r.default_extension, "fce");
  EXPECT_TRUE(editor->model.ModelLoaded);
  EXPECT_TRUE(editor->model.TextureLoaded);
  EXPECT_EQ(editor->WindowTitle, "Vornelle: demo.fce");
  EXPECT_EQ(host.title, "Vornelle: demo.fce");
  EXPECT_EQ(editor->car.file, "/cars/demo.fce");
  // The temporary files of killed saves beside the car are looked for once, on opening it.
  EXPECT_EQ(hp.files.cleaned, std::vector<std::string>{"/cars/demo.fce"});
  for (int id :
       {1001, 1002, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1016, 1018, 1019, 1020})
    EXPECT_FALSE(Grayed(id)) << id;
  // Opening is no edit, so there is nothing to step back to yet.
  EXPECT_TRUE(Grayed(kCmdUndo));
  EXPECT_TRUE(Grayed(kCmdRedo));
  // Camera/Light mode; ViewFlags 0xC2: solid, transparent windows.
  EXPECT_EQ(editor->view.EditMode, 0);
  EXPECT_TRUE(Checked(1008));
  EXPECT_TRUE(Checked(1014));
  EXPECT_FALSE(Checked(1013));
  EXPECT_TRUE(Checked(1018));
  EXPECT_FALSE(Checked(1019));
  // The mode buttons are 1230 + mode and the drawing buttons 1235 + flag bit. Mode 0 pushes 1230,
  // and bit 1 of 0xC2, solid, pushes 1236.
  EXPECT_EQ(Button(1230), kButtonPushed);
  EXPECT_EQ(Button(1231), kButtonNormal);
  EXPECT_EQ(Button(1236), kButtonPushed);
  EXPECT_EQ(Button(1235), kButtonNormal);
  EXPECT_EQ(Button(1201), kButtonNormal);
  EXPECT_EQ(Button(1203), kButtonDisabled);
  // The first frame shows the car: something in the view's centre is not background.
  const ViewBuffers& b = editor->view.Buffers;
  const int cx = b.Rect.Width / 2, cy = b.Rect.Height / 2;
  EXPECT_NE(b.Frame.Pixels[b.RowOffsets[cy] + cx], kBackgroundColor);
  EXPECT_GE(host.viewInvalidations, 1);
  // The streamed shown[0] is evaluated only when the check fails, that is, when the list has a
  // first element.
  EXPECT_TRUE(hp.messages.shown.empty()) << hp.messages.shown[0];
}

TEST_F(WindowTest, AModelWithoutTextureAsksForOneAndFallsBackToSolid) {
  // The texture is looked for beside the car under the car's base name plus "00.tga", so demo.fce
  // asks for demo00.tga. Without it Open shows an error and then a second dialog that proposes
  // this path.
  hp.files.files.erase("/cars/demo00.tga");
  Open("/cars/demo.fce");  // the texture dialog has no answer: cancelled
  EXPECT_TRUE(Shown("Error: Texture file 'demo00.tga' not found!"));
  ASSERT_EQ(hp.dialogs.requests.size(), 2u);
  EXPECT_EQ(hp.dialogs.requests[1].title, "Open TGA texture file:");
  EXPECT_EQ(hp.dialogs.requests[1].path, "/cars/demo00.tga");
  EXPECT_EQ(hp.dialogs.requests[1].filters[0].description, "TGA Graphic File");
  EXPECT_TRUE(editor->model.ModelLoaded);
  EXPECT_FALSE(editor->model.TextureLoaded);
  EXPECT_TRUE(Grayed(kCmdTextures));
  // With a texture the same car opens with 0xC2. Without one the two window bits 0xC0 are gone and
  // solid, 0x02, is left, which is why Hide windows is the checked item.
  EXPECT_EQ(editor->view.ViewFlags, 0x02u);
  EXPECT_TRUE(Checked(kCmdHideWindows));
  EXPECT_EQ(Button(1237), kButtonDisabled);
  // Textures stays off: the grayed item sends nothing, and even sent it would need a texture.
  OnCommand(*editor, kCmdTextures, 0, false);
  // The Textures button, 1235 + 2, is tried as well as the menu item, since both routes could
  // change the flag.
  OnCommand(*editor, 1237, 0, true);
  EXPECT_EQ(editor->view.ViewFlags, 0x02u);
}

TEST_F(WindowTest, TheTextureDialogCanPickAnotherFile) {
  hp.files.files["/cars/paint.tga"] = hp.files.files["/cars/demo00.tga"];
  hp.files.files.erase("/cars/demo00.tga");
  // The answers are taken in the order they are queued: first the car, then the texture that the
  // missing demo00.tga makes the editor ask for.
  hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
  hp.dialogs.file_answers.push_back({true, "/cars/paint.tga", 1});
  OnCommand(*editor, kCmdOpen, 0, false);
  EXPECT_TRUE(editor->model.TextureLoaded);
  EXPECT_FALSE(Grayed(kCmdTextures));
}

// Only smoothing data that are there and refused are damaged: a file without our marker
// (0 at offset 4, or another tool's word) loads the default groups with a note in the status
// line and no box; a marker whose data fail their tests shows the box.
TEST_F(WindowTest, OpeningShowsTheSmoothingMessageOnlyForRejectedData) {
  const std::string kSmoothing = "Message: Surface smoothing data are damaged or can't be loaded!";
  const std::string kDefaults = "No smoothing groups stored: default groups made";
  const std::vector<std::uint8_t> sample = SampleFile("demo.fce");
  // The smoothing head follows the core tables and starts with the marker again.
  const std::uint32_t nv = sample[12] | sample[13] << 8 | sample[14] << 16 | sample[15] << 24;
  // Both counts are little-endian 32-bit numbers, this one at offset 8 and the one above at offset
  // 12. Bytes 10 27 00 00, for example, give 0x2710 = 10000. They are read from the sample so that
  // the test follows it when it changes.
  const std::uint32_t nt = sample[8] | sample[9] << 8 | sample[10] << 16 | sample[11] << 24;
  const std::size_t head = kFceHeaderSize + FceCoreTablesSize(nv, nt);
  // Keeps the reads at `head` within the file. The check after it proves that the computed offset
  // really hits the second marker; otherwise the broken-head case would damage some other byte and
  // test nothing useful.
  ASSERT_LT(head + 4, sample.size());
  ASSERT_EQ(sample[head], 'V');
  // The message and the note exclude each other. The third case expects neither, because its
  // stored data are present and accepted.
  struct Case {
    std::array<std::uint8_t, 4> marker;
    bool breakHead;
    bool message;
    bool defaultsNote;
  } cases[] = {{{0, 0, 0, 0}, false, false, true},
               {{1, 0, 0, 0}, false, false, true},
               {{'V', 'R', 'N', 'L'}, false, false, false},
               {{'V', 'R', 'N', 'L'}, true, true, false}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = sample;
    std::copy(c.marker.begin(), c.marker.end(), bytes.begin() + 4);
    // The marker at offset 4 stays intact, so the file still claims to hold smoothing data; the
    // data themselves then fail on their first letter.
    if (c.breakHead) bytes[head] = 'X';
    hp.files.files["/cars/mark.fce"] = bytes;
    // A texture under the matching name keeps the missing-texture error and its dialog out of this
    // test.
    hp.files.files["/cars/mark00.tga"] = SampleFile("demo00.tga");
    hp.messages.shown.clear();
    // The editor and the host serve all four cases, so what the previous case left behind must go
    // before the next file is opened.
    host.statusTexts.clear();
    Open("/cars/mark.fce");
    EXPECT_TRUE(editor->model.ModelLoaded);
    EXPECT_EQ(Shown(kSmoothing), c.message) << int(c.marker[0]) << c.breakHead;
    // The status line after Open names the car and carries the note.
    const bool noted = !host.statusTexts.empty() &&
                       host.statusTexts.back().rfind("Opened mark.fce", 0) == 0 &&
                       host.statusTexts.back().find(kDefaults) != std::string::npos;
    // rfind with position 0 can match only at the very start, so the line has to begin with the
    // car's name, while the note may stand anywhere after it.
    EXPECT_EQ(noted, c.defaultsNote) << int(c.marker[0]) << c.breakHead;
    // Absent data do not count as rejected: the flag is set in the fourth case and clear in the
    // three before it.
    EXPECT_EQ(editor->model.SmoothingDataRejected, c.breakHead);
  }
}

// The display colours: hue scaled to 0..179, saturation and brightness halved, transparency
// kept, for each preset of the four tables.
TEST_F(WindowTest, OpeningBuildsTheDisplayColoursFromTheHeader) {
  std::vector<std::uint8_t> bytes = SampleFile("demo.fce");
  // The sample is patched at fixed header offsets: the preset count at 0x820, the first table at
  // 0x824 and the fourth at 0x8E4. The last two are 0xC0 apart, three tables of 0x40 bytes. A
  // colour takes four bytes, so + 4 is the second preset.
  bytes[0x820] = 2;  // two presets
  const std::uint8_t primary0[] = {255, 255, 254, 77}, driver1[] = {128, 3, 1, 200};
  std::copy(std::begin(primary0), std::end(primary0), bytes.begin() + 0x824);
  std::copy(std::begin(driver1), std::end(driver1), bytes.begin() + 0x8E4 + 4);
  hp.files.files["/cars/paint.fce"] = bytes;
  hp.files.files["/cars/paint00.tga"] = SampleFile("demo00.tga");
  Open("/cars/paint.fce");
  ASSERT_TRUE(editor->model.ModelLoaded);
  using C = std::array<std::uint8_t, 4>;
  // Hue 255 becomes 179 and 128 becomes 90. Halving drops the remainder: 255 and 254 both give
  // 127, 3 gives 1 and 1 gives 0. The fourth byte, 77 or 200, passes through unchanged.
  EXPECT_EQ(editor->model.WorkingColors[0][0], (C{179, 127, 127, 77}));
  EXPECT_EQ(editor->model.WorkingColors[3][1], (C{90, 1, 0, 200}));
}

// Does without the WindowTest fixture, because the folders must exist before CreateMainWindow runs
// and the fixture has already called it.
TEST(WindowStart, RemovesTheUndoFoldersOfEndedEditorsOnly) {
  HeadlessPlatform hp;
  RecordingWindowHost host;
  for (const char* folder : {"/tmp/vornelle-undo-dead", "/tmp/vornelle-undo-alive"}) {
    hp.files.directories.insert(folder);
    hp.files.files[std::string(folder) + "/vrnl001.tmp"] = {1, 2, 3};
  }
  // Just one of the two folders is reported as abandoned. The other stands for an editor that is
  // still running and needs its undo files.
  hp.files.abandoned.insert("/tmp/vornelle-undo-dead");
  Editor editor(hp.platform);
  ASSERT_TRUE(CreateMainWindow(editor, host, 800, 528));
  EXPECT_FALSE(hp.files.IsDirectory("/tmp/vornelle-undo-dead"));
  // The folder and the file in it are separate entries of the headless file table, so both are
  // checked.
  EXPECT_FALSE(hp.files.files.count("/tmp/vornelle-undo-dead/vrnl001.tmp"));
  EXPECT_TRUE(hp.files.files.count("/tmp/vornelle-undo-alive/vrnl001.tmp"));
}

// Files that fail to open, each with the box it must give.
struct FailedOpen {
  const char* name;
  std::vector<std::uint8_t> bytes;
  // Each text needs exactly one %s: WithPath replaces the first one and leaves any other as it is.
  const char* shown;     // the first box, %s the path
  bool special = false;  // a pipe or a device
};

std::vector<FailedOpen> FailedOpens() {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The eight signature bytes are padded to 20000 so that the file is not refused for being too
  // short before its content is looked at. The 9000 bytes of the damaged file serve the same
  // purpose.
  png.resize(20000, 0);
  return {
      {"empty.fce", {}, "Error: '%s' is not an FCE car file: it is too short (0 bytes)!"},
      {"short.fce", std::vector<std::uint8_t>(100, 0),
       "Error: '%s' is not an FCE car file: it is too short (100 bytes)!"},
      {"picture.fce", png, "Error: '%s' is not an FCE car file: it is a PNG picture!"},
      {"damaged.fce", std::vector<std::uint8_t>(9000, 0xFF),
       "Error: The file is damaged and can't be loaded!\n(Invalid number of parts\nin "
       "header)\n'%s'"},
      {"pipe.fce", {}, "Error: '%s' is not a regular file (a pipe, a device or a socket)!", true},
  };
}

std::string WithPath(const char* text, const std::string& path) {
  std::string s = text;
  // A text without %s would make find return npos and replace throw std::out_of_range, so a bad
  // table row ends the test with an error instead of passing unnoticed.
  return s.replace(s.find("%s"), 2, path);
}

// Each round edits the sample car, lets another open fail, compares the state with copies taken
// beforehand and then quits with saving. The round ends with a new editor and a fresh sample, so
// the cases do not depend on each other.
TEST_F(WindowTest, AFailedOpenKeepsTheCarOnScreenWithItsPathHistoryAndMenus) {
  for (const FailedOpen& f : FailedOpens()) {
    SCOPED_TRACE(f.name);
    Open("/cars/demo.fce");
    OnCommand(*editor, 1009, 0, false);  // Parts, with an edit in its history
    editor->model.Header.PartPositions[0].x += 1.0f;
    // The edit is made directly in the model, so the pending flag has to be raised by hand. The
    // next command then takes the snapshot, and the car counts as modified.
    editor->editing.SnapshotPending = true;
    OnCommand(*editor, 1007, 0, false);  // any command: the snapshot follows
    ASSERT_TRUE(editor->model.Modified);
    // The file's content before the edit is saved. It has to be a copy, since OnClose below
    // rewrites the entry.
    const auto before = hp.files.files["/cars/demo.fce"];
    const int undoIndex = editor->undo.UndoIndex;
    const auto valid = editor->undo.SlotValid;
    const float x = editor->model.Header.PartPositions[0].x;
    const std::string path = std::string("/cars/") + f.name;
    if (f.special)
      hp.files.special_files.insert(path);
    else
      hp.files.files[path] = f.bytes;
    hp.messages.shown.clear();
    // The car is modified, so Open asks about saving before it shows the dialog. Without this
    // answer the open would not get as far as the bad file.
    hp.messages.three_way_answers.push_back(Answer::No);  // the changes are not saved
    Open(path);
    ASSERT_GE(hp.messages.shown.size(), 2u);
    // Index 0 is the question about saving; the box about the file comes second.
    EXPECT_EQ(hp.messages.shown[1], WithPath(f.shown, path));
    EXPECT_TRUE(editor->model.ModelLoaded);
    EXPECT_EQ(editor->model.Header.PartPositions[0].x, x);
    EXPECT_TRUE(editor->model.Modified);
    EXPECT_EQ(editor->ModelPath, "/cars/demo.fce");
    EXPECT_EQ(editor->car.file, "/cars/demo.fce");
    // Only the start of the title is compared, which leaves room for more text after the name
    // while the car is modified.
    EXPECT_EQ(editor->WindowTitle.rfind("Vornelle: demo.fce", 0), 0u) << editor->WindowTitle;
    EXPECT_EQ(editor->view.EditMode, 1);
    EXPECT_TRUE(Checked(1009));
    EXPECT_EQ(editor->undo.UndoIndex, undoIndex);
    // The set of valid slots is compared as well as the index, because a history that was emptied
    // could still show the same index.
    EXPECT_EQ(editor->undo.SlotValid, valid);
    EXPECT_FALSE(Grayed(kCmdSave));
    EXPECT_FALSE(Grayed(1005)) << "undo stays";
    // Quit and save: the car on screen goes to its own file, never to the one that failed.
    hp.messages.three_way_answers.push_back(Answer::Yes);
    // The failed open must not have cleared Modified, or OnClose would leave the edit unsaved and
    // the comparison with `before` would fail.
    ASSERT_TRUE(OnClose(*editor));
    EXPECT_NE(hp.files.files["/cars/demo.fce"], before);
    // A special file has no entry in the table. Indexing would create an empty one, equal to the
    // empty bytes of the case, and prove nothing.
    if (!f.special) {
      EXPECT_EQ(hp.files.files[path], f.bytes);
    }
    editor = std::make_unique<Editor>(hp.platform);
    ASSERT_TRUE(CreateMainWindow(*editor, host, 800, 528));
    // OnClose has just saved the moved part into demo.fce, so the original is put back for the
    // next round.
    PutSampleCar(hp);
  }
}

// Without a car on screen a failed open grays the menus, and Quit asks nothing and writes
// no car anywhere.
TEST_F(WindowTest, AFailedOpenWithoutACarGraysTheMenusAndQuitAsksNothing) {
  hp.files.files["/cars/broken.fce"] = std::vector<std::uint8_t>(9000, 0xFF);
  // Raised without a car to show that the question on Quit depends on a loaded car and not on this
  // flag alone.
  editor->model.Modified = true;  // whatever the flags say
  Open("/cars/broken.fce");
  EXPECT_FALSE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->WindowTitle.rfind("Vornelle", 0), 0u);
  EXPECT_EQ(editor->car.file, "");
  for (int id : {1001, 1002, 1008, 1012, 1013, 1016, 1018, 1019, 1020})
    EXPECT_TRUE(Grayed(id)) << id;
  EXPECT_EQ(Button(1201), kButtonDisabled);
  hp.messages.shown.clear();
  // A copy from before closing. Closing may add other files, such as the settings, so only names
  // containing ".fce" are compared.
  const auto files = hp.files.files;
  ASSERT_TRUE(OnClose(*editor));
  for (const auto& s : hp.messages.shown) EXPECT_EQ(s.find("Save FCE"), std::string::npos) << s;
  for (const auto& [name, bytes] : hp.files.files)
    if (name.find(".fce") != std::string::npos) {
      // at() throws for a name that was not there before, so a newly written car file fails the
      // test just as a changed one does.
      EXPECT_EQ(bytes, files.at(name)) << name;
    }
}

TEST_F(WindowTest, AFileThatCannotBeOpenedLeavesTheLoadedCarAndItsPathAlone) {
  Open("/cars/demo.fce");
  Open("/cars/missing.fce");
  EXPECT_TRUE(Shown("Error: Error:2 (No such file or directory) reading '/cars/missing.fce'"));
  // The missing file is noticed before the loaded car is given up, so model, path, title and menus
  // still belong to demo.fce.
  EXPECT_TRUE(editor->model.ModelLoaded);
  // A later Save must not write the old car over the name that failed.
  EXPECT_EQ(editor->ModelPath, "/cars/demo.fce");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: demo.fce");
  EXPECT_FALSE(Grayed(kCmdSave));
}

TEST_F(WindowTest, CancellingTheOpenDialogChangesNothing) {
  OnCommand(*editor, kCmdOpen, 0, false);  // no answer queued: cancelled
  EXPECT_EQ(hp.dialogs.requests.size(), 1u);
  EXPECT_FALSE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->WindowTitle, "Vornelle");
  EXPECT_TRUE(Grayed(kCmdSave));
}

// One row: the flags set before the command, the command, and the flags expected after it. Bits 0
// to 3 are wireframes, solid, textures and normals; the bits in 0xC0 choose how windows are drawn.
struct FlagCase {
  std::uint32_t before;
  int command;
  std::uint32_t after;
};

// The rows spell out the rules: solid and textures exclude each other, wireframes may join either,
// and switching off the last of the three turns another one on. Normals and the window bits change
// without touching these.
TEST_F(WindowTest, ViewFlagCommandsKeepOneDrawingModeOn) {
  Open("/cars/demo.fce");
  const FlagCase cases[] = {
      {0x01, kCmdWireframes, 0x02},  // the last mode off turns solid on
      {0x03, kCmdWireframes, 0x02},  // wireframes off, solid stays
      {0x02, kCmdWireframes, 0x03},  // wireframes on
      {0x02, kCmdSolid, 0x01},       // solid off turns wireframes on
      {0x04, kCmdSolid, 0x02},       // solid on takes textures off
      {0x04, kCmdTextures, 0x01},    // textures off turns wireframes on
      {0x03, kCmdTextures, 0x05},    // textures on takes solid off
      {0xC2, kCmdNormals, 0xCA},     // normals toggle
      {0xCA, kCmdNormals, 0xC2},      {0x02, kCmdTransparentWindows, 0xC2},  // window display
      {0xC2, kCmdSolidWindows, 0x42}, {0xC2, kCmdHideWindows, 0x02},
  };
  for (const FlagCase& c : cases) {
    // Written directly, so every row starts from its own flags and not from the result of the row
    // before.
    editor->view.ViewFlags = c.before;
    OnCommand(*editor, c.command, 0, false);
    EXPECT_EQ(editor->view.ViewFlags, c.after)
        << std::hex << c.before << " " << std::dec << c.command;
    for (int i = 0; i < 4; ++i) {
      // Bit i belongs to menu item 1013 + i and button 1235 + i. A result of 0x05 has bits 0 and
      // 2, so 1013 and 1015 are checked and 1014 and 1016 are not.
      const bool on = (c.after >> i) & 1;
      EXPECT_EQ(Checked(1013 + i), on);
      EXPECT_EQ(Button(1235 + i), on ? kButtonPushed : kButtonNormal);
    }
    // The sum counts the checked items, so it catches two window choices at once as well as none.
    const int windowItems = Checked(1018) + Checked(1019) + Checked(1020);
    EXPECT_EQ(windowItems, 1);
  }
  // The toolbar buttons send the same commands.
  editor->view.ViewFlags = 0x02;
  OnCommand(*editor, 1235, 0, true);
  // The same step as the third row: wireframes join solid, 0x02 to 0x03.
  EXPECT_EQ(editor->view.ViewFlags, 0x03u);
}

TEST_F(WindowTest, GrayedItemsIgnoreTheirButtonsButViewKeysAlwaysArrive) {
  OnCommand(*editor, 1201, 0, true);  // Save button before a load
  OnCommand(*editor, kCmdSave, 0, false);
  // An attempt to save with no car open would be expected to show a box; silence means the
  // commands were dropped because their item is grayed.
  EXPECT_TRUE(hp.messages.shown.empty());
  Open("/cars/demo.fce");
  const int slot = editor->view.ViewSlot;
  OnCommand(*editor, kCommandNextView, 0, false);
  // The view starts in slot 0, so adding one cannot meet the wrap from 6 to 0.
  EXPECT_EQ(editor->view.ViewSlot, slot + 1);
}

TEST_F(WindowTest, TabCyclesTheSevenViewSlots) {
  Open("/cars/demo.fce");
  std::vector<int> seen;
  // Eight presses for seven slots: the seventh returns to 0 and the eighth shows that the cycle
  // goes on from there.
  for (int i = 0; i < 8; ++i) {
    OnCommand(*editor, kCommandNextView, 0, false);
    seen.push_back(editor->view.ViewSlot);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
  // The view buttons are 1239 + slot. The last press ended in slot 1, so 1240 is down and the
  // button of slot 0 is up.
  EXPECT_EQ(Button(1240), kButtonPushed);
  EXPECT_EQ(Button(1239), kButtonNormal);
}

TEST_F(WindowTest, ViewKeysStartSpinsThatTheIdleStepPlaysAndEndStops) {
  Open("/cars/demo.fce");
  // With nothing moving the idle step returns false, and it does so again after End. True means
  // that it played a step.
  EXPECT_FALSE(IdleStep(*editor));
  OnCommand(*editor, 1110, 0, false);  // Right: azimuth spin in the free camera
  ASSERT_TRUE(AnimationRunning(*editor));
  const int before = editor->view.Cam.Azimuth;
  const int presents = host.presents;
  EXPECT_TRUE(IdleStep(*editor));
  EXPECT_TRUE(IdleStep(*editor));
  EXPECT_NE(editor->view.Cam.Azimuth, before);
  // One present for each idle step, so two steps add exactly two.
  EXPECT_EQ(host.presents, presents + 2);
  OnCommand(*editor, 1116, 0, false);  // End
  EXPECT_FALSE(AnimationRunning(*editor));
  EXPECT_FALSE(IdleStep(*editor));
}

TEST_F(WindowTest, StopAnimationReleasesTheOrbitButtons) {
  Open("/cars/demo.fce");
  // Flags, buttons and step are set by hand, with no command that starts a motion, so the test
  // sees what StopAnimation resets by itself: all three have to go back together.
  editor->view.AnimationFlags = kOrbitCamera | kOrbitLight;
  SetButtonState(*editor, 1247, kButtonPushed);
  SetButtonState(*editor, 1251, kButtonPushed);
  editor->view.AzimuthStep = 3;
  StopAnimation(*editor);
  EXPECT_EQ(editor->view.AnimationFlags, 0u);
  EXPECT_EQ(Button(1247), kButtonNormal);
  EXPECT_EQ(Button(1251), kButtonNormal);
  EXPECT_EQ(editor->view.AzimuthStep, 0);
}

TEST_F(WindowTest, ColorsWithoutTexturesSaysSoAndSwitchesToTextures) {
  Open("/cars/demo.fce");
  editor->view.ViewFlags = 0xC2;
  OnCommand(*editor, 1012, 0, false);
  EXPECT_TRUE(Shown("Message: Colors can only be displayed on textures."));
  EXPECT_EQ(editor->view.EditMode, kModeColors);
  // Solid, 0x02, gives way to textures, 0x04, and the window bits 0xC0 stay: 0xC2 becomes 0xC4.
  EXPECT_EQ(editor->view.ViewFlags, 0xC4u);
  EXPECT_TRUE(Checked(1015));
  EXPECT_TRUE(Checked(1012));
  EXPECT_EQ(Button(1234), kButtonPushed);
  EXPECT_EQ(Button(1230), kButtonNormal);
  // Entering again with textures on asks nothing.
  hp.messages.shown.clear();
  OnCommand(*editor, 1012, 0, false);
  EXPECT_TRUE(hp.messages.shown.empty());
}

TEST_F(WindowTest, ColorsWithoutAnyTextureKeepsTheView) {
  hp.files.files.erase("/cars/demo00.tga");
  Open("/cars/demo.fce");
  hp.messages.shown.clear();
  OnCommand(*editor, 1012, 0, false);
  EXPECT_TRUE(Shown("Message: Colors can only be displayed on textures."));
  // With no texture loaded there is nothing to switch to, so the message still comes but solid
  // stays on.
  EXPECT_EQ(editor->view.ViewFlags, 0x02u);
}

TEST_F(WindowTest, DecliningTheNormalsQuestionKeepsThePreviousMode) {
  Open("/cars/demo.fce");
  OnCommand(*editor, 1009, 0, false);  // Parts
  ASSERT_EQ(editor->view.EditMode, kModeParts);
  const int undoMode = editor->undo.Mode;
  // Queued ahead for the question that entering Surfaces asks when the current part's normals are
  // not initialised.
  hp.messages.question_answers.push_back(false);
  OnCommand(*editor, 1010, 0, false);  // Surfaces, normals not initialised
  EXPECT_TRUE(Shown("Question: The normals of the selected part have to be initalized."));
  EXPECT_EQ(editor->view.EditMode, kModeParts);
  EXPECT_TRUE(Checked(1009));
  EXPECT_FALSE(Checked(1010));
  EXPECT_EQ(Button(1231), kButtonPushed);
  EXPECT_EQ(Button(1232), kButtonNormal);
  // The history still belongs to Parts. The question therefore has to be settled before the undo
  // mode changes, or a refusal would leave the editor in one mode and its history in another.
  EXPECT_EQ(editor->undo.Mode, undoMode);
  EXPECT_FALSE(editor->model.PartFlags[editor->model.CurrentPart] & kPartNormalsInitialised);
  // OK initialises the normals and enters Surfaces.
  hp.messages.question_answers.push_back(true);
  OnCommand(*editor, 1010, 0, false);
  EXPECT_EQ(editor->view.EditMode, kModeSurfaces);
  // Agreeing sets the part's flag, and the history moves to the new mode together with the view.
  EXPECT_TRUE(editor->model.PartFlags[editor->model.CurrentPart] & kPartNormalsInitialised);
  EXPECT_EQ(editor->undo.Mode, kModeSurfaces);
}

TEST_F(WindowTest, EveryModeCanBeEnteredByMenuAndButton) {
  Open("/cars/demo.fce");
  // One answer is enough, because Surfaces is entered once in the loop.
  hp.messages.question_answers.push_back(true);
  // Mode 0 comes last, since the editor is already in it after opening; this way it is entered by
  // a real change.
  for (int mode : {1, 2, 3, 4, 0}) {
    OnCommand(*editor, 1230 + mode, 0, true);
    EXPECT_EQ(editor->view.EditMode, mode);
    for (int m = 0; m < 5; ++m) {
      EXPECT_EQ(Checked(1008 + m), m == mode);
      EXPECT_EQ(Button(1230 + m), m == mode ? kButtonPushed : kButtonNormal);
    }
  }
}

TEST_F(WindowTest, HelpOpensThePageOfTheMode) {
  OnCommand(*editor, kCmdHelp, 0, false);
  OnCommand(*editor, 1225, 0, true);
  Open("/cars/demo.fce");
  hp.messages.question_answers.push_back(true);
  OnCommand(*editor, 1010, 0, false);
  OnCommand(*editor, kCmdHelp, 0, false);
  OnCommand(*editor, kCmdMakerPage, 0, false);
  // The four requests in order: the menu item and the button with no car open, Help again in the
  // Surfaces mode, and the web page.
  ASSERT_EQ(hp.shell.opened.size(), 4u);
  EXPECT_EQ(hp.shell.opened[0], "/prog/help/index.html");
  EXPECT_EQ(hp.shell.opened[1], "/prog/help/index.html");
  EXPECT_EQ(hp.shell.opened[2], "/prog/help/surfaces.html");
  EXPECT_EQ(hp.shell.opened[3], VORNELLE_MAKER_PAGE);
  // Without pages in the program folder an installed copy's folder is used.
  editor->InstalledHelpDirectory = "/usr/share/vornelle/help";
  // The page is missing in the program folder, so the installed folder is used. As soon as the
  // file exists under /prog, two lines below, that one wins.
  EXPECT_EQ(HelpPagePath(*editor), "/usr/share/vornelle/help/surfaces.html");
  hp.files.files["/prog/help/surfaces.html"] = {'x'};
  EXPECT_EQ(HelpPagePath(*editor), "/prog/help/surfaces.html");
}

TEST_F(WindowTest, HelpWithoutAProgramForThePageShowsItsOwnWindowElseSaysSo) {
  // The shell now reports that no program took the page, which sends the editor to its second
  // choice, the help window.
  hp.shell.opens = false;
  // Without a browser the page comes up in the program's own help window, without a box.
  OnCommand(*editor, kCmdHelp, 0, false);
  EXPECT_TRUE(hp.messages.shown.empty());
  ASSERT_EQ(hp.shell.helpPages.size(), 1u);
  EXPECT_EQ(hp.shell.helpPages[0], "/prog/help/index.html");
  // A layer without such a window says so.
  hp.shell.showsHelp = false;
  OnCommand(*editor, kCmdHelp, 0, false);
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  EXPECT_EQ(hp.messages.shown[0],
            "Error: The page '/prog/help/index.html' could not be opened: no program for it "
            "was found.");
  OnCommand(*editor, kCmdMakerPage, 0, false);
  ASSERT_EQ(hp.messages.shown.size(), 2u);
  EXPECT_NE(hp.messages.shown[1].find(VORNELLE_MAKER_PAGE), std::string::npos);
  // A page that opens says nothing.
  hp.shell.opens = true;
  OnCommand(*editor, 1225, 0, true);
  EXPECT_EQ(hp.messages.shown.size(), 2u);
  // The headless shell records refused attempts too: two from the Help item, one for the web page
  // and this one make four.
  EXPECT_EQ(hp.shell.opened.size(), 4u);
  // The two entries come from the two refused Help commands. The web page was never offered to the
  // help window.
  EXPECT_EQ(hp.shell.helpPages.size(), 2u);  // the browser took it
}

TEST_F(WindowTest, AnyCommandClearsTheAboutImageFlag) {
  ASSERT_TRUE(editor->AboutShown);
  // An unknown id clears the flag too, so the clearing does not depend on which command follows.
  // It has to happen before the command is carried out, or About could not leave the flag set.
  OnCommand(*editor, 1199, 0, false);  // no such command
  EXPECT_FALSE(editor->AboutShown);
  OnCommand(*editor, kCmdAbout, 0, false);
  EXPECT_TRUE(editor->AboutShown);
}

TEST_F(WindowTest, SaveWritesTheFileAndRestartsTheHistory) {
  Open("/cars/demo.fce");
  editor->model.Modified = true;
  // Emptied so that a file of full size afterwards can only come from this save.
  hp.files.files["/cars/demo.fce"].clear();
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_FALSE(editor->model.Modified);
  EXPECT_GT(hp.files.files["/cars/demo.fce"].size(), 8248u);
}

TEST_F(WindowTest, SaveWritesThePresetsEditedInTheColorsMode) {
  Open("/cars/demo.fce");
  // A second preset is needed to show that editing the first leaves its neighbour alone.
  ASSERT_GE(editor->model.Header.ColorCount, 2u);
  const HsbtColor untouched = editor->model.Header.PrimaryColors[1];
  editor->model.WorkingColors[0][0] = {90, 64, 100, 0};  // hue, saturation, brightness
  editor->model.Modified = true;
  OnCommand(*editor, kCmdSave, 0, false);
  ASSERT_FALSE(editor->model.Modified);

  // A second editor on the same platform sees the saved file but none of the first one's memory,
  // so what it shows was really read from the file.
  Editor reopened(hp.platform);
  RecordingWindowHost other;
  ASSERT_TRUE(CreateMainWindow(reopened, other, 800, 528));
  // Queued by hand because the fixture's Open sends its command to the fixture's editor.
  hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
  OnCommand(reopened, kCmdOpen, 0, false);
  ASSERT_TRUE(reopened.model.ModelLoaded);
  EXPECT_EQ(reopened.model.WorkingColors[0][0][0], 90);
  EXPECT_EQ(reopened.model.WorkingColors[0][0][1], 64);
  EXPECT_EQ(reopened.model.WorkingColors[0][0][2], 100);
  // Display values are halved, so converting them back can lose the lowest bit: 255 is shown as
  // 127, and doubled that is 254. A preset nobody edited must therefore keep the exact bytes it
  // had in the file.
  const HsbtColor& kept = reopened.model.Header.PrimaryColors[1];
  EXPECT_EQ(kept.hue, untouched.hue);
  EXPECT_EQ(kept.saturation, untouched.saturation);
  EXPECT_EQ(kept.brightness, untouched.brightness);
  EXPECT_EQ(kept.transparency, untouched.transparency);
}

TEST_F(WindowTest, AFailedSaveKeepsModifiedAndTheHistory) {
  Open("/cars/demo.fce");
  // Entering Parts starts a history, so there is an index and a set of slots that a failed save
  // could wrongly reset.
  OnCommand(*editor, 1009, 0, false);  // Parts: a history with its first state
  editor->model.Modified = true;
  const int index = editor->undo.UndoIndex;
  const auto valid = editor->undo.SlotValid;
  hp.files.fail_create.insert("/cars/demo.fce");
  const auto before = hp.files.files["/cars/demo.fce"];
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_TRUE(editor->model.Modified);
  EXPECT_EQ(editor->undo.UndoIndex, index);
  EXPECT_EQ(editor->undo.SlotValid, valid);
  // The old content must survive, so the file may not be emptied before the new one is known to be
  // written.
  EXPECT_EQ(hp.files.files["/cars/demo.fce"], before);
  EXPECT_FALSE(hp.messages.shown.empty());
}

TEST_F(WindowTest, SaveAsNamesTheWindowAfterTheNewFileOnlyWhenItWorked) {
  Open("/cars/demo.fce");
  hp.dialogs.file_answers.push_back({true, "/cars/copy.fce", 1});
  OnCommand(*editor, kCmdSaveAs, 0, false);
  EXPECT_EQ(hp.dialogs.requests.back().title, "Save NFS4 FCE file as:");
  EXPECT_TRUE(hp.files.files.count("/cars/copy.fce"));
  EXPECT_EQ(editor->ModelPath, "/cars/copy.fce");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: copy.fce");

  hp.files.fail_create.insert("/nowhere/x.fce");
  hp.dialogs.file_answers.push_back({true, "/nowhere/x.fce", 1});
  OnCommand(*editor, kCmdSaveAs, 0, false);
  // The path changes after a successful write and not before; otherwise the next plain Save would
  // go to the name that just failed.
  EXPECT_EQ(editor->ModelPath, "/cars/copy.fce");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: copy.fce");
}

TEST_F(WindowTest, TheSaveQuestionGuardsOpenAndQuit) {
  Open("/cars/demo.fce");
  editor->model.Modified = true;
  // Cancel: no dialog, nothing else happens.
  hp.messages.three_way_answers.push_back(Answer::Cancel);
  const auto requests = hp.dialogs.requests.size();
  OnCommand(*editor, kCmdOpen, 0, false);
  EXPECT_TRUE(Shown("Question: Save FCE file before closing?"));
  // The question comes before the dialog, so Cancel ends the command without a new request.
  EXPECT_EQ(hp.dialogs.requests.size(), requests);
  hp.messages.three_way_answers.push_back(Answer::Cancel);
  OnCommand(*editor, kCmdQuit, 0, false);
  EXPECT_TRUE(host.quitCodes.empty());
  EXPECT_TRUE(editor->model.Modified);
  // Yes saves and goes on; the cancelled dialog leaves a working history behind.
  hp.files.files["/cars/demo.fce"].clear();
  hp.messages.three_way_answers.push_back(Answer::Yes);
  OnCommand(*editor, kCmdOpen, 0, false);
  // After Yes the dialog did appear, but with no answer queued it was cancelled, so the saved car
  // stays open and is no longer modified.
  EXPECT_EQ(hp.dialogs.requests.size(), requests + 1);
  EXPECT_FALSE(editor->model.Modified);
  EXPECT_GT(hp.files.files["/cars/demo.fce"].size(), 8248u);
  // No quits without saving and writes the settings file.
  editor->model.Modified = true;
  hp.files.files["/cars/demo.fce"].clear();
  hp.messages.three_way_answers.push_back(Answer::No);
  OnCommand(*editor, kCmdQuit, 0, false);
  EXPECT_EQ(host.quitCodes, std::vector<int>{0});
  // The file was emptied above and is still empty, which shows that No wrote nothing.
  EXPECT_TRUE(hp.files.files["/cars/demo.fce"].empty());
  EXPECT_TRUE(hp.files.files.count(SettingsPath("/prog")));
}

TEST_F(WindowTest, AFailedSaveOnQuitKeepsTheProgramRunning) {
  Open("/cars/demo.fce");
  editor->model.Modified = true;
  hp.files.fail_create.insert("/cars/demo.fce");
  hp.messages.three_way_answers.push_back(Answer::Yes);
  // OnClose reports false so that the caller keeps the window. Going on after the failed write
  // would lose the changes the user asked to save.
  EXPECT_FALSE(OnClose(*editor));
  EXPECT_TRUE(host.quitCodes.empty());
  EXPECT_TRUE(editor->model.Modified);
}

TEST_F(WindowTest, ADragInPartsModeMovesThePartAndTheReleaseTakesASnapshot) {
  Open("/cars/demo.fce");
  OnCommand(*editor, 1009, 0, false);
  // The first state of the history is the starting point, not a step, so it does not enable Undo.
  ASSERT_TRUE(Grayed(kCmdUndo));
  const int part = editor->model.CurrentPart;
  const Vector3 before = editor->model.Header.PartPositions[part];
  // Mouse positions are client coordinates. The view begins 192 to the right and 48 down, which
  // makes this point (300, 240) inside it.
  const int x = 192 + 300, y = 48 + 240;
  OnMouseDown(*editor, 1, 0, x, y);
  ASSERT_TRUE(editor->editing.DragActive);
  OnMouseMove(*editor, kKeyLeft, x + 20, y);
  OnMouseMove(*editor, kKeyLeft, x + 40, y + 10);
  OnMouseUp(*editor, 1, 0, x + 40, y + 10);
  const Vector3 after = editor->model.Header.PartPositions[part];
  // Which axes change depends on the view, so a change in any one of them is enough.
  EXPECT_TRUE(after.x != before.x || after.y != before.y || after.z != before.z);
  // The release has taken the snapshot and cleared the flag. Both moves belong to that one
  // snapshot, since a single Undo below brings back the position from before the press.
  EXPECT_FALSE(editor->editing.SnapshotPending);
  EXPECT_TRUE(editor->model.Modified);
  EXPECT_FALSE(Grayed(kCmdUndo));
  EXPECT_EQ(Button(1203), kButtonNormal);
  // Undo puts the part back.
  OnCommand(*editor, kCmdUndo, 0, false);
  const Vector3 undone = editor->model.Header.PartPositions[part];
  // Compared for equality without a tolerance: Undo brings back stored values and does not
  // subtract the movement, which could leave rounding errors.
  EXPECT_EQ(undone.x, before.x);
  EXPECT_EQ(undone.y, before.y);
  EXPECT_EQ(undone.z, before.z);
}

// Closing ends the history of the current mode: its temporary files are gone afterwards.
TEST_F(WindowTest, ClosingRemovesTheUndoFilesOfTheCurrentMode) {
  // Counts files whose path holds both "vrnl" and ".tmp", wherever the undo folder lies.
  auto undoFiles = [this] {
    int n = 0;
    for (const auto& [path, bytes] : hp.files.files)
      if (path.find(".tmp") != std::string::npos && path.find("vrnl") != std::string::npos) ++n;
    return n;
  };
  Open("/cars/demo.fce");
  OnCommand(*editor, 1009, 0, false);
  const int x = 192 + 300, y = 48 + 240;
  OnMouseDown(*editor, 1, 0, x, y);
  OnMouseMove(*editor, kKeyLeft, x + 30, y);
  OnMouseUp(*editor, 1, 0, x + 30, y);
  ASSERT_TRUE(editor->model.Modified);
  // Without this the count of zero at the end would also hold if no undo files had ever been
  // written.
  ASSERT_GE(undoFiles(), 2);  // the first state and the move
  hp.messages.three_way_answers.push_back(Answer::No);
  ASSERT_TRUE(OnClose(*editor));
  EXPECT_EQ(undoFiles(), 0);
  EXPECT_TRUE(hp.files.files.count(SettingsPath("/prog")));
}

TEST_F(WindowTest, APressDismissesTheAboutImageAndStopsMotions) {
  Open("/cars/demo.fce");
  OnCommand(*editor, kCmdAbout, 0, false);
  editor->view.AnimationFlags = kSpinAzimuth;
  const int presents = host.presents;
  OnMouseDown(*editor, 1, 0, 192 + 10, 48 + 100);
  EXPECT_FALSE(editor->AboutShown);
  EXPECT_EQ(editor->view.AnimationFlags, 0u);
  // The picture has to leave the screen at once, so the press itself causes a new present.
  EXPECT_GT(host.presents, presents);
  OnMouseUp(*editor, 1, 0, 192 + 10, 48 + 100);
}

TEST_F(WindowTest, ButtonStatesRepaintOnlyWhenTheyChange) {
  // Creating and sizing the window may have repainted buttons already; the count starts from here.
  host.buttonRepaints.clear();
  SetButtonState(*editor, 1246, kButtonPushed);
  SetButtonState(*editor, 1246, kButtonPushed);
  // Cut to a byte, 0x100 plus pushed is pushed again, so the state has not changed and the count
  // stays at 1.
  SetButtonState(*editor, 1246, kButtonPushed | 0x100);  // compared as a byte
  EXPECT_EQ(host.buttonRepaints[1246], 1);
  SetButtonState(*editor, 1226, kButtonPushed);  // no such button
  EXPECT_EQ(ButtonState(*editor, 1226), 0);
}

// [SECTION] Button looks ---------------------------------------------------------------------

TEST(ButtonLooks, TheLookFollowsTheButtonKindAndState) {
  // Judging by the rows, state 0 is normal, 1 pushed and 2 disabled. Disabled wins even over a
  // held button. State 1 keeps 1230 pushed but leaves 1200 normal, and a selection change on a
  // pushed, no longer held 1230 asks for no drawing at all.
  struct Case {
    int id;
    std::uint8_t state;
    bool selectionChange, held;
    ButtonLook look;
  } cases[] = {
      {1200, 0, false, false, ButtonLook::Normal}, {1200, 0, true, true, ButtonLook::Pushed},
      {1200, 1, false, false, ButtonLook::Normal}, {1200, 2, true, true, ButtonLook::Disabled},
      {1230, 1, false, false, ButtonLook::Pushed}, {1230, 0, false, false, ButtonLook::Normal},
      {1230, 0, true, true, ButtonLook::Pushed},   {1230, 1, true, false, ButtonLook::None},
      {1266, 2, true, true, ButtonLook::Disabled}, {1225, 0, false, true, ButtonLook::Pushed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseButtonLook(c.id, c.state, c.selectionChange, c.held), c.look) << c.id;
}

TEST(ButtonLooks, ComposeFramesThePictureOrGreysIt) {
  ToolbarStrip strip;
  std::vector<std::uint32_t> picture(32 * 32);
  // Each pixel gets its own value, so one taken from a neighbouring place would be noticed.
  for (int i = 0; i < 32 * 32; ++i) picture[i] = 0x00102030u + static_cast<std::uint32_t>(i);
  SetButtonPicture(strip, 1240, picture.data());
  const std::uint32_t* out = ComposeButton(strip, 1240, ButtonLook::Normal);
  EXPECT_EQ(out[0], 0x00FFFFFFu);
  // At the corners the rows win over the columns: the right column is black, but its top pixel is
  // white, and the left column is white, but its bottom pixel is black.
  EXPECT_EQ(out[31], 0x00FFFFFFu);           // row 0 all white
  EXPECT_EQ(out[31 * 32], 0x00000000u);      // row 31 all black
  EXPECT_EQ(out[5 * 32], 0x00FFFFFFu);       // pixel 0 white
  EXPECT_EQ(out[5 * 32 + 31], 0x00000000u);  // pixel 31 black
  EXPECT_EQ(out[5 * 32 + 7], picture[5 * 32 + 7]);
  out = ComposeButton(strip, 1240, ButtonLook::Pushed);
  // Pushed swaps black and white in the frame. The inside is neither shifted nor changed, as the
  // last check for this look shows.
  EXPECT_EQ(out[0], 0x00000000u);
  EXPECT_EQ(out[31 * 32 + 3], 0x00FFFFFFu);
  EXPECT_EQ(out[5 * 32 + 31], 0x00FFFFFFu);
  EXPECT_EQ(out[5 * 32 + 7], picture[5 * 32 + 7]);
  out = ComposeButton(strip, 1240, ButtonLook::Disabled);
  auto orBytes = [](std::uint32_t p) {
    return (p & 0xFF) | ((p >> 8) & 0xFF) | ((p >> 16) & 0xFF);
  };
  // Pixel 4 * 32 + 6 = 134 is 0x001020B6. Its bytes joined by OR give 0xB6, and masked with 0xE0
  // they give 0xA0, so the result is 0x00A0A0A0. Pixel 167 is 0x001020D7 and gives 0xF7 without a
  // mask, so 0x00F7F7F7.
  const std::uint32_t p0 = picture[4 * 32 + 6], p1 = picture[5 * 32 + 7];
  const std::uint32_t c0 = orBytes(p0) & 0xE0, c1 = orBytes(p1);
  EXPECT_EQ(out[4 * 32 + 6], (c0 << 16) | (c0 << 8) | c0);
  // The disabled look is a chequerboard: of these four pixels, the two whose row and column add up
  // to an even number keep a grey of the picture and the other two are light grey.
  EXPECT_EQ(out[4 * 32 + 7], 0x00C0C0C0u);
  EXPECT_EQ(out[5 * 32 + 6], 0x00C0C0C0u);
  EXPECT_EQ(out[5 * 32 + 7], (c1 << 16) | (c1 << 8) | c1);
}

TEST(StartupPlacement, SizeAndPlaceFollowTheScreen) {
  // A screen 800 wide gets the large window and 799 the small one; at 800 and below it is also
  // maximised, at 801 it is not.
  struct Case {
    int sw, sh, x, y, w, h;
    bool maximised;
  } cases[] = {
      {1024, 768, 112, 84, 800, 576, false}, {800, 600, 0, 0, 800, 576, true},
      {799, 600, 79, 64, 640, 448, true},    {1280, 1024, 240, 212, 800, 576, false},
      {600, 400, -20, -36, 640, 448, true},  {801, 577, 0, -11, 800, 576, false},
  };
  for (const Case& c : cases) {
    // The place is half the space left over, with 24 added to the height: 1024 x 768 gives (1024 -
    // 800) / 2 = 112 and (768 - 600) / 2 = 84. Division cuts towards zero, so 577 - 600 = -23
    // gives -11, and a screen smaller than the window gives negative places.
    const WindowPlacement p = StartupPlacement(c.sw, c.sh);
    EXPECT_EQ(p.x, c.x) << c.sw;
    EXPECT_EQ(p.y, c.y) << c.sw;
    EXPECT_EQ(p.width, c.w) << c.sw;
    EXPECT_EQ(p.height, c.h) << c.sw;
    EXPECT_EQ(p.maximised, c.maximised) << c.sw;
  }
}

TEST(MenuTables, TheAcceleratorTableHas24EntriesOnMenuCommandsOrViewKeys) {
  EXPECT_EQ(Accelerators().size(), 24u);
  std::set<int> menuIds;
  for (const MenuPopup& popup : MainMenu())
    for (const MenuEntry& e : popup.entries) menuIds.insert(e.id);
  // A key has to send either a menu command or one of the ids that exist for keys alone; a
  // mistyped id in the table fails here.
  for (const Accelerator& a : Accelerators())
    EXPECT_TRUE(menuIds.count(a.command) || IsAcceleratorOnly(a.command)) << a.command;
  // Fatal on failure, because the lines below index the popups up to 3.
  ASSERT_EQ(MainMenu().size(), 4u);
  EXPECT_STREQ(MainMenu()[0].entries[0].shortcut, "Strg-O");
  EXPECT_STREQ(MainMenu()[3].entries[4].text, "Karodesk on the internet");
}

}  // namespace
}  // namespace vornelle
