// vornelle-cli: the editor's core from a shell. Each command lives in its own cli_*.cpp file
// and has one line in the table below.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/cli_common.h"

#if defined(_WIN32)
#include <windows.h>

#include <shellapi.h>

#include "platform/windows_text.h"
#endif

namespace vornelle {

namespace {

const CliCommand kCommands[] = {
    {"info", "FILE.fce", RunInfo},
    {"resave", "IN.fce OUT.fce", RunResave},
    {"convert", "IN.fce OUT.fce --to fce4|fce3", RunConvert},
    {"export", "IN.fce PART OUT.obj|OUT.dxf", RunExport},
    {"import", "IN.fce PARTFILE.obj|PARTFILE.dxf OUT.fce [--at INDEX | --replace PART]", RunImport},
    {"render",
     "IN.fce OUT.png [--size WxH] [--view 0..6] [--flags HEX] [--mode 0..4] [--azimuth Q] "
     "[--elevation Q] [--distance D] [--light-azimuth Q] [--light-elevation Q] "
     "[--texture FILE] [--threads N] [--background black|grey|white]",
     RunRender},
    {"viv",
     "list A.viv [--json] | extract A.viv DIR [NAME|NAME#K...] [--force] | pack OUT.viv FILES... | "
     "replace A.viv NAME FILE",
     RunViv},
    {"export-car", "IN.fce OUT.glb|OUT.gltf|OUT.obj [--force]", RunExportCar},
    {"import-car", "IN.glb|IN.gltf OUT.fce|OUT.viv [--onto ORIGINAL]", RunImportCar},
    {"check", "CAR [--json]", RunCheck},
    {"fix", "IN.fce OUT.fce [--transparent-last] [--centre-parts] [--arts]", RunFix},
};

int UsageAll() {
  std::fprintf(stderr, "usage: vornelle-cli COMMAND ...\n");
  for (const CliCommand& c : kCommands)
    std::fprintf(stderr, "  vornelle-cli %s %s\n", c.name, c.usage);
  return 2;
}

}  // namespace

// The result points into the static table and stays valid for the whole run. Handlers look up
// their own names here and dereference the result untested, so renaming a row means changing its
// handler too.
const CliCommand* FindCommand(const std::string& name) {
  for (const CliCommand& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace vornelle

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The arguments as the user typed them, in UTF-8 as every path inside is: the C runtime's
  // argv holds them in the system's code page, which cannot spell every name.
  std::vector<std::string> utf8;
  std::vector<char*> pointers;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) utf8.push_back(vornelle::Utf8FromUtf16(wide[i]));
    LocalFree(wide);
    for (std::string& arg : utf8) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
  }
  SetConsoleOutputCP(CP_UTF8);  // what it prints (names of parts and files) is UTF-8 too
#endif
  if (argc < 2) return vornelle::UsageAll();
  const vornelle::CliCommand* command = vornelle::FindCommand(argv[1]);
  if (!command) {
    std::fprintf(stderr, "vornelle-cli: unknown command '%s'\n", argv[1]);
    return vornelle::UsageAll();
  }
  return command->run(argc - 1, argv + 1);
}
