// The real main window on the Win32 API: the menu of the resource items with their shortcut
// texts, the accelerators, the 63 owner-drawn buttons, the client area that shows the view at
// (192, 48) straight from the frame buffer (SetDIBitsToDevice), the status line below it
// (the last command's result, what the pointer is over, the car's counts), dropped files, and
// the idle step of the animations. Events are forwarded to the window logic (ui/main_window.h);
// nothing here decides what a command does.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/editor.h"
#include "ui/toolbar.h"
#include "ui/window_host.h"
#include "win32/platform_win32.h"

namespace vornelle::win32 {

// Recent files and the window's place, in %APPDATA%\Vornelle\settings.txt (not the registry).
struct DesktopSettings {
  std::vector<std::string> recentFiles;
  bool havePlace = false;
  int x = 0, y = 0, width = 0, height = 0;
  bool maximised = false;
};
std::string DesktopSettingsPath();  // "" when %APPDATA% is unknown
DesktopSettings ReadDesktopSettings(FileSystem& files, const std::string& path);
bool WriteDesktopSettings(FileSystem& files, Messages& messages, const std::string& path,
                          const DesktopSettings& settings);

class Win32Editor final : public WindowHost {
 public:
  Win32Editor();
  ~Win32Editor() override;
  // Makes the window and runs the creation steps; false when they failed.
  bool Create(HINSTANCE instance, int show);
  // Opens a file named on the command line or dropped on the window.
  void OpenPath(const std::string& path);
  // The message loop; returns the quit code.
  int Run();

  Editor& editor() { return *editor_; }
  HWND window() const { return window_; }

  // WindowHost.
  void SetTitle(const std::string& title) override;
  void InvalidateView() override;
  void PresentViewNow() override;
  void InvalidateClient() override;
  void InvalidateButton(int id) override;
  void PlaceButton(int id, const Rect& client, bool shown) override;
  void MenuItemChanged(int id) override;
  void PostQuit(int code) override;
  void ShowStatus(const std::string& text) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleButton(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
  void BuildMenu();
  void UpdateRecentFiles();
  void UpdateTitle();
  void PaintClient(HDC dc, const RECT& area);
  void DrawItem(const DRAWITEMSTRUCT& item);
  void AfterEvent();
  void SaveSettings();
  // The status line: its height (0 before it exists), one of its three texts, and the widths
  // of its parts after a text or the window's width changed.
  int StatusLineHeight() const;
  void SetStatusPart(int part, const std::wstring& text);
  void LayOutStatusLine();
  void ShowPointerText(int clientX, int clientY);

  HWND window_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HMENU menu_ = nullptr, fileMenu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  Win32Messages messages_{&window_};
  Win32Dialogs dialogs_{&window_};
  Win32Pointer pointer_{&window_};
  Win32Shell shell_;
  Win32Controls controls_;
  std::unique_ptr<FileSystem> files_;
  Platform platform_;
  std::unique_ptr<Editor> editor_;
  ToolbarStrip strip_;
  std::map<int, HWND> buttons_;
  int heldButton_ = 0;
  bool heldInside_ = false;
  bool created_ = false;
  bool quitting_ = false;
  int quitCode_ = 0;
  std::string title_;
  std::vector<std::string> shownRecent_;
  int recentShown_ = 0;
  std::string settingsPath_;
  int wheelRest_ = 0;
  HWND statusLine_ = nullptr;
  std::wstring statusTexts_[3];  // the result, the pointer, the counts
  bool trackingLeave_ = false;
};

}  // namespace vornelle::win32
