// The one PNG codec of both systems: what it writes it reads back texel for texel, and broken
// or oversized files are refused with a reason before anything large is allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scene/image_codec.h"

namespace vornelle {
namespace {

// Byte i is (i * 37 + i / 7) mod 256, so byte 7 is 259 + 1 = 260, stored as 4. Neighbouring bytes
// differ, which makes a shifted row or swapped channel show up.
std::vector<std::uint8_t> Texels(int w, int h, int channels) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * channels));
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
  return px;
}

TEST(PngCodec, WhatItWritesItReadsBackTexelForTexel) {
  for (int channels : {3, 4}) {
    // With three channels a row is 37 * 3 = 111 bytes, not a multiple of 4, so row padding mixed
    // into the texels would be noticed.
    const std::vector<std::uint8_t> px = Texels(37, 11, channels);
    const std::vector<std::uint8_t> png = EncodePng(px.data(), 37, 11, channels);
    ASSERT_FALSE(png.empty());
    // The signature takes 8 bytes and the IHDR length and type 8 more; width, height and bit depth
    // fill 16 to 24. Type 2 is RGB, 6 is RGBA.
    EXPECT_EQ(png[25], channels == 3 ? 2 : 6) << "colour type of the header";
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(DecodePngRgba(png.data(), png.size(), 64, image, error)) << error;
    ASSERT_EQ(image.width, 37);
    ASSERT_EQ(image.height, 11);
    for (std::size_t i = 0; i < 37u * 11u; ++i) {
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(image.pixels[4 * i + c], px[i * channels + c]) << i;
      // Three-channel input has no alpha, so the decoder must fill in 255.
      ASSERT_EQ(image.pixels[4 * i + 3], channels == 4 ? px[i * 4 + 3] : 255) << i;
    }
    EXPECT_EQ(EncodePng(px.data(), 37, 11, channels), png) << "the same bytes every time";
  }
  // The null pointer is harmless only if a zero side or a channel count of 2 is refused before any
  // texel is read.
  EXPECT_TRUE(EncodePng(nullptr, 0, 4, 4).empty());
  EXPECT_TRUE(EncodePng(nullptr, 4, 4, 2).empty());
}

TEST(PngCodec, BrokenFilesAreRefusedWithAReason) {
  const std::vector<std::uint8_t> px = Texels(8, 8, 4);
  const std::vector<std::uint8_t> good = EncodePngRgba(px.data(), 8, 8);
  // Patches the big-endian width and height but leaves the IHDR checksum stale, so the size cases
  // expect the size message despite that mismatch.
  auto withSize = [&](std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> b = good;
    for (int k = 0; k < 4; ++k) {
      b[16 + k] = static_cast<std::uint8_t>(w >> (24 - 8 * k));
      b[20 + k] = static_cast<std::uint8_t>(h >> (24 - 8 * k));
    }
    return b;
  };
  std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
  // Signature and IHDR chunk end at byte 33, so 40 bytes stop within the next chunk's 8-byte
  // length and type.
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 40);
  std::vector<std::uint8_t> corrupt = good;
  corrupt[corrupt.size() - 20] ^= 0x5A;  // inside the compressed texels
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* message;
    bool tooLarge;
  };
  const Case cases[] = {
      {"empty", {}, "not a readable PNG", false},
      {"another format", jpeg, "not a readable PNG", false},
      {"cut after the header", truncated, "not a readable PNG", false},
      {"damaged texels", corrupt, "not a readable PNG", false},
      {"no texels", withSize(0, 8), "not a readable PNG", false},
      {"wider than allowed", withSize(65, 8), "larger than 64 x 64", true},
      {"a header claiming 4 billion texels", withSize(0xFFFFFFFF, 0xFFFFFFFF), "larger than", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbaImage image;
    std::string error;
    // Reset for each case, so a flag set by an earlier one cannot carry over.
    bool tooLarge = false;
    EXPECT_FALSE(DecodePngRgba(c.bytes.data(), c.bytes.size(), 64, image, error, &tooLarge));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(tooLarge, c.tooLarge);
    EXPECT_TRUE(image.pixels.empty());
  }
}

}  // namespace
}  // namespace vornelle
