// Reads the status line of the running editor's main window, for the editor's tests under
// Wine: prints "height N" (the status line's height in pixels), then "part I: TEXT" for each
// of its parts in UTF-8. Exit code 1 when there is no editor window or no status line.
// The texts are fetched with SB_GETTEXTW into memory taken in the editor's process, since
// the message's pointer is read there.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

}  // namespace

int wmain() {
  const HWND window = FindWindowW(L"VornelleMainWindow", nullptr);
  if (!window) {
    std::printf("no editor window\n");
    return 1;
  }
  const HWND status = FindWindowExW(window, nullptr, STATUSCLASSNAMEW, nullptr);
  if (!status) {
    std::printf("no status line\n");
    return 1;
  }
  RECT r{};
  GetWindowRect(status, &r);
  std::printf("height %ld\n", r.bottom - r.top);
  DWORD processId = 0;
  GetWindowThreadProcessId(status, &processId);
  const HANDLE process =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) {
    std::printf("the editor's process cannot be opened\n");
    return 1;
  }
  constexpr std::size_t kChars = 4096;
  void* remote = VirtualAllocEx(process, nullptr, kChars * sizeof(wchar_t), MEM_COMMIT | MEM_RESERVE,
                                PAGE_READWRITE);
  if (!remote) {
    CloseHandle(process);
    std::printf("no memory in the editor's process\n");
    return 1;
  }
  const int parts = static_cast<int>(SendMessageW(status, SB_GETPARTS, 0, 0));
  int result = 0;
  for (int part = 0; part < parts; ++part) {
    const LRESULT length = SendMessageW(status, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
    if (LOWORD(length) >= kChars) {
      std::printf("part %d: (too long)\n", part);
      result = 1;
      continue;
    }
    SendMessageW(status, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(remote));
    std::vector<wchar_t> text(kChars, L'\0');
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, remote, text.data(), (LOWORD(length) + 1) * sizeof(wchar_t),
                           &got)) {
      std::printf("part %d: (unreadable)\n", part);
      result = 1;
      continue;
    }
    text[LOWORD(length)] = L'\0';
    std::printf("part %d: %s\n", part, Utf8(text.data()).c_str());
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return result;
}
