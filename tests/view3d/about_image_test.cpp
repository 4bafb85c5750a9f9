// The about picture: its file layout, its placement and its one-time normalisation.
#include <fstream>
#include <iterator>

#include "view_fixture.h"

namespace vornelle::testing {
namespace {

// The low byte comes first, as TGA stores its 16-bit fields. The shift binds tighter than the or,
// so bytes 0x90 0x01 give 0x90 | 0x100 = 400.
int Get16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

TEST(AboutImageTest, FileLayout) {
  const std::vector<std::uint8_t> tga = MakeAboutImage();
  // 18 header bytes, 256 palette entries of 3 bytes (768), 400 * 300 = 120000 index bytes and a
  // 26-byte footer. The palette thus starts at 18, the pixels at 786 and the footer at 120786.
  ASSERT_EQ(tga.size(), 120812u);
  EXPECT_EQ(tga[0], 0);
  EXPECT_EQ(tga[1], 1);
  EXPECT_EQ(tga[2], 1);
  EXPECT_EQ(Get16(tga, 3), 0);
  EXPECT_EQ(Get16(tga, 5), 256);
  EXPECT_EQ(tga[7], 24);
  EXPECT_EQ(Get16(tga, 8), 0);
  EXPECT_EQ(Get16(tga, 10), 0);
  EXPECT_EQ(Get16(tga, 12), 400);
  EXPECT_EQ(Get16(tga, 14), 300);
  EXPECT_EQ(tga[16], 8);
  EXPECT_EQ(tga[17], 0x08);
  for (int i = 120786; i < 120794; ++i) EXPECT_EQ(tga[i], 0) << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tga[120794]), 17), "TRUEVISION-XFILE.");
  EXPECT_EQ(tga[120811], 0);
  // A real picture: many colours in use, the bottom (stored first) differs from the top.
  std::vector<int> used(256, 0);
  for (int i = 786; i < 120786; ++i) used[tga[i]]++;
  int colours = 0;
  for (int n : used) colours += n > 0;
  EXPECT_GT(colours, 50);
}

TEST(AboutImageTest, CommittedResourceIsWhatTheGeneratorDraws) {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/resources/about.tga", std::ios::binary);
  ASSERT_TRUE(in.good());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  EXPECT_EQ(file, MakeAboutImage());
}

// The frame pixel that picture pixel (c, r), counted from the top, must become.
std::uint32_t Expected(const std::vector<std::uint8_t>& tga, int c, int r) {
  // Row 0 of the picture starts at 786 + 299 * 400 = 120386 and row 299 at 786.
  const int index = tga[786 + (299 - r) * 400 + c];  // stored bottom row first
  // Palette entries are stored blue, green, red, while a frame pixel has red in bits 16 to 23.
  const std::uint8_t* e = &tga[18 + 3 * index];
  return static_cast<std::uint32_t>(e[2]) << 16 | e[1] << 8 | e[0];
}

TEST(AboutImageTest, PlacementAndSecondCall) {
  const std::vector<std::uint8_t> tga = MakeAboutImage();
  struct Case {
    // x0 and y0 are the centring offsets, rounded down and not below 0: 403x305 gives 3 / 2 = 1
    // and 5 / 2 = 2. In the 300x200 view the picture starts at the corner and is cut off at the
    // right and bottom.
    int w, h, x0, y0;
  } cases[] = {
      {800, 600, 200, 150}, {400, 300, 0, 0}, {401, 301, 0, 0}, {300, 200, 0, 0}, {403, 305, 1, 2}};
  for (const Case& c : cases) {
    auto view = MakeView(c.w, c.h);
    FillCanary(*view);
    DrawAboutImage(*view, 1);
    EXPECT_EQ(TouchedOutsideView(*view), 0);
    const auto first = view->Buffers.Frame.Pixels;
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int col = x - c.x0, row = y - c.y0;
        const bool inPicture = col >= 0 && row >= 0 && col < 400 && row < 300;
        const std::uint32_t expected = inPicture ? Expected(tga, col, row) : kGreyViewColor;
        wrong += Pixel(*view, x, y) != expected;
      }
    EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
    // Bit 0x20 marks rows stored top first. The first draw turns the stored picture and sets the
    // bit, which is how a later draw can tell that the work is done.
    EXPECT_EQ(view->AboutImage[17] & 0x20, 0x20);
    DrawAboutImage(*view, 1);  // no second flip
    EXPECT_EQ(view->Buffers.Frame.Pixels, first);
    DrawAboutImage(*view, 0);
    EXPECT_EQ(Pixel(*view, c.x0 + 10, c.y0 + 10), kGreyViewColor);
  }
}

TEST(AboutImageTest, MirroredAndTopDownPicturesAreNormalised) {
  auto view = MakeView(400, 300);
  const std::vector<std::uint8_t> original = MakeAboutImage();
  DrawAboutImage(*view, 1);
  const auto reference = view->Buffers.Frame.Pixels;
  // The same picture stored top to bottom and right to left draws identically.
  std::vector<std::uint8_t> turned = original;
  for (int r = 0; r < 300; ++r)
    for (int c = 0; c < 400; ++c)
      turned[786 + r * 400 + c] = original[786 + (299 - r) * 400 + (399 - c)];
  // Bit 0x10 means right to left and 0x20 top to bottom. Normalising must mirror the rows, clear
  // 0x10 and leave the row order alone.
  turned[17] = 0x08 | 0x10 | 0x20;
  view->AboutImage = turned;
  DrawAboutImage(*view, 1);
  EXPECT_EQ(view->Buffers.Frame.Pixels, reference);
  EXPECT_EQ(view->AboutImage[17], 0x08 | 0x20);
}

TEST(AboutImageTest, ABrokenStoredPictureIsNotDrawn) {
  auto view = MakeView(500, 400);
  std::vector<std::uint8_t> tga = MakeAboutImage();
  // Drawing 300 such rows would need 9830100 index bytes, but only 120000 are stored.
  tga[12] = 0xFF, tga[13] = 0x7F;  // width 32767: pixels beyond the stored bytes
  view->AboutImage = tga;
  DrawAboutImage(*view, 1);
  EXPECT_EQ(Pixel(*view, 250, 200), kGreyViewColor);
  // Ten bytes do not even hold the 18-byte header, so the size fields at 12 and 14 cannot be read.
  view->AboutImage.resize(10);
  DrawAboutImage(*view, 1);
  EXPECT_EQ(Pixel(*view, 250, 200), kGreyViewColor);
}

}  // namespace
}  // namespace vornelle::testing
