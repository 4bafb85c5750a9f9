// Car archives for the tests: packing entries, listing an archive, reading an entry back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"

namespace vornelle::test {

// The archive of `entries` (name, bytes) in that order, in the canonical layout.
inline std::vector<std::uint8_t> Pack(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
  std::vector<ArchiveBlock> blocks;
  for (const auto& [name, data] : entries) blocks.push_back({name, data.data(), data.size()});
  std::vector<std::uint8_t> out;
  std::string fault;
  EXPECT_TRUE(WriteArchive(blocks, out, fault)) << fault;
  return out;
}

// The archive's listing; a fault fails the test.
inline ArchiveListing List(const std::vector<std::uint8_t>& bytes) {
  ArchiveListing listing;
  std::string fault;
  EXPECT_TRUE(ListArchive(bytes.data(), bytes.size(), listing, fault)) << fault;
  return listing;
}

// The bytes of entry `i` of the listing.
inline std::vector<std::uint8_t> Entry(const std::vector<std::uint8_t>& archive,
                                       const ArchiveListing& listing, std::size_t i) {
  const ArchiveEntry& e = listing.entries.at(i);
  return std::vector<std::uint8_t>(
      archive.begin() + static_cast<std::ptrdiff_t>(e.offset),
      archive.begin() + static_cast<std::ptrdiff_t>(e.offset + e.size));
}

}  // namespace vornelle::test
