// The texture's pictures: PNG through libpng, resizing through stb_image_resize, and the
// 32-bit TGA the editor reads beside a car.
#include "scene/image_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
// Must come before the include: the library's internal checks then compile to nothing, so a broken
// precondition won't stop the program there.
#define STBIR_ASSERT(x) ((void)0)
#include <stb/stb_image_resize.h>

#include "model/texture.h"

namespace vornelle {

// Encodes in two passes: the first call has no buffer and only reports the size needed, the second
// writes into a buffer of that size. The rows must be packed, width * 4 bytes each. An empty
// vector means failure.
std::vector<std::uint8_t> EncodePngRgba(const std::uint8_t* rgba, int width, int height) {
  std::vector<std::uint8_t> out;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba, width * 4, nullptr)) return {};
  out.resize(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba, width * 4, nullptr)) return {};
  // The second call sets size to the bytes actually written, so this drops any unused tail.
  out.resize(size);
  return out;
}

// Reads the header first, so the size limit is checked before any pixel memory is allocated. Go by
// the return value: a late failure leaves the new width and height in result.
bool DecodePngRgba(const std::uint8_t* bytes, std::size_t size, int maxSide, RgbaImage& result,
                   std::string& error, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, size)) {
    error = std::string("The texture is not a readable PNG image (") + image.message + ").";
    return false;
  }
  // From here until the read finishes, libpng holds state for the image, so each early exit has to
  // free it.
  if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(maxSide) ||
      image.height > static_cast<png_uint_32>(maxSide)) {
    png_image_free(&image);
    if (tooLarge) *tooLarge = true;
    error = "The texture is larger than " + std::to_string(maxSide) + " x " +
            std::to_string(maxSide) + " texels.";
    return false;
  }
  // Set after the header read, which fills in the file's own format; libpng then converts grey or
  // palette images to four bytes per texel.
  image.format = PNG_FORMAT_RGBA;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  try {
    result.pixels.assign(static_cast<std::size_t>(result.width) * result.height * 4, 0);
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    error = "Out of memory!";
    return false;
  }
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
    error = std::string("The texture is not a readable PNG image (") + image.message + ").";
    png_image_free(&image);
    result.pixels.clear();
    return false;
  }
  return true;
}

// The source and result must be separate objects, since result is overwritten before source is
// read.
bool ResizeRgba(const RgbaImage& source, int width, int height, RgbaImage& result) {
  result.width = width;
  result.height = height;
  result.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  if (source.width == width && source.height == height) {
    result.pixels = source.pixels;
    return true;
  }
  // The alpha byte marks colour classes rather than coverage, so every channel is filtered
  // on its own (no alpha weighting).
  return stbir_resize_uint8(source.pixels.data(), source.width, source.height, 0,
                            result.pixels.data(), width, height, 0, 4) != 0;
}

std::vector<std::uint8_t> EncodeTga32(const std::uint32_t* texels, int side) {
  std::vector<std::uint8_t> out(kTgaHeaderSize + static_cast<std::size_t>(side) * side * 4, 0);
  out[2] = 2;  // uncompressed true-colour
  // Width and height are stored low byte first: a side of 512 (0x0200) gives 0, then 2. A side
  // above 65535 doesn't fit.
  out[12] = static_cast<std::uint8_t>(side);
  out[13] = static_cast<std::uint8_t>(side >> 8);
  out[14] = static_cast<std::uint8_t>(side);
  out[15] = static_cast<std::uint8_t>(side >> 8);
  out[16] = 32;
  out[17] = kTgaTopToBottom | 8;  // rows from the top, 8 alpha bits
  std::uint8_t* p = out.data() + kTgaHeaderSize;
  // Shifting keeps the byte order independent of the machine: 0x80FF4020 is written as 20 40 FF
  // 80.
  for (std::size_t i = 0; i < static_cast<std::size_t>(side) * side; ++i) {
    const std::uint32_t t = texels[i];  // 0xAARRGGBB: the file's blue, green, red, alpha
    *p++ = static_cast<std::uint8_t>(t);
    *p++ = static_cast<std::uint8_t>(t >> 8);
    *p++ = static_cast<std::uint8_t>(t >> 16);
    *p++ = static_cast<std::uint8_t>(t >> 24);
  }
  return out;
}

}  // namespace vornelle
