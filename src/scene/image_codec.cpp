// The 32-bit TGA the editor reads beside a car. PNG and resizing are in stb_library.cpp.
#include "scene/image_codec.h"

#include "model/texture.h"

namespace vornelle {

std::vector<std::uint8_t> EncodeTga32(const std::uint32_t* texels, int side) {
  std::vector<std::uint8_t> out(kTgaHeaderSize + static_cast<std::size_t>(side) * side * 4, 0);
  out[2] = 2;  // uncompressed true-colour
  out[12] = static_cast<std::uint8_t>(side);
  out[13] = static_cast<std::uint8_t>(side >> 8);
  out[14] = static_cast<std::uint8_t>(side);
  out[15] = static_cast<std::uint8_t>(side >> 8);
  out[16] = 32;
  out[17] = 8;  // rows from the bottom, as the game's own files: 8 alpha bits, no origin bit
  std::uint8_t* p = out.data() + kTgaHeaderSize;
  const std::size_t n = static_cast<std::size_t>(side);
  for (std::size_t row = n; row-- > 0;) {
    for (std::size_t x = 0; x < n; ++x) {
      const std::uint32_t t = texels[row * n + x];  // 0xAARRGGBB: the file's B, G, R, A
      *p++ = static_cast<std::uint8_t>(t);
      *p++ = static_cast<std::uint8_t>(t >> 8);
      *p++ = static_cast<std::uint8_t>(t >> 16);
      *p++ = static_cast<std::uint8_t>(t >> 24);
    }
  }
  return out;
}

}  // namespace vornelle
