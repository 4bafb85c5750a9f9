// The edit panels of the five modes: placing, filling, showing and hiding their controls,
// keeping the panel lists in step with the model, and drawing the owner-drawn list items.
//
// [SECTION] Showing and filling
// [SECTION] Refreshers
// [SECTION] Item drawing
//
// All controls are reached through editor.platform.controls by the ids of ui/panel_state.h.
// Nothing here takes an undo snapshot or renders; the caller decides that from the results
// of the panel commands (ui/panel_commands.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vornelle {

struct Editor;

// [SECTION] Showing and filling --------------------------------------------------------------

// Shows (after running the mode's filler) or hides the panel of `mode` (0..4), together
// with PanelTitle. Hiding Surfaces always hides "Driver movement" and "Test"; hiding
// Dummies hides all seven name lists and both of their header images. Other modes: nothing.
void ShowPanel(Editor& editor, int mode, bool show);

// Makes the panel list boxes on the first call (they stay) and refills them for the loaded
// model: the parts with their current bits, "Base" alone in the group list, the eleven flag
// items, the name code lists (made once), the dummy names and one "Color Preset %ld" per
// preset. Needs a loaded model.
void BuildPanelLists(Editor& editor);

// The five fillers: set the title, place the panel's controls, and load them from the state.
// FillPartsPanel also makes the last part with the current bit CurrentPart and rebuilds its
// marker; FillSurfacesPanel sets or clears the driver mark of the current part by its name
// (":OD"), syncs the flag list and clears the rubber band.
void FillCameraPanel(Editor& editor);
void FillPartsPanel(Editor& editor);
void FillSurfacesPanel(Editor& editor);
void FillDummiesPanel(Editor& editor);
void FillColorsPanel(Editor& editor);

// [SECTION] Refreshers -----------------------------------------------------------------------

// Refills the PartList from the parts (selection = current bit), then rebuilds the current
// item marker of CurrentPart.
void RefillPartList(Editor& editor);
// Refills the GroupList ("Base", "Group 1" .. "Group n-1"), selects the current group and
// shows its angle limit with redraw.
void RefillGroupList(Editor& editor);
// AngleLabel and scroll bar 2007 from the current group's AngleLimit: "no" / 100 above 90,
// "off" / 0 for 0, else "%ld\xB0" / the angle.
void ShowAngleLimit(Editor& editor, bool redraw);
// Recomputes the eleven flag marks from the selected triangles of the current part, selects
// exactly the items whose flag every selected triangle has, and (for the driver part) sets
// the "Driver movement" box to clear, set or mixed from the corners' animation words.
void SyncFlagList(Editor& editor);
// Dummies panel for CurrentDummy: refill the DummyList (refill), the position boxes, and
// (names) the name code lists that fit the name, shown or hidden; then the current item
// marker and every dummy marker. With no dummy the lists and boxes are emptied.
void RefreshDummyPanel(Editor& editor, bool refill, bool names);
// Refills the PresetList, selects CurrentColor, fills the picker field for its hue and, with
// redraw, repaints the hue bar, the field and the preview. With no preset the list is empty.
void RefreshColorPanel(Editor& editor, bool redraw);

// [SECTION] Item drawing ---------------------------------------------------------------------

// Where an owner-drawn item paints; the Qt list boxes implement it on the item's painter,
// tests record the calls. Colours are 0x00RRGGBB; coordinates are the list's client pixels.
class ItemCanvas {
 public:
  virtual ~ItemCanvas() = default;
  virtual void FillRect(const Rect& rect, std::uint32_t color) = 0;
  // Copies a width x height block of 0x00RRGGBB pixels (rows `stride` pixels apart).
  virtual void CopyPixels(int x, int y, const std::uint32_t* pixels, int stride, int width,
                          int height) = 0;
  // Draws Windows-1252 text with a transparent background, its cell's top-left at (x, y).
  virtual void DrawText(int x, int y, const std::string& text, std::uint32_t color) = 0;
};

// Item colours of the two owner-drawn lists.
constexpr std::uint32_t kItemBackground = 0x00E0E0E0;       // RGB(224,224,224)
constexpr std::uint32_t kItemMixedBackground = 0x0094AAD6;  // RGB(148,170,214)
constexpr std::uint32_t kItemTextBlack = 0x00000000;
constexpr std::uint32_t kItemTextWhite = 0x00FFFFFF;

// PartList item p: background HighlightColor with white text when the part is current,
// else light grey with black text; the 16 x 16 shown/hidden icon from the frame buffer's
// sprite area at the item's top-left; the name at left + 20. An index that names no part
// draws only the background.
void DrawPartItem(const Editor& editor, ItemCanvas& canvas, int item, const Rect& rect);
// FlagList item k by its mark: dash light grey / black text, '+' HighlightColor / white,
// plus-minus RGB(148,170,214) / white; the text from byte 2 at left + 4.
void DrawFlagItem(const Editor& editor, ItemCanvas& canvas, int item, const Rect& rect);

}  // namespace vornelle
