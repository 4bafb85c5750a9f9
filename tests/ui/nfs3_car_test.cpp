// NFS3 cars in the window: opening one, Save keeping its format through edits and undo,
// Save as choosing the format by its filter, and the boxes saving as FCE3 shows.
#include "model/fce3_io.h"
#include "model/fce_io.h"
#include "panel_fixture.h"

namespace vornelle {
namespace {

using paneltest::PanelLogic;
using paneltest::SampleFile;

// Puts the first four bytes together with the lowest first, so 01 02 00 00 gives 513. Fewer than
// four bytes give 0, which also covers a path that was never written, because files.files[path]
// then creates an empty entry.
std::uint32_t FirstWord(const std::vector<std::uint8_t>& b) {
  return b.size() < 4 ? 0 : static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
}

class Nfs3Car : public PanelLogic {
 protected:
  void SetUp() override {
    PanelLogic::SetUp();
    hp.files.files["/cars/demo3.fce"] = SampleFile("demo3.fce");
    hp.files.files["/cars/demo300.tga"] = SampleFile("demo300.tga");
  }
  void Open(const std::string& path) {
    // The answer has to be queued before the command runs, because the dialog takes it from this
    // queue.
    hp.dialogs.file_answers.push_back({true, path, 1});
    OnCommand(*editor, kCmdOpen, 0, false);
  }
  void SaveAs(const std::string& path, int filter) {
    // Filters count from 1: 1 picks FCE4 and 2 picks FCE3.
    hp.dialogs.file_answers.push_back({true, path, filter});
    OnCommand(*editor, kCmdSaveAs, 0, false);
  }
};

TEST_F(Nfs3Car, OpensWithItsTextureAndNoDamagedDataBoxAndSaveWritesItBackUnchanged) {
  hp.messages.shown.clear();
  Open("/cars/demo3.fce");
  ASSERT_TRUE(model().ModelLoaded);
  EXPECT_TRUE(hp.messages.shown.empty()) << testing::PrintToString(hp.messages.shown);
  EXPECT_EQ(model().SourceFormat, FceFormat::Fce3);
  EXPECT_TRUE(model().TextureLoaded);
  EXPECT_EQ(editor->WindowTitle, "Vornelle: demo3.fce");
  model().Modified = true;
  // With the file emptied, the comparison below can only pass if Save wrote all the bytes again.
  hp.files.files["/cars/demo3.fce"].clear();
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_FALSE(model().Modified);
  EXPECT_EQ(hp.files.files["/cars/demo3.fce"], SampleFile("demo3.fce"));
}

TEST_F(Nfs3Car, SaveAsOffersBothFormatsStartingAtTheOneTheCarCameFrom) {
  Open("/cars/demo3.fce");
  SaveAs("/cars/four.fce", 1);
  const FileDialogRequest& asked = hp.dialogs.requests.back();
  ASSERT_EQ(asked.filters.size(), 3u);  // and the car archive
  EXPECT_EQ(asked.filters[0].description, "NFS4 car (FCE4)");
  EXPECT_EQ(asked.filters[1].description, "NFS3 car (FCE3)");
  // Index 2 is filters[1], the FCE3 entry, because the car was opened from an FCE3 file.
  EXPECT_EQ(asked.filter_index, 2);
  EXPECT_EQ(FirstWord(hp.files.files["/cars/four.fce"]), kFceVersion);
  EXPECT_EQ(model().SourceFormat, FceFormat::Fce4);
  EXPECT_EQ(editor->ModelPath, "/cars/four.fce");
  // From now on the car is an NFS4 car: Save writes FCE4 and Save as starts there.
  model().Modified = true;
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_EQ(FirstWord(hp.files.files["/cars/four.fce"]), kFceVersion);
  SaveAs("/cars/three.fce", 2);
  EXPECT_EQ(hp.dialogs.requests.back().filter_index, 1);
  // The car went from FCE3 to FCE4 and back, and the bytes still equal the sample, so neither
  // conversion may lose or reorder data.
  EXPECT_EQ(hp.files.files["/cars/three.fce"], SampleFile("demo3.fce"));
  EXPECT_EQ(model().SourceFormat, FceFormat::Fce3);
}

TEST_F(Nfs3Car, AnEditAndItsUndoInPartsModeKeepTheCarAnNfs3Car) {
  Open("/cars/demo3.fce");
  Mode(kModeParts);
  Send(kButtonMirrorX);
  ASSERT_TRUE(model().Modified);
  OnCommand(*editor, kCmdUndo, 0, false);
  ASSERT_EQ(editor->undo.UndoIndex, 1);
  // The format has to survive the undo, since the Save below must write FCE3 again.
  EXPECT_EQ(model().SourceFormat, FceFormat::Fce3);
  OnCommand(*editor, kCmdSave, 0, false);
  EXPECT_EQ(hp.files.files["/cars/demo3.fce"], SampleFile("demo3.fce"));
}

TEST_F(Nfs3Car, SavingTheNfs4SampleAsFce3NamesThePartsWithoutAPlaceAndWritesNothing) {
  hp.messages.shown.clear();
  // No Open comes first: the fixture has already loaded demo.fce, the NFS4 sample.
  SaveAs("/cars/three.fce", 2);
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  const std::string& box = hp.messages.shown[0];
  // A search back from position 0 can only match there, so this tests how the text begins.
  EXPECT_EQ(box.rfind("Error: ", 0), 0u) << box;
  EXPECT_NE(box.find(":OD"), std::string::npos) << box;
  EXPECT_NE(box.find(":HS"), std::string::npos) << box;
  // count is used because operator[] would create the entry it is looking for.
  EXPECT_EQ(hp.files.files.count("/cars/three.fce"), 0u);
  // A refused save keeps path and format, so a later Save still goes to the old file.
  EXPECT_EQ(editor->ModelPath, "/cars/demo.fce");
  EXPECT_EQ(model().SourceFormat, FceFormat::Fce4);
}

TEST_F(Nfs3Car, ACancelledQuestionBeforeClosingKeepsTheProgramRunning) {
  Open("/cars/demo3.fce");
  model().Triangles[0].SmoothingWord = 8;  // smoothing data an NFS3 car cannot hold
  model().Modified = true;
  hp.messages.shown.clear();
  // Yes answers the three-way box, then false turns down the question about the smoothing data.
  // That second answer must stop both the write and the close.
  hp.messages.three_way_answers.push_back(Answer::Yes);
  hp.messages.question_answers.push_back(false);
  EXPECT_FALSE(OnClose(*editor));
  EXPECT_TRUE(editor->KeepRunning);
  ASSERT_EQ(hp.messages.shown.size(), 2u);
  EXPECT_NE(hp.messages.shown[1].find("smoothing"), std::string::npos) << hp.messages.shown[1];
  EXPECT_EQ(hp.files.files["/cars/demo3.fce"], SampleFile("demo3.fce"));
}

}  // namespace
}  // namespace vornelle
