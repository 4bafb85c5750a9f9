// Draw list, frame composition and markers.
//
// [SECTION] Draw list
// [SECTION] Frame
// [SECTION] Markers
#include "view3d/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "view3d/view.h"

namespace vornelle {

namespace {

// Compares as unsigned before converting, so a huge count in the header becomes kMaxParts instead
// of a negative int. The result bounds loops over per-part arrays.
int PartCountOf(const CarModel& model) {
  return static_cast<int>(std::min<std::uint32_t>(model.Header.PartCount, kMaxParts));
}

bool IsWindow(const Triangle& t) { return (t.Flags & kTriangleWindowBits) != 0; }

// Maps a float key onto an unsigned word whose order is the float order.
inline std::uint32_t SortableBits(float key) {
  std::uint32_t b;
  std::memcpy(&b, &key, sizeof b);
  // A negative float has all its bits flipped, because a larger magnitude means a smaller value;
  // others only get the top bit set, which puts them above the negatives. So -2.0 gives
  // 0x3FFFFFFF, -1.0 gives 0x407FFFFF and 1.0 gives 0xBF800000.
  return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

// Stable LSD radix sort of the entries by ascending key, three passes of 11 bits; a pass in
// which every entry has the same digit is skipped.
void SortByKey(DrawEntry* entries, std::uint32_t n, std::vector<DrawEntry>& scratch) {
  if (n < 2) return;
  if (scratch.size() < n) scratch.resize(n);
  // One read of the entries fills the histograms of all three passes: how often a digit occurs
  // does not change when a pass reorders the entries.
  std::uint32_t counts[3][2048] = {};
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t b = SortableBits(entries[i].key);
    ++counts[0][b & 0x7FF];
    ++counts[1][(b >> 11) & 0x7FF];
    // The top digit has only 10 bits (32 - 22), so it needs no mask and uses the lower half of its
    // table.
    ++counts[2][b >> 22];
  }
  DrawEntry* src = entries;
  DrawEntry* dst = scratch.data();
  for (int pass = 0; pass < 3; ++pass) {
    std::uint32_t* c = counts[pass];
    const int shift = 11 * pass;
    const std::uint32_t firstDigit = (SortableBits(src[0].key) >> shift) & 0x7FF;
    // If the first entry's digit accounts for all n entries, the pass would copy them in the same
    // order.
    if (c[firstDigit] == n) continue;
    // Turns the counts into start positions: counts of 2, 0, 3 become 0, 0, 2.
    std::uint32_t sum = 0;
    for (int d = 0; d < 2048; ++d) {
      const std::uint32_t k = c[d];
      c[d] = sum;
      sum += k;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t d = (SortableBits(src[i].key) >> shift) & 0x7FF;
      // Reading forward and advancing the position after each store keeps entries with equal
      // digits in order, without which a later pass would undo the earlier ones.
      dst[c[d]++] = src[i];
    }
    std::swap(src, dst);
  }
  // After an odd number of passes actually run, the sorted entries are in the scratch buffer and
  // must be copied back.
  if (src != entries) std::copy(src, src + n, entries);
}

}  // namespace

// [SECTION] Draw list ------------------------------------------------------------------------

namespace {

// The entries of listed triangles first..end-1 of part p, written from `out` on; returns how
// many. Writes BackFacing of the two-sided ones.
struct ListContext {
  CarModel* model;
  Vector3 eye;
  bool windows;
  // slots is the smaller of the vertex and camera point counts, so one comparison per corner
  // covers both arrays.
  std::size_t slots, triangles;
  std::size_t drawSlots;  // slots the rasterizer reads: screen points, camera points, intensities
};

// Each triangle has to pass four tests in turn: window visibility, corner indices, facing and
// depth. Since it also writes the triangles' Marks, concurrent calls must be given disjoint
// ranges.
inline std::uint32_t ListTriangles(const ListContext& c, int p, long long first, long long end,
                                   DrawEntry* out, std::uint32_t room) {
  CarModel& model = *c.model;
  const Vector3 position = model.Header.PartPositions[p];
  std::uint32_t count = 0;
  for (long long ti = first; ti < end && ti < static_cast<long long>(c.triangles); ++ti) {
    Triangle& t = model.Triangles[ti];
    if (!c.windows && IsWindow(t)) continue;
    // The corner indices are summed in 64 bits and checked for both signs before they index an
    // array.
    const std::int64_t base = t.VertexBase;
    const std::int64_t c0 = base + t.Corners[0], c1 = base + t.Corners[1], c2 = base + t.Corners[2];
    if (c0 < 0 || c1 < 0 || c2 < 0 || static_cast<std::size_t>(c0) >= c.slots ||
        static_cast<std::size_t>(c1) >= c.slots || static_cast<std::size_t>(c2) >= c.slots)
      continue;
    const Vector3& v = model.Vertices[c0];
    const float cx = v.x + position.x, cy = v.y + position.y, cz = v.z + position.z;
    const Vector3& n = t.FaceNormal;
    const Vector3 eye = c.eye;
    // The dot product of the face normal with the direction from corner 0 to the eye. A triangle
    // is kept when it is negative, so listed normals point away from the eye: with the eye at z =
    // 10, the corner at the origin and a normal of (0, 0, -1), d is -10.
    float d = (eye.x - cx) * n.x + (eye.y - cy) * n.y + (eye.z - cz) * n.z;
    // A two-sided triangle passes the facing test below either way, because d is forced to -1. The
    // mark is written in both cases so that no value from an earlier view direction survives; the
    // filled draws rely on it to choose the corner order.
    if (t.Flags & kTriangleNoCull) {
      if (d >= 0.0f) {
        SetMarks(t, kMarkBackFacing, true);
        d = -1.0f;
      } else {
        SetMarks(t, kMarkBackFacing, false);
      }
    }
    if (d >= 0.0f) continue;
    // Float addition depends on its grouping; adding in another order could change the last bit of
    // a key and so swap triangles of nearly equal depth.
    const float zsum =
        model.CameraPoints[c2].z + (model.CameraPoints[c0].z + model.CameraPoints[c1].z);
    // The key is the mean camera z of the corners: -3, -6 and -9 give -6. Ascending order puts
    // more negative keys first, which makes the list run from far to near.
    const float key = static_cast<float>(static_cast<double>(zsum) / 3.0);
    if (key >= 0.0f) continue;
    // The list is never grown here, so entries beyond the given room are left out.
    if (count >= room) break;
    DrawEntry& e = out[count++];
    e = DrawEntry{key, static_cast<std::uint32_t>(ti)};
    // ScreenPoints and VertexIntensity may be shorter than the vertex array, so the row range is
    // noted only when all three corners can be read. Otherwise Top and Bottom keep their defaults.
    if (static_cast<std::size_t>(c0) < c.drawSlots && static_cast<std::size_t>(c1) < c.drawSlots &&
        static_cast<std::size_t>(c2) < c.drawSlots) {
      // The same comparisons, in the same order, as the binning's own reading of the corners.
      const float y0 = model.ScreenPoints[c0].y, y1 = model.ScreenPoints[c1].y,
                  y2 = model.ScreenPoints[c2].y;
      e.Top = std::min(std::min(y0, y1), y2);
      e.Bottom = std::max(std::max(y0, y1), y2);
    }
  }
  return count;
}

// The amount of work aimed at for one piece; lists of fewer than two such pieces are built on the
// calling thread.
constexpr long long kTrianglesPerPiece = 2048;
// Sizes the per-piece count array on the stack, so the number of pieces must not exceed it.
constexpr int kMaxListPieces = 256;

}  // namespace

// Reads CameraPoints and ScreenPoints, so these must already match the current camera. It fills
// DrawList, whose size must have been set beforehand, and updates the BackFacing marks;
// RenderFrame then only reads the result.
void BuildDrawList(View3D& view, CarModel& model) {
  // Reset first, so the early return below leaves an empty list and not that of the previous
  // frame.
  model.DrawListCount = 0;
  const int parts = PartCountOf(model);
  int firstPart = 0, endPart = parts;
  // Surfaces mode lists the current part alone; a part index out of range gives an empty list.
  if (view.EditMode == kModeSurfaces) {
    if (model.CurrentPart < 0 || model.CurrentPart >= parts) return;
    firstPart = model.CurrentPart;
    endPart = firstPart + 1;
  }
  ListContext c;
  c.model = &model;
  c.eye = view.EyePosition;
  c.windows = (view.ViewFlags & kViewWindows) != 0;
  c.slots = std::min(model.Vertices.size(), model.CameraPoints.size());
  c.triangles = model.Triangles.size();
  c.drawSlots = std::min(
      {model.ScreenPoints.size(), model.CameraPoints.size(), model.VertexIntensity.size()});
  DrawEntry* list = model.DrawList.data();
  // DrawList's size is its capacity here; the number of entries in use is DrawListCount.
  const std::uint32_t room =
      static_cast<std::uint32_t>(std::min<std::size_t>(model.DrawList.size(), 0xFFFFFFFFu));
  // The listed parts' triangle ranges in order, as the plain loop visits them.
  struct Range {
    int part;
    long long first, end;
  } ranges[kMaxParts];
  int rangeCount = 0;
  long long total = 0;
  bool ordered = true;  // ascending and disjoint: each triangle is visited once
  long long lastEnd = 0;
  for (int p = firstPart; p < endPart; ++p) {
    if (!(model.PartFlags[p] & kPartShown)) continue;
    const long long first = model.Header.PartFirstTriangle[p];
    const long long end = std::min<long long>(first + model.Header.PartTriangleCount[p],
                                              static_cast<long long>(c.triangles));
    // Drops a range that starts below zero or is empty once cut to the number of triangles, so the
    // sizes added to total are positive.
    if (first < 0 || end <= first) continue;
    // Ranges such as 0..100 and 50..150 share triangles, and two threads could then write the same
    // triangle's Marks. Such a model takes the serial path.
    if (first < lastEnd) ordered = false;
    lastEnd = end;
    ranges[rangeCount++] = {p, first, end};
    total += end - first;
  }
  FrameWorkers* w = view.Workers.get();
  std::uint32_t count = 0;
  // The threaded path also needs total to fit in room, because each piece writes at its own
  // position in the visiting order, which could otherwise lie past the end of the list.
  if (!w || w->Pool.Threads() <= 1 || !ordered || total > room || total < 2 * kTrianglesPerPiece) {
    for (int k = 0; k < rangeCount; ++k) {
      count += ListTriangles(c, ranges[k].part, ranges[k].first, ranges[k].end, list + count,
                             room - count);
    }
  } else {
    // Piece i lists its share of the visited triangles at the place its first one has in the
    // visiting order (room enough, as no triangle gives more than one entry); the pieces'
    // entries are then moved together in order.
    const int pieces =
        static_cast<int>(std::min<long long>({(total + kTrianglesPerPiece - 1) / kTrianglesPerPiece,
                                              4LL * w->Pool.Threads(), kMaxListPieces}));
    std::uint32_t counts[kMaxListPieces];
    w->Pool.For(pieces, [&](int piece, int) {
      // Each piece ends where the next one begins, so none of the triangles is missed or listed
      // twice. With a total of 10000 and 5 pieces, piece 1 covers 2000 up to but not including
      // 4000.
      const long long a = total * piece / pieces, b = total * (piece + 1) / pieces;
      std::uint32_t n = 0;
      long long at = 0;
      for (int k = 0; k < rangeCount; ++k) {
        const long long size = ranges[k].end - ranges[k].first;
        // The overlap of the piece with this part, in visiting order. For parts of 3000 and 7000
        // triangles, a piece covering 2000..4000 takes the last 1000 of the first part and the
        // first 1000 of the second.
        const long long from = std::max(a, at), to = std::min(b, at + size);
        if (from < to)
          n += ListTriangles(c, ranges[k].part, ranges[k].first + (from - at),
                             ranges[k].first + (to - at), list + a + n, room);
        at += size;
      }
      counts[piece] = n;
    });
    for (int piece = 0; piece < pieces; ++piece) {
      // Pieces are packed in ascending order, so count is never above a and a move cannot
      // overwrite a later piece. If piece 0 listed 1500 of its 2000 triangles, piece 1 moves from
      // 2000 down to 1500. Source and target may overlap, hence memmove.
      const long long a = total * piece / pieces;
      if (static_cast<long long>(count) != a)
        std::memmove(list + count, list + a, counts[piece] * sizeof(DrawEntry));
      count += counts[piece];
    }
  }
  model.DrawListCount = count;
  // The sort is stable and both paths hand it the same sequence, so the final list does not depend
  // on the number of threads.
  SortByKey(list, count, view.SortScratch);
}

// [SECTION] Frame ----------------------------------------------------------------------------

namespace {

// Needs rows inside the view. Pixels and depths share one row offset, so the same index addresses
// both buffers.
void ClearRows(ViewBuffers& b, int first, int last) {
  const int w = b.Rect.Width;
  for (int y = first; y <= last; ++y) {
    const std::int32_t at = b.RowOffsets[y];
    std::fill_n(b.Frame.Pixels.data() + at, w, b.BackgroundColor);
    float* depth = b.Depth.Depths.data() + at;
    int x = 0;
#if defined(__SSE2__)
    const __m128 far = _mm_set1_ps(kFarDepth);
    // The store is the unaligned kind because a row may start at any offset. The loop below
    // finishes the remainder: a width of 10 takes two stores and two single writes.
    for (; x + 4 <= w; x += 4) _mm_storeu_ps(depth + x, far);
#endif
    for (; x < w; ++x) depth[x] = kFarDepth;
  }
}

}  // namespace

void ClearView(View3D& view) {
  ViewBuffers& b = view.Buffers;
  if (!ViewHasPixels(b)) return;
  ClearRows(b, 0, b.Rect.Height - 1);
}

// Returns the masked id that Look compares with each triangle, or 0xFFFF when there is no group to
// highlight. That works as long as kGroupIdMask leaves at least one bit clear, since a masked word
// can then never equal 0xFFFF.
std::uint16_t GroupHighlightKey(const CarModel& model) {
  const int p = model.CurrentPart;
  if (p < 0 || p >= PartCountOf(model)) return 0xFFFF;
  const int g = model.CurrentGroup[p];
  // Group 0 counts as no selection.
  if (g == 0 || g >= kMaxSmoothingGroups) return 0xFFFF;
  return static_cast<std::uint16_t>(model.SmoothingGroups[p][g].GroupId & kGroupIdMask);
}

namespace {

// Draws a line from each corner's screen position to its ready-made NormalTips entry. A vertex
// shared by several listed triangles is drawn again for each, which changes nothing, as the lines
// write no depth.
void VertexNormals(const RasterTarget& target, const CarModel& model, const Triangle& t) {
  const std::size_t size =
      std::min({model.ScreenPoints.size(), model.CameraPoints.size(), model.NormalTips.size()});
  for (int k = 0; k < 3; ++k) {
    const std::int64_t v = static_cast<std::int64_t>(t.VertexBase) + t.Corners[k];
    // Only the bad corner is skipped; the triangle's other normals are still drawn.
    if (v < 0 || static_cast<std::size_t>(v) >= size) continue;
    const ScreenPoint& s = model.ScreenPoints[v];
    const Vector3& tip = model.NormalTips[v];
    DrawLine3D(target, s.x, s.y, model.CameraPoints[v].z, tip.x, tip.y, tip.z, 0xFF0000);
  }
}

void LightMarkerLines(const RasterTarget& target, const View3D& view) {
  const LightMarker& m = view.Lights;
  auto line = [&](int a, int b, std::uint32_t colour) {
    DrawLine3D(target, m.Screen[a].x, m.Screen[a].y, m.Points[a].z, m.Screen[b].x, m.Screen[b].y,
               m.Points[b].z, colour);
  };
  // Two closed rings of 24 points each, at indices 0..23 and 25..48; the last point of a ring is
  // joined back to its first.
  for (int ring = 0; ring < 2; ++ring) {
    const int base = ring * 25;
    for (int k = 0; k < 23; ++k) line(base + k, base + k + 1, 0x7F7F00);
    line(base + 23, base, 0x7F7F00);
  }
  // Index 24 lies between the two rings and belongs to neither; it is joined to point 12 of the
  // first ring.
  line(12, 24, 0xFFFF00);
}

void DummyMarkerLines(const RasterTarget& target, const View3D& view, const CarModel& model) {
  const int dummies = std::min<int>(static_cast<int>(model.Header.DummyCount), kMaxDummies);
  for (int j = 0; j < dummies; ++j) {
    const DummyMarker& m = view.DummyMarkers[j];
    // Each segment uses two consecutive points, so the clamp keeps 2 * s + 1 inside the marker's
    // point arrays.
    const int segments = std::clamp(m.SegmentCount, 0, kDummyMarkerPoints / 2);
    for (int s = 0; s < segments; ++s) {
      const int a = 2 * s, b = 2 * s + 1;
      DrawLine3D(target, m.Screen[a].x, m.Screen[a].y, m.Camera[a].z, m.Screen[b].x, m.Screen[b].y,
                 m.Camera[b].z, m.Color);
    }
  }
}

void DragRectangleDots(const RasterTarget& target, const View3D& view) {
  const DragRectangle& r = view.Drag;
  // An x1 of 0 stands for no rectangle.
  if (r.x1 == 0) return;
  ViewBuffers& b = *target.Buffers;
  if (!ViewHasPixels(b)) return;
  // The drag may run in any direction, so the corners are put in order first.
  const int left = std::min(r.x0, r.x1), right = std::max(r.x0, r.x1);
  const int top = std::min(r.y0, r.y1), bottom = std::max(r.y0, r.y1);
  // 64-bit sizes keep extreme coordinates from overflowing the subtraction.
  const long long w = static_cast<long long>(right) - left + 1;
  const long long h = static_cast<long long>(bottom) - top + 1;
  const long long firstRow = std::max(target.FirstRow, 0);
  const long long lastRow = std::min(target.LastRow, b.Rect.Height - 1);
  // Writes without a depth test, and only inside the target's rows, so bands can each run the
  // whole outline and plot their own share.
  auto plot = [&](long long x, long long y) {
    if (x >= 0 && y >= firstRow && x < b.Rect.Width && y <= lastRow)
      b.Frame.Pixels[b.RowOffsets[y] + x] = 0x00FFFF;
  };
  // Only the part of the dotted outline inside the view can be seen; the loops stop there.
  const long long kEnd = std::min<long long>(w, static_cast<long long>(b.Rect.Width) - left + 2);
  for (long long k2 = 0; k2 < kEnd; k2 += 2) {
    plot(left + k2, top);
    plot(left + k2, bottom);
  }
  // The sides stop short of the bottom row, which the loop above has dotted: a height of 11 gives
  // j up to 4, row top + 8, while bottom is top + 10. For heights of 1 and 2 the limit is -1 and
  // no side dots are drawn.
  const long long jEnd =
      std::min<long long>((h + 1) / 2 - 2, (static_cast<long long>(b.Rect.Height) - top) / 2 + 1);
  for (long long j = 0; j <= jEnd; ++j) {
    plot(left, top + 2 * j);
    plot(right, top + 2 * j);
  }
}

}  // namespace

void DrawDragRectangle(View3D& view) { DragRectangleDots(WholeView(view), view); }

namespace {

struct EntryLook {
  bool inGroup, marked;
};

inline EntryLook Look(const DrawEntry& e, const Triangle& t, std::uint16_t groupKey) {
  EntryLook l;
  l.inGroup = (t.SmoothingWord & kGroupIdMask) == groupKey;
  l.marked = ((t.Marks & kMarkSelected) && e.key != 0.0f) || e.key == 1.0f;
  return l;
}

// The mask is ANDed with the pixel colour. A group member loses blue and turns yellow, a marked
// triangle loses red and turns cyan, and one that is both keeps only green: grey 0x808080 becomes
// 0x808000, 0x008080 or 0x008000.
inline std::uint32_t SurfaceMask(const EntryLook& l) {
  std::uint32_t mask = l.inGroup ? 0xFFFF00u : 0xFFFFFFu;
  if (l.marked) mask &= 0x00FFFFu;
  return mask;
}

// What one thread draws: its target, and the draw-list entries that may touch its rows
// (Items, Count when Binned; else the whole list).
struct Band {
  RasterTarget Target;
  bool Binned = false;
  // Borrowed from the workers' BinItems; it stays usable until the next binning.
  const std::uint32_t* Items = nullptr;
  std::uint32_t Count = 0;
};

// Calls f(entry, triangle) for every valid draw-list entry, farthest first.
template <typename F>
inline void ForEveryEntry(const CarModel& model, F&& f) {
  // Bounded by both the count and the array size, so a count that no longer fits the list cannot
  // lead past its end.
  const std::uint32_t n =
      static_cast<std::uint32_t>(std::min<std::size_t>(model.DrawListCount, model.DrawList.size()));
  const std::size_t triangles = model.Triangles.size();
  for (std::uint32_t i = 0; i < n; ++i) {
    const DrawEntry& e = model.DrawList[i];
    if (e.triangle >= triangles) continue;
    f(e, model.Triangles[e.triangle]);
  }
}

// The same for the entries of a band, in the same order (the bins hold only valid entries).
template <typename F>
inline void ForEachEntry(const Band& band, const CarModel& model, F&& f) {
  // Skipping the bins costs only time: the rasterizer itself keeps to the target's rows, so the
  // pixels come out the same.
  if (!band.Binned) {
    ForEveryEntry(model, f);
    return;
  }
  for (std::uint32_t k = 0; k < band.Count; ++k) {
    // There is no index check here, so the draw list and the triangles must stay unchanged from
    // binning until the last band is done.
    const DrawEntry& e = model.DrawList[band.Items[k]];
    f(e, model.Triangles[e.triangle]);
  }
}

// Runs one pass over the band's entries per enabled layer, and the order of the passes decides
// what covers what. The depth test is strict, so of two fills with equal z the earlier one stays.
void RenderSurfacesMode(const View3D& view, const CarModel& model, const Band& band) {
  const RasterTarget& target = band.Target;
  const std::uint32_t flags = view.ViewFlags;
  const std::uint16_t key = GroupHighlightKey(model);
  if ((flags & kViewTextures) && model.TextureLoaded) {
    ForEachEntry(band, model, [&](const DrawEntry& e, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleTextured(target, model, t, SurfaceMask(Look(e, t, key)));
    });
  }
  // With textures on as well, this pass meets the depths the textured pass stored and loses where
  // z is equal. Texels of alpha 0 stored no depth, so the grey surface can show through them.
  if (flags & kViewSolid) {
    ForEachEntry(band, model, [&](const DrawEntry& e, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleShaded(target, model, t, SurfaceMask(Look(e, t, key)));
    });
  }
  // Windows come after the opaque surfaces because glass tints the pixel already there. The
  // far-to-near order lets a nearer pane tint the result of a farther one.
  if (flags & kViewWindows) {
    const bool glass = (flags & kViewWindowsTransparent) != 0;
    ForEachEntry(band, model, [&](const DrawEntry& e, const Triangle& t) {
      if (!IsWindow(t)) return;
      const std::uint32_t mask = SurfaceMask(Look(e, t, key));
      if (glass)
        DrawTriangleGlass(target, model, t, mask);
      else
        DrawTriangleShaded(target, model, t, mask);
    });
  }
  if (flags & kViewWireframe) {
    if (flags & (kViewSolid | kViewTextures)) {
      ForEachEntry(band, model, [&](const DrawEntry&, const Triangle& t) {
        DrawTriangleEdges(target, model, t, 0x808080);
      });
    } else {
      // Lines write no depth, so where edges coincide the last one drawn wins. The three passes
      // therefore go from plain to group to marked, which keeps a highlighted edge from being
      // covered by a plain neighbour.
      ForEachEntry(band, model, [&](const DrawEntry& e, const Triangle& t) {
        const EntryLook l = Look(e, t, key);
        if (!l.inGroup && !l.marked) DrawTriangleEdges(target, model, t, 0xFFFFFF);
      });
      ForEachEntry(band, model, [&](const DrawEntry& e, const Triangle& t) {
        if (Look(e, t, key).inGroup) DrawTriangleEdges(target, model, t, 0xFFFF00);
      });
      ForEachEntry(band, model, [&](const DrawEntry& e, const Triangle& t) {
        const EntryLook l = Look(e, t, key);
        if (l.marked) DrawTriangleEdges(target, model, t, l.inGroup ? 0x00FF00 : 0x00FFFF);
      });
    }
  }
  if (flags & kViewNormals) {
    // A normal may reach rows its triangle does not: every band goes through the whole list.
    ForEveryEntry(model,
                  [&](const DrawEntry&, const Triangle& t) { VertexNormals(target, model, t); });
  }
  // Drawn last and without a depth test, so none of the triangles or lines above can cover the
  // dots.
  if (view.SurfaceTool == 1 || view.SurfaceTool == 2) DragRectangleDots(target, view);
}

// Same scheme as surfaces mode, but without group or selection colours and with markers on top.
void RenderOtherModes(const View3D& view, const CarModel& model, const Band& band) {
  const RasterTarget& target = band.Target;
  const std::uint32_t flags = view.ViewFlags;
  const std::uint32_t white = 0xFFFFFF;
  // Solid goes before textures here, the reverse of surfaces mode: with both on, the shaded pixel
  // stays wherever the two have equal depth.
  if (flags & kViewSolid) {
    ForEachEntry(band, model, [&](const DrawEntry&, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleShaded(target, model, t, white);
    });
  }
  if ((flags & kViewTextures) && model.TextureLoaded) {
    ForEachEntry(band, model, [&](const DrawEntry&, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleTextured(target, model, t, white);
    });
  }
  // Window fills need solid or textures to be on as well; with wireframe alone, windows show only
  // as edges.
  if ((flags & kViewWindows) && (flags & (kViewSolid | kViewTextures))) {
    const bool glass = (flags & kViewWindowsTransparent) != 0;
    ForEachEntry(band, model, [&](const DrawEntry&, const Triangle& t) {
      if (!IsWindow(t)) return;
      if (glass)
        DrawTriangleGlass(target, model, t, white);
      else
        DrawTriangleShaded(target, model, t, white);
    });
  }
  if (flags & kViewWireframe) {
    const std::uint32_t colour =
        (view.EditMode == kModeDummies || view.EditMode == kModeColors) ? 0x808080 : white;
    ForEachEntry(band, model, [&](const DrawEntry&, const Triangle& t) {
      DrawTriangleEdges(target, model, t, colour);
    });
  }
  if (flags & kViewNormals) {
    // A normal may reach rows its triangle does not: every band goes through the whole list.
    ForEveryEntry(model,
                  [&](const DrawEntry&, const Triangle& t) { VertexNormals(target, model, t); });
  }
  if (view.EditMode == kModeCameraLight && view.CameraSubMode == kSubModeTurnLight)
    LightMarkerLines(target, view);
  if (view.EditMode == kModeParts || view.EditMode == kModeDummies) {
    const CurrentItemMarker& m = view.ItemMarker;
    const std::uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    // Point pairs 0-1, 2-3 and 4-5 give the three axes in red, green and blue.
    for (int axis = 0; axis < 3; ++axis) {
      const int a = 2 * axis, b = a + 1;
      DrawLine3D(target, m.Screen[a].x, m.Screen[a].y, m.Camera[a].z, m.Screen[b].x, m.Screen[b].y,
                 m.Camera[b].z, colours[axis]);
    }
  }
  // These lines come after the axes, so they win where both pass the depth test at a pixel.
  if (view.EditMode == kModeDummies) DummyMarkerLines(target, view, model);
}

}  // namespace

namespace {

// The smallest height given to a band, apart from the last one. A view of fewer than two such
// bands is drawn on the calling thread.
constexpr int kMinBandRows = 8;
constexpr std::uint32_t kEntriesPerChunk = 4096;

// A complete frame for the band's rows: clear, draw, then the badge on top. As all of it stays in
// those rows, bands need not wait for one another between the passes.
void RenderBand(const View3D& view, const CarModel& model, const Band& band) {
  ViewBuffers& b = *band.Target.Buffers;
  ClearRows(b, band.Target.FirstRow, band.Target.LastRow);
  if (view.EditMode == kModeSurfaces)
    RenderSurfacesMode(view, model, band);
  else
    RenderOtherModes(view, model, band);
  StampCornerBadgeRows(b, band.Target.FirstRow, band.Target.LastRow);
}

// The bands an entry may draw in, from the rows of its corners: a filled triangle stays
// within them, and a line strays from its ends' rows only by its rounding drift, bounded
// as DrawLine3D bounds it (n + 1 steps of 2.4e-7 of the magnitude) plus a row either side.
// Entries that draw nothing (a triangle or a corner outside the model) are in no band.
inline std::uint32_t EntryBands(const CarModel& model, const DrawEntry& e, std::size_t slots,
                                int bands, int bandRows, float steps) {
  // Cannot be mistaken for a real range: RenderFrame limits bands to 0xFFFF, so the highest band
  // index is 0xFFFE.
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  if (e.triangle >= model.Triangles.size()) return kNone;
  float low = e.Top, high = e.Bottom;
  // A value that is not a number differs from itself, which is what these comparisons detect.
  if (!(low == low) || !(high == high)) {
    // Not noted when the list was made (or not a number): from the corners.
    const Triangle& t = model.Triangles[e.triangle];
    for (int k = 0; k < 3; ++k) {
      const std::int64_t v = static_cast<std::int64_t>(t.VertexBase) + t.Corners[k];
      if (v < 0 || static_cast<std::uint64_t>(v) >= slots) return kNone;
      const float y = model.ScreenPoints[v].y;
      low = k == 0 ? y : std::min(low, y);
      high = k == 0 ? y : std::max(high, y);
    }
  }
  const float magnitude = std::max({std::fabs(low), std::fabs(high), 1.0f});
  // For rows up to 1000 in a 1920 x 1080 view, steps is 3002 and the drift about 0.72, so the
  // range grows by about 2.72 rows on each side.
  const float margin = 2.0f + steps * magnitude * 2.4e-7f;
  low -= margin;
  high += margin;
  const std::uint32_t all = static_cast<std::uint32_t>(bands - 1) << 16;
  if (!(low <= high)) return all;  // not a number: every band looks
  // The range is compared as float before any conversion, because converting a float too large for
  // int is undefined.
  const float limit = static_cast<float>(bands) * static_cast<float>(bandRows);
  // Rows above the view fall to the first band and rows below it to the last. With 34 rows a band,
  // row 100.3 lies in band 100 / 34 = 2.
  const int first = low <= 0.0f ? 0 : low >= limit ? bands - 1 : static_cast<int>(low) / bandRows;
  const int last = high <= 0.0f ? 0 : high >= limit ? bands - 1 : static_cast<int>(high) / bandRows;
  // First band in the low 16 bits, last band in the high 16: bands 2 to 4 give 0x00040002.
  return static_cast<std::uint32_t>(std::min(first, bands - 1)) |
         static_cast<std::uint32_t>(std::min(last, bands - 1)) << 16;
}

// Sorts the valid draw-list entries into the bands of rows they may draw in, keeping the
// list's order within each band. Returns the number of chunks the list was cut into.
int BinDrawList(const View3D& view, const CarModel& model, FrameWorkers& w, int bands,
                int bandRows) {
  const std::uint32_t n =
      static_cast<std::uint32_t>(std::min<std::size_t>(model.DrawListCount, model.DrawList.size()));
  // At least one chunk even for an empty list, so the division below is valid.
  const int chunks = static_cast<int>(std::max<std::uint32_t>(
      1, std::min<std::uint32_t>((n + kEntriesPerChunk - 1) / kEntriesPerChunk,
                                 static_cast<std::uint32_t>(4 * w.Pool.Threads()))));
  // Rounded up so that the chunks cover the whole list: 10000 entries give 3 chunks of 3334, 3334
  // and 3332.
  const std::uint32_t perChunk = (n + static_cast<std::uint32_t>(chunks) - 1) / chunks;
  // The work arrays only grow and are reused by later frames, so what lies beyond the part written
  // this time is stale.
  if (w.EntryBands.size() < n) w.EntryBands.resize(n);
  const std::size_t cells = static_cast<std::size_t>(chunks) * bands;
  if (w.BinCounts.size() < cells) w.BinCounts.resize(cells);
  if (w.BinStarts.size() < cells + 1) w.BinStarts.resize(cells + 1);
  const std::size_t slots = std::min(
      {model.ScreenPoints.size(), model.CameraPoints.size(), model.VertexIntensity.size()});
  const float steps = static_cast<float>(view.Buffers.Rect.Width + view.Buffers.Rect.Height + 2);
  // First of two parallel passes: each chunk counts its entries per band in its own row of
  // BinCounts, so threads share no counter.
  w.Pool.For(chunks, [&](int c, int) {
    std::uint32_t* counts = w.BinCounts.data() + static_cast<std::size_t>(c) * bands;
    std::fill_n(counts, bands, 0u);
    const std::uint32_t begin = std::min(n, c * perChunk), end = std::min(n, begin + perChunk);
    for (std::uint32_t i = begin; i < end; ++i) {
      const std::uint32_t r = EntryBands(model, model.DrawList[i], slots, bands, bandRows, steps);
      // Kept for the second pass, which must see exactly the ranges that were counted here or it
      // would write outside its slots.
      w.EntryBands[i] = r;
      if (r == 0xFFFFFFFFu) continue;
      for (std::uint32_t b = r & 0xFFFF; b <= r >> 16; ++b) ++counts[b];
    }
  });
  std::uint32_t total = 0;
  // Running sum by band first and chunk second, which makes each band's items one contiguous block
  // in list order. With two chunks, counts of 3 and 1 for band 0 and 2 and 4 for band 1 give
  // starts 0, 3, 4, 6 and a total of 10.
  for (int b = 0; b < bands; ++b)
    for (int c = 0; c < chunks; ++c) {
      const std::size_t cell = static_cast<std::size_t>(c) * bands + b;
      w.BinStarts[static_cast<std::size_t>(b) * chunks + c] = total;
      total += w.BinCounts[cell];
      w.BinCounts[cell] = w.BinStarts[static_cast<std::size_t>(b) * chunks + c];  // write position
    }
  // One extra start, so that the end of the last band can be read like that of the others.
  w.BinStarts[cells] = total;
  if (w.BinItems.size() < total) w.BinItems.resize(total);
  // Second pass: each chunk fills the slots reserved for it, so no locking is needed. An entry
  // that spans several bands is stored in each of them.
  w.Pool.For(chunks, [&](int c, int) {
    std::uint32_t* at = w.BinCounts.data() + static_cast<std::size_t>(c) * bands;
    const std::uint32_t begin = std::min(n, c * perChunk), end = std::min(n, begin + perChunk);
    for (std::uint32_t i = begin; i < end; ++i) {
      const std::uint32_t r = w.EntryBands[i];
      if (r == 0xFFFFFFFFu) continue;
      for (std::uint32_t b = r & 0xFFFF; b <= r >> 16; ++b) w.BinItems[at[b]++] = i;
    }
  });
  return chunks;
}

}  // namespace

// Expects a list made by BuildDrawList for the current camera. Whether drawn as one band or as
// many on the pool, the frame comes out the same.
void RenderFrame(View3D& view, const CarModel& model) {
  if (!ViewHasPixels(view.Buffers)) return;
  FrameWorkers* w = view.Workers.get();
  const int height = view.Buffers.Rect.Height;
  // Worker 0 uses the view's own edge table and the others need one each, so with too few tables
  // the frame is drawn as a single band.
  if (!w || w->Pool.Threads() <= 1 || height < 2 * kMinBandRows ||
      w->Edges.size() + 1 < static_cast<std::size_t>(w->Pool.Threads())) {
    Band whole;
    whole.Target = WholeView(view);
    RenderBand(view, model, whole);
    return;
  }
  // Four bands a thread, so that a thread whose bands hold little of the car takes more.
  const int threads = w->Pool.Threads();
  // For 1080 rows and 8 threads this gives 34 rows a band and 32 bands, the last one with 26 rows.
  const int bandRows = std::max(kMinBandRows, (height + 4 * threads - 1) / (4 * threads));
  // EntryBands packs band indices into 16 bits, which sets the upper limit.
  const int bands = std::min((height + bandRows - 1) / bandRows, 0xFFFF);
  const int chunks = BinDrawList(view, model, *w, bands, bandRows);
  w->Pool.For(bands, [&](int b, int worker) {
    Band band;
    band.Target.Buffers = &view.Buffers;
    // The walker writes spans into the table and the filler reads them back, so two threads must
    // not share one.
    band.Target.Edges = worker == 0 ? &view.Edges : &w->Edges[static_cast<std::size_t>(worker - 1)];
    band.Target.Glass = &view.Glass;
    band.Target.FirstRow = b * bandRows;
    band.Target.LastRow = std::min(height - 1, b * bandRows + bandRows - 1);
    // BinStarts holds one value per chunk for each band; the step of chunks leads from one band's
    // first item to the next band's.
    const std::uint32_t begin = w->BinStarts[static_cast<std::size_t>(b) * chunks];
    const std::uint32_t end = w->BinStarts[static_cast<std::size_t>(b + 1) * chunks];
    band.Binned = true;
    band.Items = w->BinItems.data() + begin;
    band.Count = end - begin;
    RenderBand(view, model, band);
  });
}

// [SECTION] Markers --------------------------------------------------------------------------

void BuildDummyMarkers(View3D& view, const CarModel& model, int index) {
  const int dummies = std::min<int>(static_cast<int>(model.Header.DummyCount), kMaxDummies);
  // A negative index rebuilds the markers of all the model's dummies, any other just that one.
  // Only Points, Color and SegmentCount are set here; the Camera and Screen positions that are
  // drawn must be derived from Points afterwards.
  int first = index, end = index + 1;
  if (index < 0) {
    first = 0;
    end = dummies;
  }
  if (first >= kMaxDummies) return;
  // Names are matched by prefix and the first hit wins, so :LICENSE_EURO must stand before
  // :LICENSE, which would match it too.
  static const struct {
    const char* name;
    int kind;  // 0 euro plate, 1 plate, 2 smoke
  } kSpecial[] = {
      {":LICENSE_EURO", 0}, {":LICENSE", 1}, {":LICMED", 1}, {":LICLOW", 1}, {":SMOKE", 2}};
  for (int j = first; j < end; ++j) {
    DummyMarker& m = view.DummyMarkers[j];
    const auto& name = model.Header.DummyNames[j];
    // A name that fills its whole array may have no terminator, so the search for one is bounded.
    const std::size_t length = strnlen(name.data(), name.size());
    const Vector3 P = model.Header.DummyPositions[j];
    auto place = [&](const Vector3* points, int count) {
      for (int k = 0; k < count; ++k)
        m.Points[k] = Vector3{points[k].x + P.x, points[k].y + P.y, points[k].z + P.z};
    };
    // Such names are not lights. They get no segments, and so are not drawn, unless one of the
    // special prefixes matches.
    if (length == 0 || name[0] == ':' || name[0] == ' ') {
      m.SegmentCount = 0;
      if (length == 0) continue;
      for (const auto& s : kSpecial) {
        const std::size_t n = std::strlen(s.name);
        if (length < n || std::strncmp(name.data(), s.name, n) != 0) continue;
        if (s.kind == 2) {
          m.Color = 0x808080;
          m.SegmentCount = 9;
          place(view.StarTemplate.data(), kDummyMarkerPoints);
        } else {
          m.Color = 0xFFFFFF;
          // Four segments use the 8 points copied below; the star shape uses 18 points for its 9
          // segments.
          m.SegmentCount = 4;
          place(s.kind == 0 ? view.EuroPlateTemplate.data() : view.PlateTemplate.data(), 8);
        }
        break;
      }
      continue;
    }
    // A light: brightness from the fifth character, colour from the second.
    const int d = static_cast<unsigned char>(name[4]) - '0';
    const double b = d / 9.0;
    int N = 0;
    if (b != 0.0) {
      const float sum = static_cast<float>(0.6 + 0.4 * b);
      N = static_cast<int>(255.0 * sum);
    }
    // A fifth character that is not a digit would give a brightness beyond one byte.
    const std::uint32_t u = static_cast<std::uint32_t>(std::clamp(N, 0, 255));
    switch (name[1]) {
      case 'W':
        m.Color = u * 0x010101u;
        break;
      case 'R':
        m.Color = u << 16;
        break;
      case 'B':
        // Half strength in green next to full blue: u = 209 gives 0x0068D1. The letter O does the
        // same with red, 0xD16800.
        m.Color = (u >> 1) << 8 | u;
        break;
      case 'O':
        m.Color = u << 16 | (u >> 1) << 8;
        break;
      // Any other letter leaves the marker with the colour it already had.
      default:
        break;
    }
    m.SegmentCount = 9;
    place(view.StarTemplate.data(), kDummyMarkerPoints);
  }
}

}  // namespace vornelle
