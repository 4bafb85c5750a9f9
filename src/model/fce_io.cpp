// Loading and saving FCE files.
//
// [SECTION] Messages
// [SECTION] Reading helpers
// [SECTION] Header checks
// [SECTION] LoadModel
// [SECTION] Writing helpers
// [SECTION] SaveModel
// [SECTION] SaveModelFile
#include "model/fce_io.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/bytes.h"
#include "model/fce3_io.h"
#include "model/header_checks.h"
#include "model/text.h"

namespace vornelle {

// [SECTION] Messages -------------------------------------------------------------------------

namespace {

const char kVerticesMismatch[] =
    "The file may be damaged!\n(Invalid number of vertices\nin header part structure)";
const char kTrianglesMismatch[] =
    "The file may be damaged!\n(Invalid number of triangles\nin header part structure)";

// Refusals name the fault in the same two-line form.
std::string Refusal(const char* reason) { return HeaderRefusal(reason); }

constexpr std::size_t kChunk = 1 << 16;  // bytes per read or write of a table

// [SECTION] Reading helpers ------------------------------------------------------------------

// Reads the file front to back, keeping its own position so that what is left can be
// compared with what a table needs.
class Reader {
 public:
  Reader(File& file, std::int64_t size) : file_(file), size_(size) {}

  // Reads n bytes into `scratch` (resized); false on a failed read.
  bool Read(std::vector<std::uint8_t>& scratch, std::size_t n) {
    scratch.resize(n);
    std::size_t done = 0;
    while (done < n) {
      std::size_t step = std::min(kChunk, n - done);
      if (!file_.Read(scratch.data() + done, step)) return false;
      done += step;
    }
    position_ += n;
    return true;
  }
  bool Skip(std::uint64_t n) {
    if (n == 0) return true;
    if (!file_.Seek(static_cast<std::int64_t>(n), SeekFrom::Current)) return false;
    position_ += n;
    return true;
  }
  // False when the file's size is known and fewer than n bytes are left.
  bool Has(std::uint64_t n) const {
    return size_ < 0 || (static_cast<std::uint64_t>(size_) >= position_ &&
                         static_cast<std::uint64_t>(size_) - position_ >= n);
  }

 private:
  File& file_;
  std::int64_t size_;
  std::uint64_t position_ = 0;
};

// Reads a per-vertex table of 12-byte vectors: each part's used vertices to its slot start,
// then skips the vertices no part covers. z is negated on the way in (the memory
// orientation), so the load needs no pass of its own over the arrays for the mirror.
// What the load finds wrong in the tables as it reads them, kept per part so that the first
// fault can be named in the order the checks are made (see GeometryFault).
struct GeometryCheck {
  std::array<bool, kMaxParts> badCorner{};  // a corner outside the part's used vertices
  std::array<bool, kMaxParts> badNumber{};  // a vertex or normal beyond kLargestModelNumber
  bool badUncoveredCorner = false;          // a triangle of no part with a corner outside 3 T
  bool badTexture = false;                  // a U or V beyond kLargestModelNumber
  std::array<float, kMaxParts> radius{};    // ComputePartRadius of each part's positions
};

// Each vector is checked as it is read; with `radius`, the parts' radii are taken too. The
// table is read in chunks that stay in the cache while they are converted, and the checks
// are folded without branches, one verdict per part.
bool ReadVectorTable(Reader& reader, std::vector<std::uint8_t>& scratch, const FceHeader& h,
                     std::uint64_t uncovered, ModelArray<Vector3>& out, GeometryCheck& check,
                     bool radius = false) {
  constexpr std::size_t kVectorsPerChunk = kChunk / 12;
  for (std::uint32_t p = 0; p < h.PartCount; ++p) {
    const std::size_t n = static_cast<std::size_t>(h.PartVertexCount[p]);
    Vector3* v = out.data() + 3 * static_cast<std::size_t>(h.PartFirstTriangle[p]);
    bool sane = true;
    float r = 0.0f;
    for (std::size_t at = 0; at < n; at += kVectorsPerChunk) {
      const std::size_t m = std::min(kVectorsPerChunk, n - at);
      if (!reader.Read(scratch, 12 * m)) return false;
      const std::uint8_t* b = scratch.data();
      Vector3* d = v + at;
      for (std::size_t i = 0; i < m; ++i, b += 12) {
        const float x = GetF32(b), y = GetF32(b + 4), z = -GetF32(b + 8);
        d[i] = {x, y, z};
        const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
        sane &= (ax <= kLargestModelNumber) & (ay <= kLargestModelNumber) &
                (az <= kLargestModelNumber);  // false for not-a-number
        // The radius counts only when every number is sane (a not-a-number refuses the file).
        r = std::max(r, std::max(ax, std::max(ay, az)));
      }
    }
    if (!sane) check.badNumber[p] = true;
    if (radius) check.radius[p] = r;
  }
  return reader.Skip(12 * uncovered);
}

bool ReadWordTable(Reader& reader, std::vector<std::uint8_t>& scratch, const FceHeader& h,
                   std::uint64_t uncovered, ModelArray<std::int32_t>& out) {
  for (std::uint32_t p = 0; p < h.PartCount; ++p) {
    const std::size_t n = static_cast<std::size_t>(h.PartVertexCount[p]);
    if (!reader.Read(scratch, 4 * n)) return false;
    std::int32_t* w = out.data() + 3 * static_cast<std::size_t>(h.PartFirstTriangle[p]);
    for (std::size_t i = 0; i < n; ++i)
      w[i] = static_cast<std::int32_t>(GetU32(scratch.data() + 4 * i));
  }
  return reader.Skip(4 * uncovered);
}

// [SECTION] Header checks --------------------------------------------------------------------

// The conditions every readable header meets; an empty string when it meets them all.
std::string CheckHeader(const FceHeader& h, std::int64_t fileSize) {
  HeaderView view;
  view.parts = h.PartCount;
  view.dummies = h.DummyCount;
  view.triangles = h.TriangleCount;
  view.vertices = h.VertexCount;
  view.colorsFit = h.ColorCount <= static_cast<std::uint32_t>(kMaxColors);
  view.firstTriangle = &h.PartFirstTriangle;
  view.triangleCount = &h.PartTriangleCount;
  view.vertexCount = &h.PartVertexCount;
  view.halfSize = &h.HalfSize;
  view.partPositions = &h.PartPositions;
  view.dummyPositions = &h.DummyPositions;
  if (std::string fault = CheckHeaderCounts(view); !fault.empty()) return fault;
  if (fileSize >= 0 && static_cast<std::uint64_t>(fileSize) <
                           kFceHeaderSize + FceCoreTablesSize(h.VertexCount, h.TriangleCount))
    return Refusal("The file is shorter than\nits header says");
  return CheckHeaderNumbers(view);
}

// The first fault of the tables just read, in the order: for each part its corners, then its
// vertices and normals; the corners of the triangles of no part; the texture coordinates.
// An empty string when all are sound.
std::string GeometryFault(const FceHeader& h, const GeometryCheck& check) {
  for (std::uint32_t p = 0; p < h.PartCount; ++p) {
    if (check.badCorner[p]) return Refusal("Invalid vertex index\nin triangle data");
    if (check.badNumber[p]) return Refusal("Invalid number\nin vertex data");
  }
  if (check.badUncoveredCorner) return Refusal("Invalid vertex index\nin triangle data");
  if (check.badTexture) return Refusal("Invalid number\nin triangle data");
  return {};
}

// [SECTION] LoadModel ------------------------------------------------------------------------

// Reads the smoothing data that follow table 11. False when they are missing or fail a test.
bool ReadSmoothingData(Reader& reader, std::vector<std::uint8_t>& scratch, const FceHeader& read,
                       CarModel& model) {
  const FceHeader& h = model.Header;
  if (!reader.Has(16) || !reader.Read(scratch, 16)) return false;
  if (std::memcmp(scratch.data(), kVrnlMarker.data(), 4) != 0 ||
      GetU32(scratch.data() + 4) != h.VertexCount ||
      GetU32(scratch.data() + 8) != h.TriangleCount || GetU32(scratch.data() + 12) != h.PartCount)
    return false;
  if (h.VertexCount >= kSmoothingCopiesFrom) {
    if (!reader.Has(1024) || !reader.Read(scratch, 1024)) return false;
    const std::array<const std::array<std::int32_t, kMaxParts>*, 4> copies = {
        &read.PartFirstVertex, &read.PartVertexCount, &read.PartFirstTriangle,
        &read.PartTriangleCount};
    for (int k = 0; k < 4; ++k)
      for (std::uint32_t p = 0; p < h.PartCount; ++p)
        if (static_cast<std::int32_t>(GetU32(scratch.data() + 256 * k + 4 * p)) != (*copies[k])[p])
          return false;
    const std::uint64_t filler = 4 * static_cast<std::uint64_t>(h.VertexCount) - 1040;
    if (!reader.Has(filler) || !reader.Skip(filler)) return false;
  } else {
    // Below 260 vertices table 12 has no room for the four part tables: the writer puts the
    // head alone and fills the rest of the table with "VRNL" words (none below 4 vertices).
    // Those words stand in for the copies as the sign that the data are ours and whole.
    const std::size_t filler = h.VertexCount > 4 ? 4 * (h.VertexCount - 4) : 0;
    if (!reader.Has(filler) || !reader.Read(scratch, filler)) return false;
    for (std::size_t at = 0; at < filler; at += 4)
      if (std::memcmp(scratch.data() + at, kVrnlMarker.data(), 4) != 0) return false;
  }
  const std::size_t nt = h.TriangleCount;
  if (!reader.Has(2 * static_cast<std::uint64_t>(nt)) || !reader.Read(scratch, 2 * nt))
    return false;
  for (std::size_t t = 0; t < nt; ++t) model.Triangles[t].SmoothingWord = GetU16(&scratch[2 * t]);
  for (std::uint32_t p = 0; p < h.PartCount; ++p) {
    if (!reader.Has(4) || !reader.Read(scratch, 4)) return false;
    const std::uint16_t flags = GetU16(scratch.data());
    const std::uint16_t rows = GetU16(scratch.data() + 2);
    if (rows == 0 || rows > kMaxSmoothingGroups) return false;
    if (!reader.Has(4u * rows) || !reader.Read(scratch, 4u * rows)) return false;
    model.PartFlags[p] = flags;
    model.GroupCount[p] = rows;
    for (int r = 0; r < rows; ++r)
      model.SmoothingGroups[p][r] = {GetU16(&scratch[4 * r]), GetU16(&scratch[4 * r + 2])};
  }
  return true;
}

void SetDefaultGroups(CarModel& model, int part) {
  model.GroupCount[part] = 1;
  model.SmoothingGroups[part].fill(SmoothingGroupRow{0, 60});
}

// Empties everything a load fills, so a failed load keeps nothing of the old model.
void ResetLoadedState(CarModel& model) {
  model.Header = FceHeader{};
  model.PartRadius.fill(0.0f);
  model.PartFlags.fill(0);
  model.CurrentGroup.fill(0);
  for (int p = 0; p < kMaxParts; ++p) SetDefaultGroups(model, p);
  model.CurrentPart = 0;
  model.CurrentDummy = 0;
  model.CurrentColor = 0;
  model.CurrentColorTable = 0;
}

bool LoadInto(CarModel& model, Messages& messages, File& file) {
  if (!file.Seek(0, SeekFrom::Start)) return false;
  const std::int64_t size = file.Size();
  if (size >= 0 && static_cast<std::uint64_t>(size) < kFceHeaderSize) {
    messages.Error(Refusal("The file is shorter than\nan FCE header"));
    return false;
  }
  Reader reader(file, size);
  std::vector<std::uint8_t> scratch;
  if (!reader.Read(scratch, kFceHeaderSize)) return false;
  FceHeader h;
  ReadFceHeader(scratch.data(), h);
  const std::string fault = CheckHeader(h, size);
  if (!fault.empty()) {
    messages.Error(fault);
    return false;
  }
  std::uint64_t sv = 0, st = 0;
  for (std::uint32_t p = 0; p < h.PartCount; ++p) {
    sv += static_cast<std::uint64_t>(h.PartVertexCount[p]);
    st += static_cast<std::uint64_t>(h.PartTriangleCount[p]);
  }
  if (sv != h.VertexCount) messages.Error(kVerticesMismatch);
  if (st != h.TriangleCount) messages.Error(kTrianglesMismatch);

  if (!AllocateModelStorage(model, messages, h.TriangleCount)) return false;
  model.Header = h;
  const std::uint64_t nv = h.VertexCount, nt = h.TriangleCount, uncovered = nv - sv;

  // Everything a triangle needs is done while it is at hand: the memory orientation, its part's
  // first slot, the checks, and the face normal (the positions are read already).
  GeometryCheck check;
  if (!ReadVectorTable(reader, scratch, h, uncovered, model.Vertices, check, true))  // table 0
    return false;
  if (!ReadVectorTable(reader, scratch, h, uncovered, model.Normals, check)) return false;  // 1
  const bool marker = h.HasVrnlMarker();
  const std::int64_t slots = 3 * static_cast<std::int64_t>(h.TriangleCount);
  std::uint32_t part = 0;
  std::uint64_t partEnd = h.PartCount > 0 ? static_cast<std::uint64_t>(h.PartTriangleCount[0]) : 0;
  for (std::uint64_t t = 0; t < nt; t += kChunk / kFceTriangleSize) {  // table 2
    const std::uint64_t n = std::min<std::uint64_t>(kChunk / kFceTriangleSize, nt - t);
    if (!reader.Read(scratch, static_cast<std::size_t>(n * kFceTriangleSize))) return false;
    const std::uint8_t* b = scratch.data();
    for (std::uint64_t i = 0; i < n; ++i, b += kFceTriangleSize) {
      const std::uint64_t index = t + i;
      // Parts are in order and follow each other from triangle 0 (CheckHeader).
      while (part < h.PartCount && index >= partEnd) {
        ++part;
        if (part < h.PartCount) partEnd += static_cast<std::uint64_t>(h.PartTriangleCount[part]);
      }
      // The record as ReadFceTriangle reads it, with corners 1 and 2 (and their U and V)
      // exchanged for the memory orientation, as for z above.
      Triangle& tr = model.Triangles[index];
      tr.VertexBase = 0;
      tr.SmoothingWord = marker ? static_cast<std::uint16_t>(GetU32(b) >> 16) : 0;
      const std::int32_t c0 = static_cast<std::int32_t>(GetU32(b + 4));
      const std::int32_t c1 = static_cast<std::int32_t>(GetU32(b + 12));
      const std::int32_t c2 = static_cast<std::int32_t>(GetU32(b + 8));
      tr.Corners = {c0, c1, c2};
      tr.FaceNormal = GetVector(b + 16);
      tr.Flags = GetU32(b + 28);
      const float u0 = GetF32(b + 32), u1 = GetF32(b + 40), u2 = GetF32(b + 36);
      const float v0 = GetF32(b + 44), v1 = GetF32(b + 52), v2 = GetF32(b + 48);
      tr.U = {u0, u1, u2};
      tr.V = {v0, v1, v2};
      const bool texture =
          (std::fabs(u0) <= kLargestModelNumber) & (std::fabs(u1) <= kLargestModelNumber) &
          (std::fabs(u2) <= kLargestModelNumber) & (std::fabs(v0) <= kLargestModelNumber) &
          (std::fabs(v1) <= kLargestModelNumber) &
          (std::fabs(v2) <= kLargestModelNumber);  // false for not-a-number
      check.badTexture |= !texture;
      if (part < h.PartCount) {
        // 0 <= c < the part's used vertices, in one unsigned comparison: a negative corner
        // becomes a large number, and the limit is never negative (CheckHeader).
        const auto limit = static_cast<std::uint32_t>(h.PartVertexCount[part]);
        if (!((static_cast<std::uint32_t>(c0) < limit) & (static_cast<std::uint32_t>(c1) < limit) &
              (static_cast<std::uint32_t>(c2) < limit))) {
          check.badCorner[part] = true;
          continue;
        }
        const std::size_t first = 3 * static_cast<std::size_t>(h.PartFirstTriangle[part]);
        tr.VertexBase = static_cast<std::uint32_t>(first);
        const Vector3* vertices = model.Vertices.data() + first;
        tr.FaceNormal = FaceNormalOf(vertices[c0], vertices[c1], vertices[c2]);
      } else {
        for (std::int32_t c : tr.Corners)
          if (c < 0 || c >= slots) check.badUncoveredCorner = true;
      }
    }
  }
  if (!reader.Skip(80 * nv)) return false;  // tables 3 to 7
  if (!ReadVectorTable(reader, scratch, h, uncovered, model.DamagedVertices, check)) return false;
  if (!ReadVectorTable(reader, scratch, h, uncovered, model.DamagedNormals, check)) return false;
  if (!reader.Skip(4 * nv)) return false;  // table 10
  if (!ReadWordTable(reader, scratch, h, uncovered, model.VertexAnimFlags)) return false;

  const std::string geometryFault = GeometryFault(h, check);
  if (!geometryFault.empty()) {
    messages.Error(geometryFault);
    return false;
  }

  for (int p = 0; p < kMaxParts; ++p) SetDefaultGroups(model, p);
  model.PartFlags.fill(0);
  if (model.Header.HasVrnlMarker() && !ReadSmoothingData(reader, scratch, h, model)) {
    model.Header.Marker = {0, 0, 0, 0};
    model.SmoothingDataRejected = true;
    for (int p = 0; p < kMaxParts; ++p) SetDefaultGroups(model, p);
    model.PartFlags.fill(0);
  }
  file.Close();

  FceHeader& m = model.Header;
  const bool smoothing = m.HasVrnlMarker();
  const int parts = model.PartCount();
  for (int p = 0; p < parts; ++p) m.PartFirstVertex[p] = 3 * m.PartFirstTriangle[p];
  MirrorHeaderZ(m);          // the tables were mirrored as they were read
  if (!smoothing && marker)  // smoothing data announced but not sound: read words dropped
    for (Triangle& t : model.Triangles) t.SmoothingWord = 0;
  for (int p = 0; p < kMaxParts; ++p) {
    model.PartRadius[p] = 0.0f;
    if (p >= parts) model.PartFlags[p] = 0;
  }
  for (int p = 0; p < parts; ++p) {
    model.PartRadius[p] = check.radius[p];
    if (!smoothing) {
      model.PartFlags[p] = InitialPartFlags(NameText(m.PartNames[p]));
    }
    // Freshly read vertices are in part coordinates whatever the stored flags say.
    model.PartFlags[p] &= ~(kPartCurrent | kPartInCarCoordinates);
  }
  if (model.CurrentPart < 0 || model.CurrentPart >= parts) model.CurrentPart = 0;
  model.PartFlags[model.CurrentPart] |= kPartCurrent;
  model.CurrentDummy = 0;
  model.CurrentColor = 0;
  model.CurrentColorTable = 0;
  model.CurrentGroup.fill(0);
  model.ModelLoaded = true;
  return true;
}

// A file without the FCE4 version word is read both ways. The reading that takes it without
// a "may be damaged" box wins, FCE4 first, so every file that FCE4 reads cleanly reads as it
// always has, and an FCE3 file whose header totals FCE4 takes for a damaged car opens as the
// FCE3 car it is. When neither reading is clean, FCE4 wins whenever it reads the file at all.
// Only the boxes of the reading that decides are shown.
bool LoadAnyFormat(CarModel& model, Messages& messages, File& file, bool keepTexture) {
  std::uint8_t first[kFce3HeaderSize];
  const std::int64_t size = file.Size();
  const bool maybeFce3 = size >= static_cast<std::int64_t>(kFce3HeaderSize) &&
                         file.Seek(0, SeekFrom::Start) && file.Read(first, sizeof first) &&
                         MayBeFce3(first, sizeof first);
  if (!maybeFce3) {
    model.SourceFormat = FceFormat::Fce4;
    return LoadInto(model, messages, file);
  }
  const int currentPart = model.CurrentPart;
  const auto reset = [&] {
    ReleaseModelStorage(model, keepTexture);
    ResetLoadedState(model);
    model.SmoothingDataRejected = false;
    model.CurrentPart = currentPart;
  };
  HeldMessages held(messages);
  const bool fce4 = LoadInto(model, held, file);
  if (fce4 && !held.HoldsDamageWarning()) {
    held.Replay();
    model.SourceFormat = FceFormat::Fce4;
    return true;
  }
  reset();
  HeldMessages held3(messages);
  const bool fce3 = LoadFce3File(model, held3, file);
  if (!fce4 || (fce3 && !held3.HoldsDamageWarning())) {
    held3.Replay();
    return fce3;
  }
  // Both readings warn: FCE4 reads the file again, as it always did.
  reset();
  HeldMessages again(messages);
  if (!LoadInto(model, again, file)) {  // cannot differ from the first time, but a file may change
    again.Replay();
    return false;
  }
  again.Replay();
  model.SourceFormat = FceFormat::Fce4;
  return true;
}

// [SECTION] Writing helpers ------------------------------------------------------------------

// Collects bytes in a buffer that stays in the cache and hands them to the file in chunks;
// after the first failed write nothing more is written. Tables are written in runs of whole
// records straight into the buffer (Records), not element by element.
class Sink {
 public:
  explicit Sink(File& file) : file_(file), buffer_(kChunk) {}
  void Bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
      const std::size_t step = std::min(n, kChunk - used_);
      std::memcpy(buffer_.data() + used_, p, step);
      used_ += step;
      p += step;
      n -= step;
      if (used_ == kChunk) Flush();
    }
  }
  // Writes `count` records of `size` bytes (size at most kChunk): write(out, first, n) fills
  // the n records from record `first` on at out, as many at a time as the buffer has room for.
  template <typename F>
  void Records(std::size_t count, std::size_t size, F&& write) {
    std::size_t first = 0;
    while (first < count) {
      if (kChunk - used_ < size) Flush();
      const std::size_t n = std::min(count - first, (kChunk - used_) / size);
      write(buffer_.data() + used_, first, n);
      used_ += n * size;
      first += n;
      if (used_ == kChunk) Flush();
    }
  }
  // n bytes of the repeated 4-byte `pattern` (n a multiple of 4).
  void Repeat(std::uint64_t n, const std::array<std::uint8_t, 4>& pattern) {
    Records(static_cast<std::size_t>(n / 4), 4, [&](std::uint8_t* out, std::size_t, std::size_t m) {
      for (std::size_t i = 0; i < m; ++i) std::memcpy(out + 4 * i, pattern.data(), 4);
    });
  }
  void Zeros(std::uint64_t n) {
    while (n > 0) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, kChunk - used_));
      std::memset(buffer_.data() + used_, 0, step);
      used_ += step;
      n -= step;
      if (used_ == kChunk) Flush();
    }
  }
  void U16(std::uint16_t v) {
    std::uint8_t b[2];
    PutU16(b, v);
    Bytes(b, 2);
  }
  void U32(std::uint32_t v) {
    std::uint8_t b[4];
    PutU32(b, v);
    Bytes(b, 4);
  }
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    if (ok_ && used_ > 0) ok_ = file_.Write(buffer_.data(), used_);
    used_ = 0;
  }
  File& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

// Vectors in the file's orientation: z negated (its sign bit flipped, as negation does).
void PutMirroredVectors(std::uint8_t* out, const Vector3* v, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, out += 12) {
    PutF32(out, v[i].x);
    PutF32(out + 4, v[i].y);
    PutF32(out + 8, -v[i].z);
  }
}

// Writes a per-vertex table in the file's orientation (z negated), each part's used vertices.
void WriteVectorTable(Sink& sink, const CarModel& model, const ModelArray<Vector3>& table) {
  const FceHeader& h = model.Header;
  for (int p = 0; p < model.PartCount(); ++p) {
    const Vector3* v = table.data() + 3 * static_cast<std::size_t>(h.PartFirstTriangle[p]);
    sink.Records(static_cast<std::size_t>(h.PartVertexCount[p]), 12,
                 [v](std::uint8_t* out, std::size_t first, std::size_t n) {
                   PutMirroredVectors(out, v + first, n);
                 });
  }
}

// The file records of in-memory triangles: corners 1 and 2 (with their U and V) exchanged, as
// the whole model would be after MirrorZ, and the face normals `faces` of the file's
// orientation; word 0 is 0.
void PutMirroredTriangles(std::uint8_t* b, const Triangle* t, const Vector3* faces, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, b += kFceTriangleSize) {
    const Triangle& r = t[i];
    PutU32(b, 0);
    PutI32(b + 4, r.Corners[0]);
    PutI32(b + 8, r.Corners[2]);
    PutI32(b + 12, r.Corners[1]);
    PutVector(b + 16, faces[i]);
    PutU32(b + 28, r.Flags);
    PutF32(b + 32, r.U[0]);
    PutF32(b + 36, r.U[2]);
    PutF32(b + 40, r.U[1]);
    PutF32(b + 44, r.V[0]);
    PutF32(b + 48, r.V[2]);
    PutF32(b + 52, r.V[1]);
  }
}

// Two doubles handled as one: the divisions of a normal go two at a time (each lane divides
// exactly as a plain division does).
using DoublePair = double __attribute__((vector_size(16)));

// The unnormalised normal of FaceNormalOf, computed the same way.
struct Cross {
  double x, y, z;
};
inline Cross CrossOf(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  const double ax = static_cast<double>(p1.x) - p0.x, ay = static_cast<double>(p1.y) - p0.y,
               az = static_cast<double>(p1.z) - p0.z;
  const double bx = static_cast<double>(p2.x) - p0.x, by = static_cast<double>(p2.y) - p0.y,
               bz = static_cast<double>(p2.z) - p0.z;
  return {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
}
inline bool UsableLength(double length) { return length > 0.0 && std::isfinite(length); }
// Both square roots at once where the processor has a paired one (correctly rounded, as
// std::sqrt is).
inline DoublePair SquareRoots(double a, double b) {
#if defined(__SSE2__)
  const __m128d r = _mm_sqrt_pd(_mm_set_pd(b, a));
  DoublePair out;
  std::memcpy(&out, &r, sizeof out);
  return out;
#else
  return DoublePair{std::sqrt(a), std::sqrt(b)};
#endif
}

// The two face normal computations of a save for one part, in one pass over its triangles,
// each result bit for bit what its own function stores:
//   fileFaces[i]           ComputeMirroredFaceNormals of `damaged` (the file's face normals);
//   triangles' FaceNormal  ComputeFaceNormals of `vertices`.
// The vertex normals are not computed: a save writes those the model holds.
void ComputeSaveFaceNormals(const Vector3* vertices, const Vector3* damaged, Triangle* triangles,
                            Vector3* fileFaces, int triangleCount) {
  for (int i = 0; i < triangleCount; ++i) {
    Triangle& t = triangles[i];
    const std::int32_t c0 = t.Corners[0], c1 = t.Corners[1], c2 = t.Corners[2];
    const Cross n = CrossOf(vertices[c0], vertices[c1], vertices[c2]);
    const Vector3& d0 = damaged[c0];
    const Vector3& d1 = damaged[c2];
    const Vector3& d2 = damaged[c1];
    const Cross m = CrossOf({d0.x, d0.y, -d0.z}, {d1.x, d1.y, -d1.z}, {d2.x, d2.y, -d2.z});
    const DoublePair lengths =
        SquareRoots(n.x * n.x + n.y * n.y + n.z * n.z, m.x * m.x + m.y * m.y + m.z * m.z);
    const double ln = lengths[0], lm = lengths[1];
    const DoublePair q0 = DoublePair{n.x, n.y} / DoublePair{ln, ln};
    const DoublePair q1 = DoublePair{n.z, m.x} / DoublePair{ln, lm};
    const DoublePair q2 = DoublePair{m.y, m.z} / DoublePair{lm, lm};
    // A triangle without area gets the zero vector.
    t.FaceNormal = UsableLength(ln) ? Vector3{static_cast<float>(q0[0]), static_cast<float>(q0[1]),
                                              static_cast<float>(q1[0])}
                                    : Vector3{};
    fileFaces[i] = UsableLength(lm) ? Vector3{static_cast<float>(q1[1]), static_cast<float>(q2[0]),
                                              static_cast<float>(q2[1])}
                                    : Vector3{};
  }
}

// Bytes of table 12 (the smoothing head and its filler) and of table 13 (smoothing words, part
// records and zero words up to 10 NT bytes) as SaveModel writes them.
std::uint64_t SmoothingTablesSize(const CarModel& model, std::uint32_t nv, std::uint32_t nt) {
  const bool copies = nv >= kSmoothingCopiesFrom;
  const std::uint64_t head = 16 + (copies ? 1024 : 0);
  const std::int64_t fillerWords = static_cast<std::int64_t>(nv) -
                                   (copies ? static_cast<std::int64_t>(kSmoothingCopiesFrom) : 4);
  std::uint64_t records = 0;
  for (int p = 0; p < model.PartCount(); ++p)
    records +=
        4 + 4 * static_cast<std::uint64_t>(std::min<int>(model.GroupCount[p], kMaxSmoothingGroups));
  const std::uint64_t zeroWords = 10 * static_cast<std::uint64_t>(nt) > records
                                      ? (10 * static_cast<std::uint64_t>(nt) - records + 3) / 4
                                      : 0;
  return head + 4 * static_cast<std::uint64_t>(std::max<std::int64_t>(fillerWords, 0)) +
         2 * static_cast<std::uint64_t>(nt) + records + 4 * zeroWords;
}

}  // namespace

std::uint64_t FceCoreTablesSize(std::uint64_t vertexCount, std::uint64_t triangleCount) {
  return 136 * vertexCount + 56 * triangleCount;
}

bool LoadModel(CarModel& model, Light& light, Messages& messages, File& file, bool keepTexture) {
  ReleaseModelStorage(model, keepTexture);
  model.ModelLoaded = false;
  model.SmoothingDataRejected = false;
  bool loaded = false;
  try {
    loaded = LoadAnyFormat(model, messages, file, keepTexture);
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
  }
  file.Close();
  if (!loaded) {
    ReleaseModelStorage(model, false);
    ResetLoadedState(model);
  }
  light.IntensitiesValid = false;
  return loaded;
}

// [SECTION] SaveModel ------------------------------------------------------------------------

bool SaveModel(CarModel& model, Light& light, File& file) {
  FceHeader& h = model.Header;
  const int parts = model.PartCount();
  const std::uint32_t nt = h.TriangleCount;
  assert(model.Triangles.size() >= nt && model.TriangleCapacity >= nt);

  // Everything is written in the file's orientation on the way out; the model stays in its
  // own. The face normals of both orientations are computed before anything is written, in
  // one pass per part: the file's into `fileFaces`, the memory ones into the triangles. The
  // vertex normals, of the car and of its damaged shape, are written as the model holds them:
  // they are the car's look in the game, authored by whoever made it, and only the editing
  // operations that change a part's shape compute them anew.
  std::uint32_t compact = 0;
  for (int p = 0; p < parts; ++p) compact += static_cast<std::uint32_t>(h.PartVertexCount[p]);
  const std::uint32_t nv = compact;
  std::vector<Vector3> fileFaces(nt);
  Vector3 low, high;
  compact = 0;
  for (int p = 0; p < parts; ++p) {
    const std::size_t slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
    const std::size_t first = static_cast<std::size_t>(h.PartFirstTriangle[p]);
    ComputeSaveFaceNormals(model.Vertices.data() + slot, model.DamagedVertices.data() + slot,
                           model.Triangles.data() + first, fileFaces.data() + first,
                           h.PartTriangleCount[p]);
    // The box of the car coordinates in the file's orientation, taken without moving the
    // vertices back and forth.
    const Vector3 o = h.PartPositions[p];
    for (int i = 0; i < h.PartVertexCount[p]; ++i) {
      const Vector3& v = model.Vertices[slot + static_cast<std::size_t>(i)];
      const float x = v.x + o.x, y = v.y + o.y, z = -v.z + -o.z;
      low = {std::min(low.x, x), std::min(low.y, y), std::min(low.z, z)};
      high = {std::max(high.x, x), std::max(high.y, y), std::max(high.z, z)};
    }
    h.PartFirstVertex[p] = static_cast<std::int32_t>(compact);
    compact += static_cast<std::uint32_t>(h.PartVertexCount[p]);
  }
  h.VertexCount = nv;
  h.HalfSize = {static_cast<float>((high.x - low.x) / 2.0),
                static_cast<float>((high.y - low.y) / 2.0),
                static_cast<float>((high.z - low.z) / 2.0)};
  h.Version = kFceVersion;
  h.Marker = kVrnlMarker;
  const std::uint32_t sizes[14] = {12 * nv, 12 * nv, 56 * nt, 32 * nv, 12 * nv, 12 * nv, 12 * nv,
                                   12 * nv, 12 * nv, 12 * nv, 4 * nv,  4 * nv,  4 * nv,  12 * nt};
  std::uint32_t offset = 0;
  for (int t = 0; t < 14; ++t) {
    h.TableOffsets[t] = offset;
    offset += sizes[t];
  }

  // The file's size is known before the first byte: a file in memory takes it at once.
  file.Reserve(kFceHeaderSize + FceCoreTablesSize(nv, nt) + SmoothingTablesSize(model, nv, nt));
  Sink sink(file);
  std::vector<std::uint8_t> header(kFceHeaderSize);
  MirrorHeaderZ(h);
  WriteFceHeader(h, header.data());
  MirrorHeaderZ(h);
  sink.Bytes(header.data(), header.size());
  WriteVectorTable(sink, model, model.Vertices);  // table 0
  WriteVectorTable(sink, model, model.Normals);   // table 1
  sink.Records(nt, kFceTriangleSize,              // table 2
               [&](std::uint8_t* out, std::size_t first, std::size_t n) {
                 PutMirroredTriangles(out, model.Triangles.data() + first, fileFaces.data() + first,
                                      n);
               });
  sink.Zeros(56 * static_cast<std::uint64_t>(nv));       // tables 3 to 5
  WriteVectorTable(sink, model, model.Vertices);         // 6
  WriteVectorTable(sink, model, model.Normals);          // 7
  WriteVectorTable(sink, model, model.DamagedVertices);  // 8
  WriteVectorTable(sink, model, model.DamagedNormals);   // 9
  sink.Zeros(4 * static_cast<std::uint64_t>(nv));        // 10
  for (int p = 0; p < parts; ++p) {                      // 11
    const std::int32_t* w =
        model.VertexAnimFlags.data() + 3 * static_cast<std::size_t>(h.PartFirstTriangle[p]);
    sink.Records(static_cast<std::size_t>(h.PartVertexCount[p]), 4,
                 [w](std::uint8_t* out, std::size_t first, std::size_t n) {
                   for (std::size_t i = 0; i < n; ++i) PutI32(out + 4 * i, w[first + i]);
                 });
  }
  // Table 12: the smoothing head; the four part tables only when they fit into 4 NV bytes.
  sink.Bytes(kVrnlMarker.data(), 4);
  sink.U32(nv);
  sink.U32(nt);
  sink.U32(h.PartCount);
  std::int64_t fillerWords = static_cast<std::int64_t>(nv) - 4;
  if (nv >= kSmoothingCopiesFrom) {
    sink.Bytes(header.data() + 0x420, 1024);
    fillerWords = static_cast<std::int64_t>(nv) - static_cast<std::int64_t>(kSmoothingCopiesFrom);
  }
  if (fillerWords > 0)
    sink.Repeat(
        4 * static_cast<std::uint64_t>(fillerWords),
        {static_cast<std::uint8_t>(kVrnlMarker[0]), static_cast<std::uint8_t>(kVrnlMarker[1]),
         static_cast<std::uint8_t>(kVrnlMarker[2]), static_cast<std::uint8_t>(kVrnlMarker[3])});
  // Table 13: smoothing words, one record per part, zero words up to 10 NT bytes.
  sink.Records(nt, 2, [&](std::uint8_t* out, std::size_t first, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      PutU16(out + 2 * i, model.Triangles[first + i].SmoothingWord);
  });
  std::uint64_t written = 0;
  for (int p = 0; p < parts; ++p) {
    const int rows = std::min<int>(model.GroupCount[p], kMaxSmoothingGroups);
    sink.U16(static_cast<std::uint16_t>(model.PartFlags[p] & ~kPartEditorMarks));
    sink.U16(static_cast<std::uint16_t>(rows));
    for (int r = 0; r < rows; ++r) {
      sink.U16(model.SmoothingGroups[p][r].GroupId);
      sink.U16(model.SmoothingGroups[p][r].AngleLimit);
    }
    written += 4 + 4 * static_cast<std::uint64_t>(rows);
  }
  if (written < 10 * static_cast<std::uint64_t>(nt))
    sink.Zeros(4 * ((10 * static_cast<std::uint64_t>(nt) - written + 3) / 4));
  const bool ok = sink.Finish();
  file.Close();

  for (int p = 0; p < parts; ++p) h.PartFirstVertex[p] = 3 * h.PartFirstTriangle[p];
  light.IntensitiesValid = false;
  return ok;
}

// [SECTION] SaveModelFile --------------------------------------------------------------------

bool SaveModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                   const std::string& path) {
  return SaveModelFile(model, light, files, messages, path, model.SourceFormat);
}

bool SaveModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                   const std::string& path, FceFormat format) {
  if (format == FceFormat::Fce3 && !ConfirmFce3Save(model, messages)) return false;
  return WriteModelFile(model, light, files, messages, path, format);
}

bool WriteModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                    const std::string& path, FceFormat format) {
  const bool saved = WriteFileSafely(files, messages, path, [&](File& file) {
    return format == FceFormat::Fce3 ? SaveFce3(model, light, file) : SaveModel(model, light, file);
  });
  if (saved) model.SourceFormat = format;
  return saved;
}

}  // namespace vornelle
