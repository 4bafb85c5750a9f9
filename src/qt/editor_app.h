// One running editor on Qt: the platform on Qt (or stand-ins a test hands in), the Editor
// and its main window. The program's main() and the window tests both make one.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "qt/main_window.h"
#include "qt/platform_qt.h"
#include "ui/editor.h"

namespace vornelle {

// The panel column's child controls on `client` (qt/panel_controls.cpp); the window's
// buttons are not among them: WindowControls keeps those.
std::unique_ptr<Controls> MakePanelControls(QWidget* client, Editor& editor);

struct EditorOptions {
  // Any of these replaces the Qt implementation (tests script the user's answers).
  Messages* messages = nullptr;
  Dialogs* dialogs = nullptr;
  Shell* shell = nullptr;
  std::string programDirectory;  // "" for the current directory
  std::string installedHelpDirectory;
  int screenWidth = 0;  // 0: the primary screen's size
  int screenHeight = 0;
  // The Qt settings (recent files, window geometry): "" for the user's config folder
  // (~/.config/Vornelle/Vornelle.ini), else this INI file. Vornelle.cfg is another file.
  std::string settingsFile;
};

class EditorApp {
 public:
  explicit EditorApp(const EditorOptions& options = {});
  ~EditorApp();
  EditorApp(const EditorApp&) = delete;
  EditorApp& operator=(const EditorApp&) = delete;

  // Shows the window: the size, place and maximised state of the last run when the settings
  // keep them, else the start-up size and place (maximised on small screens, about two thirds
  // of the screen, centred, on screens wider than 1280 pixels).
  void show();
  // Opens the first file named in the program's arguments (after the program's name; Qt has
  // taken its own options out), as a drop does. Relative names are taken from the current
  // directory.
  void openArguments(const QStringList& arguments);
  QSettings& settings() { return *settings_; }
  Editor& editor() { return *editor_; }
  MainWindow& window() { return *window_; }
  QtPointer& pointer() { return pointer_; }

 private:
  QWidget* owner_ = nullptr;  // the main window, for the boxes' parent
  QtMessages qtMessages_{&owner_};
  QtDialogs qtDialogs_{&owner_};
  QtShell qtShell_;
  QtPointer pointer_;
  WindowControls controls_;
  std::unique_ptr<FileSystem> files_;
  Platform platform_;
  std::unique_ptr<Editor> editor_;
  std::unique_ptr<Controls> panelControls_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QSettings> settings_;
  int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace vornelle
