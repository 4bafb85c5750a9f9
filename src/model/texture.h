// The car's texture: uncompressed 32-bit square TGA images of 256 or 512 texels, held as a
// 512 x 512 display copy followed by an identical source copy (CarModel::TexturePixels).
#pragma once

#include <string>

#include "model/car_model.h"
#include "platform/platform.h"

namespace vornelle {

constexpr std::size_t kTgaHeaderSize = 18;
constexpr std::uint8_t kTgaRightToLeft = 0x10;  // image descriptor: texels stored right to left
constexpr std::uint8_t kTgaTopToBottom = 0x20;  // image descriptor: rows stored top to bottom

// Reads the open TGA file from its start and closes it in every case. Type other than 2 or
// depth other than 32: "Texture format error (1)!"; width and height differ: "(2)"; size not
// 256 or 512: "(3)"; a file shorter than the 18-byte header, or with fewer pixel bytes than
// the size needs: "Texture file is too short!". The pixels follow the image-ID field (its
// length in byte 0) and, when byte 1 says there is one, the colour map (length at bytes
// 5..6, bits per entry at byte 7), which a true-colour image does not use.
// On success TexturePixels holds 2 x 512 x 512 texels (a 256 image enlarged by halves, rows
// turned upright and texels left to right) and TextureLoaded is true; on any failure the
// texture is released and TextureLoaded is false. The model itself is not touched.
// TextureSide becomes the file's side.
bool ReadTexture(CarModel& model, Messages& messages, File& file);

// A 256 x 256 texture (rows from the top) enlarged into 512 x 512 `out` by halves: even texels
// and rows are the source, odd ones the average of their neighbours (each byte rounded down),
// the last column and row repeated.
void EnlargeTexture(const std::vector<std::uint32_t>& source, std::uint32_t* out);
// The even texels of even rows of a 512 x 512 copy: the 256 x 256 texture EnlargeTexture made
// it from.
void ShrinkTexture(const std::uint32_t* source, std::vector<std::uint32_t>& out);

// The texture file that belongs beside a model file: the model's path with its last four
// characters (the extension) replaced by "00.tga", so car.fce gives car00.tga; a path of
// fewer than four characters is replaced whole.
std::string TexturePathBeside(const std::string& modelPath);

}  // namespace vornelle
