// The editor on Windows: one window on one thread; the window logic lives in src/ui, the
// window in src/win32.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "platform/windows_text.h"
#include "win32/main_window_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  vornelle::win32::Win32Editor editor;
  if (!editor.Create(instance, show)) return 0;
  // A file named on the command line ("Open with", a drop on the program's icon) opens at
  // once: the first argument that is no option, UTF-16 from the system, UTF-8 inside.
  int count = 0;
  if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::string path;
    for (int i = 1; i < count && path.empty(); ++i)
      if (arguments[i][0] != L'\0' && arguments[i][0] != L'-')
        path = vornelle::Utf8FromUtf16(arguments[i]);
    LocalFree(arguments);
    if (!path.empty()) editor.OpenPath(path);
  }
  return editor.Run();
}
