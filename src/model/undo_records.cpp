// The undo store's records: what each mode keeps of a state, written and read back.
//
// [SECTION] Record areas
// [SECTION] Parts mode
// [SECTION] Surfaces mode
// [SECTION] Dummies and Colors modes
#include "model/undo.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

#include "model/bytes.h"
#include "model/fce_io.h"
#include "model/undo_internal.h"

namespace vornelle {

namespace undo_detail {

// [SECTION] Record areas ---------------------------------------------------------------------

std::size_t AreaSize(int mode) {
  // Surfaces needs one block instead of 64, because its states live wholly in the slot files and
  // the block is just a buffer for writing and reading them. A mode that keeps nothing gets 0; its
  // allocation still succeeds and leaves an empty area.
  switch (mode) {
    case kModeParts:
      return kPartsUndoAreaSize;
    case kModeSurfaces:
      return kSurfacesUndoBlockSize;
    case kModeDummies:
      return kDummiesUndoAreaSize;
    case kModeColors:
      return kColorsUndoAreaSize;
    default:
      return 0;
  }
}

void FreeArea(UndoStore& store) {
  // Release swaps with an empty vector, so the memory itself is given back and not just the
  // elements. Pointers into RecordArea or Scratch are invalid after this.
  Release(store.RecordArea);
  Release(store.PartsSmoothing);
  Release(store.HeaderColors);
  Release(store.Scratch);
  store.AreaReady = false;
}

// Allocates the record area of store.Mode; false when memory ran out (nothing shown).
bool AllocateArea(UndoStore& store) {
  // The old area goes first, so that the memory of two modes is not held at once and no arrays of
  // another mode remain.
  FreeArea(store);
  try {
    store.RecordArea.assign(AreaSize(store.Mode), 0);
    // TakeSnapshot and the restore functions index these by slot without a test, so they must have
    // their full 64 entries before AreaReady is set.
    if (store.Mode == kModeParts) store.PartsSmoothing.resize(kUndoSlots);
    if (store.Mode == kModeColors) store.HeaderColors.resize(kUndoSlots);
  } catch (const std::bad_alloc&) {
    // The record area may have been allocated before a later resize failed; freeing everything
    // leaves no half-made area behind.
    FreeArea(store);
    return false;
  }
  store.AreaReady = true;
  return true;
}

// [SECTION] Parts mode -----------------------------------------------------------------------

// The record: i32 CurrentPart at 0, u32 PartFlags[64] from 4.
void FillPartsRecord(const CarModel& model, std::uint8_t* record) {
  PutI32(record, model.CurrentPart);
  // The last flag is at 4 + 4 * 63 = 256 and ends at 260, the size of the record.
  for (int p = 0; p < kMaxParts; ++p) PutU32(record + 4 + 4 * p, model.PartFlags[p]);
}

bool KeepPartsSmoothing(const CarModel& model, PartsSmoothingKeep& keep) {
  // Both allocations come before any copying. What follows copies into storage that already
  // exists.
  try {
    keep.SmoothingWords.resize(model.Triangles.size());
    keep.Marks.resize(model.Triangles.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t t = 0; t < model.Triangles.size(); ++t) {
    keep.SmoothingWords[t] = model.Triangles[t].SmoothingWord;
    keep.Marks[t] = model.Triangles[t].Marks;
  }
  keep.CurrentGroup = model.CurrentGroup;
  keep.GroupCount = model.GroupCount;
  keep.SmoothingGroups = model.SmoothingGroups;
  return true;
}

bool SnapshotParts(UndoStore& store, UndoTarget& target, int slot, bool& redoLost) {
  CarModel& model = target.model;
  // The smoothing data is collected in a local first. If memory runs out or the file cannot be
  // written, the data kept for the slot has not been changed.
  PartsSmoothingKeep keep;
  if (!KeepPartsSmoothing(model, keep)) return false;
  if (!EnsureFolder(store)) return false;
  redoLost = true;  // the slot's old file is gone from here on
  if (!WriteSlotFile(store, slot,
                     [&](File& file) { return SaveModel(model, target.light, file); })) {
    // What the failed write may have left is removed. As redoLost is set by now, TakeSnapshot also
    // clears the slot if it held a redo state.
    DropSlotFile(store, slot);
    return false;
  }
  // The record and the smoothing data change once the file is written, so file, record and kept
  // data of a valid slot describe the same state.
  FillPartsRecord(model, store.RecordArea.data() + slot * kPartsUndoRecordSize);
  store.PartsSmoothing[slot] = std::move(keep);
  return true;
}

bool RestoreParts(UndoStore& store, UndoTarget& target, int slot) {
  CarModel& model = target.model;
  // Used by reference and copied from below, not moved, because undo and redo may come back to
  // this slot many times.
  const PartsSmoothingKeep& keep = store.PartsSmoothing[slot];
  const std::uint8_t* record = store.RecordArea.data() + slot * kPartsUndoRecordSize;

  auto file = OpenSlotFile(store, slot);
  if (!file) return false;
  // The slot's model is read into a fresh model so that a damaged file leaves the current
  // one in place.
  CarModel fresh;
  fresh.CurrentPart = model.CurrentPart;
  if (!LoadModel(fresh, target.light, store.Shown, *file, true)) return false;
  // The kept words are matched to triangles by position alone, so another triangle count would
  // give them to the wrong triangles or run past the end. The current model is still whole at this
  // point.
  if (fresh.Triangles.size() != keep.SmoothingWords.size()) return false;

  int currentPart = GetI32(record);
  // With 5 parts the indices 0 to 4 pass. The lower bound of 1 lets index 0 pass for a car without
  // parts.
  if (currentPart >= 0 && currentPart < std::max(fresh.PartCount(), 1))
    fresh.CurrentPart = currentPart;
  for (int p = 0; p < kMaxParts; ++p) fresh.PartFlags[p] = GetU32(record + 4 + 4 * p);
  for (std::size_t t = 0; t < keep.SmoothingWords.size(); ++t) {
    fresh.Triangles[t].SmoothingWord = keep.SmoothingWords[t];
    fresh.Triangles[t].Marks = t < keep.Marks.size() ? keep.Marks[t] : 0;
  }
  for (int p = 0; p < kMaxParts; ++p) {
    std::uint16_t count = keep.GroupCount[p];
    // A count outside 1..64 becomes 1, and a current group at or past the count becomes 0. Count 3
    // with current group 3 gives group 0; count 0 becomes 1, which leaves group 0 as the one
    // choice.
    if (count < 1 || count > kMaxSmoothingGroups) count = 1;
    fresh.GroupCount[p] = count;
    fresh.CurrentGroup[p] = keep.CurrentGroup[p] < count ? keep.CurrentGroup[p] : 0;
    fresh.SmoothingGroups[p] = keep.SmoothingGroups[p];
  }

  // What the file does not carry stays with the editor; the dummies and presets the current
  // ones point at are the same in every state of this mode.
  if (model.CurrentDummy >= 0 && model.CurrentDummy < kMaxDummies)
    fresh.CurrentDummy = model.CurrentDummy;
  if (model.CurrentColor >= 0 && model.CurrentColor < kMaxColors)
    fresh.CurrentColor = model.CurrentColor;
  // The mask keeps the table index within 0..3.
  fresh.CurrentColorTable = model.CurrentColorTable & 3;
  fresh.WorkingColors = model.WorkingColors;
  fresh.Modified = model.Modified;
  fresh.SourceFormat = model.SourceFormat;  // slot files are FCE4 whatever the car came from
  // The texture is moved, not copied, which is possible here because no failure return follows.
  // Moved any earlier, a failed restore would leave the current car without its pixels.
  fresh.TexturePixels = std::move(model.TexturePixels);
  fresh.TextureLoaded = model.TextureLoaded;
  fresh.TextureSide = model.TextureSide;
  // This replaces the whole model. A field of CarModel that neither the slot's file nor the record
  // carries must be copied into `fresh` above, or an undo loses its value.
  model = std::move(fresh);
  // The geometry was replaced, so intensities worked out before no longer belong to it.
  target.light.IntensitiesValid = false;

  return true;
}

// [SECTION] Surfaces mode --------------------------------------------------------------------

void FillSurfacesBlock(const CarModel& model, std::uint8_t* block) {
  // RestoreSurfaces checks this word and refuses a file that does not begin with it.
  PutI32(block + kSurfacesBlockMode, kModeSurfaces);
  for (int p = 0; p < kMaxParts; ++p) {
    PutI32(block + kSurfacesBlockVertexCounts + 4 * p, model.Header.PartVertexCount[p]);
    PutU16(block + kSurfacesBlockCurrentGroups + 2 * p, model.CurrentGroup[p]);
    PutU16(block + kSurfacesBlockGroupCounts + 2 * p, model.GroupCount[p]);
    for (int r = 0; r < kMaxSmoothingGroups; ++r) {
      // Rows are 4 bytes, 64 to a part: part 2, row 3 is at 516 + 4 * (2 * 64 + 3) = 1040. The
      // last row ends at 516 + 4 * 4096 = 16900, the size of the block.
      std::uint8_t* row = block + kSurfacesBlockGroups + 4 * (p * kMaxSmoothingGroups + r);
      PutU16(row, model.SmoothingGroups[p][r].GroupId);
      PutU16(row + 2, model.SmoothingGroups[p][r].AngleLimit);
    }
  }
}

// Word 0 carries the smoothing word in its high half and the editor's marks in its low half
// (the selection goes back with the snapshot; VertexBase does not need to, see below).
void PutSurfaceTriangle(std::uint8_t* b, const Triangle& t) {
  // Smoothing word 3 with marks 1 is stored as 0x00030001. The cast comes before the shift because
  // a 16-bit value would otherwise become an int, and a word of 0x8000 or more would reach its
  // sign bit.
  PutU32(b, static_cast<std::uint32_t>(t.SmoothingWord) << 16 | t.Marks);
  for (int i = 0; i < 3; ++i) PutI32(b + 4 + 4 * i, t.Corners[i]);
  // The fields follow without gaps: corners from 4, normal from 16, flags at 28, U from 32, V from
  // 44, end at 56. GetSurfaceTriangle uses the same offsets, so the two must change together.
  PutVector(b + 16, t.FaceNormal);
  PutU32(b + 28, t.Flags);
  for (int i = 0; i < 3; ++i) PutF32(b + 32 + 4 * i, t.U[i]);
  for (int i = 0; i < 3; ++i) PutF32(b + 44 + 4 * i, t.V[i]);
}

// VertexBase is not taken from the file: the parts do not move in this mode.
void GetSurfaceTriangle(const std::uint8_t* b, Triangle& t) {
  t.SmoothingWord = static_cast<std::uint16_t>(GetU32(b) >> 16);
  t.Marks = static_cast<std::uint16_t>(GetU32(b) & 0xFFFFu);
  for (int i = 0; i < 3; ++i) t.Corners[i] = GetI32(b + 4 + 4 * i);
  t.FaceNormal = GetVector(b + 16);
  t.Flags = GetU32(b + 28);
  for (int i = 0; i < 3; ++i) t.U[i] = GetF32(b + 32 + 4 * i);
  for (int i = 0; i < 3; ++i) t.V[i] = GetF32(b + 44 + 4 * i);
}

// The geometry arrays agree with the triangle total (they always do between operations).
bool GeometryConsistent(const CarModel& model) {
  // The vertex arrays hold one entry per triangle corner: 100 triangles need 300 entries in each.
  // Snapshot and restore copy 3 * nt entries without looking at the array sizes again, so both
  // call this first.
  std::size_t nt = model.Header.TriangleCount;
  return model.Triangles.size() == nt && model.Vertices.size() == 3 * nt &&
         model.DamagedVertices.size() == 3 * nt && model.VertexAnimFlags.size() == 3 * nt &&
         model.Normals.size() == 3 * nt;
}

// The scratch bytes for nt triangles; false when memory ran out.
bool SizeScratch(UndoStore& store, std::size_t nt) {
  try {
    // Shrinking a vector keeps its capacity, so a smaller or equal model reuses the buffer.
    // Pointers into Scratch must be taken after this call, as growing may move it.
    store.Scratch.resize(kSurfacesUndoBytesPerTriangle * nt);
  } catch (const std::bad_alloc&) {
    Release(store.Scratch);
    return false;
  }
  return true;
}

// Arrays of floats and words as little-endian bytes; a plain copy where the machine is
// little-endian itself.
void PutVectors(std::uint8_t* out, const Vector3* v, std::size_t n) {
  // The plain copy needs three floats with no padding between or after them; this stops the build
  // if Vector3 changes. GetVectors relies on the same layout.
  static_assert(sizeof(Vector3) == 12);
  if constexpr (std::endian::native == std::endian::little) {
    // An empty vector may give a null data pointer, which memcpy must not receive even for a
    // length of 0.
    if (n) std::memcpy(out, v, 12 * n);
  } else {
    for (std::size_t i = 0; i < n; ++i) PutVector(out + 12 * i, v[i]);
  }
}

void GetVectors(const std::uint8_t* in, Vector3* v, std::size_t n) {
  // The copy goes by bytes, so `in` may start at any address in the scratch buffer.
  if constexpr (std::endian::native == std::endian::little) {
    if (n) std::memcpy(v, in, 12 * n);
  } else {
    for (std::size_t i = 0; i < n; ++i) v[i] = GetVector(in + 12 * i);
  }
}

void PutWords(std::uint8_t* out, const std::int32_t* w, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n) std::memcpy(out, w, 4 * n);
  } else {
    for (std::size_t i = 0; i < n; ++i) PutI32(out + 4 * i, w[i]);
  }
}

void GetWords(const std::uint8_t* in, std::int32_t* w, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n) std::memcpy(w, in, 4 * n);
  } else {
    for (std::size_t i = 0; i < n; ++i) w[i] = GetI32(in + 4 * i);
  }
}

bool SnapshotSurfaces(UndoStore& store, UndoTarget& target, int slot, bool& redoLost) {
  const CarModel& model = target.model;
  if (!GeometryConsistent(model)) return false;
  const std::size_t nt = model.Header.TriangleCount;
  if (!SizeScratch(store, nt)) return false;
  std::uint8_t* block = store.RecordArea.data();
  // The arrays lie one after another in the scratch buffer. For 10 triangles they start at 0, 560,
  // 920, 1280 and 1400 and end at 1760, which is 176 * 10.
  std::uint8_t* triangles = store.Scratch.data();
  std::uint8_t* vertices = triangles + kSurfacesTriangleBytes * nt;
  std::uint8_t* damaged = vertices + kSurfacesCornerVectorBytes * nt;
  std::uint8_t* anim = damaged + kSurfacesCornerVectorBytes * nt;
  std::uint8_t* normals = anim + kSurfacesCornerWordBytes * nt;
  // The block is shared by all slots and is overwritten by the next snapshot or restore; the
  // slot's state is what goes into the file.
  FillSurfacesBlock(model, block);
  for (std::size_t t = 0; t < nt; ++t) PutSurfaceTriangle(triangles + kSurfacesTriangleBytes * t, model.Triangles[t]);
  PutVectors(vertices, model.Vertices.data(), 3 * nt);
  PutVectors(damaged, model.DamagedVertices.data(), 3 * nt);
  PutWords(anim, model.VertexAnimFlags.data(), 3 * nt);
  PutVectors(normals, model.Normals.data(), 3 * nt);

  // The bytes are complete before the folder or the file is touched, so a failure up to here
  // leaves a redo state in this slot intact.
  if (!EnsureFolder(store)) return false;
  redoLost = true;
  // Each write shows the system error itself when it falls short.
  const bool written = WriteSlotFile(store, slot, [&](File& file) {
    // RestoreSurfaces reads the pieces back in this same order, with nothing in the file to mark
    // where one ends.
    return file.Write(block, kSurfacesUndoBlockSize) && file.Write(triangles, kSurfacesTriangleBytes * nt) &&
           file.Write(vertices, kSurfacesCornerVectorBytes * nt) &&
           file.Write(damaged, kSurfacesCornerVectorBytes * nt) &&
           file.Write(anim, kSurfacesCornerWordBytes * nt) &&
           file.Write(normals, kSurfacesCornerVectorBytes * nt);
  });
  if (!written) {
    DropSlotFile(store, slot);
    return false;
  }
  return true;
}

bool RestoreSurfaces(UndoStore& store, UndoTarget& target, int slot) {
  CarModel& model = target.model;
  // The arrays are restored in place, so the current model must already have the sizes that the
  // copies below assume.
  if (!GeometryConsistent(model)) return false;
  const std::size_t nt = model.Header.TriangleCount;

  auto file = OpenSlotFile(store, slot);
  if (!file) return false;
  // A file of another triangle total cannot belong to this model.
  std::int64_t size = file->Size();
  // For 10 triangles the file must have exactly 16900 + 1760 = 18660 bytes. A negative size skips
  // the test and leaves a short file to the reads below.
  if (size >= 0 && static_cast<std::uint64_t>(size) !=
                       kSurfacesUndoBlockSize + kSurfacesUndoBytesPerTriangle * nt)
    return false;

  std::uint8_t* block = store.RecordArea.data();
  if (!SizeScratch(store, nt)) return false;
  std::uint8_t* triangles = store.Scratch.data();
  std::uint8_t* vertices = triangles + kSurfacesTriangleBytes * nt;
  std::uint8_t* damaged = vertices + kSurfacesCornerVectorBytes * nt;
  std::uint8_t* anim = damaged + kSurfacesCornerVectorBytes * nt;
  std::uint8_t* normals = anim + kSurfacesCornerWordBytes * nt;
  // Each read shows the system error itself when the system reports one.
  bool read = file->Read(block, kSurfacesUndoBlockSize) &&
              GetI32(block + kSurfacesBlockMode) == kModeSurfaces &&
              file->Read(triangles, kSurfacesTriangleBytes * nt) &&
              file->Read(vertices, kSurfacesCornerVectorBytes * nt) &&
              file->Read(damaged, kSurfacesCornerVectorBytes * nt) &&
              file->Read(anim, kSurfacesCornerWordBytes * nt) &&
              file->Read(normals, kSurfacesCornerVectorBytes * nt);
  // Closed before the result is looked at, so a failed read closes the file as well.
  file->Close();
  if (!read) return false;

  // Check everything before the model is touched: vertex counts within the parts' slot
  // ranges, group counts 1..64, every corner inside its part's slots.
  const FceHeader& h = model.Header;
  // The counts are taken out of the block into locals so that they can be checked as a whole
  // before one of them reaches the header.
  std::array<std::int32_t, kMaxParts> vertexCounts{};
  std::array<std::uint16_t, kMaxParts> currentGroups{}, groupCounts{};
  for (int p = 0; p < kMaxParts; ++p) {
    vertexCounts[p] = GetI32(block + kSurfacesBlockVertexCounts + 4 * p);
    currentGroups[p] = GetU16(block + kSurfacesBlockCurrentGroups + 2 * p);
    groupCounts[p] = GetU16(block + kSurfacesBlockGroupCounts + 2 * p);
  }
  ModelArray<Triangle> restored;
  try {
    // Starting from a copy of the current triangles keeps their VertexBase, which
    // GetSurfaceTriangle does not set. This is also the last allocation that can fail, and the
    // model is still unchanged.
    restored = model.Triangles;
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t t = 0; t < nt; ++t) GetSurfaceTriangle(triangles + kSurfacesTriangleBytes * t, restored[t]);
  // Just the parts in use are checked; the entries of the remaining parts are taken over as
  // stored.
  for (int p = 0; p < model.PartCount(); ++p) {
    // Corners are numbered within their part. A part of 12 triangles has 36 slots, so its vertex
    // count may be 0 to 36 and its corners 0 to 35. The product is formed in 64 bits so that a
    // large triangle count cannot overflow it.
    std::int64_t slots = 3 * static_cast<std::int64_t>(h.PartTriangleCount[p]);
    if (vertexCounts[p] < 0 || vertexCounts[p] > slots) return false;
    if (groupCounts[p] < 1 || groupCounts[p] > kMaxSmoothingGroups) return false;
    if (currentGroups[p] >= groupCounts[p]) return false;
    for (int t = h.PartFirstTriangle[p]; t < h.PartFirstTriangle[p] + h.PartTriangleCount[p]; ++t)
      for (std::int32_t c : restored[t].Corners)
        if (c < 0 || c >= slots) return false;
  }

  // The total is not in the file; it is summed from the checked counts of the parts, so the header
  // agrees with itself. From here on nothing returns false, so the model is not left half
  // restored.
  std::int64_t vertexTotal = 0;
  for (int p = 0; p < model.PartCount(); ++p) vertexTotal += vertexCounts[p];
  model.Header.VertexCount = static_cast<std::uint32_t>(vertexTotal);
  for (int p = 0; p < kMaxParts; ++p) {
    model.Header.PartVertexCount[p] = vertexCounts[p];
    model.CurrentGroup[p] = currentGroups[p];
    model.GroupCount[p] = groupCounts[p];
    for (int r = 0; r < kMaxSmoothingGroups; ++r) {
      const std::uint8_t* row = block + kSurfacesBlockGroups + 4 * (p * kMaxSmoothingGroups + r);
      model.SmoothingGroups[p][r] = {GetU16(row), GetU16(row + 2)};
    }
  }
  model.Triangles = std::move(restored);
  // The arrays keep their size of 3 * nt, checked at the start, so these copies need no new
  // memory.
  GetVectors(vertices, model.Vertices.data(), 3 * nt);
  GetVectors(damaged, model.DamagedVertices.data(), 3 * nt);
  GetWords(anim, model.VertexAnimFlags.data(), 3 * nt);
  // The normals come back as they were stored and are not calculated again from the faces.
  GetVectors(normals, model.Normals.data(), 3 * nt);
  target.light.IntensitiesValid = false;
  return true;
}

// [SECTION] Dummies and Colors modes ---------------------------------------------------------

// The record: i32 DummyCount, i32 CurrentDummy, 16 x (x, y, z), 16 names of 64 bytes.
void FillDummiesRecord(const CarModel& model, std::uint8_t* record) {
  PutU32(record, model.Header.DummyCount);
  PutI32(record + 4, model.CurrentDummy);
  // Unused dummies are written too, so a restore also brings back what lies past DummyCount. Dummy
  // 2 has its position at 8 + 24 = 32 and its name at 200 + 128 = 328.
  for (int d = 0; d < kMaxDummies; ++d)
    PutVector(record + kDummiesRecordPositions + 12 * d, model.Header.DummyPositions[d]);
  for (int d = 0; d < kMaxDummies; ++d)
    std::memcpy(record + kDummiesRecordNames + kNameLength * d, model.Header.DummyNames[d].data(), kNameLength);
}

bool RestoreDummies(UndoStore& store, UndoTarget& target, int slot) {
  CarModel& model = target.model;
  const std::uint8_t* record = store.RecordArea.data() + slot * kDummiesUndoRecordSize;
  std::uint32_t count = GetU32(record);
  // Tested before the first write, so a refused record leaves the model as it was. A count of 16
  // is still accepted.
  if (count > kMaxDummies) return false;
  model.Header.DummyCount = count;
  model.CurrentDummy = GetI32(record + 4);
  for (int d = 0; d < kMaxDummies; ++d)
    model.Header.DummyPositions[d] = GetVector(record + kDummiesRecordPositions + 12 * d);
  // Names are copied as whole 64-byte fields, so one without a zero byte survives, and so do bytes
  // after the zero.
  for (int d = 0; d < kMaxDummies; ++d)
    std::memcpy(model.Header.DummyNames[d].data(), record + kDummiesRecordNames + kNameLength * d, kNameLength);
  return true;
}

// The record: i32 ColorCount, i32 CurrentColor, WorkingColors tables 0..3 (16 x 4 bytes each).
void FillColorsRecord(const CarModel& model, std::uint8_t* record) {
  PutU32(record, model.Header.ColorCount);
  PutI32(record + 4, model.CurrentColor);
  // A table takes 64 bytes: colour 2 of table 1 is at 8 + 64 + 8 = 80, and the last one ends at
  // 264. RestoreColors reads with the same offsets.
  for (int t = 0; t < 4; ++t)
    for (int c = 0; c < kMaxColors; ++c)
      std::memcpy(record + kColorsRecordTables + 64 * t + 4 * c, model.WorkingColors[t][c].data(), 4);
}

void KeepHeaderColors(const CarModel& model, HeaderColorTables& tables) {
  // These are the header's own tables, kept apart from the WorkingColors in the record, so both
  // sets come back from one snapshot.
  for (int t = 0; t < 4; ++t) tables[t] = model.Header.ColorTable(t);
}

bool RestoreColors(UndoStore& store, UndoTarget& target, int slot) {
  CarModel& model = target.model;
  const std::uint8_t* record = store.RecordArea.data() + slot * kColorsUndoRecordSize;
  std::uint32_t count = GetU32(record);
  if (count > kMaxColors) return false;
  model.Header.ColorCount = count;
  model.CurrentColor = GetI32(record + 4);
  for (int t = 0; t < 4; ++t)
    for (int c = 0; c < kMaxColors; ++c)
      std::memcpy(model.WorkingColors[t][c].data(), record + kColorsRecordTables + 64 * t + 4 * c, 4);
  // ColorTable gives access to the header's table itself, so the assignment changes the header.
  // TakeSnapshot fills HeaderColors[slot] together with the record, so both belong to the same
  // state.
  for (int t = 0; t < 4; ++t) model.Header.ColorTable(t) = store.HeaderColors[slot][t];
  return true;
}

}  // namespace undo_detail

}  // namespace vornelle
