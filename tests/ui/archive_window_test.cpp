// The window logic with cars inside archives: File > Open of an archive, the list of models,
// the texture inside or beside it, the title, Save and Save as into archives, undo and the
// save question, and damaged archives that leave the car on screen.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "archive_fixture.h"
#include "model/car_archive.h"
#include "panel_fixture.h"
#include "platform/headless.h"
#include "recording_window_host.h"
#include "ui/main_window.h"

namespace vornelle {
namespace {

using test::List;
using test::Entry;
using test::Pack;

using Bytes = std::vector<std::uint8_t>;
using paneltest::PutSampleCar;
using paneltest::SampleFile;

// Each test gets its own in-memory file system, scripted dialogs and recorded messages. A test
// queues the answers first, then sends a command, then compares the editor, the recorded requests
// and the stored bytes.
class ArchiveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests open /cars/demo.fce and /cars/demo00.tga without adding them, so this call has to
    // come before any of them runs.
    PutSampleCar(hp);
    // The archive lies alone in its folder: no texture beside it.
    hp.files.directories.insert("/viv");
    hp.files.files["/viv/demo.viv"] = demo;
    editor = std::make_unique<Editor>(hp.platform);
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a window
    // that was not created.
    ASSERT_TRUE(CreateMainWindow(*editor, host, 800, 600));
    OnSize(*editor, 800, 600);
  }

  // The answer must be queued before the command, because the dialog is answered while OnCommand
  // runs. Callers pass filter 2 for an archive and 1 for a plain .fce; Save as counts differently
  // and uses 3 for archives.
  void Open(const std::string& path, int filter = 2) {
    hp.dialogs.file_answers.push_back({true, path, filter});
    OnCommand(*editor, kCmdOpen, 0, false);
  }
  // A drag of the current part in the Parts mode, as a user moves it.
  void MovePart() {
    OnCommand(*editor, kCmdModeFirst + kModeParts, 0, false);
    // A failed ASSERT leaves only this helper and the caller carries on, so a test that depends on
    // the drag should check Modified or the position itself.
    ASSERT_EQ(editor->view.EditMode, kModeParts);
    const int x = 192 + 300, y = 48 + 240;
    OnMouseDown(*editor, 1, 0, x, y);
    // The drag starts at (492, 288) and goes in five steps of (8, 2), from (500, 290) to (532,
    // 298). The button is released at that last point, so the release adds no distance.
    for (int k = 1; k <= 5; ++k) OnMouseMove(*editor, kKeyLeft, x + 8 * k, y + 2 * k);
    OnMouseUp(*editor, 1, 0, x + 40, y + 10);
  }
  // Matches the whole text, prefix included, against every message since the list was last
  // cleared. For the start of a message, compare with rfind(text, 0) instead.
  bool Shown(const std::string& text) const {
    for (const auto& s : hp.messages.shown)
      if (s == text) return true;
    return false;
  }

  // The untouched reference that saved archives are compared with. SetUp stores a copy of it, so a
  // save changes the stored file and not this.
  const Bytes demo = SampleFile("demo.viv");
  HeadlessPlatform hp;
  RecordingWindowHost host;
  // Declared last so that it is destroyed first, while the platform and the window host it was
  // given still exist.
  std::unique_ptr<Editor> editor;
};

// Follows one edit from the mouse to the stored bytes. The model is entry 0 of the demo archive,
// so a save may change that entry and shift the later ones, but must leave their names, sizes and
// contents alone.
TEST_F(ArchiveWindow, OpenMovePartSaveChangesOnlyTheModelEntry) {
  Open("/viv/demo.viv");
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_TRUE(editor->model.TextureLoaded);  // car00.tga inside the archive
  EXPECT_TRUE(hp.dialogs.list_requests.empty());
  // The single request is the Open dialog itself.
  EXPECT_EQ(hp.dialogs.requests.size(), 1u);  // no texture dialog
  EXPECT_EQ(editor->WindowTitle, "Vornelle: demo.viv: car.fce");
  EXPECT_EQ(host.title, "Vornelle: demo.viv: car.fce");
  // An archived car is identified by two values: ModelPath holds the archive and car.entry the
  // model inside it.
  EXPECT_EQ(editor->ModelPath, "/viv/demo.viv");
  EXPECT_EQ(editor->car.entry, "car.fce");
  EXPECT_FALSE(MenuGrayed(*editor, kCmdSave));
  EXPECT_FALSE(MenuGrayed(*editor, kCmdTextures));
  EXPECT_TRUE(hp.messages.shown.empty());

  const int part = editor->model.CurrentPart;
  // A copy, since the drag changes the position in the model.
  const Vector3 before = editor->model.Header.PartPositions[part];
  MovePart();
  const Vector3 moved = editor->model.Header.PartPositions[part];
  // Stops the test if the drag moved nothing; the comparisons after the save would then prove
  // nothing.
  ASSERT_NE(moved.x, before.x);
  EXPECT_TRUE(editor->model.Modified);

  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_FALSE(editor->model.Modified);
  EXPECT_EQ(editor->WindowTitle, "Vornelle: demo.viv: car.fce");
  const Bytes& saved = hp.files.files["/viv/demo.viv"];
  const ArchiveListing old = List(demo), now = List(saved);
  ASSERT_EQ(now.entries.size(), old.entries.size());
  // The listing differs only in the model's size and the offsets after it.
  const std::int64_t grown = std::int64_t{now.entries[0].size} - std::int64_t{old.entries[0].size};
  EXPECT_EQ(now.entries[0].offset, old.entries[0].offset);
  for (std::size_t i = 0; i < now.entries.size(); ++i) {
    SCOPED_TRACE(now.entries[i].name);
    EXPECT_EQ(now.entries[i].name, old.entries[i].name);
    if (i == 0) continue;
    EXPECT_EQ(now.entries[i].size, old.entries[i].size);
    // The difference is signed, so the check also holds for a model that shrinks. If entry 0 grows
    // from 1000 to 1040 bytes, an entry at offset 1200 must move to 1240; if it shrinks by 40, to
    // 1160.
    EXPECT_EQ(std::int64_t{now.entries[i].offset}, std::int64_t{old.entries[i].offset} + grown);
    EXPECT_EQ(Entry(saved, now, i), Entry(demo, old, i));
  }
  EXPECT_NE(Entry(saved, now, 0), Entry(demo, old, 0));

  // The saved entry holds the moved part.
  RecordingMessages quiet;
  LoadedArchive reread;
  // Reads the archive again from the stored bytes into a separate model, so the check does not
  // rely on what the editor holds in memory.
  ASSERT_TRUE(ReadCarArchive(hp.files, quiet, "/viv/demo.viv", reread));
  auto check = std::make_unique<CarModel>();
  Light light;
  ASSERT_TRUE(LoadModelEntry(*check, light, quiet, reread, 0, false));
  EXPECT_FLOAT_EQ(check->Header.PartPositions[part].x, moved.x);
  // rfind with position 0 tests for a prefix, which leaves out the sample car's own files in
  // /cars.
  for (const auto& [path, bytes] : hp.files.files)  // no temporary file left beside it
    if (path.rfind("/viv/", 0) == 0) {
      EXPECT_EQ(path, "/viv/demo.viv");
    }
}

// Undo and redo run before any save, so the redone move is still unsaved when the window is
// closed.
TEST_F(ArchiveWindow, UndoAndTheSaveQuestionWorkAsForPlainFiles) {
  Open("/viv/demo.viv");
  const int part = editor->model.CurrentPart;
  const float x = editor->model.Header.PartPositions[part].x;
  MovePart();
  ASSERT_TRUE(editor->model.Modified);
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_FLOAT_EQ(editor->model.Header.PartPositions[part].x, x);
  OnCommand(*editor, kCmdRedo, 0, false);
  EXPECT_NE(editor->model.Header.PartPositions[part].x, x);
  EXPECT_TRUE(editor->model.Modified);

  // Cancel keeps everything; Yes saves into the archive and closes.
  hp.messages.three_way_answers = {Answer::Cancel, Answer::Yes};
  // The first close takes the Cancel answer: it is refused and the archive keeps its original
  // bytes. The second takes Yes, saves and lets the window close.
  EXPECT_FALSE(OnClose(*editor));
  EXPECT_EQ(hp.files.files["/viv/demo.viv"], demo);
  EXPECT_TRUE(OnClose(*editor));
  EXPECT_TRUE(Shown("Question: Save FCE file before closing?"));
  const Bytes& saved = hp.files.files["/viv/demo.viv"];
  const ArchiveListing listing = List(saved);
  ASSERT_EQ(listing.entries.size(), 8u);
  EXPECT_NE(Entry(saved, listing, 0), Entry(demo, List(demo), 0));
  EXPECT_EQ(Entry(saved, listing, 1), Entry(demo, List(demo), 1));
}

// Two models bring up the list even when one of them is car.fce, which is then only preselected. A
// single model needs no list.
TEST_F(ArchiveWindow, AListAsksWhichModelWhenTheArchiveDoesNotMakeItPlain) {
  const Bytes fce = SampleFile("demo.fce");
  hp.files.files["/viv/two.viv"] = Pack({{"car.fce", fce}, {"DASH.FCE", fce}, {"carp.txt", {1}}});
  // With carp.txt in front, the list row and the entry index differ: mine.fce is row 0 but entry
  // 1. Files that are not models must not show up as rows.
  hp.files.files["/viv/other.viv"] =
      Pack({{"carp.txt", {1}}, {"mine.fce", fce}, {"yours.fce", fce}});
  hp.files.files["/viv/only.viv"] = Pack({{"carp.txt", {1}}, {"mine.fce", fce}});

  // Row 1 is DASH.FCE, not the preselected row 0. This one answer is used up by the first list, so
  // the list for other.viv finds none and counts as cancelled.
  hp.dialogs.list_answers = {1};
  Open("/viv/two.viv");
  ASSERT_EQ(hp.dialogs.list_requests.size(), 1u);
  const auto& asked = hp.dialogs.list_requests[0];
  EXPECT_EQ(asked.items, (std::vector<std::string>{"car.fce", "DASH.FCE"}));
  EXPECT_EQ(asked.chosen, 0);  // car.fce offered first
  EXPECT_NE(asked.text.find("two.viv"), std::string::npos);
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->car.entry, "DASH.FCE");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: two.viv: DASH.FCE");

  // No car.fce: the list too. Cancelling it leaves the car on screen with its title.
  Open("/viv/other.viv");
  ASSERT_EQ(hp.dialogs.list_requests.size(), 2u);
  EXPECT_EQ(hp.dialogs.list_requests[1].items,
            (std::vector<std::string>{"mine.fce", "yours.fce"}));
  EXPECT_TRUE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->ModelPath, "/viv/two.viv");
  EXPECT_EQ(editor->car.entry, "DASH.FCE");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: two.viv: DASH.FCE");

  // Saving writes the chosen entry; the other model keeps its bytes.
  MovePart();
  // Saving also clears Modified, so opening the next archive does not raise the save question
  // first.
  OnCommand(*editor, kCmdSave, 0, false);
  const Bytes& saved = hp.files.files["/viv/two.viv"];
  const ArchiveListing listing = List(saved);
  EXPECT_EQ(Entry(saved, listing, 0), fce);
  EXPECT_NE(Entry(saved, listing, 1), fce);

  // The only model of an archive opens without the list, whatever its name, as on the
  // command line.
  Open("/viv/only.viv");
  // The requests add up over the whole test, so an unchanged count of 2 means this Open showed no
  // list.
  EXPECT_EQ(hp.dialogs.list_requests.size(), 2u);
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->car.entry, "mine.fce");
}

TEST_F(ArchiveWindow, TheTextureComesFromTheArchiveElseBesideItElseTheDialog) {
  const Bytes fce = SampleFile("demo.fce"), tga = SampleFile("demo00.tga");
  hp.files.files["/viv/bare.viv"] = Pack({{"car.fce", fce}});
  hp.files.files["/viv/car00.tga"] = tga;
  // The archive holds only the model, so the texture is looked for in the archive's folder under
  // the entry's name: car.fce gives car00.tga.
  Open("/viv/bare.viv");
  EXPECT_TRUE(editor->model.TextureLoaded);
  EXPECT_EQ(editor->car.texturePath, "/viv/car00.tga");
  EXPECT_EQ(hp.dialogs.requests.size(), 1u);

  hp.files.files.erase("/viv/car00.tga");
  // Both answers are queued before the command because one OnCommand shows both dialogs, and they
  // are used in order: first the archive, then the texture.
  hp.dialogs.file_answers.push_back({true, "/viv/bare.viv", 2});
  hp.dialogs.file_answers.push_back({true, "/cars/demo00.tga", 1});  // the texture dialog
  OnCommand(*editor, kCmdOpen, 0, false);
  EXPECT_TRUE(Shown("Error: Texture file 'car00.tga' not found!"));
  // One request came from the first Open and two from this one, so index 2 is the texture dialog.
  // It proposes the path where the texture was expected.
  ASSERT_EQ(hp.dialogs.requests.size(), 3u);
  EXPECT_EQ(hp.dialogs.requests[2].title, "Open TGA texture file:");
  EXPECT_EQ(hp.dialogs.requests[2].path, "/viv/car00.tga");
  EXPECT_TRUE(editor->model.TextureLoaded);
}

TEST_F(ArchiveWindow, ADamagedArchiveIsRefusedAndTheCarOnScreenStays) {
  Open("/cars/demo.fce", 1);
  ASSERT_TRUE(editor->model.ModelLoaded);
  const Bytes plain = hp.files.files["/cars/demo.fce"];
  Bytes bad = demo;
  // Flipping one bit always changes the byte, whatever its value, so the header can no longer
  // agree with the file.
  bad[4] ^= 0x10;  // the total size
  hp.files.files["/viv/bad.viv"] = bad;
  hp.files.files["/viv/nomodel.viv"] = Pack({{"carp.txt", {1, 2}}});
  Bytes brokenModel = demo;
  // Only a byte inside the model changes, so the archive itself still lists correctly and the
  // failure comes from loading the model.
  brokenModel[List(demo).entries[0].offset + 8] = 0xFF;  // the model's triangle count
  hp.files.files["/viv/broken.viv"] = brokenModel;

  // The messages are prefixes. For the broken model only the error prefix is fixed, not the
  // wording. The last path is never stored, so it stands for a file that does not exist.
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"/viv/bad.viv", "Error: Car archive 'bad.viv' is damaged: the total size in the header"},
      {"/viv/nomodel.viv", "Error: Car archive 'nomodel.viv' holds no FCE model!"},
      {"/viv/broken.viv", "Error: "},
      {"/viv/missing.viv", "Error: Error:2 (No such file or directory) reading '/viv/missing.viv'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Clearing makes shown[0] the first message of this case and not one left by the case before.
    hp.messages.shown.clear();
    Open(c.path);
    ASSERT_FALSE(hp.messages.shown.empty());
    EXPECT_EQ(hp.messages.shown[0].rfind(c.message, 0), 0u) << hp.messages.shown[0];
    EXPECT_TRUE(editor->model.ModelLoaded);
    EXPECT_EQ(editor->model.Header.TriangleCount, 842u);
    EXPECT_EQ(editor->ModelPath, "/cars/demo.fce");
    EXPECT_EQ(editor->car.entry, "");
    EXPECT_EQ(editor->WindowTitle, "Vornelle: demo.fce");
  }
  EXPECT_EQ(hp.files.files["/viv/bad.viv"], bad);
  OnCommand(*editor, kCmdSave, 0, false);  // Save still writes the plain file
  // Save goes to the car on screen, not to the path that was tried last.
  EXPECT_EQ(hp.files.files["/viv/bad.viv"], bad);
  EXPECT_GT(hp.files.files["/cars/demo.fce"].size(), 8248u);
}

// The chosen filter decides the kind of file, 3 for an archive and 1 for a plain model, and each
// Save as makes its target the file that later saves write to.
TEST_F(ArchiveWindow, SaveAsOffersBothKindsAndWritesTheOneChosen) {
  Open("/viv/demo.viv");
  MovePart();

  // A copy of the archive with the edited model.
  hp.dialogs.file_answers.push_back({true, "/viv/copy.viv", 3});
  OnCommand(*editor, kCmdSaveAs, 0, false);
  const FileDialogRequest& asked = hp.dialogs.requests.back();
  ASSERT_EQ(asked.filters.size(), 3u);
  EXPECT_EQ(asked.filters[0].pattern, "*.fce");
  EXPECT_EQ(asked.filters[2].description, "Car archive");
  EXPECT_EQ(asked.filters[2].pattern, "*.viv");
  EXPECT_EQ(asked.filter_index, 3);  // the car is in an archive
  EXPECT_EQ(editor->ModelPath, "/viv/copy.viv");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: copy.viv: car.fce");
  EXPECT_EQ(hp.files.files["/viv/demo.viv"], demo);
  // Copied because copy.viv is compared after later saves and is finally overwritten.
  const Bytes copy = hp.files.files["/viv/copy.viv"];
  const ArchiveListing listing = List(copy);
  ASSERT_EQ(listing.entries.size(), 8u);
  for (std::size_t i = 1; i < 8; ++i)
    EXPECT_EQ(Entry(copy, listing, i), Entry(demo, List(demo), i));

  // The plain model: the car is then a plain file, and Save writes it.
  hp.dialogs.file_answers.push_back({true, "/viv/plain.fce", 1});
  OnCommand(*editor, kCmdSaveAs, 0, false);
  EXPECT_EQ(editor->car.entry, "");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: plain.fce");
  // The same unedited model saved both ways must give the same bytes, so the plain file equals
  // entry 0 of the archive.
  EXPECT_EQ(hp.files.files["/viv/plain.fce"], Entry(copy, listing, 0));
  MovePart();
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_EQ(hp.files.files["/viv/copy.viv"], copy);
  EXPECT_NE(hp.files.files["/viv/plain.fce"], Entry(copy, listing, 0));

  // A plain car saved as an archive that exists goes into its car.fce.
  hp.dialogs.file_answers.push_back({true, "/viv/copy.viv", 3});
  OnCommand(*editor, kCmdSaveAs, 0, false);
  // The preselected filter follows the car as it was before the save. It is a plain file here, so
  // 1 is offered although the answer picks 3.
  EXPECT_EQ(hp.dialogs.requests.back().filter_index, 1);
  const Bytes again = hp.files.files["/viv/copy.viv"];
  const ArchiveListing relisted = List(again);
  ASSERT_EQ(relisted.entries.size(), 8u);
  // Nothing was edited since plain.fce was last saved, so its bytes are exactly what the archive's
  // model entry must now hold.
  EXPECT_EQ(Entry(again, relisted, 0), hp.files.files["/viv/plain.fce"]);
  EXPECT_EQ(Entry(again, relisted, 7), Entry(demo, List(demo), 7));
  EXPECT_EQ(editor->WindowTitle, "Vornelle: copy.viv: car.fce");
}

TEST_F(ArchiveWindow, AnNfs3CarInAnArchiveStaysAnNfs3Car) {
  const Bytes three = SampleFile("demo3.fce"), carp = {'m', 1};
  hp.files.files["/viv/three.viv"] = Pack({{"car.fce", three}, {"carp.txt", carp}});
  Open("/viv/three.viv");
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->model.SourceFormat, FceFormat::Fce3);
  EXPECT_EQ(editor->WindowTitle, "Vornelle: three.viv: car.fce");
  // Setting the flag by hand gives a save without a real edit, so the model entry must come back
  // byte for byte. An actual edit would make that comparison impossible.
  editor->model.Modified = true;
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_FALSE(editor->model.Modified);
  const Bytes& saved = hp.files.files["/viv/three.viv"];
  const ArchiveListing listing = List(saved);
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(Entry(saved, listing, 0), three);
  EXPECT_EQ(Entry(saved, listing, 1), carp);
}

TEST_F(ArchiveWindow, ANamedEntryOpensFromTheCommandLineWithoutTheList) {
  const Bytes fce = SampleFile("demo.fce");
  hp.files.files["/viv/two.viv"] = Pack({{"car.fce", fce}, {"dash.fce", fce}});
  // The part after the archive's path names the entry: "/viv/two.viv:dash.fce" becomes ModelPath
  // "/viv/two.viv" and entry "dash.fce".
  OpenFileByName(*editor, "/viv/two.viv:dash.fce");
  EXPECT_TRUE(hp.dialogs.list_requests.empty());
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->ModelPath, "/viv/two.viv");
  EXPECT_EQ(editor->car.entry, "dash.fce");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: two.viv: dash.fce");
  // The recent-files entry names the entry too, so it opens again without the list.
  ASSERT_FALSE(editor->RecentFiles.empty());
  EXPECT_EQ(editor->RecentFiles.front(), "/viv/two.viv:dash.fce");
}

}  // namespace
}  // namespace vornelle

namespace vornelle {
namespace {

// The drifts between the editor and the command line, seen from the editor.
TEST_F(ArchiveWindow, TheTextureNamedAfterTheArchiveIsFoundBesideIt) {
  // Replaces the fixture's archive with one that holds no texture; otherwise the inner car00.tga
  // would be used and the folder never searched.
  hp.files.files["/viv/demo.viv"] = Pack({{"car.fce", SampleFile("demo.fce")}});
  hp.files.files["/viv/demo00.tga"] = SampleFile("demo00.tga");
  Open("/viv/demo.viv");
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_TRUE(editor->model.TextureLoaded);
  EXPECT_EQ(editor->car.texture, TextureHome::File);
  EXPECT_EQ(editor->car.texturePath, "/viv/demo00.tga");
  EXPECT_EQ(hp.dialogs.requests.size(), 1u);  // no texture dialog
}

TEST_F(ArchiveWindow, ARecentEntryOpensAgainWithoutTheList) {
  const Bytes fce = SampleFile("demo.fce");
  hp.files.files["/viv/two.viv"] = Pack({{"car.fce", fce}, {"DASH.FCE", fce}});
  // Only one answer is queued. If the recent entry brought up the list again, it would count as
  // cancelled and the plain car would stay open.
  hp.dialogs.list_answers = {1};
  Open("/viv/two.viv");
  ASSERT_EQ(hp.dialogs.list_requests.size(), 1u);
  ASSERT_EQ(editor->car.entry, "DASH.FCE");
  ASSERT_FALSE(editor->RecentFiles.empty());
  EXPECT_EQ(editor->RecentFiles.front(), "/viv/two.viv:DASH.FCE");

  Open("/cars/demo.fce", 1);
  ASSERT_EQ(editor->car.file, "/cars/demo.fce");
  ASSERT_GE(editor->RecentFiles.size(), 2u);
  // Opening demo.fce put it at the front of the recent files, so the archive entry is now the
  // second one, index 1.
  OnCommand(*editor, kCmdRecentFirst + 1, 0, false);
  EXPECT_EQ(hp.dialogs.list_requests.size(), 1u);  // not asked again
  EXPECT_EQ(editor->car.file, "/viv/two.viv");
  EXPECT_EQ(editor->car.entry, "DASH.FCE");
  EXPECT_EQ(editor->WindowTitle, "Vornelle: two.viv: DASH.FCE");
}

TEST_F(ArchiveWindow, TheFce3QuestionComesOncePerCarAndAnswer) {
  hp.files.files["/viv/three.viv"] = Pack({{"car.fce", SampleFile("demo3.fce")}});
  Open("/viv/three.viv");
  ASSERT_EQ(editor->model.SourceFormat, FceFormat::Fce3);
  // Counts over all messages of the test, as nothing clears them: 1 after the three saves, then 2
  // after the car is opened again.
  auto questions = [&] {
    int n = 0;
    for (const std::string& s : hp.messages.shown) n += s.rfind("Question: An NFS3", 0) == 0;
    return n;
  };
  editor->model.Triangles[0].SmoothingWord = 8;  // smoothing data an NFS3 car cannot hold
  for (int save = 0; save < 3; ++save) {
    // Each save clears Modified, and writing to the triangle directly does not set it, so it is
    // set again for every round.
    editor->model.Modified = true;
    OnCommand(*editor, kCmdSave, 0, false);
    EXPECT_FALSE(editor->model.Modified);
  }
  EXPECT_EQ(questions(), 1);
  // The same car opened again is asked again.
  Open("/viv/three.viv");
  // The reopened model comes from the file, which cannot hold this value, so it has to be put back
  // to cause the question.
  editor->model.Triangles[0].SmoothingWord = 8;
  editor->model.Modified = true;
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_EQ(questions(), 2);
}

TEST_F(ArchiveWindow, ARelativePathIsTheShellsWhateverFolderTheSettingsMadeCurrent) {
  hp.files.directories.insert("/prog/samples");
  hp.files.files["/prog/samples/demo.fce"] = SampleFile("demo.fce");
  editor->ProgramDirectory = "/prog";
  // The current folder is deliberately a wrong one. "samples/demo.fce" must be joined to
  // ProgramDirectory, giving /prog/samples/demo.fce; joined to /viv it would name a file that does
  // not exist.
  ASSERT_TRUE(hp.files.SetCurrentDirectory("/viv"));  // as a remembered folder makes it
  OpenFileByName(*editor, "samples/demo.fce");
  ASSERT_TRUE(editor->model.ModelLoaded);
  EXPECT_EQ(editor->car.file, "/prog/samples/demo.fce");
}

}  // namespace
}  // namespace vornelle
