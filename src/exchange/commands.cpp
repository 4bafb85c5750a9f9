// The Export part and Import part commands and the whole-file steps behind them.
#include <cerrno>
#include <new>

#include "exchange/exchange.h"
#include "model/fce_io.h"

namespace vornelle {

// Runs the export and import of a single part, from the file dialog to the bytes on disk. Both
// commands prepare the dialog through PartFileRequest, which also updates the path the caller
// keeps, then pass path and format to WritePartFile or ReadPartFile, which need no dialog. Export
// writes through WriteFileSafely; import loads the whole file and closes it before parsing. The
// chosen filter decides the format, so the order of the filter list must match the tests for index
// 1.
std::vector<FileFilter> PartFileFilters() {
  return {{"Wavefront OBJ", "*.obj"}, {"AutoCAD DXF", "*.dxf"}};
}

// Only a dot exactly four characters from the end counts, with no further dot or slash after it:
// "door.obj" becomes "door", while "door.v2" and "door.jpeg" stay whole.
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
  const bool written = WriteFileSafely(files, messages, path, [&](File& file) {
    return format == PartFormat::Obj ? WriteObjPart(file, model, part, texturePath) != 0
                                     : WriteDxfPart(file, model, part) != 0;
  });
  return written ? 1 : 0;
}

int ReadPartFile(FileSystem& files, Messages& messages, const std::string& path, PartFormat format,
                 CarModel& model, Light& light, float tolerance, ImportSummary* summary) {
  // Cleared so that an error left by an earlier call is not reported here; EIO stands in when the
  // failure sets none.
  errno = 0;
  std::unique_ptr<File> file = files.OpenForReading(path);
  if (!file) {
    messages.SystemError(errno ? errno : EIO, "reading", path);
    return 0;
  }
  errno = 0;
  const std::int64_t size = file->Size();
  if (size < 0) {
    messages.SystemError(errno ? errno : EIO, "reading", path);
    file->Close();
    return 0;
  }
  // The negative case must be handled first, since the cast would turn it into a huge size.
  // Checking before the resize keeps an oversized file from claiming memory; exactly 268435456
  // bytes still passes.
  if (static_cast<std::uint64_t>(size) > kMaxPartFileSize) {
    file->Close();
    messages.Error(kPartFileTooLarge);
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    file->Close();
    messages.Error("Out of memory!");
    return 0;
  }
  // An empty file skips the read and goes on to the parser, which refuses it for having no faces.
  const bool read = bytes.empty() || file->Read(bytes.data(), bytes.size());
  file->Close();
  // No message here, because the file has already shown the read error itself.
  if (!read) return 0;
  return format == PartFormat::Obj
             ? ReadObjPart(model, light, messages, tolerance, bytes.data(), bytes.size(), summary)
             : ReadDxfPart(model, light, messages, tolerance, bytes.data(), bytes.size(), summary);
}

namespace {

// Steps 1 and 2 of both commands: the title and the starting path of the dialog.
FileDialogRequest PartFileRequest(const char* title, std::string& partFilePath, int filterIndex,
                                  const std::string& loadedPath) {
  // This changes the caller's string even if the dialog is cancelled later: an empty path with
  // "cars/a.fce" loaded is left as "cars/a".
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
  // Cancelling returns before the caller's filter index is updated.
  if (!platform.dialogs->SaveFile(request)) return 0;
  filterIndex = request.filter_index;
  PartFormat format = PartFormat::Dxf;
  partFilePath = request.path;
  if (request.filter_index == 1) {
    // Replaces a three-character extension such as the default one, so "door.dxf" is written as
    // "door.obj"; "door.v2" becomes "door.v2.obj".
    partFilePath = WithoutExtension(partFilePath) + ".obj";
    format = PartFormat::Obj;
  }
  return WritePartFile(*platform.files, *platform.messages, partFilePath, format, model,
                       model.CurrentPart, texturePath);
}

int ImportPart(CarModel& model, Light& light, const Platform& platform, float tolerance,
               std::string& partFilePath, int& filterIndex, const std::string& loadedPath,
               ImportSummary* summary) {
  FileDialogRequest request =
      PartFileRequest("Import part:", partFilePath, filterIndex, loadedPath);
  if (!platform.dialogs->OpenFile(request)) return 0;
  filterIndex = request.filter_index;
  partFilePath = request.path;
  // Every index other than 1 means DXF, so "door.obj" picked under filter 2 is parsed as DXF.
  const PartFormat format = request.filter_index == 1 ? PartFormat::Obj : PartFormat::Dxf;
  return ReadPartFile(*platform.files, *platform.messages, partFilePath, format, model, light,
                      tolerance, summary);
}

}  // namespace vornelle
