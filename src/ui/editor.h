// The editor as one aggregate: the car model, the light, the 3D view's context, the editing
// state, the panels' state, the undo store, the settings record, the window's flags, the
// menu and button states and the file-dialog set-ups, plus the platform it talks to.
// A test makes a fresh Editor on a HeadlessPlatform; two editors never share state.
//
// [SECTION] Identifiers
// [SECTION] File-dialog set-ups
// [SECTION] Editor
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/car_document.h"
#include "editing/editing_state.h"
#include "editing/view_control.h"
#include "model/car_model.h"
#include "model/light.h"
#include "model/settings.h"
#include "model/undo.h"
#include "platform/platform.h"
#include "ui/panel_state.h"
#include "view3d/view.h"

namespace vornelle {

class WindowHost;  // ui/window_host.h

// [SECTION] Identifiers ----------------------------------------------------------------------

// Menu commands.
constexpr int kCmdOpen = 1000;
constexpr int kCmdSave = 1001;
constexpr int kCmdSaveAs = 1002;
constexpr int kCmdQuit = 1004;
constexpr int kCmdUndo = 1005;
constexpr int kCmdRedo = 1006;
constexpr int kCmdModeFirst = 1008;  // 1008 + EditMode, up to 1012
constexpr int kCmdWireframes = 1013;
constexpr int kCmdSolid = 1014;
constexpr int kCmdTextures = 1015;
constexpr int kCmdNormals = 1016;
constexpr int kCmdTransparentWindows = 1018;
constexpr int kCmdSolidWindows = 1019;
constexpr int kCmdHideWindows = 1020;
constexpr int kCmdAbout = 1021;
constexpr int kCmdHelp = 1022;
constexpr int kCmdMakerPage = 1023;
// The desktop's commands: 1050..1059, and the recent files 1060..1067 (newest first).
constexpr int kCmdLoadTexture = 1050;
constexpr int kCmdExportCar = 1030;      // File > Export car... (glTF, OBJ with MTL)
constexpr int kCmdImportCar = 1031;      // File > Import car... (glTF)
constexpr int kCmdUpdateCar = 1032;      // File > Update car from... (glTF onto the open car)
constexpr int kCmdDeleteCurrent = 1051;  // the Delete key: the panel's delete button
constexpr int kCmdRecentFirst = 1060;
constexpr int kRecentFileCount = 8;
// The accelerator-only commands (Tab 1100, the view keys 1110..1116) are kCommandNextView and
// kCommandRight .. kCommandEnd of editing/view_control.h; they always arrive, whatever the
// menu shows.

// Buttons: 1200..1225 and 1230..1266 (1226..1229 do not exist).
constexpr int kButtonFirst = 1200;
constexpr int kButtonOpen = 1200;
constexpr int kButtonSave = 1201;
constexpr int kButtonSaveAs = 1202;
constexpr int kButtonUndo = 1203;
constexpr int kButtonRedo = 1204;
constexpr int kButtonLast = 1266;
constexpr int kButtonCount = kButtonLast - kButtonFirst + 1;  // state bytes, gaps included
constexpr int kButtonHelp = 1225;
constexpr int kButtonModeFirst = 1230;
constexpr int kButtonViewFlagFirst = 1235;  // 1235..1238 for 0x01, 0x02, 0x04, 0x08
inline bool IsButtonId(int id) { return (id >= 1200 && id <= 1225) || (id >= 1230 && id <= 1266); }

// The menu items that act on a loaded car: enabled when one is opened or imported, grayed
// when none is left (Textures follows whether the car has a texture).
constexpr std::array<int, 16> kCarCommands = {
    kCmdSave,          kCmdSaveAs,        kCmdModeFirst,          kCmdModeFirst + 1,
    kCmdModeFirst + 2, kCmdModeFirst + 3, kCmdModeFirst + 4,      kCmdWireframes,
    kCmdSolid,         kCmdNormals,       kCmdTransparentWindows, kCmdSolidWindows,
    kCmdHideWindows,   kCmdLoadTexture,   kCmdExportCar,          kCmdUpdateCar};

// Button state bytes: bit 0 pushed, bit 1 disabled.
constexpr int kButtonNormal = 0;
constexpr int kButtonPushed = 1;
constexpr int kButtonDisabled = 2;

// EditMode and ViewFlags (with their bit names kViewWireframe .. kViewWindowsTransparent)
// live in the View3D context: editor.view.EditMode, editor.view.ViewFlags.

// Menu item states as the window keeps them.
struct MenuItemState {
  bool grayed = false;
  bool checked = false;
};
constexpr int kMenuFirst = 1000;
constexpr int kMenuLast = 1089;  // the resource's items and the editor's later additions

// [SECTION] File-dialog set-ups --------------------------------------------------------------

// One of the four set-ups filled at start: filters, default extension and the file-name
// buffer, which keeps the last chosen path; filter_index the last chosen filter (1-based).
struct FileDialogSetup {
  std::vector<FileFilter> filters;
  std::string default_extension;
  std::string path;  // at most 256 characters
  int filter_index = 1;
};

// [SECTION] Editor ---------------------------------------------------------------------------

struct Editor;

// The undo store's news, answered by the panels and the menu (ui/undo_hooks.cpp): after a
// restore the panels show what came back, read from the model.
class WindowUndoHooks final : public UndoHooks {
 public:
  explicit WindowUndoHooks(Editor& editor) : editor_(editor) {}
  void SetUndoEnabled(bool enabled) override;
  void SetRedoEnabled(bool enabled) override;
  // Parts: the part list refilled and the current part's name and position (the file's z)
  // in the boxes, all four empty without a part. Surfaces: the group and flag lists.
  // Dummies: their panel and markers. Colors: their panel and the texture tinted with the
  // current preset.
  void Restored(UndoRestored what) override;

 private:
  Editor& editor_;
};

// Everything the window logic owns. Needs a Platform whose messages and files are set.
struct Editor {
  explicit Editor(Platform& p)
      : platform(p), undoHooks(*this), undo(*p.files, *p.messages, undoHooks) {}
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  Platform& platform;
  WindowHost* host = nullptr;  // set by CreateMainWindow; the real window or a recorder

  CarModel model;
  Light light;
  View3D view;  // buffers, camera, EditMode, ViewFlags, AnimationFlags, markers
  EditingState editing;
  PanelState panels;  // the edit panels' own state (ui/panel_state.h)
  WindowUndoHooks undoHooks;
  UndoStore undo;
  SettingsRecord settingsRecord;  // kept for the whole run (the last folder survives)

  // Window flags.
  bool AboutShown = false;
  int HandleAreaX = 0;  // view width + 144
  bool KeepRunning = true;
  int QuitCode = 0;                           // 0 normal quit, -1 failed creation
  std::uint32_t HighlightColor = 0x003399FF;  // the desktop's selection colour, 0x00RRGGBB

  // Menu and toolbar.
  std::array<MenuItemState, kMenuLast - kMenuFirst + 1> Menu{};  // indexed by id - 1000
  std::array<std::uint8_t, kButtonCount> ButtonState{};          // indexed by id - 1200

  // Client size of the main window (pixels) as the last size message gave it.
  int ClientWidth = 0;
  int ClientHeight = 0;

  // Files.
  std::string ProgramDirectory;        // the current directory at start
  std::string InstalledHelpDirectory;  // help folder of an installed copy, "" for none
  // The car on screen: its file (or archive and entry), format and texture; car.file is ""
  // while no car is loaded and for an imported car that has no file yet.
  CarSource car;
  std::string FileTitle;            // title of the last chosen or opened file
  std::string WindowTitle;          // "" until the first load attempt
  std::string DialogTitle;          // title of the next file dialog
  std::string ModelPath;            // the FCE dialogs' file name; the path Open opens
  FileDialogSetup FceOpenDialog;    // its path is ModelPath (copied in and out)
  FileDialogSetup FceSaveDialog;    // the same
  FileDialogSetup TextureDialog;    // its path is car.texturePath
  FileDialogSetup PartFileDialog;   // path: the part file path; filter 1 OBJ, 2 DXF
  FileDialogSetup CarExportDialog;  // filter 1 .glb, 2 .gltf, 3 .obj
  FileDialogSetup CarImportDialog;  // .glb and .gltf
  // The last files opened or saved, newest first, at most kRecentFileCount; the window keeps
  // them in its Qt settings between runs.
  std::vector<std::string> RecentFiles;
};

// Whether CurrentPart, CurrentDummy and CurrentColor name a part, dummy or colour preset the
// model's header counts.
inline bool HasPart(const Editor& e) { return e.model.HasCurrentPart(); }
inline bool HasDummy(const Editor& e) {
  return e.model.CurrentDummy >= 0 &&
         e.model.CurrentDummy < static_cast<int>(e.model.Header.DummyCount);
}
inline bool HasPreset(const Editor& e) {
  return e.model.CurrentColor >= 0 &&
         e.model.CurrentColor < static_cast<int>(e.model.Header.ColorCount);
}

}  // namespace vornelle
