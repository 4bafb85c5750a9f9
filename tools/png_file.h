// PNG bytes and files for the picture generators in tools/ (make_headers, make_resources).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vornelle::tools {

// Encodes w x h pixels, 0xAARRGGBB row by row from the top (px holds w * h of them), as an
// 8-bit RGB picture, or RGBA when alpha is set; without alpha the top byte is ignored.
// Returns the PNG bytes, or none when libpng fails.
inline std::vector<std::uint8_t> EncodePng(int w, int h, const std::vector<std::uint32_t>& px,
                                           bool alpha) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    std::size_t k = 0;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = px[static_cast<std::size_t>(y) * w + x];
      row[k++] = (p >> 16) & 0xFF;
      row[k++] = (p >> 8) & 0xFF;
      row[k++] = p & 0xFF;
      if (alpha) row[k++] = static_cast<std::uint8_t>((p >> 24) & 0xFF);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Writes the bytes to path, replacing the file. True only when every byte was written and
// the file closed without error.
inline bool WriteFile(const std::string& path, const void* bytes, std::size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

}  // namespace vornelle::tools
