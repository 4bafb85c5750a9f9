/*
 * Gives the commands their shared helpers: message boxes turned into stderr lines, the usage error
 * with its exit status 2, loading a car by path, and JSON string escaping. A path that splits into
 * archive and entry goes to the archive loader, any other to the plain model loader, and both fill
 * the same LoadedCar.
 */
#include "app/cli_common.h"

#include <cerrno>
#include <cstdio>

#include "model/car_archive.h"
#include "model/fce_io.h"
#include "model/open_file.h"

namespace vornelle {

void StderrMessages::Show(const std::string& line) {
  shown.push_back(line);
  std::fprintf(stderr, "%s\n", line.c_str());
}

int UsageError(const CliCommand& command) {
  std::fprintf(stderr, "usage: vornelle-cli %s %s\n", command.name, command.usage);
  return 2;
}

bool LoadCarFile(const std::string& path, LoadedCar& car, FileSystem& files, Messages& messages) {
  std::string archive, entry;
  if (SplitArchivePath(path, archive, entry)) {
    if (!LoadCarFromArchive(archive, entry, car, files, messages)) return false;
  } else if (!LoadModelFile(car.model, car.light, files, messages, path)) {
    return false;
  }
  // A car without smoothing data of ours is not damaged: it simply gets the default groups.
  if (car.model.SmoothingDataRejected)
    messages.Message("Surface smoothing data are damaged or can't be loaded!");
  return true;
}

void AppendJsonString(std::string& out, const std::string& utf8) {
  out += '"';
  // The bytes must be unsigned: as negative chars, the parts of a multi-byte UTF-8 sequence would
  // count as below 0x20 and be escaped.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace vornelle
