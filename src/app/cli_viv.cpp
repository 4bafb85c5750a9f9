// vornelle-cli viv list|extract|pack|replace.
//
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
#include "platform/paths.h"

namespace vornelle {

// [SECTION] viv list -------------------------------------------------------------------------

namespace {

// Serves the viv subcommands: RunViv passes the arguments on shifted by one, and a handler answers
// 0 for success, 1 for a reported failure and -1 for arguments it cannot use, which RunViv turns
// into the usage text. Listing gathers text that Drain sends out in pieces, and Finish must come
// last to send the rest and turn a failed flush into status 1. Packing and replacing build the
// complete new archive in memory and hold it to the limit that archives are read up to, so a
// refusal comes before the output file is touched.
int Finish(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Hands a long listing to stdout piece by piece, so that it never takes more memory than a
// piece (an archive may hold an entry per 9 bytes).
void Drain(std::string& text) {
  // Below 64 KiB the text just keeps growing, so whatever is left after the last entry still has
  // to go through Finish.
  if (text.size() < (1u << 16)) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  text.clear();
}

// The reading limit of archives in a message: "512 MiB (536870912 bytes)".
std::string ArchiveLimitText() {
  // The shift drops any fraction of a MiB, which is why the exact byte count follows.
  return std::to_string(kLargestArchiveFile >> 20) + " MiB (" +
         std::to_string(kLargestArchiveFile) + " bytes)";
}

int VivList(int argc, char** argv) {
  // argv[0] is the word "list" here, so argc 2 means the archive alone, and --json counts only
  // after the archive's path.
  const bool json = argc == 3 && std::strcmp(argv[2], "--json") == 0;
  if (argc != 2 && !json) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  LoadedArchive archive;
  if (!ReadCarArchive(*files, messages, argv[1], archive)) return 1;
  // Runs parallel to the entries: occurrences[i] belongs to entries[i] in both output forms below.
  const std::vector<NameOccurrence> occurrences = ArchiveNameOccurrences(archive.listing);
  std::string out;
  if (json) {
    out += "{\n  \"size\": " + std::to_string(archive.bytes.size()) + ",\n";
    out += "  \"header_size\": " + std::to_string(archive.listing.headerSize) + ",\n";
    out += "  \"entries\": [";
    for (std::size_t i = 0; i < archive.listing.entries.size(); ++i) {
      const ArchiveEntry& e = archive.listing.entries[i];
      // The comma goes before every entry but the first, so the list never ends in one.
      out += i ? ",\n    {\"name\": " : "\n    {\"name\": ";
      // JSON gets the whole name, while the plain listing shows it cut and escaped by ShownName.
      AppendJsonString(out, Windows1252ToUtf8(e.name));
      out += ", \"offset\": " + std::to_string(e.offset) + ", \"size\": " + std::to_string(e.size);
      if (occurrences[i].of > 1)
        out += ", \"duplicate\": " + std::to_string(occurrences[i].number) +
               ", \"of\": " + std::to_string(occurrences[i].of);
      out += "}";
      Drain(out);
    }
    // With no entries the bracket closes on its own line as "[]"; otherwise it goes on a new line
    // after the last entry.
    out += archive.listing.entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
  } else {
    for (std::size_t i = 0; i < archive.listing.entries.size(); ++i) {
      const ArchiveEntry& e = archive.listing.entries[i];
      // Two 32-bit numbers have at most ten digits each, so with their leading spaces they take 22
      // characters and a NUL.
      char numbers[48];
      std::snprintf(numbers, sizeof numbers, " %10u %10u", e.offset, e.size);
      const std::string shown = ShownName(e.name);
      std::string name = Windows1252ToUtf8(shown);
      // The padding is counted on the Windows-1252 text, where a character is one byte; in UTF-8
      // an accented letter takes two and would shift the columns. "car.fce" has 7 characters and
      // gets 17 spaces; a name of 24 or more gets none.
      if (shown.size() < 24) name.append(24 - shown.size(), ' ');
      out += name + numbers;
      // A name held by several entries: each is extracted by its number, as NAME#K.
      if (occurrences[i].of > 1)
        out += "  duplicate " + std::to_string(occurrences[i].number) + " of " +
               std::to_string(occurrences[i].of) + ": " + Windows1252ToUtf8(shown) + "#" +
               std::to_string(occurrences[i].number);
      out += "\n";
      Drain(out);
    }
  }
  return Finish(out);
}

// [SECTION] viv extract, pack, replace -------------------------------------------------------

int ExtractFailed(const std::string& text) {
  std::fprintf(stderr, "vornelle-cli viv extract: %s\n", text.c_str());
  return 1;
}

// viv extract A.viv DIR [NAME|NAME#K ...] [--force]: every entry's file is made in DIR itself.
// Nothing is written through a link, nothing already there is replaced without --force (which
// replaces a link, not its target), and names that several entries share are taken only one
// by one, by number.
int VivExtract(int argc, char** argv) {
  // --force may stand anywhere. The other arguments keep their order: the archive, the directory,
  // then the selectors.
  std::vector<std::string> args;
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--force") == 0)
      force = true;
    else
      args.push_back(argv[i]);
  }
  if (args.size() < 2) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  LoadedArchive archive;
  if (!ReadCarArchive(*files, messages, args[0], archive)) return 1;
  std::vector<std::string> written;
  std::string fault;
  const std::vector<std::string> selectors(args.begin() + 2, args.end());
  const bool done =
      ExtractArchiveEntries(*files, messages, archive, args[1], selectors, force, written, fault);
  // The names gathered in written are printed before fault is looked at, so a run that stops
  // partway still reports them.
  for (const std::string& name : written)
    std::printf("%s\n", Windows1252ToUtf8(ShownName(name)).c_str());
  if (!fault.empty()) return ExtractFailed(fault);
  return done ? 0 : 1;
}

// Returns the exit status, so that a check can print its refusal and leave in one statement.
int PackFailed(const std::string& text) {
  std::fprintf(stderr, "vornelle-cli viv pack: %s\n", text.c_str());
  return 1;
}

// viv pack OUT.viv FILES...: the names are the files' base names, which must all differ (as the
// archive compares them, without case), and the archive must stay within what is read back;
// both are known before any file is read.
int VivPack(int argc, char** argv) {
  if (argc < 2) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  // Everything after the output's name is an input. With none, n is 0 and an archive without
  // entries is written.
  const std::size_t n = static_cast<std::size_t>(argc - 2);
  std::vector<std::string> names(n);
  // Adds up the same layout that WriteArchive produces: the fixed header, then for each file 8
  // bytes of offset and size, the name, its NUL and the data. A file of 100 bytes named "car.fce"
  // adds 8 + 7 + 1 + 100 = 116.
  std::uint64_t total = kArchiveHeaderFixed;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string path = argv[i + 2];
    names[i] = PathBaseName(path);
    if (!IsPlainFileName(names[i])) return PackFailed("'" + path + "' names no file");
    // Comparing with the earlier names only is enough to meet each pair once, and lets the message
    // quote both paths.
    for (std::size_t j = 0; j < i; ++j)
      if (SameArchiveName(names[j], names[i]))
        return PackFailed("'" + std::string(argv[j + 2]) + "' and '" + path +
                          "' would both be entry '" + ShownName(names[i]) +
                          "' (names are compared without case): nothing is packed");
    // Cleared so that an error left by an earlier call is not reported for this file; ENOENT
    // stands in when opening fails without setting errno.
    errno = 0;
    std::unique_ptr<File> file = files->OpenForReading(path);
    if (!file) {
      messages.SystemError(errno ? errno : ENOENT, "reading", path);
      return 1;
    }
    // This pass takes only the size; the contents are read in the second loop, once the total is
    // known to fit.
    const std::int64_t size = file->Size();
    file->Close();
    if (size < 0) return PackFailed("'" + path + "' cannot be read");
    total += 8 + names[i].size() + 1 + static_cast<std::uint64_t>(size);
  }
  if (total > kLargestArchiveFile)
    return PackFailed("the archive would be " + std::to_string(total) +
                      " bytes, more than the " + ArchiveLimitText() +
                      " that an archive is read up to: nothing is packed");
  // Owns the bytes of all the files until WriteArchive has copied them, because a block only
  // points at its data.
  std::vector<std::vector<std::uint8_t>> contents(n);
  std::vector<ArchiveBlock> blocks;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::uint8_t>& bytes = contents[i];
    // The limit here holds for one file alone; the sum is checked again after the archive is
    // built.
    if (!ReadWholeFile(*files, messages, argv[i + 2], bytes, kLargestArchiveFile))
      return PackFailed("'" + std::string(argv[i + 2]) + "' cannot be read");
    blocks.push_back(ArchiveBlock{names[i], bytes.data(), bytes.size()});
  }
  std::vector<std::uint8_t> out;
  std::string fault;
  if (!WriteArchive(blocks, out, fault)) return PackFailed(fault);
  if (out.size() > kLargestArchiveFile)  // a file grew since its size was taken
    return PackFailed("the archive would be " + std::to_string(out.size()) +
                      " bytes, more than the " + ArchiveLimitText() +
                      " that an archive is read up to: nothing is packed");
  return WriteFileSafely(*files, messages, argv[1], out.data(), out.size()) ? 0 : 1;
}

// Rewrites the whole archive with one entry's data exchanged. Names and order stay, but
// WriteArchive computes all offsets anew, so gaps between entries are not carried over.
int VivReplace(int argc, char** argv) {
  if (argc != 4) return -1;
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  LoadedArchive archive;
  if (!ReadCarArchive(*files, messages, argv[1], archive)) return 1;
  int count = 0;
  // count receives the number of entries that hold the name. If three share it, the message offers
  // NAME#1 to NAME#3.
  const int index = SelectArchiveEntry(archive.listing, argv[2], count);
  if (index == kSharedName) {
    std::fprintf(stderr,
                 "vornelle-cli viv replace: the archive holds %d entries named '%s': name one "
                 "of them as %s#1 to %s#%d\n",
                 count, ShownName(argv[2]).c_str(), ShownName(argv[2]).c_str(),
                 ShownName(argv[2]).c_str(), count);
    return 1;
  }
  if (index < 0) {
    std::fprintf(stderr, "vornelle-cli viv replace: the archive has no entry '%s'\n",
                 ShownName(argv[2]).c_str());
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(*files, messages, argv[3], bytes, kLargestArchiveFile)) {
    std::fprintf(stderr, "vornelle-cli viv replace: '%s' cannot be read\n", argv[3]);
    return 1;
  }
  // The blocks point into archive.bytes, so the loaded archive must stay alive and unchanged until
  // WriteArchive returns.
  std::vector<ArchiveBlock> blocks = ArchiveBlocks(archive.bytes.data(), archive.listing);
  const std::size_t at = static_cast<std::size_t>(index);
  // Only data and size change: the entry keeps its name whatever the new file is called. bytes
  // must outlive the writing as well.
  blocks[at].data = bytes.data();
  blocks[at].size = bytes.size();
  std::vector<std::uint8_t> out;
  std::string fault;
  if (!WriteArchive(blocks, out, fault)) {
    std::fprintf(stderr, "vornelle-cli viv replace: %s\n", fault.c_str());
    return 1;
  }
  // WriteArchive itself allows anything up to kArchiveLargest, so the limit for reading back has
  // to be checked here.
  if (out.size() > kLargestArchiveFile) {
    std::fprintf(stderr,
                 "vornelle-cli viv replace: the archive would be %zu bytes, more than the %s "
                 "that an archive is read up to: nothing is replaced\n",
                 out.size(), ArchiveLimitText().c_str());
    return 1;
  }
  // The target is the archive that was read, so it is replaced only once the new contents are
  // complete in memory.
  return WriteFileSafely(*files, messages, argv[1], out.data(), out.size()) ? 0 : 1;
}

}  // namespace

int RunViv(int argc, char** argv) {
  const CliCommand& command = *FindCommand("viv");
  if (argc < 2) return UsageError(command);
  const std::string sub = argv[1];
  // Stays -1 when no subcommand matches, so an unknown word ends in the usage text just like bad
  // arguments.
  int status = -1;
  if (sub == "list") status = VivList(argc - 1, argv + 1);
  if (sub == "extract") status = VivExtract(argc - 1, argv + 1);
  if (sub == "pack") status = VivPack(argc - 1, argv + 1);
  if (sub == "replace") status = VivReplace(argc - 1, argv + 1);
  return status < 0 ? UsageError(command) : status;
}

}  // namespace vornelle
