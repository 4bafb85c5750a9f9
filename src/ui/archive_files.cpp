// The editor's side of car archives.
#include "ui/archive_files.h"

#include <cerrno>
#include <memory>
#include <new>

#include "editing/colors.h"
#include "editing/view_control.h"
#include "model/car_archive.h"
#include "model/texture.h"
#include "ui/main_window.h"
#include "ui/window_host.h"

namespace vornelle {

namespace {

// The title is also kept in the editor, so it is right even when there is no host window to show
// it.
void SetTitle(Editor& e, const std::string& title) {
  e.WindowTitle = title;
  if (e.host) e.host->SetTitle(title);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The model entry to open: the one named, car.fce when the archive makes the choice plain,
// else the user's pick from the FCE entries. -1 (after any message) when there is none.
int ChooseModelEntry(Editor& e, const LoadedArchive& archive, const std::string& named) {
  // Returns an index into archive.listing.entries. An entry named by the user is final: if it is
  // missing, the result is a message and -1, not a fall back to car.fce or to the list.
  Messages& messages = *e.platform.messages;
  const std::string title = FileTitleOf(archive.path);
  if (!named.empty()) {
    const int index = FindArchiveEntry(archive.listing, named);
    if (index < 0) messages.Error("Car archive '" + title + "' has no entry '" + named + "'!");
    return index;
  }
  const int plain = DefaultModelEntry(archive.listing);
  if (plain >= 0) return plain;
  const std::vector<int> models = ModelEntries(archive.listing);
  if (models.empty()) {
    messages.Error("Car archive '" + title + "' holds no FCE model!");
    return -1;
  }
  std::vector<std::string> names;
  // `chosen` is a position in `names`, not an archive index. It starts on car.fce when that is
  // among several models, else on the first.
  int chosen = 0;
  for (std::size_t i = 0; i < models.size(); ++i) {
    names.push_back(archive.listing.entries[models[i]].name);
    if (SameArchiveName(names.back(), kArchiveModelName)) chosen = static_cast<int>(i);
  }
  // Cancelling gives -1 without a message, as the user already knows.
  if (!e.platform.dialogs->ChooseFromList("Open car archive",
                                          "Models in '" + title + "': which one shall be opened?",
                                          names, chosen))
    return -1;
  // `names` and `models` run in parallel, so the pick is translated back here: with models at
  // entries 2 and 5, choice 1 opens entry 5.
  return models[chosen];
}

// The texture for a model from an archive: its entry, else a file beside the archive, else
// the texture dialog.
void ReadArchiveModelTexture(Editor& e, CarModel& model, const LoadedArchive& archive,
                             const std::string& modelEntry) {
  // Returns nothing on purpose for its caller: a texture that is missing, refused or cancelled
  // does not stop the car from opening.
  Messages& messages = *e.platform.messages;
  FileSystem& files = *e.platform.files;
  const std::string textureName = TextureNameFor(modelEntry);
  const int entry = FindArchiveEntry(archive.listing, textureName);
  if (entry >= 0) {
    // The texture comes out of the archive, but the dialog gets a path in the archive's folder, so
    // it points to a real place on disk.
    e.TextureDialog.path = FolderOf(archive.path) + textureName;
    ReadTextureEntry(model, messages, archive, entry);
    return;
  }
  const std::string beside = FolderOf(archive.path) + textureName;
  const std::string named = TexturePathBeside(archive.path);
  // The first file that opens decides. If ReadTexture then refuses it, neither the second path nor
  // the dialog is tried. For car.fce in demo.viv the order is car00.tga, then demo00.tga.
  for (const std::string& path : {beside, named}) {
    if (std::unique_ptr<File> texture = files.OpenForReading(path)) {
      e.TextureDialog.path = path;
      ReadTexture(model, messages, *texture);
      return;
    }
  }
  e.TextureDialog.path = beside;
  messages.Error("Texture file '" + textureName + "' not found!");
  e.DialogTitle = "Open TGA texture file:";
  FileDialogRequest request;
  request.title = e.DialogTitle;
  request.filters = e.TextureDialog.filters;
  request.filter_index = e.TextureDialog.filter_index;
  request.path = beside;
  request.default_extension = e.TextureDialog.default_extension;
  // Set before the dialog, so that leaving it by Cancel or with a file that won't open gives a
  // model marked as having no texture.
  model.TextureLoaded = false;
  if (!e.platform.dialogs->OpenFile(request)) return;
  e.TextureDialog.path = request.path;
  e.TextureDialog.filter_index = request.filter_index;
  // Reset so that the error shown below belongs to this opening and not to the failed attempts
  // above.
  errno = 0;
  if (std::unique_ptr<File> chosen = files.OpenForReading(request.path))
    ReadTexture(model, messages, *chosen);
  else
    messages.SystemError(errno, "reading", request.path);
}

// All steps that can refuse the archive work on locals and on `fresh`. The editor's model is
// replaced only after them, and paths, titles, colours and view follow from the new model.
int OpenArchive(Editor& editor) {
  // Returns 0 so that each refusal can be written as `return fail()`. ModelPath and ArchiveEntry
  // are not touched here.
  auto fail = [&] {
    editor.LoadedPath.clear();
    editor.FileTitle.clear();
    SetTitle(editor, "Vornelle");
    return 0;
  };
  std::string archivePath, named;
  if (!SplitArchivePath(editor.ModelPath, archivePath, named)) return fail();
  LoadedArchive archive;
  if (!ReadCarArchive(*editor.platform.files, *editor.platform.messages, archivePath, archive))
    return fail();
  const int entry = ChooseModelEntry(editor, archive, named);
  if (entry < 0) return fail();
  const std::string entryName = archive.listing.entries[entry].name;

  auto fresh = std::make_unique<CarModel>();
  // These two are copied over because the move below replaces the whole model, and with it the
  // editor's current values.
  fresh->CurrentPart = editor.model.CurrentPart;  // kept when the new car has that part
  fresh->Modified = editor.model.Modified;
  if (!LoadModelEntry(*fresh, editor.light, *editor.platform.messages, archive, entry, false))
    return fail();
  // Reads into `fresh`, so the old car keeps its own texture until both model and texture are
  // ready to be swapped in together.
  ReadArchiveModelTexture(editor, *fresh, archive, entryName);
  editor.model = std::move(*fresh);
  fresh.reset();

  // ModelPath may have come in as "A.viv:NAME.fce". From here it holds the archive alone and
  // ArchiveEntry the name, the split that WriteModelIntoArchive relies on when saving.
  editor.ModelPath = archivePath;
  editor.LoadedPath = archivePath;
  editor.ArchiveEntry = entryName;
  editor.FileTitle = ModelFileTitle(archivePath, entryName);
  SetTitle(editor, "Vornelle: " + editor.FileTitle);

  CarModel& model = editor.model;
  // At most one of the two notices appears: rejected smoothing data matters more than default
  // groups having been made.
  if (model.SmoothingDataRejected)
    editor.platform.messages->Message("Surface smoothing data are damaged or can't be loaded!");
  else if (!model.Header.HasVrnlMarker() && editor.host)
    editor.host->ShowStatus("No smoothing groups stored: default groups made");
  // Working colours and view are derived from the model, so they must be rebuilt after the swap
  // and from editor.model, not from `fresh`.
  BuildWorkingColors(model);
  ResetView(editor.view, model);
  ResetLight(editor.view, editor.light);
  return 1;
}

}  // namespace

// Running out of memory ends in the same state as any other refusal: 0, no loaded path and the
// plain title. The archive bytes and the fresh model are locals of OpenArchive and are freed on
// the way out.
int OpenArchiveModelFile(Editor& editor) {
  try {
    return OpenArchive(editor);
  } catch (const std::bad_alloc&) {
    editor.platform.messages->Error("Out of memory!");
    editor.LoadedPath.clear();
    editor.FileTitle.clear();
    SetTitle(editor, "Vornelle");
    return 0;
  }
}

bool WriteModelIntoArchive(Editor& editor, const std::string& target, FceFormat format) {
  FileSystem& files = *editor.platform.files;
  std::string source;
  // The archive the car came from wins over the target. A car opened from a.viv and saved as b.viv
  // takes its other entries from a.viv, even if b.viv exists. An empty `source` means there is
  // nothing to copy from.
  if (!editor.ArchiveEntry.empty() && IsArchivePath(editor.ModelPath))
    source = editor.ModelPath;
  else if (files.Exists(target))
    source = target;
  const std::string entry =
      editor.ArchiveEntry.empty() ? std::string(kArchiveModelName) : editor.ArchiveEntry;
  return SaveModelIntoArchive(editor.model, editor.light, files, *editor.platform.messages, source,
                              entry, target, format);
}

// Must choose the entry by the same rule as WriteModelIntoArchive, or the editor would remember a
// different entry from the one just written.
std::string ArchiveEntryAfterSave(const Editor& editor, const std::string& path) {
  if (!IsArchivePath(path)) return std::string();
  return editor.ArchiveEntry.empty() ? std::string(kArchiveModelName) : editor.ArchiveEntry;
}

std::string ModelFileTitle(const std::string& path, const std::string& entry) {
  return entry.empty() ? FileTitleOf(path) : FileTitleOf(path) + ": " + entry;
}

}  // namespace vornelle
