// File > Export car... and File > Import car....
#include "ui/car_exchange.h"

#include <memory>

#include "editing/colors.h"
#include "editing/view_control.h"
#include "model/texture.h"
#include "scene/scene.h"
#include "ui/main_window.h"

namespace vornelle {

namespace {

// `path` with its extension (the part after the last dot of the file name) replaced.
std::string WithExtension(const std::string& path, const std::string& extension) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot counts only behind the last slash, so "my.cars/demo" becomes "my.cars/demo.fce" and the
  // folder name stays whole.
  const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                               ? path.substr(0, dot)
                               : path;
  return base + extension;
}

}  // namespace

// The order of the export filters must match kExtensions and kFormats in CommandExportCar, where
// the filter number picks the format. Both commands call this the first time they find their
// filters empty.
void FillCarDialogSetups(Editor& e) {
  e.CarExportDialog.filters = {
      {"glTF binary", "*.glb"}, {"glTF", "*.gltf"}, {"Wavefront OBJ with MTL", "*.obj"}};
  e.CarExportDialog.default_extension = "glb";
  e.CarImportDialog.filters = {{"glTF", "*.glb *.gltf"}};
  e.CarImportDialog.default_extension = "glb";
}

void CommandExportCar(Editor& e) {
  if (!e.model.ModelLoaded) return;
  if (e.CarExportDialog.filters.empty()) FillCarDialogSetups(e);
  StopAnimation(e);
  static const char* const kExtensions[3] = {".glb", ".gltf", ".obj"};
  static const CarFormat kFormats[3] = {CarFormat::Glb, CarFormat::Gltf, CarFormat::Obj};
  int index = e.CarExportDialog.filter_index;
  if (index < 1 || index > 3) index = 1;
  const std::string start = e.CarExportDialog.path.empty()
                                ? WithExtension(e.ModelPath, kExtensions[index - 1])
                                : e.CarExportDialog.path;
  FileDialogRequest request = DialogRequest(e.CarExportDialog, "Export car as:", start);
  if (!e.platform.dialogs->SaveFile(request)) return;
  index = request.filter_index >= 1 && request.filter_index <= 3 ? request.filter_index : 1;
  e.CarExportDialog.filter_index = index;
  const std::string path = WithExtension(request.path, kExtensions[index - 1]);
  e.CarExportDialog.path = path;
  // The file dialog has asked about the file chosen; the files written beside it (.bin, .mtl,
  // .png) are asked about here, all in one question.
  Messages& messages = *e.platform.messages;
  const auto ask = [&](const std::vector<std::string>& existing) {
    std::string names;
    for (const std::string& name : existing)
      if (name != path) names += "\n" + FileTitleOf(name);
    return names.empty() ||
           messages.Question("These files beside the exported car already exist and will be "
                             "replaced:" + names + "\nReplace them?");
  };
  // The colour presets tint only the display copy; the export takes the source copy.
  if (WriteCarFile(*e.platform.files, messages, path, kFormats[index - 1], e.model, ask))
    if (e.host) e.host->ShowStatus("Exported the car as " + FileTitleOf(path));
}

void CommandImportCar(Editor& e) {
  if (e.CarImportDialog.filters.empty()) FillCarDialogSetups(e);
  FileDialogRequest request =
      DialogRequest(e.CarImportDialog, "Import car:", e.CarImportDialog.path);
  if (!e.platform.dialogs->OpenFile(request)) return;
  e.CarImportDialog.path = request.path;
  StopAnimation(e);
  auto fresh = std::make_unique<CarModel>();
  ImportedCarInfo info;
  if (!ReadCarFile(*e.platform.files, *e.platform.messages, request.path, e.editing.WeldTolerance,
                   *fresh, info))
    return;  // the car on screen stays
  if (!info.textureNote.empty()) e.platform.messages->Message(info.textureNote);
  ReleaseModelStorage(e.model, false);
  e.model = std::move(*fresh);
  e.model.Modified = true;
  e.ModelPath = WithExtension(request.path, ".fce");
  // No file of its own yet: Save asks for one. Its texture has no file either: the first
  // save puts it where the new file keeps textures.
  e.car = CarSource{};
  e.car.texture = e.model.TextureLoaded ? TextureHome::Pending : TextureHome::None;
  e.car.texturePath = TexturePathBeside(e.ModelPath);
  e.FileTitle = FileTitleOf(e.ModelPath);
  e.WindowTitle = "Vornelle: " + e.FileTitle + " (imported)";
  if (e.host) e.host->SetTitle(e.WindowTitle);
  BuildWorkingColors(e.model);
  ResetViewsForNewCar(e.view, e.model);
  ResetLight(e.view, e.light);
  ShowNewModel(e);
  if (e.host)
    e.host->ShowStatus("Imported " + FileTitleOf(request.path) + ": " +
                       std::to_string(e.model.PartCount()) + " parts, " +
                       std::to_string(e.model.Header.DummyCount) + " dummies, " +
                       std::to_string(e.model.Header.TriangleCount) + " triangles" +
                       (NotCarriedText(info).empty() ? "" : ". " + NotCarriedText(info)));
}

void CommandUpdateCar(Editor& e) {
  if (!e.model.ModelLoaded) return;
  if (e.CarImportDialog.filters.empty()) FillCarDialogSetups(e);
  FileDialogRequest request =
      DialogRequest(e.CarImportDialog, "Update car from:", e.CarImportDialog.path);
  if (!e.platform.dialogs->OpenFile(request)) return;
  e.CarImportDialog.path = request.path;
  StopAnimation(e);
  // The colour presets tint the display copy; the update starts from the car's own texture.
  if (e.view.EditMode == kModeColors && e.model.TextureLoaded) RestoreTexture(e.model);
  auto edited = std::make_unique<CarModel>();
  ImportedCarInfo info;
  if (!ReadCarFile(*e.platform.files, *e.platform.messages, request.path, e.editing.WeldTolerance,
                   *edited, info))
    return;  // the car on screen stays
  if (!info.textureNote.empty()) e.platform.messages->Message(info.textureNote);
  auto updated = std::make_unique<CarModel>();
  CarUpdateSummary summary;
  std::string error;
  bool ok = false;
  try {
    ok = UpdateCarFromImport(e.model, *edited, kUpdateTolerance, *updated, summary, error);
  } catch (const std::bad_alloc&) {
    error = "Out of memory!";
  }
  if (!ok) {
    e.platform.messages->Error(error);
    return;
  }
  ReleaseModelStorage(*edited, false);
  ReleaseModelStorage(e.model, false);
  e.model = std::move(*updated);
  e.model.Modified = true;
  // The car keeps its file; a texture from the file goes where the car keeps textures.
  if (summary.textureFromFile) e.car.texture = TextureHome::Pending;
  BuildWorkingColors(e.model);
  ResetViewsForNewCar(e.view, e.model);
  ShowNewModel(e);
  if (e.host) e.host->ShowStatus(summary.Text());
}

}  // namespace vornelle
