// Hostile PNG files (a whole car's texture): refused with a reason, or decoded into exactly
// width x height RGBA texels within the side limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scene/image_codec.h"

using namespace vornelle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int kSide = 1024;
  RgbaImage image;
  std::string error;
  bool tooLarge = false;
  const bool ok = DecodePngRgba(data, size, kSide, image, error, &tooLarge);
  if (ok) {
    if (image.width < 1 || image.height < 1 || image.width > kSide || image.height > kSide ||
        image.pixels.size() != static_cast<std::size_t>(image.width) *
                                   static_cast<std::size_t>(image.height) * 4 ||
        tooLarge)
      std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
