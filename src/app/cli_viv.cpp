// vornelle-cli viv list|extract|pack|replace, and the car commands' view of archives: a car
// named A.viv means its car.fce, A.viv:NAME.fce the named entry.
//
// [SECTION] Cars in archives
// [SECTION] viv list
// [SECTION] viv extract, pack, replace
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "model/car_archive.h"
#include "model/fce_io.h"
#include "model/text.h"
#include "model/texture.h"
#include "platform/headless.h"

namespace vornelle {

namespace {

// Lets the car commands treat an archive entry like a file, and implements the viv subcommands.
// Loading, texture lookup and saving all use SplitArchivePath to tell a plain path from an archive
// with an optional entry name, and fall back to the standard model name when no entry is given.
// The subcommands read the archive into memory, find entries by name, and write results through
// WriteFileSafely. They return an exit status, or -1 for wrong arguments, which RunViv turns into
// the usage answer.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The model entry a car path names: the given one, else car.fce. -1 (after a message) when
// the archive has no such entry.
int ModelEntryOf(const LoadedArchive& archive, const std::string& entry, Messages& messages) {
  const std::string name = entry.empty() ? kArchiveModelName : entry;
  const int index = FindArchiveEntry(archive.listing, name);
  if (index >= 0) return index;
  std::string models;
  // The other model entries are collected only for the message, so a mistyped name is answered
  // with the ones that would work.
  for (int m : ModelEntries(archive.listing))
    models += (models.empty() ? "" : ", ") + archive.listing.entries[m].name;
  messages.Error(
      "Car archive '" + BaseNameOf(archive.path) + "' has no entry '" + name + "'" +
      (models.empty() ? std::string(" and no FCE model!") : " (its FCE models: " + models + ")!"));
  return -1;
}

}  // namespace

// [SECTION] Cars in archives -----------------------------------------------------------------

bool LoadCarFromArchive(const std::string& archivePath, const std::string& entry, LoadedCar& car,
                        FileSystem& files, Messages& messages) {
  // The archive is local to this call, so the model and light have to be filled from it before the
  // function returns.
  LoadedArchive archive;
  if (!ReadCarArchive(files, messages, archivePath, archive)) return false;
  const int index = ModelEntryOf(archive, entry, messages);
  if (index < 0) return false;
  return LoadModelEntry(car.model, car.light, messages, archive, index, false);
}

// Gives a path on disk even for a car in an archive: the texture is then looked for in the
// archive's own folder, under the name that belongs to the entry. For "cars/A.viv:b.fce" that is
// "cars/" followed by the texture name for b.fce. Callers use it when the archive itself has no
// such texture.
std::string CarTexturePath(const std::string& car) {
  std::string archive, entry;
  if (!SplitArchivePath(car, archive, entry)) return TexturePathBeside(car);
  return FolderOf(archive) + TextureNameFor(entry.empty() ? kArchiveModelName : entry);
}

bool ReadArchiveTexture(const std::string& car, CarModel& model, FileSystem& files,
                        Messages& messages) {
  std::string archivePath, entry;
  if (!SplitArchivePath(car, archivePath, entry)) return false;
  LoadedArchive archive;
  RecordingMessages quiet;  // the load already reported what is wrong with the archive
  // False here means that the archive offers no texture, and callers go on to the file on disk.
  if (!ReadCarArchive(files, quiet, archivePath, archive)) return false;
  const int index =
      FindArchiveEntry(archive.listing, TextureNameFor(entry.empty() ? kArchiveModelName : entry));
  if (index < 0) return false;
  // The result of reading is not passed on: once the entry exists the answer is true, so a damaged
  // texture entry is reported through messages and is not replaced by a file beside the archive.
  ReadTextureEntry(model, messages, archive, index);
  return true;
}

bool SaveCarFile(const std::string& output, const std::string& input, LoadedCar& car,
                 FileSystem& files, Messages& messages) {
  // Without an explicit format the car is saved in the one it was loaded from.
  return SaveCarFile(output, input, car, files, messages, car.model.SourceFormat);
}

bool SaveCarFile(const std::string& output, const std::string& input, LoadedCar& car,
                 FileSystem& files, Messages& messages, FceFormat format) {
  std::string archive, entry;
  if (!SplitArchivePath(output, archive, entry))
    return SaveModelFile(car.model, car.light, files, messages, output, format);
  std::string inputArchive, inputEntry;
  const bool fromArchive = SplitArchivePath(input, inputArchive, inputEntry);
  // An entry named in the output wins, then the entry the car was loaded from, then the standard
  // name. Loading "A.viv:b.fce" and saving to "C.viv" therefore writes b.fce, with A.viv as the
  // source, while a plain "x.fce" saved to "C.viv" becomes the standard model entry.
  if (entry.empty()) entry = fromArchive && !inputEntry.empty() ? inputEntry : kArchiveModelName;
  // The copy starts from the archive the car came from, else from the archive being written
  // to when there is one, else from nothing.
  std::string source;
  // The input archive takes precedence even when the output archive already exists.
  if (fromArchive)
    source = inputArchive;
  else if (files.Exists(archive))
    source = archive;
  return SaveModelIntoArchive(car.model, car.light, files, messages, source, entry, archive,
                              format);
}

// [SECTION] viv list -------------------------------------------------------------------------

namespace {

// Flushes before the status is chosen, so an error that appears only when buffered output reaches
// a full disk or closed pipe still gives 1.
int Finish(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int VivList(int argc, char** argv) {
  // The flag is recognised only after the archive name. Three arguments with any other last word
  // fail the next test and lead to the usage answer.
  const bool json = argc == 3 && std::strcmp(argv[2], "--json") == 0;
  if (argc != 2 && !json) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  LoadedArchive archive;
  if (!ReadCarArchive(*files, messages, argv[1], archive)) return 1;
  std::string out;
  if (json) {
    out += "{\n  \"size\": " + std::to_string(archive.bytes.size()) + ",\n";
    out += "  \"header_size\": " + std::to_string(archive.listing.headerSize) + ",\n";
    out += "  \"entries\": [";
    for (std::size_t i = 0; i < archive.listing.entries.size(); ++i) {
      const ArchiveEntry& e = archive.listing.entries[i];
      out += i ? ",\n    {\"name\": " : "\n    {\"name\": ";
      // Names are stored as single-byte text and JSON has to be UTF-8, so a byte such as 0xE9 is
      // converted before it is quoted.
      AppendJsonString(out, Windows1252ToUtf8(e.name));
      out += ", \"offset\": " + std::to_string(e.offset) + ", \"size\": " + std::to_string(e.size) +
             "}";
    }
    out += archive.listing.entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
  } else {
    for (const ArchiveEntry& e : archive.listing.entries) {
      // Two 32-bit numbers need at most ten digits each, so the longest line is 23 characters and
      // a NUL, well within the buffer.
      char numbers[48];
      std::snprintf(numbers, sizeof numbers, " %10u %10u\n", e.offset, e.size);
      std::string name = e.name;
      // Short names are padded to 24 columns and longer ones are kept whole, which shifts the
      // numbers but never cuts a name.
      if (name.size() < 24) name.resize(24, ' ');
      out += name + numbers;
    }
  }
  return Finish(out);
}

// [SECTION] viv extract, pack, replace -------------------------------------------------------

// A name that can be written in a folder as it is: no folder separator, not "." or "..".
bool PlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

int VivExtract(int argc, char** argv) {
  if (argc < 3) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  LoadedArchive archive;
  if (!ReadCarArchive(*files, messages, argv[1], archive)) return 1;
  const std::string folder = argv[2];
  if (!files->IsDirectory(folder)) {
    std::fprintf(stderr, "vornelle-cli viv extract: '%s' is not a folder\n", folder.c_str());
    return 1;
  }
  // Entries are kept as indexes, in the order the names were typed. A name that is not found stops
  // the command here, before a file has been written.
  std::vector<int> chosen;
  for (int i = 3; i < argc; ++i) {
    const int index = FindArchiveEntry(archive.listing, argv[i]);
    if (index < 0) {
      std::fprintf(stderr, "vornelle-cli viv extract: the archive has no entry '%s'\n", argv[i]);
      return 1;
    }
    chosen.push_back(index);
  }
  if (argc == 3)
    for (std::size_t i = 0; i < archive.listing.entries.size(); ++i)
      chosen.push_back(static_cast<int>(i));
  // All chosen names are checked before the first write, so one unusable name leaves the folder
  // untouched. Without this test an entry called "../x" would be written outside the folder.
  for (int index : chosen) {
    if (!PlainFileName(archive.listing.entries[index].name)) {
      std::fprintf(stderr, "vornelle-cli viv extract: entry %d has a name that is no file name\n",
                   index + 1);
      return 1;
    }
  }
  for (int index : chosen) {
    const ArchiveEntry& e = archive.listing.entries[index];
    // ListArchive refuses a listing with an entry that ends beyond the file, and this copy depends
    // on that, since the iterators are not checked here.
    const std::vector<std::uint8_t> bytes(archive.bytes.begin() + e.offset,
                                          archive.bytes.begin() + e.offset + e.size);
    // The file gets the name stored in the archive, which can differ in letter case from the one
    // typed. A failure stops the loop, and files already extracted stay.
    if (!WriteFileSafely(*files, messages, folder + "/" + e.name, bytes.data(), bytes.size()))
      return 1;
    std::printf("%s\n", e.name.c_str());
  }
  return 0;
}

int VivPack(int argc, char** argv) {
  if (argc < 2) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  // Sized once in advance because each block keeps a raw pointer into one of these buffers, which
  // must live until WriteArchive has copied them.
  std::vector<std::vector<std::uint8_t>> contents(static_cast<std::size_t>(argc - 2));
  std::vector<ArchiveBlock> blocks;
  for (int i = 2; i < argc; ++i) {
    std::vector<std::uint8_t>& bytes = contents[i - 2];
    if (!ReadWholeFile(*files, messages, argv[i], bytes, kLargestArchiveFile)) {
      std::fprintf(stderr, "vornelle-cli viv pack: '%s' cannot be read\n", argv[i]);
      return 1;
    }
    // Only the last part of the path is stored: "build/car.fce" becomes the entry car.fce.
    blocks.push_back(ArchiveBlock{BaseNameOf(argv[i]), bytes.data(), bytes.size()});
  }
  std::vector<std::uint8_t> out;
  std::string fault;
  if (!WriteArchive(blocks, out, fault)) {
    std::fprintf(stderr, "vornelle-cli viv pack: %s\n", fault.c_str());
    return 1;
  }
  return WriteFileSafely(*files, messages, argv[1], out.data(), out.size()) ? 0 : 1;
}

int VivReplace(int argc, char** argv) {
  if (argc != 4) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  LoadedArchive archive;
  if (!ReadCarArchive(*files, messages, argv[1], archive)) return 1;
  const int index = FindArchiveEntry(archive.listing, argv[2]);
  if (index < 0) {
    std::fprintf(stderr, "vornelle-cli viv replace: the archive has no entry '%s'\n", argv[2]);
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(*files, messages, argv[3], bytes, kLargestArchiveFile)) {
    std::fprintf(stderr, "vornelle-cli viv replace: '%s' cannot be read\n", argv[3]);
    return 1;
  }
  // The blocks point into archive.bytes, and the replaced one into bytes, so both buffers must
  // stay alive and unchanged until WriteArchive returns. The entry keeps its place and its stored
  // name; only data and size change, and the offsets of all entries are worked out afresh.
  std::vector<ArchiveBlock> blocks = ArchiveBlocks(archive.bytes.data(), archive.listing);
  blocks[index].data = bytes.data();
  blocks[index].size = bytes.size();
  std::vector<std::uint8_t> out;
  std::string fault;
  if (!WriteArchive(blocks, out, fault)) {
    std::fprintf(stderr, "vornelle-cli viv replace: %s\n", fault.c_str());
    return 1;
  }
  // The new archive is complete in memory before the original path is written, so a refused size
  // or name leaves the old file as it was.
  return WriteFileSafely(*files, messages, argv[1], out.data(), out.size()) ? 0 : 1;
}

}  // namespace

// Arguments move along by one more place, so in "viv list A.viv --json" VivList sees the archive
// in argv[1] and the flag in argv[2]. An unknown subcommand leaves the status at -1 and gets the
// same usage answer as wrong arguments.
int RunViv(int argc, char** argv) {
  const CliCommand& command = *FindCommand("viv");
  if (argc < 2) return UsageError(command);
  const std::string sub = argv[1];
  int status = -1;
  if (sub == "list") status = VivList(argc - 1, argv + 1);
  if (sub == "extract") status = VivExtract(argc - 1, argv + 1);
  if (sub == "pack") status = VivPack(argc - 1, argv + 1);
  if (sub == "replace") status = VivReplace(argc - 1, argv + 1);
  return status < 0 ? UsageError(command) : status;
}

}  // namespace vornelle
