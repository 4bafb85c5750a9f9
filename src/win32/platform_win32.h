// The platform interfaces on the Win32 API: message boxes, file dialogs, the entry box and
// the list chooser, the pointer, the shell, and the panels' child controls as Win32 controls.
//
// [SECTION] Text
// [SECTION] Message boxes, dialogs, pointer, shell
// [SECTION] Controls
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vornelle::win32 {

// [SECTION] Text -----------------------------------------------------------------------------

// Windows-1252 bytes (the model's and the panels' text) to UTF-16 and back.
std::wstring FromCodePage(const std::string& bytes);
std::string ToCodePage(const std::wstring& text);

// Open modal boxes of the window's thread: while any is open the idle step pauses.
int& ModalDepth();
struct ModalScope {
  ModalScope() { ++ModalDepth(); }
  ~ModalScope() { --ModalDepth(); }
};

// [SECTION] Message boxes, dialogs, pointer, shell -------------------------------------------

class Win32Messages final : public Messages {
 public:
  explicit Win32Messages(HWND* owner) : owner_(owner) {}
  void Error(const std::string& text) override;
  void Message(const std::string& text) override;
  bool Question(const std::string& text) override;
  Answer ThreeWay(const std::string& text) override;

 private:
  HWND* owner_;
};

class Win32Dialogs final : public Dialogs {
 public:
  explicit Win32Dialogs(HWND* owner) : owner_(owner) {}
  bool OpenFile(FileDialogRequest& request) override;
  bool SaveFile(FileDialogRequest& request) override;
  std::string EntryBox(int dialog_id, const Rect& over, const std::string& text) override;
  bool ChooseFromList(const std::string& caption, const std::string& text,
                      const std::vector<std::string>& items, int& chosen) override;

 private:
  HWND* owner_;
};

class Win32Pointer final : public Pointer {
 public:
  explicit Win32Pointer(HWND* window) : window_(window) {}
  Point Position() override;
  void MoveTo(Point client) override;
  void Confine(const Rect& client) override;
  void Release() override;
  void Show(bool shown) override;
  void SetShape(CursorShape shape) override;
  // The cursor of the current shape, for WM_SETCURSOR over the client area.
  HCURSOR Cursor() const;

 private:
  HWND* window_;
  CursorShape shape_ = CursorShape::Arrow;
  bool hidden_ = false;
};

class Win32Shell final : public Shell {
 public:
  bool Open(const std::string& target) override;
};

// [SECTION] Controls -------------------------------------------------------------------------

// Every panel control as a child of the main window at client coordinates: list boxes
// (LBS_EXTENDEDSEL for the part and flag lists) that report LBN_SELCHANGE (1) and LBN_DBLCLK
// (2), the scroll bar with its own codes 0..5, the three-state check box, the push button,
// statics that report clicks, and group frames. The Win32 codes are the ones the panel logic
// takes, so notifications are forwarded as they come.
class Win32Controls final : public Controls {
 public:
  Win32Controls() = default;
  ~Win32Controls() override;
  // Makes every control, hidden, as children of `parent`.
  void Create(HWND parent, HINSTANCE instance);
  HWND Handle(int id) const;
  // True while a change made through Controls runs: its notifications are not the user's.
  bool Updating() const { return updating_ > 0; }
  // Draws the group frames that are shown (the main window's paint, beneath its children).
  void PaintFrames(HDC dc);
  std::function<void(int id, int state)> onSetButtonState;
  std::function<int(int id)> onButtonState;
  // The window's own 32 x 32 buttons, which the panels show, move and enable by id too.
  const std::map<int, HWND>* buttons = nullptr;

  void SetText(int id, const std::string& text) override;
  std::string Text(int id) override;
  void Show(int id, bool shown) override;
  void Enable(int id, bool enabled) override;
  void Move(int id, const Rect& client) override;
  Rect Bounds(int id) override;
  void Redraw(int id) override;
  void ClearList(int id) override;
  void AddItem(int id, const std::string& text) override;
  int ItemCount(int id) override;
  void SetCurrentItem(int id, int index) override;
  int CurrentItem(int id) override;
  void SetItemSelected(int id, int index, bool selected) override;
  bool ItemSelected(int id, int index) override;
  void SetTopItem(int id, int index) override;
  void SetCheck(int id, int state) override;
  int Check(int id) override;
  void SetScrollRange(int id, int minimum, int maximum) override;
  void SetScrollPosition(int id, int position) override;
  int ScrollPosition(int id) override;
  void SetButtonState(int id, int state) override;
  int ButtonState(int id) override;

 private:
  struct Guard {
    explicit Guard(Win32Controls& c) : controls(c) { ++controls.updating_; }
    ~Guard() { --controls.updating_; }
    Win32Controls& controls;
  };
  struct Frame {
    Rect place;
    bool shown = false;
  };
  bool IsFrame(int id) const;
  void InvalidateFrame(int id);
  std::map<int, Frame> frames_;
  bool IsList(int id) const;
  bool IsMultiple(int id) const;
  HWND parent_ = nullptr;
  std::map<int, HWND> controls_;
  std::map<int, int> buttonStates_;
  std::vector<HBITMAP> bitmaps_;
  HFONT panelFont_ = nullptr, titleFont_ = nullptr, smallFont_ = nullptr;
  int updating_ = 0;
};

}  // namespace vornelle::win32
