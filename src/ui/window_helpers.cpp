// Small steps the window's command files share.
#include "ui/window_helpers.h"

#include <algorithm>
#include <vector>

#include "ui/window_host.h"
#include "view3d/view.h"

namespace vornelle {

UndoTarget Target(Editor& e) { return UndoTarget{e.model, e.light, e.editing.SnapshotPending}; }

void ShowStatus(Editor& e, const std::string& text) {
  if (e.host) e.host->ShowStatus(text);
}

void SetTitle(Editor& e, const std::string& title) {
  e.WindowTitle = title;
  if (e.host) e.host->SetTitle(title);
}

// The undo snapshot after a message that left SnapshotPending set. While the driver test
// runs, the current part's vertices swing about their resting places (kept in
// DriverMovementBackup); the state is recorded with the part at rest, so that no undo or redo
// ever makes a swung pose the part's real shape.
void SnapshotIfPending(Editor& e) {
  if (!e.editing.SnapshotPending || !e.model.ModelLoaded) return;
  UndoTarget target = Target(e);
  CarModel& m = e.model;
  const int p = m.CurrentPart;
  std::vector<Vector3>& rest = e.view.DriverMovementBackup;
  std::size_t first = 0, n = 0;
  if ((e.view.AnimationFlags & kDriverMovement) && p >= 0 && p < m.PartCount()) {
    first = static_cast<std::size_t>(std::max(m.Header.PartFirstVertex[p], 0));
    n = std::min(rest.size(), static_cast<std::size_t>(std::max(m.Header.PartVertexCount[p], 0)));
    if (first > m.Vertices.size() || n > m.Vertices.size() - first) n = 0;
  }
  const auto at = m.Vertices.begin() + static_cast<std::ptrdiff_t>(first);
  std::swap_ranges(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n), at);
  TakeSnapshot(e.undo, target, false);
  std::swap_ranges(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n), at);
}

// Ends the mode's history and begins it again with its first state (after a save).
void RestartUndoHistory(Editor& e) {
  EndUndoHistory(e.undo, e.view.EditMode);
  if (BeginUndoHistory(e.undo, e.view.EditMode)) {
    UndoTarget target = Target(e);
    TakeSnapshot(e.undo, target, true);
  }
}

}  // namespace vornelle
