// Undo and redo within one edit mode: a ring of 64 states of the model.
//
// [SECTION] Edit modes and record sizes
// [SECTION] Hooks to the layers above the model
// [SECTION] UndoStore
// [SECTION] Operations
//
// A history lives while one edit mode is active. What a state holds depends on the mode:
//   Camera/Light  nothing;
//   Parts         a 260-byte record (CurrentPart, PartFlags[64]) and the whole model as an
//                 FCE file in the slot's temporary file; beside the record the store keeps
//                 the smoothing words, current groups and smoothing tables of every part,
//                 because an FCE file of fewer than 260 vertices cannot carry them;
//   Surfaces      the slot's temporary file: a 16900-byte block (mode 2, PartVertexCount,
//                 CurrentGroup, GroupCount, SmoothingGroups), then the triangle records
//                 (56 bytes each), Vertices, DamagedVertices, VertexAnimFlags and Normals of
//                 all slots (the normals, so that an undo gives back the car's look exactly);
//   Dummies       a 1224-byte record: DummyCount, CurrentDummy, DummyPositions, DummyNames;
//   Colors        a 264-byte record: ColorCount, CurrentColor, WorkingColors; beside it the
//                 store keeps the header's four colour tables, which inserting and deleting
//                 presets shift as well.
// All records are little-endian byte images with the offsets given by the constants below.
//
// The ring: the first state of a history lands in slot 1; a snapshot writes slot
// (UndoIndex + 1) AND 63 and clears the slot after it, so at most 63 states (62 undo steps)
// are kept and a snapshot after undo steps drops the redo states.
//
// Temporary files live in a private folder (mode 0700) made for this store under the
// system's temporary directory when the first file is needed, named "vrnl%03ld.tmp" with
// the slot number and written 0600 through the safe writer; the folder holds a lock file
// its editor keeps locked, so the next start removes the folders of editors that were
// killed; the store removes the files and the folder when it is destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/car_model.h"
#include "model/edit_mode.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// [SECTION] Edit modes and record sizes ------------------------------------------------------

constexpr int kUndoSlots = 64;

constexpr std::size_t kPartsUndoRecordSize = 260;     // i32 CurrentPart, u32 PartFlags[64]
constexpr std::size_t kDummiesUndoRecordSize = 1224;  // i32, i32, 48 floats, 16 x 64 chars
constexpr std::size_t kColorsUndoRecordSize = 264;    // i32, i32, 4 x 16 x 4 bytes
constexpr std::size_t kSurfacesUndoBlockSize = 16900;
// The Surfaces file after the block, per triangle: the triangle's record (u32 smoothing word
// and marks, i32 corners[3], face normal, u32 flags, U[3], V[3]); three vertex slots of
// positions, of damaged positions, of animation words and of normals, each array whole.
constexpr std::size_t kSurfacesTriangleBytes = 56;
constexpr std::size_t kSurfacesCornerVectorBytes = 3 * 12;  // three x, y, z floats
constexpr std::size_t kSurfacesCornerWordBytes = 3 * 4;     // three i32 words
constexpr std::size_t kSurfacesUndoBytesPerTriangle =
    kSurfacesTriangleBytes + 3 * kSurfacesCornerVectorBytes + kSurfacesCornerWordBytes;
static_assert(kSurfacesUndoBytesPerTriangle == 176);

// Offsets in the Dummies record (after i32 DummyCount, i32 CurrentDummy) and the Colors
// record (after i32 ColorCount, i32 CurrentColor).
constexpr std::size_t kDummiesRecordPositions = 8;         // 16 x (x, y, z) floats
constexpr std::size_t kDummiesRecordNames = 8 + 16 * 12;  // 16 names of 64 bytes
constexpr std::size_t kColorsRecordTables = 8;             // 4 tables x 16 x 4 bytes
static_assert(kDummiesRecordNames + 16 * 64 == 1224);

// Offsets in the Surfaces block.
constexpr std::size_t kSurfacesBlockMode = 0;             // i32, always 2
constexpr std::size_t kSurfacesBlockVertexCounts = 4;     // i32[64] PartVertexCount
constexpr std::size_t kSurfacesBlockCurrentGroups = 260;  // u16[64]
constexpr std::size_t kSurfacesBlockGroupCounts = 388;    // u16[64]
constexpr std::size_t kSurfacesBlockGroups = 516;         // [64][64] {u16 id, u16 angle}

// Sizes of the record areas allocated when a history begins.
constexpr std::size_t kPartsUndoAreaSize = kUndoSlots * kPartsUndoRecordSize;      // 16640
constexpr std::size_t kDummiesUndoAreaSize = kUndoSlots * kDummiesUndoRecordSize;  // 78336
constexpr std::size_t kColorsUndoAreaSize = kUndoSlots * kColorsUndoRecordSize;    // 16896

// The file name of a slot inside the store's folder: "vrnl000.tmp" .. "vrnl063.tmp".
std::string UndoFileName(int slot);

// [SECTION] Hooks to the layers above the model ----------------------------------------------

// What a restored state brought back, so that the layers above refresh what shows it from the
// model: the store itself formats nothing for the panels.
enum class UndoRestored {
  Parts,     // the whole car from the slot's file: the part list, the current part's boxes
  Surfaces,  // smoothing groups, flags and geometry: the group and flag lists
  Dummies,   // the dummies: their panel and markers
  Colors,    // the colour presets: their panel and the texture's tint
};

// What the store tells the menus and the panels. The window layer fills it; tests record the
// calls. Enabling Undo or Redo means the menu item enabled and the toolbar button set to
// normal; the implementation redraws a button only when its state changes, so the store may
// repeat a state freely.
class UndoHooks {
 public:
  virtual ~UndoHooks() = default;
  virtual void SetUndoEnabled(bool enabled) = 0;  // menu item 1005, button 1203
  virtual void SetRedoEnabled(bool enabled) = 0;  // menu item 1006, button 1204
  // After a successful restore, before Undo and Redo are set.
  virtual void Restored(UndoRestored what) = 0;
};

// Hooks that do nothing, for tools that run the store without panels.
class NoUndoHooks final : public UndoHooks {
 public:
  void SetUndoEnabled(bool) override {}
  void SetRedoEnabled(bool) override {}
  void Restored(UndoRestored) override {}
};

// [SECTION] UndoStore ------------------------------------------------------------------------

// What the smoothing data of one Parts-mode state are; kept in memory beside the record.
struct PartsSmoothingKeep {
  std::vector<std::uint16_t> SmoothingWords;  // one per triangle, in triangle order
  std::vector<std::uint16_t> Marks;           // the editor's marks (selection), the same way
  std::array<std::uint16_t, kMaxParts> CurrentGroup{};
  std::array<std::uint16_t, kMaxParts> GroupCount{};
  std::array<std::array<SmoothingGroupRow, kMaxSmoothingGroups>, kMaxParts> SmoothingGroups{};
};

// The header's four colour tables of one Colors-mode state.
using HeaderColorTables = std::array<std::array<HsbtColor, kMaxColors>, 4>;

// The ring and its storage. Lives as long as the main window; owns its temporary folder.
struct UndoStore {
  UndoStore(FileSystem& files, Messages& messages, UndoHooks& hooks)
      : Files(files), Shown(messages), Hooks(hooks) {}
  ~UndoStore();  // deletes the temporary files and the folder
  UndoStore(const UndoStore&) = delete;
  UndoStore& operator=(const UndoStore&) = delete;

  FileSystem& Files;
  Messages& Shown;
  UndoHooks& Hooks;

  std::array<bool, kUndoSlots> SlotValid{};  // the slot holds a state
  int UndoIndex = 0;                         // slot of the state now shown, 0..63
  int Mode = kModeCameraLight;               // mode of the current history
  bool AreaReady = false;                    // the record area of Mode was allocated

  // Record area of the current mode: 64 records of the mode's size (Parts, Dummies,
  // Colors) or the one 16900-byte block (Surfaces); empty for Camera/Light.
  std::vector<std::uint8_t> RecordArea;
  std::vector<PartsSmoothingKeep> PartsSmoothing;  // Parts: one per slot
  std::vector<HeaderColorTables> HeaderColors;     // Colors: one per slot
  // Surfaces: the arrays after the block as bytes, kept between snapshots so that a snapshot
  // of a large model does not allocate; freed with the record area.
  std::vector<std::uint8_t> Scratch;

  std::string Folder;  // the private folder, "" until the first temporary file is needed
};

// What the operations read and change besides the store.
struct UndoTarget {
  CarModel& model;
  Light& light;           // IntensitiesValid is cleared after a geometry restore
  bool& snapshotPending;  // SnapshotPending of the window layer
};

// [SECTION] Operations -----------------------------------------------------------------------

// Starts the history of `mode`: clears every SlotValid, UndoIndex = 0, disables Undo and
// Redo and allocates the mode's record area (none for Camera/Light). When the allocation
// fails it shows "Not enough memory for Undo storage!" and returns false; snapshots of that
// history then fail with their message.
bool BeginUndoHistory(UndoStore& store, int mode);

// Ends the history: clears every SlotValid, UndoIndex = 0, disables Undo and Redo, frees the
// record area; for the Parts and Surfaces modes also deletes the temporary files. `mode` is
// the mode being left (the store's own is used when they differ, so its files go too).
void EndUndoHistory(UndoStore& store, int mode);

// Records the model's state of the history's mode in slot (UndoIndex + 1) AND 63. `initial`
// is true for the first state of a history (after entering a mode or saving), false after an
// edit. On success: the slot is valid and current, Undo enabled when the slot before it holds
// a state, Redo disabled, the slot after it cleared, SnapshotPending = 0 and, unless
// `initial`, Modified = 1; returns 1. Camera/Light returns 1 and changes nothing.
// On failure (folder or file cannot be made: the system error box; a short write: the file
// shows it) it shows "Not enough memory or disk space for Undo storage!" and returns 0;
// UndoIndex, SnapshotPending, Modified and the model stay as they were. A redo state whose
// file or record the failed attempt overwrote is dropped (its slot cleared, Redo disabled).
// In the Parts mode the model is saved into the file as a save does (normals recomputed,
// Marker "VRNL").
int TakeSnapshot(UndoStore& store, UndoTarget& target, bool initial);

// Brings back the state in slot UndoIndex. Returns 0 without a message when the slot holds no
// state. Any other failure (file missing, short or damaged) shows the system error box where
// the file layer reports one, then "Data couldn't be restored!", returns 0 and leaves the
// model as it was. Parts: the file is read into a fresh model that replaces the current one
// only after a successful load (texture and WorkingColors carried over), then CurrentPart,
// PartFlags and the smoothing data of the slot. Surfaces: the data, then vertex normals from
// the stored face normals, IntensitiesValid = 0. Dummies and Colors: their records. On
// success Hooks.Restored names what came back.
int RestoreSlot(UndoStore& store, UndoTarget& target);

// One step back: UndoIndex moves to the previous slot and RestoreSlot runs. On success Undo
// is enabled when the slot before holds a state, Redo enabled, SnapshotPending = 0, 1. On
// failure UndoIndex returns to the state still shown, the menu states stay, 0.
int UndoStep(UndoStore& store, UndoTarget& target);

// One step forward, the mirror of UndoStep: Redo enabled when the slot after holds a state,
// Undo enabled.
int RedoStep(UndoStore& store, UndoTarget& target);

// Deletes the 64 temporary files, missing ones silently. Nothing when no folder was made.
void DeleteUndoFiles(UndoStore& store);

// At start: removes the undo folders of editors that no longer run (their lock is free),
// with the copies of cars inside; the folders of editors still running stay.
void RemoveAbandonedUndoFolders(UndoStore& store);

// Path of a slot's temporary file; "" while the store has no folder.
std::string UndoFilePath(const UndoStore& store, int slot);

// Deletes the temporary files and removes the folder (the destructor does it too); a later
// file makes a new folder.
void RemoveUndoFolder(UndoStore& store);

}  // namespace vornelle
