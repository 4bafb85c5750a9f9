// Vertex welding and smoothing groups.
//
// [SECTION] Group table lookups
// [SECTION] Sharing rule
// [SECTION] Welding
// [SECTION] Group commands
#include "editing/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "view3d/camera.h"

namespace vornelle {

namespace {

bool ValidPart(const CarModel& model, int part) {
  if (part < 0 || part >= model.PartCount() || part >= kMaxParts) return false;
  const auto& h = model.Header;
  const std::int64_t first = h.PartFirstTriangle[part];
  const std::int64_t count = h.PartTriangleCount[part];
  if (first < 0 || count < 0 || first + count > static_cast<std::int64_t>(model.Triangles.size()))
    return false;
  if (static_cast<std::int64_t>(h.PartFirstVertex[part]) != 3 * first) return false;
  return 3 * (first + count) <= static_cast<std::int64_t>(model.Vertices.size());
}

int RowsInUse(const CarModel& model, int part) {
  return std::clamp<int>(model.GroupCount[part], 0, kMaxSmoothingGroups);
}

struct PartRange {
  Triangle* triangles = nullptr;
  int count = 0;
};

PartRange TrianglesOf(CarModel& model, int part) {
  if (!ValidPart(model, part)) return {};
  return {model.Triangles.data() + model.Header.PartFirstTriangle[part],
          model.Header.PartTriangleCount[part]};
}

}  // namespace

// [SECTION] Group table lookups --------------------------------------------------------------

int GroupAngle(const CarModel& model, int part, std::uint16_t key) {
  if (part < 0 || part >= kMaxParts) return 100;
  const auto& rows = model.SmoothingGroups[part];
  for (int i = 0; i < RowsInUse(model, part); ++i)
    if (rows[i].GroupId == key) return rows[i].AngleLimit;
  return 100;
}

int GroupIndexOfId(const CarModel& model, int part, std::uint16_t key) {
  if (part < 0 || part >= kMaxParts) return 0;
  const std::uint16_t id = key & kGroupIdMask;
  const auto& rows = model.SmoothingGroups[part];
  for (int i = 0; i < RowsInUse(model, part); ++i)
    if (rows[i].GroupId == id) return i;
  return 0;
}

std::uint16_t FreeGroupId(const CarModel& model, int part) {
  if (!ValidPart(model, part)) return 8;
  // One bit per multiple of 8 below 0x8000.
  std::vector<bool> taken(0x8000 / 8, false);
  const Triangle* t = model.Triangles.data() + model.Header.PartFirstTriangle[part];
  for (int i = 0; i < model.Header.PartTriangleCount[part]; ++i) {
    const std::uint16_t id = t[i].SmoothingWord & kGroupIdMask;
    if (id < 0x8000) taken[id / 8] = true;
  }
  for (std::uint32_t id = 8; id < 0x8000; id += 8)
    if (!taken[id / 8]) return static_cast<std::uint16_t>(id);
  return 0x8000;
}

double AngleLimitCosine(int degrees) {
  // The view's table, so a limit means the same angle everywhere.
  static const SineTable table = [] {
    SineTable t{};
    FillSineTable(t);
    return t;
  }();
  return SinCos(table, 4 * std::clamp(degrees, 0, 90)).cos;
}

// [SECTION] Sharing rule ---------------------------------------------------------------------

namespace {

// The part of the rule that depends on the pair only, with a's angle limit looked up once.
bool CanShareWithLimit(const Triangle& a, const Triangle& b, int limit, double cosine) {
  const std::uint16_t ga = a.SmoothingWord & kGroupIdMask;
  const std::uint16_t gb = b.SmoothingWord & kGroupIdMask;
  if (ga == gb) {
    if (limit > 90) return true;
    const double d = static_cast<double>(a.FaceNormal.x) * b.FaceNormal.x +
                     static_cast<double>(a.FaceNormal.y) * b.FaceNormal.y +
                     static_cast<double>(a.FaceNormal.z) * b.FaceNormal.z;
    return d >= 0.0 && d >= cosine;
  }
  const bool acrossA = (a.SmoothingWord & kSmoothAcross) != 0;
  const bool acrossB = (b.SmoothingWord & kSmoothAcross) != 0;
  if (gb == 0) return acrossA;
  if (ga == 0) return acrossB;
  return acrossA && acrossB;
}

}  // namespace

bool CanShareVertex(const CarModel& model, int part, const Triangle& a, const Triangle& b) {
  const int limit = GroupAngle(model, part, a.SmoothingWord);
  return CanShareWithLimit(a, b, limit, AngleLimitCosine(limit));
}

// [SECTION] Welding --------------------------------------------------------------------------

namespace {

constexpr int kMaxCandidates = 32;

// An array of n trivially constructible elements left uninitialised: only the pages that
// are written get touched, however large the part.
template <typename T>
std::unique_ptr<T[]> Scratch(std::size_t n) {
  static_assert(std::is_trivially_default_constructible_v<T>);
  return std::unique_ptr<T[]>(new T[n > 0 ? n : 1]);
}

// Open-addressing table from grid cells to the chain of new vertices in that cell. Chains
// are appended at the tail, so each lists its vertices in ascending order, and every link
// sits beside its vertex's position. Neighbouring cells (a 2 x 2 x 2 block) hash to
// neighbouring slots, so the cells a search visits share cache lines. The table grows with
// the number of occupied cells (kept at most half full), so it stays small and warm in the
// cache for parts whose corners weld into few vertices.
class VertexGrid {
 public:
  struct Node {
    float x, y, z;
    int next;
  };

  VertexGrid(std::size_t vertexCapacity, float tolerance) : nodes_(Scratch<Node>(vertexCapacity)) {
    cells_.assign(64, Cell{});
    mask_ = cells_.size() - 1;
    // Cells at least four tolerances wide: the search box (1.25 tolerances either side, a
    // margin over the exact test) then spans at most two cells per axis.
    double cell = 8.0 * static_cast<double>(tolerance);
    if (!(cell >= 1e-9)) cell = 1e-9;
    inverse_ = std::isfinite(cell) ? 1.0 / cell : 0.0;
    margin_ = 1.25 * static_cast<double>(tolerance);
    if (!std::isfinite(margin_)) margin_ = 0.0;  // every point lands in one cell then
  }

  // Merges the ascending runs out[0, mid) and out[mid, end), the second at most 32 long.
  static void MergeRuns(int* out, int mid, int end) {
    int second[kMaxCandidates];
    const int n = end - mid;
    std::copy(out + mid, out + end, second);
    int i = mid - 1, j = n - 1, k = end - 1;
    while (j >= 0) {
      if (i >= 0 && out[i] > second[j])
        out[k--] = out[i--];
      else
        out[k--] = second[j--];
    }
  }

  Vector3 Position(int vertex) const {
    const Node& n = nodes_[vertex];
    return Vector3{n.x, n.y, n.z};
  }

  void Add(int vertex, const Vector3& p) {
    nodes_[vertex] = Node{p.x, p.y, p.z, -1};
    const Key k{Coordinate(p.x), Coordinate(p.y), Coordinate(p.z)};
    Cell* c = &Find(k);
    if (c->head < 0) {
      if (2 * (used_ + 1) > cells_.size()) {
        Grow();
        c = &Find(k);
      }
      ++used_;
      c->key = k;
      c->head = c->tail = vertex;
      recent_[RecentSlot(k)] = Recent{k, vertex};
    } else {
      nodes_[c->tail].next = vertex;
      c->tail = vertex;
    }
  }

  // The first (up to 32) vertices, ascending, within `tolerance` of `a` on every axis.
  // `out` holds 8 * 32 entries.
  int Candidates(const Vector3& a, float tolerance, int* out) const {
    std::int32_t lo[3], hi[3];
    const float c[3] = {a.x, a.y, a.z};
    for (int i = 0; i < 3; ++i) {
      lo[i] = Coordinate(static_cast<double>(c[i]) - margin_);
      hi[i] = Coordinate(static_cast<double>(c[i]) + margin_);
    }
    // Up to eight chains, merged in ascending vertex order.
    int heads[8];
    int chains = 0;
    // One or two cells per axis: the axes spanning two are the bits of `wide`, and every
    // subset of them one cell of the box (one loop, so one branch to predict).
    const int wide = (hi[0] != lo[0]) | (hi[1] != lo[1]) << 1 | (hi[2] != lo[2]) << 2;
    int m = 0;
    do {
      const int head = Head(Key{lo[0] + (m & 1), lo[1] + (m >> 1 & 1), lo[2] + (m >> 2 & 1)});
      heads[chains] = head;
      chains += head >= 0;
      m = (m - wide) & wide;
    } while (m != 0);
    // Each chain's own first 32 matches, then the smallest 32 of those: the same vertices
    // as merging the chains in order, without comparing heads on every step.
    const Node* nodes = nodes_.get();
    int found = 0;
    for (int i = 0; i < chains; ++i) {
      const int start = found;
      for (int v = heads[i]; v >= 0 && found - start < kMaxCandidates; v = nodes[v].next) {
        const Node& p = nodes[v];
        // Written always, kept when it matches: no branch to mispredict.
        out[found] = v;
        found += (std::fabs(p.x - a.x) <= tolerance) & (std::fabs(p.y - a.y) <= tolerance) &
                 (std::fabs(p.z - a.z) <= tolerance);
      }
      if (start > 0 && found > start) MergeRuns(out, start, found);
    }
    if (found > kMaxCandidates) found = kMaxCandidates;
    return found;
  }

 private:
  struct Key {
    std::int32_t x = 0, y = 0, z = 0;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct Cell {
    Key key;
    int head = -1, tail = -1;
  };

  std::int32_t Coordinate(double v) const {
    // floor(v / cell) clamped to +-1e9. Clamping keeps the mapping monotonic, so nothing
    // within reach is ever missed; NaN lands in cell 0.
    const double scaled = v * inverse_;
    if (!(scaled >= -999999999.0)) return std::isnan(scaled) ? 0 : -1000000000;
    if (scaled >= 1000000001.0) return 1000000000;
    // Truncation and a step down for negative fractions: the floor, without a library call.
    std::int32_t i = static_cast<std::int32_t>(scaled);
    if (static_cast<double>(i) > scaled) --i;
    return i;
  }
  // The block of 2 x 2 x 2 cells picks a run of eight slots, the cell's place in the block
  // one slot of the run.
  std::size_t Hash(const Key& k) const {
    const std::uint32_t bx = static_cast<std::uint32_t>(k.x) >> 1;
    const std::uint32_t by = static_cast<std::uint32_t>(k.y) >> 1;
    const std::uint32_t bz = static_cast<std::uint32_t>(k.z) >> 1;
    std::uint64_t h = bx * 0x9E3779B97F4A7C15ull;
    h ^= by * 0xC2B2AE3D27D4EB4Full;
    h ^= bz * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    const std::size_t run = static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ull >> 32) << 3;
    const std::size_t place = (static_cast<std::uint32_t>(k.x) & 1) |
                              (static_cast<std::uint32_t>(k.y) & 1) << 1 |
                              (static_cast<std::uint32_t>(k.z) & 1) << 2;
    return (run | place) & mask_;
  }
  Cell& Find(const Key& k) {
    std::size_t i = Hash(k);
    while (cells_[i].head >= 0 && !(cells_[i].key == k)) i = (i + 1) & mask_;
    return cells_[i];
  }
  // A cell's head never changes once the cell exists, so the recent answers (present or
  // absent) stay right; a new cell overwrites its own slot.
  std::size_t RecentSlot(const Key& k) const {
    const std::uint32_t h = static_cast<std::uint32_t>(k.x) * 73856093u ^
                            static_cast<std::uint32_t>(k.y) * 19349663u ^
                            static_cast<std::uint32_t>(k.z) * 83492791u;
    return (h ^ h >> 15) & (kRecent - 1);
  }
  int Head(const Key& k) const {
    Recent& r = recent_[RecentSlot(k)];
    if (r.key == k) return r.head;
    const Cell* cell = Lookup(k);
    r = Recent{k, cell ? cell->head : -1};
    return r.head;
  }
  const Cell* Lookup(const Key& k) const {
    std::size_t i = Hash(k);
    while (cells_[i].head >= 0) {
      if (cells_[i].key == k) return &cells_[i];
      i = (i + 1) & mask_;
    }
    return nullptr;
  }
  void Grow() {
    std::vector<Cell> old(2 * cells_.size(), Cell{});
    old.swap(cells_);
    mask_ = cells_.size() - 1;
    for (const Cell& c : old)
      if (c.head >= 0) Find(c.key) = c;
  }

  // The last answers for a few cells, small enough to stay in the first-level cache: the
  // corners that follow one another search the same few cells.
  static constexpr std::size_t kRecent = 1024;
  struct Recent {
    Key key{std::numeric_limits<std::int32_t>::min(), 0, 0};  // no cell has this x
    int head = -1;
  };

  std::unique_ptr<Node[]> nodes_;
  mutable std::vector<Recent> recent_ = std::vector<Recent>(kRecent);
  std::vector<Cell> cells_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
  double inverse_ = 0.0;
  double margin_ = 0.0;
};

// A position with no initialiser, for the scratch arrays.
struct RawPosition {
  float x, y, z;
};

// The triangles using one new vertex, as a chain through the uses.
struct UserChain {
  int head, tail;
};
struct Use {
  int triangle, next;
};

}  // namespace

bool InitializeNormals(CarModel& model, Light& light, int part, float tolerance) {
  if (!ValidPart(model, part)) return false;
  auto& h = model.Header;
  const std::size_t F = static_cast<std::size_t>(h.PartFirstVertex[part]);
  const int M = h.PartTriangleCount[part];
  const std::size_t slots = 3 * static_cast<std::size_t>(M);
  Triangle* triangles = model.Triangles.data() + h.PartFirstTriangle[part];

  try {
    // Entries past the last new vertex or use are never read, so none of these is cleared.
    auto damaged = Scratch<RawPosition>(slots);
    auto anim = Scratch<std::int32_t>(slots);
    auto corners = Scratch<std::array<std::int32_t, 3>>(static_cast<std::size_t>(M));
    // Per new vertex, the chain of triangles (already numbered) using it, in order.
    auto users = Scratch<UserChain>(slots);
    auto uses = Scratch<Use>(slots);
    VertexGrid grid(slots, tolerance);
    const bool anyTolerance = tolerance >= 0.0f;  // NaN or negative: nothing is coincident

    int t = 0;
    int used = 0;
    int candidates[8 * kMaxCandidates];
    for (int u = 0; u < M; ++u) {
      const Triangle& tri = triangles[u];
      const int limit = GroupAngle(model, part, tri.SmoothingWord);
      const double cosine = AngleLimitCosine(limit);
      for (int v = 0; v < 3; ++v) {
        const std::int32_t w = tri.Corners[v];
        // A corner outside the part's slots (never made by the loader) reads as the origin.
        const bool inRange = w >= 0 && static_cast<std::size_t>(w) < slots;
        const Vector3 A = inRange ? model.Vertices[F + w] : Vector3{};
        int taken = -1;
        const int found = anyTolerance ? grid.Candidates(A, tolerance, candidates) : 0;
        for (int c = 0; c < found && taken < 0; ++c) {
          const int j = candidates[c];
          if (v == 2 && (j == corners[u][0] || j == corners[u][1])) continue;
          for (int e = users[j].head; e >= 0; e = uses[e].next) {
            if (CanShareWithLimit(tri, triangles[uses[e].triangle], limit, cosine)) {
              taken = j;
              break;
            }
          }
        }
        if (taken < 0) {
          const Vector3 d = inRange ? model.DamagedVertices[F + w] : Vector3{};
          damaged[t] = RawPosition{d.x, d.y, d.z};
          anim[t] = inRange ? model.VertexAnimFlags[F + w] : 0;
          users[t] = UserChain{-1, -1};
          grid.Add(t, A);
          taken = t++;
        }
        corners[u][v] = taken;
      }
      // Triangle u becomes one of the earlier triangles for the ones that follow; a vertex
      // it uses twice lists it once.
      for (int v = 0; v < 3; ++v) {
        UserChain& chain = users[corners[u][v]];
        if (chain.tail >= 0 && uses[chain.tail].triangle == u) continue;
        uses[used] = Use{u, -1};
        if (chain.head < 0)
          chain.head = used;
        else
          uses[chain.tail].next = used;
        chain.tail = used++;
      }
    }

    // Everything is computed; from here on nothing can fail.
    for (int u = 0; u < M; ++u) triangles[u].Corners = corners[u];
    for (int i = 0; i < t; ++i) model.Vertices[F + i] = grid.Position(i);
    for (int i = 0; i < t; ++i)
      model.DamagedVertices[F + i] = Vector3{damaged[i].x, damaged[i].y, damaged[i].z};
    std::copy(anim.get(), anim.get() + t, model.VertexAnimFlags.begin() + F);
    h.PartVertexCount[part] = t;
    std::int64_t total = 0;
    for (int p = 0; p < model.PartCount(); ++p) total += h.PartVertexCount[p];
    h.VertexCount = static_cast<std::uint32_t>(total);
    // Vertices whose faces cancel out (or only touch collinear triangles) get (0, 0, 0).
    std::fill(model.Normals.begin() + F, model.Normals.begin() + F + t, Vector3{});
    ComputeVertexNormals(triangles, model.Normals.data() + F, M, t);
  } catch (const std::bad_alloc&) {
    return false;
  }
  model.PartFlags[part] |= kPartNormalsInitialised;
  light.IntensitiesValid = false;
  return true;
}

bool HasDefaultSmoothing(const CarModel& model, int part) {
  if (!ValidPart(model, part) || model.GroupCount[part] > 1) return false;
  const Triangle* triangles = model.Triangles.data() + model.Header.PartFirstTriangle[part];
  for (int u = 0; u < model.Header.PartTriangleCount[part]; ++u)
    if (triangles[u].SmoothingWord != 0) return false;
  return true;
}

bool DeriveSmoothingGroups(CarModel& model, int part, float tolerance) {
  if (!ValidPart(model, part)) return false;
  const auto& h = model.Header;
  const std::size_t F = static_cast<std::size_t>(h.PartFirstVertex[part]);
  const int M = h.PartTriangleCount[part];
  const int N = h.PartVertexCount[part];
  Triangle* triangles = model.Triangles.data() + h.PartFirstTriangle[part];
  constexpr int kMostGroups = kMaxSmoothingGroups - 1;  // beside "Base"
  std::vector<int> patchColor;
  std::vector<int> patchOf;  // per triangle
  int colors = 0;
  try {
    // Patches: vertices joined through the triangles that use them (union by halving paths).
    std::vector<int> parent(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) parent[static_cast<std::size_t>(i)] = i;
    auto root = [&parent](int v) {
      while (parent[static_cast<std::size_t>(v)] != v) {
        int& up = parent[static_cast<std::size_t>(v)];
        up = parent[static_cast<std::size_t>(up)];
        v = up;
      }
      return v;
    };
    auto inPart = [N](std::int32_t c) { return c >= 0 && c < N; };
    for (int u = 0; u < M; ++u) {
      const auto& c = triangles[u].Corners;
      for (int k = 1; k < 3; ++k)
        if (inPart(c[0]) && inPart(c[k])) {
          const int a = root(c[0]), b = root(c[k]);
          if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    // Patches numbered in the order of their first triangle; a triangle with no corner in the
    // part (never made by the loader) is a patch of its own.
    std::vector<int> patchOfRoot(static_cast<std::size_t>(N), -1);
    patchOf.assign(static_cast<std::size_t>(M), -1);
    int patches = 0;
    for (int u = 0; u < M; ++u) {
      int corner = -1;
      for (std::int32_t c : triangles[u].Corners)
        if (inPart(c)) corner = c;
      if (corner < 0) {
        patchOf[static_cast<std::size_t>(u)] = patches++;
        continue;
      }
      int& p = patchOfRoot[static_cast<std::size_t>(root(corner))];
      if (p < 0) p = patches++;
      patchOf[static_cast<std::size_t>(u)] = p;
    }
    // Patches the file keeps apart at coincident corners: the pairs to colour differently.
    std::vector<std::pair<int, int>> apart;
    if (tolerance >= 0.0f && N > 0) {
      VertexGrid grid(static_cast<std::size_t>(N), tolerance);
      for (int i = 0; i < N; ++i) grid.Add(i, model.Vertices[F + static_cast<std::size_t>(i)]);
      int candidates[8 * kMaxCandidates];
      for (int i = 0; i < N; ++i) {
        const int a = patchOfRoot[static_cast<std::size_t>(root(i))];
        if (a < 0) continue;  // a vertex no triangle uses
        const int found =
            grid.Candidates(model.Vertices[F + static_cast<std::size_t>(i)], tolerance, candidates);
        for (int c = 0; c < found; ++c) {
          const int b = patchOfRoot[static_cast<std::size_t>(root(candidates[c]))];
          if (b >= 0 && b != a) apart.emplace_back(std::min(a, b), std::max(a, b));
        }
      }
      std::sort(apart.begin(), apart.end());
      apart.erase(std::unique(apart.begin(), apart.end()), apart.end());
    }
    // Neighbours per patch, then the first colour no earlier neighbour has, patch by patch.
    std::vector<int> first(static_cast<std::size_t>(patches) + 1, 0), next;
    for (const auto& [a, b] : apart) {
      ++first[static_cast<std::size_t>(a) + 1];
      ++first[static_cast<std::size_t>(b) + 1];
    }
    for (int p = 0; p < patches; ++p)
      first[static_cast<std::size_t>(p) + 1] += first[static_cast<std::size_t>(p)];
    next.resize(2 * apart.size());
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (const auto& [a, b] : apart) {
      next[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++)] = b;
      next[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = a;
    }
    patchColor.assign(static_cast<std::size_t>(patches), -1);
    std::vector<int> seenBy(static_cast<std::size_t>(kMostGroups) + 1, -1);
    for (int p = 0; p < patches; ++p) {
      for (int e = first[static_cast<std::size_t>(p)]; e < first[static_cast<std::size_t>(p) + 1];
           ++e) {
        const int q = patchColor[static_cast<std::size_t>(next[static_cast<std::size_t>(e)])];
        if (q >= 0) seenBy[static_cast<std::size_t>(q)] = p;
      }
      int color = 0;
      while (color < kMostGroups - 1 && seenBy[static_cast<std::size_t>(color)] == p) ++color;
      patchColor[static_cast<std::size_t>(p)] = color;
      colors = std::max(colors, color + 1);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Everything is computed; from here on nothing can fail.
  for (int u = 0; u < M; ++u)
    triangles[u].SmoothingWord = static_cast<std::uint16_t>(
        8 * (patchColor[static_cast<std::size_t>(patchOf[static_cast<std::size_t>(u)])] + 1));
  for (int k = 0; k < colors; ++k)
    model.SmoothingGroups[part][static_cast<std::size_t>(k) + 1] =
        SmoothingGroupRow{static_cast<std::uint16_t>(8 * (k + 1)), 100};
  model.GroupCount[part] = static_cast<std::uint16_t>(1 + colors);
  model.CurrentGroup[part] = 0;
  model.PartFlags[part] |= kPartNormalsInitialised;
  return true;
}

// [SECTION] Group commands -------------------------------------------------------------------

bool PurgeEmptyGroups(CarModel& model) {
  const int part = model.CurrentPart;
  if (!ValidPart(model, part)) return false;
  PartRange r = TrianglesOf(model, part);
  auto& rows = model.SmoothingGroups[part];
  int count = RowsInUse(model, part);
  bool removed = false;
  int i = 1;
  while (i < count) {
    bool used = false;
    for (int u = 0; u < r.count && !used; ++u)
      used = (r.triangles[u].SmoothingWord & kGroupIdMask) == rows[i].GroupId;
    if (used) {
      ++i;
      continue;
    }
    for (int k = i + 1; k < kMaxSmoothingGroups; ++k) rows[k - 1] = rows[k];
    --count;
    removed = true;
    // The current group keeps its row when an earlier row goes.
    if (i < model.CurrentGroup[part]) --model.CurrentGroup[part];
  }
  model.GroupCount[part] = static_cast<std::uint16_t>(std::max(count, 1));
  if (model.CurrentGroup[part] >= model.GroupCount[part])
    model.CurrentGroup[part] = static_cast<std::uint16_t>(model.GroupCount[part] - 1);
  return removed;
}

namespace {

int WeldAndPurge(CarModel& model, Light& light, float tolerance) {
  InitializeNormals(model, light, model.CurrentPart, tolerance);
  return PurgeEmptyGroups(model) ? 1 : 0;
}

}  // namespace

int NewSmoothingGroup(CarModel& model, Light& light, Messages& messages, float tolerance) {
  const int part = model.CurrentPart;
  PartRange r = TrianglesOf(model, part);
  int selected = 0;
  for (int u = 0; u < r.count; ++u) selected += (r.triangles[u].Marks & kMarkSelected) != 0;
  if (selected == 0) return kNothingSelected;
  if (model.GroupCount[part] >= kMaxSmoothingGroups) {
    messages.Message("Maximal number of smoothing groups is 64!");
    return 0;
  }
  const std::uint16_t id = FreeGroupId(model, part);
  std::uint16_t oldWord = 0;
  for (int u = 0; u < r.count; ++u) {
    if (!(r.triangles[u].Marks & kMarkSelected)) continue;
    oldWord = r.triangles[u].SmoothingWord;
    r.triangles[u].SmoothingWord = id;
  }
  const int index = model.GroupCount[part];
  model.SmoothingGroups[part][index] = {
      id, static_cast<std::uint16_t>(GroupAngle(model, part, oldWord & kGroupIdMask))};
  model.GroupCount[part] = static_cast<std::uint16_t>(index + 1);
  model.CurrentGroup[part] = static_cast<std::uint16_t>(index);
  return WeldAndPurge(model, light, tolerance);
}

int AddToSmoothingGroup(CarModel& model, Light& light, int k, float tolerance) {
  const int part = model.CurrentPart;
  PartRange r = TrianglesOf(model, part);
  if (k < 0 || k >= RowsInUse(model, part)) return 0;
  const std::uint16_t id = model.SmoothingGroups[part][k].GroupId;
  std::uint16_t flags = 0;
  for (int u = 0; u < r.count; ++u) {
    const std::uint16_t w = r.triangles[u].SmoothingWord;
    if ((w & kGroupIdMask) == id && !(w & kEdgePainted)) flags |= w;
  }
  flags &= 0x0007;
  bool any = false;
  for (int u = 0; u < r.count; ++u) {
    if (!(r.triangles[u].Marks & kMarkSelected)) continue;
    r.triangles[u].SmoothingWord = id | flags;
    any = true;
  }
  if (!any) return kNothingSelected;
  return WeldAndPurge(model, light, tolerance);
}

int RemoveFromSmoothingGroup(CarModel& model, Light& light, float tolerance) {
  PartRange r = TrianglesOf(model, model.CurrentPart);
  bool any = false;
  for (int u = 0; u < r.count; ++u) {
    if (!(r.triangles[u].Marks & kMarkSelected)) continue;
    r.triangles[u].SmoothingWord = 0;
    any = true;
  }
  if (!any) return kNothingSelected;
  return WeldAndPurge(model, light, tolerance);
}

int DeleteSmoothingGroup(CarModel& model, Light& light, int k, float tolerance) {
  const int part = model.CurrentPart;
  if (!ValidPart(model, part)) return 0;
  // "Base" stays: it is the row of every ungrouped triangle.
  if (k < 1 || k >= RowsInUse(model, part)) return 0;
  PartRange r = TrianglesOf(model, part);
  auto& rows = model.SmoothingGroups[part];
  const std::uint16_t id = rows[k].GroupId;
  for (int u = 0; u < r.count; ++u)
    if ((r.triangles[u].SmoothingWord & kGroupIdMask) == id) r.triangles[u].SmoothingWord = 0;
  for (int i = k + 1; i < kMaxSmoothingGroups; ++i) rows[i - 1] = rows[i];
  model.GroupCount[part] = static_cast<std::uint16_t>(model.GroupCount[part] - 1);
  if (k >= model.GroupCount[part] && model.CurrentGroup[part] > 0) --model.CurrentGroup[part];
  if (model.CurrentGroup[part] >= model.GroupCount[part])
    model.CurrentGroup[part] = static_cast<std::uint16_t>(model.GroupCount[part] - 1);
  InitializeNormals(model, light, part, tolerance);
  return 0;
}

namespace {

void SetBorderFlags(CarModel& model, Light& light, float tolerance, bool smooth) {
  const int part = model.CurrentPart;
  if (!ValidPart(model, part)) return;
  const int group = model.CurrentGroup[part];
  if (group <= 0 || group >= RowsInUse(model, part)) return;
  const std::uint16_t id = model.SmoothingGroups[part][group].GroupId;
  PartRange r = TrianglesOf(model, part);
  for (int u = 0; u < r.count; ++u) {
    std::uint16_t& w = r.triangles[u].SmoothingWord;
    if ((w & kGroupIdMask) != id) continue;
    w = static_cast<std::uint16_t>(w & ~(kEdgePainted | kSmoothAcross));
    if (smooth) w |= kSmoothAcross;
  }
  InitializeNormals(model, light, part, tolerance);
}

}  // namespace

void SmoothGroupBorders(CarModel& model, Light& light, float tolerance) {
  SetBorderFlags(model, light, tolerance, true);
}

void HardenGroupBorders(CarModel& model, Light& light, float tolerance) {
  SetBorderFlags(model, light, tolerance, false);
}

}  // namespace vornelle
