// The 63 owner-drawn 32 x 32 buttons: their state bytes, the layout of the top strip and the
// composition of a button's normal, pushed and disabled look from its picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace vornelle {

struct Editor;
class WindowHost;

constexpr int kButtonSize = 32;
constexpr int kStripCells = 68;  // cell c holds the picture of button 1199 + c; 0 is scratch

// The pictures of all buttons in one 32 x 2176 image of 0x00RRGGBB words, top-down.
struct ToolbarStrip {
  std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(32 * 32 * kStripCells, 0);
  std::uint32_t* Cell(int c) { return Pixels.data() + c * 32 * 32; }
  const std::uint32_t* Cell(int c) const { return Pixels.data() + c * 32 * 32; }
};

// Stores a 32 x 32 picture (0x00RRGGBB, rows top to bottom) as the picture of button id.
// Ids outside 1200..1225 and 1230..1266 are ignored.
void SetButtonPicture(ToolbarStrip& strip, int id, const std::uint32_t* pixels);

// The state byte of button id (0 normal, 1 pushed, 2 disabled); 0 for ids that are not buttons.
int ButtonState(const Editor& editor, int id);

// When the byte already equals `state` (compared as a byte) nothing happens; else it is
// stored and the button is drawn again (WindowHost::InvalidateButton). The platform's
// Controls get the state too, so panel code that reads it there sees the same value.
void SetButtonState(Editor& editor, int id, int state);

// Where button id lies on the top strip (y 8, 32 x 32); false for buttons of the panels.
// Button 1225 (Help) lies at view width + 152.
bool TopStripPlace(int id, int viewWidth, Rect& place);

// Places and shows the top strip's buttons through the host.
void LayOutTopStrip(Editor& editor, int viewWidth);

enum class ButtonLook { Normal, Pushed, Disabled, None };

// The look of a draw request: `selectionChange` is true when the request only reports that
// the button was pressed or released, `held` whether the platform reports it held down.
// Buttons up to 1225 are plain push buttons; from 1230 they show their state byte and the
// pushed look while held; the release of such a button draws nothing (None).
ButtonLook ChooseButtonLook(int id, std::uint8_t state, bool selectionChange, bool held);

// Composes the look of the picture of button id into cell 0 of the strip and returns it
// (32 x 32 words). Normal: white top row and left column, black bottom row and right column
// around the picture's inner 30 x 30; pushed: the same with black and white exchanged;
// disabled: the checkered grey form. Look None leaves cell 0 unchanged.
const std::uint32_t* ComposeButton(ToolbarStrip& strip, int id, ButtonLook look);

}  // namespace vornelle
