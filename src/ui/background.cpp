// View > Background.
#include "ui/background.h"

#include "ui/main_window.h"
#include "view3d/view.h"

namespace vornelle {

int BackgroundIndex(const Editor& editor) {
  for (int i = 0; i < kBackgroundCount; ++i)
    if (editor.view.Buffers.BackgroundColor == kBackgroundColors[i]) return i;
  // A colour that matches no table entry counts as index 0, the same fallback SetBackground uses.
  return 0;
}

void SetBackground(Editor& editor, int index) {
  if (index < 0 || index >= kBackgroundCount) index = 0;
  editor.view.Buffers.BackgroundColor = kBackgroundColors[index];
  // All the items are set, so the earlier check goes: index 2 unchecks 1045 and 1046 and checks
  // 1047.
  for (int i = 0; i < kBackgroundCount; ++i)
    CheckMenuItem(editor, kCmdBackgroundFirst + i, i == index);
}

}  // namespace vornelle
