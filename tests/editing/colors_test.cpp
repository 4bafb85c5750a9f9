// Colour conversions, the picker images, the texture tint and the presets.
#include "editing/colors.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "model/fce_io.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

using Hsbt = std::array<std::uint8_t, 4>;

// Hue runs from 0 to 179 in steps of two degrees, so 60 is 120 degrees, green. Saturation and
// brightness run from 0 to 127. The result is in the order blue, green, red, which is why red has
// its 255 in the third place.
TEST(HsbToRgb, KnownColours) {
  struct Case {
    Hsbt in;
    Hsbt bgrt;
  } cases[] = {
      {{0, 127, 127, 0}, {0, 0, 255, 0}},     // red
      {{60, 127, 127, 0}, {0, 255, 0, 0}},    // pure green
      {{120, 127, 127, 0}, {255, 0, 0, 0}},   // blue
      {{30, 127, 127, 9}, {0, 255, 255, 9}},  // yellow; the fourth byte passes through
      {{0, 0, 127, 0}, {255, 255, 255, 0}},   // no saturation: white
      {{97, 0, 127, 0}, {255, 255, 255, 0}}, {{179, 0, 127, 0}, {255, 255, 255, 0}},
      {{45, 127, 0, 0}, {0, 0, 0, 0}},       // no brightness: black
      {{0, 0, 64, 0}, {128, 128, 128, 0}},   // 255 * 64/127 = 128.5, truncated
      {{255, 255, 255, 0}, {0, 255, 0, 0}},  // bytes beyond the ranges stay in a byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HsbToRgb(c.in), c.bgrt) << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]);
  }
  // The same red has two layouts: HsbToPixel puts red in the high byte, DrawPreview in the low
  // one. Mixing them up swaps red and blue.
  EXPECT_EQ(HsbToPixel(0, 127, 127), 0xFF0000u);
  EXPECT_EQ(DrawPreview({0, 127, 127, 0}), 0x0000FFu);  // 0x00BBGGRR
  EXPECT_EQ(DrawPreview({120, 127, 127, 0}), 0xFF0000u);
}

TEST(HsbToRgbTint, BrightnessIsBoostedAndLimited) {
  // The boost is 1.5, so the limit is reached between 84 and 85: 85 * 1.5 = 127.5 is above 127 and
  // is cut to 1, while 84 * 1.5 = 126 stays just below it.
  EXPECT_FLOAT_EQ(HsbToRgbTint({0, 0, 85, 0}).r, 1.0f);
  EXPECT_FLOAT_EQ(HsbToRgbTint({0, 0, 127, 0}).g, 1.0f);
  EXPECT_LT(HsbToRgbTint({0, 0, 84, 0}).b, 1.0f);
  EXPECT_NEAR(HsbToRgbTint({0, 0, 42, 0}).b, 1.5 * 42 / 127, 1e-6);
  const RgbTint red = HsbToRgbTint({0, 127, 127, 0});
  EXPECT_EQ(red.r, 1.0f);
  EXPECT_EQ(red.g, 0.0f);
  EXPECT_EQ(red.b, 0.0f);
}

// Images are stored row by row. There is no range check, so callers must have tested the size of
// the image first.
std::uint32_t At(const std::vector<std::uint32_t>& image, int width, int x, int y) {
  return image[static_cast<std::size_t>(y) * width + x];
}

TEST(PickerImages, FramesBarAndField) {
  PickerImages images;
  BuildPickerImages(images);
  const auto& bar = images.HueBarImage;
  // 182 rows are 180 hues and a frame row above and below; 24 columns are 22 of colour and a frame
  // column on each side.
  ASSERT_EQ(bar.size(), 24u * 182u);
  for (int x = 0; x < 24; ++x) {
    EXPECT_EQ(At(bar, 24, x, 0), 0u);
    EXPECT_EQ(At(bar, 24, x, 181), 0xFFFFFFu);
  }
  // The frame takes row 0, so a row shows the hue one less than its number.
  for (int row = 1; row <= 180; ++row) {
    EXPECT_EQ(At(bar, 24, 0, row), 0u);
    EXPECT_EQ(At(bar, 24, 23, row), 0xFFFFFFu);
    EXPECT_EQ(At(bar, 24, 1, row), HsbToPixel(row - 1, 127, 127));
    EXPECT_EQ(At(bar, 24, 22, row), HsbToPixel(row - 1, 127, 127));
  }
  const auto& field = images.FieldImage;
  // 130 is 128 levels and a frame pixel on each side. Inside, saturation is x - 1 and brightness
  // is 128 - y, so brightness falls from the top to the bottom.
  ASSERT_EQ(field.size(), 130u * 130u);
  EXPECT_EQ(At(field, 130, 0, 0), 0u);
  EXPECT_EQ(At(field, 130, 129, 5), 0xFFFFFFu);
  EXPECT_EQ(At(field, 130, 5, 129), 0xFFFFFFu);
  EXPECT_EQ(At(field, 130, 0, 5), 0u);
  EXPECT_EQ(At(field, 130, 1, 1), 0xFFFFFFu);    // saturation 0, brightness 127
  EXPECT_EQ(At(field, 130, 128, 1), 0xFF0000u);  // hue 0, full saturation and brightness
  EXPECT_EQ(At(field, 130, 64, 128), 0u);        // brightness 0
  // Only the inner 128 by 128 pixels are painted again for the new hue.
  FillField(images, 60);
  EXPECT_EQ(At(field, 130, 128, 1), 0x00FF00u);
  EXPECT_EQ(At(field, 130, 129, 1), 0xFFFFFFu);  // the frame stays
}

TEST(PickerImages, MarkersAreDrawnOnACopy) {
  PickerImages images;
  BuildPickerImages(images);
  // Copies of the base images, to show that drawing a marker leaves them alone. A marker drawn
  // into them would stay behind at its old place.
  const std::vector<std::uint32_t> bar = images.HueBarImage, field = images.FieldImage;
  std::vector<std::uint32_t> out;
  DrawHueBar(images, {30, 100, 100, 0}, out);
  EXPECT_EQ(images.HueBarImage, bar);
  for (int x = 1; x <= 22; ++x) {
    // Hue 30 lies on row 31. The marker covers six pixels at each end of the colour columns, 1 to
    // 6 and 17 to 22, and leaves the middle showing the hue.
    const bool marked = x <= 6 || x >= 17;
    EXPECT_EQ(At(out, 24, x, 31), marked ? 0xFFFFFFu : HsbToPixel(30, 127, 127)) << x;
  }
  EXPECT_EQ(At(out, 24, 3, 30), At(bar, 24, 3, 30));

  struct Case {
    int s, b;
  } cases[] = {{64, 64}, {0, 127}, {127, 0}, {2, 70}};
  for (const Case& c : cases) {
    DrawField(images, {0, std::uint8_t(c.s), std::uint8_t(c.b), 0}, out);
    EXPECT_EQ(images.FieldImage, field);
    // The centre for saturation 64 and brightness 64 is x = 65, y = 64.
    const int cx = c.s + 1, cy = 128 - c.b;
    // The marker is white from row 65 down, where the field is dark, and black above. Brightness
    // 64 gives row 64 and is still black; brightness 0 gives row 128 and is white.
    const std::uint32_t colour = cy >= 65 ? 0xFFFFFFu : 0u;
    int changed = 0;
    for (int y = 0; y < 130; ++y)
      for (int x = 0; x < 130; ++x) {
        // A marker pixel that has the same colour as the field beneath it cannot be seen here and
        // is not counted.
        if (At(out, 130, x, y) == At(field, 130, x, y)) continue;
        ++changed;
        const int dx = std::abs(x - cx), dy = std::abs(y - cy);
        // Exactly one distance may be zero, which allows the four arms of a cross, each up to four
        // pixels long, but not its centre.
        EXPECT_TRUE((dx == 0) != (dy == 0) && dx <= 4 && dy <= 4) << x << "," << y;
        EXPECT_TRUE(x >= 1 && x <= 128 && y >= 1 && y <= 128);
        EXPECT_EQ(At(out, 130, x, y), colour);
      }
    EXPECT_EQ(At(out, 130, cx, cy), At(field, 130, cx, cy));  // the centre stays
    // Four arms of four pixels make 16 at most. Arms cut off at the edge, as for saturation 0, and
    // pixels that match the field lower the number.
    EXPECT_LE(changed, 16);
    EXPECT_GT(changed, 0);
  }
}

// Fills all 16 slots whatever the count, with values that differ by table and preset, so that a
// shift to the wrong slot or table shows up.
CarModel ModelWithPresets(int count) {
  CarModel model;
  model.Header.ColorCount = static_cast<std::uint32_t>(count);
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 16; ++i) {
      model.Header.ColorTable(t)[i] = {std::uint8_t(10 * i + t), std::uint8_t(200 - i),
                                       std::uint8_t(100 + t), std::uint8_t(i)};
      const HsbtColor& h = model.Header.ColorTable(t)[i];
      // The same conversion from file bytes to display values that the tests below expect. Preset
      // 1 of table 2 has hue byte 12, and 12 * 180 >> 8 = 8; saturation 199 becomes 99 and
      // brightness 102 becomes 51.
      model.WorkingColors[t][i] = {std::uint8_t((h.hue * 180) >> 8),
                                   std::uint8_t(h.saturation >> 1), std::uint8_t(h.brightness >> 1),
                                   h.transparency};
    }
  return model;
}

TEST(Picking, HueAndFieldClicksAreLimited) {
  CarModel model = ModelWithPresets(2);
  model.CurrentColor = 1;
  model.CurrentColorTable = 2;
  PickerImages images;
  BuildPickerImages(images);
  struct HueCase {
    int y, hue;
  } hues[] = {{0, 0}, {-40, 0}, {1, 0}, {61, 60}, {180, 179}, {181, 179}, {900, 179}};
  // The hue is y - 1, kept within 0 to 179, so clicks on the frame or far outside the bar give the
  // nearest end.
  for (const HueCase& c : hues) {
    PickHue(model, images, 5, c.y);
    EXPECT_EQ(model.WorkingColors[2][1][0], c.hue) << c.y;
    // Picking a hue must also repaint the field; otherwise it would go on showing the old hue.
    EXPECT_EQ(At(images.FieldImage, 130, 128, 1), HsbToPixel(c.hue, 127, 127));
  }
  struct FieldCase {
    int x, y, s, b;
  } fields[] = {
      {0, 0, 0, 127}, {129, 129, 127, 0}, {1, 1, 0, 127}, {65, 33, 64, 95}, {-5, 500, 0, 0}};
  // Saturation is x - 1 and brightness 128 - y, each kept within 0 to 127. A click at (65, 33)
  // gives 64 and 95.
  for (const FieldCase& c : fields) {
    PickSaturationBrightness(model, c.x, c.y);
    EXPECT_EQ(model.WorkingColors[2][1][1], c.s);
    EXPECT_EQ(model.WorkingColors[2][1][2], c.b);
  }
  // Table 2 is the current one, so the same preset in table 1 must be as it was.
  EXPECT_EQ(model.WorkingColors[1][1], ModelWithPresets(2).WorkingColors[1][1]);
  // Without a preset nothing is picked.
  CarModel none = ModelWithPresets(0);
  PickHue(none, images, 5, 50);
  EXPECT_EQ(none.WorkingColors[0][0], ModelWithPresets(0).WorkingColors[0][0]);
}

TEST(Texture, PresetTintByAlphaClassAndRestore) {
  CarModel model = ModelWithPresets(2);
  model.TextureLoaded = true;
  // The pixels hold two copies of the texture, first the one that is drawn and then the one as
  // read. Tinting reads the second and writes the first, so tints never add up.
  model.TexturePixels.assign(2 * kTexelsPerCopy, 0);
  // Preset 1: table 0 red, table 1 half grey, table 2 white, table 3 blue.
  model.WorkingColors[0][1] = {0, 127, 127, 0};
  model.WorkingColors[1][1] = {0, 0, 42, 0};
  model.WorkingColors[2][1] = {0, 0, 127, 0};
  model.WorkingColors[3][1] = {120, 127, 127, 0};
  const std::uint32_t rgb = 0x00C08040;
  // The rows sit on both sides of each class boundary: 16, 64, 128 and 192 start a class and 240
  // is the last alpha that is tinted. Higher classes use lower tables.
  struct Case {
    int alpha;
    int table;  // -1: keeps its colour
  } cases[] = {{0, -1},  {15, -1}, {16, 3},  {63, 3},  {64, 2},   {127, 2},
               {128, 1}, {191, 1}, {192, 0}, {240, 0}, {241, -1}, {255, -1}};
  std::uint32_t* source = model.TexturePixels.data() + kTexelsPerCopy;
  // The twelve alphas repeat over the whole copy, so the first twelve pixels cover each row once.
  for (std::size_t i = 0; i < kTexelsPerCopy; ++i)
    source[i] = static_cast<std::uint32_t>(cases[i % 12].alpha) << 24 | rgb;
  ApplyPresetToTexture(model, 1);
  for (int i = 0; i < 12; ++i) {
    const std::uint32_t drawn = model.TexturePixels[i];
    // The alpha must survive the tint, since it decides which table applies.
    EXPECT_EQ(drawn >> 24, static_cast<std::uint32_t>(cases[i].alpha));
    const RgbTint tint = cases[i].table < 0 ? RgbTint{1, 1, 1}
                                            : HsbToRgbTint(model.WorkingColors[cases[i].table][1]);
    // The float steps and the final truncation must match the tint code to give equal bytes. For
    // half grey the tint is 63 / 127, so 0xC0 = 192 becomes 95.24 and is cut to 95.
    const auto channel = [](std::uint32_t v, float t) {
      return static_cast<std::uint32_t>(255.0f * (static_cast<float>(v) / 255.0f * t));
    };
    const std::uint32_t expect =
        cases[i].table < 0
            ? (source[i] & 0xFFFFFF)
            : channel(0xC0, tint.r) << 16 | channel(0x80, tint.g) << 8 | channel(0x40, tint.b);
    EXPECT_EQ(drawn & 0xFFFFFF, expect) << "alpha " << cases[i].alpha;
  }
  EXPECT_EQ(model.TexturePixels[8] & 0xFFFFFF, model.TexturePixels[8] & 0xFF0000);  // red
  EXPECT_EQ(model.TexturePixels[2] & 0xFFFF00, 0u);                                 // blue only
  RestoreTexture(model);
  EXPECT_TRUE(std::equal(model.TexturePixels.begin(), model.TexturePixels.begin() + kTexelsPerCopy,
                         model.TexturePixels.begin() + kTexelsPerCopy));
  // Without a texture nothing happens.
  CarModel bare = ModelWithPresets(1);
  // There are no pixels here, so either call would run past the empty vector if it did not test
  // for a texture first.
  ApplyPresetToTexture(bare, 0);
  RestoreTexture(bare);
  EXPECT_TRUE(bare.TexturePixels.empty());
}

TEST(Texture, APresetBeyondTheCountShowsTheTextureAsRead) {
  CarModel model = ModelWithPresets(1);
  model.TextureLoaded = true;
  model.TexturePixels.assign(2 * kTexelsPerCopy, 0);
  std::uint32_t* source = model.TexturePixels.data() + kTexelsPerCopy;
  // Alpha 0xC0 is 192, the first value of the class that uses table 0.
  for (std::size_t i = 0; i < kTexelsPerCopy; ++i) source[i] = 0xC0C08040u;  // table 0 class
  model.WorkingColors[0][0] = {0, 127, 127, 0};
  ApplyPresetToTexture(model, 0);
  EXPECT_NE(model.TexturePixels[0], source[0]);  // preset 0 tints
  model.Header.ColorCount = 0;                   // the last preset was deleted
  // The colours of preset 0 are still in the tables, so it is the count that decides. The old tint
  // must be replaced as well, not just left in place.
  ApplyPresetToTexture(model, 0);
  EXPECT_TRUE(std::equal(model.TexturePixels.begin(), model.TexturePixels.begin() + kTexelsPerCopy,
                         model.TexturePixels.begin() + kTexelsPerCopy));
}

TEST(ColorPresets, InsertAndDeleteShiftAllEightTables) {
  CarModel model = ModelWithPresets(3);
  RecordingMessages messages;
  // A full copy from before the insert, to compare the shifted slots with.
  const CarModel before = model;
  // Inserting at 1 doubles that preset: slot 1 stays, slot 2 gets its copy and the old preset 2
  // moves to slot 3. The four header tables and the four working tables must shift alike.
  ASSERT_EQ(InsertColorPreset(model, messages, 1), 1);
  EXPECT_EQ(model.Header.ColorCount, 4u);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(model.WorkingColors[t][1], before.WorkingColors[t][1]);
    EXPECT_EQ(model.WorkingColors[t][2], before.WorkingColors[t][1]);
    EXPECT_EQ(model.WorkingColors[t][3], before.WorkingColors[t][2]);
    EXPECT_EQ(model.Header.ColorTable(t)[2].hue, before.Header.ColorTable(t)[1].hue);
    EXPECT_EQ(model.Header.ColorTable(t)[3].saturation, before.Header.ColorTable(t)[2].saturation);
  }
  while (model.Header.ColorCount < 16) ASSERT_EQ(InsertColorPreset(model, messages, 0), 1);
  // The table is full at 16, so the insert is refused with 0. The single message shows that the
  // successful inserts before it said nothing.
  EXPECT_EQ(InsertColorPreset(model, messages, 0), 0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], "Message: Maximal number of color presets is 16!");

  CarModel small = ModelWithPresets(3);
  small.CurrentColor = 2;
  ASSERT_EQ(DeleteColorPreset(small, 2), 1);
  // The deleted preset was both current and last, so the current index has to step back to stay
  // below the new count of 2.
  EXPECT_EQ(small.CurrentColor, 1);
  ASSERT_EQ(DeleteColorPreset(small, 0), 1);
  // Presets 2 and 0 are gone, so the old preset 1 is now in slot 0. The copy in before can be used
  // because it was built from the same values.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(small.WorkingColors[t][0], before.WorkingColors[t][1]);
  ASSERT_EQ(DeleteColorPreset(small, 0), 1);
  EXPECT_EQ(small.Header.ColorCount, 0u);
  EXPECT_EQ(small.CurrentColor, 0);
  // With no preset left the call must refuse; the count is unsigned and would wrap round to a huge
  // number.
  EXPECT_EQ(DeleteColorPreset(small, 0), 0);
  EXPECT_EQ(small.Header.ColorCount, 0u);
}

TEST(StoredColors, EveryDisplayValueConvertsBackExactly) {
  for (int hue = 0; hue < 180; ++hue) {
    const std::uint8_t b = HueToFileByte(static_cast<std::uint8_t>(hue));
    EXPECT_EQ((b * 180) >> 8, hue);
    // Several bytes can show the same hue, and the smallest is the one wanted. For hue 1 that is
    // 2, since 2 * 180 >> 8 = 1 while 1 * 180 >> 8 = 0. Byte 0 has none below it to test.
    if (b > 0) {
      EXPECT_NE(((b - 1) * 180) >> 8, hue) << "not the smallest byte for " << hue;
    }
  }
  for (int level = 0; level < 128; ++level)
    EXPECT_EQ(LevelToFileByte(static_cast<std::uint8_t>(level)) >> 1, level);
  // The top level becomes 255 and not 254, so full stays full in the file. Both would come back as
  // 127.
  EXPECT_EQ(LevelToFileByte(127), 255);
  EXPECT_EQ(LevelToFileByte(5), 10);
}

TEST(StoredColors, EditedPresetSurvivesSaveAndLoadAndUntouchedOnesKeepTheirBytes) {
  CarModel model;
  test::BuildModel(model, {test::GridSoup(2)});
  const CarModel presets = ModelWithPresets(3);
  // The colours go in after the model is built, header bytes and working values from the same
  // source, so that they agree before the edit.
  model.Header.ColorCount = 3;
  for (int t = 0; t < 4; ++t) model.Header.ColorTable(t) = presets.Header.ColorTable(t);
  model.WorkingColors = presets.WorkingColors;
  model.WorkingColors[2][1] = {77, 100, 127, 200};  // the edit
  // Has to come before the save, because it carries the edited working values into the header
  // tables that are written to the file.
  StoreEditedColors(model);
  RecordingMessages messages;
  Light light;
  MemoryFile out(messages);
  ASSERT_TRUE(SaveModel(model, light, out));
  MemoryFile in(messages, out.bytes());
  CarModel loaded;
  ASSERT_TRUE(LoadModel(loaded, light, messages, in, false));
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < 3; ++i) {
      const HsbtColor& h = loaded.Header.ColorTable(t)[i];
      const Hsbt working = {std::uint8_t((h.hue * 180) >> 8), std::uint8_t(h.saturation >> 1),
                            std::uint8_t(h.brightness >> 1), h.transparency};
      EXPECT_EQ(working, model.WorkingColors[t][i]) << t << " " << i;
      // The edited preset is left out because its bytes must change. The others must keep theirs
      // exactly: hue byte 11 shows as 7, but converting 7 back would give 10, so unedited presets
      // must not be converted.
      if (t == 2 && i == 1) continue;
      const HsbtColor& old = presets.Header.ColorTable(t)[i];
      EXPECT_EQ(h.hue, old.hue);
      EXPECT_EQ(h.saturation, old.saturation);
      EXPECT_EQ(h.brightness, old.brightness);
      EXPECT_EQ(h.transparency, old.transparency);
    }
  // The edit set brightness 127, which is stored as the full byte.
  EXPECT_EQ(loaded.Header.ColorTable(2)[1].brightness, 255);
}

}  // namespace
}  // namespace vornelle
