// Car archives: the game's BIGF container (car.viv) that keeps a car's model, texture,
// performance data, menu texts and sounds in one file. This layer lists, reads and writes
// entries as named byte blocks; it knows nothing of what the entries hold.
//
// [SECTION] Layout
// [SECTION] Reading
// [SECTION] Writing
//
// Layout: "BIGF", then three 32-bit big-endian numbers at 4, 8 and 12 (total size, entry
// count, header size = where data may begin), then the directory from offset 16: per entry a
// big-endian offset from the start of the file, a big-endian size and the NUL-terminated
// name. Archives the game ships pack the data in directory order right after the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornelle {

// [SECTION] Layout ---------------------------------------------------------------------------

constexpr std::size_t kArchiveHeaderFixed = 16;  // mark and three numbers; the directory follows
constexpr std::uint64_t kArchiveLargest = 0xFFFFFFFFu;  // offsets and sizes are 32-bit

struct ArchiveEntry {
  std::string name;          // the bytes before the NUL, as stored
  std::uint32_t offset = 0;  // from the start of the file
  std::uint32_t size = 0;    // bytes
};

struct ArchiveListing {
  std::vector<ArchiveEntry> entries;   // directory order
  std::uint32_t headerSize = 0;        // as the file states it (often wrong or padded)
  std::uint32_t directoryEnd = 0;      // offset of the first byte after the directory
  bool totalSizeLittleEndian = false;  // the total size was stored in the other byte order
};

// Archive names compare without regard to case (ASCII letters only).
bool SameArchiveName(std::string_view a, std::string_view b);
// The first entry whose name matches `name`, -1 when there is none.
int FindArchiveEntry(const ArchiveListing& listing, std::string_view name);

// Where an entry stands among the entries of its name: the `number`-th of `of` (1 of 1 for a
// name no other entry has).
struct NameOccurrence {
  std::uint32_t number = 1;
  std::uint32_t of = 1;
};
// The occurrence of every entry, in directory order.
std::vector<NameOccurrence> ArchiveNameOccurrences(const ArchiveListing& listing);
// The entry that `selector` names: a name held by one entry, or "NAME#K" for the K-th entry
// named NAME (K from 1). kNoSuchEntry when none matches; kSharedName when the name is held by
// several entries (then `count` tells how many), which only "NAME#K" tells apart.
constexpr int kNoSuchEntry = -1;
constexpr int kSharedName = -2;
int SelectArchiveEntry(const ArchiveListing& listing, std::string_view selector, int& count);

// An entry name as messages and listings show it: at most 64 bytes (then "..."), control
// characters and DEL shown as \xNN (the name stays in its own code page).
std::string ShownName(std::string_view name);

// [SECTION] Reading --------------------------------------------------------------------------

// True when the bytes start with the archive mark "BIGF".
bool HasArchiveMark(const std::uint8_t* bytes, std::size_t size);

// Lists the archive held in bytes[0 .. size). Accepts the variants other tools write: the
// total size in little-endian order, a header size that is wrong or padded, and gaps between
// entries. Everything else is checked against the real size before it is used: the total
// size must be the file's size in either order; the count must fit the bytes after the
// header; the directory must be complete, every name must end in a NUL before the data
// begin; every entry must lie inside the file, outside the directory, and no two entries
// may share a byte. On a fault returns false with `fault` naming it (in the user's terms,
// without a full stop) and `listing` empty; never reads outside the bytes and allocates at
// most one entry record per 9 bytes of input.
bool ListArchive(const std::uint8_t* bytes, std::size_t size, ArchiveListing& listing,
                 std::string& fault);

// [SECTION] Writing --------------------------------------------------------------------------

struct ArchiveBlock {
  std::string name;  // not empty, no NUL
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Writes an archive of `blocks` in the given order in the canonical layout: big-endian total
// size, the exact header size, data packed in directory order right after the directory.
// False with `fault` set (and `out` untouched) when a name is empty or holds a NUL, or the
// archive would pass 4 GiB - 1 bytes. Listing what this writes and writing the listed
// entries again gives the same bytes.
bool WriteArchive(const std::vector<ArchiveBlock>& blocks, std::vector<std::uint8_t>& out,
                  std::string& fault);

// The blocks of every entry of a listed archive, in directory order, pointing into `bytes`.
std::vector<ArchiveBlock> ArchiveBlocks(const std::uint8_t* bytes, const ArchiveListing& listing);

}  // namespace vornelle
