// Pictures: PNG (stb_image and stb_image_write, the same bytes on every system), resizing
// (stb_image_resize), TGA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vornelle {

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // red, green, blue, alpha per texel, rows from the top
};

// PNG bytes of `width` x `height` pixels of 3 (RGB) or 4 (RGBA) bytes, rows from the top;
// empty when it cannot be encoded.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* pixels, int width, int height,
                                    int channels);
// The same for RGBA texels.
std::vector<std::uint8_t> EncodePngRgba(const std::uint8_t* rgba, int width, int height);
// Decodes any PNG into RGBA. A picture wider or higher than maxSide is refused from its
// header, before anything is allocated for its texels (and *tooLarge set). False with
// `error` set.
bool DecodePngRgba(const std::uint8_t* bytes, std::size_t size, int maxSide, RgbaImage& result,
                   std::string& error, bool* tooLarge = nullptr);
// Resamples `source` to width x height, each channel filtered on its own.
bool ResizeRgba(const RgbaImage& source, int width, int height, RgbaImage& result);
// A 32-bit uncompressed TGA of side x side texels (0xAARRGGBB, rows from the top), stored
// bottom to top (descriptor 0x08: 8 alpha bits, no origin bit), as the game's textures are.
std::vector<std::uint8_t> EncodeTga32(const std::uint32_t* texels, int side);

}  // namespace vornelle
