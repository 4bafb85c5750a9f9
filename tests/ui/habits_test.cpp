// The editor's small habits: position boxes in the file's coordinates, Save as for an NFS3
// car, the status line after Open, the background colour.
#include <cstring>

#include "model/fce_io.h"
#include "panel_fixture.h"
#include "ui/entry_boxes.h"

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

}  // namespace
}  // namespace vornelle
