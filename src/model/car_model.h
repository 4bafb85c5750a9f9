// The one loaded car: the FCE header kept whole, the geometry of up to 64 parts, the
// per-part editor data kept beside the file's own, the view's per-vertex work arrays and
// the texture.
//
// [SECTION] Limits and small records
// [SECTION] FCE header
// [SECTION] Triangle
// [SECTION] CarModel
// [SECTION] Storage operations
// [SECTION] Normals and coordinates
// [SECTION] Array utilities
//
// Orientation: in memory the file's z is negated and every triangle's corners 1 and 2 are
// swapped (with their U and V); MirrorZ converts both ways. Part p owns the triangles
// PartFirstTriangle[p] .. + PartTriangleCount[p] - 1 and the vertex slots
// 3 * PartFirstTriangle[p] .. + 3 * PartTriangleCount[p] - 1, of which the first
// PartVertexCount[p] are in use; vertex positions are relative to PartPositions[p].
#pragma once

#include <array>
#include <string>
#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace vornelle {

// [SECTION] Limits and small records ---------------------------------------------------------

constexpr int kMaxParts = 64;
constexpr int kMaxDummies = 16;
constexpr int kMaxColors = 16;
constexpr int kMaxSmoothingGroups = 64;  // rows of a part's smoothing table
constexpr int kNameLength = 64;          // 63 characters and a terminator
constexpr int kTextureSize = 512;        // texels per row and rows of the in-memory texture
// Largest triangle total the storage is made for (about 1.2 GB of geometry and view arrays);
// far above any car the game takes, and small enough that 3 x capacity fits an int32 index.
constexpr std::uint32_t kMaxTriangleCapacity = 1u << 22;
// Largest magnitude of a coordinate, position or texture coordinate a model holds. Numbers of
// a car stay far below it; larger ones (and infinities, and not-a-number) could only overflow
// the sums and projections made from them, so every reader refuses them.
constexpr float kLargestModelNumber = 1.0e6f;

struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Allocator of the model's large arrays. Their memory comes zeroed from the system (a fresh
// mapping for large blocks), and value-initialising an element writes nothing, so a page of
// the capacity that the car never uses is never touched. Only for element types whose
// value-initialised state is all zero bits; growing an array inside the capacity it already
// had (resize after clear) would keep the old elements, so the arrays are only ever made at
// their final size and replaced whole.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t n) noexcept;
  template <typename U>
  void construct(U* p) noexcept {
    static_assert(std::is_trivially_copyable_v<U>, "zero bits must be a valid value");
    (void)p;  // the memory is already zero
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// Zeroed memory of `bytes` (nullptr when there is none); released with ReleaseZeroedBytes.
void* ZeroedBytes(std::size_t bytes);
void ReleaseZeroedBytes(void* p, std::size_t bytes) noexcept;

template <typename T>
T* ZeroedAllocator<T>::allocate(std::size_t n) {
  if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
  void* p = ZeroedBytes(n * sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

template <typename T>
void ZeroedAllocator<T>::deallocate(T* p, std::size_t n) noexcept {
  ReleaseZeroedBytes(p, n * sizeof(T));
}

// A per-slot or per-triangle array of the model.
template <typename T>
using ModelArray = std::vector<T, ZeroedAllocator<T>>;

// A colour of the file's four tables: each byte 0..255 (file scale).
struct HsbtColor {
  std::uint8_t hue = 0, saturation = 0, brightness = 0, transparency = 0;
};

struct SmoothingGroupRow {
  std::uint16_t GroupId = 0;
  std::uint16_t AngleLimit = 60;  // degrees
};

// Part flag bits.
constexpr std::uint32_t kPartShown = 0x01;
constexpr std::uint32_t kPartInCarCoordinates = 0x02;
constexpr std::uint32_t kPartCurrent = 0x04;
constexpr std::uint32_t kDriverPartMark = 0x08;
constexpr std::uint32_t kPartNormalsInitialised = 0x80;
// The part bits that say where the editor is, not what the car is; no file gets them.
constexpr std::uint32_t kPartEditorMarks = kPartCurrent | kPartInCarCoordinates;

// The flags a part of this name starts with when its file stores none: shown, except the
// mirrors' and lights' glass (":?M..", ":LB", ":TB"); the driver (":OD") marked.
inline std::uint32_t InitialPartFlags(const std::string& name) {
  std::uint32_t flags = kPartShown;
  if ((name.size() >= 2 && name[1] == 'M') || name == ":LB" || name == ":TB") flags = 0;
  if (name == ":OD") flags |= kDriverPartMark;
  return flags;
}

// Triangle flag bits (bits 0..10 are the surface flags of the Surfaces panel). The flag word
// is the file's data, all 32 bits of it, and is written back as it was read.
constexpr std::uint32_t kTriangleNoCull = 0x004;  // two-sided

// Bits of Triangle::Marks: what the editor marks on a triangle for itself. They never share a
// word with the file's flags, and no writer of a car or a part file reads them.
constexpr std::uint16_t kMarkSelected = 0x0001;  // picked in the Surfaces mode
constexpr std::uint16_t kMarkBackFacing =
    0x0002;  // a two-sided triangle seen from behind (per frame)

// SmoothingWord fields.
constexpr std::uint16_t kGroupIdMask = 0xFFF8;
constexpr std::uint16_t kEdgePainted = 0x0002;
constexpr std::uint16_t kSmoothAcross = 0x0004;

// [SECTION] FCE header -----------------------------------------------------------------------

constexpr std::size_t kFceHeaderSize = 8248;
constexpr std::uint32_t kFceVersion = 0x00101014;
constexpr std::array<char, 4> kVrnlMarker = {'V', 'R', 'N', 'L'};

// The file's 8248-byte header, field by field; ReadFceHeader and WriteFceHeader convert it
// from and to the little-endian bytes at the offsets of the format.
struct FceHeader {
  std::uint32_t Version = kFceVersion;                // 0x000
  std::array<char, 4> Marker = {0, 0, 0, 0};          // 0x004, "VRNL" when smoothing data are kept
  std::uint32_t TriangleCount = 0;                    // 0x008
  std::uint32_t VertexCount = 0;                      // 0x00C
  std::uint32_t Word10 = 0;                           // 0x010, written back as read
  std::array<std::uint32_t, 14> TableOffsets{};       // 0x014, from the first byte after the header
  Vector3 HalfSize;                                   // 0x04C
  std::uint32_t DummyCount = 0;                       // 0x058, 0..16
  std::array<Vector3, kMaxDummies> DummyPositions{};  // 0x05C, car coordinates
  std::uint32_t PartCount = 0;                        // 0x11C, 0..64
  std::array<Vector3, kMaxParts> PartPositions{};     // 0x120
  std::array<std::int32_t, kMaxParts> PartFirstVertex{};    // 0x420; in memory 3 x first triangle
  std::array<std::int32_t, kMaxParts> PartVertexCount{};    // 0x520
  std::array<std::int32_t, kMaxParts> PartFirstTriangle{};  // 0x620
  std::array<std::int32_t, kMaxParts> PartTriangleCount{};  // 0x720
  std::uint32_t ColorCount = 0;                             // 0x820, 0..16
  std::array<HsbtColor, kMaxColors> PrimaryColors{};        // 0x824, table 0
  std::array<HsbtColor, kMaxColors> InteriorColors{};       // 0x864, table 1
  std::array<HsbtColor, kMaxColors> SecondaryColors{};      // 0x8A4, table 2
  std::array<HsbtColor, kMaxColors> DriverColors{};         // 0x8E4, table 3
  std::array<std::uint8_t, 260> Unused924{};                // 0x924, written back as read
  std::array<std::array<char, kNameLength>, kMaxDummies> DummyNames{};  // 0xA28
  std::array<std::array<char, kNameLength>, kMaxParts> PartNames{};     // 0xE28
  std::array<std::uint8_t, 528> Unused1E28{};                           // 0x1E28

  bool HasVrnlMarker() const { return Marker == kVrnlMarker; }  // smoothing data follow
  // Colour table t (0 primary, 1 interior, 2 secondary, 3 driver).
  std::array<HsbtColor, kMaxColors>& ColorTable(int t);
  const std::array<HsbtColor, kMaxColors>& ColorTable(int t) const;
};

void ReadFceHeader(const std::uint8_t* bytes, FceHeader& header);   // bytes: 8248 of them
void WriteFceHeader(const FceHeader& header, std::uint8_t* bytes);  // bytes: room for 8248

// [SECTION] Triangle -------------------------------------------------------------------------

// The in-memory triangle. The file's word 0 is 0; in memory word 0 carries the smoothing
// word in its high half. VertexBase is kept as a full 32-bit field beside it so that models
// with more than 21,845 triangles (65,535 vertex slots) can be addressed. Flags is the file's
// flag word untouched; the editor's own marks (selection, back-facing) live in Marks.
struct Triangle {
  std::uint32_t VertexBase = 0;           // absolute first vertex slot of the triangle's part
  std::uint16_t SmoothingWord = 0;        // GroupId (AND 0xFFF8), EdgePainted 0x2, SmoothAcross 0x4
  std::uint16_t Marks = 0;                // kMarkSelected, kMarkBackFacing; never written to a file
  std::array<std::int32_t, 3> Corners{};  // vertex indices relative to VertexBase
  Vector3 FaceNormal;
  std::uint32_t Flags = 0;  // the file's flag word: surface flags 0..10 and any other bits
  std::array<float, 3> U{};
  std::array<float, 3> V{};
};

// Sets or clears the editor marks `mark` of a triangle.
inline void SetMarks(Triangle& t, std::uint16_t mark, bool on) {
  t.Marks = static_cast<std::uint16_t>(on ? (t.Marks | mark) : (t.Marks & ~mark));
}
inline bool IsSelected(const Triangle& t) { return (t.Marks & kMarkSelected) != 0; }

constexpr std::size_t kFceTriangleSize = 56;  // bytes of a triangle record in the file
// The 56 bytes of a file triangle record (word 0 read as the smoothing word's high half).
void ReadFceTriangle(const std::uint8_t* bytes, Triangle& triangle);
void WriteFceTriangle(const Triangle& triangle, std::uint8_t* bytes);  // word 0 written as 0

// [SECTION] CarModel -------------------------------------------------------------------------

// Screen position of a vertex in view pixels (whole numbers held in floats).
struct ScreenPoint {
  float x = 0.0f, y = 0.0f;
};

// One entry of the view's back-to-front list: a negative camera-space depth key (0.0 and 1.0
// are marks while a rectangle selection is dragged) and the index of the triangle.
// Top and Bottom are the least and greatest screen y of the triangle's corners when the list
// was made, so that sorting the entries into bands of rows need not go back to the triangle;
// an entry made elsewhere leaves them not a number, and the renderer reads the corners.
struct DrawEntry {
  float key = 0.0f;
  std::uint32_t triangle = 0;
  float Top = NAN, Bottom = NAN;
};

// Texture: two 512 x 512 copies one after the other, display copy first, then the source
// copy. A texel is the file's four bytes blue, green, red, alpha read as a little-endian
// word, so 0xAARRGGBB; the alpha byte is kept as read.
constexpr std::size_t kTexelsPerCopy = kTextureSize * kTextureSize;

// The file layouts a car is read from and written to: NFS4 cars (FCE4) and NFS3 cars (FCE3).
enum class FceFormat : std::uint8_t { Fce4, Fce3 };

struct CarModel {
  FceHeader Header;
  FceFormat SourceFormat = FceFormat::Fce4;  // the layout the car was read from; Save keeps it

  // Geometry block: sized by TriangleCapacity T (= Header.TriangleCount after every
  // operation); 3T vertex slots.
  std::uint32_t TriangleCapacity = 0;
  ModelArray<Vector3> Vertices;              // 3T, part coordinates
  ModelArray<Vector3> Normals;               // 3T, unit vertex normals
  ModelArray<Vector3> DamagedVertices;       // 3T
  ModelArray<Vector3> DamagedNormals;        // 3T
  ModelArray<std::int32_t> VertexAnimFlags;  // 3T; value 4 = stays put in the driver movement
  ModelArray<Triangle> Triangles;            // T

  // View work block, made and released with the geometry block.
  ModelArray<Vector3> CameraPoints;      // 3T; also a scratch word per slot for welding
  ModelArray<ScreenPoint> ScreenPoints;  // 3T
  ModelArray<float> VertexIntensity;     // 3T, 0..255
  ModelArray<Vector3> NormalTips;        // 3T, screen x, screen y, camera depth
  ModelArray<DrawEntry> DrawList;        // T
  std::uint32_t DrawListCount = 0;

  // Per-part editor data, kept beside the file's own.
  std::array<float, kMaxParts> PartRadius{};            // largest |coordinate|, part coordinates
  std::array<std::uint32_t, kMaxParts> PartFlags{};     // kPartShown, kPartCurrent, ...
  std::array<std::uint16_t, kMaxParts> CurrentGroup{};  // index into SmoothingGroups
  std::array<std::uint16_t, kMaxParts> GroupCount{};    // rows in use, 1..64
  std::array<std::array<SmoothingGroupRow, kMaxSmoothingGroups>, kMaxParts> SmoothingGroups{};

  // Selection and colour state.
  int CurrentPart = 0;
  int CurrentDummy = 0;
  int CurrentColor = 0;
  int CurrentColorTable = 0;  // 0..3
  // Display form of the four colour tables, [table][preset][h, s, b, t]: hue 0..179,
  // saturation 0..127, brightness 0..127, transparency 0..255.
  std::array<std::array<std::array<std::uint8_t, 4>, kMaxColors>, 4> WorkingColors{};

  bool ModelLoaded = false;
  bool Modified = false;
  // Set by the last load: the file carried the smoothing marker but its data were refused,
  // so the defaults stand in for them (a file without the marker leaves it false).
  bool SmoothingDataRejected = false;
  std::vector<std::uint32_t> TexturePixels;  // 2 x 512 x 512 texels when TextureLoaded
  bool TextureLoaded = false;
  // Side of the texture as it came (256 or 512): what a TGA or PNG of it is written at. A
  // 256 texture is held enlarged by halves, so its even texels are the texture itself.
  int TextureSide = kTextureSize;

  // The header's part count, and the first vertex slot of `part` (which must be below it).
  int PartCount() const { return static_cast<int>(Header.PartCount); }
  int FirstSlot(int part) const { return Header.PartFirstVertex[part]; }
  // Whether CurrentPart names one of the header's parts.
  bool HasCurrentPart() const { return CurrentPart >= 0 && CurrentPart < PartCount(); }
};

// Positions, damaged positions, animation words (each compact over the used vertices of the
// parts in order) and every triangle, taken before the geometry block is rebuilt.
struct GeometryBackup {
  std::vector<Vector3> Vertices;
  std::vector<Vector3> DamagedVertices;
  std::vector<std::int32_t> VertexAnimFlags;
  std::vector<Triangle> Triangles;
};

// [SECTION] Storage operations ---------------------------------------------------------------

// Allocates the geometry block and the view work block for `capacity` triangles (all
// zero) and sets TriangleCapacity. On failure (or a capacity above kMaxTriangleCapacity)
// shows "Out of memory!", leaves the model's arrays as they were and returns false.
bool AllocateModelStorage(CarModel& model, Messages& messages, std::uint32_t capacity);
// Fills `backup` from the current parts; false after "Out of memory!".
bool TakeGeometryBackup(const CarModel& model, Messages& messages, GeometryBackup& backup);
// Frees both blocks and, unless keepTexture, the texture (TextureLoaded becomes false).
void ReleaseModelStorage(CarModel& model, bool keepTexture);
// Converts the whole model between memory and file orientation; its own inverse. Only the
// used vertex slots of the parts are converted: the others hold zero in both orientations.
void MirrorZ(CarModel& model);
// The header half of MirrorZ: the part and dummy positions.
void MirrorHeaderZ(FceHeader& header);
// Largest absolute coordinate of the part's used vertices, from 0.0.
float ComputePartRadius(const CarModel& model, int part);

// [SECTION] Normals and coordinates ----------------------------------------------------------

// FaceNormal of each triangle from the corner positions (Corners are relative to
// `vertices`), computed in double precision and rounded to float. A triangle without area
// gets the zero vector.
void ComputeFaceNormals(const Vector3* vertices, Triangle* triangles, int triangleCount);
// The face normal of one triangle with the corner positions p0, p1, p2, as ComputeFaceNormals
// computes it; inline so that a loop over triangles pays no call per triangle.
inline Vector3 FaceNormalOf(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  const double ax = static_cast<double>(p1.x) - p0.x, ay = static_cast<double>(p1.y) - p0.y,
               az = static_cast<double>(p1.z) - p0.z;
  const double bx = static_cast<double>(p2.x) - p0.x, by = static_cast<double>(p2.y) - p0.y,
               bz = static_cast<double>(p2.z) - p0.z;
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A triangle without area has no direction; it gets the zero vector instead of 0/0.
  if (!(length > 0.0) || !std::isfinite(length)) return {0.0f, 0.0f, 0.0f};
  return {static_cast<float>(nx / length), static_cast<float>(ny / length),
          static_cast<float>(nz / length)};
}
// One normal per vertex: minus the normalised sum of the face normals of the triangles that
// use it (a triangle counts once). A vertex no triangle uses, or whose face normals add up
// to zero, keeps its normal. Corners outside 0..vertexCount-1 are ignored.
void ComputeVertexNormals(const Triangle* triangles, Vector3* normals, int triangleCount,
                          int vertexCount);
// The two for saving without mirroring the model: ComputeMirroredFaceNormals stores the face
// normals MirrorZ followed by ComputeFaceNormals would (the file's orientation), reading the
// vertices in memory orientation; ComputeMirroredVertexNormals takes such face normals and
// stores each computed vertex normal with z negated, which is what computing in the file's
// orientation and MirrorZ back would leave. Bit for bit, signs of zeros included.
void ComputeMirroredFaceNormals(const Vector3* vertices, Triangle* triangles, int triangleCount);
void ComputeMirroredVertexNormals(const Triangle* triangles, Vector3* normals, int triangleCount,
                                  int vertexCount);
// Adds the part's position to its used Vertices and DamagedVertices and sets
// kPartInCarCoordinates; ToPartCoordinates subtracts it and clears the flag.
void ToCarCoordinates(CarModel& model, int part);
void ToPartCoordinates(CarModel& model, int part);

// [SECTION] Array utilities ------------------------------------------------------------------

// Copies n vectors or words; the two ranges may overlap; n <= 0 copies nothing.
void CopyVectors(const Vector3* source, Vector3* destination, int n);
void CopyWords(const std::uint32_t* source, std::uint32_t* destination, int n);
// Copies vector i only when bit 0x04 of words[i] is set.
void CopyFlaggedVectors(const Vector3* source, Vector3* destination, const std::int32_t* words,
                        int n);
void ScaleVectors(Vector3* array, float f, int n);

}  // namespace vornelle
