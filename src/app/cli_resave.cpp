// vornelle-cli resave IN.fce OUT.fce: load and save as the editor's Save does.
#include "app/cli_common.h"
#include "model/fce_io.h"

namespace vornelle {

int RunResave(int argc, char** argv) {
  if (argc != 3) return UsageError(*FindCommand("resave"));
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(argv[1], *car, *files, messages)) return 1;
  return SaveCarFile(argv[2], *car, *files, messages) ? 0 : 1;
}

}  // namespace vornelle
