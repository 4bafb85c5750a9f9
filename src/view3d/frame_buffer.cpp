// Buffers, view rectangle, sprite area.
//
// [SECTION] Sprite sources
// [SECTION] Buffers and view size
// [SECTION] Whole-view operations
#include "view3d/frame_buffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace vornelle {

// [SECTION] Sprite sources -------------------------------------------------------------------

namespace {

using Greys24 = std::array<std::uint8_t, 24 * 24>;
using Greys16 = std::array<std::uint8_t, 16 * 16>;

// Keeps the brighter of the old and new value, so the faint rim of a later stroke can't darken a
// stroke it crosses. Positions outside the image are dropped.
void Plot(std::uint8_t* image, int size, int x, int y, std::uint8_t v) {
  if (x >= 0 && y >= 0 && x < size && y < size) {
    std::uint8_t& p = image[y * size + x];
    p = std::max(p, v);
  }
}

// Anti-aliased-looking thick line by sampling the distance to the segment.
void Segment(std::uint8_t* image, int size, float ax, float ay, float bx, float by, float width) {
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Distance is measured from the pixel's centre, hence the half-pixel shift.
      float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      float dx = bx - ax, dy = by - ay;
      float len2 = dx * dx + dy * dy;
      // A zero-length segment would divide by zero; t = 0 makes it a round dot at (ax, ay).
      float t = len2 > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0f;
      // Limiting t to the segment makes pixels past an end measure to the end point, which rounds
      // the stroke's ends.
      t = std::clamp(t, 0.0f, 1.0f);
      float qx = ax + t * dx - px, qy = ay + t * dy - py;
      float d = std::sqrt(qx * qx + qy * qy);
      // Coverage falls linearly over one pixel around the stroke's edge. With width 1.6, a pixel
      // is full up to d = 0.3, about half at d = 0.8 and empty from d = 1.3.
      float cover = std::clamp(width * 0.5f + 0.5f - d, 0.0f, 1.0f);
      Plot(image, size, x, y, static_cast<std::uint8_t>(cover * 255.0f));
    }
  }
}

// Four-headed arrow: the pan handle.
Greys24 MakePanHandle() {
  Greys24 g{};
  std::uint8_t* p = g.data();
  Segment(p, 24, 4.0f, 12.0f, 20.0f, 12.0f, 1.6f);
  Segment(p, 24, 12.0f, 4.0f, 12.0f, 20.0f, 1.6f);
  // Heads: two short strokes at each end.
  Segment(p, 24, 3.0f, 12.0f, 7.0f, 8.0f, 1.6f);
  Segment(p, 24, 3.0f, 12.0f, 7.0f, 16.0f, 1.6f);
  Segment(p, 24, 21.0f, 12.0f, 17.0f, 8.0f, 1.6f);
  Segment(p, 24, 21.0f, 12.0f, 17.0f, 16.0f, 1.6f);
  Segment(p, 24, 12.0f, 3.0f, 8.0f, 7.0f, 1.6f);
  Segment(p, 24, 12.0f, 3.0f, 16.0f, 7.0f, 1.6f);
  Segment(p, 24, 12.0f, 21.0f, 8.0f, 17.0f, 1.6f);
  Segment(p, 24, 12.0f, 21.0f, 16.0f, 17.0f, 1.6f);
  return g;
}

// Two curved arrows on a circle: the orbit handle.
Greys24 MakeOrbitHandle() {
  Greys24 g{};
  std::uint8_t* p = g.data();
  const float cx = 12.0f, cy = 12.0f, r = 7.5f;
  const float pi = 3.14159265f;
  for (int arc = 0; arc < 2; ++arc) {
    // Each arc stops 0.35 radians short of the half circle at both ends, so the two arcs leave
    // gaps of 0.7 radians between them. The first runs from 0.35 to about 2.79.
    float start = static_cast<float>(arc) * pi + 0.35f, end = start + pi - 0.7f;
    const int steps = 12;
    // The arc is drawn as 12 chords. After the loop px, py hold the arc's end point, which the
    // arrow head below starts from.
    float px = cx + r * std::cos(start), py = cy + r * std::sin(start);
    for (int s = 1; s <= steps; ++s) {
      float a = start + (end - start) * static_cast<float>(s) / static_cast<float>(steps);
      float qx = cx + r * std::cos(a), qy = cy + r * std::sin(a);
      Segment(p, 24, px, py, qx, qy, 1.6f);
      px = qx;
      py = qy;
    }
    // Arrow head at the end of the arc, pointing along the turn.
    float tx = -std::sin(end), ty = std::cos(end);  // tangent
    float nx = std::cos(end), ny = std::sin(end);   // outward normal
    // Both strokes of the head run 3.5 pixels back along the tangent, one 3 pixels outward and the
    // other 3 pixels inward.
    Segment(p, 24, px, py, px - 3.5f * tx + 3.0f * nx, py - 3.5f * ty + 3.0f * ny, 1.6f);
    Segment(p, 24, px, py, px - 3.5f * tx - 3.0f * nx, py - 3.5f * ty - 3.0f * ny, 1.6f);
  }
  return g;
}

// A small car side view on light grey: outline (filled = false) or solid.
Greys16 MakePartIcon(bool filled) {
  Greys16 g;
  g.fill(0xD0);
  // Body rows 7..11 from column 1 to 14, cabin rows 4..6 from 4 to 10, wheels at 4 and 11.
  auto inside = [](int x, int y) {
    bool body = y >= 7 && y <= 11 && x >= 1 && x <= 14;
    // The cabin narrows by one column on each side per row upwards: row 6 covers columns 4..11,
    // row 5 covers 5..10 and row 4 covers 6..9.
    bool cabin = y >= 4 && y <= 6 && x >= 4 + (6 - y) && x <= 10 - (6 - y) + 1;
    return body || cabin;
  };
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      bool in = inside(x, y);
      // A pixel is on the edge when one of its four neighbours lies outside the shape. The test
      // calls the shape function rather than reading the image, so coordinates such as -1 do no
      // harm.
      bool edge =
          in && (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1));
      if (filled ? in : edge) g[y * 16 + x] = 0x20;
    }
  }
  // The wheels come after the body because they overwrite its bottom row, 11. Corner offsets give
  // 1 + 1 = 2, so each wheel is a full 3 x 3 block.
  for (int w = 0; w < 2; ++w) {
    int wx = w == 0 ? 4 : 11, wy = 12;
    for (int y = wy - 1; y <= wy + 1; ++y)
      for (int x = wx - 1; x <= wx + 1; ++x)
        if ((x - wx) * (x - wx) + (y - wy) * (y - wy) <= 2) g[y * 16 + x] = 0x00;
  }
  return g;
}

struct SpriteSources {
  std::array<std::uint8_t, 2 * 576> handles{};
  std::array<std::uint8_t, 2 * 256> icons{};
  SpriteSources() {
    Greys24 pan = MakePanHandle(), orbit = MakeOrbitHandle();
    std::copy(pan.begin(), pan.end(), handles.begin());
    std::copy(orbit.begin(), orbit.end(), handles.begin() + 576);
    Greys16 outline = MakePartIcon(false), solid = MakePartIcon(true);
    std::copy(outline.begin(), outline.end(), icons.begin());
    std::copy(solid.begin(), solid.end(), icons.begin() + 256);
  }
};

const SpriteSources& Sources() {
  // Built on the first call and kept until the program ends, so the pointers handed out below stay
  // valid between calls.
  static const SpriteSources sources;
  return sources;
}

}  // namespace

const std::uint8_t* HandleImageGreys() { return Sources().handles.data(); }
const std::uint8_t* PartIconImageGreys() { return Sources().icons.data(); }

// [SECTION] Buffers and view size ------------------------------------------------------------

void SetScreenSize(ViewBuffers& buffers, int screenWidth, int screenHeight) {
  buffers.ScreenWidth = std::max(0, screenWidth);
  buffers.ScreenHeight = std::max(0, screenHeight);
  // CreateViewBuffers takes its size from these fields, so this must run first. A screen height of
  // 0 leaves the table empty.
  buffers.RowOffsets.assign(static_cast<std::size_t>(buffers.ScreenHeight), 0);
  for (int y = 0; y < buffers.ScreenHeight; ++y) buffers.RowOffsets[y] = y * buffers.ScreenWidth;
}

bool CreateViewBuffers(ViewBuffers& buffers, Messages& messages) {
  // The old buffers are dropped before anything can fail, so a failed call leaves none behind and
  // their memory is free for the new ones.
  buffers.Frame = FrameBuffer{};
  buffers.Depth = DepthBuffer{};
  const int w = buffers.ScreenWidth, h = buffers.ScreenHeight;
  // Every row offset and pixel index must fit in the 32-bit offsets.
  if (w <= 0 || h <= 0 ||
      static_cast<std::int64_t>(w) * h > std::numeric_limits<std::int32_t>::max()) {
    messages.Error("Out of memory!");
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  try {
    buffers.Frame.Pixels = ModelArray<std::uint32_t>(count);
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
  try {
    buffers.Depth.Depths = ModelArray<float>(count);
    // New depths count as unset, so SetDepthRows has to run again, for instance through
    // SetViewSize, before they are read.
    buffers.Depth.FarRows = 0;
  } catch (const std::bad_alloc&) {
    // The frame buffer is given up too, so that ViewHasPixels reports false and the whole-view
    // operations do nothing.
    buffers.Frame = FrameBuffer{};
    messages.Error("Out of memory! (z-buffer)");
    return false;
  }
  buffers.Frame.Width = w;
  buffers.Frame.Height = h;
  return true;
}

// A client area of 1000 x 700 on a larger screen gives a view of 808 x 652, right and bottom clip
// edges 807 and 651, and centre (404, 326).
void SetViewSize(ViewBuffers& buffers, int clientWidth, int clientHeight) {
  const int c = std::min(clientWidth, buffers.ScreenWidth);
  const int d = std::min(clientHeight, buffers.ScreenHeight);
  ViewRect& r = buffers.Rect;
  r.X = 0;
  r.Y = 0;
  r.Width = c - kViewLeft;
  r.Height = d - kViewTop;
  r.ClipLeft = 0.0f;
  r.ClipTop = 0.0f;
  r.ClipRight = static_cast<float>(r.Width - 1);
  r.ClipBottom = static_cast<float>(r.Height - 1);
  r.CenterX = static_cast<float>(r.Width >> 1);
  r.CenterY = static_cast<float>(r.Height >> 1);
  SetDepthRows(buffers, r.Height);
}

void SetDepthRows(ViewBuffers& buffers, int rows) {
  DepthBuffer& depth = buffers.Depth;
  rows = std::min(rows, buffers.ScreenHeight);
  const auto W = static_cast<std::size_t>(std::max(buffers.ScreenWidth, 0));
  // FarRows only grows here, so shrinking and re-enlarging the view fills nothing again. Zero or
  // negative rows leave at the first test, before the cast to an unsigned size; missing buffers
  // leave at the second.
  if (rows <= depth.FarRows || depth.Depths.size() < static_cast<std::size_t>(rows) * W) return;
  // Only the new rows are filled: growing from 600 to 652 writes rows 600..651 and keeps the
  // depths above them.
  std::fill(depth.Depths.begin() + static_cast<std::ptrdiff_t>(depth.FarRows * W),
            depth.Depths.begin() + static_cast<std::ptrdiff_t>(rows * W), kFarDepth);
  depth.FarRows = rows;
}

// [SECTION] Whole-view operations ------------------------------------------------------------

void PrepareSprites(ViewBuffers& buffers) {
  const int W = buffers.ScreenWidth;
  // The leftmost sprite starts at W - 64 and the lowest one ends at row 24 + 15 = 39, which sets
  // both minimums.
  if (buffers.Frame.Pixels.empty() || W < 64 || buffers.ScreenHeight < 40) return;
  std::uint32_t* pixels = buffers.Frame.Pixels.data();
  const std::uint8_t* handles = HandleImageGreys();
  for (int image = 0; image < 2; ++image) {
    for (int y = 0; y < 24; ++y) {
      std::uint32_t* row = pixels + buffers.RowOffsets[y] + SpriteArea::BadgeX(W) + 24 * image;
      for (int x = 0; x < 24; ++x) {
        std::uint32_t v = handles[image * 576 + y * 24 + x];
        row[x] = v << 16 | v << 8 | v;
      }
    }
  }
  const std::uint8_t* icons = PartIconImageGreys();
  for (int image = 0; image < 2; ++image) {
    for (int highlighted = 0; highlighted < 2; ++highlighted) {
      const int x0 = SpriteArea::PartIconX(W, image, highlighted != 0);
      for (int y = 0; y < 16; ++y) {
        std::uint32_t* row = pixels + buffers.RowOffsets[SpriteArea::PartIconY + y] + x0;
        for (int x = 0; x < 16; ++x) {
          std::uint32_t v = icons[image * 256 + y * 16 + x];
          if (highlighted) {
            // The highlighted copy is inverted and tinted blue. The light ground 0xD0 becomes red
            // and green 47 with blue 151; black becomes white, since 127 + 128 = 255 still fits
            // the byte.
            std::uint32_t blue = ((255 - v) >> 1) + 128, green = 255 - v, red = 255 - v;
            row[x] = red << 16 | green << 8 | blue;
          } else {
            row[x] = v << 16 | v << 8 | v;
          }
        }
      }
    }
  }
}

void FillViewGrey(ViewBuffers& buffers) {
  if (!ViewHasPixels(buffers)) return;
  const ViewRect& r = buffers.Rect;
  for (int y = 0; y < r.Height; ++y) {
    // Rows start a full screen width apart but only the view's width is filled, so the sprite
    // columns at the right survive.
    std::uint32_t* row = buffers.Frame.Pixels.data() + buffers.RowOffsets[y];
    std::fill(row, row + r.Width, kGreyViewColor);
  }
}

void StampCornerBadge(ViewBuffers& buffers) { StampCornerBadgeRows(buffers, 0, kBadgeHeight - 1); }

void StampCornerBadgeRows(ViewBuffers& buffers, int first, int last) {
  if (!ViewHasPixels(buffers) || buffers.Rect.Width < kBadgeWidth) return;
  const int W = buffers.ScreenWidth;
  // The inclusive last row becomes an exclusive bound, cut to the badge and to the view's height.
  const int rows = std::min({kBadgeHeight, buffers.Rect.Height, last + 1});
  std::uint32_t* pixels = buffers.Frame.Pixels.data();
  for (int y = std::max(first, 0); y < rows; ++y) {
    // The source columns lie right of the view, so stamping never alters the image it reads. Zero
    // pixels of the badge leave the picture as it is, and stamping twice gives the same result as
    // once.
    std::uint32_t* dst = pixels + buffers.RowOffsets[y] + buffers.Rect.Width - kBadgeWidth;
    const std::uint32_t* src = pixels + buffers.RowOffsets[y] + SpriteArea::BadgeX(W);
    for (int x = 0; x < kBadgeWidth; ++x) dst[x] |= src[x];
  }
}

}  // namespace vornelle
