// The platform interfaces on the Win32 API.
#include "win32/platform_win32.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/windows_text.h"
#include "qt/panel_header_data.h"
#include "scene/image_codec.h"
#include "ui/panel_state.h"

namespace vornelle::win32 {

// [SECTION] Text -----------------------------------------------------------------------------

std::wstring FromCodePage(const std::string& bytes) {
  // A length of zero makes MultiByteToWideChar fail, so empty text is answered before any call.
  if (bytes.empty()) return {};
  // The API counts in int, so the length is capped at 1 << 24 (16,777,216) bytes and longer text
  // is cut there. Because the length is passed explicitly, no terminator is counted in the result.
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), 1u << 24));
  // The first call has no output buffer and returns the number of characters needed; the second
  // fills a string of exactly that size. A failure returns 0 and leaves the result empty.
  const int n = MultiByteToWideChar(1252, 0, bytes.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(1252, 0, bytes.data(), size, out.data(), n);
  return out;
}

// The way back from FromCodePage, with the same cap and the same two calls. It can lose text: a
// character that code page 1252 can neither hold nor approximate becomes "?".
std::string ToCodePage(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(std::min<std::size_t>(text.size(), 1u << 24));
  const int n = WideCharToMultiByte(1252, 0, text.data(), size, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) WideCharToMultiByte(1252, 0, text.data(), size, out.data(), n, "?", nullptr);
  return out;
}

// The counter is handed out by reference, so callers change the one shared value. Nothing locks
// it.
int& ModalDepth() {
  static int depth = 0;  // of the one window thread
  return depth;
}

// [SECTION] Message boxes --------------------------------------------------------------------

namespace {

// The four message methods all come through here. The scope object lives until MessageBoxW
// returns, so it covers the whole time the box is open.
int Box(HWND owner, const std::string& text, const wchar_t* caption, UINT style) {
  ModalScope modal;
  return MessageBoxW(owner, FromCodePage(text).c_str(), caption, style | MB_APPLMODAL);
}

}  // namespace

// The owner is reached through a pointer to the window handle and read at each call, so this
// object can be built while the handle is still null.
void Win32Messages::Error(const std::string& text) {
  Box(*owner_, text, L"Error", MB_ICONEXCLAMATION | MB_OK);
}

void Win32Messages::Message(const std::string& text) {
  Box(*owner_, text, L"Message", MB_ICONINFORMATION | MB_OK);
}

bool Win32Messages::Question(const std::string& text) {
  // Escape and the close button report IDCANCEL, so anything but a plain OK counts as no.
  return Box(*owner_, text, L"Question", MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

Answer Win32Messages::ThreeWay(const std::string& text) {
  switch (Box(*owner_, text, L"Question", MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
      return Answer::Yes;
    case IDNO:
      return Answer::No;
    // Cancel, Escape, the close button and a box that could not be shown (result 0) all end here,
    // so an unanswered question never passes for Yes or No.
    default:
      return Answer::Cancel;
  }
}

// [SECTION] File dialogs ---------------------------------------------------------------------

namespace {

// The request is both input and output: its path and filter index preset the dialog and are
// overwritten only after the user confirms. Cancelling and a dialog error both return false and
// leave the request as it was.
bool FileDialog(HWND owner, FileDialogRequest& request, bool save) {
  ModalScope modal;
  // "NFS4 FCE files (*.fce)\0*.fce\0...\0\0"
  std::wstring filters;
  // The embedded zeros separate the entries, so each is appended as a single character; appending
  // L"\0" as a string would add nothing.
  for (const FileFilter& f : request.filters) {
    filters += Utf16FromUtf8(f.description + " (" + f.pattern + ")");
    filters += L'\0';
    filters += Utf16FromUtf8(f.pattern);
    filters += L'\0';
  }
  // The list ends with an empty string. With no filters the text is this zero plus the terminator
  // of c_str(), which reads as an empty list.
  filters += L'\0';
  // The dialog reads the proposed name from this buffer and writes the chosen path into it. It
  // starts as all zeros, so without a leaf name the name field is empty.
  std::vector<wchar_t> name(32768, L'\0');
  std::wstring folder;
  std::wstring initial = WindowsPath(request.path);
  // An existing folder only sets where the dialog starts. Any other path is split at its last
  // slash: C:\cars\a.fce starts in C:\cars with a.fce proposed. Without a slash the whole text is
  // the name and the folder stays empty.
  if (!request.path.empty()) {
    const DWORD a = GetFileAttributesW(initial.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
      folder = initial;
    } else {
      const std::size_t slash = initial.find_last_of(L"\\/");
      if (slash != std::wstring::npos) folder = initial.substr(0, slash);
      const std::wstring leaf = slash == std::wstring::npos ? initial : initial.substr(slash + 1);
      // At most size - 1 characters are copied, so the last element stays zero and ends the
      // string.
      std::copy_n(leaf.begin(), std::min(leaf.size(), name.size() - 1), name.begin());
    }
  }
  const std::wstring title = Utf16FromUtf8(request.title);
  const std::wstring extension = Utf16FromUtf8(request.default_extension);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filters.c_str();
  // Filters are counted from 1; 0 would select the custom filter, which is not supplied here, so
  // smaller values are raised to 1.
  ofn.nFilterIndex = static_cast<DWORD>(std::max(1, request.filter_index));
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
              (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!ok) return false;
  std::string path = Utf8FromUtf16(name.data());
  // The path goes back with forward slashes, so C:\cars\a.fce is returned as C:/cars/a.fce.
  std::replace(path.begin(), path.end(), '\\', '/');
  request.path = path;
  request.filter_index = static_cast<int>(ofn.nFilterIndex);
  return true;
}

// A small modal window of our own (the entry box, the list chooser): runs its own loop
// until `done` is set, with the owner disabled meanwhile.
void RunModal(HWND owner, HWND box, const bool& done) {
  // Disabling the owner is what makes the box modal: this loop still dispatches messages for the
  // thread's other windows, but the owner takes no mouse or keyboard input.
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(box, SW_SHOW);
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error. Either ends the loop with `done` still
  // false and onDone not run, so callers need a result that is valid without it.
  while (!done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The focus is in a child control, so the key message is addressed to that child and not to
    // the box. Enter and Escape are caught before dispatch and sent as the same commands the OK
    // and Cancel buttons give.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
      SendMessageW(box, WM_COMMAND, msg.wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The owner is enabled before the box is destroyed. In the other order Windows would find it
  // disabled when choosing the next active window and could bring another program to the front.
  if (owner) EnableWindow(owner, TRUE);
  DestroyWindow(box);
  if (owner) SetActiveWindow(owner);
}

// Lives on the stack of the method that opens the box, while the window holds a bare pointer to
// it. This works because RunModal destroys the window before that method returns.
struct ModalState {
  bool done = false;
  bool accepted = false;
  std::function<void()> onDone;  // reads the box's controls while they still exist
};

// The state pointer is null for the messages sent during CreateWindowExW, since MakeModalWindow
// stores it only afterwards; hence the tests before each use.
LRESULT CALLBACK ModalProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<ModalState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      // 100 is the id both callers give their main control, the entry field or the list. A double
      // click on a list item thus counts as OK.
      if (state && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL ||
                    (LOWORD(wParam) == 100 && HIWORD(wParam) == LBN_DBLCLK))) {
        // Set before onDone runs, because the entry box's callback reads it to decide whether to
        // take the text.
        state->accepted = LOWORD(wParam) != IDCANCEL;
        state->done = true;
        if (state->onDone) state->onDone();
      }
      return 0;
    case WM_CLOSE:
      if (state) {
        state->accepted = true;  // closing the entry box takes the text
        state->done = true;
        if (state->onDone) state->onDone();
      }
      // Returning without DefWindowProcW keeps the window alive on WM_CLOSE; its destruction is
      // left to RunModal.
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

HWND MakeModalWindow(HWND owner, const wchar_t* caption, DWORD style, RECT rect,
                     ModalState& state) {
  static bool registered = false;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // A window class can be registered only once under its name in a process, so the flag skips this
  // for later boxes.
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ModalProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = L"VornelleModal";
    RegisterClassW(&wc);
    registered = true;
  }
  // The styles passed in lack WS_VISIBLE, so the window starts hidden and RunModal shows it once
  // its controls are in place.
  HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, L"VornelleModal", caption, style, rect.left,
                             rect.top, rect.right - rect.left, rect.bottom - rect.top, owner,
                             nullptr, instance, nullptr);
  SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  return box;
}

// A stock object belongs to the system, so callers need not delete it.
HFONT GuiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace

bool Win32Dialogs::OpenFile(FileDialogRequest& request) {
  return FileDialog(*owner_, request, false);
}

bool Win32Dialogs::SaveFile(FileDialogRequest& request) {
  return FileDialog(*owner_, request, true);
}

// Returns the typed text, or the text passed in when the user presses Escape. Text crosses the
// boundary in code page 1252 both ways.
std::string Win32Dialogs::EntryBox(int dialog_id, const Rect& over, const std::string& text) {
  ModalScope modal;
  ModalState state;
  POINT corner{over.left, over.top};
  // A popup window is placed in screen coordinates, while the rectangle is given in the owner's
  // client coordinates.
  ClientToScreen(*owner_, &corner);
  // Very small fields still get a usable box: a 30 by 16 rectangle opens as 40 by 20, while 56 by
  // 24 stays as it is.
  const int width = std::max(40, over.right - over.left), height = std::max(20, over.bottom - over.top);
  HWND box = MakeModalWindow(*owner_, L"", WS_POPUP | WS_BORDER,
                             RECT{corner.x, corner.y, corner.x + width, corner.y + height}, state);
  // Dialog 3000 takes numbers, 3001 names.
  HWND edit = CreateWindowExW(0, L"EDIT", FromCodePage(text).c_str(),
                              WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL |
                                  (dialog_id == 3000 ? ES_CENTER : ES_LEFT),
                              0, 0, width - 2, height - 2, box, reinterpret_cast<HMENU>(100),
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
  // The range 0 to -1 selects the whole text, so typing replaces the old value at once.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SetFocus(edit);
  // Starting from the old text gives the right answer for Escape and for a loop that ends without
  // running onDone.
  std::string result = text;
  state.onDone = [&] {
    if (!state.accepted) return;  // Escape keeps the text as it was
    const int n = GetWindowTextLengthW(edit);
    // GetWindowTextW needs room for the terminator, hence n + 1; the resize drops it again so that
    // it does not end up in the result.
    std::wstring typed(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowTextW(edit, typed.data(), n + 1);
    typed.resize(static_cast<std::size_t>(n));
    result = ToCodePage(typed);
  };
  RunModal(*owner_, box, state.done);
  return result;
}

bool Win32Dialogs::ChooseFromList(const std::string& caption, const std::string& text,
                                  const std::vector<std::string>& items, int& chosen) {
  // Returning early also keeps the clamp further down valid, since its upper bound is items.size()
  // - 1.
  if (items.empty()) return false;
  ModalScope modal;
  ModalState state;
  RECT owner{};
  GetWindowRect(*owner_, &owner);
  const int width = 360, height = 320;
  // Centred over the owner: with edges at 100 and 1100, x is (1200 - 360) / 2 = 420.
  const int x = (owner.left + owner.right - width) / 2, y = (owner.top + owner.bottom - height) / 2;
  HWND box = MakeModalWindow(*owner_, FromCodePage(caption).c_str(),
                             WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             RECT{x, y, x + width, y + height}, state);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND label = CreateWindowExW(0, L"STATIC", FromCodePage(text).c_str(), WS_CHILD | WS_VISIBLE,
                               10, 8, width - 30, 20, box, nullptr, instance, nullptr);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 10, 32,
                              width - 30, height - 110, box, reinterpret_cast<HMENU>(100),
                              instance, nullptr);
  // The ids IDOK and IDCANCEL arrive in ModalProc as WM_COMMAND, so a click takes the same path as
  // Enter or Escape.
  HWND ok = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                            width - 200, height - 70, 80, 26, box, reinterpret_cast<HMENU>(IDOK),
                            instance, nullptr);
  HWND cancel = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE, width - 110,
                                height - 70, 80, 26, box, reinterpret_cast<HMENU>(IDCANCEL),
                                instance, nullptr);
  for (HWND w : {label, list, ok, cancel})
    SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
  // The list has no LBS_SORT style, so the rows keep the order of `items` and a row number can be
  // returned directly as the index.
  for (const std::string& item : items)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromCodePage(item).c_str()));
  // An index out of range selects the nearest row: with three items, 7 becomes 2 and -1 becomes 0.
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(std::clamp<int>(chosen, 0, static_cast<int>(items.size()) - 1)), 0);
  SetFocus(list);
  // The list's choice is read before the window goes.
  int taken = -1;
  state.onDone = [&] { taken = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); };
  RunModal(*owner_, box, state.done);
  // LB_GETCURSEL gives LB_ERR (-1) when no row is selected, which counts as no choice. `chosen` is
  // written only on success.
  if (!state.accepted || taken < 0) return false;
  chosen = taken;
  return true;
}

// [SECTION] Pointer --------------------------------------------------------------------------

Point Win32Pointer::Position() {
  // The result is in client coordinates and may be negative or beyond the client area when the
  // pointer is outside the window.
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(*window_, &p);
  return Point{p.x, p.y};
}

void Win32Pointer::MoveTo(Point client) {
  POINT p{client.x, client.y};
  ClientToScreen(*window_, &p);
  SetCursorPos(p.x, p.y);
}

// ClipCursor works in screen coordinates, so both corners are converted. The capture makes mouse
// messages go to the main window even when the pointer is over one of its child controls. Release
// undoes both.
void Win32Pointer::Confine(const Rect& client) {
  POINT a{client.left, client.top}, b{client.right, client.bottom};
  ClientToScreen(*window_, &a);
  ClientToScreen(*window_, &b);
  const RECT r{a.x, a.y, b.x, b.y};
  ClipCursor(&r);
  SetCapture(*window_);
}

void Win32Pointer::Release() {
  ClipCursor(nullptr);
  // Capture held by another window, such as a pressed button, is left alone.
  if (GetCapture() == *window_) ReleaseCapture();
}

void Win32Pointer::Show(bool shown) {
  // ShowCursor keeps a counter rather than a flag. Passing on only real changes keeps it balanced;
  // otherwise two hides would need two shows before the pointer came back.
  if (shown == !hidden_) return;
  hidden_ = !shown;
  ShowCursor(shown ? TRUE : FALSE);
}

void Win32Pointer::SetShape(CursorShape shape) {
  shape_ = shape;
  // Sets the pointer at once instead of waiting for the next mouse movement.
  SetCursor(Cursor());
}

HCURSOR Win32Pointer::Cursor() const {
  const wchar_t* name = IDC_ARROW;
  switch (shape_) {
    case CursorShape::Cross:
    case CursorShape::SelectRectangle:
      name = IDC_CROSS;
      break;
    case CursorShape::Hand:
    case CursorShape::Paint:
      name = IDC_HAND;
      break;
    case CursorShape::SizeAll:
      name = IDC_SIZEALL;
      break;
    case CursorShape::Wait:
      name = IDC_WAIT;
      break;
    default:
      break;
  }
  // System cursors loaded this way are shared and must not be destroyed. Shapes without a case
  // above get the arrow.
  return LoadCursorW(nullptr, name);
}

// [SECTION] Shell ----------------------------------------------------------------------------

bool Win32Shell::Open(const std::string& target) {
  // The target goes as the one file to open, never through a command line.
  const std::wstring w = target.find("://") != std::string::npos ? Utf16FromUtf8(target)
                                                                  : WindowsPath(target);
  // ShellExecuteW returns a number disguised as a handle; values above 32 mean success and the
  // rest are error codes.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

// [SECTION] Controls -------------------------------------------------------------------------

Win32Controls::~Win32Controls() {
  // A control does not free a font it was given with WM_SETFONT, so they are deleted here. The
  // handles are still null if Create never ran.
  for (HFONT f : {panelFont_, titleFont_, smallFont_})
    if (f) DeleteObject(f);
  for (HBITMAP b : bitmaps_) DeleteObject(b);
}

namespace {

// Header image `id` (PNG bytes inside the program) as a bitmap of the screen's format.
HBITMAP HeaderBitmap(int id) {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  RgbaImage image;
  std::string error;
  // An unknown id or an image that cannot be decoded gives null, and Create then leaves that
  // control without a picture.
  if (!HeaderImagePng(id, &data, &size) || !DecodePngRgba(data, size, 1024, image, error))
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  // A negative height asks for rows from top to bottom, the order in which the pixels are copied
  // below; a positive one would show the image upside down.
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  auto* out = static_cast<std::uint32_t*>(bits);
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // Rows of 32-bit pixels need no padding, so one index can run through the whole image. Each
  // pixel becomes 0x00RRGGBB: red 12, green 34 and blue 56 in hexadecimal give 0x00123456. Alpha
  // is dropped.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &image.pixels[4 * i];
    out[i] = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  }
  return bitmap;
}

}  // namespace

bool Win32Controls::IsList(int id) const {
  // The test is a range of ids minus the ones inside it that are not lists, so a new id in this
  // range that is no list must be excluded here too.
  return (id >= kPartList && id <= kPresetList && id != kNameBox && id != kValueBoxX &&
          id != kValueBoxY && id != kValueBoxZ && id != kPanelScrollBar && id != 2006);
}

// These lists allow several selected rows. The same test picks their style in Create and the
// messages used for the current item, so the two stay in step.
bool Win32Controls::IsMultiple(int id) const { return id == kPartList || id == kFlagList; }

void Win32Controls::Create(HWND parent, HINSTANCE instance) {
  parent_ = parent;
  auto font = [](int height, int weight, const wchar_t* face) {
    // A negative height sets the size of the characters themselves; a positive one would include
    // the internal leading and give smaller letters.
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
  };
  panelFont_ = font(13, FW_NORMAL, L"Tahoma");
  titleFont_ = font(12, FW_BOLD, L"Verdana");
  smallFont_ = font(10, FW_NORMAL, L"Verdana");
  auto make = [&](int id, const wchar_t* cls, DWORD style, DWORD exStyle, const wchar_t* text,
                  int x, int y, int w, int h, HFONT f) {
    // WS_VISIBLE is not among the styles, so each control starts hidden until Show is called for
    // it.
    HWND c = CreateWindowExW(exStyle, cls, text, WS_CHILD | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    controls_[id] = c;
    return c;
  };
  for (int id : {kPanelTitle, kLightTitle})
    make(id, L"STATIC", SS_LEFT, 0, L"", 8, 48, 176, 16, titleFont_);
  make(kNameBox, L"STATIC", SS_NOTIFY | SS_LEFT | SS_SUNKEN, 0, L"", 8, 336, 176, 24, panelFont_);
  make(kValueBoxX, L"STATIC", SS_NOTIFY | SS_CENTER | SS_SUNKEN, 0, L"", 8, 368, 56, 24, panelFont_);
  make(kValueBoxY, L"STATIC", SS_NOTIFY | SS_CENTER | SS_SUNKEN, 0, L"", 68, 368, 56, 24, panelFont_);
  make(kValueBoxZ, L"STATIC", SS_NOTIFY | SS_CENTER | SS_SUNKEN, 0, L"", 128, 368, 56, 24, panelFont_);
  make(kAngleLabel, L"STATIC", SS_CENTER | SS_SUNKEN, 0, L"", 128, 368, 30, 24, panelFont_);
  // The group frames are drawn by the main window beneath everything (a frame window would
  // keep the window's own painting out of the area it surrounds).
  for (int id : {kGroupFrame1, kGroupFrame2, kGroupFrame3}) frames_[id] = Frame{{8, 48, 184, 112}, false};
  make(kPanelScrollBar, L"SCROLLBAR", SBS_HORZ, 0, L"", 16, 48, 160, 32, panelFont_);
  // Looks the control up by id, so it has to follow the make call that registers the scroll bar.
  SetScrollRange(kPanelScrollBar, 0, 100);
  make(kDriverMovementBox, L"BUTTON", BS_3STATE, 0, L"Driver movement", 16, 48, 160, 16,
       panelFont_);
  make(kTestButton, L"BUTTON", BS_PUSHBUTTON, 0, L"Test", 16, 48, 32, 16, smallFont_);
  // SS_OWNERDRAW controls paint nothing themselves; the parent gets WM_DRAWITEM for them.
  for (int id : {kColorPreview, kHueBar, kColorField})
    make(id, L"STATIC", SS_NOTIFY | SS_OWNERDRAW, 0, L"", 0, 0, 24, 24, panelFont_);
  for (int id = kHeaderImageFirst; id <= kHeaderImageLast; ++id) {
    HWND image = make(id, L"STATIC", SS_BITMAP, 0, L"", 0, 0, 160, 16, smallFont_);
    if (HBITMAP bitmap = HeaderBitmap(id)) {
      SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
      bitmaps_.push_back(bitmap);
    }
  }
  for (int id : {kPartList, kGroupList, kFlagList, kDummyList, kLightKindList, kLightColorList,
                 kIntensityList, kFlashingList, kTimeList, kDelayList, kSpecialNameList,
                 kPresetList}) {
    const bool noBar = id == kLightKindList || id == kLightColorList || id == kFlashingList;
    // LBS_HASSTRINGS makes the owner-drawn lists keep their own copy of each text. Without it they
    // would store the bare pointer, and AddItem passes one to a temporary string.
    make(id, L"LISTBOX",
         LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | (noBar ? 0 : WS_VSCROLL) |
             (IsMultiple(id) ? LBS_EXTENDEDSEL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS : 0),
         WS_EX_CLIENTEDGE, L"", 0, 0, 100, 100, panelFont_);
  }
}

// Looks among the controls made here first, then among the window's buttons if that map is set.
// Unknown ids and group frames give null, which callers treat as nothing to do; methods that
// support frames must therefore test IsFrame first.
HWND Win32Controls::Handle(int id) const {
  auto it = controls_.find(id);
  if (it != controls_.end()) return it->second;
  if (buttons) {
    auto b = buttons->find(id);
    if (b != buttons->end()) return b->second;
  }
  return nullptr;
}

void Win32Controls::SetText(int id, const std::string& text) {
  Guard guard(*this);
  if (HWND c = Handle(id)) SetWindowTextW(c, FromCodePage(text).c_str());
}

std::string Win32Controls::Text(int id) {
  HWND c = Handle(id);
  if (!c) return {};
  const int n = GetWindowTextLengthW(c);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  GetWindowTextW(c, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n));
  return ToCodePage(text);
}

bool Win32Controls::IsFrame(int id) const {
  return id == kGroupFrame1 || id == kGroupFrame2 || id == kGroupFrame3;
}

void Win32Controls::InvalidateFrame(int id) {
  const Frame& f = frames_[id];
  const RECT area{f.place.left, f.place.top, f.place.right, f.place.bottom};
  // Only marks the area; the frame appears when the main window next paints and PaintFrames runs.
  InvalidateRect(parent_, &area, FALSE);
}

void Win32Controls::PaintFrames(HDC dc) {
  for (const auto& [id, f] : frames_) {
    if (!f.shown) continue;
    RECT r{f.place.left, f.place.top, f.place.right, f.place.bottom};
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
  }
}

void Win32Controls::Show(int id, bool shown) {
  if (IsFrame(id)) {
    // An unchanged state causes no repaint.
    if (frames_[id].shown == shown) return;
    frames_[id].shown = shown;
    InvalidateFrame(id);
    return;
  }
  HWND c = Handle(id);
  if (!c) return;
  // Whether it is shown, not whether it can be seen (the window itself may still be hidden).
  const bool now = (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) != 0;
  if (now == shown) return;
  if (!shown) {
    // What lay beneath is painted again (the panel face), whatever the order of the changes.
    const Rect r = Bounds(id);
    ShowWindow(c, SW_HIDE);
    const RECT area{r.left, r.top, r.right, r.bottom};
    InvalidateRect(parent_, &area, FALSE);
    return;
  }
  // Shows the control without activating it, so the focus stays where it was.
  ShowWindow(c, SW_SHOWNA);
}

void Win32Controls::Enable(int id, bool enabled) {
  if (HWND c = Handle(id)) EnableWindow(c, enabled ? TRUE : FALSE);
}

void Win32Controls::Move(int id, const Rect& client) {
  if (IsFrame(id)) {
    // Invalidated before and after the change, so the old place is cleared and the new one drawn.
    InvalidateFrame(id);
    frames_[id].place = client;
    InvalidateFrame(id);
    return;
  }
  if (buttons && buttons->count(id)) {  // a button keeps its size
    // SWP_NOSIZE makes the two zeros for width and height ignored.
    SetWindowPos(buttons->at(id), nullptr, client.left, client.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  if (HWND c = Handle(id))
    MoveWindow(c, client.left, client.top, client.right - client.left, client.bottom - client.top,
               TRUE);
}

// Gives the place in the main window's client coordinates, the same ones Move takes. An unknown id
// gives an empty rectangle.
Rect Win32Controls::Bounds(int id) {
  if (IsFrame(id)) return frames_[id].place;
  HWND c = Handle(id);
  if (!c) return {};
  RECT r{};
  GetWindowRect(c, &r);
  // The RECT is treated as two points, its corners. With the client area's origin at (100, 50) on
  // the screen, a corner at (292, 98) becomes (192, 48).
  MapWindowPoints(HWND_DESKTOP, parent_, reinterpret_cast<POINT*>(&r), 2);
  return Rect{r.left, r.top, r.right, r.bottom};
}

void Win32Controls::Redraw(int id) {
  if (HWND c = Handle(id)) InvalidateRect(c, nullptr, TRUE);
}

void Win32Controls::ClearList(int id) {
  Guard guard(*this);
  if (HWND c = Handle(id)) SendMessageW(c, LB_RESETCONTENT, 0, 0);
}

void Win32Controls::AddItem(int id, const std::string& text) {
  Guard guard(*this);
  if (HWND c = Handle(id))
    SendMessageW(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FromCodePage(text).c_str()));
}

int Win32Controls::ItemCount(int id) {
  HWND c = Handle(id);
  return c ? static_cast<int>(SendMessageW(c, LB_GETCOUNT, 0, 0)) : 0;
}

void Win32Controls::SetCurrentItem(int id, int index) {
  Guard guard(*this);
  if (HWND c = Handle(id)) {
    // LB_SETCURSEL works only on single-selection lists, so the others move the caret, which
    // leaves the selected rows as they are. An index of -1 clears the selection in a single list
    // but puts the caret on row 0 in a multiple one.
    if (IsMultiple(id))
      SendMessageW(c, LB_SETCARETINDEX, static_cast<WPARAM>(std::max(index, 0)), FALSE);
    else
      SendMessageW(c, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

int Win32Controls::CurrentItem(int id) {
  HWND c = Handle(id);
  if (!c) return -1;
  const LRESULT r = SendMessageW(c, IsMultiple(id) ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0);
  // An unknown id and a list with no current row both give -1.
  return r == LB_ERR ? -1 : static_cast<int>(r);
}

// LB_SETSEL takes the flag first and the row second, unlike LB_GETSEL. It applies only to
// multiple-selection lists, and a row of -1 means all rows.
void Win32Controls::SetItemSelected(int id, int index, bool selected) {
  Guard guard(*this);
  if (HWND c = Handle(id))
    SendMessageW(c, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(index));
}

bool Win32Controls::ItemSelected(int id, int index) {
  HWND c = Handle(id);
  // LB_ERR is -1, so the comparison with zero also answers false for a row that does not exist.
  return c && SendMessageW(c, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void Win32Controls::SetTopItem(int id, int index) {
  if (HWND c = Handle(id)) SendMessageW(c, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
}

// States are 0 for unchecked, 1 for checked and 2 for indeterminate; other values uncheck the box.
// Check translates back with the same numbers.
void Win32Controls::SetCheck(int id, int state) {
  Guard guard(*this);
  if (HWND c = Handle(id))
    SendMessageW(c, BM_SETCHECK,
                 state == 2 ? BST_INDETERMINATE : state == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Win32Controls::Check(int id) {
  HWND c = Handle(id);
  if (!c) return 0;
  const LRESULT r = SendMessageW(c, BM_GETCHECK, 0, 0);
  return r == BST_INDETERMINATE ? 2 : r == BST_CHECKED ? 1 : 0;
}

void Win32Controls::SetScrollRange(int id, int minimum, int maximum) {
  // The leading :: selects the Windows function; without it the name would resolve to this method.
  if (HWND c = Handle(id)) ::SetScrollRange(c, SB_CTL, minimum, maximum, TRUE);
}

void Win32Controls::SetScrollPosition(int id, int position) {
  if (HWND c = Handle(id)) ::SetScrollPos(c, SB_CTL, position, TRUE);
}

int Win32Controls::ScrollPosition(int id) {
  HWND c = Handle(id);
  return c ? ::GetScrollPos(c, SB_CTL) : 0;
}

// With a callback set, the state goes there and is not stored here. The getter has its own
// callback, so the two must be set together or a written state will not be read back.
void Win32Controls::SetButtonState(int id, int state) {
  if (onSetButtonState)
    onSetButtonState(id, state);
  else
    buttonStates_[id] = state;
}

int Win32Controls::ButtonState(int id) {
  if (onButtonState) return onButtonState(id);
  auto it = buttonStates_.find(id);
  // A button whose state was never set reads as 0, and asking does not add an entry to the map.
  return it == buttonStates_.end() ? 0 : it->second;
}

}  // namespace vornelle::win32
