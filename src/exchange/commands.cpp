// The Export part and Import part commands and the whole-file steps behind them.
#include <cerrno>
#include <new>

#include "exchange/exchange.h"
#include "model/fce_io.h"

namespace vornelle {

// Carries one part between the model and an OBJ or DXF file, from the dialog down to the bytes.
// Both commands prepare the same kind of request, take back the path and filter index, and derive
// the format from that index: 1 means OBJ and anything else DXF, so the order of this list
// matters. Export passes a writer callback to WriteFileSafely; import loads and parses the whole
// file before the model is touched.
std::vector<FileFilter> PartFileFilters() {
  return {{"Wavefront OBJ", "*.obj"}, {"AutoCAD DXF", "*.dxf"}};
}

// The dot must be the fourth character from the end, with no dot or slash after it:
// "cars/door.obj" becomes "cars/door", while "a.b/c" stays whole because its dot belongs to a
// folder. The length test also keeps n - 4 from wrapping round.
std::string WithoutExtension(const std::string& path) {
  const std::size_t n = path.size();
  if (n < 4 || path[n - 4] != '.') return path;
  for (std::size_t i = n - 3; i < n; ++i) {
    if (path[i] == '/' || path[i] == '.') return path;
  }
  return path.substr(0, n - 4);
}

int WritePartFile(FileSystem& files, Messages& messages, const std::string& path, PartFormat format,
                  const CarModel& model, int part, const std::string& texturePath) {
  if (format == PartFormat::Dxf) {
    return WriteFileSafely(files, messages, path,
                           [&](File& file) { return WriteDxfPart(file, model, part) != 0; })
               ? 1
               : 0;
  }
  // The OBJ names its material file, which names the texture, as modelling programs expect.
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // For "cars/door.obj" the folder is "cars/", this path is "cars/door.mtl" and the name put into
  // the OBJ is "door.mtl", so the two files can be moved together.
  const std::string mtlPath = WithoutExtension(path) + ".mtl";
  const std::string mtlName = mtlPath.substr(folder.size());
  if (!WriteFileSafely(files, messages, path, [&](File& file) {
        return WriteObjPart(file, model, part, texturePath, mtlName) != 0;
      }))
    return 0;
  // The material file is written only after the OBJ has succeeded.
  const std::string mtl = PartMtlText(texturePath, folder);
  return WriteFileSafely(files, messages, mtlPath, mtl.data(), mtl.size()) ? 1 : 0;
}

bool ReadPartFileContent(FileSystem& files, Messages& messages, const std::string& path,
                         PartFormat format, PartFileContent& content) {
  // Cleared so that a failure reports its own error and not one left by an earlier call; if the
  // failing call sets none, EIO stands in.
  errno = 0;
  std::unique_ptr<File> file = files.OpenForReading(path);
  if (!file) {
    messages.SystemError(errno ? errno : EIO, "reading", path);
    return false;
  }
  errno = 0;
  const std::int64_t size = file->Size();
  if (size < 0) {
    messages.SystemError(errno ? errno : EIO, "reading", path);
    file->Close();
    return false;
  }
  // Negative sizes have already returned, so the unsigned cast keeps the value. A file of exactly
  // the limit is still accepted.
  if (static_cast<std::uint64_t>(size) > kMaxPartFileSize) {
    file->Close();
    messages.Error(kPartFileTooLarge);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    file->Close();
    messages.Error("Out of memory!");
    return false;
  }
  // An empty file skips the read and goes on to the parser, which refuses it for holding no faces.
  // A failed read returns without a message here because the file shows its own.
  const bool read = bytes.empty() || file->Read(bytes.data(), bytes.size());
  file->Close();
  if (!read) return false;
  std::string error;
  const bool parsed = format == PartFormat::Obj
                          ? ParseObjPart(bytes.data(), bytes.size(), content, error)
                          : ParseDxfPart(bytes.data(), bytes.size(), content, error);
  if (!parsed) messages.Error(error);
  return parsed;
}

int ReadPartFile(FileSystem& files, Messages& messages, const std::string& path, PartFormat format,
                 CarModel& model, Light& light, float tolerance, ImportSummary* summary) {
  PartFileContent content;
  if (!ReadPartFileContent(files, messages, path, format, content)) return 0;
  return InsertImportedPart(model, light, messages, tolerance, model.CurrentPart, content, summary);
}

namespace {

// Steps 1 and 2 of both commands: the title and the starting path of the dialog.
FileDialogRequest PartFileRequest(const char* title, std::string& partFilePath, int filterIndex,
                                  const std::string& loadedPath) {
  // These two lines change the caller's string before the dialog opens, so the prepared path
  // remains even after a cancel. A loaded "cars/van.fce" is offered as "cars/van".
  if (partFilePath.empty()) partFilePath = loadedPath;
  partFilePath = WithoutExtension(partFilePath);
  FileDialogRequest request;
  request.title = title;
  request.filters = PartFileFilters();
  request.filter_index = filterIndex;
  request.path = partFilePath;
  request.default_extension = kPartFileDefaultExtension;
  return request;
}

}  // namespace

int ExportPart(const CarModel& model, const Platform& platform, std::string& partFilePath,
               int& filterIndex, const std::string& loadedPath, const std::string& texturePath) {
  if (!model.HasCurrentPart()) return 0;
  FileDialogRequest request =
      PartFileRequest("Export part as:", partFilePath, filterIndex, loadedPath);
  if (!platform.dialogs->SaveFile(request)) return 0;
  filterIndex = request.filter_index;
  PartFormat format = PartFormat::Dxf;
  partFilePath = request.path;
  if (request.filter_index == 1) {
    // Whatever three-character extension the dialog returned is replaced: "door.dxf" and "door"
    // both become "door.obj", while "door.v2" becomes "door.v2.obj".
    partFilePath = WithoutExtension(partFilePath) + ".obj";
    format = PartFormat::Obj;
  }
  return WritePartFile(*platform.files, *platform.messages, partFilePath, format, model,
                       model.CurrentPart, texturePath);
}

// Unlike ExportPart this does not ask for a current part, since InsertImportedPart clamps the
// index into 0..PartCount.
int ImportPart(CarModel& model, Light& light, const Platform& platform, float tolerance,
               std::string& partFilePath, int& filterIndex, const std::string& loadedPath,
               ImportSummary* summary) {
  FileDialogRequest request =
      PartFileRequest("Import part:", partFilePath, filterIndex, loadedPath);
  if (!platform.dialogs->OpenFile(request)) return 0;
  filterIndex = request.filter_index;
  partFilePath = request.path;
  const PartFormat format = request.filter_index == 1 ? PartFormat::Obj : PartFormat::Dxf;
  return ReadPartFile(*platform.files, *platform.messages, partFilePath, format, model, light,
                      tolerance, summary);
}

}  // namespace vornelle
