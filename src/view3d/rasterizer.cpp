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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "view3d/view.h"

namespace vornelle {

// [SECTION] Tables ---------------------------------------------------------------------------

void ResizeEdgeTable(EdgeTable& table, int rows) {
  table.Rows = std::max(0, rows);
  table.Shaded.assign(static_cast<std::size_t>(table.Rows) * kShadedRowFloats, 0.0f);
  table.Textured.assign(static_cast<std::size_t>(table.Rows) * kTexturedRowFloats, 0.0f);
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

// Four floats handled together. Every operation works lane by lane with the same IEEE
// single-precision rounding as the scalar operation, so results are bit for bit those of
// four scalar computations (no fused multiply-add).
#if defined(__SSE2__)
struct F4 {
  __m128 v;
  static F4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
  static F4 Set(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
  static F4 All(float a) { return {_mm_set1_ps(a)}; }
  static F4 Zero() { return {_mm_setzero_ps()}; }
  void Store(float* p) const { _mm_storeu_ps(p, v); }
  friend F4 operator+(F4 a, F4 b) { return {_mm_add_ps(a.v, b.v)}; }
  friend F4 operator-(F4 a, F4 b) { return {_mm_sub_ps(a.v, b.v)}; }
  friend F4 operator*(F4 a, F4 b) { return {_mm_mul_ps(a.v, b.v)}; }
  friend F4 operator/(F4 a, F4 b) { return {_mm_div_ps(a.v, b.v)}; }
  // Bit k set when lane k lies strictly inside (-bound, bound); NaN never does.
  int InsideMask(float bound) const {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    return _mm_movemask_ps(_mm_cmplt_ps(magnitude, _mm_set1_ps(bound)));
  }
  template <int k>
  float Lane() const {
    return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(k, k, k, k)));
  }
};
#else
struct F4 {
  float f[4];
  static F4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
  static F4 Set(float a, float b, float c, float d) { return {{a, b, c, d}}; }
  static F4 All(float a) { return {{a, a, a, a}}; }
  static F4 Zero() { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
  void Store(float* p) const {
    for (int k = 0; k < 4; ++k) p[k] = f[k];
  }
  template <typename Op>
  static F4 Map(F4 a, F4 b, Op op) {
    return {{op(a.f[0], b.f[0]), op(a.f[1], b.f[1]), op(a.f[2], b.f[2]), op(a.f[3], b.f[3])}};
  }
  friend F4 operator+(F4 a, F4 b) {
    return Map(a, b, [](float x, float y) { return x + y; });
  }
  friend F4 operator-(F4 a, F4 b) {
    return Map(a, b, [](float x, float y) { return x - y; });
  }
  friend F4 operator*(F4 a, F4 b) {
    return Map(a, b, [](float x, float y) { return x * y; });
  }
  friend F4 operator/(F4 a, F4 b) {
    return Map(a, b, [](float x, float y) { return x / y; });
  }
  int InsideMask(float bound) const {
    int m = 0;
    for (int k = 0; k < 4; ++k) m |= (std::fabs(f[k]) < bound) << k;
    return m;
  }
  template <int k>
  float Lane() const {
    return f[k];
  }
};
#endif

// Stores one end per row for rows y, y +- 1, ... down to or up to `last` (inclusive), adding
// the slopes after each row. `Put` writes the values of one row. Whole-number rows (the
// screen positions always are) take an integer loop that visits the same rows as stepping
// y by 1.0.
// `band` holds the first and last rows anyone reads: the integer loop stops once it has
// passed them (the rows before them are still stepped through, so the values are the same).
template <bool Down, typename Put>
inline void StepRows(float y, float last, const int (&band)[2], Put&& put) {
  if (Down ? !(y <= last) : !(y >= last)) return;
  const int r0 = static_cast<int>(y);
  if (static_cast<float>(r0) == y) {
    int r1 = static_cast<int>(last);  // last >= 0 here
    if (Down) {
      r1 = std::min(r1, band[1]);
      for (int r = r0; r <= r1; ++r) put(r);
    } else {
      if (static_cast<float>(r1) < last) ++r1;  // the first whole row not below last
      r1 = std::max(r1, band[0]);
      for (int r = r0; r >= r1; --r) put(r);
    }
  } else if (Down) {
    for (; y <= last; y += 1.0f) put(static_cast<int>(y));
  } else {
    for (; y >= last; y -= 1.0f) put(static_cast<int>(y));
  }
}

// The common part of both walkers: the row limits, the visible range and the per-edge
// clipping, with the attribute handling supplied by `Edge`.
struct RowLimits {
  float top, bottom;
  float lowest = 3.0e38f;  // above every row of the view
  float highest = -1.0f;   // below row 0
  RowRange Result() const {
    RowRange r;
    if (lowest >= bottom || highest <= top) return r;
    r.Visible = true;
    r.First = static_cast<int>(lowest);
    r.Last = static_cast<int>(highest);
    return r;
  }
};

// Shaded and glass polygons: x, intensity and depth travel together in one F4 (x, a, b, 0).
RowRange WalkShaded(const ViewRect& rect, const int (&band)[2], float* table, int tableRows,
                    const ShadedVertex* polygon, int edgeCount) {
  // The edge table has a row for every row the clip admits; a view taller than the table
  // (not possible with a table as tall as the screen) is clipped to it.
  RowLimits lim{rect.ClipTop, std::min(rect.ClipBottom, static_cast<float>(tableRows - 1))};
  for (int e = 0; e < edgeCount; ++e) {
    const ShadedVertex& P = polygon[e];
    const ShadedVertex& Q = polygon[e + 1];
    const float dy = Q.y - P.y;
    const F4 p = F4::Set(P.x, P.a, P.b, 0.0f), q = F4::Set(Q.x, Q.a, Q.b, 0.0f);
    if (dy > 0.0f) {
      F4 s = (q - p) / F4::All(dy);
      F4 v = p;
      float y = P.y;
      if (y < lim.top) {
        v = v + s * F4::All(lim.top - y);
        y = lim.top;
      }
      const float last = std::min(Q.y, lim.bottom);
      lim.lowest = std::min(lim.lowest, y);
      lim.highest = std::max(lim.highest, last);
      StepRows<true>(y, last, band, [&](int r) {
        v.Store(table + r * kShadedRowFloats + kShadedEndOffset);
        v = v + s;
      });
    } else if (dy < 0.0f) {
      F4 s = (p - q) / F4::All(dy);
      F4 v = p;
      float y = P.y;
      if (y > lim.bottom) {
        v = v + s * F4::All(y - lim.bottom);
        y = lim.bottom;
      }
      const float last = std::max(Q.y, lim.top);
      lim.lowest = std::min(lim.lowest, last);
      lim.highest = std::max(lim.highest, y);
      StepRows<false>(y, last, band, [&](int r) {
        v.Store(table + r * kShadedRowFloats);
        v = v + s;
      });
    }
  }
  return lim.Result();
}

// Textured polygons: x on its own, u, v, intensity and depth in one F4.
RowRange WalkTextured(const ViewRect& rect, const int (&band)[2], float* table, int tableRows,
                      const TexturedVertex* polygon, int edgeCount) {
  RowLimits lim{rect.ClipTop, std::min(rect.ClipBottom, static_cast<float>(tableRows - 1))};
  for (int e = 0; e < edgeCount; ++e) {
    const TexturedVertex& P = polygon[e];
    const TexturedVertex& Q = polygon[e + 1];
    const float dy = Q.y - P.y;
    const F4 p = F4::Set(P.u, P.v, P.i, P.z), q = F4::Set(Q.u, Q.v, Q.i, Q.z);
    if (dy > 0.0f) {
      float sx = (Q.x - P.x) / dy, x = P.x;
      F4 s = (q - p) / F4::All(dy);
      F4 v = p;
      float y = P.y;
      if (y < lim.top) {
        const float d = lim.top - y;
        x += sx * d;
        v = v + s * F4::All(d);
        y = lim.top;
      }
      const float last = std::min(Q.y, lim.bottom);
      lim.lowest = std::min(lim.lowest, y);
      lim.highest = std::max(lim.highest, last);
      StepRows<true>(y, last, band, [&](int r) {
        float* end = table + r * kTexturedRowFloats + kTexturedEndOffset;
        end[0] = x;
        v.Store(end + 1);
        x += sx;
        v = v + s;
      });
    } else if (dy < 0.0f) {
      float sx = (P.x - Q.x) / dy, x = P.x;
      F4 s = (p - q) / F4::All(dy);
      F4 v = p;
      float y = P.y;
      if (y > lim.bottom) {
        const float d = y - lim.bottom;
        x += sx * d;
        v = v + s * F4::All(d);
        y = lim.bottom;
      }
      const float last = std::max(Q.y, lim.top);
      lim.lowest = std::min(lim.lowest, last);
      lim.highest = std::max(lim.highest, y);
      StepRows<false>(y, last, band, [&](int r) {
        float* start = table + r * kTexturedRowFloats;
        start[0] = x;
        v.Store(start + 1);
        x += sx;
        v = v + s;
      });
    }
  }
  return lim.Result();
}

}  // namespace

RasterTarget WholeView(View3D& view) {
  SetDepthRows(view.Buffers, view.Buffers.Rect.Height);
  RasterTarget t;
  t.Buffers = &view.Buffers;
  t.Edges = &view.Edges;
  t.Glass = &view.Glass;
  t.FirstRow = 0;
  t.LastRow = view.Buffers.Rect.Height - 1;
  return t;
}

RowRange WalkEdges(const RasterTarget& target, const ShadedVertex* polygon, int edgeCount) {
  if (target.Edges->Rows == 0) return {};
  const int band[2] = {target.FirstRow, target.LastRow};
  return WalkShaded(target.Buffers->Rect, band, target.Edges->Shaded.data(), target.Edges->Rows,
                    polygon, edgeCount);
}

RowRange WalkEdgesTextured(const RasterTarget& target, const TexturedVertex* polygon,
                           int edgeCount) {
  if (target.Edges->Rows == 0) return {};
  const int band[2] = {target.FirstRow, target.LastRow};
  return WalkTextured(target.Buffers->Rect, band, target.Edges->Textured.data(), target.Edges->Rows,
                      polygon, edgeCount);
}

RowRange WalkEdges(View3D& view, const ShadedVertex* polygon, int edgeCount) {
  return WalkEdges(WholeView(view), polygon, edgeCount);
}

RowRange WalkEdgesTextured(View3D& view, const TexturedVertex* polygon, int edgeCount) {
  return WalkEdgesTextured(WholeView(view), polygon, edgeCount);
}

// [SECTION] Span fillers ---------------------------------------------------------------------

namespace {

// Values a span may carry into a per-pixel conversion or comparison. Real intensities are
// 0..256, texel coordinates 0..511 and depths a few hundred units; a span whose values
// reach this bound (or are not numbers) comes only from broken data and is dropped.
constexpr float kValueBound = 1.0e9f;

// Keeps a row range inside the edge table and the view; false when nothing is left.
inline bool ClampRows(const RasterTarget& t, int& first, int& last) {
  if (!ViewHasPixels(*t.Buffers)) return false;
  first = std::max({first, 0, t.FirstRow});
  last = std::min({last, t.Edges->Rows - 1, t.Buffers->Rect.Height - 1, t.LastRow});
  return first <= last;
}

// One span set up from a row: start column, n + 1 pixels, start values and slopes of the
// attributes held in the F4 lanes. False when the row draws nothing. `lanes` selects the
// lanes that must stay inside kValueBound over the whole span.
struct Span {
  int col, n;
  F4 start, slope;
};

inline bool SetUpSpan(const ViewRect& rect, float xs, float xe, F4 s, F4 e, int lanes, Span& span) {
  if (!(xs < rect.ClipRight) || !(xe > rect.ClipLeft)) return false;
  if (!(xs < rect.ClipLeft)) {
    // A span of one pixel (the most common kind on a detailed car) uses only its start
    // values, so it needs no slopes.
    const int n = static_cast<int>((xe > rect.ClipRight ? rect.ClipRight : xe) - xs);
    if (n < 0) return false;
    if (n == 0) {
      if ((s.InsideMask(kValueBound) & lanes) != lanes) return false;
      span.col = static_cast<int>(xs);
      span.n = 0;
      span.start = s;
      span.slope = F4::Zero();
      return true;
    }
  }
  F4 d = F4::Zero();
  if (xe != xs) d = (e - s) / F4::All(xe - xs);
  if (xs < rect.ClipLeft) {
    s = s + d * F4::All(rect.ClipLeft - xs);
    xs = rect.ClipLeft;
  }
  if (xe > rect.ClipRight) xe = rect.ClipRight;
  const int n = static_cast<int>(xe - xs);
  if (n < 0) return false;
  // Every value of the span lies between its two ends (up to rounding), so bounding the
  // ends keeps each per-pixel conversion in range.
  const F4 last = s + d * F4::All(static_cast<float>(n));
  if ((s.InsideMask(kValueBound) & last.InsideMask(kValueBound) & lanes) != lanes) return false;
  span.col = static_cast<int>(xs);
  span.n = n;
  span.start = s;
  span.slope = d;
  return true;
}

}  // namespace

void FillSpansShaded(const RasterTarget& target, int first, int last, std::uint32_t mask) {
  if (!ClampRows(target, first, last)) return;
  const ViewRect& rect = target.Buffers->Rect;
  std::uint32_t* pixels = target.Buffers->Frame.Pixels.data();
  float* depths = target.Buffers->Depth.Depths.data();
  const std::int32_t* rows = target.Buffers->RowOffsets.data();
  const float* table = target.Edges->Shaded.data();
  for (int y = first; y <= last; ++y) {
    const float* e = table + y * kShadedRowFloats;
    Span s;
    if (!SetUpSpan(rect, e[0], e[kShadedEndOffset], F4::Load(e), F4::Load(e + kShadedEndOffset),
                   0b0110, s))
      continue;
    std::uint32_t* px = pixels + rows[y] + s.col;
    float* dp = depths + rows[y] + s.col;
    float i = s.start.Lane<1>(), z = s.start.Lane<2>();
    const float di = s.slope.Lane<1>(), dz = s.slope.Lane<2>();
    // Written without branches: a pixel that fails the depth test is stored back unchanged.
    for (int k = 0; k <= s.n; ++k) {
      const std::uint32_t N = static_cast<std::uint32_t>(static_cast<int>(i));
      const bool nearer = z > dp[k];
      px[k] = nearer ? mask & (N * 0x010101u) : px[k];
      dp[k] = nearer ? z : dp[k];
      i += di;
      z += dz;
    }
  }
}

void FillSpansGlass(const RasterTarget& target, int first, int last, std::uint32_t mask) {
  if (!ClampRows(target, first, last)) return;
  const ViewRect& rect = target.Buffers->Rect;
  std::uint32_t* pixels = target.Buffers->Frame.Pixels.data();
  float* depths = target.Buffers->Depth.Depths.data();
  const std::int32_t* rows = target.Buffers->RowOffsets.data();
  const float* table = target.Edges->Shaded.data();
  const GlassTint& tint = *target.Glass;
  for (int y = first; y <= last; ++y) {
    const float* e = table + y * kShadedRowFloats;
    Span s;
    if (!SetUpSpan(rect, e[0], e[kShadedEndOffset], F4::Load(e), F4::Load(e + kShadedEndOffset),
                   0b0110, s))
      continue;
    std::uint32_t* px = pixels + rows[y] + s.col;
    float* dp = depths + rows[y] + s.col;
    float i = s.start.Lane<1>(), z = s.start.Lane<2>();
    const float di = s.slope.Lane<1>(), dz = s.slope.Lane<2>();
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

void FillSpansTextured(const RasterTarget& target, int first, int last,
                       const std::uint32_t* texture, std::uint32_t mask) {
  if (!ClampRows(target, first, last)) return;
  const ViewRect& rect = target.Buffers->Rect;
  std::uint32_t* pixels = target.Buffers->Frame.Pixels.data();
  float* depths = target.Buffers->Depth.Depths.data();
  const std::int32_t* rows = target.Buffers->RowOffsets.data();
  const float* table = target.Edges->Textured.data();
  for (int y = first; y <= last; ++y) {
    const float* e = table + y * kTexturedRowFloats;
    Span s;
    if (!SetUpSpan(rect, e[0], e[kTexturedEndOffset], F4::Load(e + 1),
                   F4::Load(e + kTexturedEndOffset + 1), 0b1111, s))
      continue;
    std::uint32_t* px = pixels + rows[y] + s.col;
    float* dp = depths + rows[y] + s.col;
    float u = s.start.Lane<0>(), v = s.start.Lane<1>(), i = s.start.Lane<2>(),
          z = s.start.Lane<3>();
    const float du = s.slope.Lane<0>(), dv = s.slope.Lane<1>(), di = s.slope.Lane<2>(),
                dz = s.slope.Lane<3>();
    // Written without branches: a pixel that fails the depth test or meets a hole is stored
    // back unchanged. The texel is read in any case; its coordinates are always in range.
    for (int k = 0; k <= s.n; ++k) {
      const int tu = static_cast<int>(u) & 511, tv = static_cast<int>(v) & 511;
      const std::uint32_t t = texture[(tv << 9) | tu];
      const std::uint32_t V = static_cast<std::uint32_t>(static_cast<int>(i));
      const std::uint32_t r = ((((t >> 16) & 0xFF) * V) & 0xFFFF) >> 8;
      const std::uint32_t g = ((((t >> 8) & 0xFF) * V) & 0xFFFF) >> 8;
      const std::uint32_t b = (((t & 0xFF) * V) & 0xFFFF) >> 8;
      const bool drawn = (z > dp[k]) & ((t >> 24) != 0);
      px[k] = drawn ? mask & (r << 16 | g << 8 | b) : px[k];
      dp[k] = drawn ? z : dp[k];
      u += du;
      v += dv;
      i += di;
      z += dz;
    }
  }
}

void FillSpansShaded(View3D& view, int first, int last, std::uint32_t mask) {
  FillSpansShaded(WholeView(view), first, last, mask);
}

void FillSpansGlass(View3D& view, int first, int last, std::uint32_t mask) {
  FillSpansGlass(WholeView(view), first, last, mask);
}

void FillSpansTextured(View3D& view, int first, int last, const std::uint32_t* texture,
                       std::uint32_t mask) {
  FillSpansTextured(WholeView(view), first, last, texture, mask);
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
  return (t.Flags & kTriangleNoCull) && (t.Marks & kMarkBackFacing);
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

void DrawTriangleShaded(const RasterTarget& target, const CarModel& model, const Triangle& triangle,
                        std::uint32_t mask) {
  ShadedVertex poly[4];
  if (!ShadedPolygon(model, triangle, poly)) return;
  const RowRange r = WalkEdges(target, poly, 3);
  if (r.Visible) FillSpansShaded(target, r.First, r.Last, mask);
}

void DrawTriangleGlass(const RasterTarget& target, const CarModel& model, const Triangle& triangle,
                       std::uint32_t mask) {
  ShadedVertex poly[4];
  if (!ShadedPolygon(model, triangle, poly)) return;
  const RowRange r = WalkEdges(target, poly, 3);
  if (r.Visible) FillSpansGlass(target, r.First, r.Last, mask);
}

void DrawTriangleTextured(const RasterTarget& target, const CarModel& model,
                          const Triangle& triangle, std::uint32_t mask) {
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
  const RowRange r = WalkEdgesTextured(target, poly, 3);
  if (r.Visible) FillSpansTextured(target, r.First, r.Last, model.TexturePixels.data(), mask);
}

void DrawTriangleEdges(const RasterTarget& target, const CarModel& model, const Triangle& triangle,
                       std::uint32_t colour) {
  std::uint32_t c[3];
  if (!Corners(model, triangle, c)) return;
  float x[3], y[3], z[3];
  for (int k = 0; k < 3; ++k) {
    x[k] = model.ScreenPoints[c[k]].x;
    y[k] = model.ScreenPoints[c[k]].y;
    z[k] = model.CameraPoints[c[k]].z + 0.01f;
  }
  DrawLine3D(target, x[0], y[0], z[0], x[1], y[1], z[1], colour);
  DrawLine3D(target, x[1], y[1], z[1], x[2], y[2], z[2], colour);
  DrawLine3D(target, x[2], y[2], z[2], x[0], y[0], z[0], colour);
}

void DrawTriangleShaded(View3D& view, const CarModel& model, const Triangle& triangle,
                        std::uint32_t mask) {
  DrawTriangleShaded(WholeView(view), model, triangle, mask);
}

void DrawTriangleGlass(View3D& view, const CarModel& model, const Triangle& triangle,
                       std::uint32_t mask) {
  DrawTriangleGlass(WholeView(view), model, triangle, mask);
}

void DrawTriangleTextured(View3D& view, const CarModel& model, const Triangle& triangle,
                          std::uint32_t mask) {
  DrawTriangleTextured(WholeView(view), model, triangle, mask);
}

void DrawTriangleEdges(View3D& view, const CarModel& model, const Triangle& triangle,
                       std::uint32_t colour) {
  DrawTriangleEdges(WholeView(view), model, triangle, colour);
}

// [SECTION] Lines ----------------------------------------------------------------------------

namespace {

// Bounds of every value of the sequence v, v + step, ... (n steps, each sum rounded): the
// sequence is monotonic, and its rounding drift stays below the margin. Not-a-number when a
// value is not a number.
inline void SequenceBounds(float v, float step, int n, float& low, float& high) {
  const float end = v + step * static_cast<float>(n);
  const float magnitude = std::max({std::fabs(v), std::fabs(end), 1.0f});
  const float margin = static_cast<float>(n + 1) * magnitude * 2.4e-7f;
  low = std::min(v, end) - margin;
  high = std::max(v, end) + margin;
}

// True when every value of the sequence lies within [lo, hi].
inline bool StaysWithin(float v, float step, int n, float lo, float hi) {
  float low, high;
  SequenceBounds(v, step, n, low, high);
  return low >= lo && high <= hi;
}

// True when no value of the sequence truncates to a row of the target's band: all lie
// below its first row or at or beyond the row after its last.
inline bool MissesBand(const RasterTarget& t, float v, float step, int n) {
  float low, high;
  SequenceBounds(v, step, n, low, high);
  return high < static_cast<float>(t.FirstRow) || low >= static_cast<float>(t.LastRow) + 1.0f;
}

}  // namespace

void DrawLine3D(const RasterTarget& target, float x0, float y0, float z0, float x1, float y1,
                float z1, std::uint32_t colour) {
  const ViewBuffers& buffers = *target.Buffers;
  const ViewRect& rect = buffers.Rect;
  if (!ViewHasPixels(buffers)) return;
  std::uint32_t* pixels = target.Buffers->Frame.Pixels.data();
  const float* depths = buffers.Depth.Depths.data();
  const std::int32_t* rows = buffers.RowOffsets.data();
  // A target that owns only some rows draws the same pixels as the whole view there: the
  // line is stepped through in full, and only its own rows are written.
  const int firstRow = std::max(target.FirstRow, 0), lastRow = target.LastRow;
  const bool wholeView = firstRow == 0 && lastRow >= rect.Height - 1;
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
    if (!wholeView && MissesBand(target, y, sy, n)) return;
    if (StaysWithin(y, sy, n, rect.ClipTop, rect.ClipBottom)) {
      if (wholeView ||
          StaysWithin(y, sy, n, static_cast<float>(firstRow), static_cast<float>(lastRow))) {
        for (int k = 0; k <= n; ++k) {
          const int at = rows[static_cast<int>(y)] + col + k;
          if (depths[at] <= z) pixels[at] = colour;
          z += dz;
          y += sy;
        }
        return;
      }
      for (int k = 0; k <= n; ++k) {
        const int r = static_cast<int>(y);
        if (r >= firstRow && r <= lastRow) {
          const int at = rows[r] + col + k;
          if (depths[at] <= z) pixels[at] = colour;
        }
        z += dz;
        y += sy;
      }
      return;
    }
    for (int k = 0; k <= n; ++k) {
      if (rect.ClipTop <= y && y <= rect.ClipBottom) {
        const int r = static_cast<int>(y);
        if (r >= firstRow && r <= lastRow) {
          const int at = rows[r] + col + k;
          if (depths[at] <= z) pixels[at] = colour;
        }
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
    // Rows row .. row + n; the steps before the band are taken without drawing.
    const int kFirst = std::max(0, firstRow - row);
    const int kLast = std::min(n, lastRow - row);
    if (kFirst > kLast) return;
    if (StaysWithin(x, sx, n, rect.ClipLeft, rect.ClipRight)) {
      for (int k = 0; k <= kLast; ++k) {
        if (k >= kFirst) {
          const int at = rows[row + k] + static_cast<int>(x);
          if (depths[at] <= z) pixels[at] = colour;
        }
        z += dz;
        x += sx;
      }
      return;
    }
    for (int k = 0; k <= kLast; ++k) {
      if (k >= kFirst && rect.ClipLeft <= x && x <= rect.ClipRight) {
        const int at = rows[row + k] + static_cast<int>(x);
        if (depths[at] <= z) pixels[at] = colour;
      }
      z += dz;
      x += sx;
    }
  }
}

void DrawLine3D(View3D& view, float x0, float y0, float z0, float x1, float y1, float z1,
                std::uint32_t colour) {
  DrawLine3D(WholeView(view), x0, y0, z0, x1, y1, z1, colour);
}

}  // namespace vornelle
