// Colour presets, the colour conversions and the picker images.
//
// [SECTION] Conversions
// [SECTION] Picker images
// [SECTION] Picking
// [SECTION] Texture tint
// [SECTION] Presets
#include "editing/colors.h"

#include <algorithm>
#include <cmath>

namespace vornelle {

namespace {

// Turns the colour presets of a car into what the editor shows and back. BuildWorkingColors
// expands the four header tables into WorkingColors, with hue 0..179 and saturation and brightness
// 0..127, and has to run before the rest is used. Picking changes only WorkingColors, the picker
// images and the texture tint are computed from such display values, and StoreEditedColors carries
// edits back to the header. Inserting and deleting presets shift both sets of tables together, so
// an index means the same preset in each.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Rgb {
  float r, g, b;
};

// Steps 1..4 of the conversion with the value v given.
Rgb HsvSteps(std::uint8_t hueByte, std::uint8_t saturationByte, float v) {
  float h = static_cast<float>(6.0 * (hueByte / 180.0));
  // One subtraction is enough: the largest byte, 255, gives 8.5 and wraps to 2.5.
  if (h >= 6.0f) h -= 6.0f;
  const float s = saturationByte / 127.0f;
  if (s == 0.0f) return {v, v, v};
  const int i = static_cast<int>(h);
  const float f = h - static_cast<float>(i);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (i) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

// 255 * c truncated toward zero; values beyond the byte (only from bytes outside the
// display ranges) are limited to it.
std::uint8_t ToByte(float c) {
  const float scaled = 255.0f * c;
  // The range is tested before the cast because converting a float that does not fit the byte is
  // undefined. A saturation byte above 127 makes s exceed 1 and p negative, which ends here as 0.
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

// Must hold before CurrentColor() is called, since that indexes WorkingColors unchecked. With no
// presets it is false even for index 0.
bool HasCurrentColor(const CarModel& model) {
  const int count = std::min<int>(static_cast<int>(model.Header.ColorCount), kMaxColors);
  return model.CurrentColor >= 0 && model.CurrentColor < count && model.CurrentColorTable >= 0 &&
         model.CurrentColorTable < 4;
}

std::array<std::uint8_t, 4>& CurrentColor(CarModel& model) {
  return model.WorkingColors[model.CurrentColorTable][model.CurrentColor];
}

// Limits the count read from the header so that loops over presets stay inside the tables. A count
// too large for int turns negative in the cast and becomes 0.
int PresetCount(const CarModel& model) {
  return std::clamp<int>(static_cast<int>(model.Header.ColorCount), 0, kMaxColors);
}

}  // namespace

// [SECTION] Conversions ----------------------------------------------------------------------

std::array<std::uint8_t, 4> HsbToRgb(const std::array<std::uint8_t, 4>& c) {
  const Rgb rgb = HsvSteps(c[0], c[1], c[2] / 127.0f);
  return {ToByte(rgb.b), ToByte(rgb.g), ToByte(rgb.r), c[3]};
}

// Packs as 0x00RRGGBB, blue in the low byte; DrawPreview packs the other way round.
std::uint32_t HsbToPixel(int hue, int saturation, int brightness) {
  const auto b = HsbToRgb({static_cast<std::uint8_t>(hue), static_cast<std::uint8_t>(saturation),
                           static_cast<std::uint8_t>(brightness), 0});
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16;
}

RgbTint HsbToRgbTint(const std::array<std::uint8_t, 4>& c) {
  // Brightness is raised by half and capped, so every level from 85 up tints at full strength: 1.5
  // * 85 / 127 is just over 1.
  const float v = std::min(1.5f * (c[2] / 127.0f), 1.0f);
  const Rgb rgb = HsvSteps(c[0], c[1], v);
  return {rgb.r, rgb.g, rgb.b};
}

// Finds the smallest file byte that DisplayColor maps back to this hue. 256 bytes fall on 180
// hues, so some hues have two: bytes 0 and 1 both show as 0. Hue 90 gives 128.
std::uint8_t HueToFileByte(std::uint8_t hue) {
  const int h = std::min<int>(hue, 179);
  for (int b = 0; b < 256; ++b)
    if (((b * 180) >> 8) == h) return static_cast<std::uint8_t>(b);
  return 255;
}

std::uint8_t LevelToFileByte(std::uint8_t level) {
  const int v = std::min<int>(level, 127);
  // 127 becomes 255 rather than 254 so that full level is stored as the full byte; both halve back
  // to 127.
  return static_cast<std::uint8_t>(v == 127 ? 255 : 2 * v);
}

std::array<std::uint8_t, 4> DisplayColor(const HsbtColor& stored) {
  return {static_cast<std::uint8_t>((stored.hue * 180) >> 8),
          static_cast<std::uint8_t>(stored.saturation >> 1),
          static_cast<std::uint8_t>(stored.brightness >> 1), stored.transparency};
}

void BuildWorkingColors(CarModel& model) {
  for (int t = 0; t < 4; ++t) {
    const auto& table = model.Header.ColorTable(t);
    for (int i = 0; i < PresetCount(model); ++i) model.WorkingColors[t][i] = DisplayColor(table[i]);
  }
}

void StoreEditedColors(CarModel& model) {
  for (int t = 0; t < 4; ++t) {
    auto& table = model.Header.ColorTable(t);
    for (int i = 0; i < PresetCount(model); ++i) {
      HsbtColor& stored = table[i];
      const auto& w = model.WorkingColors[t][i];
      // Display values are coarser than the stored bytes, so an untouched colour must not be
      // converted back. A stored saturation of 201 shows as 100 and would return as 200.
      if (DisplayColor(stored) == w) continue;
      stored = {HueToFileByte(w[0]), LevelToFileByte(w[1]), LevelToFileByte(w[2]), w[3]};
    }
  }
}

// [SECTION] Picker images --------------------------------------------------------------------

void BuildPickerImages(PickerImages& images) {
  images.HueBarImage.assign(kHueBarWidth * kHueBarHeight, kBlack);
  images.FieldImage.assign(kFieldSize * kFieldSize, kBlack);
  auto& bar = images.HueBarImage;
  // Hue h lies on row h + 1, as row 0 and column 0 stay black as a border. PickHue and DrawHueBar
  // rely on the same offset.
  for (int row = 1; row <= 180; ++row) {
    const std::uint32_t colour = HsbToPixel(row - 1, 127, 127);
    for (int x = 1; x <= 22; ++x) bar[row * kHueBarWidth + x] = colour;
    bar[row * kHueBarWidth + 23] = kWhite;
  }
  for (int x = 0; x < kHueBarWidth; ++x) bar[181 * kHueBarWidth + x] = kWhite;
  auto& field = images.FieldImage;
  for (int row = 1; row <= 128; ++row) field[row * kFieldSize + 129] = kWhite;
  for (int x = 0; x < kFieldSize; ++x) field[129 * kFieldSize + x] = kWhite;
  FillField(images, 0);
}

void FillField(PickerImages& images, int hue) {
  // BuildPickerImages calls back into this function, but only after sizing the image, so the
  // recursion ends there.
  if (images.FieldImage.size() != kFieldSize * kFieldSize) BuildPickerImages(images);
  auto& field = images.FieldImage;
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 128; ++c) field[(r + 1) * kFieldSize + c + 1] = HsbToPixel(hue, c, 127 - r);
}

void DrawHueBar(PickerImages& images, const std::array<std::uint8_t, 4>& current,
                std::vector<std::uint32_t>& out) {
  if (images.HueBarImage.size() != kHueBarWidth * kHueBarHeight) BuildPickerImages(images);
  out = images.HueBarImage;
  // A hue beyond 179 has no row in the bar, so no marker is drawn.
  if (current[0] > 179) return;
  const int row = current[0] + 1;
  for (int x = 1; x <= 6; ++x) out[row * kHueBarWidth + x] = kWhite;
  for (int x = 17; x <= 22; ++x) out[row * kHueBarWidth + x] = kWhite;
}

// Draws a cross on a copy of the field, leaving its centre texel uncovered. The field's hue is not
// taken from current[0]; it is the one last given to FillField.
void DrawField(PickerImages& images, const std::array<std::uint8_t, 4>& current,
               std::vector<std::uint32_t>& out) {
  if (images.FieldImage.size() != kFieldSize * kFieldSize) BuildPickerImages(images);
  out = images.FieldImage;
  const int cx = std::min<int>(current[1], 127) + 1;
  const int cy = 128 - std::min<int>(current[2], 127);
  // Rows from 65 down hold brightness 63 or less, where white stands out; brighter rows get black.
  const std::uint32_t colour = cy >= 65 ? kWhite : kBlack;
  for (int d = 1; d <= 4; ++d) {
    // The arms are clipped to 1..128 so that they do not draw over the frame.
    if (cx - d >= 1) out[cy * kFieldSize + cx - d] = colour;
    if (cx + d <= 128) out[cy * kFieldSize + cx + d] = colour;
    if (cy - d >= 1) out[(cy - d) * kFieldSize + cx] = colour;
    if (cy + d <= 128) out[(cy + d) * kFieldSize + cx] = colour;
  }
}

std::uint32_t DrawPreview(const std::array<std::uint8_t, 4>& current) {
  const auto b = HsbToRgb(current);
  return static_cast<std::uint32_t>(b[2]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[0]) << 16;
}

// [SECTION] Picking --------------------------------------------------------------------------

void PickHue(CarModel& model, PickerImages& images, int, int y) {
  if (!HasCurrentColor(model)) return;
  // Clamping lets a drag beyond the bar stay on its first or last hue.
  const int hue = std::clamp(y - 1, 0, 179);
  CurrentColor(model)[0] = static_cast<std::uint8_t>(hue);
  FillField(images, hue);
}

void PickSaturationBrightness(CarModel& model, int x, int y) {
  if (!HasCurrentColor(model)) return;
  auto& c = CurrentColor(model);
  c[1] = static_cast<std::uint8_t>(std::clamp(x - 1, 0, 127));
  c[2] = static_cast<std::uint8_t>(127 - std::clamp(y - 1, 0, 127));
}

// [SECTION] Texture tint ---------------------------------------------------------------------

void ApplyPresetToTexture(CarModel& model, int k) {
  // TexturePixels holds two copies: the first is drawn, the second keeps the texels as read.
  // Tinting always starts from the second, so repeated calls do not build up.
  if (!model.TextureLoaded || model.TexturePixels.size() < 2 * kTexelsPerCopy) return;
  if (k < 0 || k >= kMaxColors) return;
  if (k >= static_cast<int>(model.Header.ColorCount)) {
    // No such preset (a car without presets, or the last one deleted): show the texture as
    // it was read rather than tinted by unused table entries.
    RestoreTexture(model);
    return;
  }
  RgbTint tint[4];
  for (int t = 0; t < 4; ++t) tint[t] = HsbToRgbTint(model.WorkingColors[t][k]);
  std::uint32_t* drawn = model.TexturePixels.data();
  const std::uint32_t* source = drawn + kTexelsPerCopy;
  for (std::size_t i = 0; i < kTexelsPerCopy; ++i) {
    const std::uint32_t texel = source[i];
    const int a = static_cast<int>(texel >> 24);
    int t = -1;
    // Alpha selects the colour table, the highest class using table 0. Alpha 0..15 and 241..255
    // belongs to no class, and those texels are copied untinted.
    if (a >= 192 && a <= 240)
      t = 0;
    else if (a >= 128 && a <= 191)
      t = 1;
    else if (a >= 64 && a <= 127)
      t = 2;
    else if (a >= 16 && a <= 63)
      t = 3;
    if (t < 0) {
      drawn[i] = texel;
      continue;
    }
    const float blue = static_cast<float>(texel & 0xFF) / 255.0f * tint[t].b;
    const float green = static_cast<float>((texel >> 8) & 0xFF) / 255.0f * tint[t].g;
    const float red = static_cast<float>((texel >> 16) & 0xFF) / 255.0f * tint[t].r;
    drawn[i] = (texel & 0xFF000000u) | static_cast<std::uint32_t>(ToByte(red)) << 16 |
               static_cast<std::uint32_t>(ToByte(green)) << 8 | ToByte(blue);
  }
}

void RestoreTexture(CarModel& model) {
  if (!model.TextureLoaded || model.TexturePixels.size() < 2 * kTexelsPerCopy) return;
  std::copy_n(model.TexturePixels.begin() + kTexelsPerCopy, kTexelsPerCopy,
              model.TexturePixels.begin());
}

// [SECTION] Presets --------------------------------------------------------------------------

int InsertColorPreset(CarModel& model, Messages& messages, int a) {
  const int count = PresetCount(model);
  if (count >= kMaxColors) {
    messages.Message("Maximal number of color presets is 16!");
    return 0;
  }
  if (count == 0) {
    // Nothing to copy: the first preset starts black in every table.
    if (a != 0) return 0;
    for (int t = 0; t < 4; ++t) {
      model.WorkingColors[t][0] = {0, 0, 0, 0};
      model.Header.ColorTable(t)[0] = {};
    }
  } else if (a < 0 || a >= count) {
    return 0;
  }
  for (int t = 0; t < 4; ++t) {
    auto& header = model.Header.ColorTable(t);
    // Runs from the end down so that each entry is copied before it is overwritten. With no
    // presets it does nothing, and only the count goes up.
    for (int i = count; i > a; --i) {
      model.WorkingColors[t][i] = model.WorkingColors[t][i - 1];
      header[i] = header[i - 1];
    }
  }
  model.Header.ColorCount = static_cast<std::uint32_t>(count + 1);
  return 1;
}

int DeleteColorPreset(CarModel& model, int a) {
  const int count = PresetCount(model);
  if (a < 0 || a >= count) return 0;
  for (int t = 0; t < 4; ++t) {
    auto& header = model.Header.ColorTable(t);
    for (int i = a + 1; i < count; ++i) {
      model.WorkingColors[t][i - 1] = model.WorkingColors[t][i];
      header[i - 1] = header[i];
    }
  }
  model.Header.ColorCount = static_cast<std::uint32_t>(count - 1);
  // The last valid index is now count - 2. Deleting one of three presets moves a selection of 2 to
  // 1; deleting the only one leaves 0, which HasCurrentColor then rejects.
  if (model.CurrentColor > count - 2) model.CurrentColor = std::max(count - 2, 0);
  return 1;
}

}  // namespace vornelle
