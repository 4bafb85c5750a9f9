// The undo store's requests to the menu, the toolbar and the panels.
#include "editing/colors.h"
#include "model/text.h"
#include "ui/editor.h"
#include "ui/entry_boxes.h"
#include "ui/main_window.h"
#include "ui/panels.h"
#include "ui/toolbar.h"

namespace vornelle {

// The menu item and the button are switched together, so that both offer the same command state.
void WindowUndoHooks::SetUndoEnabled(bool enabled) {
  EnableMenuItem(editor_, kCmdUndo, enabled);
  SetButtonState(editor_, kButtonUndo, enabled ? kButtonNormal : kButtonDisabled);
}

void WindowUndoHooks::SetRedoEnabled(bool enabled) {
  EnableMenuItem(editor_, kCmdRedo, enabled);
  SetButtonState(editor_, kButtonRedo, enabled ? kButtonNormal : kButtonDisabled);
}

// Brings the controls of the restored kind of state back in line with the model, which must
// already hold the restored values. It neither renders nor takes a snapshot.
void WindowUndoHooks::Restored(UndoRestored what) {
  Editor& e = editor_;
  switch (what) {
    case UndoRestored::Parts: {
      if (Controls* controls = e.platform.controls) {
        // With every part deleted there is no current part to show.
        std::string name, x, y, z;
        // Without a current part the four strings stay empty, which clears the boxes instead of
        // indexing the header with an invalid part.
        if (e.model.HasCurrentPart()) {
          const int p = e.model.CurrentPart;
          name = NameText(e.model.Header.PartNames[p]);
          const Vector3& at = e.model.Header.PartPositions[p];
          x = FormatPanelNumber(at.x);
          y = FormatPanelNumber(at.y);
          // Subtracting from zero keeps a z of 0 at +0, where a plain minus would give negative
          // zero.
          z = FormatPanelNumber(0.0f - at.z);  // the file's z, as the boxes show it
        }
        controls->SetText(kNameBox, name);
        controls->SetText(kValueBoxX, x);
        controls->SetText(kValueBoxY, y);
        controls->SetText(kValueBoxZ, z);
      }
      RefillPartList(e);
      break;
    }
    case UndoRestored::Surfaces:
      RefillGroupList(e);
      SyncFlagList(e);
      break;
    case UndoRestored::Dummies:
      // Both the list and the name lists are refilled, since the restored dummies may differ in
      // number and in name.
      RefreshDummyPanel(e, true, true);
      break;
    case UndoRestored::Colors:
      RefreshColorPanel(e, true);
      // The texture is coloured from the preset, so it has to be redone for the restored colours;
      // without a texture there is nothing to recolour.
      if (e.model.TextureLoaded) ApplyPresetToTexture(e.model, e.model.CurrentColor);
      break;
  }
}

}  // namespace vornelle
