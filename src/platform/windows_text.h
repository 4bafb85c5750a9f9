// Text and paths at the Win32 API (files_windows.cpp; the desktop layer uses them too).
// Inside the program text is UTF-8; the API takes and gives UTF-16.
#pragma once

#include <string>

namespace vornelle {

// Empty for text that is not valid UTF-8 (or UTF-16).
std::wstring Utf16FromUtf8(const std::string& text);
std::string Utf8FromUtf16(const std::wstring& text);
// A path for the API: '/' turned into '\', and a long one made absolute in the "\\?\" form.
std::wstring WindowsPath(const std::string& path);
// The errno of a GetLastError() code, for the system error box; kFileInUse for a file that
// another program holds open without sharing.
int ErrnoFromWindowsError(unsigned long code);

}  // namespace vornelle
