// Reading TGA textures into the fixed 512 x 512 two-copy form.
#include "model/texture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace vornelle {

namespace {

// Average of two texels, each of the four bytes on its own, rounded down.
std::uint32_t Half(std::uint32_t a, std::uint32_t b) {
  std::uint32_t out = 0;
  // The sum of two bytes is at most 510, so its half fits in 8 bits again and nothing carries into
  // the neighbouring byte. Bytes 255 and 0 give 127.
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
    out |= (sum / 2) << shift;
  }
  return out;
}

}  // namespace

// Enlarges a 256 x 256 image into the 512 x 512 display copy by halves: even texels and rows
// are the source, odd ones the average of their neighbours; the last column and row repeat.
void EnlargeTexture(const std::vector<std::uint32_t>& source, std::uint32_t* out) {
  constexpr int kIn = 256, kOut = kTextureSize;
  for (int y = 0; y < kIn; ++y) {
    const std::uint32_t* row = source.data() + static_cast<std::size_t>(y) * kIn;
    std::uint32_t* target = out + static_cast<std::size_t>(2 * y) * kOut;
    for (int x = 0; x < kIn; ++x) {
      target[2 * x] = row[x];
      // Source texels 10 and 20 in one byte give 10, 15, 20 in the target. Column 255 has no right
      // neighbour, so target columns 510 and 511 both take its texel.
      target[2 * x + 1] = x < kIn - 1 ? Half(row[x], row[x + 1]) : row[x];
    }
  }
  // The odd rows need the finished even rows above and below, so they wait for the first loop. The
  // last pass, r = 254, fills row 509 from rows 508 and 510. A texel in an odd column and odd row
  // is thus averaged twice, rounded down both times: 1, 0 over 1, 2 gives 0 and 1, then 0.
  for (int r = 0; r < kIn - 1; ++r) {
    const std::uint32_t* above = out + static_cast<std::size_t>(2 * r) * kOut;
    const std::uint32_t* below = above + 2 * kOut;
    std::uint32_t* middle = out + static_cast<std::size_t>(2 * r + 1) * kOut;
    for (int x = 0; x < kOut; ++x) middle[x] = Half(above[x], below[x]);
  }
  std::memcpy(out + static_cast<std::size_t>(kOut - 1) * kOut,
              out + static_cast<std::size_t>(kOut - 2) * kOut, 4 * kOut);
}

void ShrinkTexture(const std::uint32_t* source, std::vector<std::uint32_t>& out) {
  out.resize(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      out[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] =
          source[static_cast<std::size_t>(2 * y) * kTextureSize + static_cast<std::size_t>(2 * x)];
}

namespace {

bool ReadInto(CarModel& model, Messages& messages, File& file) {
  if (!file.Seek(0, SeekFrom::Start)) return false;
  const std::int64_t size = file.Size();
  std::uint8_t header[kTgaHeaderSize];
  // A negative size skips both length checks; a file that is too short then has to fail in Read.
  if (size >= 0 && static_cast<std::uint64_t>(size) < kTgaHeaderSize) {
    messages.Error("Texture file is too short!");
    return false;
  }
  if (!file.Read(header, sizeof header)) return false;  // the file showed the system error
  const int type = header[2];
  // Low byte first: bytes 0 and 2 make 512.
  const int width = header[12] | header[13] << 8;
  const int height = header[14] | header[15] << 8;
  const int depth = header[16];
  const std::uint8_t descriptor = header[17];
  if (type != 2 || depth != 32) {
    messages.Error("Texture format error (1)!");
    return false;
  }
  if (width != height) {
    messages.Error("Texture format error (2)!");
    return false;
  }
  if (width != 256 && width != 512) {
    messages.Error("Texture format error (3)!");
    return false;
  }
  const std::size_t texels = static_cast<std::size_t>(width) * height;
  // The image-ID field, and a colour map a true-colour image may carry all the same, come
  // between the header and the pixels.
  const std::size_t idLength = header[0];
  const std::size_t mapLength = header[1] == 1 ? (header[5] | header[6] << 8) : 0;
  // Bits per entry are rounded up to whole bytes: 15 bits take 2 bytes, so 256 such entries put
  // the pixels 512 bytes further on.
  const std::size_t mapBytes = mapLength * ((header[7] + 7u) / 8u);
  const std::uint64_t pixelsAt = kTgaHeaderSize + idLength + mapBytes;
  // A 256 image without ID or map needs 18 + 262144 = 262162 bytes; extra bytes after the pixels
  // are accepted.
  if (size >= 0 && static_cast<std::uint64_t>(size) < pixelsAt + 4 * texels) {
    messages.Error("Texture file is too short!");
    return false;
  }
  std::vector<std::uint8_t> bytes(4 * texels);
  if (!file.Seek(static_cast<std::int64_t>(pixelsAt), SeekFrom::Start) ||
      !file.Read(bytes.data(), bytes.size()))
    return false;
  std::vector<std::uint32_t> image(texels);
  for (std::size_t i = 0; i < texels; ++i) {
    const std::uint8_t* b = &bytes[4 * i];
    // Building the texel by shifts puts the first file byte in the low 8 bits on machines of
    // either byte order. The casts keep the shift by 24 out of the sign bit of an int.
    image[i] = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  const std::size_t w = static_cast<std::size_t>(width);
  if (descriptor & kTgaRightToLeft)
    for (std::size_t y = 0; y < w; ++y)
      std::reverse(image.begin() + y * w, image.begin() + (y + 1) * w);
  // Swapping row y with row w - 1 - y stops at half the height, since going on would swap the rows
  // back. The side w serves as the height because unequal sides were refused above.
  if (!(descriptor & kTgaTopToBottom))
    for (std::size_t y = 0; y < w / 2; ++y)
      std::swap_ranges(image.begin() + y * w, image.begin() + (y + 1) * w,
                       image.begin() + (w - 1 - y) * w);

  // The model receives the pixels by a move at the end, so running out of memory here cannot leave
  // a half-filled texture in it.
  std::vector<std::uint32_t> pixels(2 * kTexelsPerCopy);
  if (width == kTextureSize)
    std::copy(image.begin(), image.end(), pixels.begin());
  else
    EnlargeTexture(image, pixels.data());
  std::copy(pixels.begin(), pixels.begin() + kTexelsPerCopy, pixels.begin() + kTexelsPerCopy);
  model.TexturePixels = std::move(pixels);
  model.TextureSide = width;
  return true;
}

}  // namespace

bool ReadTexture(CarModel& model, Messages& messages, File& file) {
  // Swapping with an empty vector gives the memory back, which clear() would not do, so the old
  // texture is gone before the new one is allocated.
  std::vector<std::uint32_t>().swap(model.TexturePixels);
  model.TextureLoaded = false;
  bool loaded = false;
  // Catching the exception here lets the code go on to close the file and set TextureLoaded.
  try {
    loaded = ReadInto(model, messages, file);
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
  }
  file.Close();
  if (!loaded) std::vector<std::uint32_t>().swap(model.TexturePixels);
  model.TextureLoaded = loaded;
  return loaded;
}

std::string TexturePathBeside(const std::string& modelPath) {
  // Four characters go whatever they are: "car.jpeg" becomes "car.00.tga".
  return modelPath.substr(0, modelPath.size() >= 4 ? modelPath.size() - 4 : 0) + "00.tga";
}

}  // namespace vornelle
