// The status line's texts.
#include "ui/status.h"

#include <algorithm>

#include "model/edit_mode.h"
#include "ui/panel_state.h"

#ifndef VORNELLE_VERSION
// The #ifndef lets a build supply its own text. It must be a string literal, because AboutLines
// joins it to its neighbours at compile time.
#define VORNELLE_VERSION "0.1.0"
#endif
#ifndef VORNELLE_LICENCE
#define VORNELLE_LICENCE "MIT licence"
#endif
#ifndef VORNELLE_MAKER_PAGE
#define VORNELLE_MAKER_PAGE "https://vornelle.example.org/"
#endif

namespace vornelle {

namespace {

// The part that owns triangle t, -1 for none.
int PartOfTriangle(const CarModel& model, std::uint32_t t) {
  // Parts beyond kMaxParts are not searched, whatever the model's count says.
  const int parts = std::min(model.PartCount(), kMaxParts);
  for (int p = 0; p < parts; ++p) {
    // Widened to 64 bits so that first + count cannot wrap and t is not compared as unsigned. With
    // first 10 and count 5 the part owns triangles 10..14; a count of 0 owns none.
    const std::int64_t first = model.Header.PartFirstTriangle[p];
    const std::int64_t count = model.Header.PartTriangleCount[p];
    if (static_cast<std::int64_t>(t) >= first && static_cast<std::int64_t>(t) < first + count)
      return p;
  }
  return -1;
}

// Hit test on the projected corners. Corners are offsets from VertexBase, and one that is negative
// or has no screen point makes the whole triangle a miss.
bool Contains(const CarModel& model, const Triangle& t, float px, float py) {
  ScreenPoint c[3];
  for (int k = 0; k < 3; ++k) {
    const std::int64_t slot = static_cast<std::int64_t>(t.VertexBase) + t.Corners[k];
    if (t.Corners[k] < 0 || slot >= static_cast<std::int64_t>(model.ScreenPoints.size()))
      return false;
    c[k] = model.ScreenPoints[static_cast<std::size_t>(slot)];
  }
  // Same side of all three edges (either winding), edges included.
  auto side = [&](const ScreenPoint& a, const ScreenPoint& b) {
    // Twice the signed area of a, b and the pointer. For (0,0), (10,0), (0,10) and the pointer
    // (2,2) the three values are 20, 60 and 20: one sign, so inside, and their sum 100 is twice
    // the triangle's area.
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
  };
  const float d0 = side(c[0], c[1]), d1 = side(c[1], c[2]), d2 = side(c[2], c[0]);
  const bool negative = d0 < 0 || d1 < 0 || d2 < 0;
  const bool positive = d0 > 0 || d1 > 0 || d2 > 0;
  const float twiceArea = d0 + d1 + d2;  // zero-area triangles hit nothing
  return twiceArea != 0.0f && !(negative && positive);
}

// The name ends at its first zero byte, or fills the whole array when there is none.
std::string PartName(const CarModel& model, int p) {
  const auto& name = model.Header.PartNames[p];
  return std::string(name.data(), std::find(name.begin(), name.end(), '\0'));
}

}  // namespace

std::string PointerStatusText(const View3D& view, const CarModel& model, int clientX, int clientY) {
  if (!model.ModelLoaded) return "";
  const ViewRect& r = view.Buffers.Rect;
  const int x = clientX - kViewLeft, y = clientY - kViewTop;
  if (x < 0 || y < 0 || x >= r.Width || y >= r.Height) return "";
  const std::uint32_t count = std::min<std::uint32_t>(
      model.DrawListCount, static_cast<std::uint32_t>(model.DrawList.size()));
  // Walks from the last entry to the first, since the nearest triangles stand at the end of the
  // list. The decrement inside the test lets the unsigned index stop after entry 0.
  for (std::uint32_t i = count; i-- > 0;) {
    const std::uint32_t t = model.DrawList[i].triangle;
    if (t >= model.Triangles.size()) continue;
    const Triangle& tri = model.Triangles[t];
    if (!Contains(model, tri, static_cast<float>(x), static_cast<float>(y))) continue;
    const int p = PartOfTriangle(model, t);
    // A triangle that no part owns does not block the pointer; the search goes on behind it.
    if (p < 0) continue;
    if (view.EditMode != kModeSurfaces)
      return "Part " + std::to_string(p) + " " + PartName(model, p);
    // The number counts from the part's own first triangle: t 112 in a part that starts at 100
    // reads "Triangle 12".
    std::string text = "Triangle " + std::to_string(t - model.Header.PartFirstTriangle[p]) +
                       " of " + PartName(model, p) + ":";
    static const auto kNames = InitialFlagNames();
    bool any = false;
    for (int k = 0; k < kFlagCount; ++k) {
      if (!(tri.Flags & (1u << k))) continue;
      text += any ? ", " : " ";
      // The first two bytes of a flag item hold its mark, so the readable name starts at byte 2.
      text += kNames[k].data() + 2;
      any = true;
    }
    if (!any) text += " no flags";
    if (tri.Marks & kMarkSelected) text += " (selected)";
    return text;
  }
  return "";
}

// Only a count of exactly 1 takes the singular, so an empty model reads "0 parts".
std::string CarCountsText(const CarModel& model) {
  if (!model.ModelLoaded) return "No car loaded";
  auto plural = [](std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return plural(model.Header.PartCount, "part", "parts") + ", " +
         plural(model.Header.TriangleCount, "triangle", "triangles") + ", " +
         plural(model.Header.VertexCount, "vertex", "vertices") + ", " +
         plural(model.Header.DummyCount, "dummy", "dummies");
}

std::vector<std::string> AboutLines() {
  return {"Vornelle " VORNELLE_VERSION, "Published under the " VORNELLE_LICENCE,
          VORNELLE_MAKER_PAGE};
}

}  // namespace vornelle
