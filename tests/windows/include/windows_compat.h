// The few POSIX calls the portable tests use, on the C runtime of Windows. Included before
// every test source of the Windows build (CMakeLists.txt), and nowhere else.
#pragma once
#if defined(_WIN32) && defined(__cplusplus)
#include <direct.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (!overwrite && getenv(name)) return 0;
  return _putenv_s(name, value);
}
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
// Makes a new folder named after `pattern` (ending in XXXXXX).
inline char* mkdtemp(char* pattern) {
  const size_t n = strlen(pattern);
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (size_t i = n >= 6 ? n - 6 : 0; i < n; ++i) pattern[i] = 'a' + rand() % 26;
    if (_mkdir(pattern) == 0) return pattern;
  }
  return nullptr;
}
#endif
