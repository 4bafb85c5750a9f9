// Button state bytes, the top strip's layout and the composition of a button's look.
#include "ui/toolbar.h"

#include <cstring>

#include "ui/editor.h"
#include "ui/window_host.h"

namespace vornelle {

namespace {

// Pixels are 0x00RRGGBB words, the format of the strip's cells.
constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kBlack = 0x00000000;
constexpr std::uint32_t kFaceGrey = 0x00C0C0C0;

// c has to be at most 0xFF, or its upper bits would spill into the next channel.
std::uint32_t Grey(std::uint32_t c) { return (c << 16) | (c << 8) | c; }

// Bitwise OR of a pixel's four bytes.
std::uint32_t ByteOr(std::uint32_t p) {
  return (p & 0xFF) | ((p >> 8) & 0xFF) | ((p >> 16) & 0xFF) | ((p >> 24) & 0xFF);
}

}  // namespace

void SetButtonPicture(ToolbarStrip& strip, int id, const std::uint32_t* pixels) {
  if (!IsButtonId(id)) return;
  // Copies 1024 words, so the caller's buffer must hold a full picture. Id 1200 goes to cell 1 and
  // 1266 to cell 67, the last one.
  std::memcpy(strip.Cell(id - 1199), pixels, 32 * 32 * sizeof(std::uint32_t));
}

int ButtonState(const Editor& editor, int id) {
  if (!IsButtonId(id)) return 0;
  return editor.ButtonState[id - kButtonFirst];
}

void SetButtonState(Editor& editor, int id, int state) {
  if (!IsButtonId(id)) return;
  std::uint8_t& byte = editor.ButtonState[id - kButtonFirst];
  // Narrowed before the comparison, so a state of 256 counts as 0. The new byte is stored before
  // the controls and the host are told, and it is stored even when neither exists.
  const auto value = static_cast<std::uint8_t>(state);
  if (byte == value) return;
  byte = value;
  if (editor.platform.controls) editor.platform.controls->SetButtonState(id, value);
  if (editor.host) editor.host->InvalidateButton(id);
}

bool TopStripPlace(int id, int viewWidth, Rect& place) {
  // -1 means "no place found". Neighbours in a group are 36 apart, a 32 pixel button and a gap of
  // 4, so 1232 lands at 8 + 36 * 2 = 80.
  int x = -1;
  if (id >= 1230 && id <= 1234) x = 8 + 36 * (id - 1230);
  if (id >= 1200 && id <= 1202) x = 204 + 36 * (id - 1200);
  if (id >= 1203 && id <= 1204) x = 328 + 36 * (id - 1203);
  if (id >= 1235 && id <= 1238) x = 416 + 36 * (id - 1235);
  if (id == kButtonHelp) x = viewWidth + 152;
  // Help is exempt because its x follows the view width and need not be positive. On false, place
  // keeps its old value.
  if (x < 0 && id != kButtonHelp) return false;
  place = Rect{x, 8, x + kButtonSize, 8 + kButtonSize};
  return true;
}

void LayOutTopStrip(Editor& editor, int viewWidth) {
  if (!editor.host) return;
  static constexpr int kIds[] = {1230, 1231, 1232, 1233, 1234, 1200, 1201, 1202,
                                 1203, 1204, 1235, 1236, 1237, 1238, 1225};
  for (int id : kIds) {
    Rect place;
    if (TopStripPlace(id, viewWidth, place)) editor.host->PlaceButton(id, place, true);
  }
}

ButtonLook ChooseButtonLook(int id, std::uint8_t state, bool selectionChange, bool held) {
  // Disabled outranks the rest, even a button that is being held.
  if (state & kButtonDisabled) return ButtonLook::Disabled;
  if (id <= kButtonHelp) return held ? ButtonLook::Pushed : ButtonLook::Normal;
  if (selectionChange) return held ? ButtonLook::Pushed : ButtonLook::None;
  return (state & kButtonPushed) ? ButtonLook::Pushed : ButtonLook::Normal;
}

const std::uint32_t* ComposeButton(ToolbarStrip& strip, int id, ButtonLook look) {
  // Cell 0 is shared by all buttons: the returned pointer shows this look only until the next
  // composition.
  std::uint32_t* out = strip.Cell(0);
  if (look == ButtonLook::None || !IsButtonId(id)) return out;
  const std::uint32_t* in = strip.Cell(id - 1199);
  if (look == ButtonLook::Disabled) {
    // Works in 2 x 2 blocks: two diagonal pixels come from the picture, the other two are face
    // grey. A pixel 0x00C08001 has the byte OR 0xC1, which becomes grey 0xC0 at the top left,
    // where only the upper three bits stay, and 0xC1 at the bottom right.
    for (int r = 0; r < 32; r += 2) {
      for (int x = 0; x < 32; x += 2) {
        out[r * 32 + x] = Grey(ByteOr(in[r * 32 + x]) & 0xE0);
        out[r * 32 + x + 1] = kFaceGrey;
        out[(r + 1) * 32 + x] = kFaceGrey;
        out[(r + 1) * 32 + x + 1] = Grey(ByteOr(in[(r + 1) * 32 + x + 1]));
      }
    }
    return out;
  }
  const std::uint32_t light = look == ButtonLook::Pushed ? kBlack : kWhite;
  const std::uint32_t dark = look == ButtonLook::Pushed ? kWhite : kBlack;
  // The top row takes the light colour and the bottom row the dark one over their full width, so
  // the top right corner is light and the bottom left one dark.
  for (int x = 0; x < 32; ++x) {
    out[x] = light;
    out[31 * 32 + x] = dark;
  }
  for (int r = 1; r <= 30; ++r) {
    out[r * 32] = light;
    std::memcpy(out + r * 32 + 1, in + r * 32 + 1, 30 * sizeof(std::uint32_t));
    out[r * 32 + 31] = dark;
  }
  return out;
}

}  // namespace vornelle
