// The editor as a desktop program for the window tests: a fresh folder with copies of sample
// files, recording messages, scripted dialogs and shell, and the EditorApp started on them.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "platform/headless.h"
#include "qt/editor_app.h"
#include "qt/main_window.h"

namespace vornelle::guitest {

class EditorWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { app.reset(); }

  // Copies samples/`name` into the folder as `as` (the same name when empty).
  void CopySample(const char* name, const char* as = nullptr) {
    const QString samples = QString(VORNELLE_SOURCE_DIR) + "/samples/";
    ASSERT_TRUE(QFile::copy(samples + name, folder.filePath(as ? as : name))) << name;
  }
  // A fresh editor on the folder (its program directory), as the program started again;
  // `settingsFile` keeps the desktop's settings in the folder.
  void Start(int screenWidth = 1280, int screenHeight = 1024, bool settingsFile = false) {
    app.reset();
    paneltest::EnsureApplication();
    ASSERT_TRUE(folder.isValid());
    EditorOptions options;
    options.messages = &messages;
    options.dialogs = &dialogs;
    options.shell = &shell;
    options.programDirectory = folder.path().toStdString();
    options.screenWidth = screenWidth;
    options.screenHeight = screenHeight;
    if (settingsFile) options.settingsFile = folder.filePath("settings.ini").toStdString();
    app = std::make_unique<EditorApp>(options);
    app->window().setQuitHandler([this](int code) { quitCodes.push_back(code); });
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
  }

  std::string Path(const char* name) { return folder.filePath(name).toStdString(); }
  Editor& editor() { return app->editor(); }
  MainWindow& window() { return app->window(); }
  QAction* action(int id) { return window().menuAction(id); }
  bool Shown(const std::string& text) const {
    for (const auto& s : messages.shown)
      if (s == text) return true;
    return false;
  }

  QTemporaryDir folder;
  RecordingMessages messages;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  std::unique_ptr<EditorApp> app;
  std::vector<int> quitCodes;
};

}  // namespace vornelle::guitest
