// Storage, orientation, normals and byte conversion of the car model.
//
// [SECTION] FCE header
// [SECTION] Triangle
// [SECTION] Storage operations
// [SECTION] Normals and coordinates
// [SECTION] Array utilities
#include "model/car_model.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "model/bytes.h"

namespace vornelle {

namespace {

// Swapping with an empty temporary gives the memory back at once; clear() would keep the capacity.
template <typename T, typename A>
void Release(std::vector<T, A>& v) {
  std::vector<T, A>().swap(v);
}

static_assert(sizeof(Vector3) == 12, "Vector3 is three packed floats");

}  // namespace

// Blocks from this size up get a mapping of their own: the system hands its pages over zeroed
// on first use, so nothing is written (or even faulted in) until the car uses it. No huge
// pages are asked for: opening a large car in a fresh process is no faster with them (the
// system clears whole 2 MB pages, most of the view arrays' capacity included) and its peak
// memory is half as large again.
constexpr std::size_t kMappedBlock = std::size_t{1} << 18;

namespace {

void* MapZeroed(std::size_t bytes) {
#if defined(_WIN32)
  // Committed pages come zeroed and are faulted in on first use, as a mapping is on Linux.
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#endif
}

void Unmap(void* p, std::size_t bytes) noexcept {
#if defined(_WIN32)
  (void)bytes;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, bytes);
#endif
}

// The large blocks of the model released last, kept for the next model's arrays: loading the
// same car again (or one of the same size) clears them in place instead of giving them back
// to the system and faulting fresh pages in. A request of another size gives every kept
// block back first, so the kept memory never adds to a new model's own.
class KeptBlocks {
 public:
  // A kept block of exactly `bytes`, cleared; nullptr (and nothing kept any more) when none.
  void* Take(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < count_; ++i)
      if (blocks_[i].bytes == bytes) {
        void* p = blocks_[i].p;
        blocks_[i] = blocks_[--count_];
        std::memset(p, 0, bytes);
        return p;
      }
    DropAll();
    return nullptr;
  }
  // False when there is no room: the caller gives the block back.
  bool Keep(void* p, std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == kMaxBlocks) return false;
    blocks_[count_++] = {p, bytes};
    return true;
  }

 private:
  void DropAll() {
    for (int i = 0; i < count_; ++i) Unmap(blocks_[i].p, blocks_[i].bytes);
    count_ = 0;
  }
  static constexpr int kMaxBlocks = 16;  // a model has eleven large arrays
  struct Block {
    void* p;
    std::size_t bytes;
  };
  std::mutex mutex_;
  std::array<Block, kMaxBlocks> blocks_{};
  int count_ = 0;
};

// Never destroyed: arrays of static models may be released after the end of main.
KeptBlocks& Kept() {
  static KeptBlocks* const kept = new KeptBlocks;
  return *kept;
}

}  // namespace

void* ZeroedBytes(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes < kMappedBlock) return std::calloc(1, bytes);
  if (void* p = Kept().Take(bytes)) return p;
  return MapZeroed(bytes);
}

void ReleaseZeroedBytes(void* p, std::size_t bytes) noexcept {
  if (!p) return;
  if (bytes == 0) bytes = 1;
  if (bytes < kMappedBlock)
    std::free(p);
  else if (!Kept().Keep(p, bytes))
    Unmap(p, bytes);
}

// [SECTION] FCE header -----------------------------------------------------------------------

std::array<HsbtColor, kMaxColors>& FceHeader::ColorTable(int t) {
  // Table 0 is the primary one, and so is the answer for a number outside 1 to 3. The header
  // reader and writer use this numbering as the order of the tables in the file.
  switch (t) {
    case 1:
      return InteriorColors;
    case 2:
      return SecondaryColors;
    case 3:
      return DriverColors;
    default:
      return PrimaryColors;
  }
}

const std::array<HsbtColor, kMaxColors>& FceHeader::ColorTable(int t) const {
  // The cast does no harm because the other form only picks a member and changes nothing, and the
  // result is const again on return.
  return const_cast<FceHeader*>(this)->ColorTable(t);
}

// Copies each field from its fixed offset and checks none of them. The buffer must reach to the
// end of the last unused range. The counts can be larger than the arrays they describe, which is
// why MirrorZ and MirrorHeaderZ limit them before looping.
void ReadFceHeader(const std::uint8_t* b, FceHeader& h) {
  h.Version = GetU32(b + 0x000);
  std::memcpy(h.Marker.data(), b + 0x004, 4);
  h.TriangleCount = GetU32(b + 0x008);
  h.VertexCount = GetU32(b + 0x00C);
  h.Word10 = GetU32(b + 0x010);
  for (int i = 0; i < 14; ++i) h.TableOffsets[i] = GetU32(b + 0x014 + 4 * i);
  h.HalfSize = GetVector(b + 0x04C);
  h.DummyCount = GetU32(b + 0x058);
  for (int i = 0; i < kMaxDummies; ++i) h.DummyPositions[i] = GetVector(b + 0x05C + 12 * i);
  h.PartCount = GetU32(b + 0x11C);
  // All array places are read, not just those PartCount covers, so the contents of unused places
  // survive a save. Each column is an array of its own: part 2 has its position at 0x120 + 24 =
  // 0x138 and its first vertex at 0x420 + 8 = 0x428.
  for (int i = 0; i < kMaxParts; ++i) {
    h.PartPositions[i] = GetVector(b + 0x120 + 12 * i);
    h.PartFirstVertex[i] = static_cast<std::int32_t>(GetU32(b + 0x420 + 4 * i));
    h.PartVertexCount[i] = static_cast<std::int32_t>(GetU32(b + 0x520 + 4 * i));
    h.PartFirstTriangle[i] = static_cast<std::int32_t>(GetU32(b + 0x620 + 4 * i));
    h.PartTriangleCount[i] = static_cast<std::int32_t>(GetU32(b + 0x720 + 4 * i));
  }
  h.ColorCount = GetU32(b + 0x820);
  // A table takes 64 bytes, 4 for each colour. Colour 3 of table 2 lies at 0x824 + 128 + 12 =
  // 0x8B0, and the four tables end at 0x924, where the next field starts.
  for (int t = 0; t < 4; ++t) {
    auto& table = h.ColorTable(t);
    for (int i = 0; i < kMaxColors; ++i) {
      const std::uint8_t* p = b + 0x824 + 64 * t + 4 * i;
      table[i] = {p[0], p[1], p[2], p[3]};
    }
  }
  // Kept byte for byte so that WriteFceHeader can put the same contents back.
  std::memcpy(h.Unused924.data(), b + 0x924, h.Unused924.size());
  for (int i = 0; i < kMaxDummies; ++i)
    std::memcpy(h.DummyNames[i].data(), b + 0xA28 + kNameLength * i, kNameLength);
  for (int i = 0; i < kMaxParts; ++i)
    std::memcpy(h.PartNames[i].data(), b + 0xE28 + kNameLength * i, kNameLength);
  std::memcpy(h.Unused1E28.data(), b + 0x1E28, h.Unused1E28.size());
}

// The counterpart of ReadFceHeader: an offset or field order changed in one has to be changed in
// the other. It also writes the places beyond the counts and both unused ranges, so no byte of
// those depends on what the buffer held before.
void WriteFceHeader(const FceHeader& h, std::uint8_t* b) {
  PutU32(b + 0x000, h.Version);
  std::memcpy(b + 0x004, h.Marker.data(), 4);
  PutU32(b + 0x008, h.TriangleCount);
  PutU32(b + 0x00C, h.VertexCount);
  PutU32(b + 0x010, h.Word10);
  for (int i = 0; i < 14; ++i) PutU32(b + 0x014 + 4 * i, h.TableOffsets[i]);
  PutVector(b + 0x04C, h.HalfSize);
  PutU32(b + 0x058, h.DummyCount);
  for (int i = 0; i < kMaxDummies; ++i) PutVector(b + 0x05C + 12 * i, h.DummyPositions[i]);
  PutU32(b + 0x11C, h.PartCount);
  for (int i = 0; i < kMaxParts; ++i) {
    PutVector(b + 0x120 + 12 * i, h.PartPositions[i]);
    PutU32(b + 0x420 + 4 * i, static_cast<std::uint32_t>(h.PartFirstVertex[i]));
    PutU32(b + 0x520 + 4 * i, static_cast<std::uint32_t>(h.PartVertexCount[i]));
    PutU32(b + 0x620 + 4 * i, static_cast<std::uint32_t>(h.PartFirstTriangle[i]));
    PutU32(b + 0x720 + 4 * i, static_cast<std::uint32_t>(h.PartTriangleCount[i]));
  }
  PutU32(b + 0x820, h.ColorCount);
  for (int t = 0; t < 4; ++t) {
    const auto& table = h.ColorTable(t);
    for (int i = 0; i < kMaxColors; ++i) {
      std::uint8_t* p = b + 0x824 + 64 * t + 4 * i;
      p[0] = table[i].hue;
      p[1] = table[i].saturation;
      p[2] = table[i].brightness;
      p[3] = table[i].transparency;
    }
  }
  std::memcpy(b + 0x924, h.Unused924.data(), h.Unused924.size());
  for (int i = 0; i < kMaxDummies; ++i)
    std::memcpy(b + 0xA28 + kNameLength * i, h.DummyNames[i].data(), kNameLength);
  for (int i = 0; i < kMaxParts; ++i)
    std::memcpy(b + 0xE28 + kNameLength * i, h.PartNames[i].data(), kNameLength);
  std::memcpy(b + 0x1E28, h.Unused1E28.data(), h.Unused1E28.size());
}

// [SECTION] Triangle -------------------------------------------------------------------------

void ReadFceTriangle(const std::uint8_t* b, Triangle& t) {
  // A triangle record is 56 bytes: one word, three corners, the normal, the flags, then three U
  // and three V values. VertexBase is not taken from the file.
  t.VertexBase = 0;
  // Only the upper half of the first word is kept: 0x00050003 gives 5.
  t.SmoothingWord = static_cast<std::uint16_t>(GetU32(b) >> 16);
  for (int i = 0; i < 3; ++i) t.Corners[i] = static_cast<std::int32_t>(GetU32(b + 4 + 4 * i));
  t.FaceNormal = GetVector(b + 16);
  t.Flags = GetU32(b + 28);
  for (int i = 0; i < 3; ++i) t.U[i] = GetF32(b + 32 + 4 * i);
  for (int i = 0; i < 3; ++i) t.V[i] = GetF32(b + 44 + 4 * i);
}

void WriteFceTriangle(const Triangle& t, std::uint8_t* b) {
  PutU32(b, 0);
  // Corners go through an unsigned cast that keeps their bits, so a negative index in memory comes
  // back unchanged from ReadFceTriangle.
  for (int i = 0; i < 3; ++i) PutU32(b + 4 + 4 * i, static_cast<std::uint32_t>(t.Corners[i]));
  PutVector(b + 16, t.FaceNormal);
  PutU32(b + 28, t.Flags);
  for (int i = 0; i < 3; ++i) PutF32(b + 32 + 4 * i, t.U[i]);
  for (int i = 0; i < 3; ++i) PutF32(b + 44 + 4 * i, t.V[i]);
}

// [SECTION] Storage operations ---------------------------------------------------------------

bool AllocateModelStorage(CarModel& model, Messages& messages, std::uint32_t capacity) {
  // Checked before any size is worked out, so an oversized request is refused without trying to
  // allocate it.
  if (capacity > kMaxTriangleCapacity) {
    messages.Error("Out of memory!");
    return false;
  }
  // Each triangle can have three vertices of its own, so the vertex arrays get three slots per
  // triangle: 1000 triangles make 3000 slots. This matches MirrorZ, where a part's vertices start
  // at three times its first triangle.
  const std::size_t slots = 3 * static_cast<std::size_t>(capacity);
  // Everything is made before anything is replaced, so a failure keeps the old arrays.
  try {
    ModelArray<Vector3> vertices(slots), normals(slots), damaged(slots), damagedNormals(slots);
    ModelArray<std::int32_t> animFlags(slots);
    ModelArray<Triangle> triangles(capacity);
    ModelArray<Vector3> cameraPoints(slots), normalTips(slots);
    ModelArray<ScreenPoint> screenPoints(slots);
    ModelArray<float> intensity(slots);
    ModelArray<DrawEntry> drawList(capacity);
    // Old and new arrays exist side by side up to here, so growing a model needs memory for both
    // sets at once. The contents are not carried over.
    model.Vertices = std::move(vertices);
    model.Normals = std::move(normals);
    model.DamagedVertices = std::move(damaged);
    model.DamagedNormals = std::move(damagedNormals);
    model.VertexAnimFlags = std::move(animFlags);
    model.Triangles = std::move(triangles);
    model.CameraPoints = std::move(cameraPoints);
    model.ScreenPoints = std::move(screenPoints);
    model.VertexIntensity = std::move(intensity);
    model.NormalTips = std::move(normalTips);
    model.DrawList = std::move(drawList);
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
  // The new draw list holds no valid entries yet, so a count from the old one must not survive.
  model.DrawListCount = 0;
  model.TriangleCapacity = capacity;
  return true;
}

// Packs the used vertex slots of the parts one after another and leaves out the gaps between them.
// With parts of 10 and 20 vertices, the second begins at index 10 in the backup, wherever its
// first slot is in the model. Putting the data back therefore needs the same part order and vertex
// counts.
bool TakeGeometryBackup(const CarModel& model, Messages& messages, GeometryBackup& backup) {
  std::size_t used = 0;
  // A negative count is taken as 0; cast to size_t it would ask for an enormous reserve.
  for (int p = 0; p < model.PartCount(); ++p)
    used += static_cast<std::size_t>(std::max(0, model.Header.PartVertexCount[p]));
  try {
    // Built in a local object and moved over at the end, so running out of memory leaves the
    // caller's earlier backup whole.
    GeometryBackup made;
    made.Vertices.reserve(used);
    made.DamagedVertices.reserve(used);
    made.VertexAnimFlags.reserve(used);
    for (int p = 0; p < model.PartCount(); ++p) {
      const std::size_t first = static_cast<std::size_t>(model.FirstSlot(p));
      const std::size_t n = static_cast<std::size_t>(std::max(0, model.Header.PartVertexCount[p]));
      made.Vertices.insert(made.Vertices.end(), model.Vertices.begin() + first,
                           model.Vertices.begin() + first + n);
      made.DamagedVertices.insert(made.DamagedVertices.end(), model.DamagedVertices.begin() + first,
                                  model.DamagedVertices.begin() + first + n);
      made.VertexAnimFlags.insert(made.VertexAnimFlags.end(), model.VertexAnimFlags.begin() + first,
                                  model.VertexAnimFlags.begin() + first + n);
    }
    // The header's count is limited to the array's size, since copying beyond it would read past
    // the end.
    const std::size_t nt =
        std::min<std::size_t>(model.Header.TriangleCount, model.Triangles.size());
    made.Triangles.assign(model.Triangles.begin(), model.Triangles.begin() + nt);
    backup = std::move(made);
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
  return true;
}

// Leaves the header alone, so its counts still describe arrays that are now empty. With
// `keepTexture` the pixels and the loaded flag stay, which lets a texture outlast the model it was
// shown with.
void ReleaseModelStorage(CarModel& model, bool keepTexture) {
  Release(model.Vertices);
  Release(model.Normals);
  Release(model.DamagedVertices);
  Release(model.DamagedNormals);
  Release(model.VertexAnimFlags);
  Release(model.Triangles);
  Release(model.CameraPoints);
  Release(model.ScreenPoints);
  Release(model.VertexIntensity);
  Release(model.NormalTips);
  Release(model.DrawList);
  model.DrawListCount = 0;
  model.TriangleCapacity = 0;
  if (!keepTexture) {
    Release(model.TexturePixels);
    model.TextureLoaded = false;
  }
}

// Switches the model between the file's orientation and the one used in memory; a second call
// undoes the first. Vertices and normals are handled part by part, while the triangle loop runs
// over the whole array, used or not.
void MirrorZ(CarModel& model) {
  const int parts = std::min<int>(static_cast<int>(model.Header.PartCount), kMaxParts);
  for (int p = 0; p < parts; ++p) {
    // Multiplied in 64 bits, as three times a large triangle index would overflow 32. A part
    // starting at triangle 2 has its vertices from slot 6 on.
    const std::int64_t first = 3 * static_cast<std::int64_t>(model.Header.PartFirstTriangle[p]);
    const std::int64_t n = model.Header.PartVertexCount[p];
    for (auto* array :
         {&model.Vertices, &model.Normals, &model.DamagedVertices, &model.DamagedNormals}) {
      const std::int64_t size = static_cast<std::int64_t>(array->size());
      // The header may disagree with the arrays, so a part that is empty or starts outside them is
      // passed over.
      if (first < 0 || n <= 0 || first >= size) continue;
      Vector3* v = array->data() + first;
      // A part that runs past the end is cut there: with 30 slots, a part at slot 24 claiming 10
      // vertices has 6 of them mirrored.
      const std::int64_t end = std::min(n, size - first);
      for (std::int64_t i = 0; i < end; ++i) v[i].z = -v[i].z;
    }
  }
  for (Triangle& t : model.Triangles) {
    // Negating one axis turns each triangle's winding round, and exchanging two corners turns it
    // back. U and V move along so that each corner keeps its own texture point.
    std::swap(t.Corners[1], t.Corners[2]);
    std::swap(t.U[1], t.U[2]);
    std::swap(t.V[1], t.V[2]);
  }
  MirrorHeaderZ(model.Header);
}

// Works on the header alone, without needing the vertex arrays. Parts and dummies beyond the array
// limits are ignored, however large the counts are.
void MirrorHeaderZ(FceHeader& header) {
  const int parts = std::min<int>(static_cast<int>(header.PartCount), kMaxParts);
  for (int p = 0; p < parts; ++p) header.PartPositions[p].z = -header.PartPositions[p].z;
  const int dummies = std::min<int>(static_cast<int>(header.DummyCount), kMaxDummies);
  for (int d = 0; d < dummies; ++d) header.DummyPositions[d].z = -header.DummyPositions[d].z;
}

// The largest absolute coordinate, not the distance from the origin: a vertex at (3, 4, 0) gives
// 4, not 5. It is half the side of the smallest cube around the origin that holds the part. A part
// without vertices gives 0, and a not-a-number coordinate is passed over because it compares false
// in std::max.
float ComputePartRadius(const CarModel& model, int part) {
  float radius = 0.0f;
  const Vector3* v = model.Vertices.data() + model.FirstSlot(part);
  for (int i = 0; i < model.Header.PartVertexCount[part]; ++i) {
    radius = std::max(radius, std::fabs(v[i].x));
    radius = std::max(radius, std::fabs(v[i].y));
    radius = std::max(radius, std::fabs(v[i].z));
  }
  return radius;
}

// [SECTION] Normals and coordinates ----------------------------------------------------------

namespace {

// Mirrored: the vertices are read with z negated and corners 1 and 2 exchanged, the file's
// orientation, so the result is what MirrorZ followed by the plain form would compute.
template <bool Mirrored>
void FaceNormals(const Vector3* vertices, Triangle* triangles, int triangleCount) {
  for (int i = 0; i < triangleCount; ++i) {
    Triangle& t = triangles[i];
    // Corners index straight into `vertices` without a range check. The pointer must be the base
    // the corner numbers count from, and each corner has to lie in the array.
    const Vector3& p0 = vertices[t.Corners[0]];
    const Vector3& p1 = vertices[t.Corners[Mirrored ? 2 : 1]];
    const Vector3& p2 = vertices[t.Corners[Mirrored ? 1 : 2]];
    if (Mirrored)
      t.FaceNormal = FaceNormalOf({p0.x, p0.y, -p0.z}, {p1.x, p1.y, -p1.z}, {p2.x, p2.y, -p2.z});
    else
      t.FaceNormal = FaceNormalOf(p0, p1, p2);
  }
}

// MirrorBack: each computed normal's z is negated as it is stored.
template <bool MirrorBack>
void VertexNormals(const Triangle* triangles, Vector3* normals, int triangleCount,
                   int vertexCount) {
  // A count of 0 or less ends here, before the cast to size_t could turn a negative one into a
  // huge allocation.
  if (vertexCount <= 0) return;
  // Summed as doubles, so that adding up many faces loses little precision before the result is
  // cut to float.
  std::vector<double> sums(3 * static_cast<std::size_t>(vertexCount), 0.0);
  for (int i = 0; i < triangleCount; ++i) {
    const Triangle& t = triangles[i];
    for (int c = 0; c < 3; ++c) {
      const std::int32_t v = t.Corners[c];
      // A corner outside the range is left out of the sums, and the triangle still counts for its
      // other corners.
      if (v < 0 || v >= vertexCount) continue;
      // A triangle counts once for a vertex even when two of its corners name it.
      if ((c >= 1 && t.Corners[0] == v) || (c == 2 && t.Corners[1] == v)) continue;
      double* s = &sums[3 * static_cast<std::size_t>(v)];
      // The face normals are added as they are stored, without scaling, so a longer one has more
      // weight in the result.
      s[0] += t.FaceNormal.x;
      s[1] += t.FaceNormal.y;
      s[2] += t.FaceNormal.z;
    }
  }
  for (int v = 0; v < vertexCount; ++v) {
    const double* s = &sums[3 * static_cast<std::size_t>(v)];
    const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Unused vertices, and vertices whose faces cancel out, keep their normal.
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    // The result points against the summed face normals: a sum of (0, 0, 2) has length 2 and gives
    // z = -1, or z = 1 with MirrorBack.
    const float z = -static_cast<float>(s[2] / length);
    normals[v] = {-static_cast<float>(s[0] / length), -static_cast<float>(s[1] / length),
                  MirrorBack ? -z : z};
  }
}

}  // namespace

void ComputeFaceNormals(const Vector3* vertices, Triangle* triangles, int triangleCount) {
  FaceNormals<false>(vertices, triangles, triangleCount);
}

// Gives normals in the file's orientation without changing the vertices or corners, which saves
// mirroring the model and back again around a save.
void ComputeMirroredFaceNormals(const Vector3* vertices, Triangle* triangles, int triangleCount) {
  FaceNormals<true>(vertices, triangles, triangleCount);
}

void ComputeVertexNormals(const Triangle* triangles, Vector3* normals, int triangleCount,
                          int vertexCount) {
  VertexNormals<false>(triangles, normals, triangleCount, vertexCount);
}

// Given the face normals of ComputeMirroredFaceNormals, it turns z back as it stores, so the
// vertex normals match the vertices in memory while the face normals stay in the file's
// orientation.
void ComputeMirroredVertexNormals(const Triangle* triangles, Vector3* normals, int triangleCount,
                                  int vertexCount) {
  VertexNormals<true>(triangles, normals, triangleCount, vertexCount);
}

// Adds the part's position to its intact and damaged vertices; normals need no change, as shifting
// does not turn them. The flag is set but not tested, so a second call would shift the part again:
// callers must look at it first.
void ToCarCoordinates(CarModel& model, int part) {
  const Vector3 o = model.Header.PartPositions[part];
  const std::size_t first = static_cast<std::size_t>(model.FirstSlot(part));
  for (int i = 0; i < model.Header.PartVertexCount[part]; ++i) {
    Vector3& v = model.Vertices[first + i];
    Vector3& d = model.DamagedVertices[first + i];
    v = {v.x + o.x, v.y + o.y, v.z + o.z};
    d = {d.x + o.x, d.y + o.y, d.z + o.z};
  }
  model.PartFlags[part] |= kPartInCarCoordinates;
}

// Undoes ToCarCoordinates by subtracting the position. PartPositions must not have changed in
// between, or the part ends up displaced by the difference. Float rounding in the two steps can
// alter the last digits of a coordinate.
void ToPartCoordinates(CarModel& model, int part) {
  const Vector3 o = model.Header.PartPositions[part];
  const std::size_t first = static_cast<std::size_t>(model.FirstSlot(part));
  for (int i = 0; i < model.Header.PartVertexCount[part]; ++i) {
    Vector3& v = model.Vertices[first + i];
    Vector3& d = model.DamagedVertices[first + i];
    v = {v.x - o.x, v.y - o.y, v.z - o.z};
    d = {d.x - o.x, d.y - o.y, d.z - o.z};
  }
  model.PartFlags[part] &= ~kPartInCarCoordinates;
}

// [SECTION] Array utilities ------------------------------------------------------------------

void CopyVectors(const Vector3* source, Vector3* destination, int n) {
  // memmove allows the ranges to overlap, as when vertices move within one array. A count of 0 or
  // less copies nothing; a negative one would become a huge size in the cast.
  if (n > 0) std::memmove(destination, source, sizeof(Vector3) * static_cast<std::size_t>(n));
}

void CopyWords(const std::uint32_t* source, std::uint32_t* destination, int n) {
  // Overlapping ranges and counts of 0 or less are handled as in CopyVectors.
  if (n > 0) std::memmove(destination, source, 4 * static_cast<std::size_t>(n));
}

// Bit 2 of a vertex's word decides: 0x06 copies the vector, 0x03 leaves the destination as it was.
// Vectors are copied one at a time from the front, so a destination that overlaps the source
// further on would read values already replaced.
void CopyFlaggedVectors(const Vector3* source, Vector3* destination, const std::int32_t* words,
                        int n) {
  for (int i = 0; i < n; ++i)
    if (words[i] & 0x04) destination[i] = source[i];
}

// Scales in place about the origin, so the vectors have to be relative to the point that should
// stay fixed. A negative factor also mirrors them.
void ScaleVectors(Vector3* array, float f, int n) {
  for (int i = 0; i < n; ++i) array[i] = {array[i].x * f, array[i].y * f, array[i].z * f};
}

}  // namespace vornelle
