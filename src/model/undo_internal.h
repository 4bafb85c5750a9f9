// What the undo store's three files share inside the model: the slot files and the records
// of each mode. Not for use outside src/model.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "model/undo.h"

namespace vornelle::undo_detail {

template <typename T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

// [SECTION] Slot files (undo_files.cpp)

// Makes the private folder on first use; false after the system error box.
bool EnsureFolder(UndoStore& store);
// Writes the slot's file through the safe writer (0600, not flushed). False after the box.
bool WriteSlotFile(UndoStore& store, int slot, const std::function<bool(File&)>& write);
// Opens the slot's file for reading; nullptr after the system error box.
std::unique_ptr<File> OpenSlotFile(UndoStore& store, int slot);
void DropSlotFile(UndoStore& store, int slot);

// [SECTION] Records (undo_records.cpp)

void FreeArea(UndoStore& store);
// Allocates the record area of store.Mode; false when memory ran out (nothing shown).
bool AllocateArea(UndoStore& store);
bool SnapshotParts(UndoStore& store, UndoTarget& target, int slot, bool& redoLost);
bool RestoreParts(UndoStore& store, UndoTarget& target, int slot);
bool SnapshotSurfaces(UndoStore& store, UndoTarget& target, int slot, bool& redoLost);
bool RestoreSurfaces(UndoStore& store, UndoTarget& target, int slot);
void FillDummiesRecord(const CarModel& model, std::uint8_t* record);
bool RestoreDummies(UndoStore& store, UndoTarget& target, int slot);
void FillColorsRecord(const CarModel& model, std::uint8_t* record);
void KeepHeaderColors(const CarModel& model, HeaderColorTables& tables);
bool RestoreColors(UndoStore& store, UndoTarget& target, int slot);

}  // namespace vornelle::undo_detail
