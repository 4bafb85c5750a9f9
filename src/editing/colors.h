// Colour presets and the colour picker.
//
// The current colour is WorkingColors[CurrentColorTable][CurrentColor] (display form: hue
// 0..179, saturation 0..127, brightness 0..127, transparency). The picker has two images
// of 32-bit pixels 0x00RRGGBB, top row first: the hue bar (24 x 182) and the
// saturation/brightness field (130 x 130). All drawing here works on plain pixel buffers;
// the window layer copies them into the owner-drawn controls.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/car_model.h"
#include "platform/platform.h"

namespace vornelle {

constexpr int kHueBarWidth = 24, kHueBarHeight = 182;
constexpr int kFieldSize = 130;

struct RgbTint {
  float r = 0.0f, g = 0.0f, b = 0.0f;  // 0..1
};

struct PickerImages {
  std::vector<std::uint32_t> HueBarImage;  // 24 x 182
  std::vector<std::uint32_t> FieldImage;   // 130 x 130
};

// Display-form colour (h, s, b, t bytes) to the bytes blue, green, red, t; as a little-
// endian word with t = 0 that is the pixel 0x00RRGGBB.
std::array<std::uint8_t, 4> HsbToRgb(const std::array<std::uint8_t, 4>& hsbt);
// The pixel 0x00RRGGBB of HsbToRgb (fourth byte ignored).
std::uint32_t HsbToPixel(int hue, int saturation, int brightness);
// The tint of a preset: as HsbToRgb with v = 1.5 * B / 127 limited to 1.0, unscaled.
RgbTint HsbToRgbTint(const std::array<std::uint8_t, 4>& hsbt);

// Frames both images, fills the hue bar and the field for hue 0.
void BuildPickerImages(PickerImages& images);
// Refills the field's inner 128 x 128 pixels for `hue`.
void FillField(PickerImages& images, int hue);

// What a picker control shows: a copy of the image with the marker of the current colour.
// `out` is resized to the image's size.
void DrawHueBar(PickerImages& images, const std::array<std::uint8_t, 4>& current,
                std::vector<std::uint32_t>& out);
void DrawField(PickerImages& images, const std::array<std::uint8_t, 4>& current,
               std::vector<std::uint32_t>& out);
// The preview's fill colour as a 0x00BBGGRR colour value (red and blue exchanged).
std::uint32_t DrawPreview(const std::array<std::uint8_t, 4>& current);

// A click at (x, y) in hue-bar coordinates: the current colour's hue = y - 1 limited to
// 0..179, and the field refilled. No effect without a colour preset.
void PickHue(CarModel& model, PickerImages& images, int x, int y);
// A click in field coordinates: saturation = x - 1, brightness = 127 - (y - 1), each
// clamped to 0..127.
void PickSaturationBrightness(CarModel& model, int x, int y);

// Tints the drawn texture copy with preset k by the alpha classes of the untouched copy;
// nothing when no texture is loaded; the untouched texture when k is not a preset.
void ApplyPresetToTexture(CarModel& model, int k);
// Drawn copy = untouched copy (when a texture is loaded).
void RestoreTexture(CarModel& model);

// Inserts a copy of preset a at a + 1 in the four working tables and the four header
// tables. With 16 presets shows "Maximal number of color presets is 16!" and returns 0.
int InsertColorPreset(CarModel& model, Messages& messages, int a);
// Removes preset a from the eight tables; CurrentColor becomes the new last preset when it
// ran past the end. Returns 1 (0 when a is not a preset).
int DeleteColorPreset(CarModel& model, int a);

// The header byte a working value came from when the user did not edit it, and the byte to
// store for an edited one: hue = smallest byte b with (b * 180) >> 8 == hue; saturation
// and brightness = 2 * value (255 for 127).
std::uint8_t HueToFileByte(std::uint8_t hue);
std::uint8_t LevelToFileByte(std::uint8_t level);
// The display form of a header colour: hue scaled from 0..255 to 0..179, saturation and
// brightness halved, transparency kept.
std::array<std::uint8_t, 4> DisplayColor(const HsbtColor& stored);
// WorkingColors of every preset from the header's four tables (opening a file does this).
void BuildWorkingColors(CarModel& model);
// Writes into the header tables every entry whose WorkingColors value differs from what its
// header entry converts to; untouched entries keep their bytes. Saving calls this.
void StoreEditedColors(CarModel& model);

}  // namespace vornelle
