// Hostile car archives: refused with a message, or listed with every entry inside the file,
// outside the directory and apart from the others; written again, the entries read back the
// same. Then extracted into a folder of a fresh temporary one, beside a folder that links in
// the folder point into: whatever the names, nothing appears or changes outside the folder,
// and what is written there holds the entries' bytes.
#include <dirent.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "model/car_archive.h"
#include "platform/platform.h"

using namespace vornelle;

namespace {

// Every path under `folder` (not following links), relative to it.
void Walk(const std::string& folder, const std::string& prefix, std::set<std::string>& out) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    out.insert(prefix + name);
    struct stat st;
    if (lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      Walk(folder + "/" + name, prefix + name + "/", out);
  }
  closedir(dir);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void Extract(const std::uint8_t* data, std::size_t size, const ArchiveListing& listing) {
  if (listing.entries.size() > 64) return;  // a file per entry: keep each run short
  char pattern[] = "/tmp/vornelle-fuzz-extract-XXXXXX";
  if (!mkdtemp(pattern)) return;
  const std::string root = pattern;
  const std::string out = root + "/out", outside = root + "/outside";
  mkdir(out.c_str(), 0755);
  mkdir(outside.c_str(), 0755);
  { std::ofstream(outside + "/victim") << "victim"; }
  // Links in the folder under names an archive is likely to hold, and one to the folder above.
  for (const char* name : {"car.fce", "car00.tga", "a", "x"})
    symlink("../outside/victim", (out + "/" + name).c_str());
  symlink("../outside/new", (out + "/carp.txt").c_str());
  symlink("..", (out + "/up").c_str());
  std::set<std::string> before;
  Walk(root, "", before);

  NoMessages quiet;
  auto files = MakePosixFileSystem(quiet);
  LoadedArchive archive;
  archive.bytes.assign(data, data + size);
  archive.listing = listing;
  std::vector<std::string> written;
  std::string fault;
  const bool force = size > 0 && (data[size - 1] & 1) != 0;
  ExtractArchiveEntries(*files, quiet, archive, out, {}, force, written, fault);
  // By name too, "#2" and all, as a user would name them.
  std::vector<std::string> selectors;
  for (std::size_t i = 0; i < listing.entries.size() && i < 4; ++i)
    selectors.push_back(listing.entries[i].name + (i % 2 ? "#2" : ""));
  std::vector<std::string> more;
  ExtractArchiveEntries(*files, quiet, archive, out + "/up/out", selectors, true, more, fault);

  std::set<std::string> after;
  Walk(root, "", after);
  for (const std::string& path : after)
    if (!before.count(path) && path.rfind("out/", 0) != 0) std::abort();  // made outside
  if (Slurp(outside + "/victim") != "victim") std::abort();               // changed outside
  // A file written in the folder holds its entry's bytes.
  for (const std::string& name : written) {
    const int index = FindArchiveEntry(listing, name);
    if (index < 0) std::abort();
    const ArchiveEntry& e = listing.entries[static_cast<std::size_t>(index)];
    struct stat st;
    if (lstat((out + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) std::abort();
    const std::string bytes = Slurp(out + "/" + name);
    if (bytes.size() != e.size ||
        (e.size && std::memcmp(bytes.data(), data + e.offset, e.size) != 0))
      std::abort();
  }
  nftw(root.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ArchiveListing listing;
  std::string fault;
  if (!ListArchive(data, size, listing, fault)) {
    if (fault.empty() || !listing.entries.empty()) std::abort();
    return 0;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
  for (const ArchiveEntry& e : listing.entries) {
    const std::uint64_t end = std::uint64_t{e.offset} + e.size;
    if (end > size) std::abort();
    if (e.size > 0 && e.offset < listing.directoryEnd) std::abort();
    if (e.size > 0) spans.emplace_back(e.offset, end);
  }
  std::sort(spans.begin(), spans.end());
  for (std::size_t i = 1; i < spans.size(); ++i)
    if (spans[i - 1].second > spans[i].first) std::abort();
  Extract(data, size, listing);

  // Empty names and names the writer refuses are listed but cannot be written again.
  std::vector<std::uint8_t> again;
  if (!WriteArchive(ArchiveBlocks(data, listing), again, fault)) return 0;
  ArchiveListing relisted;
  if (!ListArchive(again.data(), again.size(), relisted, fault)) std::abort();
  if (relisted.entries.size() != listing.entries.size()) std::abort();
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    const ArchiveEntry &a = listing.entries[i], &b = relisted.entries[i];
    if (a.name != b.name || a.size != b.size ||
        (a.size && std::memcmp(data + a.offset, again.data() + b.offset, a.size) != 0))
      std::abort();
  }
  return 0;
}
