// Hostile car archives: refused with a message, or listed with every entry inside the file,
// outside the directory and apart from the others; written again, the entries read back the
// same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archive/archive.h"

using namespace vornelle;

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
