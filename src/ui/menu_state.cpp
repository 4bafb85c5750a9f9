// The menu's and the toolbar's state as the editor keeps it: grayed and checked items, the
// View and mode checks, and the buttons that follow the menu.
#include "ui/main_window.h"
#include "ui/toolbar.h"
#include "ui/window_helpers.h"
#include "view3d/view.h"

namespace vornelle {

// [SECTION] Menu and toolbar state -----------------------------------------------------------

bool MenuGrayed(const Editor& editor, int id) {
  // The id is tested before it is used as an index, so an id outside the table reads as not grayed
  // instead of reaching past the array.
  return IsMenuId(id) && editor.Menu[id - kMenuFirst].grayed;
}

bool MenuChecked(const Editor& editor, int id) {
  return IsMenuId(id) && editor.Menu[id - kMenuFirst].checked;
}

void EnableMenuItem(Editor& editor, int id, bool enabled) {
  if (!IsMenuId(id)) return;
  MenuItemState& item = editor.Menu[id - kMenuFirst];
  // The item stores grayed, the opposite of enabled, hence the negation. Leaving here when nothing
  // changes spares the host a call, so the state can be set again after any command at no cost.
  if (item.grayed == !enabled) return;
  item.grayed = !enabled;
  // The new state is stored before the host is told, so a host that reads the item back sees the
  // new value. Without a host only the stored state changes.
  if (editor.host) editor.host->MenuItemChanged(id);
}

void CheckMenuItem(Editor& editor, int id, bool checked) {
  if (!IsMenuId(id)) return;
  MenuItemState& item = editor.Menu[id - kMenuFirst];
  if (item.checked == checked) return;
  item.checked = checked;
  if (editor.host) editor.host->MenuItemChanged(id);
}

void SyncViewMenu(Editor& editor) {
  const std::uint32_t flags = editor.view.ViewFlags;
  // Bit i of ViewFlags, the i-th menu item and the i-th button share one order. Low bits 0101
  // check items 0 and 2 and push their buttons, and release 1 and 3.
  for (int i = 0; i < 4; ++i) {
    const bool on = (flags & (1u << i)) != 0;
    CheckMenuItem(editor, kCmdWireframes + i, on);
    SetButtonState(editor, kButtonViewFlagFirst + i, on ? kButtonPushed : kButtonNormal);
  }
  // Two bits drive three items, and the drawn bit decides first: with it clear only the hide item
  // is checked, whatever the transparent bit says. That keeps exactly one of the three checked.
  const bool drawn = (flags & kViewWindows) != 0;
  const bool transparent = (flags & kViewWindowsTransparent) != 0;
  CheckMenuItem(editor, kCmdTransparentWindows, drawn && transparent);
  CheckMenuItem(editor, kCmdSolidWindows, drawn && !transparent);
  CheckMenuItem(editor, kCmdHideWindows, !drawn);
}

void SyncModeMenu(Editor& editor) {
  for (int m = 0; m < 5; ++m) {
    const bool current = m == editor.view.EditMode;
    CheckMenuItem(editor, kCmdModeFirst + m, current);
    SetButtonState(editor, kButtonModeFirst + m, current ? kButtonPushed : kButtonNormal);
  }
}

void SyncToolbarWithMenu(Editor& editor) {
  static constexpr int kPlain[][2] = {{1201, 1001}, {1202, 1002}, {1203, 1005}, {1204, 1006}};
  for (const auto& pair : kPlain)
    SetButtonState(editor, pair[0], MenuGrayed(editor, pair[1]) ? kButtonDisabled : kButtonNormal);
  // Button and item numbers run in parallel, 222 apart: item 1008 drives button 1230 and item 1016
  // drives 1238. The buttons are derived from the stored menu state, so the menu has to be brought
  // up to date first.
  for (int item = 1008; item <= 1016; ++item) {
    const bool grayed = MenuGrayed(editor, item), checked = MenuChecked(editor, item);
    if (!grayed && !checked)
      SetButtonState(editor, item + 222, kButtonNormal);
    else if (!grayed && checked)
      SetButtonState(editor, item + 222, kButtonPushed);
    else if (grayed && !checked)
      SetButtonState(editor, item + 222, kButtonDisabled);
  }
}

}  // namespace vornelle
