// Draws the editor's pictures: the 63 button pictures (32 x 32), the program icon and the two
// Surfaces cursors, and writes them as PNG files under resources/. The build embeds those files
// in the program (cmake/embed_pictures.cmake), so it needs no files beside it.
//
//   make_resources <repository root>
//
// [SECTION] Canvas
// [SECTION] Letters
// [SECTION] Motifs
// [SECTION] Button pictures
// [SECTION] Icon and cursors
// [SECTION] Output
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "png_file.h"

namespace {

// [SECTION] Canvas ---------------------------------------------------------------------------

using Color = std::uint32_t;  // 0xAARRGGBB
constexpr Color kFace = 0xFFC0C0C0;
constexpr Color kBlack = 0xFF000000;
constexpr Color kWhite = 0xFFFFFFFF;
constexpr Color kDark = 0xFF404040;
constexpr Color kGrey = 0xFF808080;
constexpr Color kLight = 0xFFE0E0E0;
constexpr Color kRed = 0xFFD02020;
constexpr Color kGreen = 0xFF209020;
constexpr Color kBlue = 0xFF2040C0;
constexpr Color kNavy = 0xFF102060;
constexpr Color kYellow = 0xFFF0D020;
constexpr Color kOrange = 0xFFF08020;
constexpr Color kSky = 0xFF70A0E0;
constexpr Color kClear = 0x00000000;

struct Pt {
  double x, y;
};

struct Canvas {
  int w, h;
  std::vector<Color> px;
  Canvas(int width, int height, Color fill) : w(width), h(height), px(width * height, fill) {}

  void Set(int x, int y, Color c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[y * w + x] = c;
  }
  Color Get(int x, int y) const { return px[y * w + x]; }
  void Rect(int x0, int y0, int x1, int y1, Color c) {  // inclusive corners
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, Color c) {
    for (int x = x0; x <= x1; ++x) Set(x, y0, c), Set(x, y1, c);
    for (int y = y0; y <= y1; ++y) Set(x0, y, c), Set(x1, y, c);
  }
  // Every pixel whose centre lies within width/2 of the segment.
  void Line(Pt a, Pt b, double width, Color c) {
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - width));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + width));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - width));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + width));
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px_ = x + 0.5, py = y + 0.5;
        double t = len2 > 0 ? ((px_ - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = a.x + t * dx - px_, ey = a.y + t * dy - py;
        if (ex * ex + ey * ey <= width * width / 4.0) Set(x, y, c);
      }
  }
  void Polyline(const std::vector<Pt>& pts, double width, Color c, bool closed = false) {
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) Line(pts[i], pts[i + 1], width, c);
    if (closed && pts.size() > 2) Line(pts.back(), pts.front(), width, c);
  }
  void Polygon(const std::vector<Pt>& pts, Color c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double px_ = x + 0.5, py = y + 0.5;
        bool inside = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          if ((pts[i].y > py) != (pts[j].y > py) &&
              px_ < (pts[j].x - pts[i].x) * (py - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
            inside = !inside;
        }
        if (inside) Set(x, y, c);
      }
  }
  void Disc(double cx, double cy, double r, Color c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy <= r * r) Set(x, y, c);
      }
  }
  void Ring(double cx, double cy, double r, double width, Color c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (std::fabs(d - r) <= width / 2.0) Set(x, y, c);
      }
  }
  // An arc from angle a0 to a1 (degrees, 0 = right, counter-clockwise on screen).
  void Arc(double cx, double cy, double r, double a0, double a1, double width, Color c) {
    const int steps = 48;
    Pt last{};
    for (int i = 0; i <= steps; ++i) {
      const double a = (a0 + (a1 - a0) * i / steps) * M_PI / 180.0;
      Pt p{cx + r * std::cos(a), cy - r * std::sin(a)};
      if (i > 0) Line(last, p, width, c);
      last = p;
    }
  }
};

Pt ArcPoint(double cx, double cy, double r, double a) {
  return {cx + r * std::cos(a * M_PI / 180.0), cy - r * std::sin(a * M_PI / 180.0)};
}

// A filled arrow head at `tip`, pointing along (dx, dy).
void ArrowHead(Canvas& c, Pt tip, double dx, double dy, double size, Color col) {
  const double len = std::hypot(dx, dy);
  dx /= len, dy /= len;
  const Pt base{tip.x - dx * size, tip.y - dy * size};
  c.Polygon({tip,
             {base.x - dy * size * 0.6, base.y + dx * size * 0.6},
             {base.x + dy * size * 0.6, base.y - dx * size * 0.6}},
            col);
}

void Arrow(Canvas& c, Pt from, Pt to, double width, double head, Color col) {
  const double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
  c.Line(from, {to.x - dx / len * head * 0.8, to.y - dy / len * head * 0.8}, width, col);
  ArrowHead(c, to, dx, dy, head, col);
}

// [SECTION] Letters --------------------------------------------------------------------------

// A 5 x 7 font for the few letters the pictures use; rows top to bottom, bit 4 leftmost.
const std::map<char, std::array<std::uint8_t, 7>>& Font() {
  static const std::map<char, std::array<std::uint8_t, 7>> kFont = {
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
      {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
      {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
      {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
      {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
      {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
      {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
      {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
      {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
      {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
      {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
      {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
      {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
      {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
      {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
  };
  return kFont;
}

// Narrow 3 x 5 letters for the longer words (CLEAR, LOOSE).
const std::map<char, std::array<std::uint8_t, 5>>& SmallFont() {
  static const std::map<char, std::array<std::uint8_t, 5>> kFont = {
      {'A', {0x2, 0x5, 0x7, 0x5, 0x5}}, {'C', {0x3, 0x4, 0x4, 0x4, 0x3}},
      {'D', {0x6, 0x5, 0x5, 0x5, 0x6}}, {'E', {0x7, 0x4, 0x6, 0x4, 0x7}},
      {'L', {0x4, 0x4, 0x4, 0x4, 0x7}}, {'N', {0x5, 0x7, 0x7, 0x5, 0x5}},
      {'O', {0x2, 0x5, 0x5, 0x5, 0x2}}, {'R', {0x6, 0x5, 0x6, 0x5, 0x5}},
      {'S', {0x3, 0x4, 0x2, 0x1, 0x6}}, {'W', {0x5, 0x5, 0x7, 0x7, 0x5}},
  };
  return kFont;
}

// Text in the 5 x 7 font at (x, y), `scale` pixels per font pixel; returns the width.
int Text(Canvas& c, int x, int y, const std::string& s, Color col, int scale = 1) {
  int cx = x;
  for (char ch : s) {
    const auto& rows = Font().at(ch);
    for (int r = 0; r < 7; ++r)
      for (int b = 0; b < 5; ++b)
        if (rows[r] & (0x10 >> b))
          c.Rect(cx + b * scale, y + r * scale, cx + b * scale + scale - 1,
                 y + r * scale + scale - 1, col);
    cx += 6 * scale;
  }
  return cx - x - scale;
}

int TextWidth(const std::string& s, int scale = 1) {
  return static_cast<int>(s.size()) * 6 * scale - scale;
}

void SmallText(Canvas& c, int x, int y, const std::string& s, Color col) {
  for (char ch : s) {
    const auto& rows = SmallFont().at(ch);
    for (int r = 0; r < 5; ++r)
      for (int b = 0; b < 3; ++b)
        if (rows[r] & (0x4 >> b)) c.Set(x + b, y + r, col);
    x += 4;
  }
}

void CenteredText(Canvas& c, int y, const std::string& s, Color col) {
  Text(c, (32 - TextWidth(s)) / 2, y, s, col);
}

// [SECTION] Motifs ---------------------------------------------------------------------------

// A floppy disk filling most of the cell; `shift` moves it.
void Disk(Canvas& c, int x0, int y0, int size) {
  const int x1 = x0 + size - 1, y1 = y0 + size - 1;
  c.Rect(x0, y0, x1, y1, kNavy);
  c.Rect(x0 + size / 4, y0, x1 - size / 4, y0 + size * 3 / 8, kLight);  // shutter
  c.Rect(x1 - size / 4 - size / 6, y0 + 2, x1 - size / 4 - 2, y0 + size * 3 / 8 - 2, kNavy);
  c.Rect(x0 + 3, y1 - size * 3 / 8, x1 - 3, y1 - 1, kWhite);  // label
  c.Line({x0 + 5.0, y1 - size * 0.25}, {x1 - 5.0, y1 - size * 0.25}, 1, kGrey);
  c.Set(x0, y0, kFace);
}

void Wheel(Canvas& c, double cx, double cy, double r) {
  c.Disc(cx, cy, r, kBlack);
  c.Disc(cx, cy, r * 0.55, kLight);
  c.Disc(cx, cy, r * 0.2, kGrey);
}

// A car seen from its side, facing left, in the box (x0, y0) .. (x0 + 28, y0 + 14).
void CarSide(Canvas& c, double x0, double y0, Color body, bool faceRight = false) {
  std::vector<Pt> shape = {{0, 10}, {1, 6},  {7, 5},   {11, 1}, {20, 1},
                           {24, 5}, {28, 6}, {28, 11}, {0, 11}};
  std::vector<Pt> glass = {{9, 5.5}, {12, 2.2}, {15.5, 2.2}, {15.5, 5.5}};
  std::vector<Pt> glass2 = {{16.5, 5.5}, {16.5, 2.2}, {19.5, 2.2}, {22.5, 5.5}};
  auto place = [&](std::vector<Pt> p) {
    for (auto& q : p) q = {x0 + (faceRight ? 28 - q.x : q.x), y0 + q.y};
    return p;
  };
  c.Polygon(place(shape), body);
  c.Polyline(place(shape), 1, kBlack, true);
  c.Polygon(place(glass), kSky);
  c.Polygon(place(glass2), kSky);
  Wheel(c, x0 + 6.5, y0 + 11, 3.2);
  Wheel(c, x0 + 22, y0 + 11, 3.2);
}

// A car seen from the front or the back.
void CarEnd(Canvas& c, bool front) {
  c.Polygon({{6, 24}, {6, 15}, {9, 13}, {11, 7}, {21, 7}, {23, 13}, {26, 15}, {26, 24}}, kRed);
  c.Polyline({{6, 24}, {6, 15}, {9, 13}, {11, 7}, {21, 7}, {23, 13}, {26, 15}, {26, 24}}, 1, kBlack,
             true);
  c.Polygon({{10.5, 13}, {12, 8.5}, {20, 8.5}, {21.5, 13}}, kSky);
  c.Rect(4, 21, 8, 26, kBlack);
  c.Rect(24, 21, 28, 26, kBlack);
  const Color lamp = front ? kYellow : 0xFFFF4040;
  c.Rect(8, 16, 11, 18, lamp);
  c.Rect(21, 16, 24, 18, lamp);
  c.Rect(13, 20, 19, 22, kWhite);  // plate
}

// A car seen from above (or below: darker, with the wheels visible).
void CarTop(Canvas& c, bool below) {
  if (below) {
    c.Rect(7, 6, 10, 11, kBlack), c.Rect(22, 6, 25, 11, kBlack);
    c.Rect(7, 20, 10, 25, kBlack), c.Rect(22, 20, 25, 25, kBlack);
  }
  std::vector<Pt> body = {{10, 3}, {22, 3}, {24, 7}, {24, 26}, {22, 29}, {10, 29}, {8, 26}, {8, 7}};
  c.Polygon(body, below ? 0xFF802020 : kRed);
  c.Polyline(body, 1, kBlack, true);
  if (below) {
    c.Line({16, 5}, {16, 27}, 2, kDark);
    c.Line({10, 9}, {22, 9}, 1, kDark), c.Line({10, 23}, {22, 23}, 1, kDark);
  } else {
    c.Polygon({{10, 10}, {22, 10}, {21, 14}, {11, 14}}, kSky);
    c.Polygon({{11, 22}, {21, 22}, {22, 25}, {10, 25}}, kSky);
  }
}

// A car in perspective, seen from the front left and above.
void CarPerspective(Canvas& c, Color body = kRed) {
  std::vector<Pt> side = {{3, 19}, {4, 15},  {10, 14}, {14, 9},
                          {22, 8}, {26, 12}, {29, 13}, {29, 19}};
  std::vector<Pt> topFace = {{10, 14}, {14, 9}, {22, 8}, {26, 12}, {22, 12}, {18, 11}, {13, 13}};
  c.Polygon(side, body);
  c.Polygon({{3, 19}, {4, 15}, {10, 14}, {10, 23}, {3, 22}}, 0xFF901818);
  c.Polyline(side, 1, kBlack, true);
  c.Polygon({{14.5, 12.5}, {16, 10}, {21, 9.5}, {23, 12}}, kSky);
  c.Polygon({{11, 14}, {14, 10}, {14.5, 13}}, kSky);
  (void)topFace;
  Wheel(c, 9, 20, 3.5);
  Wheel(c, 24, 19.5, 3.2);
}

void Camera(Canvas& c, double x0, double y0, double s) {
  c.Rect(static_cast<int>(x0), static_cast<int>(y0 + 3 * s), static_cast<int>(x0 + 14 * s),
         static_cast<int>(y0 + 12 * s), kDark);
  c.Rect(static_cast<int>(x0 + 3 * s), static_cast<int>(y0 + 1 * s), static_cast<int>(x0 + 7 * s),
         static_cast<int>(y0 + 3 * s), kDark);
  c.Disc(x0 + 7 * s, y0 + 7.5 * s, 3.5 * s, kLight);
  c.Disc(x0 + 7 * s, y0 + 7.5 * s, 2.2 * s, kNavy);
  c.Set(static_cast<int>(x0 + 12 * s), static_cast<int>(y0 + 5 * s), kYellow);
}

void Bulb(Canvas& c, double cx, double cy, double s) {
  c.Disc(cx, cy, 5 * s, kYellow);
  c.Ring(cx, cy, 5 * s, 1, kDark);
  c.Rect(static_cast<int>(cx - 2.5 * s), static_cast<int>(cy + 4.5 * s),
         static_cast<int>(cx + 2.5 * s), static_cast<int>(cy + 8 * s), kGrey);
  c.Line({cx - 2.5 * s, cy + 6 * s}, {cx + 2.5 * s, cy + 6 * s}, 1, kDark);
}

void CrossHairs(Canvas& c, Color col) {
  c.Ring(16, 16, 10, 1.5, col);
  c.Line({16, 2}, {16, 12}, 1.5, col), c.Line({16, 20}, {16, 30}, 1.5, col);
  c.Line({2, 16}, {12, 16}, 1.5, col), c.Line({20, 16}, {30, 16}, 1.5, col);
}

// A tilted surface patch with a few mesh lines.
void Surface(Canvas& c, Color fill) {
  std::vector<Pt> quad = {{3, 23}, {11, 7}, {29, 9}, {23, 27}};
  c.Polygon(quad, fill);
  c.Polyline(quad, 1, kDark, true);
  c.Line({7, 15}, {26, 18}, 1, kGrey);
  c.Line({20, 8}, {13, 25}, 1, kGrey);
}

// Two curved arrows chasing each other round the centre.
void TurningArrows(Canvas& c, Color col) {
  c.Arc(16, 16, 10, 100, 240, 2.5, col);
  c.Arc(16, 16, 10, 280, 420, 2.5, col);
  ArrowHead(c, ArcPoint(16, 16, 10, 250), 0.5, -0.95, 6, col);
  ArrowHead(c, ArcPoint(16, 16, 10, 70), -0.5, 0.95, 6, col);
}

void FourArrows(Canvas& c, Color col) {
  Arrow(c, {16, 16}, {16, 3}, 2, 6, col);
  Arrow(c, {16, 16}, {16, 29}, 2, 6, col);
  Arrow(c, {16, 16}, {3, 16}, 2, 6, col);
  Arrow(c, {16, 16}, {29, 16}, 2, 6, col);
}

// An orbit ellipse with an arrow on it around a small object drawn by `centre`.
void Orbit(Canvas& c, const std::function<void()>& centre) {
  for (int i = 0; i < 64; ++i) {
    const double a0 = i * 2 * M_PI / 64, a1 = (i + 1) * 2 * M_PI / 64;
    if (i > 40 && i < 48) continue;
    c.Line({16 + 13 * std::cos(a0), 18 + 7 * std::sin(a0)},
           {16 + 13 * std::cos(a1), 18 + 7 * std::sin(a1)}, 1.5, kBlue);
  }
  ArrowHead(c, {16 + 13 * std::cos(2 * M_PI * 48 / 64), 18 + 7 * std::sin(2 * M_PI * 48 / 64)}, 1,
            -0.2, 6, kBlue);
  centre();
}

// Axes: X red to the right, Y green up, Z blue towards the viewer (down left).
void Axes(Canvas& c, int highlight) {
  const Pt o{13, 19};
  const Color cx = highlight == 0 || highlight < 0 ? kRed : kGrey;
  const Color cy = highlight == 1 || highlight < 0 ? kGreen : kGrey;
  const Color cz = highlight == 2 || highlight < 0 ? kBlue : kGrey;
  Arrow(c, o, {29, 19}, 2, 6, cx);
  Arrow(c, o, {13, 3}, 2, 6, cy);
  Arrow(c, o, {3, 29}, 2, 6, cz);
  if (highlight == 0) Text(c, 22, 22, "X", kRed);
  if (highlight == 1) Text(c, 18, 3, "Y", kGreen);
  if (highlight == 2) Text(c, 12, 23, "Z", kBlue);
}

// A triangle outline (or filled) in the middle of the cell.
std::vector<Pt> MidTriangle() { return {{5, 26}, {16, 5}, {27, 26}}; }

void Diamond(Canvas& c, bool leftWhite) {
  std::vector<Pt> left = {{16, 4}, {4, 16}, {16, 28}};
  std::vector<Pt> right = {{16, 4}, {28, 16}, {16, 28}};
  c.Polygon(left, leftWhite ? kWhite : kBlack);
  c.Polygon(right, leftWhite ? kBlack : kWhite);
  c.Polyline({{16, 4}, {28, 16}, {16, 28}, {4, 16}}, 1, kDark, true);
}

// [SECTION] Button pictures ------------------------------------------------------------------

Canvas Button(int id) {
  Canvas c(32, 32, kFace);
  switch (id) {
    case 1200:  // open: disk, arrow down into it
      Disk(c, 10, 11, 18);
      Arrow(c, {7, 2}, {7, 20}, 3, 7, kGreen);
      break;
    case 1201:  // save: disk, arrow up out of it
      Disk(c, 10, 11, 18);
      Arrow(c, {7, 20}, {7, 2}, 3, 7, kRed);
      break;
    case 1202:  // save as: disk with a question mark
      Disk(c, 10, 11, 18);
      Text(c, 1, 2, "?", kRed, 2);
      break;
    case 1203:
    case 1204: {  // undo, redo: curved arrow
      const bool left = id == 1203;
      c.Arc(16, 19, 9, 0, 180, 3, kNavy);
      if (left)
        ArrowHead(c, {7, 25}, 0, 1, 8, kNavy), c.Rect(23, 19, 27, 26, kFace);
      else
        ArrowHead(c, {25, 25}, 0, 1, 8, kNavy), c.Rect(5, 19, 9, 26, kFace);
      if (left)
        c.Line({25, 19}, {25, 26}, 3, kNavy);
      else
        c.Line({7, 19}, {7, 26}, 3, kNavy);
      break;
    }
    case 1205:  // reset camera
      Camera(c, 2, 4, 1.3);
      Text(c, 20, 18, "R", kRed, 1);
      c.Rect(19, 17, 26, 25, kFace), Text(c, 20, 18, "R", kRed);
      break;
    case 1206:  // reset light
      Bulb(c, 12, 11, 1.4);
      Text(c, 21, 18, "R", kRed);
      break;
    case 1207:
    case 1208:
    case 1209:
    case 1210: {  // smoothing group commands: a word on a surface
      Surface(c, 0xFFB0C8E8);
      static const char* kWords[] = {"NEW", "ADD", "CLEAR", "LOOSE"};
      const std::string word = kWords[id - 1207];
      if (word.size() <= 3) {
        c.Rect(4, 11, 28, 20, kWhite);
        CenteredText(c, 12, word, kBlack);
      } else {
        c.Rect(4, 12, 27, 18, kWhite);
        SmallText(c, 6, 13, word, kBlack);
      }
      break;
    }
    case 1211:  // deselect all: a wire mesh of triangles
      c.Rect(4, 4, 28, 28, kWhite);
      for (int i = 0; i <= 3; ++i) {
        c.Line({4.5 + i * 8, 4}, {4.5 + i * 8, 29}, 1, kDark);
        c.Line({4, 4.5 + i * 8}, {29, 4.5 + i * 8}, 1, kDark);
      }
      for (int cy = 0; cy < 3; ++cy)
        for (int cx = 0; cx < 3; ++cx)
          c.Line({4.5 + cx * 8, 12.5 + cy * 8}, {12.5 + cx * 8, 4.5 + cy * 8}, 0.8, kDark);
      break;
    case 1212:  // smooth shaded edge: a continuous gradient over the fold
      for (int x = 3; x <= 28; ++x) {
        const int v = 60 + (x - 3) * 7;
        c.Line({static_cast<double>(x), 8 + std::fabs(x - 16) * 0.4},
               {static_cast<double>(x), 26 - std::fabs(x - 16) * 0.2}, 1,
               0xFF000000u | (v << 16) | (v << 8) | std::min(255, v + 40));
      }
      c.Line({16, 8}, {16, 26}, 1, 0xFF6080C0);
      break;
    case 1213:  // hard shaded edge: two flat tones meeting at the fold
      c.Polygon({{3, 12}, {16, 8}, {16, 26}, {3, 24}}, 0xFF4060A0);
      c.Polygon({{16, 8}, {29, 12}, {29, 24}, {16, 26}}, 0xFFB0C8F0);
      c.Line({16, 8}, {16, 26}, 2, kBlack);
      break;
    case 1214:  // import part: arrow into a disk
      Disk(c, 12, 12, 17);
      Arrow(c, {1, 8}, {16, 20}, 3, 7, kGreen);
      break;
    case 1215:  // export part: arrow out of a disk
      Disk(c, 2, 12, 17);
      Arrow(c, {14, 20}, {29, 6}, 3, 7, kRed);
      break;
    case 1216:  // duplicate: two squares
      c.Rect(4, 4, 19, 19, kWhite), c.Frame(4, 4, 19, 19, kBlack);
      c.Rect(12, 12, 27, 27, kSky), c.Frame(12, 12, 27, 27, kBlack);
      break;
    case 1217:  // delete: waste bin
      c.Rect(8, 5, 23, 7, kDark);
      c.Rect(13, 3, 18, 5, kDark);
      c.Polygon({{9, 9}, {23, 9}, {21, 28}, {11, 28}}, kGrey);
      c.Polyline({{9, 9}, {23, 9}, {21, 28}, {11, 28}}, 1, kBlack, true);
      for (int x = 13; x <= 19; x += 3) c.Line({x + 0.5, 11}, {x + 0.5, 26}, 1, kDark);
      break;
    case 1218:
    case 1219:
    case 1220: {  // mirror planes X, Y, Z
      const int axis = id - 1218;
      if (axis == 0) c.Polygon({{13, 4}, {19, 8}, {19, 28}, {13, 24}}, 0xFFA0C0F0);
      if (axis == 1) c.Polygon({{3, 17}, {21, 17}, {29, 22}, {11, 22}}, 0xFFA0C0F0);
      if (axis == 2) c.Polygon({{5, 6}, {25, 6}, {25, 26}, {5, 26}}, 0xFFA0C0F0);
      if (axis == 0) c.Polyline({{13, 4}, {19, 8}, {19, 28}, {13, 24}}, 1, kNavy, true);
      if (axis == 1) c.Polyline({{3, 17}, {21, 17}, {29, 22}, {11, 22}}, 1, kNavy, true);
      if (axis == 2) c.Frame(5, 6, 25, 26, kNavy);
      const char* letters[] = {"X", "Y", "Z"};
      Text(c, 2, 2, letters[axis], kRed, 2);
      if (axis == 0)
        Arrow(c, {21, 16}, {30, 16}, 1.5, 4, kDark), Arrow(c, {11, 16}, {2, 16}, 1.5, 4, kDark);
      if (axis == 1)
        Arrow(c, {16, 24}, {16, 30}, 1.5, 4, kDark), Arrow(c, {16, 15}, {16, 9}, 1.5, 4, kDark);
      if (axis == 2) Arrow(c, {15, 16}, {23, 22}, 1.5, 4, kDark);
      break;
    }
    case 1221:  // centre the part on its wheels: wheel in cross-hairs
      CrossHairs(c, kRed);
      Wheel(c, 16, 16, 6.5);
      break;
    case 1222:  // centre: cross-hairs
      CrossHairs(c, kRed);
      c.Disc(16, 16, 2, kRed);
      break;
    case 1223:  // add special-name dummy: ADD with a label
      c.Rect(3, 3, 28, 13, kWhite), c.Frame(3, 3, 28, 13, kBlack);
      c.Line({6, 8}, {25, 8}, 1, kGrey);
      CenteredText(c, 19, "ADD", kNavy);
      break;
    case 1224:  // add light dummy: ADD with light rays
      c.Disc(16, 8, 4, kYellow);
      for (int a = 0; a < 360; a += 45)
        c.Line(ArcPoint(16, 8, 5.5, a), ArcPoint(16, 8, 8, a), 1, kOrange);
      CenteredText(c, 20, "ADD", kNavy);
      break;
    case 1225:  // help
      c.Disc(16, 16, 13, kBlue);
      Text(c, 11, 7, "?", kWhite, 2);
      c.Rect(11, 7, 20, 24, kBlue);
      Text(c, 11, 6, "?", kWhite, 2);
      break;
    case 1230:  // Camera/Light mode
      Camera(c, 2, 9, 1.1);
      Bulb(c, 24, 10, 1.1);
      break;
    case 1231:  // Parts mode: wheels
      Wheel(c, 10, 11, 7);
      Wheel(c, 22, 21, 7);
      break;
    case 1232:  // Surfaces mode
      Surface(c, 0xFFE0A040);
      break;
    case 1233:  // Dummies mode: licence plate with a light
      c.Rect(3, 16, 28, 27, kWhite), c.Frame(3, 16, 28, 27, kBlack);
      c.Rect(4, 17, 6, 26, kBlue);
      for (int x = 9; x <= 25; x += 4) c.Rect(x, 19, x + 2, 24, kBlack);
      c.Disc(16, 8, 4, kYellow), c.Ring(16, 8, 4, 1, kOrange);
      for (int a = 0; a < 180; a += 45)
        c.Line(ArcPoint(16, 8, 5, a), ArcPoint(16, 8, 7.5, a), 1, kOrange);
      break;
    case 1234:  // Colors mode: colour wheel
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const double dx = x + 0.5 - 16, dy = y + 0.5 - 16, d = std::hypot(dx, dy);
          if (d > 13 || d < 4) continue;
          const double hue = (std::atan2(-dy, dx) / M_PI + 1.0) * 3.0;  // 0..6
          const int sector = static_cast<int>(hue) % 6;
          const double f = hue - std::floor(hue);
          int r = 0, g = 0, b = 0;
          const int up = static_cast<int>(255 * f), down = 255 - up;
          switch (sector) {
            case 0:
              r = 255, g = up;
              break;
            case 1:
              r = down, g = 255;
              break;
            case 2:
              g = 255, b = up;
              break;
            case 3:
              g = down, b = 255;
              break;
            case 4:
              r = up, b = 255;
              break;
            default:
              r = 255, b = down;
              break;
          }
          c.Set(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
      break;
    case 1235:  // wireframes
      c.Polyline(MidTriangle(), 2, kBlack, true);
      c.Line({16, 5}, {16, 26}, 1, kBlack);
      break;
    case 1236:  // solid
      c.Polygon(MidTriangle(), kGrey);
      c.Polygon({{16, 5}, {27, 26}, {16, 26}}, kDark);
      break;
    case 1237:  // textures: a checkered triangle
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
          Canvas probe(1, 1, 0);
          (void)probe;
          const double py = y + 0.5, px_ = x + 0.5;
          const double t = (py - 5) / 21.0;
          if (t < 0 || t > 1) continue;
          if (px_ < 16 - 11 * t || px_ > 16 + 11 * t) continue;
          c.Set(x, y, dark ? kRed : kYellow);
        }
      break;
    case 1238:  // normals: a surface with little arrows standing on it
      c.Polygon({{2, 26}, {10, 20}, {30, 20}, {22, 26}}, kGrey);
      Arrow(c, {9, 24}, {7, 6}, 1.5, 5, kBlue);
      Arrow(c, {16, 23}, {16, 4}, 1.5, 5, kBlue);
      Arrow(c, {23, 22}, {25, 6}, 1.5, 5, kBlue);
      break;
    case 1239:  // free perspective view
      CarPerspective(c);
      break;
    case 1240:  // view slot 1
      CarEnd(c, true);
      break;
    case 1241:  // view slot 2
      CarSide(c, 2, 9, kRed);
      break;
    case 1242:  // view slot 3: from above
      CarTop(c, false);
      break;
    case 1243:  // view slot 4
      CarEnd(c, false);
      break;
    case 1244:  // view slot 5
      CarSide(c, 2, 9, kRed, true);
      break;
    case 1245:  // view slot 6: from below
      CarTop(c, true);
      break;
    case 1246:  // orbit about the part: wheel in a frame
      c.Frame(3, 3, 28, 28, kBlue), c.Frame(4, 4, 27, 27, kBlue);
      Wheel(c, 16, 16, 8);
      break;
    case 1247:  // camera orbit
      Orbit(c, [&] { Camera(c, 10, 10, 0.8); });
      break;
    case 1248:  // pan
      FourArrows(c, kNavy);
      break;
    case 1249:  // turn the camera
    case 1252:  // turn the light
      TurningArrows(c, id == 1249 ? kNavy : kOrange);
      if (id == 1252)
        c.Disc(16, 16, 4, kYellow);
      else
        c.Rect(13, 14, 19, 18, kDark);
      break;
    case 1250:  // the light follows the camera: camera with bulb
      Camera(c, 1, 12, 1.1);
      Bulb(c, 24, 9, 1.0);
      Arrow(c, {18, 18}, {28, 22}, 1.5, 4, kOrange);
      break;
    case 1251:  // light orbit
      Orbit(c, [&] { Bulb(c, 16, 14, 0.8); });
      break;
    case 1253:
    case 1254:
    case 1255:
      Axes(c, id - 1253);
      break;
    case 1256:  // move the part: wheel with axes
      Axes(c, -1);
      Wheel(c, 21, 10, 6);
      break;
    case 1257:  // move the origin only: axes alone
      Axes(c, -1);
      c.Disc(13, 19, 2.5, kBlack);
      break;
    case 1258:  // pick: arrow pointer
      c.Polygon({{9, 3}, {9, 25}, {14, 20}, {18, 29}, {21, 27}, {17, 19}, {24, 19}}, kWhite);
      c.Polyline({{9, 3}, {9, 25}, {14, 20}, {18, 29}, {21, 27}, {17, 19}, {24, 19}}, 1, kBlack,
                 true);
      break;
    case 1259:  // rectangle, triangles wholly inside: triangle in a frame
      for (int i = 2; i < 30; i += 3)
        c.Set(i, 2, kBlack), c.Set(i, 29, kBlack), c.Set(2, i, kBlack), c.Set(29, i, kBlack);
      c.Polygon({{7, 25}, {16, 7}, {25, 25}}, kBlue);
      break;
    case 1260:  // rectangle, touched triangles: triangle with plus
      for (int i = 2; i < 22; i += 3)
        c.Set(i, 10, kBlack), c.Set(i, 29, kBlack), c.Set(2, i + 8, kBlack),
            c.Set(21, i + 8, kBlack);
      c.Polygon({{10, 29}, {20, 8}, {30, 29}}, kBlue);
      c.Line({7, 1}, {7, 11}, 2.5, kGreen), c.Line({2, 6}, {12, 6}, 2.5, kGreen);
      break;
    case 1261:  // smooth edge painter
      Diamond(c, true);
      break;
    case 1262:  // hard edge painter
      Diamond(c, false);
      break;
    case 1263:  // primary colours: car body
      CarSide(c, 2, 8, kRed);
      break;
    case 1264: {  // interior: a seat
      std::vector<Pt> seat = {{9, 3}, {15, 3}, {17, 18}, {27, 18}, {28, 25}, {10, 25}};
      c.Polygon(seat, 0xFF806040);
      c.Polyline(seat, 1, kBlack, true);
      c.Line({12, 25}, {12, 29}, 2, kDark), c.Line({25, 25}, {25, 29}, 2, kDark);
      break;
    }
    case 1265:  // secondary colours: car with 2
      CarSide(c, 2, 13, kBlue);
      Text(c, 12, 1, "2", kBlack, 1);
      c.Rect(11, 0, 21, 10, kFace);
      Text(c, 12, 1, "2", kNavy, 1);
      break;
    case 1266:  // driver's head with a helmet
      c.Disc(16, 15, 11, kWhite);
      c.Ring(16, 15, 11, 1, kBlack);
      c.Rect(7, 12, 25, 19, kNavy);
      c.Rect(9, 13, 23, 17, kSky);
      c.Rect(13, 26, 19, 30, kGrey);
      break;
    default:
      break;
  }
  return c;
}

// [SECTION] Icon and cursors -----------------------------------------------------------------

// The program icon: a car in perspective over a blue ground with the view's badge colours.
Canvas Icon(int size) {
  Canvas small(32, 32, kClear);
  small.Disc(16, 16, 15.5, 0xFF2050A0);
  small.Ring(16, 16, 15, 1, 0xFF102850);
  CarPerspective(small, kRed);
  Canvas c(size, size, kClear);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) c.Set(x, y, small.Get(x * 32 / size, y * 32 / size));
  return c;
}

// The two Surfaces cursors: a diamond 17 pixels across centred on the hot spot (8, 8) with
// a white edge on its right side. 1400: left part white, right part black, vertical stripes
// between them. 1401: left half white, right half black. Outside the diamond transparent.
Canvas Cursor(int id) {
  Canvas c(32, 32, kClear);
  for (int y = 0; y <= 16; ++y)
    for (int x = 0; x <= 16; ++x) {
      const int dx = x - 8, dy = y - 8;
      const int d = std::abs(dx) + std::abs(dy);
      if (d > 8) continue;
      Color col;
      if (id == 1400) {
        if (dx < -2)
          col = kWhite;
        else if (dx > 2)
          col = kBlack;
        else
          col = ((dx + 8) % 2 == 0) ? kBlack : kWhite;
      } else {
        col = dx < 0 ? kWhite : kBlack;
      }
      if (d == 8 && dx > 0) col = kWhite;   // the white right edge
      if (d == 8 && dx <= 0) col = kBlack;  // a dark outline on the left keeps it visible
      if (d == 8 && dx == 0) col = kWhite;
      c.Set(x, y, col);
    }
  return c;
}

// [SECTION] Output ---------------------------------------------------------------------------

std::vector<std::uint8_t> EncodePng(const Canvas& c, bool alpha) {
  return vornelle::tools::EncodePng(c.w, c.h, c.px, alpha);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  return vornelle::tools::WriteFile(path, bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resources <repository root>\n");
    return 2;
  }
  const std::string root = argv[1];
  struct Item {
    std::string name;  // file name under resources/
    std::vector<std::uint8_t> png;
  };
  std::vector<Item> items;
  for (int id = 1200; id <= 1266; ++id) {
    if (id >= 1226 && id <= 1229) continue;
    items.push_back(
        {"buttons/button_" + std::to_string(id) + ".png", EncodePng(Button(id), false)});
  }
  items.push_back({"cursor_1400.png", EncodePng(Cursor(1400), true)});
  items.push_back({"cursor_1401.png", EncodePng(Cursor(1401), true)});
  items.push_back({"view3d_icon_64.png", EncodePng(Icon(64), true)});
  items.push_back({"view3d_icon_32.png", EncodePng(Icon(32), true)});

  for (const Item& item : items) {
    if (item.png.empty() || !WriteFile(root + "/resources/" + item.name, item.png)) {
      std::fprintf(stderr, "cannot write resources/%s\n", item.name.c_str());
      return 1;
    }
  }

  std::printf("%zu pictures written\n", items.size());
  return 0;
}
