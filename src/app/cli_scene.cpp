// vornelle-cli export-car IN.fce OUT.glb|OUT.gltf|OUT.obj: the whole car with its texture (the
// TGA beside IN.fce, when there is one) as the editor's Export car command writes it.
// vornelle-cli import-car IN.glb|IN.gltf OUT.fce|OUT.viv: a car from a glTF file, saved as the
// editor saves, with the file's texture as OUT00.tga beside a plain file or as the texture
// entry of an archive.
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
  if (argc != 3) return UsageError(command);
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  ImportedCarInfo info;
  if (!ReadCarFile(*files, messages, argv[1], kDefaultWeldTolerance, car->model, info)) return 1;
  if (!info.textureNote.empty()) messages.Message(info.textureNote);
  // The texture has no file yet: the save puts it where the target keeps textures (beside a
  // plain file as OUT00.tga, into an archive as its texture entry).
  if (info.texture) car->opened.source.texture = TextureHome::Pending;
  if (!SaveCarFile(argv[2], *car, *files, messages)) return 1;
  if (info.texture && car->opened.source.texture == TextureHome::Pending) return 1;
  std::printf("imported car: %d parts (%d exact, %d rebuilt), %u dummies, %u triangles%s\n",
              car->model.PartCount(), info.exactParts, info.rebuiltParts,
              car->model.Header.DummyCount, car->model.Header.TriangleCount,
              info.texture ? ", texture written" : "");
  return 0;
}

}  // namespace vornelle
