// The program's about picture: drawn here as a colour-mapped TGA file (the program's name,
// a car, a version line) and drawn into the view.
//
// [SECTION] Picture
// [SECTION] TGA file
// [SECTION] DrawAboutImage
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "view3d/view.h"

namespace vornelle {

namespace {

// [SECTION] Picture --------------------------------------------------------------------------

constexpr int W = kAboutImageWidth, H = kAboutImageHeight;

// Colour-map indices.
enum : std::uint8_t {
  // DrawPicture computes these indices from the row, so 0..99 must stay one unbroken run, and the
  // named colours start after it.
  kSkyFirst = 0,  // 0..99: background, dark at the top to light at the bottom
  kBody = 100,
  kBodyDark = 101,
  kWindow = 102,
  kTyre = 103,
  kRim = 104,
  kText = 105,
  kAccent = 106,
  kShadow = 107,
  kSubText = 108,
  kHeadlight = 109,
  kBodyLight = 110,
};

// Held as r, g, b; MakeAboutImage turns the order round when it writes the colour map.
struct Rgb {
  std::uint8_t r, g, b;
};

// Builds the colour map. The gradient multiplies before it divides, so integer steps stay even:
// entry 0 is (18,28,58), entry 50 is (44,60,98) and entry 99 is (70,92,138). Entries without a
// named colour stay black.
std::array<Rgb, 256> Palette() {
  std::array<Rgb, 256> p{};
  for (int i = 0; i < 100; ++i)
    p[i] = Rgb{static_cast<std::uint8_t>(18 + i * 52 / 99),
               static_cast<std::uint8_t>(28 + i * 64 / 99),
               static_cast<std::uint8_t>(58 + i * 80 / 99)};
  p[kBody] = {196, 32, 36};
  p[kBodyDark] = {120, 18, 24};
  p[kWindow] = {150, 190, 228};
  p[kTyre] = {22, 22, 24};
  p[kRim] = {182, 184, 194};
  p[kText] = {255, 255, 255};
  p[kAccent] = {250, 198, 44};
  p[kShadow] = {10, 14, 28};
  p[kSubText] = {212, 218, 230};
  p[kHeadlight] = {255, 248, 196};
  p[kBodyLight] = {232, 86, 80};
  return p;
}

using Canvas = std::array<std::uint8_t, W * H>;  // rows top to bottom

// Drops pixels outside the canvas. The ellipses and the text do no clipping of their own and rely
// on this.
void Put(Canvas& c, int x, int y, std::uint8_t index) {
  if (x >= 0 && y >= 0 && x < W && y < H) c[y * W + x] = index;
}

struct Pt {
  float x, y;
};

// Even-odd fill of a polygon, sampled at pixel centres within its bounding box.
void FillPolygon(Canvas& c, const Pt* pts, int n, std::uint8_t index) {
  // The bounding box starts from the first point, so n must be at least 1.
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, pts[i].x), x1 = std::max(x1, pts[i].x);
    y0 = std::min(y0, pts[i].y), y1 = std::max(y1, pts[i].y);
  }
  // The box is widened by one pixel against rounding and then clamped to the canvas, which keeps
  // the scan short.
  const int ya = std::max(0, static_cast<int>(y0) - 1),
            yb = std::min(H - 1, static_cast<int>(y1) + 1);
  const int xa = std::max(0, static_cast<int>(x0) - 1),
            xb = std::min(W - 1, static_cast<int>(x1) + 1);
  for (int y = ya; y <= yb; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    for (int x = xa; x <= xb; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      bool inside = false;
      // j trails i by one point and starts at the last, so the closing edge is tested too.
      for (int i = 0, j = n - 1; i < n; j = i++) {
        // Counts the edges that cross the pixel's row to its right. The first test passes only
        // when the ends lie on different sides of py, so a horizontal edge never reaches the
        // division. An edge from (0,0) to (10,10) crosses py 4.5 at x 4.5: a pixel at px 2.5
        // toggles, one at 6.5 does not.
        if ((pts[i].y > py) != (pts[j].y > py) &&
            px < (pts[j].x - pts[i].x) * (py - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
          inside = !inside;
      }
      if (inside) Put(c, x, y, index);
    }
  }
}

// Fills the pixels whose centre lies within the ellipse; rx and ry must not be zero, as both are
// divisors.
void FillEllipse(Canvas& c, float cx, float cy, float rx, float ry, std::uint8_t index) {
  for (int y = static_cast<int>(cy - ry) - 1; y <= static_cast<int>(cy + ry) + 1; ++y)
    for (int x = static_cast<int>(cx - rx) - 1; x <= static_cast<int>(cx + rx) + 1; ++x) {
      // Offsets are scaled by the radii, so the edge lies at distance 1. With cx 112 and rx 26, on
      // the middle row pixel 137 gives 0.98 and is filled, while pixel 138 gives 1.02 and is not.
      const float dx = (static_cast<float>(x) + 0.5f - cx) / rx,
                  dy = (static_cast<float>(y) + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) Put(c, x, y, index);
    }
}

// 5 x 7 glyphs of the letters the picture uses, one string of 35 cells per glyph.
const char* Glyph(char ch) {
  // Cell (row r, column col) is character r * 5 + col. Only capitals and signs listed here can be
  // drawn, so new wording in DrawPicture may need new glyphs first.
  switch (ch) {
    case 'A':
      return ".###."
             "#...#"
             "#...#"
             "#####"
             "#...#"
             "#...#"
             "#...#";
    case 'C':
      return ".###."
             "#...#"
             "#...."
             "#...."
             "#...."
             "#...#"
             ".###.";
    case 'D':
      return "####."
             "#...#"
             "#...#"
             "#...#"
             "#...#"
             "#...#"
             "####.";
    case 'E':
      return "#####"
             "#...."
             "#...."
             "####."
             "#...."
             "#...."
             "#####";
    case 'F':
      return "#####"
             "#...."
             "#...."
             "####."
             "#...."
             "#...."
             "#....";
    case 'I':
      return ".###."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             ".###.";
    case 'L':
      return "#...."
             "#...."
             "#...."
             "#...."
             "#...."
             "#...."
             "#####";
    case 'M':
      return "#...#"
             "##.##"
             "#.#.#"
             "#.#.#"
             "#...#"
             "#...#"
             "#...#";
    case 'N':
      return "#...#"
             "##..#"
             "#.#.#"
             "#..##"
             "#...#"
             "#...#"
             "#...#";
    case 'O':
      return ".###."
             "#...#"
             "#...#"
             "#...#"
             "#...#"
             "#...#"
             ".###.";
    case 'R':
      return "####."
             "#...#"
             "#...#"
             "####."
             "#.#.."
             "#..#."
             "#...#";
    case 'S':
      return ".####"
             "#...."
             "#...."
             ".###."
             "....#"
             "....#"
             "####.";
    case 'T':
      return "#####"
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             "..#..";
    case 'V':
      return "#...#"
             "#...#"
             "#...#"
             "#...#"
             "#...#"
             ".#.#."
             "..#..";
    case '0':
      return ".###."
             "#...#"
             "#..##"
             "#.#.#"
             "##..#"
             "#...#"
             ".###.";
    case '1':
      return "..#.."
             ".##.."
             "..#.."
             "..#.."
             "..#.."
             "..#.."
             ".###.";
    case '4':
      return "...#."
             "..##."
             ".#.#."
             "#..#."
             "#####"
             "...#."
             "...#.";
    case '.':
      return "....."
             "....."
             "....."
             "....."
             "....."
             "....."
             "..#..";
    default:
      return nullptr;  // blank
  }
}

// Each character takes 5 columns and a gap of 1, and the gap after the last is taken off again:
// "VORNELLE" at scale 6 is 8 * 36 - 6 = 282 pixels wide.
int TextWidth(const std::string& text, int scale) {
  return static_cast<int>(text.size()) * 6 * scale - scale;
}

void DrawText(Canvas& c, const std::string& text, int x, int y, int scale, std::uint8_t index) {
  for (char ch : text) {
    // A character without a glyph draws nothing but still moves x on below, which is how spaces
    // work.
    if (const char* g = Glyph(ch)) {
      for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
          if (g[r * 5 + col] == '#')
            for (int sy = 0; sy < scale; ++sy)
              for (int sx = 0; sx < scale; ++sx)
                Put(c, x + col * scale + sx, y + r * scale + sy, index);
    }
    x += 6 * scale;
  }
}

void DrawTextCentred(Canvas& c, const std::string& text, int y, int scale, std::uint8_t index,
                     std::uint8_t shadow) {
  const int x = (W - TextWidth(text, scale)) / 2;
  // The shadow goes first so that the text covers it. It is shifted by half the scale but at least
  // one pixel: 3 at scale 6, 1 at scale 2.
  DrawText(c, text, x + std::max(1, scale / 2), y + std::max(1, scale / 2), scale, shadow);
  DrawText(c, text, x, y, scale, index);
}

// Paints from back to front with plain overwriting, so the order of the calls matters: ground
// shadow, body, details, then the wheels over the body's lower edge.
void DrawCar(Canvas& c) {
  FillEllipse(c, 202.0f, 226.0f, 170.0f, 12.0f, kShadow);
  const Pt body[] = {{48, 214},  {46, 188},  {58, 176},  {110, 166}, {150, 160}, {182, 128},
                     {258, 125}, {300, 158}, {346, 166}, {356, 182}, {354, 206}, {344, 214}};
  FillPolygon(c, body, 12, kBody);
  const Pt sill[] = {{50, 214}, {50, 204}, {352, 204}, {344, 214}};
  FillPolygon(c, sill, 4, kBodyDark);
  const Pt highlight[] = {{60, 180}, {110, 170}, {346, 172}, {348, 177}, {110, 176}, {60, 185}};
  FillPolygon(c, highlight, 6, kBodyLight);
  const Pt front[] = {{188, 133}, {216, 131}, {216, 158}, {164, 160}};
  FillPolygon(c, front, 4, kWindow);
  const Pt rear[] = {{224, 131}, {255, 130}, {286, 157}, {224, 158}};
  FillPolygon(c, rear, 4, kWindow);
  const Pt stripe[] = {{58, 190}, {352, 190}, {352, 194}, {56, 194}};
  FillPolygon(c, stripe, 4, kAccent);
  const Pt lamp[] = {{340, 170}, {354, 174}, {355, 182}, {342, 181}};
  FillPolygon(c, lamp, 4, kHeadlight);
  // Each wheel is a stack of circles that must shrink from one call to the next, or a later one
  // would hide those before it.
  for (float wx : {112.0f, 292.0f}) {
    FillEllipse(c, wx, 212.0f, 26.0f, 26.0f, kShadow);
    FillEllipse(c, wx, 212.0f, 23.0f, 23.0f, kTyre);
    FillEllipse(c, wx, 212.0f, 12.0f, 12.0f, kRim);
    FillEllipse(c, wx, 212.0f, 4.0f, 4.0f, kTyre);
  }
}

Canvas DrawPicture() {
  Canvas c{};
  // Dividing by H - 1 makes the top row index 0 and the bottom row exactly 99, the last gradient
  // entry. This fills the whole canvas, so it has to come before the text and the car.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      c[y * W + x] = static_cast<std::uint8_t>(kSkyFirst + y * 99 / (H - 1));
  DrawTextCentred(c, "VORNELLE", 22, 6, kText, kShadow);
  DrawCar(c);
  DrawTextCentred(c, "NFS4 FCE CAR MODEL EDITOR", 248, 2, kSubText, kShadow);
  DrawTextCentred(c, "VERSION 0.1.0", 272, 2, kAccent, kShadow);
  return c;
}

// Writes the low byte first, as TGA stores its numbers: 256 becomes 0x00, 0x01.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

// The counterpart of Put16. The result is 0..65535 and never negative, so callers need only test
// for zero.
int Get16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

}  // namespace

// [SECTION] TGA file -------------------------------------------------------------------------

std::vector<std::uint8_t> MakeAboutImage() {
  // The layout is an 18-byte header, 256 colours of 3 bytes, the pixels from 786 on, and the
  // footer. Zero filling also supplies the footer's empty area offsets.
  std::vector<std::uint8_t> tga(kAboutImageSize, 0);
  tga[0] = 0;  // no image ID
  tga[1] = 1;  // has a colour map
  tga[2] = 1;  // uncompressed, colour-mapped
  Put16(tga, 3, 0);
  Put16(tga, 5, 256);
  tga[7] = 24;
  Put16(tga, 8, 0);
  Put16(tga, 10, 0);
  Put16(tga, 12, W);
  Put16(tga, 14, H);
  tga[16] = 8;
  // Bits 0x10 and 0x20 are clear, which tells DrawAboutImage that the columns are in order and the
  // rows still have to be turned over.
  tga[17] = 0x08;  // rows bottom to top, left to right
  const std::array<Rgb, 256> palette = Palette();
  for (int i = 0; i < 256; ++i) {
    // TGA keeps colours as blue, green, red. Entry 100, the body colour, starts at byte 18 + 300 =
    // 318.
    tga[18 + 3 * i] = palette[i].b;
    tga[18 + 3 * i + 1] = palette[i].g;
    tga[18 + 3 * i + 2] = palette[i].r;
  }
  const Canvas canvas = DrawPicture();
  // File row 0 takes canvas row H - 1. The offset 786 is 18 + 3 * 256 and must change with the
  // header or the map.
  for (int r = 0; r < H; ++r)  // stored bottom row first
    std::memcpy(&tga[786 + static_cast<std::size_t>(r) * W], &canvas[(H - 1 - r) * W], W);
  // TGA 2.0 footer: no extension or developer area, then the signature and a zero byte.
  const char signature[] = "TRUEVISION-XFILE.";
  // The 8 bytes before this offset are the two zero area offsets. The array's size counts its
  // terminating zero, so 18 bytes are copied, the last being the zero that ends the file.
  std::memcpy(&tga[120794], signature, sizeof signature);
  return tga;
}

// [SECTION] DrawAboutImage -------------------------------------------------------------------

void DrawAboutImage(View3D& view, int which) {
  // The grey comes first, so any other `which`, or a picture that fails the checks below, leaves a
  // plain grey view.
  FillViewGrey(view.Buffers);
  if (which != 1 || !ViewHasPixels(view.Buffers)) return;
  // A reference, not a copy: the flips below rearrange the stored picture itself, so later calls
  // find it already in drawing order.
  std::vector<std::uint8_t>& tga = view.AboutImage;
  // The header fields read below reach up to byte 17.
  if (tga.size() < 18) return;
  // The picture is checked like any TGA before it is drawn: a colour map of 24-bit entries
  // that every index can reach, and the pixels within the stored bytes.
  const int idLength = tga[0], mapType = tga[1], imageType = tga[2];
  const int mapFirst = Get16(tga, 3), mapLength = Get16(tga, 5), mapBits = tga[7];
  const int w = Get16(tga, 12), h = Get16(tga, 14), depth = tga[16];
  // With 256 entries from index 0, every 8-bit pixel value has a colour, so the drawing loop needs
  // no check of its own.
  if (mapType != 1 || imageType != 1 || mapBits != 24 || depth != 8 || mapFirst != 0 ||
      mapLength != 256 || w == 0 || h == 0)
    return;
  // An image ID, if present, lies between the header and the map. For the picture made above it is
  // empty, which puts the map at 18 and the pixels at 786.
  const std::size_t mapAt = 18 + static_cast<std::size_t>(idLength);
  const std::size_t pixelsAt = mapAt + 3 * static_cast<std::size_t>(mapLength);
  const std::size_t pixelCount = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (pixelsAt + pixelCount > tga.size()) return;
  std::uint8_t* pixels = &tga[pixelsAt];
  // The bit marks rows stored right to left. It is cleared after the reversal, or the next call
  // would mirror the picture back.
  if (tga[17] & 0x10) {
    for (int r = 0; r < h; ++r)
      std::reverse(pixels + static_cast<std::size_t>(r) * w,
                   pixels + static_cast<std::size_t>(r + 1) * w);
    tga[17] &= ~0x10;
  }
  // A clear bit means the bottom row comes first. Swapping only h / 2 rows exchanges each pair
  // once and leaves the middle row of an odd height in place. Setting the bit afterwards keeps the
  // next call from turning the picture over again.
  if (!(tga[17] & 0x20)) {
    for (int r = 0; r < h / 2; ++r)
      std::swap_ranges(pixels + static_cast<std::size_t>(r) * w,
                       pixels + static_cast<std::size_t>(r + 1) * w,
                       pixels + static_cast<std::size_t>(h - 1 - r) * w);
    tga[17] |= 0x20;
  }
  ViewBuffers& b = view.Buffers;
  // Centres the picture: 400 columns in a view 640 wide start at 120. A picture larger than the
  // view starts at 0 and loses its right and lower parts through the limits on cols and rows.
  const int x0 = std::max(0, (b.Rect.Width - w) >> 1);
  const int y0 = std::max(0, (b.Rect.Height - h) >> 1);
  const std::uint8_t* map = &tga[mapAt];
  const int rows = std::min(h, b.Rect.Height - y0);
  const int cols = std::min(w, b.Rect.Width - x0);
  for (int r = 0; r < rows; ++r) {
    // The row offset counts pixels, not bytes, since it is added to a pointer to 32-bit words.
    std::uint32_t* dst = b.Frame.Pixels.data() + b.RowOffsets[y0 + r] + x0;
    const std::uint8_t* src = pixels + static_cast<std::size_t>(r) * w;
    for (int c = 0; c < cols; ++c) {
      // The entry's bytes are blue, green, red and are packed into 0x00RRGGBB: the accent colour
      // (250,198,44) becomes 0x00FAC62C.
      const std::uint8_t* e = map + 3 * src[c];
      dst[c] =
          static_cast<std::uint32_t>(e[2]) << 16 | static_cast<std::uint32_t>(e[1]) << 8 | e[0];
    }
  }
}

}  // namespace vornelle
