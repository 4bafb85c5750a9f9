// Edge walkers, span fillers, triangles and lines.
//
// [SECTION] Tables
// [SECTION] Edge walkers
// [SECTION] Span fillers
// [SECTION] Triangles
// [SECTION] Lines
#include "view3d/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "view3d/view.h"

namespace vornelle {

// [SECTION] Tables ---------------------------------------------------------------------------

void ResizeEdgeTable(EdgeTable& table, int rows) {
  table.Rows = std::max(0, rows);
  table.Shaded.assign(static_cast<std::size_t>(table.Rows) * 6, 0.0f);
  table.Textured.assign(static_cast<std::size_t>(table.Rows) * 10, 0.0f);
}

void FillGlassTint(GlassTint& tint) {
  for (int i = 0; i < 256; ++i) {
    const int up = (i + 1) / 2, down = i / 2;
    tint[i][0] = static_cast<std::uint8_t>(75 + (i <= 150 ? up : down));
    tint[i][1] = static_cast<std::uint8_t>(96 + (i <= 192 ? up : down));
    tint[i][2] = static_cast<std::uint8_t>(128 + down);
  }
}

// [SECTION] Edge walkers ---------------------------------------------------------------------

namespace {

// Walks one polygon with A attributes after x and y (vertex stride 2 + A floats) into a
// table of rows of 2 * (1 + A) floats. The edge table has a row for every row the clip can
// admit, so the stores stay inside it.
template <int A>
RowRange Walk(const ViewRect& rect, float* table, int tableRows, const float* polygon,
              int edgeCount) {
  constexpr int kStride = 2 + A;
  constexpr int kRow = 2 * (1 + A);
  const float top = rect.ClipTop;
  // A view taller than the table (cannot happen with a table as tall as the screen) is
  // clipped to the table.
  const float bottom = std::min(rect.ClipBottom, static_cast<float>(tableRows - 1));
  float lowest = 3.0e38f;  // above every row of the view
  float highest = -1.0f;   // below row 0
  for (int e = 0; e < edgeCount; ++e) {
    const float* P = polygon + e * kStride;
    const float* Q = P + kStride;
    const float dy = Q[1] - P[1];
    float v[1 + A], s[1 + A];  // x and the attributes, their slopes
    if (dy > 0.0f) {
      s[0] = (Q[0] - P[0]) / dy;
      v[0] = P[0];
      for (int k = 0; k < A; ++k) {
        s[1 + k] = (Q[2 + k] - P[2 + k]) / dy;
        v[1 + k] = P[2 + k];
      }
      float y = P[1];
      if (y < top) {
        const float d = top - y;
        for (int k = 0; k <= A; ++k) v[k] += s[k] * d;
        y = top;
      }
      const float last = std::min(Q[1], bottom);
      lowest = std::min(lowest, y);
      highest = std::max(highest, last);
      for (; y <= last; y += 1.0f) {
        float* end = table + static_cast<int>(y) * kRow + (1 + A);
        for (int k = 0; k <= A; ++k) {
          end[k] = v[k];
          v[k] += s[k];
        }
      }
    } else if (dy < 0.0f) {
      s[0] = (P[0] - Q[0]) / dy;
      v[0] = P[0];
      for (int k = 0; k < A; ++k) {
        s[1 + k] = (P[2 + k] - Q[2 + k]) / dy;
        v[1 + k] = P[2 + k];
      }
      float y = P[1];
      if (y > bottom) {
        const float d = y - bottom;
        for (int k = 0; k <= A; ++k) v[k] += s[k] * d;
        y = bottom;
      }
      const float last = std::max(Q[1], top);
      lowest = std::min(lowest, last);
      highest = std::max(highest, y);
      for (; y >= last; y -= 1.0f) {
        float* start = table + static_cast<int>(y) * kRow;
        for (int k = 0; k <= A; ++k) {
          start[k] = v[k];
          v[k] += s[k];
        }
      }
    }
  }
  RowRange r;
  if (lowest >= bottom || highest <= top) return r;
  r.Visible = true;
  r.First = static_cast<int>(lowest);
  r.Last = static_cast<int>(highest);
  return r;
}

}  // namespace

RowRange WalkEdges(View3D& view, const ShadedVertex* polygon, int edgeCount) {
  static_assert(sizeof(ShadedVertex) == 4 * sizeof(float));
  if (view.Edges.Rows == 0) return {};
  return Walk<2>(view.Buffers.Rect, view.Edges.Shaded.data(), view.Edges.Rows, &polygon[0].x,
                 edgeCount);
}

RowRange WalkEdgesTextured(View3D& view, const TexturedVertex* polygon, int edgeCount) {
  static_assert(sizeof(TexturedVertex) == 6 * sizeof(float));
  if (view.Edges.Rows == 0) return {};
  return Walk<4>(view.Buffers.Rect, view.Edges.Textured.data(), view.Edges.Rows, &polygon[0].x,
                 edgeCount);
}

// [SECTION] Span fillers ---------------------------------------------------------------------

namespace {

inline bool Finite(float f) { return std::isfinite(f); }

// Bound of texture coordinates a span may carry (in texels); beyond it a float no longer
// converts to an int safely. Real coordinates are 0..511.
constexpr float kTexelBound = 1.0e9f;
inline bool TexelSafe(float f) { return f > -kTexelBound && f < kTexelBound; }

// Prepares one span of the 3-float table: false when the row is skipped. On success `col` is
// the first column, `n` + 1 the pixel count, and i, z, di, dz the start values and slopes.
struct Span3 {
  int col, n;
  float i, z, di, dz;
};

inline bool SetUpSpan(const ViewRect& rect, const float* e, Span3& s) {
  float xs = e[0], xe = e[3];
  if (!(xs < rect.ClipRight) || !(xe > rect.ClipLeft)) return false;
  const float is = e[1], zs = e[2], ie = e[4], ze = e[5];
  if (!Finite(xs) || !Finite(xe) || !Finite(is) || !Finite(zs) || !Finite(ie) || !Finite(ze))
    return false;
  float di = 0.0f, dz = 0.0f;
  if (xe != xs) {
    di = (ie - is) / (xe - xs);
    dz = (ze - zs) / (xe - xs);
  }
  float i = is, z = zs;
  if (xs < rect.ClipLeft) {
    const float d = rect.ClipLeft - xs;
    i += di * d;
    z += dz * d;
    xs = rect.ClipLeft;
  }
  if (xe > rect.ClipRight) xe = rect.ClipRight;
  s.n = static_cast<int>(xe - xs);
  if (s.n < 0) return false;
  s.col = static_cast<int>(xs);
  s.i = i;
  s.z = z;
  s.di = di;
  s.dz = dz;
  return true;
}

// Keeps a row range inside the edge table and the view; false when nothing is left.
inline bool ClampRows(const View3D& view, int& first, int& last) {
  if (!ViewHasPixels(view.Buffers)) return false;
  first = std::max(first, 0);
  last = std::min({last, view.Edges.Rows - 1, view.Buffers.Rect.Height - 1});
  return first <= last;
}

}  // namespace

void FillSpansShaded(View3D& view, int first, int last, std::uint32_t mask) {
  const ViewRect& rect = view.Buffers.Rect;
  std::uint32_t* pixels = view.Buffers.Frame.Pixels.data();
  float* depths = view.Buffers.Depth.Depths.data();
  const std::int32_t* rows = view.Buffers.RowOffsets.data();
  const float* table = view.Edges.Shaded.data();
  if (!ClampRows(view, first, last)) return;
  for (int y = first; y <= last; ++y) {
    Span3 s;
    if (!SetUpSpan(rect, table + y * 6, s)) continue;
    std::uint32_t* px = pixels + rows[y] + s.col;
    float* dp = depths + rows[y] + s.col;
    float i = s.i, z = s.z;
    const float di = s.di, dz = s.dz;
    for (int k = 0; k <= s.n; ++k) {
      if (z > dp[k]) {
        const std::uint32_t N = static_cast<std::uint32_t>(static_cast<int>(i));
        px[k] = mask & (N * 0x010101u);
        dp[k] = z;
      }
      i += di;
      z += dz;
    }
  }
}

void FillSpansGlass(View3D& view, int first, int last, std::uint32_t mask) {
  const ViewRect& rect = view.Buffers.Rect;
  std::uint32_t* pixels = view.Buffers.Frame.Pixels.data();
  float* depths = view.Buffers.Depth.Depths.data();
  const std::int32_t* rows = view.Buffers.RowOffsets.data();
  const float* table = view.Edges.Shaded.data();
  const GlassTint& tint = view.Glass;
  if (!ClampRows(view, first, last)) return;
  for (int y = first; y <= last; ++y) {
    Span3 s;
    if (!SetUpSpan(rect, table + y * 6, s)) continue;
    std::uint32_t* px = pixels + rows[y] + s.col;
    float* dp = depths + rows[y] + s.col;
    float i = s.i, z = s.z;
    const float di = s.di, dz = s.dz;
    for (int k = 0; k <= s.n; ++k) {
      if (z > dp[k]) {
        // Clamped so that no intensity can index past the tint table.
        const std::uint32_t N = static_cast<std::uint32_t>(std::clamp(static_cast<int>(i), 0, 255));
        const std::uint32_t old = px[k];
        const std::uint32_t r = tint[(((old >> 16) & 0xFF) * N) >> 8][0];
        const std::uint32_t g = tint[(((old >> 8) & 0xFF) * N) >> 8][1];
        const std::uint32_t b = tint[((old & 0xFF) * N) >> 8][2];
        px[k] = mask & (r << 16 | g << 8 | b);
        dp[k] = z;
      }
      i += di;
      z += dz;
    }
  }
}

void FillSpansTextured(View3D& view, int first, int last, const std::uint32_t* texture,
                       std::uint32_t mask) {
  const ViewRect& rect = view.Buffers.Rect;
  std::uint32_t* pixels = view.Buffers.Frame.Pixels.data();
  float* depths = view.Buffers.Depth.Depths.data();
  const std::int32_t* rows = view.Buffers.RowOffsets.data();
  const float* table = view.Edges.Textured.data();
  if (!ClampRows(view, first, last)) return;
  for (int y = first; y <= last; ++y) {
    const float* e = table + y * 10;
    float xs = e[0], xe = e[5];
    if (!(xs < rect.ClipRight) || !(xe > rect.ClipLeft)) continue;
    bool ok = Finite(xs) && Finite(xe);
    for (int k = 1; k < 5; ++k) ok = ok && Finite(e[k]) && Finite(e[5 + k]);
    if (!ok) continue;
    float du = 0.0f, dv = 0.0f, di = 0.0f, dz = 0.0f;
    if (xe != xs) {
      const float w = xe - xs;
      du = (e[6] - e[1]) / w;
      dv = (e[7] - e[2]) / w;
      di = (e[8] - e[3]) / w;
      dz = (e[9] - e[4]) / w;
    }
    float u = e[1], v = e[2], i = e[3], z = e[4];
    if (xs < rect.ClipLeft) {
      const float d = rect.ClipLeft - xs;
      u += du * d;
      v += dv * d;
      i += di * d;
      z += dz * d;
      xs = rect.ClipLeft;
    }
    if (xe > rect.ClipRight) xe = rect.ClipRight;
    const int n = static_cast<int>(xe - xs);
    if (n < 0) continue;
    // Every value of the span lies between its two ends (up to rounding), so checking the
    // ends keeps each per-pixel conversion in range.
    const float ue = u + du * static_cast<float>(n), ve = v + dv * static_cast<float>(n);
    const float ie = i + di * static_cast<float>(n);
    if (!TexelSafe(u) || !TexelSafe(v) || !TexelSafe(ue) || !TexelSafe(ve) || !TexelSafe(i) ||
        !TexelSafe(ie))
      continue;
    const int col = static_cast<int>(xs);
    std::uint32_t* px = pixels + rows[y] + col;
    float* dp = depths + rows[y] + col;
    for (int k = 0; k <= n; ++k) {
      if (z > dp[k]) {
        const int tu = static_cast<int>(u) & 511, tv = static_cast<int>(v) & 511;
        const std::uint32_t t = texture[(tv << 9) | tu];
        if (t >> 24) {
          const std::uint32_t V = static_cast<std::uint32_t>(static_cast<int>(i));
          const std::uint32_t r = ((((t >> 16) & 0xFF) * V) & 0xFFFF) >> 8;
          const std::uint32_t g = ((((t >> 8) & 0xFF) * V) & 0xFFFF) >> 8;
          const std::uint32_t b = (((t & 0xFF) * V) & 0xFFFF) >> 8;
          px[k] = mask & (r << 16 | g << 8 | b);
          dp[k] = z;
        }
      }
      u += du;
      v += dv;
      i += di;
      z += dz;
    }
  }
}

// [SECTION] Triangles ------------------------------------------------------------------------

namespace {

// Absolute corner indices of a triangle, checked against every per-vertex array the
// rasterizer reads; false when one lies outside.
inline bool Corners(const CarModel& model, const Triangle& t, std::uint32_t (&c)[3]) {
  const std::size_t size = std::min(
      {model.ScreenPoints.size(), model.CameraPoints.size(), model.VertexIntensity.size()});
  for (int k = 0; k < 3; ++k) {
    const std::int64_t index = static_cast<std::int64_t>(t.VertexBase) + t.Corners[k];
    if (index < 0 || static_cast<std::uint64_t>(index) >= size) return false;
    c[k] = static_cast<std::uint32_t>(index);
  }
  return true;
}

inline bool SwapsCorners(const Triangle& t) {
  return (t.Flags & kTriangleNoCull) && (t.Flags & kTriangleBackFacing);
}

inline ShadedVertex Shaded(const CarModel& model, std::uint32_t v) {
  return ShadedVertex{model.ScreenPoints[v].x, model.ScreenPoints[v].y, model.VertexIntensity[v],
                      model.CameraPoints[v].z};
}

// Builds the closed shaded polygon; false when the triangle cannot be drawn.
inline bool ShadedPolygon(const CarModel& model, const Triangle& t, ShadedVertex (&poly)[4]) {
  std::uint32_t c[3];
  if (!Corners(model, t, c)) return false;
  if (SwapsCorners(t)) std::swap(c[1], c[2]);
  poly[0] = Shaded(model, c[0]);
  poly[1] = Shaded(model, c[1]);
  poly[2] = Shaded(model, c[2]);
  poly[3] = poly[0];
  return true;
}

}  // namespace

void DrawTriangleShaded(View3D& view, const CarModel& model, const Triangle& triangle,
                        std::uint32_t mask) {
  ShadedVertex poly[4];
  if (!ShadedPolygon(model, triangle, poly)) return;
  const RowRange r = WalkEdges(view, poly, 3);
  if (r.Visible) FillSpansShaded(view, r.First, r.Last, mask);
}

void DrawTriangleGlass(View3D& view, const CarModel& model, const Triangle& triangle,
                       std::uint32_t mask) {
  ShadedVertex poly[4];
  if (!ShadedPolygon(model, triangle, poly)) return;
  const RowRange r = WalkEdges(view, poly, 3);
  if (r.Visible) FillSpansGlass(view, r.First, r.Last, mask);
}

void DrawTriangleTextured(View3D& view, const CarModel& model, const Triangle& triangle,
                          std::uint32_t mask) {
  if (!model.TextureLoaded || model.TexturePixels.size() < kTexelsPerCopy) return;
  std::uint32_t c[3];
  if (!Corners(model, triangle, c)) return;
  int k1 = 1, k2 = 2;
  if (SwapsCorners(triangle)) {
    std::swap(c[1], c[2]);
    std::swap(k1, k2);
  }
  const int ks[3] = {0, k1, k2};
  TexturedVertex poly[4];
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t v = c[k];
    poly[k] = TexturedVertex{model.ScreenPoints[v].x,    model.ScreenPoints[v].y,
                             triangle.U[ks[k]] * 511.0f, triangle.V[ks[k]] * 511.0f,
                             model.VertexIntensity[v],   model.CameraPoints[v].z};
  }
  poly[3] = poly[0];
  const RowRange r = WalkEdgesTextured(view, poly, 3);
  if (r.Visible) FillSpansTextured(view, r.First, r.Last, model.TexturePixels.data(), mask);
}

void DrawTriangleEdges(View3D& view, const CarModel& model, const Triangle& triangle,
                       std::uint32_t colour) {
  std::uint32_t c[3];
  if (!Corners(model, triangle, c)) return;
  float x[3], y[3], z[3];
  for (int k = 0; k < 3; ++k) {
    x[k] = model.ScreenPoints[c[k]].x;
    y[k] = model.ScreenPoints[c[k]].y;
    z[k] = model.CameraPoints[c[k]].z + 0.01f;
  }
  DrawLine3D(view, x[0], y[0], z[0], x[1], y[1], z[1], colour);
  DrawLine3D(view, x[1], y[1], z[1], x[2], y[2], z[2], colour);
  DrawLine3D(view, x[2], y[2], z[2], x[0], y[0], z[0], colour);
}

// [SECTION] Lines ----------------------------------------------------------------------------

void DrawLine3D(View3D& view, float x0, float y0, float z0, float x1, float y1, float z1,
                std::uint32_t colour) {
  const ViewRect& rect = view.Buffers.Rect;
  if (!ViewHasPixels(view.Buffers)) return;
  std::uint32_t* pixels = view.Buffers.Frame.Pixels.data();
  const float* depths = view.Buffers.Depth.Depths.data();
  const std::int32_t* rows = view.Buffers.RowOffsets.data();
  float dx = x1 - x0, dy = y1 - y0;
  if (std::fabs(dy) < std::fabs(dx)) {
    if (dx < 0.0f) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      std::swap(z0, z1);
      dx = -dx;
      dy = -dy;
    }
    if (!(x0 < rect.ClipRight) || !(x1 > rect.ClipLeft)) return;
    const float dz = (z1 - z0) / dx, sy = dy / dx;
    float y = y0, z = z0;
    if (x0 < rect.ClipLeft) {
      const float d = rect.ClipLeft - x0;
      y += sy * d;
      z += dz * d;
      x0 = rect.ClipLeft;
    }
    if (x1 > rect.ClipRight) x1 = rect.ClipRight;
    const int n = static_cast<int>(x1 - x0);
    const int col = static_cast<int>(x0);
    for (int k = 0; k <= n; ++k) {
      if (rect.ClipTop <= y && y <= rect.ClipBottom) {
        const int at = rows[static_cast<int>(y)] + col + k;
        if (depths[at] <= z) pixels[at] = colour;
      }
      z += dz;
      y += sy;
    }
  } else {
    if (dy == 0.0f || !(dy == dy)) return;
    if (dy < 0.0f) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      std::swap(z0, z1);
      dx = -dx;
      dy = -dy;
    }
    if (!(y0 < rect.ClipBottom) || !(y1 > rect.ClipTop)) return;
    const float dz = (z1 - z0) / dy, sx = dx / dy;
    float x = x0, z = z0;
    if (y0 < rect.ClipTop) {
      const float d = rect.ClipTop - y0;
      x += sx * d;
      z += dz * d;
      y0 = rect.ClipTop;
    }
    if (y1 > rect.ClipBottom) y1 = rect.ClipBottom;
    const int n = static_cast<int>(y1 - y0);
    const int row = static_cast<int>(y0);
    for (int k = 0; k <= n; ++k) {
      if (rect.ClipLeft <= x && x <= rect.ClipRight) {
        const int at = rows[row + k] + static_cast<int>(x);
        if (depths[at] <= z) pixels[at] = colour;
      }
      z += dz;
      x += sx;
    }
  }
}

}  // namespace vornelle
