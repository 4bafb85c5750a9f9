/*
 * Helpers that the commands share for messages, loading, saving and JSON text. A command fills a
 * LoadedCar through LoadCarFile, may change its model, and hands the same object to SaveCarFile,
 * which passes on the source recorded at opening.
 */
#include "app/cli_common.h"

#include <cerrno>
#include <cstdio>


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
  if (!OpenCar(path, car.model, car.light, files, messages, CommandLineChooser(messages),
               car.opened))
    return false;
  FinishCarLoad(car.model, messages, nullptr);
  return true;
}

bool SaveCarFile(const std::string& output, LoadedCar& car, FileSystem& files, Messages& messages) {
  return SaveCarFile(output, car, files, messages, car.model.SourceFormat);
}

bool SaveCarFile(const std::string& output, LoadedCar& car, FileSystem& files, Messages& messages,
                 FceFormat format) {
  return SaveCar(car.model, car.light, files, messages, car.opened.source, output, format);
}

void AppendJsonString(std::string& out, const std::string& utf8) {
  out += '"';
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
