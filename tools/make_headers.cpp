// Draws the nine header images of the edit panels (ids 1300..1308): two scales that sit
// above the panel scroll bar and seven labels that sit on the group frames like captions.
// Writes them as resources/header_<id>.png; the build embeds those files in the program
// (cmake/embed_pictures.cmake).
//
//   make_headers <repository root>
//
// [SECTION] Canvas and letters
// [SECTION] The nine images
// [SECTION] Output
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "png_file.h"

namespace {

// [SECTION] Canvas and letters ---------------------------------------------------------------

using Color = std::uint32_t;       // 0x00RRGGBB
constexpr Color kFace = 0xC0C0C0;  // the panel's background
constexpr Color kInk = 0x000080;   // label text
constexpr Color kTick = 0x404040;
constexpr Color kLightEdge = 0xFFFFFF;

struct Canvas {
  int w, h;
  std::vector<Color> px;
  Canvas(int width, int height) : w(width), h(height), px(width * height, kFace) {}
  void Set(int x, int y, Color c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c;
  }
};

// A 5-column font, nine rows per letter (rows 0..6 above the base line, 7 and 8 for the
// descenders); bit 4 is the leftmost column.
using Glyph = std::array<std::uint8_t, 9>;
const std::map<char, Glyph>& Letters() {
  static const std::map<char, Glyph> kLetters = {
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11, 0, 0}},
      {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E, 0, 0}},
      {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E, 0, 0}},
      {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E, 0, 0}},
      {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F, 0, 0}},
      {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10, 0, 0}},
      {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F, 0, 0}},
      {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0, 0}},
      {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F, 0, 0}},
      {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11, 0, 0}},
      {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E, 0, 0}},
      {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10, 0, 0}},
      {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E, 0, 0}},
      {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0, 0}},
      {'a', {0, 0, 0x0E, 0x01, 0x0F, 0x11, 0x0F, 0, 0}},
      {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E, 0, 0}},
      {'c', {0, 0, 0x0E, 0x10, 0x10, 0x11, 0x0E, 0, 0}},
      {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F, 0, 0}},
      {'e', {0, 0, 0x0E, 0x11, 0x1F, 0x10, 0x0E, 0, 0}},
      {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08, 0, 0}},
      {'g', {0, 0, 0x0F, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
      {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11, 0, 0}},
      {'i', {0x04, 0, 0x0C, 0x04, 0x04, 0x04, 0x0E, 0, 0}},
      {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E, 0, 0}},
      {'m', {0, 0, 0x1A, 0x15, 0x15, 0x15, 0x15, 0, 0}},
      {'n', {0, 0, 0x16, 0x19, 0x11, 0x11, 0x11, 0, 0}},
      {'o', {0, 0, 0x0E, 0x11, 0x11, 0x11, 0x0E, 0, 0}},
      {'p', {0, 0, 0x1E, 0x11, 0x11, 0x11, 0x1E, 0x10, 0x10}},
      {'r', {0, 0, 0x16, 0x19, 0x10, 0x10, 0x10, 0, 0}},
      {'s', {0, 0, 0x0F, 0x10, 0x0E, 0x01, 0x1E, 0, 0}},
      {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06, 0, 0}},
      {'u', {0, 0, 0x11, 0x11, 0x11, 0x13, 0x0D, 0, 0}},
      {'y', {0, 0, 0x11, 0x11, 0x11, 0x13, 0x0D, 0x01, 0x0E}},
      {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E, 0, 0}},
      {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E, 0, 0}},
      {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F, 0, 0}},
      {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E, 0, 0}},
      {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02, 0, 0}},
      {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E, 0, 0}},
      {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E, 0, 0}},
      {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0, 0}},
      {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E, 0, 0}},
      {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C, 0, 0}},
      {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03, 0, 0}},
      {'*', {0x0C, 0x12, 0x12, 0x0C, 0, 0, 0, 0, 0}},  // the degree sign
  };
  return kLetters;
}

constexpr int kAdvance = 6;  // five columns and one blank

int TextWidth(const std::string& text) {
  int w = 0;
  for (char ch : text) w += ch == ' ' ? 4 : kAdvance;
  return w > 0 ? w - 1 : 0;
}

// Draws `text` with its top row at y; returns the x after the last letter.
int DrawText(Canvas& c, int x, int y, const std::string& text, Color ink) {
  for (char ch : text) {
    if (ch == ' ') {
      x += 4;
      continue;
    }
    const auto it = Letters().find(ch);
    if (it != Letters().end()) {
      for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 5; ++col)
          if (it->second[row] & (0x10 >> col)) c.Set(x + col, y + row, ink);
    }
    x += kAdvance;
  }
  return x;
}

// [SECTION] The nine images ------------------------------------------------------------------

// A label that covers the frame line behind it: text on the face colour, from x 2.
Canvas Label(int w, int h, const std::string& text) {
  Canvas c(w, h);
  DrawText(c, 2, (h - 9) / 2 + 1, text, kInk);
  return c;
}

// Where the scroll bar below shows the thumb's centre for value v (0..100): the bar is 160
// wide with a 16-pixel arrow at each end; the thumb of a range of 0..100 with page 10 is
// about 12 pixels wide.
int ScaleX(int v) {
  const int left = 16 + 6, right = 160 - 16 - 6;
  return left + (right - left) * v / 100;
}

void Tick(Canvas& c, int x, int length) {
  for (int y = c.h - length; y < c.h; ++y) {
    c.Set(x, y, kTick);
    c.Set(x + 1, y, kLightEdge);
  }
}

// 1300: the light's diffuse share in per cent, ticks every 10.
Canvas LightShareScale() {
  Canvas c(160, 16);
  for (int v = 0; v <= 100; v += 10) Tick(c, ScaleX(v), v % 50 == 0 ? 5 : 3);
  for (int v : {0, 50, 100}) {
    const std::string t = std::to_string(v) + "%";
    int x = ScaleX(v) - TextWidth(t) / 2;
    if (x + TextWidth(t) > 159) x = 159 - TextWidth(t);
    if (x < 0) x = 0;
    DrawText(c, x, 0, t, kInk);
  }
  return c;
}

// 1301: the angle limit, OFF at 0, then 30, 60 and 90 degrees.
Canvas AngleScale() {
  Canvas c(160, 16);
  for (int v = 0; v <= 90; v += 10) Tick(c, ScaleX(v), v % 30 == 0 ? 5 : 3);
  const std::pair<int, std::string> labels[] = {{0, "OFF"}, {30, "30*"}, {60, "60*"}, {90, "90*"}};
  for (const auto& [v, t] : labels) {
    int x = ScaleX(v) - TextWidth(t) / 2;
    if (x < 0) x = 0;
    DrawText(c, x, 0, t, kInk);
  }
  return c;
}

// 1307 and 1308: the captions of three lists side by side (list x relative to x 16).
Canvas Columns(const std::array<std::pair<int, std::string>, 3>& columns) {
  Canvas c(160, 12);
  for (const auto& [x, t] : columns) DrawText(c, x, 1, t, kInk);
  return c;
}

Canvas Header(int id) {
  switch (id) {
    case 1300:
      return LightShareScale();
    case 1301:
      return AngleScale();
    case 1302:
      return Label(120, 16, "Smoothing Groups");
    case 1303:
      return Label(60, 16, "Selection");
    case 1304:
      return Label(130, 16, "Smooth by Angle Limit");
    case 1305:
      return Label(160, 16, "Group Borders");
    case 1306:
      return Label(96, 16, "Polygon Effects");
    // Kind list at 0..64, colour list at 72..120, intensity list at 128..160.
    case 1307:
      return Columns({{{0, "Type"}, {72, "Color"}, {105, "Intensity"}}});
    // Flashing list at 0..80, time at 88..120, delay at 128..160.
    default:
      return Columns({{{0, "Flashing"}, {88, "Time"}, {130, "Delay"}}});
  }
}

}  // namespace

// [SECTION] Output ---------------------------------------------------------------------------

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_headers <repository root>\n");
    return 2;
  }
  const std::string root = argv[1];
  for (int id = 1300; id <= 1308; ++id) {
    const Canvas header = Header(id);
    const std::vector<std::uint8_t> png =
        vornelle::tools::EncodePng(header.w, header.h, header.px, false);
    const std::string name = "resources/header_" + std::to_string(id) + ".png";
    if (png.empty() || !vornelle::tools::WriteFile(root + "/" + name, png.data(), png.size())) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
