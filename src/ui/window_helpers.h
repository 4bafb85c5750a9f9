// Small steps the window's command files share: the undo target, the status line, the title,
// the snapshot a message left pending and a history begun again.
#pragma once

#include <string>

#include "ui/editor.h"

namespace vornelle {

// An id of the menu's item range (kMenuFirst..kMenuLast).
inline bool IsMenuId(int id) { return id >= kMenuFirst && id <= kMenuLast; }
// The model, light and pending flag the undo store records.
UndoTarget Target(Editor& e);
// The result of a command on the status line (nothing without a window).
void ShowStatus(Editor& e, const std::string& text);
// The window's title, kept in WindowTitle too.
void SetTitle(Editor& e, const std::string& title);
// The undo snapshot after a message that left SnapshotPending set, taken with a part swung by
// the driver test at rest.
void SnapshotIfPending(Editor& e);
// Ends the mode's history and begins it again with its first state (after a save).
void RestartUndoHistory(Editor& e);

}  // namespace vornelle
