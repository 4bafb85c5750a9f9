// A plain scan converter written straight from the rules, one attribute at a time, with its
// own edge table: the oracle the view's rasterizer is compared with. It is meant for finite
// inputs only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "view3d/view.h"

namespace vornelle::testing::reference {

// Draws polygons and lines into a pixel buffer and a depth buffer, clipped to the view's
// rectangle. A polygon takes two steps that share the table in Target: Walk interpolates x and the
// attributes along the sides and stores both ends of the rows, then Fill interpolates between
// those ends. Fill must follow the Walk of the same polygon with the same A, since the next Walk
// overwrites the table. Line goes straight to the buffers.
struct Target {
  ViewRect rect;
  std::vector<std::int32_t> rows;
  // Buffers and tint are held by address, so both vectors and the view must outlive the Target;
  // rect and rows are copies.
  std::vector<std::uint32_t>* pixels;
  std::vector<float>* depths;
  const GlassTint* tint;
  // Row y starts at y * 10: x and up to four attributes of the left end in slots 0 to 4, the right
  // end in 5 to 9. A can be 4 at most.
  std::vector<float> table;  // rows * 2 * (1 + 4)

  Target(const View3D& view, std::vector<std::uint32_t>& px, std::vector<float>& dp)
      : rect(view.Buffers.Rect),
        rows(view.Buffers.RowOffsets),
        pixels(&px),
        depths(&dp),
        tint(&view.Glass),
        table(view.Buffers.RowOffsets.size() * 10, 0.0f) {}
};

// The default, 0 to -1, is empty, so Fill draws nothing for it.
struct Range {
  bool visible = false;
  int first = 0, last = -1;
};

// poly: edgeCount + 1 vertices of (x, y, A attributes).
template <int A>
Range Walk(Target& t, const float* poly, int edgeCount) {
  const float top = t.rect.ClipTop, bottom = t.rect.ClipBottom;
  float lowest = 3.0e38f, highest = -1.0f;
  // Edge e reads vertex e + 1, so the last vertex must repeat the first. With y growing downward
  // and a clockwise outline, falling edges are right ends and rising edges left ends; horizontal
  // edges write nothing.
  for (int e = 0; e < edgeCount; ++e) {
    const float* P = poly + e * (2 + A);
    const float* Q = P + (2 + A);
    const float dy = Q[1] - P[1];
    float v[1 + A], s[1 + A];
    v[0] = P[0];
    for (int k = 0; k < A; ++k) v[1 + k] = P[2 + k];
    if (dy > 0.0f) {
      s[0] = (Q[0] - P[0]) / dy;
      for (int k = 0; k < A; ++k) s[1 + k] = (Q[2 + k] - P[2 + k]) / dy;
      float y = P[1];
      if (y < top) {
        for (int k = 0; k <= A; ++k) v[k] += s[k] * (top - y);
        y = top;
      }
      const float last = std::min(Q[1], bottom);
      lowest = std::min(lowest, y);
      highest = std::max(highest, last);
      for (; y <= last; y += 1.0f) {
        float* end = &t.table[static_cast<int>(y) * 10 + 5];
        for (int k = 0; k <= A; ++k) {
          end[k] = v[k];
          v[k] += s[k];
        }
      }
    } else if (dy < 0.0f) {
      // dy is negative here, so this is the change per row upward, matching the loop's falling y.
      s[0] = (P[0] - Q[0]) / dy;
      for (int k = 0; k < A; ++k) s[1 + k] = (P[2 + k] - Q[2 + k]) / dy;
      float y = P[1];
      if (y > bottom) {
        for (int k = 0; k <= A; ++k) v[k] += s[k] * (y - bottom);
        y = bottom;
      }
      const float last = std::max(Q[1], top);
      lowest = std::min(lowest, last);
      highest = std::max(highest, y);
      for (; y >= last; y -= 1.0f) {
        float* start = &t.table[static_cast<int>(y) * 10];
        for (int k = 0; k <= A; ++k) {
          start[k] = v[k];
          v[k] += s[k];
        }
      }
    }
  }
  Range r;
  // The limits were clamped on the way, so Fill needs no vertical clipping. A polygon that only
  // touches the top or bottom clip row is invisible.
  if (lowest >= bottom || highest <= top) return r;
  r.visible = true;
  r.first = static_cast<int>(lowest);
  r.last = static_cast<int>(highest);
  return r;
}

enum class Kind { Shaded, Glass, Textured };

// Depth is the last attribute and intensity the first, but Textured needs A = 4: u, v, intensity,
// depth. Only Textured reads the texture.
template <int A>
void Fill(Target& t, Range r, Kind kind, const std::uint32_t* texture, std::uint32_t mask) {
  for (int y = r.first; y <= r.last; ++y) {
    const float* e = &t.table[y * 10];
    float xs = e[0], xe = e[5];
    if (xs >= t.rect.ClipRight || xe <= t.rect.ClipLeft) continue;
    float a[A], d[A];
    for (int k = 0; k < A; ++k) {
      a[k] = e[1 + k];
      d[k] = xe != xs ? (e[6 + k] - e[1 + k]) / (xe - xs) : 0.0f;
    }
    if (xs < t.rect.ClipLeft) {
      for (int k = 0; k < A; ++k) a[k] += d[k] * (t.rect.ClipLeft - xs);
      xs = t.rect.ClipLeft;
    }
    if (xe > t.rect.ClipRight) xe = t.rect.ClipRight;
    // Both ends are drawn: 90 to 110 gives n = 20, hence 21 pixels.
    const int n = static_cast<int>(xe - xs);
    for (int k = 0; k <= n; ++k) {
      const int at = t.rows[y] + static_cast<int>(xs) + k;
      std::uint32_t& px = (*t.pixels)[at];
      float& dp = (*t.depths)[at];
      const float z = a[A - 1];
      // Larger z is nearer; on a tie the earlier pixel stays.
      if (z > dp) {
        if (kind == Kind::Shaded) {
          const std::uint32_t N = static_cast<std::uint32_t>(static_cast<int>(a[0]));
          px = mask & (N * 0x010101u);
          dp = z;
        } else if (kind == Kind::Glass) {
          const std::uint32_t N = static_cast<std::uint32_t>(static_cast<int>(a[0]));
          const std::uint32_t c[3] = {(px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF};
          std::uint32_t out = 0;
          for (int ch = 0; ch < 3; ++ch) out = out << 8 | (*t.tint)[(c[ch] * N) >> 8][ch];
          px = mask & out;
          dp = z;
        } else {
          const int tu = static_cast<int>(a[0]) & 511, tv = static_cast<int>(a[1]) & 511;
          const std::uint32_t tex = texture[tv * 512 + tu];
          // A texel with a zero top byte leaves colour and depth untouched.
          if ((tex >> 24) != 0) {
            const std::uint32_t V = static_cast<std::uint32_t>(static_cast<int>(a[2]));
            // 0x40 at intensity 255 is 16320, and >> 8 gives 0x3F.
            const std::uint32_t rr = ((((tex >> 16) & 0xFF) * V) & 0xFFFF) >> 8;
            const std::uint32_t gg = ((((tex >> 8) & 0xFF) * V) & 0xFFFF) >> 8;
            const std::uint32_t bb = (((tex & 0xFF) * V) & 0xFFFF) >> 8;
            px = mask & (rr << 16 | gg << 8 | bb);
            dp = z;
          }
        }
      }
      // Steps even after a rejected pixel, to stay in line with x.
      for (int q = 0; q < A; ++q) a[q] += d[q];
    }
  }
}

inline void Line(Target& t, float x0, float y0, float z0, float x1, float y1, float z1,
                 std::uint32_t colour) {
  const ViewRect& c = t.rect;
  float dx = x1 - x0, dy = y1 - y0;
  auto plot = [&](int x, int y, float z) {
    const int at = t.rows[y] + x;
    // Equality passes, so a line shows on the surface it lies in. Depth is not written.
    if ((*t.depths)[at] <= z) (*t.pixels)[at] = colour;
  };
  if (std::fabs(dy) < std::fabs(dx)) {
    if (dx < 0) {
      std::swap(x0, x1), std::swap(y0, y1), std::swap(z0, z1);
      dx = -dx, dy = -dy;
    }
    if (!(x0 < c.ClipRight && x1 > c.ClipLeft)) return;
    const float dz = (z1 - z0) / dx, sy = dy / dx;
    float y = y0, z = z0;
    if (x0 < c.ClipLeft) {
      y += sy * (c.ClipLeft - x0);
      z += dz * (c.ClipLeft - x0);
      x0 = c.ClipLeft;
    }
    if (x1 > c.ClipRight) x1 = c.ClipRight;
    const int n = static_cast<int>(x1 - x0);
    // Only x was clipped beforehand, so y is tested per pixel.
    for (int k = 0; k <= n; ++k, z += dz, y += sy)
      if (c.ClipTop <= y && y <= c.ClipBottom)
        plot(static_cast<int>(x0) + k, static_cast<int>(y), z);
  } else {
    // dx is zero here too: a single point draws nothing, and the division below is avoided.
    if (dy == 0) return;
    if (dy < 0) {
      std::swap(x0, x1), std::swap(y0, y1), std::swap(z0, z1);
      dx = -dx, dy = -dy;
    }
    if (!(y0 < c.ClipBottom && y1 > c.ClipTop)) return;
    const float dz = (z1 - z0) / dy, sx = dx / dy;
    float x = x0, z = z0;
    if (y0 < c.ClipTop) {
      x += sx * (c.ClipTop - y0);
      z += dz * (c.ClipTop - y0);
      y0 = c.ClipTop;
    }
    if (y1 > c.ClipBottom) y1 = c.ClipBottom;
    const int n = static_cast<int>(y1 - y0);
    for (int k = 0; k <= n; ++k, z += dz, x += sx)
      if (c.ClipLeft <= x && x <= c.ClipRight)
        plot(static_cast<int>(x), static_cast<int>(y0) + k, z);
  }
}

}  // namespace vornelle::testing::reference
