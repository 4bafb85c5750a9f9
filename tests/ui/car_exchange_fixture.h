// The editor's window on the headless platform with the sample car opened through File, Open,
// as the whole-car exchange tests start: Export car enabled, nothing shown yet.
#pragma once

#include <memory>

#include "panel_fixture.h"
#include "ui/menu.h"

namespace vornelle {

class CarExchangeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    paneltest::PutSampleCar(hp);
    editor = std::make_unique<Editor>(hp.platform);
    ASSERT_TRUE(CreateMainWindow(*editor, host, 800, 528));
    OnSize(*editor, 800, 528);
    EXPECT_TRUE(MenuGrayed(*editor, kCmdExportCar));
    EXPECT_FALSE(MenuGrayed(*editor, kCmdImportCar));
    hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
    OnCommand(*editor, kCmdOpen, 0, false);
    ASSERT_TRUE(editor->model.ModelLoaded);
    EXPECT_FALSE(MenuGrayed(*editor, kCmdExportCar));
    hp.messages.shown.clear();
  }

  HeadlessPlatform hp;
  RecordingWindowHost host;
  std::unique_ptr<Editor> editor;
};

}  // namespace vornelle
