// TGA textures: accepted formats, orientation bits, enlargement, errors.
#include "model/texture.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "samples/sample_car.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

// A TGA image whose texel (x, y) in stored order is texel(x, y) as 0xAARRGGBB.
std::vector<std::uint8_t> Tga(int width, int height, std::uint8_t descriptor,
                              const std::function<std::uint32_t(int, int)>& texel,
                              std::uint8_t type = 2, std::uint8_t depth = 32) {
  // Zeroed header: unless a caller changes them, there is no image ID and no colour map, so the
  // pixels start at byte 18.
  std::vector<std::uint8_t> file(18, 0);
  file[0] = 0;
  file[2] = type;
  // Sizes are 16-bit, low byte first: 512 becomes 0x00, 0x02.
  file[12] = static_cast<std::uint8_t>(width & 0xFF);
  file[13] = static_cast<std::uint8_t>(width >> 8);
  file[14] = static_cast<std::uint8_t>(height & 0xFF);
  file[15] = static_cast<std::uint8_t>(height >> 8);
  file[16] = depth;
  file[17] = descriptor;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t t = texel(x, y);
      // Low byte first, so 0xAARRGGBB is stored as blue, green, red, alpha. Four bytes are written
      // whatever `depth` says; a header claiming 24 bits still has 32-bit pixels behind it.
      for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(t >> (8 * i)));
    }
  return file;
}

// What one ReadTexture call leaves behind, kept together so that a test can look at it after the
// file object is gone.
struct Loaded {
  bool ok = false;
  CarModel model;
  RecordingMessages messages;
  bool closed = false;
};

std::unique_ptr<Loaded> Read(std::vector<std::uint8_t> bytes) {
  auto result = std::make_unique<Loaded>();
  MemoryFile file(result->messages, std::move(bytes));
  result->ok = ReadTexture(result->model, result->messages, file);
  // Copied now because `file` ends with this function.
  result->closed = file.closed();
  return result;
}

// Reads the first copy for y below kTextureSize; larger y runs on into the second, so y = 1 +
// kTextureSize is row 1 of that copy. There is no bounds check, so assert a successful read first.
std::uint32_t At(const CarModel& m, int x, int y) {
  return m.TexturePixels[static_cast<std::size_t>(y) * kTextureSize + x];
}

TEST(ReadTexture, A512ImageStoredTopToBottomIsCopiedIntoBothCopies) {
  // The column goes into the alpha byte, modulo 251 so that it fits, and the row into the low 16
  // bits; swapped axes or a changed alpha would show.
  auto r = Read(Tga(512, 512, 0x28, [](int x, int y) { return 0x01000000u * (x % 251) + y; }));
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->model.TextureLoaded);
  EXPECT_TRUE(r->closed);
  ASSERT_EQ(r->model.TexturePixels.size(), 2 * kTexelsPerCopy);
  EXPECT_EQ(At(r->model, 3, 7), 0x03000007u);  // alpha byte kept as read
  // 511 % 251 is 9 and 511 is 0x1FF, so the last texel is 0x090001FF.
  EXPECT_EQ(At(r->model, 511, 511), 0x01000000u * (511 % 251) + 511);
  EXPECT_TRUE(std::equal(r->model.TexturePixels.begin(),
                         r->model.TexturePixels.begin() + kTexelsPerCopy,
                         r->model.TexturePixels.begin() + kTexelsPerCopy));
}

TEST(ReadTexture, BottomToTopRowsAreTurnedUprightAndRightToLeftTexelsReversed) {
  // x stays below 1000, so each value names one stored position: 502506 is column 506 of row 502.
  const auto texel = [](int x, int y) { return static_cast<std::uint32_t>(y * 1000 + x); };
  struct Case {
    std::uint8_t descriptor;
    // Bit 0x20 of the descriptor means rows stored top to bottom, bit 0x10 texels stored right to
    // left. With 0x18 the upright corner (0, 0) therefore comes from stored (511, 511).
    int storedXOfColumn0, storedYOfRow0;
  } cases[] = {{0x28, 0, 0}, {0x08, 0, 511}, {0x38, 511, 0}, {0x18, 511, 511}};
  for (const Case& c : cases) {
    auto r = Read(Tga(512, 512, c.descriptor, texel));
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(At(r->model, 0, 0), texel(c.storedXOfColumn0, c.storedYOfRow0)) << int(c.descriptor);
    // A nonzero corner marks a reversed axis. For 0x18, texel (5, 9) comes from stored (506, 502).
    EXPECT_EQ(At(r->model, 5, 9),
              texel(c.storedXOfColumn0 ? 511 - 5 : 5, c.storedYOfRow0 ? 511 - 9 : 9))
        << int(c.descriptor);
  }
}

TEST(ReadTexture, A256ImageIsEnlargedByHalvesRowByRow) {
  // Row y is all one colour c(y); every byte differs from row to row.
  const auto colour = [](int y) {
    return static_cast<std::uint32_t>((y * 3) & 0xFF) << 24 |
           static_cast<std::uint32_t>(255 - y) << 16 | static_cast<std::uint32_t>(y) << 8 |
           static_cast<std::uint32_t>((y * 7) & 0xFF);
  };
  auto r = Read(Tga(256, 256, 0x28, [&](int, int y) { return colour(y); }));
  ASSERT_TRUE(r->ok);
  // Averages each byte by itself, rounding down, so nothing carries into the next channel. Rows 0
  // and 1 are 0x00FF0000 and 0x03FE0107; their half is 0x01FE0003.
  auto half = [](std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) out |= ((((a >> s) & 0xFF) + ((b >> s) & 0xFF)) / 2) << s;
    return out;
  };
  // Source row y lands on row 2y, and the mean of y and y + 1 on the row after it. 254 is the last
  // row that has a successor.
  for (int y : {0, 1, 100, 254}) {
    for (int x : {0, 1, 300, 511}) {
      EXPECT_EQ(At(r->model, x, 2 * y), colour(y)) << x << "," << y;
      EXPECT_EQ(At(r->model, x, 2 * y + 1), half(colour(y), colour(y + 1))) << x << "," << y;
    }
  }
  // Source row 255 has no row below it, so it fills both 510 and 511.
  EXPECT_EQ(At(r->model, 17, 510), colour(255));
  EXPECT_EQ(At(r->model, 17, 511), colour(255));
  EXPECT_EQ(At(r->model, 17, 1 + kTextureSize), At(r->model, 17, 1));  // source copy
}

TEST(ReadTexture, ByteValues255And0SideBySideEnlargeTo127BetweenThem) {
  auto r = Read(Tga(256, 256, 0x28, [](int x, int) { return x % 2 ? 0x00000000u : 0xFFFFFFFFu; }));
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(At(r->model, 0, 0), 0xFFFFFFFFu);
  // (255 + 0) / 2 rounds down to 127, which is 0x7F in all four bytes.
  EXPECT_EQ(At(r->model, 1, 0), 0x7F7F7F7Fu);
  EXPECT_EQ(At(r->model, 2, 0), 0x00000000u);
  EXPECT_EQ(At(r->model, 3, 0), 0x7F7F7F7Fu);
  // The last source texel is repeated, not averaged with anything.
  EXPECT_EQ(At(r->model, 510, 0), 0x00000000u);
  // Source column 255 is odd and so zero. Wrapping round to column 0 would give 0x7F7F7F7F here.
  EXPECT_EQ(At(r->model, 511, 0), 0x00000000u);
  EXPECT_EQ(At(r->model, 1, 1), 0x7F7F7F7Fu);
}

TEST(ReadTexture, A256ImageIsFlippedBeforeItIsEnlarged) {
  auto r = Read(
      Tga(256, 256, 0x18, [](int x, int y) { return static_cast<std::uint32_t>(x + 256 * y); }));
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(At(r->model, 0, 0), 255u + 256u * 255u);
  // Even coordinates take a source texel unaveraged: (2, 2) is upright source (1, 1), which 0x18
  // stores at (254, 254).
  EXPECT_EQ(At(r->model, 2, 2), 254u + 256u * 254u);
}

struct FormatCase {
  const char* name;
  std::vector<std::uint8_t> file;
  const char* message;  // "" for none
};

class BadTexture : public testing::TestWithParam<FormatCase> {};

TEST_P(BadTexture, IsRefusedAndLeavesNoTexture) {
  const FormatCase& c = GetParam();
  auto result = std::make_unique<Loaded>();
  // Starts with a texture in place, so the empty state checked below has to come from the refusal
  // itself.
  result->model.TexturePixels.assign(2 * kTexelsPerCopy, 9u);
  result->model.TextureLoaded = true;
  MemoryFile file(result->messages, c.file);
  EXPECT_FALSE(ReadTexture(result->model, result->messages, file));
  EXPECT_TRUE(file.closed());
  EXPECT_FALSE(result->model.TextureLoaded);
  EXPECT_TRUE(result->model.TexturePixels.empty());
  // The whole list is compared: exactly one box, with the "Error: " prefix.
  if (*c.message)
    EXPECT_EQ(result->messages.shown, std::vector<std::string>{std::string("Error: ") + c.message});
  else
    EXPECT_TRUE(result->messages.shown.empty());
}

// The refusals below turn on header fields and lengths, so the pixel values do not matter.
const auto kBlack = [](int, int) { return 0u; };

// The same image with an image-ID field of `id` bytes and a colour map of `entries` entries
// of `bits` bits between the header and the pixels; the last `cut` bytes are dropped.
std::vector<std::uint8_t> WithFields(std::vector<std::uint8_t> f, int id, int entries, int bits,
                                     std::size_t cut = 0) {
  f[0] = static_cast<std::uint8_t>(id);
  f[1] = entries > 0 ? 1 : 0;
  f[3] = 7;  // first entry index: never looked at
  f[5] = static_cast<std::uint8_t>(entries & 0xFF);
  f[6] = static_cast<std::uint8_t>(entries >> 8);
  f[7] = static_cast<std::uint8_t>(bits);
  // An entry takes whole bytes: 15 bits round up to 2, so one ID byte and two such entries make 5
  // bytes. The 0xEE filler would shift the picture if it were read as pixels.
  std::vector<std::uint8_t> fields(static_cast<std::size_t>(id) + entries * ((bits + 7) / 8), 0xEE);
  // The fields go straight after the 18-byte header, ID first and then the map.
  f.insert(f.begin() + 18, fields.begin(), fields.end());
  f.resize(f.size() - cut);
  return f;
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> f, std::size_t n) {
  // `n` must not exceed the present size, since resize would otherwise lengthen the file with
  // zeros.
  f.resize(n);
  return f;
}

// The short files sit right at their limits: ShortPixels lacks one texel of 65536, and ShortHeader
// has 17 of the 18 header bytes. IdFieldLeavesThePixelsShort is as long as a complete plain image,
// but its ID field takes one byte, leaving 262143 of the 262144 pixel bytes. The NotSquare case
// also shows that the shape is reported with its own number, apart from the wrong sizes.
INSTANTIATE_TEST_SUITE_P(
    Formats, BadTexture,
    testing::Values(
        FormatCase{"RunLength", Tga(512, 512, 0x28, kBlack, 10), "Texture format error (1)!"},
        FormatCase{"Depth24", Tga(256, 256, 0x20, kBlack, 2, 24), "Texture format error (1)!"},
        FormatCase{"NotSquare", Tga(512, 256, 0x28, kBlack), "Texture format error (2)!"},
        FormatCase{"Size128", Tga(128, 128, 0x28, kBlack), "Texture format error (3)!"},
        FormatCase{"Size1024", Tga(1024, 1024, 0x28, kBlack), "Texture format error (3)!"},
        FormatCase{"ShortPixels", Truncated(Tga(256, 256, 0x28, kBlack), 18 + 4 * 65535),
                   "Texture file is too short!"},
        FormatCase{"ShortHeader", std::vector<std::uint8_t>(17, 2), "Texture file is too short!"},
        FormatCase{"Empty", {}, "Texture file is too short!"},
        FormatCase{"IdFieldLeavesThePixelsShort",
                   WithFields(Tga(256, 256, 0x28, kBlack), 1, 0, 0, 1),
                   "Texture file is too short!"}),
    [](const testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

TEST(ReadTexture, TheImageIdFieldAndAColourMapOfATrueColourImageAreSkipped) {
  const auto texel = [](int x, int y) {
    return static_cast<std::uint32_t>(x * 7 + y * 131) | 0xFF000000u;
  };
  const auto plain = Read(Tga(512, 512, 0x28, texel));
  ASSERT_TRUE(plain->ok);
  // An ID alone, a map alone, both together with the largest ID a byte can hold (255 + 256 x 4 =
  // 1279 bytes to skip), and entries whose bits do not fill their bytes.
  for (const auto& [id, entries, bits] : {std::tuple{5, 0, 0}, std::tuple{0, 3, 24},
                                          std::tuple{255, 256, 32}, std::tuple{1, 2, 15}}) {
    SCOPED_TRACE(testing::Message() << id << " " << entries << " " << bits);
    auto r = Read(WithFields(Tga(512, 512, 0x28, texel), id, entries, bits));
    ASSERT_TRUE(r->ok);
    EXPECT_TRUE(r->messages.shown.empty());
    // Compares both copies in full with the plain image, so an offset wrong by even one byte
    // fails.
    EXPECT_EQ(r->model.TexturePixels, plain->model.TexturePixels);
  }
}

TEST(ReadTexture, TheSampleTextureCarriesEveryAlphaClassAndHoles) {
  const auto bytes = test::ReadRepoFile("samples/demo00.tga");
  EXPECT_EQ(bytes, BuildSampleTexture());  // the committed file is the generator's output
  auto r = Read(bytes);
  ASSERT_TRUE(r->ok);
  int classes[6] = {};  // tables 0..3, fixed, hole
  // The first copy is enough, as the read fills both alike.
  for (std::size_t i = 0; i < kTexelsPerCopy; ++i) {
    const std::uint32_t a = r->model.TexturePixels[i] >> 24;
    // The order of the tests matters: 192 to 240 is taken out before the test for 128, which then
    // sees 128 to 191 (class 1) and 241 to 255 (class 4, fixed). So 150 counts as 1 and 250 as 4;
    // 1 to 15 also end in class 4.
    if (a == 0)
      ++classes[5];
    else if (a >= 192 && a <= 240)
      ++classes[0];
    else if (a >= 128)
      ++classes[a <= 191 ? 1 : 4];
    else if (a >= 64)
      ++classes[2];
    else if (a >= 16)
      ++classes[3];
    else
      ++classes[4];
  }
  for (int c = 0; c < 6; ++c) EXPECT_GT(classes[c], 1000) << c;
}

}  // namespace
}  // namespace vornelle
