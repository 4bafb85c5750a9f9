// View > Background: the colour behind the car, black, grey or white, kept in the settings.
#pragma once

#include "ui/editor.h"

namespace vornelle {

constexpr int kCmdBackgroundFirst = 1045;  // 1045 black, 1046 grey, 1047 white
constexpr int kBackgroundCount = 3;

// The background in use: 0 black, 1 grey, 2 white.
int BackgroundIndex(const Editor& editor);
// Makes background `index` (0..2; anything else is black) the view's and checks its item.
void SetBackground(Editor& editor, int index);

}  // namespace vornelle
