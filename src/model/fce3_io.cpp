// Reading and writing NFS3 car files (FCE3).
//
// [SECTION] Roles
// [SECTION] Header
// [SECTION] Reading
// [SECTION] What FCE3 cannot hold
// [SECTION] Writing
// [SECTION] Held messages
#include "model/fce3_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/bytes.h"
#include "model/header_checks.h"
#include "model/text.h"

namespace vornelle {

namespace {

// [SECTION] Roles ----------------------------------------------------------------------------

// The medium front wheels come right before left, unlike the high ones.
constexpr const char* kRoleNames[kFce3RoleCount] = {":HB", ":HLFW", ":HRFW", ":HLRW", ":HRRW",
                                                    ":MB", ":MRFW", ":MLFW", ":MRRW", ":MLRW",
                                                    ":LB", ":TB",   ":OL"};

// [SECTION] Header ---------------------------------------------------------------------------

constexpr int kTables = 6;  // vertices, normals, triangles and three reserved tables
// The triangle table, index 2, is the only one counted in triangles; the other five hold one entry
// for each vertex. SaveFce3 spells out the same six sizes when it lays the tables out, so the two
// lists must agree.
constexpr std::uint64_t kTableBytesPerItem[kTables] = {12, 12, 56, 32, 12, 12};

// A copy of the header in memory, moved field by field through the offsets on the right, so
// padding in the struct does not matter. On disk each array has its full length whatever the
// counts say, which keeps the offsets fixed: the 64 part positions of 12 bytes from 0x00FC end at
// 0x03FC, where PartFirstVertex begins.
struct Fce3Header {
  std::uint32_t Unused0 = 0;                                // 0x0000
  std::uint32_t TriangleCount = 0;                          // 0x0004
  std::uint32_t VertexCount = 0;                            // 0x0008
  std::uint32_t Arts = 1;                                   // 0x000C, texture pages
  std::array<std::uint32_t, kTables> TableOffsets{};        // 0x0010, from the end of the header
  Vector3 HalfSize;                                         // 0x0028
  std::uint32_t DummyCount = 0;                             // 0x0034
  std::array<Vector3, kMaxDummies> DummyPositions{};        // 0x0038
  std::uint32_t PartCount = 0;                              // 0x00F8
  std::array<Vector3, kMaxParts> PartPositions{};           // 0x00FC
  std::array<std::int32_t, kMaxParts> PartFirstVertex{};    // 0x03FC
  std::array<std::int32_t, kMaxParts> PartVertexCount{};    // 0x04FC
  std::array<std::int32_t, kMaxParts> PartFirstTriangle{};  // 0x05FC
  std::array<std::int32_t, kMaxParts> PartTriangleCount{};  // 0x06FC
  std::uint32_t PrimaryCount = 0;                           // 0x07FC
  std::array<std::array<std::int32_t, 4>, kMaxColors> Primary{};        // 0x0800, h, s, b, t
  std::uint32_t SecondaryCount = 0;                                     // 0x0900
  std::array<std::array<std::int32_t, 4>, kMaxColors> Secondary{};      // 0x0904
  std::array<std::array<char, kNameLength>, kMaxDummies> DummyNames{};  // 0x0A04
  std::array<std::array<char, kNameLength>, kMaxParts> PartNames{};     // 0x0E04
  // 0x1E04: 256 unused bytes, written as zeros
};

// Needs kFce3HeaderSize readable bytes at b and judges nothing. The loops run over whole arrays
// rather than the counts just read, so a wild count does no harm here; CheckHeader looks at the
// counts afterwards.
void ReadHeader(const std::uint8_t* b, Fce3Header& h) {
  h.Unused0 = GetU32(b + 0x0000);
  h.TriangleCount = GetU32(b + 0x0004);
  h.VertexCount = GetU32(b + 0x0008);
  h.Arts = GetU32(b + 0x000C);
  for (int t = 0; t < kTables; ++t) h.TableOffsets[t] = GetU32(b + 0x0010 + 4 * t);
  h.HalfSize = GetVector(b + 0x0028);
  h.DummyCount = GetU32(b + 0x0034);
  for (int d = 0; d < kMaxDummies; ++d) h.DummyPositions[d] = GetVector(b + 0x0038 + 12 * d);
  h.PartCount = GetU32(b + 0x00F8);
  for (int p = 0; p < kMaxParts; ++p) {
    h.PartPositions[p] = GetVector(b + 0x00FC + 12 * p);
    h.PartFirstVertex[p] = GetI32(b + 0x03FC + 4 * p);
    h.PartVertexCount[p] = GetI32(b + 0x04FC + 4 * p);
    h.PartFirstTriangle[p] = GetI32(b + 0x05FC + 4 * p);
    h.PartTriangleCount[p] = GetI32(b + 0x06FC + 4 * p);
  }
  h.PrimaryCount = GetU32(b + 0x07FC);
  // The second count sits between the two colour tables: 16 colours of 16 bytes from 0x0800 end at
  // 0x0900, so the secondary table starts four bytes later, at 0x0904.
  h.SecondaryCount = GetU32(b + 0x0900);
  for (int c = 0; c < kMaxColors; ++c)
    for (int k = 0; k < 4; ++k) {
      h.Primary[c][k] = GetI32(b + 0x0800 + 16 * c + 4 * k);
      h.Secondary[c][k] = GetI32(b + 0x0904 + 16 * c + 4 * k);
    }
  for (int d = 0; d < kMaxDummies; ++d)
    std::memcpy(h.DummyNames[d].data(), b + 0x0A04 + kNameLength * d, kNameLength);
  for (int p = 0; p < kMaxParts; ++p)
    std::memcpy(h.PartNames[p].data(), b + 0x0E04 + kNameLength * p, kNameLength);
}

// The mirror of ReadHeader: an offset changed in one must change in the other. The buffer is
// cleared first because no field covers the tail from 0x1E04 on.
void WriteHeader(const Fce3Header& h, std::uint8_t* b) {
  std::memset(b, 0, kFce3HeaderSize);
  PutU32(b + 0x0000, h.Unused0);
  PutU32(b + 0x0004, h.TriangleCount);
  PutU32(b + 0x0008, h.VertexCount);
  PutU32(b + 0x000C, h.Arts);
  for (int t = 0; t < kTables; ++t) PutU32(b + 0x0010 + 4 * t, h.TableOffsets[t]);
  PutVector(b + 0x0028, h.HalfSize);
  PutU32(b + 0x0034, h.DummyCount);
  for (int d = 0; d < kMaxDummies; ++d) PutVector(b + 0x0038 + 12 * d, h.DummyPositions[d]);
  PutU32(b + 0x00F8, h.PartCount);
  for (int p = 0; p < kMaxParts; ++p) {
    PutVector(b + 0x00FC + 12 * p, h.PartPositions[p]);
    PutI32(b + 0x03FC + 4 * p, h.PartFirstVertex[p]);
    PutI32(b + 0x04FC + 4 * p, h.PartVertexCount[p]);
    PutI32(b + 0x05FC + 4 * p, h.PartFirstTriangle[p]);
    PutI32(b + 0x06FC + 4 * p, h.PartTriangleCount[p]);
  }
  PutU32(b + 0x07FC, h.PrimaryCount);
  PutU32(b + 0x0900, h.SecondaryCount);
  for (int c = 0; c < kMaxColors; ++c)
    for (int k = 0; k < 4; ++k) {
      PutI32(b + 0x0800 + 16 * c + 4 * k, h.Primary[c][k]);
      PutI32(b + 0x0904 + 16 * c + 4 * k, h.Secondary[c][k]);
    }
  for (int d = 0; d < kMaxDummies; ++d)
    std::memcpy(b + 0x0A04 + kNameLength * d, h.DummyNames[d].data(), kNameLength);
  for (int p = 0; p < kMaxParts; ++p)
    std::memcpy(b + 0x0E04 + kNameLength * p, h.PartNames[p].data(), kNameLength);
}

// [SECTION] Reading --------------------------------------------------------------------------

const char kVerticesMismatch[] =
    "The file may be damaged!\n(Invalid number of vertices\nin header part structure)";
// HeldMessages::HoldsDamageWarning recognises this text and the one above by their first sentence,
// so that wording has to stay the same in all three places.
const char kTrianglesMismatch[] =
    "The file may be damaged!\n(Invalid number of triangles\nin header part structure)";

std::string Refusal(const char* reason) { return HeaderRefusal(reason); }

// The limit itself still passes. Callers test for !Sane, so not-a-number is refused along with
// values that are too large.
bool Sane(float f, float limit = kLargestModelNumber) {
  return std::fabs(f) <= limit;  // false for not-a-number
}

bool SaneVector(const Vector3& v, float limit = kLargestModelNumber) {
  return Sane(v.x, limit) && Sane(v.y, limit) && Sane(v.z, limit);
}

// Bytes the six tables need after the header; the end of the last one.
std::uint64_t TablesEnd(const Fce3Header& h) {
  // The offsets come from the file and the tables may lie in any order, so the furthest end is
  // taken instead of a sum of sizes. The 64-bit arithmetic cannot wrap, even with the largest
  // 32-bit offset and count.
  std::uint64_t end = 0;
  for (int t = 0; t < kTables; ++t) {
    const std::uint64_t items = t == 2 ? h.TriangleCount : h.VertexCount;
    end = std::max(end,
                   static_cast<std::uint64_t>(h.TableOffsets[t]) + kTableBytesPerItem[t] * items);
  }
  return end;
}

// The conditions a readable header meets, for a file of `size` bytes; empty when all hold.
std::string CheckHeader(const Fce3Header& h, std::uint64_t size) {
  // The view gathers what the header checks need. It points into h for the arrays instead of
  // copying them, so it must not outlive h.
  HeaderView view;
  view.parts = h.PartCount;
  view.dummies = h.DummyCount;
  view.triangles = h.TriangleCount;
  view.vertices = h.VertexCount;
  view.colorsFit = h.PrimaryCount <= static_cast<std::uint32_t>(kMaxColors) &&
                   h.SecondaryCount <= static_cast<std::uint32_t>(kMaxColors);
  view.firstTriangle = &h.PartFirstTriangle;
  view.triangleCount = &h.PartTriangleCount;
  view.vertexCount = &h.PartVertexCount;
  view.firstVertex = &h.PartFirstVertex;  // the vertices are read from there
  view.halfSize = &h.HalfSize;
  view.partPositions = &h.PartPositions;
  view.dummyPositions = &h.DummyPositions;
  // The first fault found is the one reported: counts, then the tables against the file size, then
  // the numbers.
  if (std::string fault = CheckHeaderCounts(view); !fault.empty()) return fault;
  // The size is compared with the header first because the subtraction is unsigned and would wrap
  // to a huge value for a shorter file. All six tables must fit, including the three reserved ones
  // that ReadTables does not read.
  if (size < kFce3HeaderSize || size - kFce3HeaderSize < TablesEnd(h))
    return Refusal("A table lies beyond\nthe end of the file");
  return CheckHeaderNumbers(view);
}

// Clamping comes before the narrowing cast: 300 becomes 255 and -5 becomes 0, where the cast alone
// would turn 300 into 44.
std::uint8_t Clamped(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

HsbtColor ColorOf(const std::array<std::int32_t, 4>& c) {
  return {Clamped(c[0]), Clamped(c[1]), Clamped(c[2]), Clamped(c[3])};
}

// The texture page count ("arts"): an FCE3 file's 0x000C, an FCE4 file's 0x0010 (Word10). The
// game and the other tools take a car with one page; a count of 0 (which some writers leave)
// stands for that one page, and any other count is kept.
std::uint32_t TexturePages(std::uint32_t arts) { return arts <= 1 ? 1 : arts; }

// An FCE3 file holds a texture's V turned upside down from the FCE4 meaning the model keeps:
// 1 - V on the way in and on the way out, in double so that the one rounding is to float.
float FlippedV(float v) { return static_cast<float>(1.0 - static_cast<double>(v)); }

// The header fields of the in-memory car that an FCE3 header gives.
void FillCarHeader(const Fce3Header& f, FceHeader& h) {
  // Starting from a default header keeps values of an earlier car out of the fields that FCE3 does
  // not supply.
  h = FceHeader{};
  h.Word10 = TexturePages(f.Arts);
  h.HalfSize = f.HalfSize;
  h.DummyCount = f.DummyCount;
  h.DummyPositions = f.DummyPositions;
  h.DummyNames = f.DummyNames;
  h.PartCount = f.PartCount;
  // Running totals over the parts. They give each part its start in memory and end up as the car's
  // own totals.
  std::uint32_t triangles = 0, vertices = 0;
  for (std::uint32_t p = 0; p < f.PartCount; ++p) {
    h.PartPositions[p] = f.PartPositions[p];
    h.PartFirstTriangle[p] = static_cast<std::int32_t>(triangles);
    // In memory a part's vertex slots start at three times the number of triangles before it, not
    // at the file's first vertex. If part 0 has 10 triangles and 8 vertices, part 1 starts at
    // triangle 10 and slot 30, while the file has its vertices from index 8.
    h.PartFirstVertex[p] = static_cast<std::int32_t>(3 * triangles);
    h.PartTriangleCount[p] = f.PartTriangleCount[p];
    h.PartVertexCount[p] = f.PartVertexCount[p];
    triangles += static_cast<std::uint32_t>(f.PartTriangleCount[p]);
    vertices += static_cast<std::uint32_t>(f.PartVertexCount[p]);
    h.PartNames[p] = f.PartNames[p];
    // In the file the place gives the role, but flags and saving go by name, so an unnamed part
    // takes the name of its place. A part that has a name keeps it, and an unnamed one from place
    // 13 on stays unnamed.
    if (f.PartNames[p][0] == '\0' && p < static_cast<std::uint32_t>(kFce3RoleCount))
      std::strncpy(h.PartNames[p].data(), kRoleNames[p], kNameLength - 1);
  }
  // These are the sums over the parts, not the totals the file states; LoadFce3 compares the two
  // and warns when they differ.
  h.TriangleCount = triangles;
  h.VertexCount = vertices;
  // Primary colours also stand for the driver's, secondary ones for the interior's.
  h.ColorCount = f.PrimaryCount;
  // All slots are converted, including those past the colour count.
  for (int c = 0; c < kMaxColors; ++c) {
    h.PrimaryColors[c] = h.DriverColors[c] = ColorOf(f.Primary[c]);
    h.SecondaryColors[c] = h.InteriorColors[c] = ColorOf(f.Secondary[c]);
  }
}

// Copies each part's vertices, normals and triangles from the tables into its slots.
std::string ReadTables(const Fce3Header& f, const std::uint8_t* tables, CarModel& model) {
  const FceHeader& h = model.Header;
  for (std::uint32_t p = 0; p < f.PartCount; ++p) {
    // Two numberings meet here: slot is where the part starts in the model's arrays, first is
    // where it starts in the file's packed tables.
    const std::size_t slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
    const std::size_t first = static_cast<std::size_t>(f.PartFirstVertex[p]);
    // Table offsets count from the end of the header, which is where the pointer passed in already
    // stands.
    const std::uint8_t* vertices = tables + f.TableOffsets[0] + 12 * first;
    const std::uint8_t* normals = tables + f.TableOffsets[1] + 12 * first;
    for (std::int32_t i = 0; i < f.PartVertexCount[p]; ++i) {
      const Vector3 v = GetVector(vertices + 12 * static_cast<std::size_t>(i));
      const Vector3 n = GetVector(normals + 12 * static_cast<std::size_t>(i));
      if (!SaneVector(v) || !SaneVector(n)) return Refusal("Invalid number\nin vertex data");
      // FCE3 has one shape only, so the damaged vertices and normals start out equal to the plain
      // ones.
      model.Vertices[slot + i] = model.DamagedVertices[slot + i] = v;
      model.Normals[slot + i] = model.DamagedNormals[slot + i] = n;
      model.VertexAnimFlags[slot + i] = 0;
    }
    const std::uint8_t* records =
        tables + f.TableOffsets[2] +
        kFceTriangleSize * static_cast<std::size_t>(f.PartFirstTriangle[p]);
    for (std::int32_t i = 0; i < f.PartTriangleCount[p]; ++i) {
      Triangle& t = model.Triangles[static_cast<std::size_t>(h.PartFirstTriangle[p]) + i];
      ReadFceTriangle(records + kFceTriangleSize * static_cast<std::size_t>(i), t);
      // Corner indices count from the part's own first vertex, not from the start of the table:
      // with 8 vertices, 0 to 7 are accepted and 8 is refused. This must be settled before
      // FinishLoad works on the triangles.
      for (std::int32_t c : t.Corners)
        if (c < 0 || c >= f.PartVertexCount[p])
          return Refusal("Invalid vertex index\nin triangle data");
      for (int c = 0; c < 3; ++c)
        if (!Sane(t.U[c]) || !Sane(t.V[c])) return Refusal("Invalid number\nin triangle data");
      // A texture page left in this word would be taken for smoothing data, and Unholdable would
      // then report it as something lost on saving.
      t.SmoothingWord = 0;  // word 0 is the texture page in FCE3
      // Bits above the low four have no meaning in FCE3 and are dropped: 0x13 becomes 0x3.
      t.Flags &= kFce3TriangleFlags;
      for (float& v : t.V) v = FlippedV(v);
    }
  }
  return {};
}

// What a load leaves beside the file's data: memory orientation, slot bases, face normals,
// radii, the starting part flags and the default smoothing groups.
void FinishLoad(CarModel& model) {
  // Runs last, once the header, vertices and triangles are in place and checked. The mirroring
  // comes first so that radii and face normals are computed from the orientation kept in memory.
  FceHeader& m = model.Header;
  const int parts = model.PartCount();
  MirrorZ(model);
  model.PartFlags.fill(0);
  model.PartRadius.fill(0.0f);
  // All part places get the defaults, used or not: one group with id 0 and limit 60. Unholdable
  // compares against exactly these values, so a change here must be made there too.
  for (int p = 0; p < kMaxParts; ++p) {
    model.GroupCount[p] = 1;
    model.SmoothingGroups[p].fill(SmoothingGroupRow{0, 60});
  }
  for (int p = 0; p < parts; ++p) {
    model.PartRadius[p] = ComputePartRadius(model, p);
    Triangle* triangles = model.Triangles.data() + m.PartFirstTriangle[p];
    // Corners stay relative to the part; VertexBase records the slot at which the part's vertices
    // start.
    for (int i = 0; i < m.PartTriangleCount[p]; ++i)
      triangles[i].VertexBase = static_cast<std::uint32_t>(m.PartFirstVertex[p]);
    ComputeFaceNormals(model.Vertices.data() + m.PartFirstVertex[p], triangles,
                       m.PartTriangleCount[p]);
    // The flags follow from the name, so unnamed parts must have been given theirs by
    // FillCarHeader before this.
    model.PartFlags[p] = InitialPartFlags(NameText(m.PartNames[p]));
  }
  // The part selected before the load stays selected if the new car has one at that index;
  // otherwise part 0 is taken. The flag is added after the loop above because that loop overwrites
  // the flags of each part.
  if (model.CurrentPart < 0 || model.CurrentPart >= parts) model.CurrentPart = 0;
  model.PartFlags[model.CurrentPart] |= kPartCurrent;
  model.CurrentDummy = 0;
  model.CurrentColor = 0;
  model.CurrentColorTable = 0;
  model.CurrentGroup.fill(0);
  model.SourceFormat = FceFormat::Fce3;
  model.ModelLoaded = true;
}

// [SECTION] What FCE3 cannot hold ------------------------------------------------------------

// The part at each place (-1 for a free one) and how many places are written; false with
// the parts that have no place of their own.
bool MapRoles(const CarModel& model, std::array<int, kFce3RoleCount>& parts, int& places,
              std::vector<std::string>& misfits) {
  // The results are indexed by place in the file, with the model's part number as the value. Old
  // contents are cleared so that the caller may pass anything.
  parts.fill(-1);
  places = 0;
  misfits.clear();
  for (int p = 0; p < model.PartCount(); ++p) {
    const std::string name = NameText(model.Header.PartNames[p]);
    const int role = Fce3RoleOf(name);
    // The first part with a given name gets the place; a second one with the same name becomes a
    // misfit, as does a name FCE3 does not know.
    if (role < 0 || parts[role] >= 0) {
      misfits.push_back(name.empty() ? "(a part without a name)" : Windows1252ToUtf8(name));
      continue;
    }
    parts[role] = p;
    // One more than the highest place used. A car with only ":HB" (0) and ":TB" (11) gives 12
    // places, ten of them free in between.
    places = std::max(places, role + 1);
  }
  return misfits.empty();
}

bool SameColor(const HsbtColor& a, const HsbtColor& b) {
  return a.hue == b.hue && a.saturation == b.saturation && a.brightness == b.brightness &&
         a.transparency == b.transparency;
}

// Compares bits, not values, so 0 and -0 count as different.
bool SameVector(const Vector3& a, const Vector3& b) {
  return std::memcmp(&a, &b, sizeof(Vector3)) == 0;
}

// The kinds of data of `model` an FCE3 file cannot take, in words for the user.
std::vector<std::string> Unholdable(const CarModel& model) {
  const FceHeader& h = model.Header;
  // The count is limited to the size of the tables, so the loop below stays inside the arrays.
  const int colors = static_cast<int>(std::min<std::uint32_t>(h.ColorCount, kMaxColors));
  bool interior = false, driver = false, flags = false, damage = false, animation = false,
       smoothing = false;
  for (int c = 0; c < colors; ++c) {
    interior = interior || !SameColor(h.InteriorColors[c], h.SecondaryColors[c]);
    driver = driver || !SameColor(h.DriverColors[c], h.PrimaryColors[c]);
  }
  // The complement of the bits FCE3 keeps; a triangle with any of these bits set would lose
  // something.
  const std::uint32_t dropped = ~kFce3TriangleFlags;
  for (int p = 0; p < model.PartCount(); ++p) {
    const std::size_t slot = static_cast<std::size_t>(model.FirstSlot(p));
    for (int i = 0; i < h.PartVertexCount[p]; ++i) {
      damage = damage || !SameVector(model.Vertices[slot + i], model.DamagedVertices[slot + i]);
      animation = animation || model.VertexAnimFlags[slot + i] != 0;
    }
    const Triangle* triangles = model.Triangles.data() + h.PartFirstTriangle[p];
    for (int i = 0; i < h.PartTriangleCount[p]; ++i) {
      flags = flags || (triangles[i].Flags & dropped) != 0;
      smoothing = smoothing || triangles[i].SmoothingWord != 0;
    }
    const SmoothingGroupRow& row = model.SmoothingGroups[p][0];
    // Anything other than the defaults FinishLoad sets counts as smoothing data. Looking at row 0
    // is enough, since a group count other than 1 already settles the matter.
    smoothing = smoothing || model.GroupCount[p] != 1 || row.GroupId != 0 || row.AngleLimit != 60 ||
                (model.PartFlags[p] & kPartNormalsInitialised) != 0;
  }
  // The order here is the order in the question box. An empty list means the car can be saved
  // without asking.
  std::vector<std::string> lost;
  if (interior) lost.push_back("the interior colours");
  if (driver) lost.push_back("the driver colours");
  if (flags) lost.push_back("surface flags other than the first four");
  if (damage) lost.push_back("the damaged shape");
  if (animation) lost.push_back("the animation of the driver");
  if (smoothing) lost.push_back("the smoothing groups and welded normals");
  return lost;
}

// [SECTION] Writing --------------------------------------------------------------------------

// Collects bytes and hands them to the file in chunks.
class Out {
 public:
  explicit Out(File& file) : file_(file), buffer_(kChunk) {}
  // On entry the buffer has room, because it is flushed the moment it fills; each step therefore
  // moves at least one byte and the loop ends. With 65530 bytes used, a 12-byte vector is split: 6
  // bytes complete the chunk, which is written, and 6 start the next.
  void Bytes(const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
      const std::size_t step = std::min(n, kChunk - used_);
      std::memcpy(buffer_.data() + used_, p, step);
      used_ += step;
      p += step;
      n -= step;
      if (used_ == kChunk) Flush();
    }
  }
  void Vector(const Vector3& v) {
    std::uint8_t b[12];
    PutVector(b, v);
    Bytes(b, sizeof b);
  }
  // Goes out in pieces of up to 256 bytes: 600 zeros become 256, 256 and 88. The step subtracts
  // the same minimum that was just written, so n reaches 0 exactly and does not wrap.
  void Zeros(std::uint64_t n) {
    static constexpr std::uint8_t kZeros[256] = {};
    for (; n > 0; n -= std::min<std::uint64_t>(n, sizeof kZeros))
      Bytes(kZeros, static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof kZeros)));
  }
  // Must be called after the last byte: the remainder of the buffer is written only here, not on
  // destruction. The result covers all writes since the start.
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  // Once a write has failed ok_ stays false and later chunks are thrown away. The buffer is
  // emptied even then, so that Bytes finds room and its loop still ends.
  void Flush() {
    if (ok_ && used_ > 0) ok_ = file_.Write(buffer_.data(), used_);
    used_ = 0;
  }
  // Borrowed, not owned: the file must outlive this object, and closing it is left to the caller.
  File& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace

// A place out of range gives an empty string, not a null pointer.
const char* Fce3RoleName(int order) {
  return order >= 0 && order < kFce3RoleCount ? kRoleNames[order] : "";
}

// The match is exact, including the colon and upper case.
int Fce3RoleOf(const std::string& name) {
  for (int r = 0; r < kFce3RoleCount; ++r)
    if (name == kRoleNames[r]) return r;
  return -1;
}

// FCE3 has no signature of its own, so the absence of the FCE4 word is all that can be tested. The
// size comes first so that the word is read only when it is there.
bool MayBeFce3(const std::uint8_t* data, std::size_t size) {
  return size >= kFce3HeaderSize && GetU32(data) != kFceVersion;
}

bool LoadFce3(CarModel& model, Messages& messages, const std::uint8_t* data, std::size_t size) {
  if (size < kFce3HeaderSize) {
    messages.Error(Refusal("The file is shorter than\nan FCE header"));
    return false;
  }
  Fce3Header f;
  ReadHeader(data, f);
  const std::string fault = CheckHeader(f, size);
  if (!fault.empty()) {
    messages.Error(fault);
    return false;
  }
  // From here on the model is being changed, so a later failure leaves it half filled.
  FillCarHeader(f, model.Header);
  // Disagreeing totals only warn. Loading goes on with the sums FillCarHeader made from the parts.
  if (model.Header.VertexCount != f.VertexCount) messages.Error(kVerticesMismatch);
  if (model.Header.TriangleCount != f.TriangleCount) messages.Error(kTrianglesMismatch);
  // Storage is sized by the triangles the parts add up to, the same total from which the slots
  // were numbered.
  if (!AllocateModelStorage(model, messages, model.Header.TriangleCount)) return false;
  const std::string tableFault = ReadTables(f, data + kFce3HeaderSize, model);
  if (!tableFault.empty()) {
    messages.Error(tableFault);
    return false;
  }
  FinishLoad(model);
  return true;
}

bool LoadFce3File(CarModel& model, Messages& messages, File& file) {
  const std::int64_t size = file.Size();
  // A negative size is tested before the cast, which would turn it into a huge number.
  if (size < 0 || static_cast<std::uint64_t>(size) < kFce3HeaderSize) {
    messages.Error(Refusal("The file is shorter than\nan FCE header"));
    return false;
  }
  std::vector<std::uint8_t> bytes(kFce3HeaderSize);
  if (!file.Seek(0, SeekFrom::Start) || !file.Read(bytes.data(), bytes.size())) return false;
  Fce3Header f;
  ReadHeader(bytes.data(), f);
  // Checked against the real file size before the buffer grows. The tables are then known to lie
  // within the file, so the header cannot ask for more memory than the file has bytes.
  const std::string fault = CheckHeader(f, static_cast<std::uint64_t>(size));
  if (!fault.empty()) {
    messages.Error(fault);
    return false;
  }
  // The header's counts bound what is read; anything after the last table is not looked at.
  const std::uint64_t tables = TablesEnd(f);
  // Growing the buffer keeps the header at its front. The file position is still at the end of the
  // header, so the next read continues with the tables without a seek.
  bytes.resize(kFce3HeaderSize + static_cast<std::size_t>(tables));
  if (tables > 0 && !file.Read(bytes.data() + kFce3HeaderSize, static_cast<std::size_t>(tables)))
    return false;
  // The header is parsed and checked again, this time against a size that ends exactly at the last
  // table, which the size check accepts.
  return LoadFce3(model, messages, bytes.data(), bytes.size());
}

bool ConfirmFce3Save(const CarModel& model, Messages& messages) {
  std::array<int, kFce3RoleCount> parts;
  int places = 0;
  std::vector<std::string> misfits;
  if (!MapRoles(model, parts, places, misfits)) {
    std::string text = "An NFS3 car (FCE3) has no place for these parts:\n";
    for (const std::string& name : misfits) text += "  " + name + "\n";
    text += "It takes one part of each of these names:\n";
    for (int r = 0; r < kFce3RoleCount; ++r) text += std::string(r ? " " : "  ") + kRoleNames[r];
    text += "\nThe car was not saved.";
    messages.Error(text);
    return false;
  }
  // Losses are looked at only once every part has a place, since a refused save needs no question.
  const std::vector<std::string> lost = Unholdable(model);
  if (lost.empty()) return true;
  std::string text = "An NFS3 car (FCE3) cannot hold these, and the file will be without them:\n";
  for (const std::string& item : lost) text += "  " + item + "\n";
  text += "Save as FCE3?";
  return messages.Question(text);
}

bool SaveFce3(CarModel& model, Light& light, File& file) {
  std::array<int, kFce3RoleCount> parts;
  int places = 0;
  std::vector<std::string> misfits;
  // The mapping is done again here, so the function does not depend on ConfirmFce3Save having run.
  // This exit comes before the model is mirrored and leaves it unchanged.
  if (!MapRoles(model, parts, places, misfits)) {
    file.Close();
    return false;
  }
  FceHeader& h = model.Header;

  // Turns the model to the file's orientation for the whole of the writing; the second call
  // further down turns it back. A return placed between the two would leave the car mirrored in
  // memory.
  MirrorZ(model);
  Fce3Header f;
  Vector3 low, high;
  std::uint32_t nv = 0, nt = 0;
  // r is the place in the file, p the part of the model that goes there.
  for (int r = 0; r < places; ++r) {
    const int p = parts[r];
    std::strncpy(f.PartNames[r].data(), kRoleNames[r], kNameLength - 1);
    // File ranges are packed without the gaps of the memory slots: parts with 8, 20 and 5 vertices
    // start at 0, 8 and 28. The starts are set before the test for a free place, so an empty part
    // also gets a start in sequence.
    f.PartFirstVertex[r] = static_cast<std::int32_t>(nv);
    f.PartFirstTriangle[r] = static_cast<std::int32_t>(nt);
    if (p < 0) continue;  // a free place before the last one used: an empty part
    const std::size_t slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
    // Face normals depend on the orientation, so they are computed anew after the mirroring and
    // once more after it is undone.
    ComputeFaceNormals(model.Vertices.data() + slot,
                       model.Triangles.data() + h.PartFirstTriangle[p], h.PartTriangleCount[p]);
    const Vector3 o = h.PartPositions[p];
    for (int i = 0; i < h.PartVertexCount[p]; ++i) {
      // Vertices are relative to their part, so the part's position is added before the box around
      // the whole car is widened: z 0.5 in a part at z 1.0 counts as 1.5.
      const Vector3& v = model.Vertices[slot + i];
      const float x = v.x + o.x, y = v.y + o.y, z = v.z + o.z;
      low = {std::min(low.x, x), std::min(low.y, y), std::min(low.z, z)};
      high = {std::max(high.x, x), std::max(high.y, y), std::max(high.z, z)};
    }
    f.PartPositions[r] = o;
    f.PartVertexCount[r] = h.PartVertexCount[p];
    f.PartTriangleCount[r] = h.PartTriangleCount[p];
    nv += static_cast<std::uint32_t>(h.PartVertexCount[p]);
    nt += static_cast<std::uint32_t>(h.PartTriangleCount[p]);
  }
  f.TriangleCount = nt;
  f.VertexCount = nv;
  f.HalfSize = {static_cast<float>((high.x - low.x) / 2.0),
                static_cast<float>((high.y - low.y) / 2.0),
                static_cast<float>((high.z - low.z) / 2.0)};
  // With 100 vertices and 50 triangles the sizes are 1200, 1200, 2800, 3200, 1200 and 1200, which
  // puts the tables at 0, 1200, 2400, 5200, 8400 and 9600. The data below must be written in this
  // same order.
  const std::uint64_t sizes[kTables] = {12ull * nv, 12ull * nv, 56ull * nt,
                                        32ull * nv, 12ull * nv, 12ull * nv};
  std::uint64_t offset = 0;
  for (int t = 0; t < kTables; ++t) {
    f.TableOffsets[t] = static_cast<std::uint32_t>(offset);
    offset += sizes[t];
  }
  f.DummyCount = h.DummyCount;
  f.DummyPositions = h.DummyPositions;
  f.DummyNames = h.DummyNames;
  f.PartCount = static_cast<std::uint32_t>(places);
  f.Arts = TexturePages(h.Word10);
  // The model has a single colour count, so both tables of the file get the same one.
  f.PrimaryCount = f.SecondaryCount = h.ColorCount;
  for (int c = 0; c < kMaxColors; ++c) {
    const HsbtColor& a = h.PrimaryColors[c];
    const HsbtColor& b = h.SecondaryColors[c];
    f.Primary[c] = {a.hue, a.saturation, a.brightness, a.transparency};
    f.Secondary[c] = {b.hue, b.saturation, b.brightness, b.transparency};
  }

  // Header and tables go out through one 64 KiB buffer; after a failed write nothing more is.
  Out out(file);
  std::vector<std::uint8_t> header(kFce3HeaderSize);
  WriteHeader(f, header.data());
  out.Bytes(header.data(), header.size());
  // All vertices go out before the first normal, and within each table the parts follow the order
  // of their places. That is what makes PartFirstVertex right for both tables.
  for (const auto* table : {&model.Vertices, &model.Normals})
    for (int r = 0; r < places; ++r) {
      const int p = parts[r];
      if (p < 0) continue;
      const std::size_t slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
      for (int i = 0; i < h.PartVertexCount[p]; ++i) out.Vector((*table)[slot + i]);
    }
  for (int r = 0; r < places; ++r) {
    const int p = parts[r];
    if (p < 0) continue;
    for (int i = 0; i < h.PartTriangleCount[p]; ++i) {
      // A copy, so that the reduced flags and the turned V reach only the file: flags 0x25 are
      // written as 0x5 and V 0.25 as 0.75, while the model keeps its own.
      Triangle t = model.Triangles[static_cast<std::size_t>(h.PartFirstTriangle[p]) + i];
      t.Flags &= kFce3TriangleFlags;
      for (float& v : t.V) v = FlippedV(v);
      std::uint8_t record[kFceTriangleSize];
      WriteFceTriangle(t, record);
      out.Bytes(record, sizeof record);
    }
  }
  // The three reserved tables are written as one run of zeros, 56 bytes for each vertex.
  out.Zeros(sizes[3] + sizes[4] + sizes[5]);
  // The buffer must be emptied before the file is closed, or the last bytes would be missing.
  const bool ok = out.Finish();
  file.Close();

  // Done whether or not the writing succeeded, so the car in memory is usable after a failure too.
  MirrorZ(model);
  h.VertexCount = 0;
  for (int p = 0; p < model.PartCount(); ++p) {
    h.VertexCount += static_cast<std::uint32_t>(h.PartVertexCount[p]);
    ComputeFaceNormals(model.Vertices.data() + h.PartFirstVertex[p],
                       model.Triangles.data() + h.PartFirstTriangle[p], h.PartTriangleCount[p]);
  }
  h.HalfSize = f.HalfSize;
  light.IntensitiesValid = false;
  return ok;
}

// [SECTION] Held messages --------------------------------------------------------------------

void HeldMessages::Replay() {
  // Boxes are shown in the order they arrived and then forgotten, so a second call shows nothing.
  // Boxes that are not replayed are dropped with the object.
  for (const Box& box : held_) {
    if (box.error)
      target_.Error(box.text);
    else
      target_.Message(box.text);
  }
  held_.clear();
}

// Searching backwards from position 0 tests whether the text starts with the sentence. Only boxes
// still held count, so ask before Replay, which clears them.
bool HeldMessages::HoldsDamageWarning() const {
  for (const Box& box : held_)
    if (box.text.rfind("The file may be damaged!", 0) == 0) return true;
  return false;
}

}  // namespace vornelle
