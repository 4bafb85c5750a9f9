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

int PartCountOf(const CarModel& model) {
  return static_cast<int>(std::min<std::uint32_t>(model.Header.PartCount, kMaxParts));
}

bool IsWindow(const Triangle& t) { return (t.Flags & kTriangleWindowBits) != 0; }

// Maps a float key onto an unsigned word whose order is the float order.
inline std::uint32_t SortableBits(float key) {
  std::uint32_t b;
  std::memcpy(&b, &key, sizeof b);
  return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

// Stable LSD radix sort of the entries by ascending key, three passes of 11 bits; a pass in
// which every entry has the same digit is skipped.
void SortByKey(DrawEntry* entries, std::uint32_t n, std::vector<DrawEntry>& scratch) {
  if (n < 2) return;
  if (scratch.size() < n) scratch.resize(n);
  std::uint32_t counts[3][2048] = {};
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t b = SortableBits(entries[i].key);
    ++counts[0][b & 0x7FF];
    ++counts[1][(b >> 11) & 0x7FF];
    ++counts[2][b >> 22];
  }
  DrawEntry* src = entries;
  DrawEntry* dst = scratch.data();
  for (int pass = 0; pass < 3; ++pass) {
    std::uint32_t* c = counts[pass];
    const int shift = 11 * pass;
    const std::uint32_t firstDigit = (SortableBits(src[0].key) >> shift) & 0x7FF;
    if (c[firstDigit] == n) continue;
    std::uint32_t sum = 0;
    for (int d = 0; d < 2048; ++d) {
      const std::uint32_t k = c[d];
      c[d] = sum;
      sum += k;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t d = (SortableBits(src[i].key) >> shift) & 0x7FF;
      dst[c[d]++] = src[i];
    }
    std::swap(src, dst);
  }
  if (src != entries) std::copy(src, src + n, entries);
}

}  // namespace

// [SECTION] Draw list ------------------------------------------------------------------------

void BuildDrawList(View3D& view, CarModel& model) {
  model.DrawListCount = 0;
  const int parts = PartCountOf(model);
  int firstPart = 0, endPart = parts;
  if (view.EditMode == kModeSurfaces) {
    if (model.CurrentPart < 0 || model.CurrentPart >= parts) return;
    firstPart = model.CurrentPart;
    endPart = firstPart + 1;
  }
  const bool windows = (view.ViewFlags & kViewWindows) != 0;
  const std::size_t slots = std::min(model.Vertices.size(), model.CameraPoints.size());
  const std::size_t triangles = model.Triangles.size();
  DrawEntry* list = model.DrawList.data();
  const std::size_t room = model.DrawList.size();
  std::uint32_t count = 0;
  const Vector3 eye = view.EyePosition;
  for (int p = firstPart; p < endPart; ++p) {
    if (!(model.PartFlags[p] & kPartShown)) continue;
    const long long first = model.Header.PartFirstTriangle[p];
    const long long end = first + model.Header.PartTriangleCount[p];
    if (first < 0) continue;
    const Vector3 position = model.Header.PartPositions[p];
    for (long long ti = first; ti < end && ti < static_cast<long long>(triangles); ++ti) {
      Triangle& t = model.Triangles[ti];
      if (!windows && IsWindow(t)) continue;
      const std::int64_t base = t.VertexBase;
      const std::int64_t c0 = base + t.Corners[0], c1 = base + t.Corners[1],
                         c2 = base + t.Corners[2];
      if (c0 < 0 || c1 < 0 || c2 < 0 || static_cast<std::size_t>(c0) >= slots ||
          static_cast<std::size_t>(c1) >= slots || static_cast<std::size_t>(c2) >= slots)
        continue;
      const Vector3& v = model.Vertices[c0];
      const float cx = v.x + position.x, cy = v.y + position.y, cz = v.z + position.z;
      const Vector3& n = t.FaceNormal;
      float d = (eye.x - cx) * n.x + (eye.y - cy) * n.y + (eye.z - cz) * n.z;
      if (t.Flags & kTriangleNoCull) {
        if (d >= 0.0f) {
          t.Flags |= kTriangleBackFacing;
          d = -1.0f;
        } else {
          t.Flags &= ~kTriangleBackFacing;
        }
      }
      if (d >= 0.0f) continue;
      const float zsum =
          model.CameraPoints[c2].z + (model.CameraPoints[c0].z + model.CameraPoints[c1].z);
      const float key = static_cast<float>(static_cast<double>(zsum) / 3.0);
      if (key >= 0.0f) continue;
      if (count >= room) break;
      list[count++] = DrawEntry{key, static_cast<std::uint32_t>(ti)};
    }
  }
  model.DrawListCount = count;
  SortByKey(list, count, view.SortScratch);
}

// [SECTION] Frame ----------------------------------------------------------------------------

void ClearView(View3D& view) {
  ViewBuffers& b = view.Buffers;
  if (!ViewHasPixels(b)) return;
  const int w = b.Rect.Width;
  for (int y = 0; y < b.Rect.Height; ++y) {
    const std::int32_t at = b.RowOffsets[y];
    std::fill_n(b.Frame.Pixels.data() + at, w, kBackgroundColor);
    float* depth = b.Depth.Depths.data() + at;
    int x = 0;
#if defined(__SSE2__)
    const __m128 far = _mm_set1_ps(kFarDepth);
    for (; x + 4 <= w; x += 4) _mm_storeu_ps(depth + x, far);
#endif
    for (; x < w; ++x) depth[x] = kFarDepth;
  }
}

std::uint16_t GroupHighlightKey(const CarModel& model) {
  const int p = model.CurrentPart;
  if (p < 0 || p >= PartCountOf(model)) return 0xFFFF;
  const int g = model.CurrentGroup[p];
  if (g == 0 || g >= kMaxSmoothingGroups) return 0xFFFF;
  return static_cast<std::uint16_t>(model.SmoothingGroups[p][g].GroupId & kGroupIdMask);
}

void DrawVertexNormals(View3D& view, const CarModel& model, const Triangle& t) {
  const std::size_t size =
      std::min({model.ScreenPoints.size(), model.CameraPoints.size(), model.NormalTips.size()});
  for (int k = 0; k < 3; ++k) {
    const std::int64_t v = static_cast<std::int64_t>(t.VertexBase) + t.Corners[k];
    if (v < 0 || static_cast<std::size_t>(v) >= size) continue;
    const ScreenPoint& s = model.ScreenPoints[v];
    const Vector3& tip = model.NormalTips[v];
    DrawLine3D(view, s.x, s.y, model.CameraPoints[v].z, tip.x, tip.y, tip.z, 0xFF0000);
  }
}

void DrawLightMarker(View3D& view) {
  const LightMarker& m = view.Lights;
  auto line = [&](int a, int b, std::uint32_t colour) {
    DrawLine3D(view, m.Screen[a].x, m.Screen[a].y, m.Points[a].z, m.Screen[b].x, m.Screen[b].y,
               m.Points[b].z, colour);
  };
  for (int ring = 0; ring < 2; ++ring) {
    const int base = ring * 25;
    for (int k = 0; k < 23; ++k) line(base + k, base + k + 1, 0x7F7F00);
    line(base + 23, base, 0x7F7F00);
  }
  line(12, 24, 0xFFFF00);
}

void DrawDummyMarkers(View3D& view, const CarModel& model) {
  const int dummies = std::min<int>(static_cast<int>(model.Header.DummyCount), kMaxDummies);
  for (int j = 0; j < dummies; ++j) {
    const DummyMarker& m = view.DummyMarkers[j];
    const int segments = std::clamp(m.SegmentCount, 0, kDummyMarkerPoints / 2);
    for (int s = 0; s < segments; ++s) {
      const int a = 2 * s, b = 2 * s + 1;
      DrawLine3D(view, m.Screen[a].x, m.Screen[a].y, m.Camera[a].z, m.Screen[b].x, m.Screen[b].y,
                 m.Camera[b].z, m.Color);
    }
  }
}

void DrawDragRectangle(View3D& view) {
  const DragRectangle& r = view.Drag;
  if (r.x1 == 0) return;
  ViewBuffers& b = view.Buffers;
  if (!ViewHasPixels(b)) return;
  const int left = std::min(r.x0, r.x1), right = std::max(r.x0, r.x1);
  const int top = std::min(r.y0, r.y1), bottom = std::max(r.y0, r.y1);
  const long long w = static_cast<long long>(right) - left + 1;
  const long long h = static_cast<long long>(bottom) - top + 1;
  auto plot = [&](long long x, long long y) {
    if (x >= 0 && y >= 0 && x < b.Rect.Width && y < b.Rect.Height)
      b.Frame.Pixels[b.RowOffsets[y] + x] = 0x00FFFF;
  };
  // Only the part of the dotted outline inside the view can be seen; the loops stop there.
  const long long kEnd = std::min<long long>(w, static_cast<long long>(b.Rect.Width) - left + 2);
  for (long long k2 = 0; k2 < kEnd; k2 += 2) {
    plot(left + k2, top);
    plot(left + k2, bottom);
  }
  const long long jEnd =
      std::min<long long>((h + 1) / 2 - 2, (static_cast<long long>(b.Rect.Height) - top) / 2 + 1);
  for (long long j = 0; j <= jEnd; ++j) {
    plot(left, top + 2 * j);
    plot(right, top + 2 * j);
  }
}

namespace {

struct EntryLook {
  bool inGroup, marked;
};

inline EntryLook Look(const DrawEntry& e, const Triangle& t, std::uint16_t groupKey) {
  EntryLook l;
  l.inGroup = (t.SmoothingWord & kGroupIdMask) == groupKey;
  l.marked = ((t.Flags & kTriangleSelected) && e.key != 0.0f) || e.key == 1.0f;
  return l;
}

inline std::uint32_t SurfaceMask(const EntryLook& l) {
  std::uint32_t mask = l.inGroup ? 0xFFFF00u : 0xFFFFFFu;
  if (l.marked) mask &= 0x00FFFFu;
  return mask;
}

// Calls f(entry, triangle) for every valid draw-list entry, farthest first.
template <typename F>
inline void ForEachEntry(const CarModel& model, F&& f) {
  const std::uint32_t n =
      static_cast<std::uint32_t>(std::min<std::size_t>(model.DrawListCount, model.DrawList.size()));
  const std::size_t triangles = model.Triangles.size();
  for (std::uint32_t i = 0; i < n; ++i) {
    const DrawEntry& e = model.DrawList[i];
    if (e.triangle >= triangles) continue;
    f(e, model.Triangles[e.triangle]);
  }
}

void RenderSurfacesMode(View3D& view, const CarModel& model) {
  const std::uint32_t flags = view.ViewFlags;
  const std::uint16_t key = GroupHighlightKey(model);
  if ((flags & kViewTextures) && model.TextureLoaded) {
    ForEachEntry(model, [&](const DrawEntry& e, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleTextured(view, model, t, SurfaceMask(Look(e, t, key)));
    });
  }
  if (flags & kViewSolid) {
    ForEachEntry(model, [&](const DrawEntry& e, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleShaded(view, model, t, SurfaceMask(Look(e, t, key)));
    });
  }
  if (flags & kViewWindows) {
    const bool glass = (flags & kViewWindowsTransparent) != 0;
    ForEachEntry(model, [&](const DrawEntry& e, const Triangle& t) {
      if (!IsWindow(t)) return;
      const std::uint32_t mask = SurfaceMask(Look(e, t, key));
      if (glass)
        DrawTriangleGlass(view, model, t, mask);
      else
        DrawTriangleShaded(view, model, t, mask);
    });
  }
  if (flags & kViewWireframe) {
    if (flags & (kViewSolid | kViewTextures)) {
      ForEachEntry(model, [&](const DrawEntry&, const Triangle& t) {
        DrawTriangleEdges(view, model, t, 0x808080);
      });
    } else {
      ForEachEntry(model, [&](const DrawEntry& e, const Triangle& t) {
        const EntryLook l = Look(e, t, key);
        if (!l.inGroup && !l.marked) DrawTriangleEdges(view, model, t, 0xFFFFFF);
      });
      ForEachEntry(model, [&](const DrawEntry& e, const Triangle& t) {
        if (Look(e, t, key).inGroup) DrawTriangleEdges(view, model, t, 0xFFFF00);
      });
      ForEachEntry(model, [&](const DrawEntry& e, const Triangle& t) {
        const EntryLook l = Look(e, t, key);
        if (l.marked) DrawTriangleEdges(view, model, t, l.inGroup ? 0x00FF00 : 0x00FFFF);
      });
    }
  }
  if (flags & kViewNormals) {
    ForEachEntry(model,
                 [&](const DrawEntry&, const Triangle& t) { DrawVertexNormals(view, model, t); });
  }
  if (view.SurfaceTool == 1 || view.SurfaceTool == 2) DrawDragRectangle(view);
}

void RenderOtherModes(View3D& view, const CarModel& model) {
  const std::uint32_t flags = view.ViewFlags;
  const std::uint32_t white = 0xFFFFFF;
  if (flags & kViewSolid) {
    ForEachEntry(model, [&](const DrawEntry&, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleShaded(view, model, t, white);
    });
  }
  if ((flags & kViewTextures) && model.TextureLoaded) {
    ForEachEntry(model, [&](const DrawEntry&, const Triangle& t) {
      if (!IsWindow(t)) DrawTriangleTextured(view, model, t, white);
    });
  }
  if ((flags & kViewWindows) && (flags & (kViewSolid | kViewTextures))) {
    const bool glass = (flags & kViewWindowsTransparent) != 0;
    ForEachEntry(model, [&](const DrawEntry&, const Triangle& t) {
      if (!IsWindow(t)) return;
      if (glass)
        DrawTriangleGlass(view, model, t, white);
      else
        DrawTriangleShaded(view, model, t, white);
    });
  }
  if (flags & kViewWireframe) {
    const std::uint32_t colour =
        (view.EditMode == kModeDummies || view.EditMode == kModeColors) ? 0x808080 : white;
    ForEachEntry(model, [&](const DrawEntry&, const Triangle& t) {
      DrawTriangleEdges(view, model, t, colour);
    });
  }
  if (flags & kViewNormals) {
    ForEachEntry(model,
                 [&](const DrawEntry&, const Triangle& t) { DrawVertexNormals(view, model, t); });
  }
  if (view.EditMode == kModeCameraLight && view.CameraSubMode == kSubModeTurnLight)
    DrawLightMarker(view);
  if (view.EditMode == kModeParts || view.EditMode == kModeDummies) {
    const CurrentItemMarker& m = view.ItemMarker;
    const std::uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int axis = 0; axis < 3; ++axis) {
      const int a = 2 * axis, b = a + 1;
      DrawLine3D(view, m.Screen[a].x, m.Screen[a].y, m.Camera[a].z, m.Screen[b].x, m.Screen[b].y,
                 m.Camera[b].z, colours[axis]);
    }
  }
  if (view.EditMode == kModeDummies) DrawDummyMarkers(view, model);
}

}  // namespace

void RenderFrame(View3D& view, const CarModel& model) {
  if (!ViewHasPixels(view.Buffers)) return;
  ClearView(view);
  if (view.EditMode == kModeSurfaces)
    RenderSurfacesMode(view, model);
  else
    RenderOtherModes(view, model);
  StampCornerBadge(view.Buffers);
}

// [SECTION] Markers --------------------------------------------------------------------------

void BuildDummyMarkers(View3D& view, const CarModel& model, int index) {
  const int dummies = std::min<int>(static_cast<int>(model.Header.DummyCount), kMaxDummies);
  int first = index, end = index + 1;
  if (index < 0) {
    first = 0;
    end = dummies;
  }
  if (first >= kMaxDummies) return;
  static const struct {
    const char* name;
    int kind;  // 0 euro plate, 1 plate, 2 smoke
  } kSpecial[] = {
      {":LICENSE_EURO", 0}, {":LICENSE", 1}, {":LICMED", 1}, {":LICLOW", 1}, {":SMOKE", 2}};
  for (int j = first; j < end; ++j) {
    DummyMarker& m = view.DummyMarkers[j];
    const auto& name = model.Header.DummyNames[j];
    const std::size_t length = strnlen(name.data(), name.size());
    const Vector3 P = model.Header.DummyPositions[j];
    auto place = [&](const Vector3* points, int count) {
      for (int k = 0; k < count; ++k)
        m.Points[k] = Vector3{points[k].x + P.x, points[k].y + P.y, points[k].z + P.z};
    };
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
        m.Color = (u >> 1) << 8 | u;
        break;
      case 'O':
        m.Color = u << 16 | (u >> 1) << 8;
        break;
      default:
        break;
    }
    m.SegmentCount = 9;
    place(view.StarTemplate.data(), kDummyMarkerPoints);
  }
}

}  // namespace vornelle
