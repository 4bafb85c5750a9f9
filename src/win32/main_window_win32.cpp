// The real main window on the Win32 API.
//
// [SECTION] Desktop settings
// [SECTION] Window
// [SECTION] Buttons
// [SECTION] Messages
#include "win32/main_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "model/text.h"
#include "platform/windows_text.h"
#include "qt/resource_data.h"
#include "scene/image_codec.h"
#include "editing/colors.h"
#include "ui/main_window.h"
#include "ui/panels.h"
#include "ui/menu.h"
#include "ui/panel_state.h"
#include "ui/status.h"
#include "ui/tooltips.h"

namespace vornelle::win32 {

namespace {

// Connects the editor logic to a Win32 window: it creates the window, menu, status line, panel
// controls and tool buttons, turns window messages into calls such as OnCommand, OnSize and
// OnMouseDown, and draws the finished frame with GDI. Create has to succeed before Run pumps
// messages; until it sets created_, input is dropped because the logic has no window yet. Messages
// find their object through the pointer stored at WM_NCCREATE. AfterEvent then brings the counts,
// the recent files and the title in line with the model. PostQuit ends the loop and saves the
// desktop settings when the exit code is 0.
constexpr wchar_t kWindowClass[] = L"VornelleMainWindow";
constexpr wchar_t kButtonClass[] = L"VornelleButton";
// The three components are equal, so this COLORREF (blue in the high byte) and the frame's
// 0x00C0C0C0 (red in the high byte) are the same grey.
constexpr COLORREF kFaceGrey = RGB(192, 192, 192);

// The picture of button id as 32 x 32 words 0x00RRGGBB (grey when it is missing).
std::array<std::uint32_t, 32 * 32> LoadButtonPicture(int id) {
  std::array<std::uint32_t, 32 * 32> pixels;
  // Grey first, so a missing resource, a failed decode or a picture smaller than 32 x 32 leaves
  // the face colour wherever no pixel is copied.
  pixels.fill(0x00C0C0C0);
  const std::string name = "button_" + std::to_string(id) + ".png";
  if (const EmbeddedResource* r = FindEmbeddedResource(name.c_str())) {
    RgbaImage image;
    std::string error;
    if (DecodePngRgba(r->data, r->size, 64, image, error)) {
      // A larger picture is cropped to its top left 32 x 32 pixels. The fourth byte of each pixel,
      // the alpha, is ignored.
      for (int y = 0; y < 32 && y < image.height; ++y)
        for (int x = 0; x < 32 && x < image.width; ++x) {
          const std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) *
                                                     static_cast<std::size_t>(image.width) +
                                                 static_cast<std::size_t>(x)) *
                                                4];
          pixels[static_cast<std::size_t>(y * 32 + x)] =
              static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        }
    }
  }
  return pixels;
}

// Copies `width` x `height` words 0x00RRGGBB (rows `stride` words apart, top-down) to the
// device at (x, y), pixel for pixel.
void Blit(HDC dc, int x, int y, int width, int height, int stride, const std::uint32_t* pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  // The bitmap is declared as wide as the stride, not as the copied part, so GDI steps from row to
  // row correctly when only the left part of a wider buffer is shown.
  info.bmiHeader.biWidth = stride;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
}

// Translates the MK_ bits of a mouse message into the logic's key bits. The middle button counts
// as the right one, so Shift with the middle button gives kKeyShift | kKeyRight.
int MouseKeys(WPARAM wParam) {
  int keys = 0;
  if (wParam & MK_SHIFT) keys |= kKeyShift;
  if (wParam & MK_CONTROL) keys |= kKeyCtrl;
  if (wParam & MK_LBUTTON) keys |= kKeyLeft;
  if (wParam & (MK_RBUTTON | MK_MBUTTON)) keys |= kKeyRight;
  return keys;
}

// Used by BuildMenu for the accelerators that are not letters. The switch names its cases without
// a default; a value outside them gives 0.
WORD VirtualKey(AccelKey key) {
  switch (key) {
    case AccelKey::F1: return VK_F1;
    case AccelKey::F5: return VK_F5;
    case AccelKey::F6: return VK_F6;
    case AccelKey::F7: return VK_F7;
    case AccelKey::F8: return VK_F8;
    case AccelKey::F9: return VK_F9;
    case AccelKey::Right: return VK_RIGHT;
    case AccelKey::Left: return VK_LEFT;
    case AccelKey::Down: return VK_DOWN;
    case AccelKey::Up: return VK_UP;
    case AccelKey::PageUp: return VK_PRIOR;
    case AccelKey::PageDown: return VK_NEXT;
    case AccelKey::End: return VK_END;
    case AccelKey::Tab: return VK_TAB;
  }
  return 0;
}

}  // namespace

// [SECTION] Desktop settings -----------------------------------------------------------------

std::string DesktopSettingsPath() {
  // With no buffer the call returns the length including the terminating zero; the second call
  // returns it without. For a value of 20 characters n is 21 and got is 20, so got >= n means the
  // variable grew in between. An unset or empty variable gives an empty path, which turns reading
  // and writing of the settings off.
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  const DWORD got = GetEnvironmentVariableW(L"APPDATA", value.data(), n);
  if (got == 0 || got >= n) return {};
  value.resize(got);
  std::string folder = Utf8FromUtf16(value);
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return folder + "/Vornelle/settings.txt";
}

// Reads the text line by line and falls back to the defaults without a message when the path is
// empty or the file is missing or unreadable. Unknown lines are skipped, and a later valid window
// line replaces an earlier one.
DesktopSettings ReadDesktopSettings(FileSystem& files, const std::string& path) {
  DesktopSettings settings;
  NoMessages quiet;
  std::vector<std::uint8_t> bytes;
  if (path.empty() || !files.Exists(path) || !ReadWholeFile(files, quiet, path, bytes, 1 << 16))
    return settings;
  const std::string text(bytes.begin(), bytes.end());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // The file is written with CR LF, and a file saved with bare LF reads the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first occurrence of a file wins, which keeps the list in its stored order; empty names
    // and names past kRecentFileCount are dropped.
    if (line.rfind("recent=", 0) == 0 && line.size() > 7 &&
        settings.recentFiles.size() < static_cast<std::size_t>(kRecentFileCount) &&
        std::find(settings.recentFiles.begin(), settings.recentFiles.end(), line.substr(7)) ==
            settings.recentFiles.end()) {
      settings.recentFiles.push_back(line.substr(7));
    } else if (line.rfind("window=", 0) == 0) {
      int x = 0, y = 0, w = 0, h = 0, m = 0;
      // All five numbers must be there and within range, or the whole line is ignored and the
      // start-up placement is used. "window=10 20 800 600 1" gives position 10, 20, size 800 x
      // 600, maximised; a width of 199 rejects the line.
      if (std::sscanf(line.c_str() + 7, "%d %d %d %d %d", &x, &y, &w, &h, &m) == 5 && w >= 200 &&
          h >= 150 && w <= 32767 && h <= 32767 && x > -32768 && x < 32767 && y > -32768 &&
          y < 32767) {
        settings.havePlace = true;
        settings.x = x;
        settings.y = y;
        settings.width = w;
        settings.height = h;
        settings.maximised = m != 0;
      }
    }
  }
  return settings;
}

// Writes the lines ReadDesktopSettings understands, the recent files in list order and then the
// window's place if one is known. The path needs a '/', since everything before the last one is
// created as the folder.
bool WriteDesktopSettings(FileSystem& files, Messages& messages, const std::string& path,
                          const DesktopSettings& settings) {
  if (path.empty()) return false;
  const std::string folder = path.substr(0, path.find_last_of('/'));
  if (!files.MakeFolders(folder)) return false;
  std::string text;
  for (const std::string& file : settings.recentFiles) text += "recent=" + file + "\r\n";
  if (settings.havePlace)
    text += "window=" + std::to_string(settings.x) + " " + std::to_string(settings.y) + " " +
            std::to_string(settings.width) + " " + std::to_string(settings.height) + " " +
            (settings.maximised ? "1" : "0") + "\r\n";
  WriteOptions options;
  options.quiet = true;
  return WriteFileSafely(files, messages, path, text.data(), text.size(), options);
}

// [SECTION] Window ---------------------------------------------------------------------------

Win32Editor::Win32Editor() {
  files_ = MakePosixFileSystem(messages_);
  // The platform record is filled before the Editor is constructed from it. It holds plain
  // pointers to this object's members, which therefore have to outlive the editor's use of them.
  platform_.messages = &messages_;
  platform_.files = files_.get();
  platform_.dialogs = &dialogs_;
  platform_.pointer = &pointer_;
  platform_.shell = &shell_;
  platform_.controls = &controls_;
  platform_.screen = ScreenSize{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  editor_ = std::make_unique<Editor>(platform_);
  editor_->ProgramDirectory = files_->CurrentDirectory();
  // The program's own folder holds help/ when the current one does not.
  std::wstring module(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  // A path that does not fit is cut and the buffer size returned, so n equal to the size means the
  // folder cannot be trusted to be whole and the help lookup is skipped.
  if (n > 0 && n < module.size()) {
    module.resize(n);
    std::string folder = Utf8FromUtf16(module);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    folder = folder.substr(0, folder.find_last_of('/'));
    if (files_->IsDirectory(folder + "/help")) editor_->InstalledHelpDirectory = folder + "/help";
  }
  controls_.onSetButtonState = [this](int id, int state) { SetButtonState(*editor_, id, state); };
  controls_.onButtonState = [this](int id) { return ButtonState(*editor_, id); };
  // A COLORREF is 0x00BBGGRR while the frame uses 0x00RRGGBB, so the components are taken apart
  // and put together in the other order.
  const DWORD highlight = GetSysColor(COLOR_HIGHLIGHT);
  editor_->HighlightColor = static_cast<std::uint32_t>(GetRValue(highlight)) << 16 |
                            static_cast<std::uint32_t>(GetGValue(highlight)) << 8 |
                            GetBValue(highlight);
  // The range has gaps, so IsButtonId filters it here and again in Create. The pictures go into
  // strip_, from which HandleButton composes each button when it paints.
  for (int id = kButtonFirst; id <= kButtonLast; ++id) {
    if (!IsButtonId(id)) continue;
    const auto picture = LoadButtonPicture(id);
    SetButtonPicture(strip_, id, picture.data());
  }
  settingsPath_ = DesktopSettingsPath();
}

// The editor must not call back into a window object that is being taken down, so its host pointer
// is cleared before the members go. The menu is not destroyed here because Windows destroys a menu
// together with the window it is attached to.
Win32Editor::~Win32Editor() {
  if (editor_) editor_->host = nullptr;
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

// Builds everything in dependency order: classes, menu, main window, status line, panel controls,
// buttons, tooltips and then the logic. False means that the window or the logic could not be
// created, and Run must not follow.
bool Win32Editor::Create(HINSTANCE instance, int show) {
  instance_ = instance;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = nullptr;  // WM_SETCURSOR sets the shape the pointer asks for
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  WNDCLASSW bc{};
  bc.lpfnWndProc = ButtonProc;
  bc.hInstance = instance;
  bc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  bc.lpszClassName = kButtonClass;
  RegisterClassW(&bc);

  BuildMenu();
  const WindowPlacement place = StartupPlacement(platform_.screen.width, platform_.screen.height);
  DesktopSettings settings = ReadDesktopSettings(*files_, settingsPath_);
  editor_->RecentFiles = settings.recentFiles;
  // The start-up size is the window's outer size, as on the system the Parts were made for.
  int x = place.x, y = place.y, width = place.width, height = place.height;
  bool maximised = place.maximised;
  // A saved place replaces the start-up placement as a whole, including the maximised state.
  if (settings.havePlace) {
    x = settings.x;
    y = settings.y;
    width = settings.width;
    height = settings.height;
    maximised = settings.maximised;
  }
  // Passing this as the creation parameter lets WindowProc find the object. Messages arrive before
  // the call returns, and Handle gets them with created_ still false.
  window_ = CreateWindowExW(WS_EX_ACCEPTFILES, kWindowClass, L"Vornelle",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                            menu_, instance, this);
  if (!window_) return false;
  INITCOMMONCONTROLSEX common{sizeof common, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&common);
  // The status line lies below the client area; a new window grows by its height, so the view
  // keeps the size it has (a place from the settings is the whole window as it was left).
  statusLine_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                                0, 0, 0, 0, window_, nullptr, instance, nullptr);
  LayOutStatusLine();  // its three parts exist before any text is set
  // For example, an outer height of 600 and a status line of 22 pixels give a window 622 high. A
  // saved place already includes the line; adding it again would make the window grow at every
  // start.
  if (statusLine_ && !settings.havePlace)
    SetWindowPos(window_, nullptr, 0, 0, width, height + StatusLineHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  controls_.buttons = &buttons_;
  controls_.Create(window_, instance);
  // The buttons are created without WS_VISIBLE and at 0, 0; PlaceButton later moves and shows
  // them. The id travels in the menu argument, as usual for child windows, and HandleButton reads
  // it back with GetDlgCtrlID.
  for (int id = kButtonFirst; id <= kButtonLast; ++id) {
    if (!IsButtonId(id)) continue;
    HWND b = CreateWindowExW(0, kButtonClass, L"", WS_CHILD, 0, 0, 32, 32, window_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
    buttons_[id] = b;
  }
  // The buttons' tooltips, in the words the Linux window shows.
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                              nullptr, instance, nullptr);
  if (tips) {
    for (const auto& [id, button] : buttons_) {
      const std::string text = ButtonToolTip(id);
      if (text.empty()) continue;
      std::wstring wide = FromCodePage(text);
      TOOLINFOW info{};
      info.cbSize = sizeof info;
      // TTF_IDISHWND makes uId the button's window handle instead of a number, and TTF_SUBCLASS
      // lets the tooltip watch the button's mouse messages itself, so HandleButton has nothing to
      // pass on.
      info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      info.hwnd = window_;
      info.uId = reinterpret_cast<UINT_PTR>(button);
      info.lpszText = wide.data();
      SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    }
  }
  RECT client{};
  GetClientRect(window_, &client);
  if (statusLine_) SendMessageW(statusLine_, WM_SIZE, 0, 0);
  const int viewHeight = std::max(0, static_cast<int>(client.bottom) - StatusLineHeight());
  // From here on Handle passes input to the logic. The WM_SIZE messages sent during creation were
  // not passed on, which is why OnSize is called by hand just below.
  created_ = CreateMainWindow(*editor_, *this, client.right, viewHeight);
  if (!created_) return false;
  OnSize(*editor_, client.right, viewHeight);
  SetStatusPart(2, FromCodePage(CarCountsText(editor_->model)));
  LayOutStatusLine();
  UpdateRecentFiles();
  // The window is maximised only when it is shown, so the size given at creation remains the one
  // it returns to when restored.
  ShowWindow(window_, maximised ? SW_SHOWMAXIMIZED : show);
  UpdateWindow(window_);
  return true;
}

// Builds the menu bar from MainMenu and the key table from Accelerators. Runs before the window
// exists, because CreateWindowExW takes the finished menu.
void Win32Editor::BuildMenu() {
  menu_ = CreateMenu();
  for (const MenuPopup& popup : MainMenu()) {
    HMENU sub = CreatePopupMenu();
    // The first popup is remembered as the file menu; UpdateRecentFiles inserts before kCmdQuit in
    // it, so that popup has to stay first and contain Quit.
    if (!fileMenu_) fileMenu_ = sub;
    for (const MenuEntry& entry : popup.entries) {
      // An id of 0 marks a separator. For the others the tab in the text sets the shortcut apart
      // in its own column.
      if (entry.id == 0) {
        AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      std::string text = entry.text;
      if (entry.shortcut[0] != '\0') text += std::string("\t") + entry.shortcut;
      AppendMenuW(sub, MF_STRING | (entry.grayed ? MF_GRAYED : 0),
                  static_cast<UINT_PTR>(entry.id), FromCodePage(text).c_str());
    }
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), FromCodePage(popup.title).c_str());
  }
  std::vector<ACCEL> table;
  for (const Accelerator& a : Accelerators()) {
    ACCEL entry{};
    entry.cmd = static_cast<WORD>(a.command);
    if (a.character) {
      // FVIRTKEY makes the letter a virtual key code, and those equal the capital letters, so
      // a.letter has to be a capital. Modifiers must match exactly: the keys in the other branch
      // do not fire while Ctrl, Shift or Alt is held.
      entry.fVirt = FVIRTKEY | FCONTROL;
      entry.key = static_cast<WORD>(a.letter);
    } else {
      entry.fVirt = FVIRTKEY;
      entry.key = VirtualKey(a.key);
    }
    table.push_back(entry);
  }
  accelerators_ = CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

// AfterEvent calls this after every mouse move too, so an unchanged list returns at once without
// touching the menu. recentShown_ has to equal the number of items really in the menu, as it
// decides which ids are deleted.
void Win32Editor::UpdateRecentFiles() {
  if (editor_->RecentFiles == shownRecent_ && recentShown_ == static_cast<int>(shownRecent_.size()))
    return;
  // Take out the items shown, then put the new ones before Quit (with a separator after).
  for (int i = 0; i < recentShown_; ++i) DeleteMenu(fileMenu_, static_cast<UINT>(kCmdRecentFirst + i), MF_BYCOMMAND);
  if (recentShown_ > 0) DeleteMenu(fileMenu_, 9999, MF_BYCOMMAND);
  shownRecent_ = editor_->RecentFiles;
  recentShown_ = 0;
  const int count = std::min<int>(static_cast<int>(shownRecent_.size()), kRecentFileCount);
  for (int i = 0; i < count; ++i) {
    std::string name = shownRecent_[static_cast<std::size_t>(i)];
    name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    // The number is the item's access key: the first file "a&b.car" becomes "&1 a&&b.car" and is
    // shown as "1 a&b.car". Only the part after the last slash or backslash is used.
    std::wstring text = L"&" + std::to_wstring(i + 1) + L" ";
    for (wchar_t c : Utf16FromUtf8(name)) {
      if (c == L'&') text += L'&';  // a file's own ampersands stay
      text += c;
    }
    // Each item goes directly before Quit and thus after the one inserted before it, which keeps
    // the order of the list.
    InsertMenuW(fileMenu_, kCmdQuit, MF_BYCOMMAND | MF_STRING,
                static_cast<UINT_PTR>(kCmdRecentFirst + i), text.c_str());
    ++recentShown_;
  }
  // The separator is given an id of its own so that the next rebuild can delete it by command like
  // the files. It is inserted as a text item and then changed in place.
  if (count > 0) InsertMenuW(fileMenu_, kCmdQuit, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 9999, L"");
  if (count > 0) ModifyMenuW(fileMenu_, 9999, MF_BYCOMMAND | MF_SEPARATOR, 9999, nullptr);
  DrawMenuBar(window_);
}

// Marks a loaded, modified model with " *". The text is compared with the one on the window first,
// because this runs after each event and setting an equal title would repaint the caption for
// nothing.
void Win32Editor::UpdateTitle() {
  std::wstring text = FromCodePage(title_.empty() ? std::string("Vornelle") : title_);
  if (editor_->model.ModelLoaded && editor_->model.Modified) text += L" *";
  wchar_t shown[1024] = {};
  GetWindowTextW(window_, shown, 1023);
  if (text != shown) SetWindowTextW(window_, text.c_str());
}

// Stores the normal rectangle and the maximised state separately, so a window closed while
// maximised still knows its restored size. If the placement cannot be read, only the recent files
// are written.
void Win32Editor::SaveSettings() {
  DesktopSettings settings;
  settings.recentFiles = editor_->RecentFiles;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(window_, &placement)) {
    const RECT& r = placement.rcNormalPosition;
    settings.havePlace = true;
    settings.x = r.left;
    settings.y = r.top;
    settings.width = r.right - r.left;
    settings.height = r.bottom - r.top;
    settings.maximised = placement.showCmd == SW_SHOWMAXIMIZED;
  }
  NoMessages quiet;
  WriteDesktopSettings(*files_, quiet, settingsPath_, settings);
}

// Does nothing before the logic runs or once the program is quitting. The path is UTF-8, as
// WM_DROPFILES passes it.
void Win32Editor::OpenPath(const std::string& path) {
  if (!created_ || quitting_ || path.empty()) return;
  OpenFileByName(*editor_, path);
  AfterEvent();
}

// Brings the frame of the window in line with the model after the logic has handled something. It
// may run very often: the three updates each compare with what is shown and return early when
// nothing changed.
void Win32Editor::AfterEvent() {
  if (!created_) return;
  SetStatusPart(2, FromCodePage(CarCountsText(editor_->model)));
  UpdateRecentFiles();
  UpdateTitle();
}

// Gives 0 when there is no status line, so callers can subtract it from the client height without
// a check.
int Win32Editor::StatusLineHeight() const {
  RECT r{};
  if (!statusLine_ || !GetWindowRect(statusLine_, &r)) return 0;
  return r.bottom - r.top;
}

// Part 0 is the result of the last command, 1 the pointer, 2 the counts. The text is remembered
// even without a status line. Only parts 1 and 2 change the layout, as their widths follow their
// texts.
void Win32Editor::SetStatusPart(int part, const std::wstring& text) {
  std::wstring& shown = statusTexts_[part];
  if (shown == text) return;
  shown = text;
  if (!statusLine_) return;
  SendMessageW(statusLine_, SB_SETTEXTW, static_cast<WPARAM>(part),
               reinterpret_cast<LPARAM>(shown.c_str()));
  if (part != 0) LayOutStatusLine();
}

// Needs the texts already stored in statusTexts_, as it measures them with the control's own font.
// An empty text still gets the 18 pixels of margin and edges.
void Win32Editor::LayOutStatusLine() {
  if (!statusLine_) return;
  // The pointer and counts parts are as wide as their texts (with a margin of 6 pixels on
  // each side and the part's edges); the result of the last command takes the rest.
  HDC dc = GetDC(statusLine_);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(statusLine_, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  int widths[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const std::wstring& text = statusTexts_[i + 1];
    SIZE size{0, 0};
    if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widths[i] = size.cx + 12 + 6;
  }
  SelectObject(dc, old);
  ReleaseDC(statusLine_, dc);
  RECT client{};
  GetClientRect(statusLine_, &client);
  const int grip = GetSystemMetrics(SM_CXVSCROLL);
  int edges[3];
  // The edges are counted from the right. With a client width of 800, a grip of 17 and widths of
  // 100 and 150, the counts start at 633 and the pointer part at 533. In a very narrow window the
  // edges stop at 0 instead of turning negative.
  edges[1] = std::max(0, static_cast<int>(client.right) - grip - widths[1]);
  edges[0] = std::max(0, edges[1] - widths[0]);
  edges[2] = -1;  // to the right end, over the size grip
  SendMessageW(statusLine_, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
}

void Win32Editor::ShowPointerText(int clientX, int clientY) {
  SetStatusPart(1, FromCodePage(PointerStatusText(editor_->view, editor_->model, clientX, clientY)));
}

// Returns the program's exit code, or -1 when GetMessageW fails. It has two ways of waiting: an
// animation runs flat out between messages, while an idle editor blocks and uses no processor
// time.
int Win32Editor::Run() {
  MSG msg;
  for (;;) {
    // Checked anew on each round, since any message may start or stop a motion. An open modal
    // dialog holds the animation.
    const bool animating =
        !quitting_ && ModalDepth() == 0 && AnimationRunning(*editor_);
    if (animating) {
      // The queue is emptied before each animation step, so input is not delayed by more than one
      // step. PeekMessageW reports WM_QUIT as an ordinary message, unlike GetMessageW, and it has
      // to be caught here.
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return quitCode_;
        if (!TranslateAcceleratorW(window_, accelerators_, &msg)) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
      }
      IdleStep(*editor_);
      AfterEvent();
      continue;
    }
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) return got == 0 ? static_cast<int>(msg.wParam) : -1;
    if (!TranslateAcceleratorW(window_, accelerators_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// WindowHost.

void Win32Editor::SetTitle(const std::string& title) {
  title_ = title;
  if (window_) UpdateTitle();
}

// Only marks the view's rectangle; PaintClient copies the frame at the next WM_PAINT. Nothing is
// erased first, which would flicker.
void Win32Editor::InvalidateView() {
  const ViewRect& v = editor_->view.Buffers.Rect;
  const RECT r{kViewLeft, kViewTop, kViewLeft + std::max(0, v.Width), kViewTop + std::max(0, v.Height)};
  InvalidateRect(window_, &r, FALSE);
}

// Copies the frame at once, without waiting for WM_PAINT. The rows of the frame buffer are
// ScreenWidth words apart however small the view is, so that is the stride.
void Win32Editor::PresentViewNow() {
  const ViewBuffers& b = editor_->view.Buffers;
  if (!ViewHasPixels(b)) return;
  HDC dc = GetDC(window_);
  Blit(dc, kViewLeft, kViewTop, b.Rect.Width, b.Rect.Height, b.ScreenWidth, b.Frame.Pixels.data());
  ReleaseDC(window_, dc);
}

void Win32Editor::InvalidateClient() { InvalidateRect(window_, nullptr, FALSE); }

void Win32Editor::InvalidateButton(int id) {
  auto it = buttons_.find(id);
  if (it != buttons_.end()) InvalidateRect(it->second, nullptr, FALSE);
}

// Only the top left corner of the rectangle is used, as a button is always 32 x 32. Ids without a
// button are ignored.
void Win32Editor::PlaceButton(int id, const Rect& client, bool shown) {
  auto it = buttons_.find(id);
  if (it == buttons_.end()) return;
  SetWindowPos(it->second, nullptr, client.left, client.top, 32, 32,
               SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Asks the logic for the item's state instead of being told it, so it can be called whenever
// something the item depends on has changed.
void Win32Editor::MenuItemChanged(int id) {
  EnableMenuItem(menu_, static_cast<UINT>(id),
                 MF_BYCOMMAND | (MenuGrayed(*editor_, id) ? MF_GRAYED : MF_ENABLED));
  CheckMenuItem(menu_, static_cast<UINT>(id),
                MF_BYCOMMAND | (MenuChecked(*editor_, id) ? MF_CHECKED : MF_UNCHECKED));
}

void Win32Editor::ShowStatus(const std::string& text) { SetStatusPart(0, FromCodePage(text)); }

// quitting_ is set first: it stops the animation and OpenPath, lets WM_CLOSE destroy the window,
// and keeps WM_DESTROY from posting a second quit message. The settings are saved while the window
// still exists, as its placement is read from it.
void Win32Editor::PostQuit(int code) {
  quitting_ = true;
  quitCode_ = code;
  if (window_ && code == 0) SaveSettings();
  PostQuitMessage(code);
}

void Win32Editor::PaintClient(HDC dc, const RECT& area) {
  const ViewBuffers& b = editor_->view.Buffers;
  const RECT view{kViewLeft, kViewTop, kViewLeft + std::max(0, b.Rect.Width),
                  kViewTop + std::max(0, b.Rect.Height)};
  // The grey face around the view, then the view itself.
  HBRUSH grey = CreateSolidBrush(kFaceGrey);
  HRGN rest = CreateRectRgnIndirect(&area);
  HRGN viewRegion = CreateRectRgnIndirect(&view);
  // The view is cut out of the grey region, so its pixels are written once and do not flash grey.
  // Without pixels the whole area is filled.
  if (ViewHasPixels(b)) CombineRgn(rest, rest, viewRegion, RGN_DIFF);
  FillRgn(dc, rest, grey);
  DeleteObject(rest);
  DeleteObject(viewRegion);
  DeleteObject(grey);
  controls_.PaintFrames(dc);
  if (!ViewHasPixels(b)) return;
  Blit(dc, kViewLeft, kViewTop, b.Rect.Width, b.Rect.Height, b.ScreenWidth, b.Frame.Pixels.data());
  if (editor_->AboutShown) {
    // The version, licence and address under the about picture.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The picture is centred, so it ends at (height + 300) / 2. In a view 500 high it covers rows
    // 100 to 399 and the text starts 6 pixels below, at 406.
    int y = view.top + (b.Rect.Height + kAboutImageHeight) / 2 + 6;
    for (const std::string& line : AboutLines()) {
      RECT box{view.left, y, view.right, y + metrics.tmHeight};
      DrawTextW(dc, Utf16FromUtf8(line).c_str(), -1, &box, DT_CENTER | DT_TOP | DT_SINGLELINE);
      y += metrics.tmHeight;
    }
    SelectObject(dc, old);
  }
}

// [SECTION] Owner-drawn items ----------------------------------------------------------------

namespace {

// The panel logic's item drawing on a GDI device context.
class GdiCanvas final : public ItemCanvas {
 public:
  // Borrows the device context and the font for the time of one WM_DRAWITEM and frees neither.
  GdiCanvas(HDC dc, HFONT font) : dc_(dc), font_(font) {}
  void FillRect(const Rect& r, std::uint32_t color) override {
    // Colours come as 0x00RRGGBB and are taken apart for RGB, which puts red in the low byte.
    HBRUSH brush = CreateSolidBrush(RGB(color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF));
    const RECT box{r.left, r.top, r.right, r.bottom};
    ::FillRect(dc_, &box, brush);
    DeleteObject(brush);
  }
  void CopyPixels(int x, int y, const std::uint32_t* pixels, int stride, int width,
                  int height) override {
    // Row by row, as the rows of a sprite lie `stride` words apart in the frame buffer.
    for (int row = 0; row < height; ++row)
      BlitRows(dc_, x, y + row, width, 1, stride,
               pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride));
  }
  void DrawText(int x, int y, const std::string& text, std::uint32_t color) override {
    HGDIOBJ old = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc_, &metrics);
    const std::wstring w = FromCodePage(text);
    // Centres the text in a row of 16 pixels, the height WM_MEASUREITEM reports: a font 13 high
    // starts 1 pixel down.
    TextOutW(dc_, x, y + (16 - metrics.tmHeight) / 2, w.c_str(), static_cast<int>(w.size()));
    SelectObject(dc_, old);
  }

 private:
  static void BlitRows(HDC dc, int x, int y, int width, int height, int stride,
                       const std::uint32_t* pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = stride;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels, &info, DIB_RGB_COLORS);
  }
  HDC dc_;
  HFONT font_;
};

}  // namespace

// Serves two kinds of control: the lists, drawn item by item at the rectangle given, and the
// colour controls, drawn whole from their own corner at 0, 0. Other ids are left undrawn.
void Win32Editor::DrawItem(const DRAWITEMSTRUCT& item) {
  Editor& e = *editor_;
  const int id = static_cast<int>(item.CtlID);
  const RECT& r = item.rcItem;
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  GdiCanvas canvas(item.hDC, font);
  if (id == kPartList || id == kFlagList) {
    // An empty list asks for its focus rectangle with item -1; there is no item to draw.
    if (item.itemID == static_cast<UINT>(-1)) return;
    const Rect rect{r.left, r.top, r.right, r.bottom};
    if (id == kPartList)
      DrawPartItem(e, canvas, static_cast<int>(item.itemID), rect);
    else
      DrawFlagItem(e, canvas, static_cast<int>(item.itemID), rect);
    return;
  }
  const CarModel& m = e.model;
  // Without a valid current colour the preview shows only its edge, and the picker controls are
  // drawn for black.
  const bool any = m.CurrentColor >= 0 && m.CurrentColor < static_cast<int>(m.Header.ColorCount);
  std::array<std::uint8_t, 4> current{0, 0, 0, 0};
  if (any) current = m.WorkingColors[m.CurrentColorTable & 3][m.CurrentColor];
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (id == kColorPreview) {
    // A sunken edge around the preset's colour.
    canvas.FillRect(Rect{0, 0, width, height}, 0x00C0C0C0);
    canvas.FillRect(Rect{0, 0, width, 1}, 0x00808080);
    canvas.FillRect(Rect{0, 0, 1, height}, 0x00808080);
    canvas.FillRect(Rect{0, height - 1, width, height}, 0x00FFFFFF);
    canvas.FillRect(Rect{width - 1, 0, width, height}, 0x00FFFFFF);
    if (any) {
      const std::uint32_t bgr = DrawPreview(current);  // 0x00BBGGRR
      // Swaps red and blue for the canvas: 0x00112233 becomes 0x00332211.
      canvas.FillRect(Rect{2, 2, width - 2, height - 2},
                      (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF));
    }
    return;
  }
  std::vector<std::uint32_t> pixels;
  if (id == kHueBar)
    DrawHueBar(e.panels.Picker, current, pixels);
  else if (id == kColorField)
    DrawField(e.panels.Picker, current, pixels);
  else
    return;
  const int w = id == kHueBar ? kHueBarWidth : kFieldSize;
  const int h = id == kHueBar ? kHueBarHeight : kFieldSize;
  // Blit reads w x h words, so a shorter buffer must not reach it.
  if (pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return;
  Blit(item.hDC, 0, 0, w, h, w, pixels.data());
}

// [SECTION] Buttons --------------------------------------------------------------------------

LRESULT CALLBACK Win32Editor::ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  // The button gets its editor the same way as the main window, through the creation parameter.
  // Messages that come before that go to the default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Editor*>(GetWindowLongPtrW(button, GWLP_USERDATA));
  if (!self) return DefWindowProcW(button, message, wParam, lParam);
  return self->HandleButton(button, message, wParam, lParam);
}

// Implements a push button with capture: it is held from press to release, follows the pointer in
// and out, and runs its command only when released inside. The coordinates are signed, as the
// captured pointer may be left of or above the button.
LRESULT Win32Editor::HandleButton(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = GetDlgCtrlID(button);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(button, &ps);
      const auto state = static_cast<std::uint8_t>(ButtonState(*editor_, id));
      const bool held = heldButton_ == id;
      ButtonLook look = ChooseButtonLook(id, state, held, held && heldInside_);
      // A held button may have no look of its own in this state; it is then drawn as if not held.
      if (look == ButtonLook::None) look = ChooseButtonLook(id, state, false, false);
      Blit(dc, 0, 0, 32, 32, 32, ComposeButton(strip_, id, look));
      EndPaint(button, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      heldButton_ = id;
      heldInside_ = true;
      SetCapture(button);
      InvalidateRect(button, nullptr, FALSE);
      UpdateWindow(button);
      return 0;
    case WM_MOUSEMOVE:
      if (heldButton_ == id) {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const bool inside = p.x >= 0 && p.y >= 0 && p.x < 32 && p.y < 32;
        if (inside != heldInside_) {
          heldInside_ = inside;
          InvalidateRect(button, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (heldButton_ == id) {
        const bool inside = heldInside_;
        // The held state is cleared and the button repainted before the command runs, so it does
        // not look pressed during a long command or a dialog the command opens.
        heldButton_ = 0;
        heldInside_ = false;
        ReleaseCapture();
        InvalidateRect(button, nullptr, FALSE);
        UpdateWindow(button);
        if (inside && created_) {
          OnCommand(*editor_, id, 0, true);
          AfterEvent();
        }
      }
      return 0;
    default:
      return DefWindowProcW(button, message, wParam, lParam);
  }
}

// [SECTION] Messages -------------------------------------------------------------------------

LRESULT CALLBACK Win32Editor::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // window_ is set here already, because Handle uses it for messages that arrive before
    // CreateWindowExW has returned.
    reinterpret_cast<Win32Editor*>(create->lpCreateParams)->window_ = window;
  }
  auto* self = reinterpret_cast<Win32Editor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

// Cases that need the running logic check created_ themselves, as the window gets messages while
// Create is still building it. What no case finishes goes to DefWindowProcW.
LRESULT Win32Editor::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  Editor& e = *editor_;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      PaintClient(dc, ps.rcPaint);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills everything
    case WM_SIZE:
      if (statusLine_) {
        SendMessageW(statusLine_, WM_SIZE, 0, 0);  // it places itself along the bottom
        LayOutStatusLine();
      }
      // A minimised window reports a size of zero; skipping it keeps the view as it was. Otherwise
      // the logic gets the client height less the status line, so a client of 700 with a line of
      // 22 gives 678.
      if (created_ && wParam != SIZE_MINIMIZED) {
        OnSize(e, LOWORD(lParam), std::max(0, HIWORD(lParam) - StatusLineHeight()));
        AfterEvent();
      }
      return 0;
    case WM_DISPLAYCHANGE:
      if (created_) OnScreenChanged(e, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_COMMAND: {
      if (!created_) return 0;
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      // lParam is the control's window, and 0 for menu items and accelerators. Notifications that
      // arrive while the panel fills its own controls are dropped, or they would come back to the
      // logic as the user's input.
      if (lParam != 0) {  // a panel control
        if (controls_.Updating()) return 0;
        OnCommand(e, id, code, true);
      } else {  // a menu item (code 0) or an accelerator (code 1)
        OnCommand(e, id, 0, false);
      }
      AfterEvent();
      return 0;
    }
    case WM_HSCROLL: {
      if (!created_ || !lParam) return 0;
      const int code = LOWORD(wParam);
      int position = HIWORD(wParam);
      // Only the two thumb codes carry a position in the high word; for line and page steps it is
      // read from the control. Codes above SB_THUMBTRACK, such as SB_ENDSCROLL at the end of each
      // scroll, are not passed on.
      if (code != SB_THUMBTRACK && code != SB_THUMBPOSITION)
        position = GetScrollPos(reinterpret_cast<HWND>(lParam), SB_CTL);
      if (code <= SB_THUMBTRACK) OnHorizontalScroll(e, code, position);
      AfterEvent();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!created_) return 0;
      // With the capture a drag goes on outside the window, and its button release arrives here
      // too.
      SetCapture(window_);
      OnMouseDown(e, message == WM_LBUTTONDOWN ? 1 : 2, MouseKeys(wParam), GET_X_LPARAM(lParam),
                  GET_Y_LPARAM(lParam));
      AfterEvent();
      return 0;
    case WM_MOUSEMOVE:
      if (!created_) return 0;
      OnMouseMove(e, MouseKeys(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (!e.editing.DragActive) ShowPointerText(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (!trackingLeave_) {
        // A WM_MOUSELEAVE when the pointer leaves the client area clears the pointer's text.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
        trackingLeave_ = TrackMouseEvent(&track) != FALSE;
      }
      AfterEvent();
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      if (created_) ShowPointerText(-1, -1);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (!created_) return 0;
      // wParam holds the buttons still down after this release. The capture stays until the last
      // one is up, so letting go of one of two buttons does not cut off the drag of the other.
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) ReleaseCapture();
      OnMouseUp(e, message == WM_LBUTTONUP ? 1 : 2, MouseKeys(wParam), GET_X_LPARAM(lParam),
                GET_Y_LPARAM(lParam));
      AfterEvent();
      return 0;
    case WM_MOUSEWHEEL: {
      if (!created_) return 0;
      // Fine wheels send parts of a notch, so the rest is carried over: three deltas of 40 give
      // one notch at the third. Division rounds towards zero, so -150 gives -1 notch and leaves
      // -30.
      wheelRest_ += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = wheelRest_ / WHEEL_DELTA;
      wheelRest_ -= notches * WHEEL_DELTA;
      if (notches == 0) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Wheel messages carry screen coordinates, unlike the other mouse messages here.
      ScreenToClient(window_, &p);
      OnWheel(e, notches, p.x, p.y);
      AfterEvent();
      return 0;
    }
    case WM_SETCURSOR:
      // Over the borders and the caption the default handling chooses the resize and arrow shapes.
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(pointer_.Cursor());
        return TRUE;
      }
      break;
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wParam);
      std::string path;
      // Only the first of several dropped files is opened. The length n excludes the terminating
      // zero, so the buffer has one more and is then cut back to n.
      if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        const UINT n = DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring name(n + 1, L'\0');
        DragQueryFileW(drop, 0, name.data(), n + 1);
        name.resize(n);
        path = Utf8FromUtf16(name);
      }
      // The drop is released before the file is opened, as its name has been copied by then. While
      // a dialog is open the file is ignored.
      DragFinish(drop);
      if (!path.empty() && ModalDepth() == 0) OpenPath(path);
      return 0;
    }
    case WM_MEASUREITEM: {
      // Sent while the lists are being created, so it does not depend on created_.
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      measure->itemHeight = 16;  // every item of the panel lists
      return TRUE;
    }
    case WM_DRAWITEM:
      if (created_) DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CTLCOLORSTATIC: {
      // The panel titles are white on dark grey; every other static on the panel face.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      auto dc = reinterpret_cast<HDC>(wParam);
      // The brushes are made once and kept until the program ends. Windows does not free a
      // returned brush, so making one for each message would leak.
      static HBRUSH face = CreateSolidBrush(kFaceGrey);
      static HBRUSH title = CreateSolidBrush(RGB(128, 128, 128));
      if (id == kPanelTitle || id == kLightTitle) {
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(128, 128, 128));
        return reinterpret_cast<LRESULT>(title);
      }
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, kFaceGrey);
      return reinterpret_cast<LRESULT>(face);
    }
    case WM_CLOSE:
      // Without running logic, or after PostQuit, there is nothing left to ask and the window goes
      // at once.
      if (!created_ || quitting_) {
        DestroyWindow(window_);
        return 0;
      }
      // The window stays until the logic agrees to end the program.
      OnClose(e);
      AfterEvent();
      return 0;
    case WM_DESTROY:
      // Covers a window destroyed without PostQuit, for which nothing else would end the message
      // loop.
      if (!quitting_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace vornelle::win32
