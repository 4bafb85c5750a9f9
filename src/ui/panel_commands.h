// What a click on a panel control does: one handler for every panel control and for the
// panel scroll bar, and three operations on the current part's selected triangles.
#pragma once

namespace vornelle {

struct Editor;

// Handles control `id` with notification `code` (list boxes: 1 selection changed, 2 double
// click; scroll bar 2007: 0 line left, 1 line right, 2 page left, 3 page right, 4 thumb
// released at `position`, 5 thumb dragged to `position`; others 0). Returns 1 when the view
// must be transformed and rendered again, else 0. Every command that changes the model sets
// editor.editing.SnapshotPending; the caller then takes one undo snapshot. Ids the panels do
// not own, and the scroll bar outside the Camera/Light and Surfaces modes, give 0.
// Needs a loaded model for every id except the camera buttons.
int PanelCommand(Editor& editor, int id, int code, int position);

// Rewrites the flag word of every selected triangle of the current part from the FlagList:
// a selected item sets its flag, an unselected one clears it, except that a flag shown as
// mixed and not selected keeps each triangle's own bit; bits 11..30 become 0 and the
// selection stays. Returns 1 when at least one triangle was selected (and rewritten).
int ApplyFlagList(Editor& editor);

// When at least one triangle of the current part has a flag of `mask`, selects exactly those
// triangles of the part and returns 1; otherwise changes nothing and returns 0.
int SelectTrianglesByFlags(Editor& editor, unsigned mask);

// Sets the animation word of the three corner vertices of every selected triangle of the
// current part: 0 (the vertex follows the driver) for follow 1, 4 (it stays) for follow 0.
// Returns 1 when at least one triangle is selected.
int SetDriverMarks(Editor& editor, int follow);

}  // namespace vornelle
