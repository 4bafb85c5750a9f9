// Updating a car from an edited glTF: the geometry from the file, everything the file cannot
// carry from the original car.
//
// [SECTION] Matching vertices and triangles
// [SECTION] One part
// [SECTION] Dummies
// [SECTION] The car
// [SECTION] Summary
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "editing/geometry.h"
#include "model/text.h"
#include "scene/scene.h"

namespace vornelle {

namespace {

// [SECTION] Matching vertices and triangles --------------------------------------------------

bool Near(const Vector3& a, const Vector3& b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
         std::fabs(a.z - b.z) <= tolerance;
}

// A name as a modelling program may have made it unique: "HWYN900.001" is "HWYN900".
std::string PlainName(const std::string& name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot != 4) return name;
  for (std::size_t i = dot + 1; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return name;
  return name.substr(0, dot);
}

// The original's name `want` and the file's `got` name the same thing.
bool SameName(const std::string& want, const std::string& got) {
  return got == want || (PlainName(got) == want && PlainName(want) == want);
}

Vector3 Minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// The vertices of one part in cells of the tolerance's size, for "which vertices lie within
// the tolerance of this point" without comparing every pair.
class VertexGrid {
 public:
  VertexGrid(const Vector3* vertices, int count, float tolerance)
      : vertices_(vertices), cell_(std::max(2.0f * tolerance, 1e-6f)), tolerance_(tolerance) {
    cells_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) cells_[Key(vertices[i], 0, 0, 0)].push_back(i);
  }

  // Every vertex within the tolerance of `p` (each axis), nearest first.
  void Find(const Vector3& p, std::vector<int>& out) const {
    out.clear();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const auto it = cells_.find(Key(p, dx, dy, dz));
          if (it == cells_.end()) continue;
          for (int v : it->second)
            if (Near(vertices_[v], p, tolerance_)) out.push_back(v);
        }
    std::sort(out.begin(), out.end(), [&](int a, int b) {
      return Distance2(vertices_[a], p) < Distance2(vertices_[b], p) ||
             (Distance2(vertices_[a], p) == Distance2(vertices_[b], p) && a < b);
    });
  }

 private:
  static double Distance2(const Vector3& a, const Vector3& b) {
    const double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
  }
  std::int64_t Key(const Vector3& p, int dx, int dy, int dz) const {
    auto c = [&](float v, int d) {
      return (static_cast<std::int64_t>(std::floor(v / cell_)) + d) & 0x1FFFFF;
    };
    return c(p.x, dx) << 42 | c(p.y, dy) << 21 | c(p.z, dz);
  }
  const Vector3* vertices_;
  float cell_, tolerance_;
  std::unordered_map<std::int64_t, std::vector<int>> cells_;
};

// Edited corner j has the texture coordinates of original corner (j + rotation) % 3.
bool SameTexcoords(const Triangle& o, const Triangle& e, int rotation) {
  for (int j = 0; j < 3; ++j) {
    const int c = (j + rotation) % 3;
    if (std::fabs(o.U[c] - e.U[j]) > 1e-4f || std::fabs(o.V[c] - e.V[j]) > 1e-4f) return false;
  }
  return true;
}

// One part as the matching sees it: positions in part coordinates and triangles.
struct PartView {
  const Vector3* vertices = nullptr;
  int vertexCount = 0;
  const Triangle* triangles = nullptr;
  int triangleCount = 0;
};

PartView ViewOf(const CarModel& m, int p) {
  return {m.Vertices.data() + m.FirstSlot(p), m.Header.PartVertexCount[p],
          m.Triangles.data() + m.Header.PartFirstTriangle[p], m.Header.PartTriangleCount[p]};
}

// How the edited part's triangles correspond to the original part's.
struct TriangleMatch {
  std::vector<int> original;     // per edited triangle: the original triangle, or -1
  std::vector<int> rotation;     // edited corner j is original corner (j + rotation) % 3
  std::vector<int> movedVertex;  // per original vertex: the edited vertex it moved to, or -1
  int exact = 0, withMovedVertex = 0;
};

// Pass 1: an edited triangle matches an unused original triangle whose corners lie within
// the tolerance of its corners in the same turning order. Pass 2: with two corners so, the
// third is a vertex that moved, when none of that original vertex's triangles matched in
// pass 1 and every triangle that moves it moves it to the same place.
TriangleMatch MatchTriangles(const PartView& o, const PartView& e, float tolerance) {
  TriangleMatch m;
  m.original.assign(static_cast<std::size_t>(e.triangleCount), -1);
  m.rotation.assign(static_cast<std::size_t>(e.triangleCount), 0);
  m.movedVertex.assign(static_cast<std::size_t>(o.vertexCount), -1);
  std::vector<std::vector<int>> incident(static_cast<std::size_t>(o.vertexCount));
  for (int t = 0; t < o.triangleCount; ++t)
    for (int c = 0; c < 3; ++c) {
      const int v = o.triangles[t].Corners[c];
      if (v >= 0 && v < o.vertexCount) incident[static_cast<std::size_t>(v)].push_back(t);
    }
  const VertexGrid grid(o.vertices, o.vertexCount, tolerance);
  std::vector<bool> used(static_cast<std::size_t>(o.triangleCount), false);
  std::vector<int> candidates;
  auto corner = [](const PartView& p, int t, int c) {
    const int v = p.triangles[t].Corners[c];
    return v >= 0 && v < p.vertexCount ? v : 0;
  };
  std::vector<bool> inPlace;  // original triangles matched in pass 1
  for (int pass = 1; pass <= 2; ++pass) {
    if (pass == 2) inPlace = used;
    for (int t = 0; t < e.triangleCount; ++t) {
      if (m.original[static_cast<std::size_t>(t)] >= 0) continue;
      bool found = false;
      int fallback = -1, fallbackRotation = 0;
      // Try each edited corner as the one that holds still.
      for (int anchor = 0; anchor < 3 && !found; ++anchor) {
        grid.Find(e.vertices[corner(e, t, anchor)], candidates);
        for (int v : candidates) {
          for (int ot : incident[static_cast<std::size_t>(v)]) {
            if (used[static_cast<std::size_t>(ot)]) continue;
            int oc = 0;
            while (oc < 3 && corner(o, ot, oc) != v) ++oc;
            const int rotation = (oc - anchor + 3) % 3;
            int near = 0, far = -1;
            for (int j = 0; j < 3; ++j) {
              const int ov = corner(o, ot, (j + rotation) % 3);
              if (Near(o.vertices[ov], e.vertices[corner(e, t, j)], tolerance))
                ++near;
              else
                far = j;
            }
            if (near == 3 && pass == 1) {
              // Of triangles in the same place, the one with the same texture coordinates.
              if (SameTexcoords(o.triangles[ot], e.triangles[t], rotation)) {
                m.original[static_cast<std::size_t>(t)] = ot;
                m.rotation[static_cast<std::size_t>(t)] = rotation;
                used[static_cast<std::size_t>(ot)] = true;
                ++m.exact;
                found = true;
              } else if (fallback < 0) {
                fallback = ot;
                fallbackRotation = rotation;
              }
            } else if (near == 2 && pass == 2) {
              const int ov = corner(o, ot, (far + rotation) % 3);
              const int ev = corner(e, t, far);
              bool stillElsewhere = false;  // the vertex matched in place in pass 1
              for (int other : incident[static_cast<std::size_t>(ov)])
                stillElsewhere |= inPlace[static_cast<std::size_t>(other)];
              const int already = m.movedVertex[static_cast<std::size_t>(ov)];
              if (stillElsewhere ||
                  (already >= 0 && !Near(e.vertices[already], e.vertices[ev], tolerance)))
                continue;
              m.movedVertex[static_cast<std::size_t>(ov)] = ev;
              m.original[static_cast<std::size_t>(t)] = ot;
              m.rotation[static_cast<std::size_t>(t)] = rotation;
              used[static_cast<std::size_t>(ot)] = true;
              ++m.withMovedVertex;
              found = true;
            }
            if (found) break;
          }
          if (found) break;
        }
      }
      if (!found && fallback >= 0) {
        m.original[static_cast<std::size_t>(t)] = fallback;
        m.rotation[static_cast<std::size_t>(t)] = fallbackRotation;
        used[static_cast<std::size_t>(fallback)] = true;
        ++m.exact;
      }
    }
  }
  return m;
}

// [SECTION] One part -------------------------------------------------------------------------

// Where the parts of the result go: triangles laid out one part after the other.
struct Layout {
  std::int32_t first = 0;
};

void PlacePart(CarModel& r, int p, Layout& at, int triangles, int vertices) {
  FceHeader& h = r.Header;
  h.PartFirstTriangle[p] = at.first;
  h.PartFirstVertex[p] = 3 * at.first;
  h.PartTriangleCount[p] = triangles;
  h.PartVertexCount[p] = vertices;
  at.first += triangles;
}

// The original part whole, with the vertices that moved in the file moved (their damaged
// shape with them) and texture coordinates the file changed taken from it.
void SameShapePart(const CarModel& original, int po, const CarModel& edited, int pe,
                   const TriangleMatch& match, float tolerance, CarModel& r, int p,
                   CarUpdateSummary& s) {
  const int os = original.FirstSlot(po), rs = r.FirstSlot(p), nv = original.Header.PartVertexCount[po];
  const int ot0 = original.Header.PartFirstTriangle[po], rt0 = r.Header.PartFirstTriangle[p];
  const int nt = original.Header.PartTriangleCount[po];
  std::copy_n(original.Vertices.data() + os, nv, r.Vertices.data() + rs);
  std::copy_n(original.Normals.data() + os, nv, r.Normals.data() + rs);
  std::copy_n(original.DamagedVertices.data() + os, nv, r.DamagedVertices.data() + rs);
  std::copy_n(original.DamagedNormals.data() + os, nv, r.DamagedNormals.data() + rs);
  std::copy_n(original.VertexAnimFlags.data() + os, nv, r.VertexAnimFlags.data() + rs);
  for (int i = 0; i < nt; ++i) {
    r.Triangles[rt0 + i] = original.Triangles[ot0 + i];
    r.Triangles[rt0 + i].VertexBase = static_cast<std::uint32_t>(rs);
    r.Triangles[rt0 + i].Marks = 0;
  }
  const Vector3* ev = edited.Vertices.data() + edited.FirstSlot(pe);
  for (int v = 0; v < nv; ++v) {
    const int moved = match.movedVertex[static_cast<std::size_t>(v)];
    if (moved < 0) continue;
    const Vector3 delta = Minus(ev[moved], r.Vertices[rs + v]);
    r.Vertices[rs + v] = ev[moved];
    r.DamagedVertices[rs + v] = Plus(r.DamagedVertices[rs + v], delta);
    ++s.movedVertices;
    ++s.damagedMoved;
  }
  const Triangle* et = edited.Triangles.data() + edited.Header.PartFirstTriangle[pe];
  for (std::size_t t = 0; t < match.original.size(); ++t) {
    Triangle& out = r.Triangles[rt0 + match.original[t]];
    const Triangle& in = et[t];
    bool changed = false;
    for (int j = 0; j < 3; ++j) {
      const int c = (j + match.rotation[t]) % 3;
      changed |= std::fabs(out.U[c] - in.U[j]) > 1e-4f || std::fabs(out.V[c] - in.V[j]) > 1e-4f;
    }
    if (!changed) continue;
    for (int j = 0; j < 3; ++j) {
      const int c = (j + match.rotation[t]) % 3;
      out.U[c] = in.U[j];
      out.V[c] = in.V[j];
    }
    ++s.texcoordsChanged;
  }
  r.PartFlags[p] = original.PartFlags[po] & ~kPartCurrent;
  r.GroupCount[p] = original.GroupCount[po];
  r.SmoothingGroups[p] = original.SmoothingGroups[po];
  s.matchedTriangles += nt;
  (void)tolerance;
}

// The file's shape of the part with the original's part data: each triangle the flags and
// smoothing word of the original triangle it matches, else of the original triangle nearest
// to it; each vertex the damaged shape of the original vertex at its place, moved with it,
// else the shape itself.
bool NewShapePart(const CarModel& original, int po, const CarModel& edited, int pe,
                  const TriangleMatch& match, float tolerance, CarModel& r, int p, Light& light,
                  CarUpdateSummary& s) {
  const int es = edited.FirstSlot(pe), rs = r.FirstSlot(p), nv = edited.Header.PartVertexCount[pe];
  const int et0 = edited.Header.PartFirstTriangle[pe], rt0 = r.Header.PartFirstTriangle[p];
  const int nt = edited.Header.PartTriangleCount[pe];
  std::copy_n(edited.Vertices.data() + es, nv, r.Vertices.data() + rs);
  const PartView o = ViewOf(original, po);
  std::vector<Vector3> centres(static_cast<std::size_t>(o.triangleCount));
  for (int t = 0; t < o.triangleCount; ++t) {
    Vector3 c{};
    for (int k = 0; k < 3; ++k) {
      const int v = std::clamp(o.triangles[t].Corners[k], 0, std::max(o.vertexCount - 1, 0));
      c = Plus(c, o.vertices[v]);
    }
    centres[static_cast<std::size_t>(t)] = {c.x / 3, c.y / 3, c.z / 3};
  }
  for (int i = 0; i < nt; ++i) {
    Triangle t = edited.Triangles[et0 + i];
    t.VertexBase = static_cast<std::uint32_t>(rs);
    int from = match.original[static_cast<std::size_t>(i)];
    if (from >= 0) {
      ++s.matchedTriangles;
    } else if (o.triangleCount > 0) {
      Vector3 c{};
      for (int k = 0; k < 3; ++k) c = Plus(c, r.Vertices[rs + t.Corners[k]]);
      c = {c.x / 3, c.y / 3, c.z / 3};
      double best = 0;
      for (int q = 0; q < o.triangleCount; ++q) {
        const Vector3 d = Minus(centres[static_cast<std::size_t>(q)], c);
        const double d2 = static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y +
                          static_cast<double>(d.z) * d.z;
        if (from < 0 || d2 < best) from = q, best = d2;
      }
      ++s.nearestTriangles;
    }
    if (from >= 0) {
      t.Flags = o.triangles[from].Flags;
      t.SmoothingWord = o.triangles[from].SmoothingWord;
    }
    r.Triangles[rt0 + i] = t;
  }
  r.PartFlags[p] = original.PartFlags[po] & ~kPartCurrent;
  r.GroupCount[p] = original.GroupCount[po];
  r.SmoothingGroups[p] = original.SmoothingGroups[po];
  // The original's smoothing words decide which corners share a vertex.
  ComputeFaceNormals(r.Vertices.data() + rs, r.Triangles.data() + rt0, nt);
  r.Header.PartVertexCount[p] = nv;
  if (nt > 0 && !InitializeNormals(r, light, p, tolerance)) return false;
  const VertexGrid grid(o.vertices, o.vertexCount, tolerance);
  std::vector<int> near;
  for (int v = 0; v < r.Header.PartVertexCount[p]; ++v) {
    const Vector3 here = r.Vertices[rs + v];
    grid.Find(here, near);
    if (near.empty()) {
      r.DamagedVertices[rs + v] = here;
      ++s.damagedNew;
    } else {
      const int ov = near[0];
      r.DamagedVertices[rs + v] = Plus(original.DamagedVertices[original.FirstSlot(po) + ov],
                                       Minus(here, o.vertices[ov]));
      r.VertexAnimFlags[rs + v] = original.VertexAnimFlags[original.FirstSlot(po) + ov];
      ++s.damagedMoved;
    }
    r.DamagedNormals[rs + v] = r.Normals[rs + v];
  }
  ++s.reshapedParts;
  return true;
}

// A part only in the file: as the import built it.
void CopyEditedPart(const CarModel& edited, int pe, CarModel& r, int p) {
  const int es = edited.FirstSlot(pe), rs = r.FirstSlot(p), nv = edited.Header.PartVertexCount[pe];
  const int et0 = edited.Header.PartFirstTriangle[pe], rt0 = r.Header.PartFirstTriangle[p];
  const int nt = edited.Header.PartTriangleCount[pe];
  std::copy_n(edited.Vertices.data() + es, nv, r.Vertices.data() + rs);
  std::copy_n(edited.Normals.data() + es, nv, r.Normals.data() + rs);
  std::copy_n(edited.DamagedVertices.data() + es, nv, r.DamagedVertices.data() + rs);
  std::copy_n(edited.DamagedNormals.data() + es, nv, r.DamagedNormals.data() + rs);
  std::copy_n(edited.VertexAnimFlags.data() + es, nv, r.VertexAnimFlags.data() + rs);
  for (int i = 0; i < nt; ++i) {
    r.Triangles[rt0 + i] = edited.Triangles[et0 + i];
    r.Triangles[rt0 + i].VertexBase = static_cast<std::uint32_t>(rs);
  }
  r.PartFlags[p] = edited.PartFlags[pe] & ~kPartCurrent;
  r.GroupCount[p] = edited.GroupCount[pe];
  r.SmoothingGroups[p] = edited.SmoothingGroups[pe];
}

// [SECTION] Dummies --------------------------------------------------------------------------

// The file's dummies when it has any, in the original's order where they match it by name
// (the nearest of equal names), the original's positions kept where the file's lie within
// the tolerance; else the original's.
void MergeDummies(const CarModel& original, const CarModel& edited, float tolerance,
                  const std::vector<bool>& partNodes, FceHeader& h, CarUpdateSummary& s) {
  const FceHeader& o = original.Header;
  const FceHeader& e = edited.Header;
  h.DummyCount = o.DummyCount;
  h.DummyNames = o.DummyNames;
  h.DummyPositions = o.DummyPositions;
  if (e.DummyCount == 0) {
    s.dummiesFromFile = false;
    return;
  }
  s.dummiesFromFile = true;
  const int no = static_cast<int>(std::min<std::uint32_t>(o.DummyCount, kMaxDummies));
  const int ne = static_cast<int>(std::min<std::uint32_t>(e.DummyCount, kMaxDummies));
  std::vector<bool> taken(static_cast<std::size_t>(ne), false);
  int dummyNodes = 0;
  for (int k = 0; k < ne; ++k) {
    taken[static_cast<std::size_t>(k)] = partNodes[static_cast<std::size_t>(k)];
    dummyNodes += taken[static_cast<std::size_t>(k)] ? 0 : 1;
  }
  if (dummyNodes == 0) {
    s.dummiesFromFile = false;
    return;
  }
  int count = 0;
  for (int d = 0; d < no; ++d) {
    int best = -1;
    double bestDistance = 0;
    for (int k = 0; k < ne; ++k) {
      if (taken[static_cast<std::size_t>(k)] ||
          !SameName(NameText(o.DummyNames[d]), NameText(e.DummyNames[k])))
        continue;
      const Vector3 diff = Minus(e.DummyPositions[k], o.DummyPositions[d]);
      const double d2 = static_cast<double>(diff.x) * diff.x +
                        static_cast<double>(diff.y) * diff.y +
                        static_cast<double>(diff.z) * diff.z;
      if (best < 0 || d2 < bestDistance) best = k, bestDistance = d2;
    }
    if (best < 0) {
      ++s.lostDummies;
      continue;
    }
    taken[static_cast<std::size_t>(best)] = true;
    h.DummyNames[count] = o.DummyNames[d];
    h.DummyPositions[count] = Near(e.DummyPositions[best], o.DummyPositions[d], tolerance)
                                  ? o.DummyPositions[d]
                                  : e.DummyPositions[best];
    ++count;
  }
  for (int k = 0; k < ne && count < kMaxDummies; ++k) {
    if (taken[static_cast<std::size_t>(k)]) continue;
    h.DummyNames[count] = e.DummyNames[k];
    h.DummyPositions[count] = e.DummyPositions[k];
    ++count;
    ++s.newDummies;
  }
  for (int d = count; d < no; ++d) {  // beyond the original's count: as the file had them
    h.DummyNames[d].fill('\0');
    h.DummyPositions[d] = {};
  }
  h.DummyCount = static_cast<std::uint32_t>(count);
}

class QuietMessages final : public Messages {
 public:
  void Error(const std::string& text) override { last = text; }
  void Message(const std::string& text) override { last = text; }
  bool Question(const std::string&) override { return false; }
  Answer ThreeWay(const std::string&) override { return Answer::Cancel; }
  std::string last;
};

}  // namespace

// [SECTION] The car --------------------------------------------------------------------------

bool UpdateCarFromImport(const CarModel& original, const CarModel& edited, float tolerance,
                         CarModel& result, CarUpdateSummary& s, std::string& error) {
  ReleaseModelStorage(result, false);
  result = CarModel{};
  s = CarUpdateSummary{};
  // Parts by name: the original's order for those in both, then the file's new ones.
  struct Pair {
    int original = -1, edited = -1;
    int dummy = -1;  // an original part without triangles: the file's empty of its name
  };
  std::vector<bool> emptyPartNode(kMaxDummies, false);  // the file's dummies that are such parts
  std::vector<Pair> pairs;
  std::vector<bool> editedTaken(static_cast<std::size_t>(edited.PartCount()), false);
  for (int po = 0; po < original.PartCount(); ++po) {
    const std::string name = NameText(original.Header.PartNames[po]);
    int pe = -1;
    for (int k = 0; k < edited.PartCount() && pe < 0; ++k)
      if (!editedTaken[static_cast<std::size_t>(k)] && NameText(edited.Header.PartNames[k]) == name)
        pe = k;
    for (int k = 0; k < edited.PartCount() && pe < 0; ++k)
      if (!editedTaken[static_cast<std::size_t>(k)] &&
          SameName(name, NameText(edited.Header.PartNames[k])))
        pe = k;
    if (pe < 0 && original.Header.PartTriangleCount[po] == 0) {
      // A part without triangles has no mesh for the file to carry: it stays (a modelling
      // program may have kept its node as an empty, which then is no dummy).
      pairs.push_back({po, -1});
      const int ne = static_cast<int>(std::min<std::uint32_t>(edited.Header.DummyCount, kMaxDummies));
      for (int k = 0; k < ne; ++k)
        if (!emptyPartNode[static_cast<std::size_t>(k)] &&
            SameName(name, NameText(edited.Header.DummyNames[k]))) {
          emptyPartNode[static_cast<std::size_t>(k)] = true;
          pairs.back().dummy = k;
          break;
        }
      continue;
    }
    if (pe < 0) {
      s.lostParts.push_back(name);
      continue;
    }
    editedTaken[static_cast<std::size_t>(pe)] = true;
    pairs.push_back({po, pe});
  }
  for (int pe = 0; pe < edited.PartCount(); ++pe)
    if (!editedTaken[static_cast<std::size_t>(pe)]) {
      pairs.push_back({-1, pe});
      s.newParts.push_back(NameText(edited.Header.PartNames[pe]));
    }
  if (pairs.empty() || pairs.size() > static_cast<std::size_t>(kMaxParts)) {
    error = kCarNoParts;
    return false;
  }

  // Match each pair first: the size of the result depends on which shape each part keeps.
  std::vector<TriangleMatch> matches(pairs.size());
  std::vector<bool> sameShape(pairs.size(), false);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Pair& pr = pairs[i];
    if (pr.original >= 0 && pr.edited < 0) continue;  // no triangles
    if (pr.original >= 0) {
      const PartView o = ViewOf(original, pr.original), e = ViewOf(edited, pr.edited);
      matches[i] = MatchTriangles(o, e, tolerance);
      const int matched = matches[i].exact + matches[i].withMovedVertex;
      sameShape[i] = matched == e.triangleCount && matched == o.triangleCount;
      total += static_cast<std::uint64_t>(sameShape[i] ? o.triangleCount : e.triangleCount);
    } else {
      total += static_cast<std::uint64_t>(edited.Header.PartTriangleCount[pr.edited]);
    }
  }
  if (total > kMaxImportedCarTriangles) {
    error = kCarTooManyTriangles;
    return false;
  }
  QuietMessages messages;
  if (!AllocateModelStorage(result, messages, static_cast<std::uint32_t>(total))) {
    error = messages.last.empty() ? "Out of memory!" : messages.last;
    return false;
  }
  // Everything of the header the file does not carry: the original's.
  FceHeader& h = result.Header;
  h = original.Header;
  result.SourceFormat = original.SourceFormat;
  h.PartCount = static_cast<std::uint32_t>(pairs.size());
  // Entries beyond the original's count stay as the file had them; those of its parts are
  // written afresh below or cleared.
  for (int p = 0; p < std::max(original.PartCount(), static_cast<int>(pairs.size())); ++p) {
    h.PartNames[p].fill('\0');
    h.PartPositions[p] = {};
    h.PartFirstTriangle[p] = h.PartFirstVertex[p] = h.PartTriangleCount[p] =
        h.PartVertexCount[p] = 0;
  }
  Layout at;
  Light light;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const int p = static_cast<int>(i);
    const Pair& pr = pairs[i];
    const int pe = pr.edited;
    if (pe < 0) {
      const int po = pr.original;
      ++s.matchedParts;
      h.PartNames[p] = original.Header.PartNames[po];
      const Vector3 was = original.Header.PartPositions[po];
      const Vector3 moved = pr.dummy >= 0 ? edited.Header.DummyPositions[pr.dummy] : was;
      h.PartPositions[p] = Near(moved, was, tolerance) ? was : moved;
      if (!Near(moved, was, tolerance)) ++s.movedParts;
      PlacePart(result, p, at, 0, 0);
      result.PartFlags[p] = original.PartFlags[po] & ~kPartCurrent;
      result.GroupCount[p] = original.GroupCount[po];
      result.SmoothingGroups[p] = original.SmoothingGroups[po];
      continue;
    } else if (pr.original < 0) {
      h.PartNames[p] = edited.Header.PartNames[pe];
      h.PartPositions[p] = edited.Header.PartPositions[pe];
      PlacePart(result, p, at, edited.Header.PartTriangleCount[pe],
                edited.Header.PartVertexCount[pe]);
      CopyEditedPart(edited, pe, result, p);
    } else {
      const int po = pr.original;
      ++s.matchedParts;
      h.PartNames[p] = original.Header.PartNames[po];
      const Vector3 moved = edited.Header.PartPositions[pe], was = original.Header.PartPositions[po];
      h.PartPositions[p] = Near(moved, was, tolerance) ? was : moved;
      if (!Near(moved, was, tolerance)) ++s.movedParts;
      if (sameShape[i]) {
        PlacePart(result, p, at, original.Header.PartTriangleCount[po],
                  original.Header.PartVertexCount[po]);
        SameShapePart(original, po, edited, pe, matches[i], tolerance, result, p, s);
      } else {
        PlacePart(result, p, at, edited.Header.PartTriangleCount[pe],
                  edited.Header.PartVertexCount[pe]);
        if (!NewShapePart(original, po, edited, pe, matches[i], tolerance, result, p, light, s)) {
          ReleaseModelStorage(result, false);
          result = CarModel{};
          error = "Out of memory!";
          return false;
        }
      }
    }
    ComputeFaceNormals(result.Vertices.data() + result.FirstSlot(p),
                       result.Triangles.data() + h.PartFirstTriangle[p], h.PartTriangleCount[p]);
    result.PartRadius[p] = ComputePartRadius(result, p);
  }
  std::uint32_t vertices = 0;
  for (int p = 0; p < result.PartCount(); ++p)
    vertices += static_cast<std::uint32_t>(h.PartVertexCount[p]);
  h.TriangleCount = static_cast<std::uint32_t>(at.first);
  h.VertexCount = vertices;
  MergeDummies(original, edited, tolerance, emptyPartNode, h, s);
  // The texture: the file's when it brought one, else the original's.
  const CarModel& texture = edited.TextureLoaded ? edited : original;
  if (texture.TextureLoaded) {
    result.TexturePixels = texture.TexturePixels;
    result.TextureLoaded = true;
    result.TextureSide = texture.TextureSide;
  }
  s.textureFromFile = edited.TextureLoaded;
  result.CurrentPart = 0;
  result.PartFlags[0] |= kPartCurrent;
  result.ModelLoaded = true;
  return true;
}

// [SECTION] Summary --------------------------------------------------------------------------

std::string CarUpdateSummary::Text() const {
  auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? " (" : ", ") + n;
    return out.empty() ? out : out + ")";
  };
  std::string t = "Updated the car: " + std::to_string(matchedParts) + " parts matched (" +
                  std::to_string(movedParts) + " moved, " + std::to_string(reshapedParts) +
                  " reshaped), " + std::to_string(newParts.size()) + " new" + list(newParts) +
                  ", " + std::to_string(lostParts.size()) + " lost" + list(lostParts) + "; " +
                  std::to_string(matchedTriangles) + " triangles matched, " +
                  std::to_string(nearestTriangles) + " took the flags of the nearest; " +
                  std::to_string(movedVertices) + " vertices moved; damaged shape moved with " +
                  std::to_string(damagedMoved) + " vertices, equal to the shape for " +
                  std::to_string(damagedNew) + "; ";
  t += dummiesFromFile ? "dummies from the file (" + std::to_string(newDummies) + " new, " +
                             std::to_string(lostDummies) + " lost)"
                       : std::string("dummies kept");
  t += textureFromFile ? "; texture from the file" : "; texture kept";
  if (texcoordsChanged > 0)
    t += "; texture coordinates of " + std::to_string(texcoordsChanged) + " triangles changed";
  return t;
}

}  // namespace vornelle
