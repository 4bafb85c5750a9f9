// The car commands of the File menu, through the car document.
//
// [SECTION] Opening
// [SECTION] Saving
#include "ui/car_commands.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "editing/colors.h"
#include "editing/view_control.h"
#include "model/car_archive.h"
#include "ui/archive_files.h"
#include "ui/game_check.h"
#include "ui/main_window.h"
#include "ui/panels.h"
#include "ui/window_helpers.h"
#include "ui/window_host.h"
#include "view3d/view.h"

namespace vornelle {

// [SECTION] Opening --------------------------------------------------------------------------

std::string FileTitleOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Saves the car for the user: the presets edited in the Colors mode go into the header's
// colour tables first, so they reach the file.
bool WriteModelFile(Editor& e, const std::string& target, FceFormat format,
                    const SaveOptions& options) {
  // The driver test swings the current part; the file and the undo state that follows the
  // save get it at rest.
  if (e.view.AnimationFlags & kDriverMovement) StopAnimation(e);
  StoreEditedColors(e.model);
  // A car the game would refuse is saved only when the user says so.
  if (!ConfirmSaveForTheGame(e)) return false;
  return SaveCar(e.model, e.light, *e.platform.files, *e.platform.messages, e.car, target, format,
                 options);
}

// The texture dialog, and the chosen file read as the car's texture. False when cancelled or
// unreadable (then the car has no texture).
bool ChooseTexture(Editor& e) {
  e.DialogTitle = "Open TGA texture file:";
  FileDialogRequest request = DialogRequest(e.TextureDialog, e.DialogTitle, e.car.texturePath);
  if (!e.platform.dialogs->OpenFile(request)) {
    e.model.TextureLoaded = false;
    return false;
  }
  e.TextureDialog.filter_index = request.filter_index;
  return ReadChosenTexture(e.model, *e.platform.messages, *e.platform.files, e.car, request.path);
}

}  // namespace

bool AskSaveBeforeClosing(Editor& editor) {
  // Without a car there is nothing to save, whatever a failed load left in the flags.
  if (!editor.model.ModelLoaded || !editor.model.Modified) return true;
  switch (editor.platform.messages->ThreeWay("Save FCE file before closing?")) {
    case Answer::Yes:
      if (editor.car.file.empty()) {  // an imported car: the user names its file first
        CommandSaveAs(editor);
        return !editor.car.file.empty() && !editor.model.Modified;
      }
      if (!WriteModelFile(editor, CarPathText(editor.car), editor.model.SourceFormat, {}))
        return false;
      editor.model.Modified = false;
      editor.editing.SnapshotPending = false;
      // The saved state is the first state of the history again, so a cancelled Open
      // leaves a working undo history behind.
      RestartUndoHistory(editor);
      return true;
    case Answer::No:
      return true;
    case Answer::Cancel:
    default:
      return false;
  }
}

int OpenModelFile(Editor& editor) {
  Messages& messages = *editor.platform.messages;
  FileSystem& files = *editor.platform.files;
  auto fail = [&] {
    editor.FileTitle.clear();
    SetTitle(editor, "Vornelle");
    return 0;
  };

  // The car is read into a model of its own and takes the place of the one on screen only
  // once it loaded: a file that fails leaves the car, its record and its history as they were.
  auto opened = std::make_unique<OpenedCar>();
  TextureFound texture = TextureFound::Missing;
  try {
    auto fresh = std::make_unique<CarModel>();
    fresh->CurrentPart = editor.model.CurrentPart;  // kept when the new car has that part
    fresh->Modified = editor.model.Modified;
    if (!OpenCar(editor.ModelPath, *fresh, editor.light, files, messages,
                 ArchiveModelChooser(editor), *opened))
      return fail();
    texture = ReadCarTexture(*fresh, messages, files, *opened);
    editor.model = std::move(*fresh);
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return fail();
  }
  editor.car = std::move(opened->source);
  opened.reset();  // the archive's bytes are not needed any more
  editor.ModelPath = editor.car.file;
  // Saves killed before they finished may have left their temporary files beside the car.
  files.RemoveAbandonedTemporaryFiles(editor.car.file);
  editor.FileTitle = CarTitle(editor.car);
  SetTitle(editor, "Vornelle: " + editor.FileTitle);

  // A missing or damaged texture: the user may pick another one.
  if (texture == TextureFound::Missing) messages.Error(TextureNotFoundText(editor.car));
  if (texture != TextureFound::Read) ChooseTexture(editor);

  std::string loadNote;
  FinishCarLoad(editor.model, messages, [&loadNote](const std::string& text) { loadNote = text; });
  ResetViewsForNewCar(editor.view, editor.model);
  ResetLight(editor.view, editor.light);
  // The status line tells what was opened, not what the last command did (the counts have
  // their own place beside it).
  std::string status = "Opened " + editor.FileTitle;
  if (!loadNote.empty()) status += "; " + loadNote;
  const std::string forTheGame = GameWarningsNote(editor);
  if (!forTheGame.empty()) status += "; " + forTheGame;
  ShowStatus(editor, status);
  return 1;
}

namespace {

// Opens `path` once the save question has been answered: File > Open after its dialog, and
// every other way a file arrives (command line, drop, recent files).
void OpenChosenFile(Editor& e, const std::string& path) {
  StopAnimation(e);
  // What a file that cannot even be opened must leave in place.
  const std::string oldPath = e.ModelPath, oldTitle = e.FileTitle, oldWindowTitle = e.WindowTitle;
  e.ModelPath = path;
  if (OpenModelFile(e)) {
    ShowNewModel(e);
    NoteRecentFile(e, CarPathText(e.car));
  } else if (e.model.ModelLoaded) {
    ShowStatus(e, "Could not open " + FileTitleOf(path) + "; the car on screen stays");
    // The file could not be opened: the model in memory stays, and so do its record, its
    // title and the menus, so a later Save cannot write it over the file that failed.
    e.ModelPath = oldPath;
    e.FileTitle = oldTitle;
    SetTitle(e, oldWindowTitle);
  } else {
    ShowStatus(e, "Could not open " + FileTitleOf(path));
    for (int id : kCarCommands) EnableMenuItem(e, id, false);
    EnableMenuItem(e, kCmdTextures, false);
    EnableGameCheckItems(e, false);
    // No model: no panel may act on the released one.
    ShowPanel(e, e.view.EditMode, false);
    EndUndoHistory(e.undo, e.view.EditMode);
    e.view.EditMode = kModeCameraLight;
    SyncModeMenu(e);  // the checks tell the mode the next load starts in
    FillViewGrey(e.view.Buffers);
  }
  SyncToolbarWithMenu(e);
  RedrawView(e);
}

}  // namespace

void CommandOpen(Editor& e) {
  if (!AskSaveBeforeClosing(e)) return;
  e.DialogTitle = "Open NFS4 FCE file:";
  FileDialogRequest request = DialogRequest(e.FceOpenDialog, e.DialogTitle, e.ModelPath);
  if (e.platform.dialogs->OpenFile(request)) {
    e.FceOpenDialog.filter_index = request.filter_index;
    OpenChosenFile(e, request.path);
    return;
  }
  SyncToolbarWithMenu(e);
  RedrawView(e);
}

// File > Load texture...: the texture dialog; a texture that was read becomes the car's and
// is shown; one that could not be read leaves the car without a texture.
void CommandLoadTexture(Editor& e) {
  if (!e.model.ModelLoaded) return;
  StopAnimation(e);
  if (e.view.EditMode == kModeColors && e.model.TextureLoaded) RestoreTexture(e.model);
  // Cancelling or a file that cannot be read changes nothing: the old texture stays.
  std::vector<std::uint32_t> oldPixels = e.model.TexturePixels;
  const bool oldLoaded = e.model.TextureLoaded;
  const int oldSide = e.model.TextureSide;
  const CarSource oldCar = e.car;
  const bool read = ChooseTexture(e);
  if (!read) {
    e.model.TexturePixels = std::move(oldPixels);
    e.model.TextureLoaded = oldLoaded;
    e.model.TextureSide = oldSide;
    e.car = oldCar;
  }
  if (e.model.TextureLoaded) {
    EnableMenuItem(e, kCmdTextures, true);
    e.view.ViewFlags = (e.view.ViewFlags | kViewTextures) & ~kViewSolid;
    if (e.view.EditMode == kModeColors) ApplyPresetToTexture(e.model, e.model.CurrentColor);
    if (read) ShowStatus(e, "Loaded texture " + FileTitleOf(e.car.texturePath));
  } else {
    EnableMenuItem(e, kCmdTextures, false);
    if (e.view.ViewFlags & kViewTextures)
      e.view.ViewFlags = (e.view.ViewFlags & ~kViewTextures) | kViewSolid;
  }
  SyncViewMenu(e);
  SyncToolbarWithMenu(e);
  TransformAndRender(e);
  RedrawView(e);
}

// A recent file: one that is gone leaves the list with a message; any other opens after the
// save question.
void CommandRecentFile(Editor& e, int index) {
  if (index < 0 || index >= static_cast<int>(e.RecentFiles.size())) return;
  // An archive's entry is kept as "A.viv:NAME.fce": it opens again without the list.
  const std::string path = e.RecentFiles[index];
  if (!e.platform.files->Exists(CarFileOf(path))) {
    e.RecentFiles.erase(e.RecentFiles.begin() + index);
    e.platform.messages->Error("File '" + path +
                               "' not found!\nIt was removed from the recent files.");
    return;
  }
  OpenFileByName(e, path);
}

// [SECTION] Saving ---------------------------------------------------------------------------

bool SaveTo(Editor& e, const std::string& target, FceFormat format, const SaveOptions& options) {
  const TextureHome texture = e.car.texture;
  const std::string texturePath = e.car.texturePath;
  if (!WriteModelFile(e, target, format, options)) return false;
  std::string status = "Saved " + FileTitleOf(e.car.file);
  // A texture file that went along is named.
  if (e.car.texture == TextureHome::File &&
      (texture != TextureHome::File || texturePath != e.car.texturePath))
    status += " with " + FileTitleOf(e.car.texturePath);
  const std::string forTheGame = GameWarningsNote(e);
  if (!forTheGame.empty()) status += "; " + forTheGame;
  ShowStatus(e, status);
  NoteRecentFile(e, CarPathText(e.car));
  e.model.Modified = false;
  e.editing.SnapshotPending = false;
  RestartUndoHistory(e);
  // Saving recomputed the normals and cleared the light's intensities.
  TransformAndRender(e);
  RedrawView(e);
  return true;
}

void CommandSaveAs(Editor& e) {
  e.DialogTitle =
      e.model.SourceFormat == FceFormat::Fce3 ? "Save NFS3 FCE file as:" : "Save NFS4 FCE file as:";
  // The filters choose the format; the dialog starts at the one the car came from.
  // A car from an archive starts at the archive filter, which keeps the car's own format.
  e.FceSaveDialog.filter_index = !e.car.entry.empty()                      ? 3
                                 : e.model.SourceFormat == FceFormat::Fce3 ? 2
                                                                           : 1;
  FileDialogRequest request = DialogRequest(e.FceSaveDialog, e.DialogTitle, e.ModelPath);
  if (!e.platform.dialogs->SaveFile(request)) return;
  e.FceSaveDialog.filter_index = request.filter_index;
  // A name typed without an extension gets the chosen filter's (.fce, or .viv for an archive),
  // whatever the desktop's dialog did with it.
  const std::string typed = FileTitleOf(request.path);
  if (!typed.empty() && typed.find('.') == std::string::npos)
    request.path += request.filter_index == 3 ? ".viv" : ".fce";
  const FceFormat format = request.filter_index == 2   ? FceFormat::Fce3
                           : request.filter_index == 3 ? e.model.SourceFormat
                                                       : FceFormat::Fce4;
  SaveOptions options;
  options.takeTextureAlong = true;
  if (!SaveTo(e, request.path, format, options)) return;  // the old record, title and history stay
  e.ModelPath = e.car.file;
  e.FileTitle = CarTitle(e.car);
  SetTitle(e, "Vornelle: " + e.FileTitle);
}

void OpenFileByName(Editor& editor, const std::string& path) {
  editor.AboutShown = false;
  if (!AskSaveBeforeClosing(editor)) return;
  // A relative path is the shell's: the folder the program started in, not the one the
  // settings made current.
  OpenChosenFile(editor, ResolveCarPath(path, editor.ProgramDirectory));
  SnapshotIfPending(editor);
}

void NoteRecentFile(Editor& editor, const std::string& path) {
  if (path.empty()) return;
  auto& list = editor.RecentFiles;
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  list.insert(list.begin(), path);
  if (list.size() > static_cast<std::size_t>(kRecentFileCount)) list.resize(kRecentFileCount);
}

}  // namespace vornelle
