// The real file system on Windows: the same promises as the POSIX one in files.cpp, on the
// Win32 API. Paths are UTF-8 inside the program and UTF-16 at the API; '/' and '\' both
// separate folders, and a long path gets the "\\?\" form so it is not cut at 260 letters.
//
// [SECTION] Text and paths
// [SECTION] Files
// [SECTION] Replacing a file
// [SECTION] The file system
#if defined(_WIN32)

#include <windows.h>

#include <sddl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_text.h"

namespace vornelle {

// [SECTION] Text and paths -------------------------------------------------------------------

std::wstring Utf16FromUtf8(const std::string& text) {
  // Empty text gives an empty result, and so do text too long for the API's int lengths and
  // invalid UTF-8, so a caller cannot tell these cases apart by the result. OpenForReading and
  // BeginReplacing turn an empty path into ENOENT.
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return {};
  const int size = static_cast<int>(text.size());
  // The first call has no output buffer and only counts the UTF-16 units; the second fills a
  // string of exactly that size. Both must have the same flags, or the count would not fit the
  // second. MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of being quietly replaced,
  // which could name another file.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), n);
  return out;
}

std::string Utf8FromUtf16(const std::wstring& text) {
  if (text.empty()) return {};
  // One UTF-16 unit takes at most three bytes in UTF-8, so this limit also keeps the byte count
  // from the sizing call within an int.
  if (text.size() > static_cast<std::size_t>(INT32_MAX / 4)) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

// Nearly every path in this file goes through here before it reaches the API. The result is
// absolute where the system can work it out. When GetFullPathNameW fails, the path goes on with
// only its slashes turned, and the call that uses it reports the error.
std::wstring WindowsPath(const std::string& path) {
  std::wstring w = Utf16FromUtf8(path);
  if (w.empty()) return {};
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  // The system takes a path with this prefix literally and does not resolve "." or "..", so one
  // that comes in with it is not touched. The slashes are turned first, so "//?/C:/x" is
  // recognised as well.
  if (w.rfind(L"\\\\?\\", 0) == 0) return w;
  // Always absolute: some calls (ReplaceFileW among them) do not take every relative form.
  const DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  // The sizing call counts the closing zero, the second call does not: for "C:\a" n is 4 + 1 = 5
  // and got is 4. If got is n or more, the path grew between the calls (the current folder can
  // change), and the buffer holds nothing usable.
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return w;
  full.resize(got);
  // Below the old limit (less room for a temporary file's name) the path goes as it is.
  if (full.size() < 200) return full;
  // A network path needs its own long form, where "UNC\" stands in place of the two leading
  // backslashes: "\\server\share\x" becomes "\\?\UNC\server\share\x". Putting the plain prefix in
  // front would not name the share.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// Callers see errno values on every platform, so each Win32 code must end up as one of them or as
// one of the program's own codes, such as kFileInUse.
int ErrnoFromWindowsError(unsigned long code) {
  switch (code) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NO_UNICODE_TRANSLATION:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      // Kept apart from EACCES: here another program holds or maps the file, and a later try may
      // succeed without any change of rights.
      return kFileInUse;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    // Reaching the end is no system error. The 0 agrees with WindowsFile::Read, which reports a
    // read of zero bytes as code 0 too.
    case ERROR_HANDLE_EOF:
      return 0;
    // An unlisted code must not become 0, since WriteAll's callers take 0 for success.
    default:
      return EIO;
  }
}

namespace {

// Must run straight after the call that failed: another API call in between, even a CloseHandle,
// may overwrite the thread's last error.
void SetErrnoFromLastError() { errno = ErrnoFromWindowsError(GetLastError()); }

std::string ForwardSlashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The folder part of a path, without its closing separator except at a root: "a/b.txt" gives "a",
// "b.txt" gives "." and "C:/b.txt" gives "C:/".
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  // The slash has to stay here, because "C:" alone means the current folder of drive C and not its
  // root.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);  // "C:/"
  return path.substr(0, slash);
}

DWORD MoveMethod(SeekFrom from) {
  return from == SeekFrom::Start ? FILE_BEGIN : from == SeekFrom::Current ? FILE_CURRENT : FILE_END;
}

// Writes all `n` bytes; 0 when every byte went, else the error code.
int WriteAll(HANDLE h, const void* buffer, std::size_t n) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  while (n > 0) {
    // WriteFile takes a 32-bit length, while n may be 64 bits wide. Pieces of at most 1 GiB avoid
    // cutting the length off: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const DWORD chunk = n > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(n);
    DWORD put = 0;
    if (!WriteFile(h, in, chunk, &put, nullptr)) return ErrnoFromWindowsError(GetLastError());
    // A write that succeeds but moves no bytes would make this loop run for ever, so it is
    // reported as a full disk.
    if (put == 0) return ENOSPC;
    in += put;
    n -= put;
  }
  return 0;
}

bool SeekHandle(HANDLE h, std::int64_t offset, SeekFrom from) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  return SetFilePointerEx(h, distance, nullptr, MoveMethod(from)) != 0;
}

std::int64_t HandleSize(HANDLE h) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(h, &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

std::int64_t HandlePosition(HANDLE h) {
  LARGE_INTEGER zero, at;
  zero.QuadPart = 0;
  // Moving by zero from the current place leaves the position alone and reports it.
  if (!SetFilePointerEx(h, zero, &at, FILE_CURRENT)) return -1;
  return static_cast<std::int64_t>(at.QuadPart);
}

// [SECTION] Files ----------------------------------------------------------------------------

class WindowsFile final : public File {
 public:
  // Takes over the handle, which Close or the destructor gives back. `action` is kept as a bare
  // pointer, so it must outlive the file; the callers here pass string literals. `messages` must
  // outlive it too.
  WindowsFile(HANDLE h, Messages* messages, std::string path, const char* action)
      : h_(h), messages_(messages), path_(std::move(path)), action_(action) {}
  ~WindowsFile() override { Close(); }

  // All or nothing: true means that all n bytes arrived. On false the start of the buffer may
  // already be overwritten and the file position has moved past what was read, so the caller must
  // not use the buffer as if it were whole.
  bool Read(void* buffer, std::size_t n) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
      const DWORD chunk = n > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(n);
      DWORD got = 0;
      if (!ReadFile(h_, out, chunk, &got, nullptr)) {
        Fail(ErrnoFromWindowsError(GetLastError()));
        return false;
      }
      if (got == 0) {  // end of file: the system reports no error code
        Fail(0);
        return false;
      }
      out += got;
      n -= got;
    }
    return true;
  }

  bool Write(const void* buffer, std::size_t n) override {
    if (const int code = WriteAll(h_, buffer, n)) {
      Fail(code);
      return false;
    }
    return true;
  }

  bool Seek(std::int64_t offset, SeekFrom from) override {
    if (!SeekHandle(h_, offset, from)) {
      Fail(ErrnoFromWindowsError(GetLastError()));
      return false;
    }
    return true;
  }

  std::int64_t Size() override { return HandleSize(h_); }
  std::int64_t Position() override { return HandlePosition(h_); }

  void Close() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    // The handle is forgotten once closed, so a second Close, or the destructor after it, cannot
    // close a handle number the system has since given to something else.
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  void Fail(int code) {
    if (messages_ && !quiet_) messages_->SystemError(code, action_, path_);
  }
  HANDLE h_;
  Messages* messages_;
  std::string path_;
  const char* action_;
};

// [SECTION] Replacing a file -----------------------------------------------------------------

class WindowsReplacement final : public ReplacementFile {
 public:
  // Bytes go to the temporary file, and the target keeps its old contents until Commit puts the
  // new file in its place. The object owns both the handle and the temporary file: dropped without
  // a successful Commit, it closes the one and deletes the other.
  WindowsReplacement(HANDLE h, Messages* messages, std::string shownPath, std::wstring temporary,
                     std::wstring target, bool existed, bool durable, bool replaceExisting)
      : h_(h),
        messages_(messages),
        shown_(std::move(shownPath)),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        existed_(existed),
        durable_(durable),
        replace_(replaceExisting) {}
  ~WindowsReplacement() override {
    // The handle must be closed before the delete, because the temporary file was opened without
    // sharing and cannot be deleted while it is open.
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    if (!committed_) DeleteFileW(temporary_.c_str());
  }
  void KeepAttributes(DWORD attributes) { attributes_ = attributes; }

  // MakeTemporaryFile opens the file for writing alone, so there is nothing to read through this
  // handle.
  bool Read(void*, std::size_t) override { return Fail(EBADF); }
  bool Write(const void* buffer, std::size_t n) override {
    if (h_ == INVALID_HANDLE_VALUE || closed_) return Fail(EBADF);
    if (const int code = WriteAll(h_, buffer, n)) return Fail(code);
    return true;
  }
  bool Seek(std::int64_t offset, SeekFrom from) override {
    if (h_ == INVALID_HANDLE_VALUE) return Fail(EBADF);
    if (!SeekHandle(h_, offset, from)) return Fail(ErrnoFromWindowsError(GetLastError()));
    return true;
  }
  std::int64_t Size() override { return h_ == INVALID_HANDLE_VALUE ? -1 : HandleSize(h_); }
  std::int64_t Position() override {
    return h_ == INVALID_HANDLE_VALUE ? -1 : HandlePosition(h_);
  }
  // Only ends the writing. The handle stays open, because Commit still has to flush it and refuses
  // to work without it; Seek, Size and Position go on working until then.
  void Close() override { closed_ = true; }

  // The order matters: flush, close, then swap the names. Problems are left in errno and not sent
  // to messages, unlike those of Write and Seek.
  bool Commit() override {
    if (h_ == INVALID_HANDLE_VALUE || committed_) {
      errno = EBADF;
      return false;
    }
    // The contents must reach the disk before the name points to them; otherwise a power cut after
    // the swap could leave the target with missing data.
    if (durable_ && !FlushFileBuffers(h_)) {
      SetErrnoFromLastError();
      return false;
    }
    // The temporary file is shared with nobody, so it has to be closed before it can be moved. h_
    // is cleared first, so that the destructor does not close the same handle again, even if
    // CloseHandle fails.
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h)) {
      SetErrnoFromLastError();
      return false;
    }
    // ReplaceFileW keeps the target's attributes, security and streams; a program holding the
    // target open without sharing makes it fail with the target as it was. A new file is moved
    // into place, written through to the disk.
    const BOOL moved =
        existed_ ? ReplaceFileW(target_.c_str(), temporary_.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                nullptr, nullptr)
                 : MoveFileExW(temporary_.c_str(), target_.c_str(),
                               (replace_ ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH);
    // committed_ stays false, so the destructor deletes the temporary file. The handle is gone by
    // now, so calling Commit again gives EBADF; a new try needs a new BeginReplacing.
    if (!moved) {
      SetErrnoFromLastError();
      return false;
    }
    committed_ = true;
    // Some implementations of ReplaceFileW leave out the attributes (hidden, system, archive):
    // they are put back by hand, which changes nothing where they were kept.
    if (existed_ && attributes_ != INVALID_FILE_ATTRIBUTES)
      SetFileAttributesW(target_.c_str(), attributes_);
    return true;
  }

 private:
  // Returns false in every case, so that callers can report and leave in one statement.
  bool Fail(int code) {
    if (messages_ && !quiet_) messages_->SystemError(code, "writing", shown_);
    return false;
  }
  HANDLE h_;
  Messages* messages_;
  std::string shown_;
  std::wstring temporary_;
  std::wstring target_;
  bool existed_;
  bool durable_;
  bool replace_;  // false: the move fails on anything standing at the target
  // INVALID_FILE_ATTRIBUTES means that none were handed over, and Commit then leaves the target's
  // attributes alone.
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  bool closed_ = false;
  bool committed_ = false;
};

// The process id and the tick count are mixed into the seed, so two processes differ even where
// random_device gives both the same numbers.
std::string RandomLetters(int count) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                         static_cast<std::uint64_t>(GetCurrentProcessId()) ^
                         static_cast<std::uint64_t>(GetTickCount64()));
  std::string out;
  // sizeof counts the closing zero of the array, hence the minus one: the index runs from 0 to 35.
  for (int i = 0; i < count; ++i) out += kLetters[random() % (sizeof kLetters - 1)];
  return out;
}

// The process id in a temporary file's name (".vrnl" + id + "." + 10 letters + ".tmp"), 0
// when the name is not one of ours.
unsigned long TemporaryNamePid(const std::string& leaf) {
  constexpr std::size_t kRandom = 10, kEnd = 4;
  // The shortest name has one digit: 5 for ".vrnl", 2 for the digit and the dot, 10 letters and 4
  // for ".tmp", 21 in all. The check also keeps the compare at the end of the name within the
  // string.
  if (leaf.size() < 5 + 2 + kRandom + kEnd || leaf.compare(0, 5, ".vrnl") != 0 ||
      leaf.compare(leaf.size() - kEnd, kEnd, ".tmp") != 0)
    return 0;
  std::size_t at = 5;
  unsigned long pid = 0;
  // The bound stops the loop after nine digits when the first is not zero, so pid cannot overflow.
  // A longer number then fails the test for the dot and the name counts as foreign.
  while (at < leaf.size() && leaf[at] >= '0' && leaf[at] <= '9' && pid < 100000000UL)
    pid = pid * 10 + static_cast<unsigned long>(leaf[at++] - '0');
  // For ".vrnl42.abcdefghij.tmp" (22 letters) at is 7 here, and 22 - 7 - 1 = 14 is exactly the 10
  // letters and ".tmp". Anything longer or shorter was not made by MakeTemporaryFile.
  if (at == 5 || leaf[at] != '.' || leaf.size() - at - 1 != kRandom + kEnd) return 0;
  return pid;
}

bool ProcessRuns(unsigned long pid) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's runs
  DWORD code = 0;
  // An ended process can still be opened while someone holds a handle to it, so opening it proves
  // nothing and the exit code decides.
  const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
}

// Makes the temporary file ".vrnl" + the process id + "." + 10 random letters + ".tmp" in
// `folder` with CREATE_NEW, shared with nobody while it is written.
HANDLE MakeTemporaryFile(const std::string& folder, std::wstring& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The name has to keep to the pattern that TemporaryNamePid reads, or left-over files would no
    // longer be found. The file lies in the target's own folder, so that Commit can swap names
    // within one volume.
    name = WindowsPath(folder + "/.vrnl" + std::to_string(GetCurrentProcessId()) + "." +
                       RandomLetters(10) + ".tmp");
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    // Only a name already in use is worth another try with new letters. Other errors, such as a
    // missing folder, would come back each time.
    if (GetLastError() != ERROR_FILE_EXISTS) {
      SetErrnoFromLastError();
      return INVALID_HANDLE_VALUE;
    }
  }
  errno = EEXIST;
  return INVALID_HANDLE_VALUE;
}

// A security descriptor that lets only the current user (and the system) into a folder.
// Empty when the user cannot be told; the folder then inherits its parent's, which for the
// user's temporary folder is the user's already.
std::wstring OnlyThisUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  // This call is expected to fail: it is there to learn the size, which depends on the length of
  // the user's SID.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size ? size : 1);
  std::wstring sddl;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    LPWSTR sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      // D:P is an access list that takes nothing from the parent folder. Each entry allows (A)
      // full access (FA) and passes to files and folders inside (OICI), one for the user's SID and
      // one for the local system (SY).
      sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")(A;OICI;FA;;;SY)";
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return sddl;
}

// [SECTION] The file system ------------------------------------------------------------------

class WindowsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> OpenForReading(const std::string& path) override {
    const std::wstring w = WindowsPath(path);
    if (w.empty()) {
      errno = ENOENT;
      return nullptr;
    }
    // Opening a folder this way would fail with "access denied", so it is checked first to give
    // the caller EISDIR.
    const DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      errno = EISDIR;
      return nullptr;
    }
    // Others may read, write, and replace it meanwhile, as on Linux.
    const HANDLE h = CreateFileW(w.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      SetErrnoFromLastError();
      return nullptr;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {  // a device or a pipe ("CON", "\\.\pipe\...")
      CloseHandle(h);
      errno = kNotARegularFile;
      return nullptr;
    }
    return std::make_unique<WindowsFile>(h, messages, path, "reading");
  }
  // Writes straight into the named file: an existing one is emptied at once and its old contents
  // are lost even if the writing fails later. BeginReplacing is the way to keep them until the
  // end.
  std::unique_ptr<File> CreateForWriting(const std::string& path) override {
    const HANDLE h = CreateFileW(WindowsPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      SetErrnoFromLastError();
      return nullptr;
    }
    return std::make_unique<WindowsFile>(h, messages, path, "writing");
  }
  // Checks everything that can be known beforehand, then makes the temporary file; the target is
  // not changed here. Null means failure, with the reason in errno.
  std::unique_ptr<ReplacementFile> BeginReplacing(const std::string& path,
                                                  const WriteOptions& options) override {
    const std::wstring target = WindowsPath(path);
    if (target.empty()) {
      errno = ENOENT;
      return nullptr;
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // Only a missing file may go on as "new". A missing folder gives another code
    // (ERROR_PATH_NOT_FOUND) and ends here, as does a path that may not be looked at.
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) {
      SetErrnoFromLastError();
      return nullptr;
    }
    if (exists && !options.replaceExisting) {
      errno = EEXIST;
      return nullptr;
    }
    // A link standing at the name is replaced by a new file of its own when links are not
    // followed (the system's own resolution follows them otherwise).
    if (exists && !options.followLinks && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      exists = false;
    if (exists) {
      if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        errno = EISDIR;
        return nullptr;
      }
      if (attributes & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return nullptr;
      }
      // Opening it for writing as the replacement will tells, before anything is written,
      // whether the user may write it and whether another program holds it without sharing.
      const HANDLE probe = CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (probe == INVALID_HANDLE_VALUE) {
        SetErrnoFromLastError();
        return nullptr;
      }
      const DWORD type = GetFileType(probe);
      CloseHandle(probe);
      if (type != FILE_TYPE_DISK) {
        errno = kNotARegularFile;
        return nullptr;
      }
    }
    if (options.durable) RemoveAbandonedTemporaryFiles(path);
    std::wstring temporary;
    const HANDLE h = MakeTemporaryFile(FolderOf(path), temporary);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    auto replacement = std::make_unique<WindowsReplacement>(
        h, messages, path, temporary, target, exists, options.durable, options.replaceExisting);
    // Called only for a file that is really replaced. The temporary attribute is taken out, since
    // it tells the system to avoid writing the contents to disk.
    if (exists) replacement->KeepAttributes(attributes & ~DWORD{FILE_ATTRIBUTE_TEMPORARY});
    return replacement;
  }
  bool Delete(const std::string& path) override {
    if (DeleteFileW(WindowsPath(path).c_str())) return true;
    SetErrnoFromLastError();
    return false;
  }
  bool Exists(const std::string& path) override {
    return GetFileAttributesW(WindowsPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  bool IsDirectory(const std::string& path) override {
    const DWORD a = GetFileAttributesW(WindowsPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool MakeFolders(const std::string& path) override {
    const std::wstring w = WindowsPath(path);
    const DWORD a = GetFileAttributesW(w.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) {
      if (a & FILE_ATTRIBUTE_DIRECTORY) return true;
      errno = ENOTDIR;
      return false;
    }
    // Closing separators go first, or "a/b/" would give "a/b" as the folder above, the same folder
    // again. For "C:/a/b" the calls go up to "C:/a" and stop there, because a drive's root cannot
    // be created.
    std::string above = path;
    while (!above.empty() && (above.back() == '/' || above.back() == '\\')) above.pop_back();
    const std::size_t slash = above.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0 && !(slash == 2 && above[1] == ':') &&
        !MakeFolders(above.substr(0, slash)))
      return false;
    if (CreateDirectoryW(w.c_str(), nullptr)) return true;
    // Another process may have made the folder since the check above; the result is the same, so
    // that counts as success.
    if (GetLastError() == ERROR_ALREADY_EXISTS && IsDirectory(path)) return true;
    SetErrnoFromLastError();
    return false;
  }
  bool NameTaken(const std::string& path) override {
    return GetFileAttributesW(WindowsPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // Looks in the folder of `path`, not in `path` itself. A file goes only if its name has the
  // exact form and the process in it no longer runs; this process's own files are skipped, as they
  // may belong to replacements still under way.
  int RemoveAbandonedTemporaryFiles(const std::string& path) override {
    const std::string folder = FolderOf(path);
    // Names are gathered first and deleted afterwards, so the folder does not change while it is
    // being listed.
    std::vector<std::string> found;
    ForEachEntry(folder + "/.vrnl*.tmp", [&](const WIN32_FIND_DATAW& entry) {
      if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return;
      const std::string leaf = Utf8FromUtf16(entry.cFileName);
      const unsigned long pid = TemporaryNamePid(leaf);
      if (pid == 0 || pid == GetCurrentProcessId() || ProcessRuns(pid)) return;
      found.push_back(folder + "/" + leaf);
    });
    int removed = 0;
    // A writer that still runs holds its file without sharing: that delete fails.
    for (const std::string& file : found)
      if (DeleteFileW(WindowsPath(file).c_str())) ++removed;
    return removed;
  }
  bool SetCurrentDirectory(const std::string& path) override {
    return SetCurrentDirectoryW(WindowsPath(path).c_str()) != 0;
  }
  std::string CurrentDirectory() override {
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring buffer(n, L'\0');
    const DWORD got = GetCurrentDirectoryW(n, buffer.data());
    // As in WindowsPath, n counts the closing zero and got does not, so got >= n means the folder
    // changed to a longer one between the two calls.
    if (got == 0 || got >= n) return {};
    buffer.resize(got);
    return ForwardSlashes(Utf8FromUtf16(buffer));
  }
  ~WindowsFileSystem() override {
    // Closes the locks but leaves the folders and their lock files in place. A later
    // RemoveAbandonedTempDirectories can then delete the lock and take the folder away.
    for (const auto& [folder, h] : locks_) CloseHandle(h);
  }
  // Returns the new folder's path, or an empty string on failure. Pass that same string to
  // RemoveDirectory, since it is the key under which the lock is kept.
  std::string MakePrivateTempDirectory(const std::string& prefix) override {
    const std::string base = TempBase();
    if (base.empty()) return {};
    const std::wstring sddl = OnlyThisUser();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof security;
    if (!sddl.empty() && ConvertStringSecurityDescriptorToSecurityDescriptorW(
                             sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
      security.lpSecurityDescriptor = descriptor;
    std::string folder;
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
      const std::string candidate = base + "/" + prefix + RandomLetters(6);
      // CreateDirectoryW fails on a name that exists, so a folder made by someone else is never
      // taken over. The access list is set in the same call, which leaves no moment when the
      // folder stands open to others.
      if (CreateDirectoryW(WindowsPath(candidate).c_str(), descriptor ? &security : nullptr))
        folder = candidate;
      else if (GetLastError() != ERROR_ALREADY_EXISTS)
        break;
    }
    if (descriptor) LocalFree(descriptor);
    if (folder.empty()) return {};
    // The lock file is held open without sharing while this process runs: another process
    // cannot delete it until the system closes it, at the latest when this one ends.
    const HANDLE lock = CreateFileW(WindowsPath(folder + "/" + kLockFile).c_str(), GENERIC_WRITE,
                                    0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock != INVALID_HANDLE_VALUE) {
      const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
      DWORD put = 0;
      WriteFile(lock, pid.data(), static_cast<DWORD>(pid.size()), &put, nullptr);
      locks_[folder] = lock;
    }
    return folder;
  }
  // For a folder from MakePrivateTempDirectory the lock is closed and its file deleted first, as
  // the system removes only empty folders. The caller must have deleted everything else in it.
  bool RemoveDirectory(const std::string& path) override {
    auto lock = locks_.find(path);
    if (lock != locks_.end()) {
      CloseHandle(lock->second);
      DeleteFileW(WindowsPath(path + "/" + kLockFile).c_str());
      locks_.erase(lock);
    }
    return RemoveDirectoryW(WindowsPath(path).c_str()) != 0;
  }
  int RemoveAbandonedTempDirectories(const std::string& prefix) override {
    const std::string base = TempBase();
    // An empty prefix would match every folder in the user's temporary folder.
    if (base.empty() || prefix.empty()) return 0;
    std::vector<std::string> candidates;
    ForEachEntry(base + "/" + prefix + "*", [&](const WIN32_FIND_DATAW& entry) {
      const std::string name = Utf8FromUtf16(entry.cFileName);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && name.size() > prefix.size())
        candidates.push_back(base + "/" + name);
    });
    int removed = 0;
    for (const std::string& folder : candidates) {
      if (locks_.count(folder)) continue;  // this process's own
      const std::wstring lockPath = WindowsPath(folder + "/" + kLockFile);
      // A folder without a lock file may belong to another program, or to a process that has made
      // the folder but not yet its lock, so it is left alone.
      if (GetFileAttributesW(lockPath.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      if (!DeleteFileW(lockPath.c_str())) continue;  // its editor still runs
      // Deleting the lock showed that no process holds the folder any more. Files directly inside
      // go now; subfolders are not entered, and a folder that still holds something is neither
      // removed nor counted.
      ForEachEntry(folder + "/*", [&](const WIN32_FIND_DATAW& entry) {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          DeleteFileW(WindowsPath(folder + "/" + Utf8FromUtf16(entry.cFileName)).c_str());
      });
      if (RemoveDirectoryW(WindowsPath(folder).c_str())) ++removed;
    }
    return removed;
  }

  Messages* messages = nullptr;

 private:
  // Calls visit for each match except "." and "..". A folder that cannot be listed looks the same
  // as one without matches.
  template <typename Visit>
  static void ForEachEntry(const std::string& pattern, Visit visit) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW(WindowsPath(pattern).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      if (std::wcscmp(entry.cFileName, L".") != 0 && std::wcscmp(entry.cFileName, L"..") != 0)
        visit(entry);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  // The user's temporary folder (GetTempPathW: %TMP%, %TEMP% or the profile's), without the
  // closing separator.
  static std::string TempBase() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // When the buffer is too small the call returns the size it needs and not a length, so a
    // larger n must not be used as one.
    if (n == 0 || n > MAX_PATH + 1) return {};
    std::string base = ForwardSlashes(Utf8FromUtf16(std::wstring(buffer, n)));
    while (base.size() > 3 && base.back() == '/') base.pop_back();
    return base;
  }
  static constexpr const char* kLockFile = "owner.lock";
  // Lock handles by folder path, exactly as MakePrivateTempDirectory returned it. Each stays open
  // until RemoveDirectory or the destructor closes it.
  std::map<std::string, HANDLE> locks_;
};

}  // namespace

// Hands out the Windows file system. It keeps a pointer to `messages` and passes it on to the
// files it opens, so `messages` must outlive them all.
std::unique_ptr<FileSystem> MakePosixFileSystem(Messages& messages) {
  auto files = std::make_unique<WindowsFileSystem>();
  files->messages = &messages;
  return files;
}

}  // namespace vornelle

#endif  // _WIN32
