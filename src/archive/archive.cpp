// Car archives: listing with every offset checked, and the canonical writer.
//
// [SECTION] Names
// [SECTION] Reading
// [SECTION] Writing
#include "archive/archive.h"

#include <algorithm>
#include <cstring>

namespace vornelle {

namespace {

// Reads and writes archives made of a fixed header, a directory with a big-endian offset and size
// and a NUL-ended name per entry, and then the data. ListArchive checks every range against the
// file's size before it hands out a listing; ArchiveBlocks relies on that when it turns entries
// into pointers, and WriteArchive lays such blocks out again without gaps. Names are compared
// without ASCII case, and entries sharing a name are numbered from 1 in directory order, both
// where they are counted and where one is selected. Reading and writing report failure as false
// with the reason in fault.
constexpr std::uint8_t kMark[4] = {'B', 'I', 'G', 'F'};
constexpr std::size_t kSmallestDirectoryEntry = 9;  // offset, size and an empty name's NUL

// Each byte is widened before the shift, since a byte promoted to int and shifted by 24 could
// reach the sign bit. The bytes 00 00 01 02 give 258.
std::uint32_t GetBigU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Needed only for the header's total size, which ListArchive accepts in either byte order.
std::uint32_t GetLittleU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutBigU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Folds A to Z only, whatever the locale. Bytes above 127 stay as they are, so accented capitals
// and small letters remain different.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "entry 3 'car.fce'" for messages.
std::string EntryLabel(std::size_t index, const std::string& name) {
  // Messages count entries from 1: index 2 is shown as entry 3.
  return "entry " + std::to_string(index + 1) + " '" + ShownName(name) + "'";
}

}  // namespace

// [SECTION] Names ----------------------------------------------------------------------------

bool SameArchiveName(std::string_view a, std::string_view b) {
  // Equal lengths are also what makes reading b[i] in the loop valid.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// When several entries share the name, the first in the directory wins; -1 means that none has it.
int FindArchiveEntry(const ArchiveListing& listing, std::string_view name) {
  for (std::size_t i = 0; i < listing.entries.size(); ++i)
    if (SameArchiveName(listing.entries[i].name, name)) return static_cast<int>(i);
  return -1;
}

// Sorts positions instead of comparing every pair, so equal names become neighbours and each run
// is one group. For A, b, a the order is 0, 2, 1: A becomes 1 of 2, a 2 of 2 and b 1 of 1.
std::vector<NameOccurrence> ArchiveNameOccurrences(const ArchiveListing& listing) {
  // 12 bytes per entry beside the listing: an archive may hold one entry per 9 bytes.
  const std::size_t n = listing.entries.size();
  std::vector<NameOccurrence> occurrences(n);
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  const auto less = [&](std::uint32_t a, std::uint32_t b) {
    const std::string &x = listing.entries[a].name, &y = listing.entries[b].name;
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
      // Folds as SameArchiveName does, so names that tie in the sort are exactly those that the
      // run search below treats as equal.
      return static_cast<unsigned char>(LowerAscii(p)) < static_cast<unsigned char>(LowerAscii(q));
    });
  };
  // The sort must be stable: equal names then stay in directory order, and the numbers agree with
  // those that SelectArchiveEntry counts.
  std::stable_sort(order.begin(), order.end(), less);
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first + 1;
    while (last < n && SameArchiveName(listing.entries[order[last]].name,
                                       listing.entries[order[first]].name))
      ++last;
    for (std::size_t k = first; k < last; ++k)
      occurrences[order[k]] = {static_cast<std::uint32_t>(k - first + 1),
                               static_cast<std::uint32_t>(last - first)};
    first = last;
  }
  return occurrences;
}

int SelectArchiveEntry(const ArchiveListing& listing, std::string_view selector, int& count) {
  count = 0;
  int found = kNoSuchEntry;
  // The whole selector is tried as a name first, so an entry really called "car.fce#2" is found
  // before "#2" is read as a number. The increment runs only on a match, so count covers every
  // match while found keeps the first.
  for (std::size_t i = 0; i < listing.entries.size(); ++i)
    if (SameArchiveName(listing.entries[i].name, selector) && count++ == 0)
      found = static_cast<int>(i);
  if (count == 1) return found;
  if (count > 1) return kSharedName;
  // The last '#' splits the selector, because a name may hold one itself: "a#b#2" means the second
  // entry named "a#b".
  const std::size_t hash = selector.rfind('#');
  // Allows one to seven digits, so the largest number is 9999999 and the sum below cannot overflow
  // 32 bits.
  if (hash == std::string_view::npos || hash + 1 == selector.size() || hash + 8 < selector.size())
    return kNoSuchEntry;
  std::uint32_t wanted = 0;
  for (char c : selector.substr(hash + 1)) {
    if (c < '0' || c > '9') return kNoSuchEntry;
    wanted = wanted * 10 + static_cast<std::uint32_t>(c - '0');
  }
  const std::string_view name = selector.substr(0, hash);
  // Counting starts at 1, so "#0" matches nothing, and neither does a number above the count of
  // such entries. "#1" also works for a name that occurs once.
  std::uint32_t seen = 0;
  for (std::size_t i = 0; i < listing.entries.size(); ++i)
    if (SameArchiveName(listing.entries[i].name, name) && ++seen == wanted)
      return static_cast<int>(i);
  return kNoSuchEntry;
}

std::string ShownName(std::string_view name) {
  constexpr std::size_t kShown = 64;
  static const char kHex[] = "0123456789ABCDEF";
  std::string shown;
  // The cut at 64 counts bytes of the name before escaping, so the shown text can be longer.
  for (char c : name.substr(0, kShown)) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes are written as hex, a line feed as \x0A, so that a name cannot break up a
    // message. Bytes from 0x80 pass unchanged, still in the archive's encoding.
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  if (name.size() > kShown) shown += "...";
  return shown;
}

// [SECTION] Reading --------------------------------------------------------------------------

bool HasArchiveMark(const std::uint8_t* bytes, std::size_t size) {
  // The size is tested first, so input shorter than the mark is never read past its end.
  return size >= 4 && std::memcmp(bytes, kMark, 4) == 0;
}

bool ListArchive(const std::uint8_t* bytes, std::size_t size, ArchiveListing& listing,
                 std::string& fault) {
  listing = ArchiveListing{};
  // Every refusal empties the listing, so a caller never sees a partly filled one. The text is
  // built as the argument, before the entries it quotes are dropped.
  auto refuse = [&](std::string text) {
    listing = ArchiveListing{};
    fault = std::move(text);
    return false;
  };
  if (!HasArchiveMark(bytes, size)) return refuse("it does not start with the mark BIGF");
  if (size < kArchiveHeaderFixed) return refuse("the header is cut short");
  if (size > kArchiveLargest) return refuse("it is larger than an archive can be (4 GiB)");

  const std::uint32_t totalBig = GetBigU32(bytes + 4);
  const std::uint32_t totalLittle = GetLittleU32(bytes + 4);
  // The total may be stored in either byte order, but one reading must equal the real size.
  // Big-endian takes precedence if both do.
  if (totalBig != size && totalLittle != size)
    return refuse("the total size in the header (" + std::to_string(totalBig) +
                  ") does not match the file's size (" + std::to_string(size) + ")");
  const bool littleTotal = totalBig != size;

  const std::uint32_t count = GetBigU32(bytes + 8);
  // Bounds the count before reserve uses it, so a wild number cannot ask for huge memory. Dividing
  // avoids an overflowing product: 20 bytes after the fixed header allow at most 2 entries.
  if (count > (size - kArchiveHeaderFixed) / kSmallestDirectoryEntry)
    return refuse("the entry count (" + std::to_string(count) + ") does not fit the file's " +
                  std::to_string(size) + " bytes");

  // Kept as the file states it; the checks below go by the directory's end as found by walking the
  // records.
  listing.headerSize = GetBigU32(bytes + 12);
  listing.totalSizeLittleEndian = littleTotal;
  listing.entries.reserve(count);

  // A directory record may not reach into the data of an entry already listed: a name that
  // runs into data has lost its NUL.
  std::size_t limit = size;
  std::size_t at = kArchiveHeaderFixed;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The min keeps the unsigned difference at 0 when at is already past limit, instead of
    // wrapping to a huge value.
    if (limit - std::min(limit, at) < 8) {
      if (limit == size)
        return refuse("the directory is cut short at entry " + std::to_string(i + 1) + " of " +
                      std::to_string(count));
      return refuse("the directory record of entry " + std::to_string(i + 1) +
                    " runs into entry data at offset " + std::to_string(limit));
    }
    ArchiveEntry entry;
    entry.offset = GetBigU32(bytes + at);
    entry.size = GetBigU32(bytes + at + 4);
    at += 8;
    // Data that starts ahead lowers the limit at once, so this entry's own name must also end
    // before it. With at 24 and limit 1000, an offset of 64 makes the limit 64. Offsets behind at
    // are left to the directory check after the loop, and empty entries have no data to protect.
    if (entry.size > 0 && entry.offset < limit && entry.offset >= at) limit = entry.offset;
    const void* nul = std::memchr(bytes + at, 0, limit - std::min(limit, at));
    if (!nul) {
      if (limit == size)
        return refuse("the directory is cut short in the name of entry " + std::to_string(i + 1) +
                      " of " + std::to_string(count));
      return refuse("the name of entry " + std::to_string(i + 1) +
                    " has no NUL before the entry data at offset " + std::to_string(limit));
    }
    const std::size_t length = static_cast<const std::uint8_t*>(nul) - (bytes + at);
    entry.name.assign(reinterpret_cast<const char*>(bytes + at), length);
    at += length + 1;
    listing.entries.push_back(std::move(entry));
  }
  listing.directoryEnd = static_cast<std::uint32_t>(at);

  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    const ArchiveEntry& e = listing.entries[i];
    // Added in 64 bits: offset 4294967295 with size 2 would wrap to 1 in 32 bits and pass the
    // check.
    const std::uint64_t end = std::uint64_t{e.offset} + e.size;
    if (end > size)
      return refuse(EntryLabel(i, e.name) + " (offset " + std::to_string(e.offset) + ", size " +
                    std::to_string(e.size) + ") reaches beyond the end of the file (" +
                    std::to_string(size) + " bytes)");
    // This needs the final end of the directory, hence a second pass. An empty entry may point
    // into the directory, as it covers no bytes.
    if (e.size > 0 && e.offset < at)
      return refuse(EntryLabel(i, e.name) + " (offset " + std::to_string(e.offset) +
                    ") overlaps the directory, which ends at " + std::to_string(at));
  }

  // Overlaps: entries with data, by offset; each must end before the next begins.
  std::vector<std::uint32_t> order;
  order.reserve(listing.entries.size());
  for (std::uint32_t i = 0; i < listing.entries.size(); ++i)
    if (listing.entries[i].size > 0) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const ArchiveEntry &ea = listing.entries[a], &eb = listing.entries[b];
    // The index settles equal offsets, so the order, and with it the message, does not depend on
    // the sort.
    return ea.offset != eb.offset ? ea.offset < eb.offset : a < b;
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    const ArchiveEntry& prev = listing.entries[order[k - 1]];
    const ArchiveEntry& next = listing.entries[order[k]];
    // In offset order, comparing neighbours is enough to prove that no two entries overlap.
    // Touching is allowed: 50 bytes at 100 may be followed by data at 150, but not at 149. The
    // message names the pair in directory order.
    if (std::uint64_t{prev.offset} + prev.size > next.offset)
      return refuse(EntryLabel(std::min(order[k - 1], order[k]),
                               listing.entries[std::min(order[k - 1], order[k])].name) +
                    " and " +
                    EntryLabel(std::max(order[k - 1], order[k]),
                               listing.entries[std::max(order[k - 1], order[k])].name) +
                    " overlap");
  }
  fault.clear();
  return true;
}

// [SECTION] Writing --------------------------------------------------------------------------

bool WriteArchive(const std::vector<ArchiveBlock>& blocks, std::vector<std::uint8_t>& out,
                  std::string& fault) {
  // Becomes the offset of the first data byte: the fixed header and the whole directory must be
  // measured before any offset can be written.
  std::uint64_t header = kArchiveHeaderFixed;
  for (const ArchiveBlock& b : blocks) {
    // A NUL inside a name would end it early when read back. Empty names are refused here although
    // ListArchive accepts them, so an archive holding one can be listed but not rewritten.
    if (b.name.empty() || b.name.find('\0') != std::string::npos) {
      fault = "an entry name may not be empty or hold a NUL";
      return false;
    }
    header += 8 + b.name.size() + 1;
  }
  std::uint64_t total = header;
  for (const ArchiveBlock& b : blocks) total += b.size;
  // Must come before the casts below, because the total, the count and the offsets are stored in
  // 32 bits.
  if (total > kArchiveLargest || blocks.size() > kArchiveLargest) {
    fault = "the archive would be larger than 4 GiB";
    return false;
  }

  // The vector starts zeroed, which supplies the NUL after each name. Building in a local leaves
  // out untouched on failure.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
  std::memcpy(bytes.data(), kMark, 4);
  PutBigU32(bytes.data() + 4, static_cast<std::uint32_t>(total));
  PutBigU32(bytes.data() + 8, static_cast<std::uint32_t>(blocks.size()));
  PutBigU32(bytes.data() + 12, static_cast<std::uint32_t>(header));
  // Two cursors advance together: at through the directory and data through the contents. Blocks
  // of 10 and 5 bytes land at header and header + 10, with no padding.
  std::size_t at = kArchiveHeaderFixed;
  std::size_t data = static_cast<std::size_t>(header);
  for (const ArchiveBlock& b : blocks) {
    PutBigU32(bytes.data() + at, static_cast<std::uint32_t>(data));
    PutBigU32(bytes.data() + at + 4, static_cast<std::uint32_t>(b.size));
    std::memcpy(bytes.data() + at + 8, b.name.data(), b.name.size());
    at += 8 + b.name.size() + 1;  // the NUL is already there
    // An empty block may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (b.size > 0) std::memcpy(bytes.data() + data, b.data, b.size);
    data += b.size;
  }
  out = std::move(bytes);
  fault.clear();
  return true;
}

// Does no checks of its own: the listing must come from ListArchive on these same bytes. The
// blocks point into them and are valid only while they stay in place.
std::vector<ArchiveBlock> ArchiveBlocks(const std::uint8_t* bytes, const ArchiveListing& listing) {
  std::vector<ArchiveBlock> blocks;
  blocks.reserve(listing.entries.size());
  for (const ArchiveEntry& e : listing.entries)
    blocks.push_back(ArchiveBlock{e.name, bytes + e.offset, e.size});
  return blocks;
}

}  // namespace vornelle
