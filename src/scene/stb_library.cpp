// The one translation unit that compiles the picture libraries (Debian's libstb-dev, headers
// only): PNG decoding, PNG encoding and resampling. The same code on Linux and on Windows, so
// a picture written on one system is the same bytes as on the other.
//
// Decoding takes PNG only and nothing from files: every byte comes from memory the caller
// has already bounded, and the caller checks the picture's size from its header before the
// texels are decoded.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_ASSERT(x) ((void)0)
#include <stb/stb_image_resize.h>

#include <array>
#include <climits>
#include <cstring>
#include <new>

#include "scene/image_codec.h"

namespace vornelle {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// CRC-32 of PNG chunks (ISO 3309, the polynomial 0xEDB88320), table-driven.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t BigEndian(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Every chunk from the signature to IEND lies inside the file and has its checksum right
// (the decoder itself does not look at them, as libpng does). False with `why` set.
bool ChunksAreWhole(const std::uint8_t* bytes, std::size_t size, const char*& why) {
  std::size_t at = 8;
  while (true) {
    if (size - at < 12) {
      why = "the file ends inside a chunk";
      return false;
    }
    const std::uint32_t length = BigEndian(bytes + at);
    if (length > size - at - 12) {
      why = "the file ends inside a chunk";
      return false;
    }
    const std::uint8_t* type = bytes + at + 4;
    if (Crc32(type, 4 + std::size_t{length}) != BigEndian(type + 4 + length)) {
      why = "a damaged chunk";
      return false;
    }
    at += 12 + std::size_t{length};
    if (std::memcmp(type, "IEND", 4) == 0) return true;
  }
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const std::uint8_t* pixels, int width, int height,
                                    int channels) {
  if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
      width > INT_MAX / channels)
    return {};
  std::vector<std::uint8_t> out;
  try {
    if (!stbi_write_png_to_func(Append, &out, width, height, channels, pixels, width * channels))
      return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
  return out;
}

std::vector<std::uint8_t> EncodePngRgba(const std::uint8_t* rgba, int width, int height) {
  return EncodePng(rgba, width, height, 4);
}

bool DecodePngRgba(const std::uint8_t* bytes, std::size_t size, int maxSide, RgbaImage& result,
                   std::string& error, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  if (size < sizeof kPngSignature || std::memcmp(bytes, kPngSignature, sizeof kPngSignature) != 0) {
    error = "The texture is not a readable PNG image (not a PNG signature).";
    return false;
  }
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error = "The texture is not a readable PNG image (the file is too large).";
    return false;
  }
  // The size from the header chunk, which a PNG has first: 13 bytes of data after the
  // signature, the length and the type "IHDR"; width and height big-endian.
  if (size < 33 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
    error = "The texture is not a readable PNG image (no header chunk).";
    return false;
  }
  const auto big = [&](std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
  };
  const std::uint32_t headerWidth = big(16), headerHeight = big(20);
  if (headerWidth == 0 || headerHeight == 0) {
    error = "The texture is not a readable PNG image (a picture without texels).";
    return false;
  }
  if (maxSide <= 0 || headerWidth > static_cast<std::uint32_t>(maxSide) ||
      headerHeight > static_cast<std::uint32_t>(maxSide)) {
    if (tooLarge) *tooLarge = true;
    error = "The texture is larger than " + std::to_string(maxSide) + " x " +
            std::to_string(maxSide) + " texels.";
    return false;
  }
  const char* why = "";
  if (!ChunksAreWhole(bytes, size, why)) {
    error = std::string("The texture is not a readable PNG image (") + why + ").";
    return false;
  }
  const int length = static_cast<int>(size);
  const int width = static_cast<int>(headerWidth), height = static_cast<int>(headerHeight);
  int channels = 0;
  int w = 0, h = 0;
  stbi_uc* texels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
  if (!texels) {
    const char* reason = stbi_failure_reason();
    if (reason && std::strcmp(reason, "outofmem") == 0) {
      error = "Out of memory!";
    } else {
      error = std::string("The texture is not a readable PNG image (") +
              (reason ? reason : "corrupt") + ").";
    }
    return false;
  }
  if (w != width || h != height) {  // the header read twice cannot differ; refuse if it does
    stbi_image_free(texels);
    error = "The texture is not a readable PNG image (corrupt header).";
    return false;
  }
  try {
    result.width = w;
    result.height = h;
    result.pixels.assign(texels, texels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  } catch (const std::bad_alloc&) {
    stbi_image_free(texels);
    result.pixels.clear();
    error = "Out of memory!";
    return false;
  }
  stbi_image_free(texels);
  return true;
}

bool ResizeRgba(const RgbaImage& source, int width, int height, RgbaImage& result) {
  result.width = width;
  result.height = height;
  if (source.width == width && source.height == height) {
    result.pixels = source.pixels;
    return true;
  }
  result.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  // The alpha byte marks colour classes rather than coverage, so every channel is filtered
  // on its own (no alpha weighting).
  return stbir_resize_uint8(source.pixels.data(), source.width, source.height, 0,
                            result.pixels.data(), width, height, 0, 4) != 0;
}

}  // namespace vornelle
