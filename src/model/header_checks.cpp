// The header checks both car file layouts share.
#include "model/header_checks.h"

#include <cmath>

namespace vornelle {

namespace {

bool SaneVector(const Vector3& v, float limit) {
  // false for not-a-number
  return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

}  // namespace

// The parentheses hold the reason alone; a line break inside the reason carries over into the box
// text as it is.
std::string HeaderRefusal(const char* reason) {
  return std::string("The file is damaged and can't be loaded!\n(") + reason + ")";
}

// Must run before CheckHeaderNumbers or any other walk over the parts: the first two tests keep
// h.parts and h.dummies within the fixed-size arrays they index.
std::string CheckHeaderCounts(const HeaderView& h) {
  if (h.parts > static_cast<std::uint32_t>(kMaxParts))
    return HeaderRefusal("Invalid number of parts\nin header");
  if (h.dummies > static_cast<std::uint32_t>(kMaxDummies))
    return HeaderRefusal("Invalid number of dummies\nin header");
  if (!h.colorsFit) return HeaderRefusal("Invalid number of colors\nin header");
  if (h.triangles > kMaxTriangleCapacity)
    return HeaderRefusal("Invalid number of triangles\nin header");
  // Multiplied in 64 bits so that the bound itself can't wrap.
  if (h.vertices > 3 * static_cast<std::uint64_t>(kMaxTriangleCapacity))
    return HeaderRefusal("Invalid number of vertices\nin header");
  // Running totals in 64 bits, since adding up many 32-bit counts could overflow an int32.
  std::int64_t triangles = 0, vertices = 0;
  for (std::uint32_t p = 0; p < h.parts; ++p) {
    const std::int64_t nt = (*h.triangleCount)[p], nv = (*h.vertexCount)[p];
    // Triangles must be packed in part order without gaps: parts of 10, 5 and 7 triangles have to
    // start at 0, 10 and 15.
    bool ranges = nt >= 0 && nv >= 0 && (*h.firstTriangle)[p] == triangles;
    if (h.firstVertex) {
      const std::int64_t first = (*h.firstVertex)[p];
      // Vertex ranges need only lie inside the header's total; unlike triangles they may come in
      // another order.
      ranges = ranges && first >= 0 && first + nv <= static_cast<std::int64_t>(h.vertices);
    }
    if (!ranges) return HeaderRefusal("Invalid part ranges\nin header part structure");
    if (nv > 3 * nt) return HeaderRefusal("More vertices in a part\nthan three per triangle");
    triangles += nt;
    vertices += nv;
    // Only an excess is refused. A sum below the header's count passes here.
    if (triangles > static_cast<std::int64_t>(h.triangles))
      return HeaderRefusal("Invalid number of triangles\nin header part structure");
  }
  if (vertices > static_cast<std::int64_t>(h.vertices))
    return HeaderRefusal("Invalid number of vertices\nin header part structure");
  return {};
}

std::string CheckHeaderNumbers(const HeaderView& h) {
  // Half the box of positions plus part coordinates, so up to twice their own limit.
  bool finite = SaneVector(*h.halfSize, 2 * kLargestModelNumber);
  // A NaN or infinity fails as well as a number that is too large, and one bad value anywhere
  // refuses the header.
  for (std::uint32_t p = 0; p < h.parts; ++p)
    finite = finite && SaneVector((*h.partPositions)[p], kLargestModelNumber);
  for (std::uint32_t d = 0; d < h.dummies; ++d)
    finite = finite && SaneVector((*h.dummyPositions)[d], kLargestModelNumber);
  if (!finite) return HeaderRefusal("Invalid number\nin header");
  return {};
}

}  // namespace vornelle
