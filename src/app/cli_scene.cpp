// vornelle-cli export-car IN.fce OUT.glb|OUT.gltf|OUT.obj: the whole car with its texture (the
// TGA beside IN.fce, when there is one) as the editor's Export car command writes it.
// vornelle-cli import-car IN.glb|IN.gltf OUT.fce|OUT.viv: a car from a glTF file, saved as the
// editor saves, with the file's texture as OUT00.tga beside a plain file or as the texture
// entry of an archive. With --onto ORIGINAL (a .fce, A.viv or A.viv:NAME.fce) the geometry
// comes from the file and everything it cannot carry from the original car; the summary of
// what matched goes to stderr. Without it, stderr says what the file did not carry.
#include <cstdio>
#include <memory>
#include <string>

#include "app/cli_common.h"
#include "editing/editing_state.h"
#include "model/fce_io.h"
#include "model/texture.h"
#include "scene/scene.h"

namespace vornelle {

int RunExportCar(int argc, char** argv) {
  const CliCommand& command = *FindCommand("export-car");
  const bool force = argc == 4 && std::string(argv[3]) == "--force";
  if (argc != 3 && !force) return UsageError(command);
  CarFormat format;
  if (!CarFormatOfPath(argv[2], format)) {
    std::fprintf(stderr,
                 "vornelle-cli export-car: the output file must end in .glb, .gltf or .obj\n");
    return UsageError(command);
  }
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(argv[1], *car, *files, messages)) return 1;
  // The texture the editor finds: in the archive, else beside the car; none is no fault.
  ReadCarTexture(car->model, messages, *files, car->opened);
  // Nothing already there is replaced without --force: the files beside the output too.
  const auto refuse = [&](const std::vector<std::string>& existing) {
    if (force) return true;
    std::string names;
    for (const std::string& name : existing) names += (names.empty() ? "'" : ", '") + name + "'";
    std::fprintf(stderr,
                 "vornelle-cli export-car: %s already exist%s: nothing is written; --force "
                 "replaces %s\n",
                 names.c_str(), existing.size() == 1 ? "s" : "",
                 existing.size() == 1 ? "it" : "them");
    return false;
  };
  if (!WriteCarFile(*files, messages, argv[2], format, car->model, refuse)) return 1;
  std::printf("exported car: %d parts, %u dummies, %u triangles%s\n", car->model.PartCount(),
              car->model.Header.DummyCount, car->model.Header.TriangleCount,
              car->model.TextureLoaded ? ", with its texture" : ", without a texture");
  return 0;
}

int RunImportCar(int argc, char** argv) {
  const CliCommand& command = *FindCommand("import-car");
  const char* onto = nullptr;
  if (argc == 5 && std::string(argv[3]) == "--onto")
    onto = argv[4];
  else if (argc != 3)
    return UsageError(command);
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  ImportedCarInfo info;
  if (!ReadCarFile(*files, messages, argv[1], kDefaultWeldTolerance, car->model, info)) return 1;
  if (!info.textureNote.empty()) messages.Message(info.textureNote);
  std::string summary;
  if (onto) {
    // The geometry from the file, the rest from the original car (and its texture when the
    // file brought none).
    auto original = std::make_unique<LoadedCar>();
    if (!LoadCarFile(onto, *original, *files, messages)) return 1;
    if (!info.texture) ReadCarTexture(original->model, messages, *files, original->opened);
    auto updated = std::make_unique<LoadedCar>();
    CarUpdateSummary update;
    std::string error;
    if (!UpdateCarFromImport(original->model, car->model, kUpdateTolerance, updated->model, update,
                             error)) {
      messages.Error(error);
      return 1;
    }
    updated->opened.source.format = original->model.SourceFormat;
    car = std::move(updated);
    summary = update.Text();
  } else {
    const std::string missing = NotCarriedText(info);
    if (!missing.empty()) std::fprintf(stderr, "%s\n", missing.c_str());
  }
  // The texture has no file yet: the save puts it where the target keeps textures (beside a
  // plain file as OUT00.tga, into an archive as its texture entry).
  const bool texture = car->model.TextureLoaded;
  if (texture) car->opened.source.texture = TextureHome::Pending;
  if (!SaveCarFile(argv[2], *car, *files, messages)) return 1;
  if (texture && car->opened.source.texture == TextureHome::Pending) return 1;
  if (!summary.empty()) std::fprintf(stderr, "%s\n", summary.c_str());
  std::printf("imported car: %d parts (%d exact, %d rebuilt), %u dummies, %u triangles%s\n",
              car->model.PartCount(), info.exactParts, info.rebuiltParts,
              car->model.Header.DummyCount, car->model.Header.TriangleCount,
              texture ? ", texture written" : "");
  return 0;
}

}  // namespace vornelle
