// vornelle-cli convert IN.fce OUT.fce --to fce4|fce3: load a car of either layout and save it
// in the one asked for, as the editor's Save as does with its two filters. Saving as FCE3
// lists what the file cannot hold on stderr and goes on; parts without a place in an NFS3
// car refuse the conversion.
#include <cstring>

#include "app/cli_common.h"
#include "model/fce_io.h"

namespace vornelle {

int RunConvert(int argc, char** argv) {
  const CliCommand& command = *FindCommand("convert");
  if (argc != 5 || std::strcmp(argv[3], "--to") != 0) return UsageError(command);
  FceFormat format;
  if (std::strcmp(argv[4], "fce4") == 0)
    format = FceFormat::Fce4;
  else if (std::strcmp(argv[4], "fce3") == 0)
    format = FceFormat::Fce3;
  else
    return UsageError(command);
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(argv[1], *car, *files, messages)) return 1;
  return SaveCarFile(argv[2], *car, *files, messages, format) ? 0 : 1;
}

}  // namespace vornelle
