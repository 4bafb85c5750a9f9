// The main window's logic: creation, size, close, the routing of commands, scroll, mouse and
// idle steps. The menu and toolbar state is in menu_state.cpp, the car commands of the File
// menu in car_commands.cpp.
//
// [SECTION] Helpers
// [SECTION] View presentation
// [SECTION] Animation
// [SECTION] Files
// [SECTION] Creation, size and close
// [SECTION] Commands
// [SECTION] Scroll and mouse
#include "ui/main_window.h"

#include <algorithm>
#include <vector>

#include "editing/colors.h"
#include "editing/geometry.h"
#include "editing/mode_entry.h"
#include "editing/mouse_editing.h"
#include "editing/selection.h"
#include "editing/view_control.h"
#include "ui/background.h"
#include "ui/car_commands.h"
#include "ui/car_exchange.h"
#include "ui/game_check.h"
#include "ui/menu.h"
#include "ui/panel_commands.h"
#include "ui/panels.h"
#include "ui/toolbar.h"
#include "ui/window_helpers.h"
#include "view3d/view.h"

#ifndef VORNELLE_MAKER_PAGE
// A build can define its own page before this point; kCmdMakerPage opens whichever is set.
#define VORNELLE_MAKER_PAGE "https://vornelle.example.org/"
#endif

namespace vornelle {

namespace {

// [SECTION] Helpers --------------------------------------------------------------------------

constexpr const char* kHelpPages[] = {"index.html",    "camera.html",  "parts.html",
                                      "surfaces.html", "dummies.html", "colors.html"};

// Each mouse handler builds a context for its own event. The pointer and controls of the platform
// are dereferenced here, so both must be set before the first event.
MouseContext Mouse(Editor& e) {
  return MouseContext{
      e.model, e.view, e.light, e.editing, *e.platform.pointer, *e.platform.controls};
}

void FillDialogSetups(Editor& e) {
  e.FceOpenDialog.filters = {{"NFS4 FCE files", "*.fce"}, {"Car archive", "*.viv"}};
  e.FceOpenDialog.default_extension = "fce";
  // The first two filters share the extension fce, so the file name alone cannot tell FCE4 from
  // FCE3.
  e.FceSaveDialog.filters = {
      {"NFS4 car (FCE4)", "*.fce"}, {"NFS3 car (FCE3)", "*.fce"}, {"Car archive", "*.viv"}};
  e.FceSaveDialog.default_extension = "fce";
  e.TextureDialog.filters = {{"TGA Graphic File", "*.tga"}};
  e.TextureDialog.default_extension = "tga";
  e.PartFileDialog.filters = {{"Wavefront OBJ", "*.obj"}, {"AutoCAD DXF", "*.dxf"}};
  e.PartFileDialog.default_extension = "dxf";
}

}  // namespace

// Title and path change from call to call; the filters, the chosen filter and the default
// extension come from the setup that FillDialogSetups prepared.
FileDialogRequest DialogRequest(const FileDialogSetup& setup, const std::string& title,
                                const std::string& path) {
  FileDialogRequest r;
  r.title = title;
  r.filters = setup.filters;
  r.filter_index = setup.filter_index;
  r.path = path;
  r.default_extension = setup.default_extension;
  return r;
}

namespace {

// Used twice: at start-up it supplies the values ReadSettings may replace, and at close the values
// to write. A new setting must be added both here and in ApplySettings, or it is lost in one
// direction.
SettingsValues CollectSettings(const Editor& e) {
  SettingsValues v;
  v.ModelPath = e.ModelPath;
  v.ViewFlags = e.view.ViewFlags;
  v.LightFollowsCamera = e.view.LightFollowsCamera;
  v.OrbitAboutPart = e.view.OrbitAboutPart;
  v.CameraSubMode = e.view.CameraSubMode;
  // The fourth place is a constant 0; ApplySettings reads back the first three.
  v.AxisEnabled = {e.editing.AxisEnabled.X, e.editing.AxisEnabled.Y, e.editing.AxisEnabled.Z, 0};
  v.MoveOriginOnly = e.editing.MoveOriginOnly;
  v.WeldTolerance = e.editing.WeldTolerance;
  v.Light = e.light;
  v.Background = BackgroundIndex(e);
  return v;
}

// The background is left out: SetBackground needs the view buffers and the menu, which do not
// exist yet, so CreateMainWindow sets it later from the same values.
void ApplySettings(Editor& e, const SettingsValues& v) {
  e.ModelPath = v.ModelPath;
  e.view.ViewFlags = v.ViewFlags;
  e.view.LightFollowsCamera = v.LightFollowsCamera;
  e.view.OrbitAboutPart = v.OrbitAboutPart;
  e.view.CameraSubMode = v.CameraSubMode;
  e.editing.AxisEnabled.X = v.AxisEnabled[0];
  e.editing.AxisEnabled.Y = v.AxisEnabled[1];
  e.editing.AxisEnabled.Z = v.AxisEnabled[2];
  e.editing.MoveOriginOnly = v.MoveOriginOnly;
  e.editing.WeldTolerance = v.WeldTolerance;
  e.light = v.Light;
}

}  // namespace

// [SECTION] View presentation ----------------------------------------------------------------

void RenderOnly(Editor& editor) {
  // Without a model the view stays grey: there is nothing to draw.
  if (!editor.model.ModelLoaded) {
    FillViewGrey(editor.view.Buffers);
    return;
  }
  RenderFrame(editor.view, editor.model);
}

// Needed after a change of the model, the camera or the light; RenderOnly is enough when just the
// drawing style changed. Both fill the buffers only, so RedrawView or PresentView has to follow
// before the window shows the result.
void TransformAndRender(Editor& editor) {
  if (editor.model.ModelLoaded) TransformScene(editor.view, editor.model, editor.light);
  RenderOnly(editor);
}

void RedrawView(Editor& editor) {
  if (editor.host) editor.host->InvalidateView();
}

// Draws from the last transform and puts the picture on the window at once, where RedrawView asks
// the host for a later repaint. The mouse handlers use it to keep up with a drag.
void PresentView(Editor& editor) {
  RenderOnly(editor);
  if (editor.host) editor.host->PresentViewNow();
}

// [SECTION] Animation ------------------------------------------------------------------------

bool AnimationRunning(const Editor& editor) { return editor.view.AnimationFlags != 0; }

void StopAnimation(Editor& editor) {
  if (editor.view.AnimationFlags == 0) return;
  // StopMotions runs while the flags still tell which motions were on, so they are cleared after
  // it. It can put a swung part back, but nothing is drawn here: a caller that needs the part
  // shown at rest must transform and render.
  StopMotions(editor.view, editor.model);
  editor.view.AnimationFlags = 0;
  SetButtonState(editor, kButtonOrbitCamera, kButtonNormal);
  SetButtonState(editor, kButtonOrbitLight, kButtonNormal);
}

// Returns true when a frame was drawn and false when no motion is left, so the caller can tell
// whether to go on asking for idle steps.
bool IdleStep(Editor& editor) {
  if (editor.view.AnimationFlags == 0) return false;
  if (!editor.model.ModelLoaded) {
    // Nothing to move: end the motion instead of spinning on a grey view.
    StopAnimation(editor);
    return false;
  }
  // The step moves the camera or light first, then the scene is transformed and drawn from the new
  // state; in another order the window would lag a frame behind.
  AnimateStep(editor.view, editor.light);
  TransformScene(editor.view, editor.model, editor.light);
  RenderFrame(editor.view, editor.model);
  if (editor.host) editor.host->PresentViewNow();
  return true;
}

// [SECTION] Files ----------------------------------------------------------------------------

std::string HelpPagePath(Editor& editor) {
  const int mode = editor.view.EditMode;
  // Page 0 is the index and mode n has page n + 1: mode 1 gives "parts.html". Without a car, or
  // with a mode outside 0 to 4, the index is used, which also keeps the array access in range.
  const char* page =
      editor.model.ModelLoaded && mode >= 0 && mode <= 4 ? kHelpPages[mode + 1] : kHelpPages[0];
  const std::string local = editor.ProgramDirectory + "/help/" + page;
  // The help beside the program wins. The installed copy is used when that page is missing and an
  // installed directory is set; whether the page exists there is left to the caller's attempt to
  // open it.
  if (!editor.InstalledHelpDirectory.empty() && !editor.platform.files->Exists(local))
    return editor.InstalledHelpDirectory + "/" + page;
  return local;
}

// [SECTION] Creation, size and close ---------------------------------------------------------

WindowPlacement StartupPlacement(int screenWidth, int screenHeight) {
  WindowPlacement p;
  // A 1024 by 768 screen gets a window of 800 by 576 at x = 112, y = (768 - 576 - 24) / 2 = 84,
  // not maximised. At 640 by 480 it is 640 by 448 at x = 0, y = 4, and maximised.
  p.width = screenWidth >= 800 ? 800 : 640;
  p.height = screenWidth >= 800 ? 576 : 448;
  p.x = (screenWidth - p.width) / 2;
  p.y = (screenHeight - p.height - 24) / 2;
  p.maximised = screenWidth <= 800;
  return p;
}

// The order of the steps matters: view defaults, then settings, then buffers, then what draws into
// them. False means the buffers could not be made and the quit has been posted already.
bool CreateMainWindow(Editor& editor, WindowHost& host, int clientWidth, int clientHeight) {
  editor.host = &host;
  // The title names the program until a car is open; it is never blank.
  SetTitle(editor, "Vornelle");
  const Platform& platform = editor.platform;
  if (editor.ProgramDirectory.empty()) editor.ProgramDirectory = platform.files->CurrentDirectory();

  // The view's start-up values come first: the settings file overrides some of them.
  InitView3D(editor.view, platform.screen.width, platform.screen.height);

  // The current values go in first. If ReadSettings returns false, ApplySettings is skipped and
  // the editor keeps its start-up values.
  SettingsValues values = CollectSettings(editor);
  if (ReadSettings(editor.settingsRecord, values, *platform.files, editor.ProgramDirectory))
    ApplySettings(editor, values);
  DeleteUndoFiles(editor.undo);
  RemoveAbandonedUndoFolders(editor.undo);
  FillDialogSetups(editor);

  // Menu states are stored by id - kMenuFirst, so every nonzero id in the table must lie in the
  // range of editor.Menu. Entries with id 0 have no state to keep.
  for (const MenuPopup& popup : MainMenu())
    for (const MenuEntry& entry : popup.entries)
      if (entry.id != 0) editor.Menu[entry.id - kMenuFirst] = MenuItemState{entry.grayed, false};
  editor.ButtonState.fill(kButtonNormal);

  // Cleared first, so that SystemError below does not report an error left over from an earlier
  // call.
  errno = 0;
  if (!CreateView3DBuffers(editor.view, *platform.messages)) {
    platform.messages->SystemError(errno);
    editor.QuitCode = -1;
    editor.KeepRunning = false;
    host.PostQuit(-1);
    return false;
  }
  editor.ClientWidth = clientWidth;
  editor.ClientHeight = clientHeight;
  SetViewSize(editor.view.Buffers, clientWidth, clientHeight);
  PrepareSprites(editor.view.Buffers);
  editor.AboutShown = true;
  DrawAboutImage(editor.view, 1);
  // OnSize computes the same position after each resize; the two offsets must stay equal. A view
  // 800 wide gives 944.
  editor.HandleAreaX = editor.view.Buffers.Rect.Width + 144;
  SetBackground(editor, values.Background);  // the buffers and the menu exist now
  LayOutTopStrip(editor, editor.view.Buffers.Rect.Width);
  // The buttons take their state from the menu, so this comes after the menu states are filled in
  // and the buttons reset.
  SyncToolbarWithMenu(editor);
  return true;
}

// The new buffers and edge table are both built aside before anything in the editor changes. If
// either fails, the view goes on with the old ones, which still match each other.
void OnScreenChanged(Editor& editor, int screenWidth, int screenHeight) {
  ViewBuffers& buffers = editor.view.Buffers;
  // A report of the same size would only rebuild equal buffers.
  if (screenWidth == buffers.ScreenWidth && screenHeight == buffers.ScreenHeight) return;
  ViewBuffers larger;
  SetScreenSize(larger, screenWidth, screenHeight);
  if (!CreateViewBuffers(larger, *editor.platform.messages)) return;  // keep the old ones
  // The rasterizer's span table must cover every row of the new screen too.
  EdgeTable edges;
  try {
    ResizeEdgeTable(edges, screenHeight);
  } catch (const std::bad_alloc&) {
    editor.platform.messages->Error("Out of memory!");
    return;
  }
  // The new buffers know the screen size alone; the view's rectangle and background colour are
  // carried over before the old buffers are replaced.
  larger.Rect = buffers.Rect;
  larger.BackgroundColor = buffers.BackgroundColor;
  buffers = std::move(larger);
  editor.view.Edges = std::move(edges);
  editor.platform.screen = ScreenSize{screenWidth, screenHeight};
  // The sprites were prepared for the old buffers, so they are prepared again before OnSize draws.
  PrepareSprites(buffers);
  // The window itself kept its size; running OnSize with the stored client size fits the view to
  // the new buffers and draws it again.
  OnSize(editor, editor.ClientWidth, editor.ClientHeight);
}

void OnSize(Editor& editor, int clientWidth, int clientHeight) {
  editor.ClientWidth = clientWidth;
  editor.ClientHeight = clientHeight;
  SetViewSize(editor.view.Buffers, clientWidth, clientHeight);
  const int viewWidth = editor.view.Buffers.Rect.Width;
  editor.HandleAreaX = viewWidth + 144;
  Rect help;
  if (editor.host && TopStripPlace(kButtonHelp, viewWidth, help))
    editor.host->PlaceButton(kButtonHelp, help, true);
  // The focal factor is computed from the view, so it has to follow SetViewSize and come before
  // TransformScene, which would otherwise project for the old size.
  editor.view.Cam.FocalFactor = ComputeFocalFactor(editor.view, editor.view.Cam.FieldOfView);
  if (editor.model.ModelLoaded) {
    TransformScene(editor.view, editor.model, editor.light);
    RenderFrame(editor.view, editor.model);
  } else {
    FillViewGrey(editor.view.Buffers);
  }
  // The about image lies over the scene, so it is drawn last or the new frame would cover it.
  if (editor.AboutShown) DrawAboutImage(editor.view, 1);
  if (editor.host) editor.host->InvalidateClient();
}

bool OnClose(Editor& editor) {
  StopAnimation(editor);
  // Nothing is written or ended before this answer. On false the editor goes on with its undo
  // history whole, though a running motion stays stopped.
  if (!AskSaveBeforeClosing(editor)) return false;
  SettingsValues values = CollectSettings(editor);
  WriteSettings(editor.settingsRecord, values, *editor.platform.files, editor.ProgramDirectory);
  // The history is ended under the mode it was begun for, as in ShowNewModel and CommandMode.
  EndUndoHistory(editor.undo, editor.view.EditMode);
  editor.KeepRunning = false;
  editor.QuitCode = 0;
  if (editor.host) editor.host->PostQuit(0);
  return true;
}

// [SECTION] Commands -------------------------------------------------------------------------

void ShowNewModel(Editor& e) {
  // Called once the model is in place: these commands stay gray until there is a car for them to
  // work on.
  for (int id : kCarCommands) EnableMenuItem(e, id, true);
  EnableGameCheckItems(e, true);
  if (e.model.TextureLoaded) {
    EnableMenuItem(e, kCmdTextures, true);
  } else {
    EnableMenuItem(e, kCmdTextures, false);
    // This replaces the whole set of flags, not just the texture bit, so wireframe, normals and
    // window flags go off too. SyncViewMenu below then brings the menu in line.
    e.view.ViewFlags = kViewSolid;
  }
  SyncViewMenu(e);
  // The old panel is hidden and the old history ended while EditMode still names the mode they
  // belong to; after the assignment below that mode would be lost.
  ShowPanel(e, e.view.EditMode, false);
  EndUndoHistory(e.undo, e.view.EditMode);
  e.view.EditMode = kModeCameraLight;
  BeginUndoHistory(e.undo, kModeCameraLight);
  SyncModeMenu(e);
  BuildPanelLists(e);
  ShowPanel(e, kModeCameraLight, true);
  // This draws into the buffers only; the caller has to ask for the repaint.
  TransformAndRender(e);
}

namespace {

void CommandMode(Editor& e, int mode) {
  StopAnimation(e);
  const int old = e.view.EditMode;
  ShowPanel(e, old, false);
  // The Colors mode works with a preset applied to the texture. Leaving it puts the plain texture
  // back, so the other modes do not show the preset.
  if (old == kModeColors && e.model.TextureLoaded) RestoreTexture(e.model);

  e.view.EditMode = mode;
  SyncModeMenu(e);
  ShowPanel(e, mode, true);

  const std::uint32_t flags = e.view.ViewFlags;
  // The new mode and its panel are already set when the question comes up. The old mode is kept in
  // old, and the undo history is not touched until the answer is in, so a cancel loses no steps.
  if (!PrepareModeEntry(e.model, e.light, e.view.ViewFlags, *e.platform.messages, mode,
                        e.editing.WeldTolerance)) {
    // The normals question was cancelled: back to the mode the editor was in.
    ShowPanel(e, mode, false);
    e.view.EditMode = old;
    SyncModeMenu(e);
    ShowPanel(e, old, true);
    // RestoreTexture ran on the way out, so returning to the Colors mode must apply the current
    // preset again.
    if (old == kModeColors && e.model.TextureLoaded)
      ApplyPresetToTexture(e.model, e.model.CurrentColor);
    return;
  }
  // Preparing the mode can change the view flags; the menu is synced only when it did.
  if (e.view.ViewFlags != flags) SyncViewMenu(e);
  e.light.IntensitiesValid = false;
  TransformAndRender(e);
  EndUndoHistory(e.undo, old);
  // The first snapshot is the state Undo can return to, so it is taken after the mode is prepared.
  // When BeginUndoHistory returns false, there is no history to put it in.
  if (BeginUndoHistory(e.undo, mode)) {
    UndoTarget target = Target(e);
    TakeSnapshot(e.undo, target, true);
  }
  RedrawView(e);
}

// Wireframe, solid and texture flags pass false, as the last transform still holds. Normals and
// window flags pass true and have the scene transformed again.
void AfterViewFlags(Editor& e, bool transform) {
  SyncViewMenu(e);
  if (transform)
    TransformAndRender(e);
  else
    RenderOnly(e);
  RedrawView(e);
}

// A page the system has no program for would otherwise leave the command without any answer.
void OpenThroughShell(Editor& e, const std::string& target) {
  if (!e.platform.shell->Open(target))
    e.platform.messages->Error("The page '" + target +
                               "' could not be opened: no program for it was found.");
}

void MenuCommand(Editor& e, int id) {
  std::uint32_t& flags = e.view.ViewFlags;
  switch (id) {
    case kCmdOpen:
      CommandOpen(e);
      break;
    case kCmdSave:
      if (e.car.file.empty())
        CommandSaveAs(e);  // an imported car has no file yet
      else
        SaveTo(e, CarPathText(e.car), e.model.SourceFormat);
      break;
    case kCmdExportCar:
      CommandExportCar(e);
      break;
    case kCmdImportCar:
      // The import replaces the car, so unsaved work is asked about first; a false answer skips
      // the import, and the toolbar and view are refreshed either way.
      if (AskSaveBeforeClosing(e)) CommandImportCar(e);
      SyncToolbarWithMenu(e);
      RedrawView(e);
      break;
    case kCmdUpdateCar:
      CommandUpdateCar(e);
      SyncToolbarWithMenu(e);
      RedrawView(e);
      break;
    case kCmdSaveAs:
      CommandSaveAs(e);
      break;
    case kCmdQuit:
      StopAnimation(e);
      OnClose(e);
      break;
    case kCmdUndo:
    case kCmdRedo: {
      // The driver test would put its copy of the swung part back over the restored one.
      if (e.view.AnimationFlags & kDriverMovement) StopAnimation(e);
      UndoTarget target = Target(e);
      const int done = id == kCmdUndo ? UndoStep(e.undo, target) : RedoStep(e.undo, target);
      // A step that did nothing, as at the end of the history, needs no new frame.
      if (done) {
        TransformAndRender(e);
        RedrawView(e);
      }
      break;
    }
    case 1008:
    case 1009:
    case 1010:
    case 1011:
    case 1012:
      CommandMode(e, id - kCmdModeFirst);
      break;
    case kCmdWireframes:
      if (flags & kViewWireframe) {
        flags &= ~kViewWireframe;
        // One of wireframe, solid and textures must stay on, or the car would vanish. Turning off
        // a wireframe that stood alone therefore brings solid back; one drawn over textures just
        // goes away.
        if (!(flags & (kViewSolid | kViewTextures))) flags |= kViewSolid;
      } else {
        flags |= kViewWireframe;
      }
      AfterViewFlags(e, false);
      break;
    case kCmdSolid:
      // Solid and textures exclude each other, so turning solid on drops textures. Turning it off
      // falls back to wireframe, which keeps something drawn.
      if (flags & kViewSolid)
        flags = (flags & ~kViewSolid) | kViewWireframe;
      else
        flags = (flags | kViewSolid) & ~kViewTextures;
      AfterViewFlags(e, false);
      break;
    case kCmdTextures:
      // Turning textures on needs a loaded texture; without one the flags stay as they are and the
      // view is just drawn again.
      if (flags & kViewTextures)
        flags = (flags & ~kViewTextures) | kViewWireframe;
      else if (e.model.TextureLoaded)
        flags = (flags | kViewTextures) & ~kViewSolid;
      AfterViewFlags(e, false);
      break;
    case kCmdNormals:
      flags ^= kViewNormals;
      AfterViewFlags(e, true);
      break;
    case kCmdTransparentWindows:
      // The windows have three states in two flags: both set is transparent, kViewWindows alone is
      // solid, neither is hidden. Each of the three commands sets its whole state, so choosing one
      // twice changes nothing.
      flags |= kViewWindows | kViewWindowsTransparent;
      AfterViewFlags(e, true);
      break;
    case kCmdSolidWindows:
      flags = (flags | kViewWindows) & ~kViewWindowsTransparent;
      AfterViewFlags(e, true);
      break;
    case kCmdHideWindows:
      flags &= ~(kViewWindows | kViewWindowsTransparent);
      AfterViewFlags(e, true);
      break;
    case kCmdAbout:
      // OnCommand clears AboutShown before it calls MenuCommand, so setting it here lasts until
      // the next command, click or wheel turn.
      e.AboutShown = true;
      DrawAboutImage(e.view, 1);
      RedrawView(e);
      break;
    case kCmdHelp: {
      // The desktop's browser, else the help window of our own, else the error box.
      const std::string page = HelpPagePath(e);
      // The own help window is tried only after the desktop failed to open the page, and the error
      // box appears only when both failed.
      if (!e.platform.shell->Open(page) && !e.platform.shell->ShowHelpPage(page))
        e.platform.messages->Error("The page '" + page +
                                   "' could not be opened: no program for it was found.");
      break;
    }
    case kCmdMakerPage:
      OpenThroughShell(e, VORNELLE_MAKER_PAGE);
      break;
    case kCmdLoadTexture:
      CommandLoadTexture(e);
      break;
    case kCmdCheckCar:
      CommandCheckCar(e);
      break;
    case kCmdBackgroundFirst:
    case kCmdBackgroundFirst + 1:
    case kCmdBackgroundFirst + 2:
      SetBackground(e, id - kCmdBackgroundFirst);
      // Without a car the view is not drawn again here; SetBackground is all that runs.
      if (e.model.ModelLoaded) {
        RenderOnly(e);
        RedrawView(e);
      }
      break;
    case kCmdFixTransparentLast:
    case kCmdFixCentrePart:
    case kCmdFixCentreAllParts:
    case kCmdFixTexturePages:
      CommandFix(e, id);
      break;
    case kCmdRecentFirst:
    case kCmdRecentFirst + 1:
    case kCmdRecentFirst + 2:
    case kCmdRecentFirst + 3:
    case kCmdRecentFirst + 4:
    case kCmdRecentFirst + 5:
    case kCmdRecentFirst + 6:
    case kCmdRecentFirst + 7:
      CommandRecentFile(e, id - kCmdRecentFirst);
      break;
    default:
      break;
  }
}

// The menu item a button stands for, 0 for panel buttons.
int MenuItemOfButton(int id) {
  switch (id) {
    case kButtonOpen:
      return kCmdOpen;
    case kButtonSave:
      return kCmdSave;
    case kButtonSaveAs:
      return kCmdSaveAs;
    case kButtonUndo:
      return kCmdUndo;
    case kButtonRedo:
      return kCmdRedo;
    case kButtonHelp:
      return kCmdHelp;
    default:
      break;
  }
  // Button and command ids are matched by their distance from the first: kButtonModeFirst + 2
  // becomes kCmdModeFirst + 2. The two runs must keep the same order, and so must the view flags
  // below.
  if (id >= kButtonModeFirst && id <= kButtonModeFirst + 4)
    return id - kButtonModeFirst + kCmdModeFirst;
  if (id >= kButtonViewFlagFirst && id <= kButtonViewFlagFirst + 3)
    return id - kButtonViewFlagFirst + kCmdWireframes;
  return 0;
}

}  // namespace

// Menu, keys, toolbar and panels all come through here. A control's id is first turned into its
// menu item, if it has one; the rest goes to PanelCommand. This lets a toolbar button and its menu
// item share one path.
void OnCommand(Editor& editor, int id, int code, bool fromControl) {
  if (id == kCmdDeleteCurrent && !fromControl) {
    // Delete does what the panel's delete button does, in the modes that have one.
    const int mode = editor.view.EditMode;
    if (!editor.model.ModelLoaded ||
        (mode != kModeParts && mode != kModeDummies && mode != kModeColors))
      return;
    id = kButtonDelete;
    fromControl = true;
  }
  // Any command that gets this far dismisses the about image. It has to happen before MenuCommand,
  // or kCmdAbout would be undone at once.
  editor.AboutShown = false;
  if (fromControl) {
    const int item = MenuItemOfButton(id);
    if (item == 0) {
      if (PanelCommand(editor, id, code, 0)) {
        TransformAndRender(editor);
        RedrawView(editor);
      }
      // Asked even when PanelCommand returns false: a control may have changed the car without
      // needing a new frame.
      SnapshotIfPending(editor);
      return;
    }
    id = item;
  }
  // Tested after a button was turned into its item, so a grayed item also blocks its toolbar
  // button.
  if (IsMenuId(id) && MenuGrayed(editor, id)) return;

  if (id >= kCommandRight && id <= kCommandEnd) {
    // Without a model there is nothing to turn, and a spin would only repaint grey.
    if (!editor.model.ModelLoaded) return;
    // End after the driver test puts the part back, which the last frame does not show yet.
    const bool driverTest = (editor.view.AnimationFlags & kDriverMovement) != 0;
    // The view command gets StopAnimation as a callback and decides itself whether to call it. A
    // new frame is drawn when it reports a change, or when a driver test that ran before is over
    // now.
    if (ViewKeyCommand(editor.view, editor.model, id, [&editor] { StopAnimation(editor); }) ||
        (driverTest && !AnimationRunning(editor))) {
      TransformAndRender(editor);
      RedrawView(editor);
    }
    return;
  }
  if (id == kCommandNextView) {
    // The slots run from 0 to 6 and wrap: 5 goes to 6, and 6 goes back to 0. The step is made as
    // if the slot's own panel button had been pressed.
    const int next = editor.view.ViewSlot >= 6 ? 0 : editor.view.ViewSlot + 1;
    if (editor.model.ModelLoaded && PanelCommand(editor, kButtonViewSlot0 + next, 0, 0)) {
      StopAnimation(editor);
      TransformAndRender(editor);
      RedrawView(editor);
    }
    return;
  }
  if (IsMenuId(id)) {
    MenuCommand(editor, id);
    // The commands only mark a snapshot as pending; taking it here, after the whole command, makes
    // one undo step of all its changes.
    SnapshotIfPending(editor);
  }
}

// [SECTION] Scroll and mouse -----------------------------------------------------------------

void OnHorizontalScroll(Editor& editor, int code, int position) {
  if (!editor.model.ModelLoaded) return;
  if (PanelCommand(editor, kPanelScrollBar, code, position)) {
    TransformAndRender(editor);
    RedrawView(editor);
    SnapshotIfPending(editor);
  }
}

void OnWheel(Editor& editor, int notches, int x, int y) {
  if (!editor.model.ModelLoaded || notches == 0) return;
  const ViewRect& r = editor.view.Buffers.Rect;
  // The right and bottom edges are outside: with a width of 800, kViewLeft + 799 is the last
  // column that zooms.
  if (x < kViewLeft || y < kViewTop || x >= kViewLeft + r.Width || y >= kViewTop + r.Height) return;
  editor.AboutShown = false;
  // Zooming changes the view and not the car, so no snapshot follows.
  WheelZoom(editor.view, notches);
  TransformAndRender(editor);
  RedrawView(editor);
}

void OnMouseDown(Editor& editor, int button, int keys, int x, int y) {
  if (!editor.model.ModelLoaded) return;
  // A click that ends the driver test shows the part put back, and picks on it at rest.
  const bool driverTest = (editor.view.AnimationFlags & kDriverMovement) != 0;
  StopAnimation(editor);
  if (driverTest) {
    TransformScene(editor.view, editor.model, editor.light);
    PresentView(editor);
  }
  if (editor.AboutShown) {
    editor.AboutShown = false;
    PresentView(editor);
  }
  MouseContext context = Mouse(editor);
  // Button 1 adds the left key flag and any other button the right one, so the drag code can go by
  // keys alone. The result is 0 for no change, 1 for a new drawing and 2 for a new transform
  // before it.
  const int result = BeginMouseDrag(context, keys | (button == 1 ? kKeyLeft : kKeyRight), x, y);
  // What the press changed is drawn at once: a picked triangle shows selected while the
  // button is still down, and the flag list follows it.
  if (result == 2) TransformScene(editor.view, editor.model, editor.light);
  if (result != 0) {
    PresentView(editor);
    if (editor.view.EditMode == kModeSurfaces && editor.view.SurfaceTool == kToolPick)
      SyncFlagList(editor);
  }
}

void OnMouseMove(Editor& editor, int keys, int x, int y) {
  // While a drag is active each move belongs to it, even outside the view, and the hover cursor is
  // left alone. No snapshot is taken here.
  if (editor.editing.DragActive && editor.model.ModelLoaded) {
    MouseContext context = Mouse(editor);
    const int result = ContinueMouseDrag(context, keys, x, y);
    if (result == 2) TransformScene(editor.view, editor.model, editor.light);
    if (result != 0) PresentView(editor);
    return;
  }
  UpdateHoverCursor(editor.view, editor.editing, *editor.platform.pointer, x, y);
}

void OnMouseUp(Editor& editor, int button, int keys, int x, int y) {
  // A drag that is still active is ended even if the model is gone, or DragActive would stay set.
  if (!editor.model.ModelLoaded && !editor.editing.DragActive) return;
  // Tool and Ctrl key are noted before EndMouseDrag, so the choice of list below goes by the tool
  // the drag was made with.
  const int tool = editor.view.SurfaceTool;
  const bool pickWithCtrl = (keys & kKeyCtrl) != 0;
  MouseContext context = Mouse(editor);
  const int result = EndMouseDrag(context, keys | (button == 1 ? kKeyLeft : kKeyRight), x, y);
  if (result == 2) TransformScene(editor.view, editor.model, editor.light);
  if (result != 0) PresentView(editor);
  if (editor.view.EditMode == kModeSurfaces && editor.model.ModelLoaded) {
    // A pick with Ctrl refills the group list. Otherwise the flag list follows the selection:
    // after a pick with result 1, or after a rectangle with result 2.
    if (tool == kToolPick && pickWithCtrl) {
      RefillGroupList(editor);
    } else if ((tool == kToolPick && result == 1) ||
               ((tool == kToolRectangleInside || tool == kToolRectangleTouching) && result == 2)) {
      SyncFlagList(editor);
    }
  }
  // The snapshot waits for the release, so a whole drag is one undo step however many moves it
  // had.
  SnapshotIfPending(editor);
}

}  // namespace vornelle
