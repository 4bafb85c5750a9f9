// The undo store's ring of 64 slots: beginning and ending a history, snapshots and the
// steps back and forward. The slot files are in undo_files.cpp, the records in
// undo_records.cpp.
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

using namespace undo_detail;

namespace {

constexpr const char* kSnapshotFailed = "Not enough memory or disk space for Undo storage!";
constexpr const char* kRestoreFailed = "Data couldn't be restored!";
constexpr const char* kAreaFailed = "Not enough memory for Undo storage!";

// The mask wraps the ring because 64 is a power of two: slot 0 goes back to -1 & 63 = 63, and slot
// 63 goes on to 64 & 63 = 0.
int Previous(int slot) { return (slot - 1) & (kUndoSlots - 1); }
int Next(int slot) { return (slot + 1) & (kUndoSlots - 1); }

}  // namespace

// [SECTION] History, snapshots and steps -----------------------------------------------------

bool BeginUndoHistory(UndoStore& store, int mode) {
  store.SlotValid.fill(false);
  store.UndoIndex = 0;
  store.Hooks.SetUndoEnabled(false);
  store.Hooks.SetRedoEnabled(false);
  // Mode has to be set first, because AllocateArea takes the size of the area from it.
  store.Mode = mode;
  if (!AllocateArea(store)) {
    store.Shown.Error(kAreaFailed);
    return false;
  }
  return true;
}

void EndUndoHistory(UndoStore& store, int mode) {
  store.SlotValid.fill(false);
  store.UndoIndex = 0;
  store.Hooks.SetUndoEnabled(false);
  store.Hooks.SetRedoEnabled(false);
  FreeArea(store);
  // The store's own mode is tested too, so this must run before Mode is reset below.
  if (mode == kModeParts || mode == kModeSurfaces || store.Mode == kModeParts ||
      store.Mode == kModeSurfaces)
    DeleteUndoFiles(store);
  store.Mode = kModeCameraLight;
}

int TakeSnapshot(UndoStore& store, UndoTarget& target, bool initial) {
  CarModel& model = target.model;
  if (store.Mode == kModeCameraLight || !model.ModelLoaded) return 1;
  const int s = Next(store.UndoIndex);

  // A state that already sits in slot s is a redo state; when the attempt below destroys its
  // file it is dropped instead of being left valid and unreadable.
  bool redoLost = false;
  // When the allocation at the start of the history failed, each snapshot tries it again.
  bool ok = store.AreaReady || AllocateArea(store);
  if (ok) {
    switch (store.Mode) {
      case kModeParts:
        ok = SnapshotParts(store, target, s, redoLost);
        break;
      case kModeSurfaces:
        ok = SnapshotSurfaces(store, target, s, redoLost);
        break;
      case kModeDummies:
        // This record and the Colors one are written straight into memory and report no failure,
        // so redoLost stays false for them.
        FillDummiesRecord(model, store.RecordArea.data() + s * kDummiesUndoRecordSize);
        break;
      case kModeColors:
        FillColorsRecord(model, store.RecordArea.data() + s * kColorsUndoRecordSize);
        KeepHeaderColors(model, store.HeaderColors[s]);
        break;
      default:
        return 1;
    }
  }
  if (!ok) {
    // When the attempt failed before it reached the slot's file, redoLost is false and the redo
    // state stays usable.
    if (redoLost && store.SlotValid[s]) {
      store.SlotValid[s] = false;
      store.Hooks.SetRedoEnabled(false);
    }
    store.Shown.Error(kSnapshotFailed);
    return 0;
  }

  store.SlotValid[s] = true;
  store.UndoIndex = s;
  store.Hooks.SetUndoEnabled(store.SlotValid[Previous(s)]);
  store.Hooks.SetRedoEnabled(false);
  // The cleared slot separates the newest state from the oldest. Once the ring is full, a snapshot
  // in slot 0 clears slot 1, so the undo steps end at slot 2; without the gap they would run round
  // from the oldest state to the newest.
  store.SlotValid[Next(s)] = false;
  target.snapshotPending = false;
  if (!initial) model.Modified = true;
  return 1;
}

int RestoreSlot(UndoStore& store, UndoTarget& target) {
  const int u = store.UndoIndex;
  // Tested before the mode is looked at, so stepping past either end of the history returns 0 with
  // no message.
  if (!store.SlotValid[u] || !store.AreaReady) return 0;
  bool ok = true;
  UndoRestored what = UndoRestored::Parts;
  switch (store.Mode) {
    case kModeParts:
      ok = RestoreParts(store, target, u);
      break;
    case kModeSurfaces:
      ok = RestoreSurfaces(store, target, u);
      what = UndoRestored::Surfaces;
      break;
    case kModeDummies:
      ok = RestoreDummies(store, target, u);
      what = UndoRestored::Dummies;
      break;
    case kModeColors:
      ok = RestoreColors(store, target, u);
      what = UndoRestored::Colors;
      break;
    default:
      return 1;
  }
  if (!ok) {
    store.Shown.Error(kRestoreFailed);
    return 0;
  }
  store.Hooks.Restored(what);
  return 1;
}

int UndoStep(UndoStore& store, UndoTarget& target) {
  const int shown = store.UndoIndex;
  // RestoreSlot works on UndoIndex, so the index moves first and is put back when the restore
  // fails.
  store.UndoIndex = Previous(shown);
  if (!RestoreSlot(store, target)) {
    store.UndoIndex = shown;  // the model still shows that state
    return 0;
  }
  store.Hooks.SetUndoEnabled(store.SlotValid[Previous(store.UndoIndex)]);
  // The state just left is still valid in the next slot, so Redo needs no test.
  store.Hooks.SetRedoEnabled(true);
  target.snapshotPending = false;
  return 1;
}

int RedoStep(UndoStore& store, UndoTarget& target) {
  const int shown = store.UndoIndex;
  store.UndoIndex = Next(shown);
  if (!RestoreSlot(store, target)) {
    store.UndoIndex = shown;
    return 0;
  }
  // After the newest state comes the slot its snapshot cleared, which turns Redo off here.
  store.Hooks.SetRedoEnabled(store.SlotValid[Next(store.UndoIndex)]);
  store.Hooks.SetUndoEnabled(true);
  target.snapshotPending = false;
  return 1;
}

}  // namespace vornelle
