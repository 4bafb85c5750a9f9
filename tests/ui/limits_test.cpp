// The value boxes and the commands that move geometry keep within what an FCE file holds, so
// every state the editor reaches saves into a file it opens again and undo never meets a
// slot it cannot read.
#include "model/limits.h"

#include <cmath>

#include "model/fce_io.h"
#include "ui/entry_boxes.h"
#include "ui/panel_fixture.h"

namespace vornelle::paneltest {
namespace {

class Limits : public PanelLogic {
 protected:
  // Types `text` into position box `id` of the current panel.
  void Type(int id, const std::string& text) {
    hp.dialogs.entry_answers.push_back(text);
    Send(id);
  }
  // Saves through File > Save as and opens the file again; true when both worked.
  bool SaveAndReopen(const std::string& path) {
    hp.dialogs.file_answers.push_back({true, path, 1});
    OnCommand(*editor, kCmdSaveAs, 0, false);
    if (!hp.files.files.count(path)) return false;
    hp.dialogs.file_answers.push_back({true, path, 1});
    OnCommand(*editor, kCmdOpen, 0, false);
    return model().ModelLoaded && editor->car.file == path;
  }
  bool Shown(const std::string& text) const {
    for (const auto& s : hp.messages.shown)
      if (s == text) return true;
    return false;
  }
};

TEST_F(Limits, APartPositionBeyondTheFileIsRefusedAndUndoAndSavingKeepWorking) {
  const std::string refused = std::string("Error: ") + kBeyondFileLimits;
  ChoosePart(0);
  const Vector3 before = model().Header.PartPositions[0];
  for (const char* text : {"1500000", "1e30", "-1000000.5"}) {
    SCOPED_TRACE(text);
    hp.messages.shown.clear();
    Type(kValueBoxX, text);
    EXPECT_EQ(hp.messages.shown, std::vector<std::string>{refused});
    EXPECT_EQ(model().Header.PartPositions[0].x, before.x);
    EXPECT_EQ(C(kValueBoxX).text, FormatPanelNumber(before.x));
  }
  hp.messages.shown.clear();
  Type(kValueBoxX, "1000000");  // the limit itself is held
  EXPECT_EQ(model().Header.PartPositions[0].x, 1000000.0f);
  Type(kValueBoxY, "3");  // one more edit, then every undo works
  OnCommand(*editor, kCmdUndo, 0, false);
  OnCommand(*editor, kCmdUndo, 0, false);
  EXPECT_EQ(model().Header.PartPositions[0].x, before.x);
  OnCommand(*editor, kCmdRedo, 0, false);
  EXPECT_TRUE(hp.messages.shown.empty()) << hp.messages.shown[0];
  EXPECT_TRUE(SaveAndReopen("/cars/far.fce"));
  EXPECT_EQ(model().Header.PartPositions[0].x, 1000000.0f);
  EXPECT_TRUE(hp.messages.shown.empty()) << hp.messages.shown[0];
}

TEST_F(Limits, MovingOnlyTheOriginOrCentringFarAwayIsRefusedWhenTheGeometryWouldLeaveTheFile) {
  ChoosePart(0);
  Send(kButtonMoveOrigin);
  ASSERT_EQ(editor->editing.MoveOriginOnly, 1);
  const CarModel before = model();
  // The origin at the far edge would leave the vertices beyond it.
  Type(kValueBoxX, "-1000000");
  EXPECT_TRUE(Shown(std::string("Error: ") + kBeyondFileLimits));
  EXPECT_EQ(model().Header.PartPositions[0].x, before.Header.PartPositions[0].x);
  for (int i = 0; i < model().Header.PartVertexCount[0]; ++i)
    EXPECT_EQ(model().Vertices[i].x, before.Vertices[i].x) << i;
  EXPECT_TRUE(PartFitsInFile(model(), 0));
  EXPECT_FALSE(editor->editing.SnapshotPending);
  // A part far out: centring its origin onto the geometry would put the origin beyond.
  Send(kButtonMovePart);
  Type(kValueBoxX, "1000000");
  const int first = model().FirstSlot(0);
  for (int i = 0; i < model().Header.PartVertexCount[0]; ++i) {
    model().Vertices[first + i].x += 900000.0f;
    model().DamagedVertices[first + i].x += 900000.0f;
  }
  hp.messages.shown.clear();
  Send(kButtonCenter1);
  EXPECT_EQ(hp.messages.shown,
            std::vector<std::string>{std::string("Error: ") + kBeyondFileLimits});
  EXPECT_EQ(model().Header.PartPositions[0].x, 1000000.0f);
  EXPECT_TRUE(PartFitsInFile(model(), 0));
}

TEST_F(Limits, DragsStopAtTheEdgeOfWhatTheFileHolds) {
  ChoosePart(0);
  Type(kValueBoxX, "999999.9");
  // Drags to the right in the front view: far more than the last tenth of a unit.
  const int x = kViewLeft + 200, y = kViewTop + 200;
  OnMouseDown(*editor, 1, 0x01, x, y);
  for (int i = 1; i <= 20; ++i) OnMouseMove(*editor, 0x01, x + 100 * i, y);
  OnMouseUp(*editor, 1, 0, x + 2000, y);
  EXPECT_LE(std::fabs(model().Header.PartPositions[0].x), kLargestModelNumber);
  EXPECT_TRUE(SaveAndReopen("/cars/edge.fce"));
  // Dummies the same.
  Mode(kModeDummies);
  if (model().Header.DummyCount > 0) {
    Type(kValueBoxY, "-999999.9");
    OnMouseDown(*editor, 1, 0x01, x, y);
    for (int i = 1; i <= 20; ++i) OnMouseMove(*editor, 0x01, x, y + 100 * i);
    OnMouseUp(*editor, 1, 0, x, y + 2000);
    EXPECT_LE(std::fabs(model().Header.DummyPositions[model().CurrentDummy].y),
              kLargestModelNumber);
    Type(kValueBoxZ, "1e7");
    EXPECT_TRUE(Shown(std::string("Error: ") + kBeyondFileLimits));
    EXPECT_TRUE(SaveAndReopen("/cars/edge2.fce"));
  }
}

}  // namespace
}  // namespace vornelle::paneltest
