// The window logic on the headless platform with the sample car open, for the panel tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "model/text.h"
#include "platform/headless.h"
#include "recording_window_host.h"
#include "ui/editor.h"
#include "ui/main_window.h"
#include "ui/panel_commands.h"
#include "ui/panel_state.h"
#include "ui/panels.h"
#include "ui/toolbar.h"
#include "view3d/view.h"

namespace vornelle::paneltest {

inline std::vector<std::uint8_t> SampleFile(const char* name) {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The platform the window tests start on: a 1024 x 768 screen, the program folder /prog as
// the current directory, and the sample car with its texture in /cars.
inline void PutSampleCar(HeadlessPlatform& hp) {
  hp.platform.screen = ScreenSize{1024, 768};
  hp.files.current_directory = "/prog";
  hp.files.directories.insert("/prog");
  hp.files.directories.insert("/cars");
  hp.files.files["/cars/demo.fce"] = SampleFile("demo.fce");
  hp.files.files["/cars/demo00.tga"] = SampleFile("demo00.tga");
}

class PanelLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    PutSampleCar(hp);
    ASSERT_GT(hp.files.files["/cars/demo.fce"].size(), 8248u);
    editor = std::make_unique<Editor>(hp.platform);
    ASSERT_TRUE(CreateMainWindow(*editor, host, 800, 600));
    OnSize(*editor, 800, 600);
    hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
    OnCommand(*editor, kCmdOpen, 0, false);
    ASSERT_TRUE(model().ModelLoaded);
    hp.messages.shown.clear();
  }

  CarModel& model() { return editor->model; }
  HeadlessControls::Control& C(int id) { return hp.controls.controls[id]; }
  // A mode switch as the menu makes it (the normals question is answered OK).
  void Mode(int mode) {
    OnCommand(*editor, kCmdModeFirst + mode, 0, false);
    ASSERT_EQ(editor->view.EditMode, mode);
  }
  // A panel control's notification as the window passes it on (with the undo snapshot).
  void Send(int id, int code = 0) { OnCommand(*editor, id, code, true); }
  int Panel(int id, int code = 0, int position = 0) {
    return PanelCommand(*editor, id, code, position);
  }
  // Makes part p current as a click on its name in the PartList does.
  void ChoosePart(int p) {
    Mode(kModeParts);
    hp.controls.SetItemSelected(kPartList, p, true);
    hp.pointer.position = Point{60, 80};
    Send(kPartList, kListSelectionChanged);
    ASSERT_EQ(model().CurrentPart, p);
  }
  // The triangles of the current part.
  Triangle* First() {
    return &model().Triangles[model().Header.PartFirstTriangle[model().CurrentPart]];
  }
  int Count() { return model().Header.PartTriangleCount[model().CurrentPart]; }
  void SelectOnly(std::initializer_list<int> triangles) {
    for (int t = 0; t < Count(); ++t) SetMarks(First()[t], kMarkSelected, false);
    for (int t : triangles) First()[t].Marks |= kMarkSelected;
  }

  HeadlessPlatform hp;
  RecordingWindowHost host;
  std::unique_ptr<Editor> editor;
};

}  // namespace vornelle::paneltest
