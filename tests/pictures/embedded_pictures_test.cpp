// The pictures compiled into the program: every one the windows ask for is there, decodes, has
// its size, and holds exactly the bytes of its file under resources/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qt/panel_header_data.h"
#include "qt/resource_data.h"
#include "scene/image_codec.h"

namespace vornelle {
namespace {

// Checks pictures linked into the program against the files under resources/ of the source tree.
// ReadResourceFile gives a file's bytes, or an empty vector when it cannot be opened, which is how
// ExpectPicture notices a missing file. The tests walk ids or names, look each one up with
// FindEmbeddedResource or HeaderImagePng, and hand the bytes found to ExpectPicture together with
// the expected dimensions.
std::vector<std::uint8_t> ReadResourceFile(const std::string& relative) {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/resources/" + relative, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

// Checks the embedded bytes against the file and that they decode to width x height.
void ExpectPicture(const std::string& relative, const unsigned char* data, std::size_t size,
                   int width, int height) {
  // Puts the picture's name into every failure below, since the callers run this in loops.
  SCOPED_TRACE(relative);
  const std::vector<std::uint8_t> file = ReadResourceFile(relative);
  ASSERT_FALSE(file.empty()) << "no file resources/" << relative;
  // Must come before std::equal, which is told only where the file ends and reads that many bytes
  // from `data`. A failed ASSERT leaves this helper alone, so the caller's loop goes on to the
  // next picture.
  ASSERT_EQ(size, file.size());
  EXPECT_TRUE(std::equal(file.begin(), file.end(), data));
  RgbaImage image;
  std::string error;
  ASSERT_TRUE(DecodePngRgba(data, size, 1024, image, error)) << error;
  EXPECT_EQ(image.width, width);
  EXPECT_EQ(image.height, height);
}

TEST(EmbeddedPictures, EveryButtonPictureIsInTheProgram) {
  int count = 0;
  for (int id = 1200; id <= 1266; ++id) {
    if (id >= 1226 && id <= 1229) continue;  // no buttons of these ids
    const std::string name = "button_" + std::to_string(id) + ".png";
    const EmbeddedResource* r = FindEmbeddedResource(name.c_str());
    ASSERT_NE(r, nullptr) << name << " is not embedded";
    ExpectPicture("buttons/" + name, r->data, r->size, 32, 32);
    ++count;
  }
  // 1200 to 1266 are 67 ids; less the four skipped ones, 63 remain.
  EXPECT_EQ(count, 63);
}

TEST(EmbeddedPictures, CursorsAndIconAreInTheProgram) {
  for (const char* name : {"cursor_1400.png", "cursor_1401.png"}) {
    const EmbeddedResource* r = FindEmbeddedResource(name);
    ASSERT_NE(r, nullptr) << name << " is not embedded";
    // No cursor size is written down here: the file is decoded for its dimensions, and the
    // embedded copy is held to them.
    const std::vector<std::uint8_t> file = ReadResourceFile(name);
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(DecodePngRgba(file.data(), file.size(), 1024, image, error)) << error;
    ExpectPicture(name, r->data, r->size, image.width, image.height);
  }
  for (int side : {32, 64}) {
    const std::string name = "view3d_icon_" + std::to_string(side) + ".png";
    const EmbeddedResource* r = FindEmbeddedResource(name.c_str());
    ASSERT_NE(r, nullptr) << name << " is not embedded";
    ExpectPicture(name, r->data, r->size, side, side);
  }
}

TEST(EmbeddedPictures, UnknownNamesFindNothing) {
  // An id from the gap, a name without its extension and an empty name: a lookup needs the full,
  // exact file name.
  EXPECT_EQ(FindEmbeddedResource("button_1226.png"), nullptr);
  EXPECT_EQ(FindEmbeddedResource("button_1200"), nullptr);
  EXPECT_EQ(FindEmbeddedResource(""), nullptr);
}

TEST(EmbeddedPictures, EveryPanelHeaderIsInTheProgram) {
  for (int id = 1300; id <= 1308; ++id) {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(HeaderImagePng(id, &data, &size)) << id;
    const std::string name = "header_" + std::to_string(id) + ".png";
    const std::vector<std::uint8_t> file = ReadResourceFile(name);
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(DecodePngRgba(file.data(), file.size(), 1024, image, error)) << name << error;
    EXPECT_GT(image.width, 0);
    ExpectPicture(name, data, size, image.width, image.height);
  }
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  // The ids just outside 1300 to 1308, one on each side, must be refused.
  EXPECT_FALSE(HeaderImagePng(1299, &data, &size));
  EXPECT_FALSE(HeaderImagePng(1309, &data, &size));
}

}  // namespace
}  // namespace vornelle
