// The undo store's temporary files: the private folder and the 64 slot files in it.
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

constexpr const char* kUndoFolderPrefix = "vornelle-undo-";

// Makes the private folder on first use; false after the system error box.
bool EnsureFolder(UndoStore& store) {
  if (!store.Folder.empty()) return true;
  errno = 0;
  std::string folder = store.Files.MakePrivateTempDirectory(kUndoFolderPrefix);
  if (folder.empty()) {
    store.Shown.SystemError(errno);
    return false;
  }
  store.Folder = std::move(folder);
  return true;
}

// Writes the slot's file through the safe writer: only this user may read it (0600), and it
// is not flushed to the disk, since it lives no longer than the editor. False after the
// system error box.
bool WriteSlotFile(UndoStore& store, int slot, const std::function<bool(File&)>& write) {
  WriteOptions scratch;
  scratch.durable = false;
  scratch.newMode = 0600;
  return WriteFileSafely(store.Files, store.Shown, UndoFilePath(store, slot), write, scratch);
}

// Opens the slot's file for reading; nullptr after the system error box.
std::unique_ptr<File> OpenSlotFile(UndoStore& store, int slot) {
  errno = 0;
  std::unique_ptr<File> file;
  if (!store.Folder.empty()) file = store.Files.OpenForReading(UndoFilePath(store, slot));
  if (!file)
    store.Shown.SystemError(store.Folder.empty() ? ENOENT : errno, "reading",
                            UndoFilePath(store, slot));
  return file;
}

void DropSlotFile(UndoStore& store, int slot) {
  if (!store.Folder.empty()) store.Files.Delete(UndoFilePath(store, slot));
}

}  // namespace undo_detail

using namespace undo_detail;

std::string UndoFileName(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "vrnl%03ld.tmp", static_cast<long>(slot));
  return name;
}

std::string UndoFilePath(const UndoStore& store, int slot) {
  if (store.Folder.empty()) return {};
  return store.Folder + "/" + UndoFileName(slot);
}

UndoStore::~UndoStore() { RemoveUndoFolder(*this); }

void DeleteUndoFiles(UndoStore& store) {
  if (store.Folder.empty()) return;
  for (int slot = 0; slot < kUndoSlots; ++slot) store.Files.Delete(UndoFilePath(store, slot));
}

void RemoveAbandonedUndoFolders(UndoStore& store) {
  store.Files.RemoveAbandonedTempDirectories(kUndoFolderPrefix);
}

void RemoveUndoFolder(UndoStore& store) {
  if (store.Folder.empty()) return;
  DeleteUndoFiles(store);
  store.Files.RemoveDirectory(store.Folder);
  store.Folder.clear();
}

}  // namespace vornelle
