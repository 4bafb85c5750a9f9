// The main window's logic on the platform interfaces: creation, size, close, every menu
// command and accelerator, the toolbar buttons that stand for menu items, the scroll bar and
// mouse routing, the idle animation step, and the undo snapshot after every handled message
// that left SnapshotPending set. The real window (src/qt) only forwards its events here and
// paints what the frame buffer holds; tests drive the same functions on a HeadlessPlatform.
//
// [SECTION] Window messages
// [SECTION] Menu and toolbar state
// [SECTION] View presentation
// [SECTION] Files
#pragma once

#include <string>

#include "ui/editor.h"
#include "ui/window_host.h"

namespace vornelle {

// [SECTION] Window messages ------------------------------------------------------------------

// Where the main window starts: 800 x 576 on screens at least 800 pixels wide, else 640 x 448,
// at x = (screen width - width) / 2, y = (screen height - height - 24) / 2 (truncated toward
// zero); shown maximised on screens 800 pixels wide or narrower.
struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximised = false;
};
WindowPlacement StartupPlacement(int screenWidth, int screenHeight);

// The creation steps: reads the settings file, clears old undo files, fills the file-dialog
// set-ups, makes the frame buffer at screen size, sets the view size from the client size,
// prepares the sprites, shows the about image, lays out the top strip and syncs the toolbar
// with the menu. The menu starts as the resource has it. On a failure it shows the system's
// error code (when there is one), posts quit with -1 and returns false.
bool CreateMainWindow(Editor& editor, WindowHost& host, int clientWidth, int clientHeight);

// New client size: view size, HandleAreaX, Help button place, FocalFactor, a new frame
// (grey without a model), the about image again when shown, the whole client invalidated.
void OnSize(Editor& editor, int clientWidth, int clientHeight);

// The window moved to a screen of another size: the buffers are made again at that size (a
// failure keeps the old ones after its message) and the view follows the client size.
void OnScreenChanged(Editor& editor, int screenWidth, int screenHeight);

// The close message (and Quit): stops animations, asks to save, then writes the settings,
// ends the undo history and posts quit 0. Returns true when the program will end.
bool OnClose(Editor& editor);

// A command: a menu item or accelerator (fromControl false) or a control (fromControl true:
// a button 1200..1266 or a panel control, `code` its notification code). Clears AboutShown
// first. Buttons that stand for menu items are mapped to them; a grayed menu item does
// nothing, whatever sent it.
void OnCommand(Editor& editor, int id, int code, bool fromControl);

// A horizontal scroll of the panel scroll bar (code 0..5, thumb position).
void OnHorizontalScroll(Editor& editor, int code, int position);

// Mouse buttons: button 1 left, 2 right or middle; `keys` the held keys (0x04 Shift, 0x08
// Ctrl); x, y client pixels.
void OnMouseDown(Editor& editor, int button, int keys, int x, int y);
void OnMouseMove(Editor& editor, int keys, int x, int y);
void OnMouseUp(Editor& editor, int button, int keys, int x, int y);

// One idle frame while an animation runs: AnimateStep, TransformScene, RenderFrame and the
// view copied at once. Returns false (and does nothing) when no animation runs.
bool IdleStep(Editor& editor);
// True while any animation bit is set: the loop then polls instead of waiting.
bool AnimationRunning(const Editor& editor);

// Ends every running motion; a driver-movement test puts the part back first. Sets buttons
// 1247 and 1251 to normal and the spin steps to 0.
void StopAnimation(Editor& editor);

// The mouse wheel over the view at client (x, y): each notch (positive away from the user)
// is one step of Page Up (negative: Page Down): the free camera's Distance by the zoom step,
// a parallel view's ParallelScale by 2, within their limits. Nothing outside the view.
void OnWheel(Editor& editor, int notches, int x, int y);

// [SECTION] Menu and toolbar state -----------------------------------------------------------

// A menu item's state as the window keeps it; false for an id outside 1000..1023.
bool MenuGrayed(const Editor& editor, int id);
bool MenuChecked(const Editor& editor, int id);
// Change one item's state and tell the host when it changed; ids outside 1000..1023 are
// ignored.
void EnableMenuItem(Editor& editor, int id, bool enabled);
void CheckMenuItem(Editor& editor, int id, bool checked);

// View menu checks and buttons 1235..1238 from ViewFlags; exactly one window item checked.
void SyncViewMenu(Editor& editor);
// Checks 1008 + EditMode and pushes 1230 + EditMode; the other four released.
void SyncModeMenu(Editor& editor);
// Buttons 1201..1204 disabled when their menu item is grayed; 1230..1238 follow 1008..1016.
void SyncToolbarWithMenu(Editor& editor);

// [SECTION] View presentation ----------------------------------------------------------------

// Transform then render (with a model), as after a command that reports a change.
void TransformAndRender(Editor& editor);
void RenderOnly(Editor& editor);
// The view area is painted again soon.
void RedrawView(Editor& editor);
// RenderFrame, then the view image copied to the window at once.
void PresentView(Editor& editor);

// [SECTION] Files ----------------------------------------------------------------------------

// When a car is loaded and Modified: "Save FCE file before closing?" (Yes/No/Cancel). Yes
// saves; true only when the save worked. No: true. Cancel: false. Otherwise: true, no
// question.
bool AskSaveBeforeClosing(Editor& editor);

// Opens editor.ModelPath (a plain file, "A.viv" or "A.viv:NAME.fce") through OpenCar, with
// the list dialog for an archive of several models: the fresh model replaces the car on
// screen only when it loaded; the title is "Vornelle: " + CarTitle; the texture is the one
// ReadCarTexture finds, else the texture dialog asks (after "Texture file 'X' not found!" when
// none was found); FinishCarLoad; view and light reset. 1 loaded, 0 not (then FileTitle is
// empty and the title is "Vornelle"; the model and editor.car are untouched).
int OpenModelFile(Editor& editor);

// Opens the file at `path` as File > Open opens the one its dialog chose, with the save
// question first: a file named on the command line, dropped on the window or picked from the
// recent files. A relative path is taken from ProgramDirectory (the shell's folder at start).
void OpenFileByName(Editor& editor, const std::string& path);

// After a car was opened or imported into the model: the menus, the panels and a fresh undo
// history in Camera/Light mode, then the car transformed and drawn.
void ShowNewModel(Editor& editor);

// Puts `path` first in RecentFiles (once), keeping at most kRecentFileCount.
void NoteRecentFile(Editor& editor, const std::string& path);

// The file's name without its folder (the title the dialogs report).
std::string FileTitleOf(const std::string& path);
// The request for a file dialog of `setup` (its filters, filter and extension) at `path`.
FileDialogRequest DialogRequest(const FileDialogSetup& setup, const std::string& title,
                                const std::string& path);

// Path of the help page for the current state: ProgramDirectory/help/<page>, or the
// installed help folder when the program directory has none.
std::string HelpPagePath(Editor& editor);

}  // namespace vornelle
