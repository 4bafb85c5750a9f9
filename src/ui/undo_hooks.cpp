// The undo store's requests to the menu, the toolbar and the panels.
#include "editing/colors.h"
#include "ui/editor.h"
#include "ui/main_window.h"
#include "ui/panels.h"
#include "ui/toolbar.h"

namespace vornelle {

// Menu item and button are two separate displays of the same fact, so both are set here and have
// to stay in step.
void WindowUndoHooks::SetUndoEnabled(bool enabled) {
  EnableMenuItem(editor_, kCmdUndo, enabled);
  SetButtonState(editor_, 1203, enabled ? kButtonNormal : kButtonDisabled);
}

void WindowUndoHooks::SetRedoEnabled(bool enabled) {
  EnableMenuItem(editor_, kCmdRedo, enabled);
  SetButtonState(editor_, 1204, enabled ? kButtonNormal : kButtonDisabled);
}

void WindowUndoHooks::ShowPartBoxes(const std::string& name, const std::string& x,
                                    const std::string& y, const std::string& z) {
  Controls* controls = editor_.platform.controls;
  // Without platform controls there are no boxes to fill, and the request is dropped.
  if (!controls) return;
  controls->SetText(kNameBox, name);
  controls->SetText(kValueBoxX, x);
  controls->SetText(kValueBoxY, y);
  controls->SetText(kValueBoxZ, z);
}

// The vornelle:: prefix is needed in these forwarders: inside the class the bare name finds the
// member itself, which hides the free function that takes the editor.
void WindowUndoHooks::RefillPartList() { vornelle::RefillPartList(editor_); }
void WindowUndoHooks::RefillGroupList() { vornelle::RefillGroupList(editor_); }
void WindowUndoHooks::SyncFlagList() { vornelle::SyncFlagList(editor_); }
void WindowUndoHooks::RefreshDummyPanel(bool refill, bool names) {
  vornelle::RefreshDummyPanel(editor_, refill, names);
}
void WindowUndoHooks::RefreshColorPanel(bool redraw) {
  vornelle::RefreshColorPanel(editor_, redraw);
}
void WindowUndoHooks::ApplyPresetToTexture(int preset) {
  // A preset recolours the loaded texture, so without one the request does nothing.
  if (editor_.model.TextureLoaded) vornelle::ApplyPresetToTexture(editor_.model, preset);
}

}  // namespace vornelle
