// vornelle-cli export IN.fce PART OUT.obj|OUT.dxf: writes one part as the editor's Export
// part command does (an OBJ with its MTL beside it). vornelle-cli import IN.fce PARTFILE
// OUT.fce [--at INDEX | --replace PART]: adds the part file's mesh as a new part where the
// editor's Import part command puts it while part INDEX is current, or puts it in the place
// of part PART (index or name) at that part's position; then saves as the editor's Save does.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cli_common.h"
#include "editing/editing_state.h"
#include "exchange/exchange.h"
#include "model/fce_io.h"
#include "model/text.h"
#include "model/texture.h"

namespace vornelle {

namespace {

// The format named by the extension of `path` (".obj" or ".dxf", any case).
bool FormatOfPath(const std::string& path, PartFormat& format) {
  // Without this, the subtraction below would wrap around for a short path and substr would throw.
  // A bare ".obj" is long enough and passes.
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  // Folds ASCII letters by hand, so the result does not depend on the locale.
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension == ".obj") {
    format = PartFormat::Obj;
    return true;
  }
  if (extension == ".dxf") {
    format = PartFormat::Dxf;
    return true;
  }
  return false;
}

// The number must fill the whole text: for "12x" from_chars stops at the x, short of `end`, and
// the result is false although `value` is already 12. Empty text, a leading plus sign and numbers
// too large for an int fail too.
bool ParseIndex(const char* text, int& value) {
  const char* end = text + std::strlen(text);
  const auto result = std::from_chars(text, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// PART: the part's index, or else its exact name.
int FindPart(const CarModel& model, const std::string& text) {
  int index = 0;
  // A text that is a whole number is never tried as a name: in a car with five parts "7" gives -1,
  // even if a part is called "7".
  if (ParseIndex(text.c_str(), index)) return index >= 0 && index < model.PartCount() ? index : -1;
  for (int p = 0; p < model.PartCount(); ++p) {
    // When several parts share the name, the one with the lowest index is taken.
    if (NameText(model.Header.PartNames[p]) == text) return p;
  }
  return -1;
}

}  // namespace

int RunExport(int argc, char** argv) {
  const CliCommand& command = *FindCommand("export");
  if (argc != 4) return UsageError(command);
  PartFormat format;
  if (!FormatOfPath(argv[3], format)) {
    std::fprintf(stderr, "vornelle-cli export: the output file must end in .obj or .dxf\n");
    return UsageError(command);
  }
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(argv[1], *car, *files, messages)) return 1;
  const int part = FindPart(car->model, argv[2]);
  if (part < 0) {
    std::fprintf(stderr, "vornelle-cli export: no part '%s' (the file has %d parts)\n", argv[2],
                 car->model.PartCount());
    return 1;
  }
  car->model.CurrentPart = part;
  if (!WritePartFile(*files, messages, argv[3], format, car->model, part,
                     DefaultTexturePath(argv[1]))) {
    return 1;
  }
  std::printf("exported part %d '%s': %d triangles, %d vertices\n", part,
              NameText(car->model.Header.PartNames[part]).c_str(),
              car->model.Header.PartTriangleCount[part], car->model.Header.PartVertexCount[part]);
  return 0;
}

int RunImport(int argc, char** argv) {
  const CliCommand& command = *FindCommand("import");
  int at = 0;
  const char* replace = nullptr;
  if (argc == 6 && std::strcmp(argv[4], "--at") == 0) {
    if (!ParseIndex(argv[5], at)) return UsageError(command);
  } else if (argc == 6 && std::strcmp(argv[4], "--replace") == 0) {
    replace = argv[5];
  } else if (argc != 4) {
    return UsageError(command);
  }
  PartFormat format;
  if (!FormatOfPath(argv[2], format)) {
    std::fprintf(stderr, "vornelle-cli import: the part file must end in .obj or .dxf\n");
    return UsageError(command);
  }
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(argv[1], *car, *files, messages)) return 1;
  CarModel& model = car->model;
  ImportSummary summary;
  if (replace) {
    const int part = FindPart(model, replace);
    if (part < 0) {
      std::fprintf(stderr, "vornelle-cli import: no part '%s' (the file has %d parts)\n", replace,
                   model.PartCount());
      return 1;
    }
    PartFileContent content;
    if (!ReadPartFileContent(*files, messages, argv[2], format, content) ||
        !ReplaceImportedPart(model, car->light, messages, kDefaultWeldTolerance, part, content,
                             &summary))
      return 1;
  } else {
    if (at < 0 || at > model.PartCount()) {
      std::fprintf(stderr, "vornelle-cli import: --at must be 0..%d\n", model.PartCount());
      return 1;
    }
    model.CurrentPart = at;
    if (!ReadPartFile(*files, messages, argv[2], format, model, car->light, kDefaultWeldTolerance,
                      &summary)) {
      return 1;
    }
  }
  const int k = model.CurrentPart;
  if (!SaveCarFile(argv[3], *car, *files, messages)) return 1;
  std::fprintf(stderr, "%s\n", ImportSummaryText(summary).c_str());
  std::printf("%s part %d '%s': %d triangles, %d vertices\n", replace ? "replaced" : "imported", k,
              NameText(model.Header.PartNames[k]).c_str(), model.Header.PartTriangleCount[k],
              model.Header.PartVertexCount[k]);
  return 0;
}

}  // namespace vornelle
