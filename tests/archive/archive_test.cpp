// Car archives: the canonical writer, the variants other tools write, and the damaged files
// the reader must refuse with a message naming the fault.
#include "archive/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An entry as a test expects it. It owns its bytes, so the blocks and files built from it can be
// compared with it later.
struct Named {
  std::string name;
  Bytes data;
};

// The five records take 8 bytes, the name and a NUL each: 16 + 18 + 18 + 17 + 16 = 85, so the
// directory ends at 16 + 85 = 101. The data adds 20 + 300 + 0 + 11 + 7 = 338 bytes, which makes
// the canonical file 439 bytes long. An empty entry and an upper-case name are among them on
// purpose: the layout and name tests below rely on both.
const std::vector<Named>& SampleEntries() {
  static const std::vector<Named> entries = {
      {"car.fce", Text("model bytes, pretend")},
      {"car00.tga", Bytes(300, 0xAB)},
      {"empty.dat", {}},
      {"carp.txt", Text("mass 1250\r\n")},
      {"CAR.BNK", Bytes{0, 1, 2, 3, 0, 0, 9}},
  };
  return entries;
}

// Builds expected files with the writer under test, so a fault in WriteArchive also shows up in
// the reader tests. HandLaid is the way to get an archive without it.
Bytes Canonical(const std::vector<Named>& entries) {
  std::vector<ArchiveBlock> blocks;
  // The blocks are made from pointers into `entries`, which must therefore stay unchanged until
  // WriteArchive returns. An empty entry may give a null pointer with size 0.
  for (const Named& e : entries) blocks.push_back({e.name, e.data.data(), e.data.size()});
  Bytes out;
  std::string fault;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(WriteArchive(blocks, out, fault)) << fault;
  return out;
}

// Highest byte first: 439 (0x1B7) is stored as 00 00 01 B7. The vector grows when the field would
// reach past its end.
void PutBig(Bytes& b, std::size_t at, std::uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Lowest byte first, so 439 is stored as B7 01 00 00. Unlike PutBig it does not grow the vector:
// `at + 4` must lie within it.
void PutLittle(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The bytes are widened to 32 unsigned bits before the shift; a plain byte would become a signed
// int, and 0x80 or more shifted by 24 does not fit that. The caller makes sure that four bytes are
// there.
std::uint32_t GetBig(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// An archive laid out by hand: the directory from 16, then each entry's data at the place
// `place` gives it (the offset after the directory plus a gap), total size big-endian.
struct Layout {
  // Written to the field at 12. A value above the exact size also moves the data back, with zeros
  // filling the space between.
  std::uint32_t headerSize = 0;     // 0: the exact size
  std::vector<std::uint32_t> gaps;  // bytes left free before each entry's data
};
// Lays out an archive without WriteArchive, so the reader can be given padding and gaps that the
// canonical writer does not produce. The directory is reserved first, then each record is filled
// in as its data is appended.
Bytes HandLaid(const std::vector<Named>& entries, const Layout& layout) {
  std::size_t directory = 16;
  for (const Named& e : entries) directory += static_cast<std::uint32_t>(8 + e.name.size() + 1);
  // The zero fill also supplies the NUL after each name, since only the name's own characters are
  // copied in below.
  Bytes b(directory, 0);
  b[0] = 'B', b[1] = 'I', b[2] = 'G', b[3] = 'F';
  PutBig(b, 8, static_cast<std::uint32_t>(entries.size()));
  PutBig(b, 12, layout.headerSize ? layout.headerSize : static_cast<std::uint32_t>(directory));
  if (layout.headerSize > directory) b.resize(layout.headerSize, 0);
  // `at` walks the directory records while the end of `b` walks the data. It is an index and not
  // an iterator because the resize and insert below may move the buffer.
  std::size_t at = 16;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entries past the end of `gaps` get no gap. The filler is not zero, so gap bytes taken for
    // contents would not look like an empty or zeroed entry.
    b.resize(b.size() + (i < layout.gaps.size() ? layout.gaps[i] : 0), 0xEE);
    // The current end of the file is where this entry's data will start, so the offset has to be
    // written before the data is appended.
    PutBig(b, at, static_cast<std::uint32_t>(b.size()));
    PutBig(b, at + 4, static_cast<std::uint32_t>(entries[i].data.size()));
    std::copy(entries[i].name.begin(), entries[i].name.end(), b.begin() + at + 8);
    at += 8 + entries[i].name.size() + 1;
    b.insert(b.end(), entries[i].data.begin(), entries[i].data.end());
  }
  // The total comes last because the gaps and data decide it.
  PutBig(b, 4, static_cast<std::uint32_t>(b.size()));
  return b;
}

// `listing` must come from this same `file`, as its offsets are used to cut the contents out of
// it. Order counts too: entry i is compared with entries[i].
void ExpectEntries(const Bytes& file, const ArchiveListing& listing,
                   const std::vector<Named>& entries) {
  // A fatal failure leaves only this helper, not the test that called it; it keeps the loop from
  // indexing a listing that is too short.
  ASSERT_EQ(listing.entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ArchiveEntry& e = listing.entries[i];
    EXPECT_EQ(e.name, entries[i].name);
    EXPECT_EQ(Bytes(file.begin() + e.offset, file.begin() + e.offset + e.size), entries[i].data)
        << e.name;
  }
}

TEST(ArchiveWriter, WritesTheCanonicalLayoutAndReadsBackToTheSameBytes) {
  const Bytes file = Canonical(SampleEntries());
  // The header fields are read straight from the bytes below, so the file must hold all 16 of them
  // first.
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "BIGF");
  EXPECT_EQ(GetBig(file, 4), file.size());
  EXPECT_EQ(GetBig(file, 8), SampleEntries().size());
  // Worked out again from the names instead of taken from the file: 101 for the sample entries.
  std::uint32_t directory = 16;
  for (const Named& e : SampleEntries())
    directory += static_cast<std::uint32_t>(8 + e.name.size() + 1);
  EXPECT_EQ(GetBig(file, 12), directory);

  ArchiveListing listing;
  std::string fault;
  ASSERT_TRUE(ListArchive(file.data(), file.size(), listing, fault)) << fault;
  ExpectEntries(file, listing, SampleEntries());
  EXPECT_FALSE(listing.totalSizeLittleEndian);
  // Packed in directory order right after the directory.
  std::uint32_t next = directory;
  // Offsets run 101, 121, 421, 421, 432. The empty entry adds nothing, so it and the one after it
  // share an offset, and the reader must not take that for an overlap. The walk has to end at 439,
  // which rules out bytes after the last entry.
  for (const ArchiveEntry& e : listing.entries) {
    EXPECT_EQ(e.offset, next) << e.name;
    next += e.size;
  }
  EXPECT_EQ(next, file.size());

  Bytes again;
  // Listing and writing again must change nothing, so an archive already in canonical form
  // survives a save byte for byte.
  ASSERT_TRUE(WriteArchive(ArchiveBlocks(file.data(), listing), again, fault));
  EXPECT_EQ(again, file);
}

TEST(ArchiveWriter, AnArchiveWithoutEntriesIsTheBareHeader) {
  const Bytes file = Canonical({});
  // Total size 16, no entries, and a directory that ends at 16, right behind the header.
  EXPECT_EQ(file, (Bytes{'B', 'I', 'G', 'F', 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 16}));
  ArchiveListing listing;
  std::string fault;
  EXPECT_TRUE(ListArchive(file.data(), file.size(), listing, fault)) << fault;
  EXPECT_TRUE(listing.entries.empty());
}

TEST(ArchiveWriter, RefusesNamesThatCannotBeStored) {
  const Bytes data = Text("x");
  // The length 3 keeps the inner NUL in the string; without it the literal would end at "a", a
  // name that can be stored.
  for (const std::string& name : {std::string(), std::string("a\0b", 3)}) {
    // Filled beforehand to show that a refused write leaves the caller's buffer as it was.
    Bytes out = {1, 2, 3};
    std::string fault;
    EXPECT_FALSE(WriteArchive({{name, data.data(), data.size()}}, out, fault));
    EXPECT_NE(fault.find("name"), std::string::npos);
    EXPECT_EQ(out, (Bytes{1, 2, 3}));
  }
}

TEST(ArchiveNames, CompareWithoutRegardToCase) {
  const Bytes file = Canonical(SampleEntries());
  ArchiveListing listing;
  std::string fault;
  ASSERT_TRUE(ListArchive(file.data(), file.size(), listing, fault));
  // The result is the position in the directory, or -1. Both directions are tried: upper case
  // asked of a lower-case entry, and the reverse. "car.fc" shows that the start of a name is no
  // match.
  EXPECT_EQ(FindArchiveEntry(listing, "CAR.FCE"), 0);
  EXPECT_EQ(FindArchiveEntry(listing, "car.bnk"), 4);
  EXPECT_EQ(FindArchiveEntry(listing, "car.fc"), -1);
  EXPECT_TRUE(SameArchiveName("Car00.TGA", "car00.tga"));
  EXPECT_FALSE(SameArchiveName("car00.tga", "car01.tga"));
}

// The variants other tools write: each is read with the same entries and contents.
TEST(ArchiveReader, TakesTheVariantsOtherToolsWrite) {
  const std::vector<Named>& entries = SampleEntries();
  struct Case {
    const char* what;
    Bytes file;
    bool littleTotal;
  };
  std::vector<Case> cases;
  {
    Bytes b = Canonical(entries);
    // B7 01 00 00 read big-endian would be 0xB7010000, far from the 439 bytes of the file, so only
    // one byte order agrees with the real size.
    PutLittle(b, 4, static_cast<std::uint32_t>(b.size()));
    cases.push_back({"total size little-endian", b, true});
  }
  // The true value is 101. These are too small, too large or zero, and the entries must still be
  // found, so the field cannot decide where the directory ends.
  for (std::uint32_t header : {0u, 16u, 7u, 0xFFFFFFFFu}) {
    Bytes b = Canonical(entries);
    PutBig(b, 12, header);
    cases.push_back({"header size wrong", b, false});
  }
  std::size_t exact = 16;
  for (const Named& e : entries) exact += 8 + e.name.size() + 1;
  // The exact size 101 becomes 104 here and 112 in the next case, so the data starts 3 and 11
  // bytes after the last name.
  cases.push_back({"header padded to 4",
                   HandLaid(entries, {static_cast<std::uint32_t>((exact + 3) / 4 * 4), {}}),
                   false});
  cases.push_back({"header padded to 16",
                   HandLaid(entries, {static_cast<std::uint32_t>((exact + 15) / 16 * 16), {}}),
                   false});
  cases.push_back({"gaps between entries", HandLaid(entries, {0, {5, 0, 3, 17, 1}}), false});
  {
    // Five gaps of 4 bytes make the file 459 bytes long, so the header size of 2048 set below
    // points past its end.
    Bytes b = HandLaid(entries, {0, {4, 4, 4, 4, 4}});
    PutLittle(b, 4, static_cast<std::uint32_t>(b.size()));
    PutBig(b, 12, 2048);
    cases.push_back({"all at once", b, true});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveListing listing;
    std::string fault;
    ASSERT_TRUE(ListArchive(c.file.data(), c.file.size(), listing, fault)) << fault;
    ExpectEntries(c.file, listing, entries);
    EXPECT_EQ(listing.totalSizeLittleEndian, c.littleTotal);
    // Written again, every variant becomes the canonical archive.
    Bytes again;
    ASSERT_TRUE(WriteArchive(ArchiveBlocks(c.file.data(), listing), again, fault));
    EXPECT_EQ(again, Canonical(entries));
  }
}

TEST(ArchiveReader, RefusesDamagedArchivesNamingTheFault) {
  // The records take 8 + 12 and 8 + 11 bytes, so the directory ends at 55. The data lies at 55 to
  // 95 and 95 to 135, and the file is 135 bytes long. The contents hold no zero byte, which the
  // missing NUL case needs.
  const std::vector<Named> two = {{"model_a.fce", Bytes(40, 1)}, {"skin_b.tga", Bytes(40, 2)}};
  const Bytes good = Canonical(two);
  const std::size_t firstRecord = 16, secondRecord = 16 + 8 + 12;
  struct Case {
    const char* what;
    Bytes file;
    const char* fault;  // a part of the message
  };
  std::vector<Case> cases;
  {
    Bytes b = good;
    // The offset becomes 135 - 39 = 96, and 96 + 40 = 136 is one more than the file has.
    PutBig(b, secondRecord, static_cast<std::uint32_t>(good.size() - 39));  // 1 byte too far
    cases.push_back({"entry beyond the end", b, "entry 2 'skin_b.tga' (offset"});
  }
  {
    Bytes b = good;
    // In 32 bits 95 + 0xFFFFFFF0 comes to 79, which would pass as inside the file; the sum has to
    // be made in a wider type or avoided.
    PutBig(b, secondRecord + 4, 0xFFFFFFF0u);  // offset + size wraps 32 bits
    cases.push_back({"size that wraps", b, "reaches beyond the end of the file"});
  }
  {
    Bytes b = good;
    // 55 + 39 = 94 is the last byte of the first entry, the smallest overlap there can be.
    PutBig(b, secondRecord, GetBig(good, firstRecord) + 39);  // shares a byte with model_a.fce
    cases.push_back(
        {"overlapping entries", b, "entry 1 'model_a.fce' and entry 2 'skin_b.tga' overlap"});
  }
  {
    Bytes b = good;
    PutBig(b, firstRecord, 20);  // data inside the directory
    cases.push_back({"entry inside the directory", b, "overlaps the directory"});
  }
  {
    Bytes b = good;
    b[secondRecord + 8 + 10] = 'x';  // skin_b.tga's NUL; the name runs into the data
    cases.push_back({"name without its NUL", b, "the name of entry 2 has no NUL"});
  }
  {
    Bytes b = good;
    // 135 records cannot fit in 135 bytes, as each needs 8 bytes before its name.
    PutBig(b, 8, static_cast<std::uint32_t>(good.size()));
    cases.push_back({"count that does not fit", b, "the entry count"});
  }
  {
    Bytes b = good;
    PutBig(b, 8, 3);  // the third record would be read from model_a.fce's data
    cases.push_back({"count larger than the directory", b, "entry 3"});
  }
  {
    Bytes b = good;
    PutBig(b, 4, static_cast<std::uint32_t>(good.size() + 1));
    cases.push_back({"total size that does not match", b, "does not match the file's size"});
  }
  {
    Bytes b(good.begin(), good.begin() + secondRecord + 3);  // cut in the second record
    // The total is mended to 39 so that the size check is not what refuses the file. Entry 1's
    // offset of 55 now lies past the end as well, yet the message must name the directory.
    PutBig(b, 4, static_cast<std::uint32_t>(b.size()));
    cases.push_back({"truncated directory", b, "the directory is cut short at entry 2"});
  }
  {
    // Leaves 4 of the 10 characters of the second name: its numbers are whole, but the name runs
    // to the end of the file.
    Bytes b(good.begin(), good.begin() + secondRecord + 12);  // cut in the second name
    PutBig(b, 4, static_cast<std::uint32_t>(b.size()));
    cases.push_back({"truncated name", b, "cut short in the name of entry 2"});
  }
  {
    Bytes b = good;
    b[3] = 'G';
    cases.push_back({"no mark", b, "BIGF"});
  }
  cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 10), "header"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArchiveListing listing;
    // A leftover entry shows that a refusal clears the listing, so a caller cannot go on with old
    // entries.
    listing.entries.push_back({"stale", 1, 1});
    std::string fault;
    EXPECT_FALSE(ListArchive(c.file.data(), c.file.size(), listing, fault));
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    EXPECT_TRUE(listing.entries.empty());
  }
}

TEST(ArchiveReader, RefusesEveryTruncatedPrefixOfAGoodArchive) {
  const Bytes good = Canonical(SampleEntries());
  for (std::size_t n = 0; n < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + n);
    ArchiveListing listing;
    std::string fault;
    EXPECT_FALSE(ListArchive(cut.data(), cut.size(), listing, fault)) << n;
    EXPECT_FALSE(fault.empty()) << n;
    // With the total size mended the cut is still found: in the directory or in the data.
    if (n >= 16) {
      // Below 16 bytes the header itself is cut, so mending its total would prove nothing. From
      // there on some entry always loses a byte: at n = 438 the last one, at 432 with 7 bytes, is
      // one short.
      PutBig(cut, 4, static_cast<std::uint32_t>(n));
      EXPECT_FALSE(ListArchive(cut.data(), cut.size(), listing, fault)) << n;
    }
  }
}

}  // namespace
}  // namespace vornelle
