// vornelle-cli render --background, run as a program; the PNG read back through our decoder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/image_codec.h"

namespace {

const std::string kSample = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce";

int RunRender(const std::string& arguments) {
  const int status =
      std::system((std::string(VORNELLE_CLI) + " render " + arguments + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
}

// The top-left pixel of a PNG as 0xRRGGBB, and how many pixels are exactly `rgb`.
unsigned CornerAndCount(const std::string& path, unsigned rgb, int& count) {
  const std::vector<unsigned char> png = ReadFile(path);
  vornelle::RgbaImage image;
  std::string error;
  if (!vornelle::DecodePngRgba(png.data(), png.size(), 4096, image, error)) return 0xFFFFFFFFu;
  const std::vector<unsigned char>& pixels = image.pixels;
  count = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    count += (unsigned(pixels[i]) << 16 | unsigned(pixels[i + 1]) << 8 | pixels[i + 2]) == rgb;
  return unsigned(pixels[0]) << 16 | unsigned(pixels[1]) << 8 | pixels[2];
}

TEST(CliRenderTest, TheBackgroundIsBlackGreyOrWhite) {
  const std::string out = ::testing::TempDir() + "vornelle_render_background.png";
  const struct {
    const char* name;
    unsigned rgb;
  } cases[] = {{"black", 0x000000}, {"grey", 0x808080}, {"white", 0xFFFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunRender(kSample + " " + out + " --size 200x150 --background " + c.name), 0);
    int count = 0;
    EXPECT_EQ(CornerAndCount(out, c.rgb, count), c.rgb);
    EXPECT_GT(count, 200 * 150 / 4);  // the background around the car
    EXPECT_LT(count, 200 * 150);      // and the car on it
  }
  EXPECT_EQ(RunRender(kSample + " " + out + " --background blue"), 2);
}

}  // namespace
