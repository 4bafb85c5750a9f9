// The exit status macros of POSIX for the tests cross-built for Windows, where the status
// that _pclose and system return is the program's exit code itself.
#pragma once
#define WIFEXITED(status) ((status) != -1)
#define WEXITSTATUS(status) (status)
