// Part operations: insert a slot, delete, duplicate, mirror, centre.
//
// [SECTION] Re-allocation
// [SECTION] Insert and delete
// [SECTION] Duplicate, mirror, centre
#include "editing/parts.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vornelle {

namespace {

// [SECTION] Re-allocation --------------------------------------------------------------------

// Swallows the storage allocator's own message: a failed re-allocation here shows the
// fatal memory message instead, once.
class QuietMessages final : public Messages {
 public:
  void Error(const std::string&) override {}
  void Message(const std::string&) override {}
  bool Question(const std::string&) override { return false; }
  Answer ThreeWay(const std::string&) override { return Answer::Cancel; }
};

// The geometry and view work arrays for a new triangle total, made while the old ones are
// still in place.
struct Storage {
  std::unique_ptr<CarModel> block;
};

// Gives false in two cases: the block itself cannot be allocated, or AllocateModelStorage reports
// failure for its arrays. The model being edited is not passed in, so both callers can simply
// return 0 on failure without undoing anything.
bool MakeStorage(std::uint32_t capacity, Storage& storage) {
  try {
    storage.block = std::make_unique<CarModel>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  QuietMessages quiet;
  return AllocateModelStorage(*storage.block, quiet, capacity);
}

// Moves the new arrays into the model; the old ones are released with `fresh`.
void Install(CarModel& model, CarModel& fresh) {
  // Whole arrays change places here, so CopyPart must already have run for the parts that are
  // kept: after the swaps `fresh` holds the old data and model.Triangles has the new layout. The
  // header's part ranges still describe the old layout until RepackLayout runs.
  std::swap(model.Vertices, fresh.Vertices);
  std::swap(model.Normals, fresh.Normals);
  std::swap(model.DamagedVertices, fresh.DamagedVertices);
  std::swap(model.DamagedNormals, fresh.DamagedNormals);
  std::swap(model.VertexAnimFlags, fresh.VertexAnimFlags);
  std::swap(model.Triangles, fresh.Triangles);
  std::swap(model.CameraPoints, fresh.CameraPoints);
  std::swap(model.ScreenPoints, fresh.ScreenPoints);
  std::swap(model.VertexIntensity, fresh.VertexIntensity);
  std::swap(model.NormalTips, fresh.NormalTips);
  std::swap(model.DrawList, fresh.DrawList);
  // The new draw list has not been filled for the new triangle order. A count of 0 makes the
  // picking code ignore its entries until the count is raised again.
  model.DrawListCount = 0;
  model.TriangleCapacity = fresh.TriangleCapacity;
}

// Copies part `from` of `old` (its used vertex slots and its triangles) to `toTriangle` of
// the new arrays of `fresh`.
void CopyPart(const CarModel& old, int from, CarModel& fresh, std::int64_t toTriangle) {
  const auto& h = old.Header;
  const std::size_t srcT = static_cast<std::size_t>(h.PartFirstTriangle[from]);
  // A part reserves three vertex slots per triangle, so its first vertex slot follows from its
  // first triangle: triangle 10 starts at slot 30. Only the n used slots are copied, and the spare
  // ones up to 3m keep what the new storage holds.
  const std::size_t srcV = 3 * srcT;
  const std::size_t m = static_cast<std::size_t>(h.PartTriangleCount[from]);
  const std::size_t n = static_cast<std::size_t>(h.PartVertexCount[from]);
  const std::size_t dstT = static_cast<std::size_t>(toTriangle);
  const std::size_t dstV = 3 * dstT;
  std::copy_n(old.Vertices.begin() + srcV, n, fresh.Vertices.begin() + dstV);
  std::copy_n(old.Normals.begin() + srcV, n, fresh.Normals.begin() + dstV);
  std::copy_n(old.DamagedVertices.begin() + srcV, n, fresh.DamagedVertices.begin() + dstV);
  std::copy_n(old.DamagedNormals.begin() + srcV, n, fresh.DamagedNormals.begin() + dstV);
  std::copy_n(old.VertexAnimFlags.begin() + srcV, n, fresh.VertexAnimFlags.begin() + dstV);
  std::copy_n(old.Triangles.begin() + srcT, m, fresh.Triangles.begin() + dstT);
}

// The per-part data that travel with a part when indices shift.
void MovePartData(CarModel& model, int to, int from) {
  // PartFirstTriangle and PartFirstVertex are left out on purpose, since they depend on a part's
  // place in the arrays and RepackLayout derives them again from the counts. A per-part field
  // added to the model must be added here and in ClearPartData, or it stays at the old index when
  // parts shift.
  auto& h = model.Header;
  h.PartVertexCount[to] = h.PartVertexCount[from];
  h.PartTriangleCount[to] = h.PartTriangleCount[from];
  h.PartPositions[to] = h.PartPositions[from];
  h.PartNames[to] = h.PartNames[from];
  model.PartRadius[to] = model.PartRadius[from];
  model.PartFlags[to] = model.PartFlags[from];
  model.CurrentGroup[to] = model.CurrentGroup[from];
  model.GroupCount[to] = model.GroupCount[from];
  model.SmoothingGroups[to] = model.SmoothingGroups[from];
}

void ClearPartData(CarModel& model, int slot) {
  auto& h = model.Header;
  h.PartVertexCount[slot] = 0;
  h.PartTriangleCount[slot] = 0;
  h.PartFirstTriangle[slot] = 0;
  h.PartFirstVertex[slot] = 0;
  h.PartPositions[slot] = {};
  h.PartNames[slot] = {};
  model.PartRadius[slot] = 0.0f;
  model.PartFlags[slot] = 0;
  model.CurrentGroup[slot] = 0;
  // A cleared slot still owns one smoothing row, row 0 with id 0, so its group count starts at 1
  // and CurrentGroup 0 names an existing row.
  model.GroupCount[slot] = 1;
  model.SmoothingGroups[slot] = {};
  model.SmoothingGroups[slot][0] = {0, 60};
}

// Running sums of the part ranges, VertexBase of every triangle, the totals, Current
// cleared everywhere.
void RepackLayout(CarModel& model) {
  // Needs PartCount and the per-part counts to be final and the triangles to lie in part order
  // already, because it writes VertexBase through the new offsets. With triangle counts 2, 3 and 1
  // the parts start at triangles 0, 2 and 5 and at vertex slots 0, 6 and 15.
  auto& h = model.Header;
  std::int64_t triangles = 0, vertices = 0;
  for (int p = 0; p < model.PartCount(); ++p) {
    h.PartFirstTriangle[p] = static_cast<std::int32_t>(triangles);
    h.PartFirstVertex[p] = static_cast<std::int32_t>(3 * triangles);
    model.PartFlags[p] &= ~kPartCurrent;
    for (int i = 0; i < h.PartTriangleCount[p]; ++i)
      model.Triangles[triangles + i].VertexBase = static_cast<std::uint32_t>(3 * triangles);
    triangles += h.PartTriangleCount[p];
    // The vertex total adds up used slots, not reserved ones, so it can be smaller than 3 x
    // TriangleCount and must not be used as the size of the vertex arrays.
    vertices += h.PartVertexCount[p];
  }
  h.TriangleCount = static_cast<std::uint32_t>(triangles);
  h.VertexCount = static_cast<std::uint32_t>(vertices);
}

void RebuildVertexNormals(CarModel& model, int part) {
  const auto& h = model.Header;
  // Works from the triangles alone, no vertex positions are passed, so the face normals stored in
  // them must be up to date before this is called.
  ComputeVertexNormals(model.Triangles.data() + h.PartFirstTriangle[part],
                       model.Normals.data() + h.PartFirstVertex[part], h.PartTriangleCount[part],
                       h.PartVertexCount[part]);
}

}  // namespace

// [SECTION] Insert and delete ----------------------------------------------------------------

int InsertPartSlot(CarModel& model, Light& light, Messages& messages, int k, int m, int n) {
  const int count = model.PartCount();
  if (count >= kMaxParts) {
    messages.Message("Maximal number of parts is 64!");
    return 0;
  }
  // k == count is allowed and appends. The product 3 x m is formed in 64 bits, so a large m cannot
  // overflow the comparison.
  if (k < 0 || k > count || m < 0 || n < 0 || static_cast<std::int64_t>(n) > 3LL * m) return 0;
  const std::int64_t total = static_cast<std::int64_t>(model.Header.TriangleCount) + m;
  Storage storage;
  // The limit is tested first, on the 64-bit total, so the narrowing cast is reached only by a
  // value within the capacity.
  if (total > kMaxTriangleCapacity || !MakeStorage(static_cast<std::uint32_t>(total), storage)) {
    messages.Error(kFatalMemoryError);
    return 0;
  }
  CarModel& fresh = *storage.block;
  std::int64_t at = 0;
  for (int p = 0; p < count; ++p) {
    // Leaves a gap of m triangles in front of old part k. With triangle counts 4 and 6, k = 1 and
    // m = 5, part 0 goes to 0 and old part 1 to 9, leaving 4 to 8 for the new slot. For k == count
    // no gap is made, as the room is left over at the end.
    if (p == k) at += m;
    CopyPart(model, p, fresh, at);
    at += model.Header.PartTriangleCount[p];
  }
  Install(model, fresh);

  // Runs from the top down so that each entry is read before it is overwritten; upwards, part k's
  // data would be repeated through all the higher slots.
  for (int p = count; p > k; --p) MovePartData(model, p, p - 1);
  if (k == count) ClearPartData(model, k);  // no part k to copy from
  model.Header.PartTriangleCount[k] = m;
  model.Header.PartVertexCount[k] = n;
  model.Header.PartCount = static_cast<std::uint32_t>(count + 1);
  // Must come after the counts of slot k and PartCount are set, since the offsets are summed from
  // them. It also clears Current on every part, so the flag for k is set afterwards.
  RepackLayout(model);
  model.CurrentPart = k;
  model.PartFlags[k] = kPartShown | kPartCurrent;
  // Slot k is skipped because its geometry is not filled in yet. The caller computes its normals
  // after filling it, as DuplicatePart does.
  for (int p = 0; p < model.PartCount(); ++p)
    if (p != k) RebuildVertexNormals(model, p);
  // Install also swapped in a new VertexIntensity array, so the light values have to be computed
  // again.
  light.IntensitiesValid = false;
  return 1;
}

int DeletePart(CarModel& model, Light& light, Messages& messages, int k) {
  const int count = model.PartCount();
  if (k < 0 || k >= count) return 0;
  // May come out as 0 when the only part with triangles is deleted; that still goes through
  // MakeStorage, with a capacity of 0.
  const std::int64_t total =
      static_cast<std::int64_t>(model.Header.TriangleCount) - model.Header.PartTriangleCount[k];
  Storage storage;
  if (total < 0 || !MakeStorage(static_cast<std::uint32_t>(total), storage)) {
    messages.Error(kFatalMemoryError);
    return 0;
  }
  CarModel& fresh = *storage.block;
  std::int64_t at = 0;
  for (int p = 0; p < count; ++p) {
    // `at` does not advance for the deleted part, so the parts behind it close the gap.
    if (p == k) continue;
    CopyPart(model, p, fresh, at);
    at += model.Header.PartTriangleCount[p];
  }
  Install(model, fresh);

  // Runs upwards here, the reverse of the insertion, because data move down one index and each
  // source must be read before it is replaced. The last slot is then a leftover duplicate and is
  // cleared.
  for (int p = k + 1; p < count; ++p) MovePartData(model, p - 1, p);
  ClearPartData(model, count - 1);
  model.Header.PartCount = static_cast<std::uint32_t>(count - 1);
  RepackLayout(model);
  // The part that was current stays current; when it was the deleted one, the part that
  // followed it (or the new last part) takes its place.
  if (k < model.CurrentPart) --model.CurrentPart;
  // With four parts and part 3 both current and deleted, three remain and the index drops to 2.
  // When no part remains this gives -1, which the next line raises to 0.
  if (model.CurrentPart > model.PartCount() - 1) model.CurrentPart = model.PartCount() - 1;
  if (model.CurrentPart < 0) model.CurrentPart = 0;
  // RepackLayout cleared Current everywhere, so it is set again here even when the current part
  // did not change. Shown is added because the part that takes over may have been hidden.
  if (model.PartCount() > 0) model.PartFlags[model.CurrentPart] |= kPartShown | kPartCurrent;
  for (int p = 0; p < model.PartCount(); ++p) RebuildVertexNormals(model, p);
  light.IntensitiesValid = false;
  return 1;
}

// [SECTION] Duplicate, mirror, centre --------------------------------------------------------

int DuplicatePart(CarModel& model, Light& light, Messages& messages, int k) {
  if (k < 0 || k >= model.PartCount()) return 0;
  // Read before the insertion; afterwards index k means the new slot and the source is at k + 1.
  const int m = model.Header.PartTriangleCount[k];
  const int n = model.Header.PartVertexCount[k];
  if (!InsertPartSlot(model, light, messages, k, m, n)) return 0;
  auto& h = model.Header;
  // The offsets are taken after the insertion, from the repacked layout. The vertex normals are
  // not among the copied arrays, as they are rebuilt below.
  const std::size_t srcT = static_cast<std::size_t>(h.PartFirstTriangle[k + 1]);
  const std::size_t dstT = static_cast<std::size_t>(h.PartFirstTriangle[k]);
  std::copy_n(model.Vertices.begin() + 3 * srcT, n, model.Vertices.begin() + 3 * dstT);
  std::copy_n(model.DamagedVertices.begin() + 3 * srcT, n,
              model.DamagedVertices.begin() + 3 * dstT);
  std::copy_n(model.DamagedNormals.begin() + 3 * srcT, n, model.DamagedNormals.begin() + 3 * dstT);
  std::copy_n(model.VertexAnimFlags.begin() + 3 * srcT, n,
              model.VertexAnimFlags.begin() + 3 * dstT);
  std::copy_n(model.Triangles.begin() + srcT, m, model.Triangles.begin() + dstT);
  model.PartRadius[k] = model.PartRadius[k + 1];
  model.GroupCount[k] = model.GroupCount[k + 1];
  model.CurrentGroup[k] = model.CurrentGroup[k + 1];
  model.SmoothingGroups[k] = model.SmoothingGroups[k + 1];
  // The copied triangles still carry the source's VertexBase and would draw from its vertices.
  // Corners are relative to that base, so changing the base is enough.
  for (int i = 0; i < m; ++i)
    model.Triangles[dstT + i].VertexBase = static_cast<std::uint32_t>(h.PartFirstVertex[k]);
  RebuildVertexNormals(model, k);
  light.IntensitiesValid = false;

  // Slot k still holds the source's name from the insertion. Up to 58 characters are kept, and the
  // suffix with its terminator takes 6 more bytes, 64 at most. "Door" becomes "Door Copy", and the
  // rest is zeroed so that no tail of a longer name remains.
  auto& name = h.PartNames[k];
  std::size_t length = 0;
  while (length < 58 && name[length] != '\0') ++length;
  static constexpr char kSuffix[] = " Copy";
  std::memcpy(name.data() + length, kSuffix, sizeof kSuffix);  // with the terminator
  std::fill(name.begin() + length + sizeof kSuffix, name.end(), '\0');
  return 1;
}

void MirrorPart(CarModel& model, Light& light, int p, int axis) {
  if (p < 0 || p >= model.PartCount() || axis < 0 || axis > 2) return;
  auto& h = model.Header;
  const std::size_t F = static_cast<std::size_t>(h.PartFirstVertex[p]);
  const std::size_t T = static_cast<std::size_t>(h.PartFirstTriangle[p]);
  auto flip = [axis](Vector3& v) {
    float& c = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
    c = -c;
  };
  // The damaged shape's normals are mirrored with it (the vertex normals of the car are
  // computed anew below); the corner swap keeps them pointing against the faces.
  for (int i = 0; i < h.PartVertexCount[p]; ++i) {
    flip(model.Vertices[F + i]);
    flip(model.DamagedVertices[F + i]);
    flip(model.DamagedNormals[F + i]);
  }
  // Vertices are relative to the part's position, so both change sign to mirror the part in the
  // car. With axis 0, a vertex at x 0.5 in a part at x 1 lies at 1.5 and ends at -0.5 - 1 = -1.5.
  flip(h.PartPositions[p]);
  // Negating one axis reverses the winding of each triangle; exchanging two corners restores it. U
  // and V are stored per corner and must be exchanged too, or the texture would be attached to the
  // wrong vertices.
  for (int i = 0; i < h.PartTriangleCount[p]; ++i) {
    Triangle& t = model.Triangles[T + i];
    std::swap(t.Corners[1], t.Corners[2]);
    std::swap(t.U[1], t.U[2]);
    std::swap(t.V[1], t.V[2]);
  }
  // Comes after the vertex flip and the corner swap, as it reads both, and before the vertex
  // normals, which are built from the face normals.
  ComputeFaceNormals(model.Vertices.data() + F, model.Triangles.data() + T, h.PartTriangleCount[p]);
  RebuildVertexNormals(model, p);
  light.IntensitiesValid = false;
}

void CenterPart(CarModel& model, int p, int mode) {
  if (p < 0 || p >= model.PartCount()) return;
  auto& h = model.Header;
  const int n = h.PartVertexCount[p];
  if (n <= 0) return;
  const std::size_t F = static_cast<std::size_t>(h.PartFirstVertex[p]);
  // Starts from the first vertex, not from zero, so that a part lying wholly away from its origin
  // gets its true box. The check above guarantees that this vertex exists.
  Vector3 lo = model.Vertices[F], hi = model.Vertices[F];
  for (int i = 1; i < n; ++i) {
    const Vector3& v = model.Vertices[F + i];
    lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  // With vertices from x 1 to 3 and the origin at 10, the centre is 2 and the vertices become -1
  // to 1. Mode 1 moves the origin to 12, so the part still spans 11 to 13 in the car; mode 0
  // leaves it at 10 and the part spans 9 to 11.
  const Vector3 c = {(lo.x + hi.x) / 2.0f, (lo.y + hi.y) / 2.0f, (lo.z + hi.z) / 2.0f};
  // Mode 1 moves the origin onto the geometry's box centre in the car: the origin gains
  // what the vertices lose, so the geometry keeps its place.
  if (mode == 1) {
    Vector3& o = h.PartPositions[p];
    o = {o.x + c.x, o.y + c.y, o.z + c.z};
  }
  for (int i = 0; i < n; ++i) {
    Vector3& v = model.Vertices[F + i];
    // The damaged shape is moved by the intact shape's centre, not by its own, so the offset
    // between the two shapes stays the same.
    Vector3& d = model.DamagedVertices[F + i];
    v = {v.x - c.x, v.y - c.y, v.z - c.z};
    d = {d.x - c.x, d.y - c.y, d.z - c.z};
  }
}

}  // namespace vornelle
