// POSIX implementation of the file operations, the safe writer, and the in-memory file.
//
// [SECTION] Error texts
// [SECTION] Files on POSIX calls
// [SECTION] Replacing a file
// [SECTION] The file system
// [SECTION] Memory file and helpers
#if !defined(_WIN32)  // Windows has its own in files_windows.cpp
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>

#include "platform/platform.h"

namespace vornelle {

// [SECTION] Error texts ----------------------------------------------------------------------

std::string Messages::SystemErrorText(int code, const std::string& action,
                                      const std::string& path) {
  if (code == kNotARegularFile)
    return "'" + path + "' is not a regular file (a pipe, a device or a socket)!";
  if (code == kFileInUse)
    return "'" + path + "' is open in another program that does not share it: close it there first!";
  if (code > kFolderRefuses && code < kFolderRefuses + kNotARegularFile) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder =
        slash == std::string::npos
            ? "the current folder"
            : "its folder '" + (slash == 0 ? std::string("/") : path.substr(0, slash)) + "'";
    return SystemErrorText(code - kFolderRefuses, action, path) + ": " + folder +
           " takes no new file (the new content is written beside the file first)";
  }
  std::string text = "Error:" + std::to_string(code);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 32)
  const char* words = ::strerrordesc_np(code);  // unlike strerror, safe on any thread
#else
  const char* words = std::strerror(code);
#endif
  if (words && *words) text += std::string(" (") + words + ")";
  if (!action.empty()) text += " " + action;
  if (!path.empty()) text += " '" + path + "'";
  return text;
}

#if !defined(_WIN32)
namespace {

// Writes all `n` bytes to `fd`, going on after interrupted calls. 0 when every byte went,
// else the error code (ENOSPC for a write that moved nothing).
int WriteAll(int fd, const void* buffer, std::size_t n) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t put = ::write(fd, in + done, n - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return put < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

int Whence(SeekFrom from) {
  return from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
}

// [SECTION] Files on POSIX calls -------------------------------------------------------------

class PosixFile final : public File {
 public:
  PosixFile(int fd, Messages* messages, std::string path, const char* action)
      : fd_(fd), messages_(messages), path_(std::move(path)), action_(action) {}
  ~PosixFile() override { Close(); }

  bool Read(void* buffer, std::size_t n) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
      ssize_t got = ::read(fd_, out + done, n - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        Fail(got < 0 ? errno : 0);
        return false;
      }
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

  bool Write(const void* buffer, std::size_t n) override {
    if (const int code = WriteAll(fd_, buffer, n)) {
      Fail(code);
      return false;
    }
    return true;
  }

  bool Seek(std::int64_t offset, SeekFrom from) override {
    if (::lseek(fd_, static_cast<off_t>(offset), Whence(from)) < 0) {
      Fail(errno);
      return false;
    }
    return true;
  }

  std::int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }

  std::int64_t Position() override { return static_cast<std::int64_t>(::lseek(fd_, 0, SEEK_CUR)); }

  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  void Fail(int code) {
    if (messages_ && !quiet_) messages_->SystemError(code, action_, path_);
  }
  int fd_;
  Messages* messages_;
  std::string path_;
  const char* action_;
};

// [SECTION] Replacing a file -----------------------------------------------------------------

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows `path` through every symbolic link to the file that would be written. `exists`
// false: nothing is there (yet); `real` is where it will be made. False with errno set when
// the chain does not end or cannot be read.
bool ResolveTarget(const std::string& path, std::string& real, bool& exists, struct stat& st) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (::lstat(p.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      exists = false;
      real = p;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      real = p;
      return true;
    }
    std::vector<char> link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) >= link.size()) {  // grew meanwhile
      errno = ENAMETOOLONG;
      return false;
    }
    std::string target(link.data(), static_cast<std::size_t>(n));
    p = !target.empty() && target[0] == '/' ? target : FolderOf(p) + "/" + target;
  }
  errno = ELOOP;
  return false;
}

// The temporary file's name: ".vrnl" + the process id + "." + 10 random letters and digits +
// ".tmp" in `folder`.
std::string TemporaryName(const std::string& folder, std::mt19937_64& random) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string leaf = ".vrnl" + std::to_string(::getpid()) + ".";
  for (int i = 0; i < 10; ++i) leaf += kLetters[random() % (sizeof kLetters - 1)];
  leaf += ".tmp";
  return (folder == "/" ? "" : folder) + "/" + leaf;
}

std::mt19937_64 SeededRandom() {
  std::random_device device;
  return std::mt19937_64((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                         static_cast<std::uint64_t>(::getpid()));
}

// The process id in a temporary file's name, 0 when the name is not one of ours.
long TemporaryNamePid(const std::string& leaf) {
  constexpr std::size_t kRandom = 10, kEnd = 4;  // the letters, ".tmp"
  if (leaf.size() < 5 + 2 + kRandom + kEnd || leaf.compare(0, 5, ".vrnl") != 0 ||
      leaf.compare(leaf.size() - kEnd, kEnd, ".tmp") != 0)
    return 0;
  std::size_t at = 5;
  long pid = 0;
  while (at < leaf.size() && leaf[at] >= '0' && leaf[at] <= '9' && pid < 100000000L)
    pid = pid * 10 + (leaf[at++] - '0');
  if (at == 5 || leaf[at] != '.' || leaf.size() - at - 1 != kRandom + kEnd) return 0;
  for (std::size_t i = at + 1; i < leaf.size() - kEnd; ++i)
    if (!std::isalnum(static_cast<unsigned char>(leaf[i]))) return 0;
  return pid;
}

// Removes, in `folder`, the temporary files of this user whose writing process has ended.
int RemoveDeadWritersFiles(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> found;
  while (dirent* entry = ::readdir(dir)) {
    const std::string leaf = entry->d_name;
    const long pid = TemporaryNamePid(leaf);
    if (pid <= 0 || pid == ::getpid()) continue;
    // A process that runs (or one of another user, EPERM) keeps its file.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    found.push_back((folder == "/" ? "" : folder) + "/" + leaf);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& path : found) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

class PosixReplacement final : public ReplacementFile {
 public:
  // `temporary` empty: `fd` is an unnamed file (O_TMPFILE) of the real file's folder.
  PosixReplacement(int fd, Messages* messages, std::string shownPath, std::string temporary,
                   std::string real, bool existed, const struct stat& old, bool durable,
                   bool replaceExisting)
      : fd_(fd),
        messages_(messages),
        shown_(std::move(shownPath)),
        temporary_(std::move(temporary)),
        real_(std::move(real)),
        existed_(existed),
        old_(old),
        durable_(durable),
        replace_(replaceExisting) {}
  ~PosixReplacement() override {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  }

  bool Read(void*, std::size_t) override { return Fail(EBADF); }
  bool Write(const void* buffer, std::size_t n) override {
    if (fd_ < 0 || closed_) return Fail(EBADF);
    if (const int code = WriteAll(fd_, buffer, n)) return Fail(code);
    return true;
  }
  bool Seek(std::int64_t offset, SeekFrom from) override {
    if (fd_ < 0 || ::lseek(fd_, static_cast<off_t>(offset), Whence(from)) < 0)
      return Fail(fd_ < 0 ? EBADF : errno);
    return true;
  }
  std::int64_t Size() override {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }
  std::int64_t Position() override {
    return fd_ < 0 ? -1 : static_cast<std::int64_t>(::lseek(fd_, 0, SEEK_CUR));
  }
  void Close() override { closed_ = true; }

  bool Commit() override {
    if (fd_ < 0 || committed_) {
      errno = EBADF;
      return false;
    }
    if (durable_ && ::fsync(fd_) != 0) return false;
    if (existed_) {
      // Owner and group first: changing them may clear the set-id bits that fchmod sets.
      if (::fchown(fd_, old_.st_uid, old_.st_gid) != 0)
        (void)!::fchown(fd_, (uid_t)-1, old_.st_gid);
      if (::fchmod(fd_, old_.st_mode & 07777) != 0) return false;
    }
    if (temporary_.empty()) {
      // The unnamed file gets a name: the target's own when nothing may be replaced (the
      // link fails on anything there), else a temporary one that the rename then puts in place.
      const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
      if (!replace_) {
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, real_.c_str(), AT_SYMLINK_FOLLOW) != 0)
          return false;
        linked_ = real_;
      } else {
        std::mt19937_64 random = SeededRandom();
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
          const std::string name = TemporaryName(FolderOf(real_), random);
          if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            temporary_ = name;
          else if (errno != EEXIST)
            return false;
        }
        if (temporary_.empty()) return false;
      }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {  // some file systems report a lost write only here
      const int code = errno;
      if (!linked_.empty()) ::unlink(linked_.c_str());
      errno = code;
      return false;
    }
    if (linked_.empty()) {
      if (replace_) {
        if (::rename(temporary_.c_str(), real_.c_str()) != 0) return false;
      } else {
        // Put in place only where nothing stands: a link fails on any name that is taken.
        if (::link(temporary_.c_str(), real_.c_str()) != 0) return false;
        ::unlink(temporary_.c_str());
      }
    }
    committed_ = true;
    if (durable_) {
      // The rename itself lives in the folder. Once it is done the new content is in place,
      // so a folder that cannot be flushed is not reported as a failed save.
      const int folder = ::open(FolderOf(real_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
      }
    }
    return true;
  }

 private:
  bool Fail(int code) {
    if (messages_ && !quiet_) messages_->SystemError(code, "writing", shown_);
    return false;
  }
  int fd_;
  Messages* messages_;
  std::string shown_;      // the path as the user named it
  std::string temporary_;  // in the real file's folder
  std::string real_;       // the file the links end at
  bool existed_;
  struct stat old_;
  bool durable_;
  bool replace_;
  std::string linked_;  // the unnamed file linked in at the target itself
  bool closed_ = false;
  bool committed_ = false;
};

// Makes the temporary file in `folder`: an unnamed one where the system allows it (`name`
// empty), else a named one, exclusive and never through a link. -1 with errno set on failure.
int MakeTemporaryFile(const std::string& folder, unsigned mode, std::string& name) {
  name.clear();
#ifdef O_TMPFILE
  const char* off = std::getenv("VORNELLE_NO_O_TMPFILE");  // for the tests of the named file
  if (!off || !*off) {
    const int fd =
        ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
    // It is of use only when it can be linked in later, through /proc.
    if (fd >= 0 && ::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0)
      return fd;
    if (fd >= 0) ::close(fd);
  }
#endif
  std::mt19937_64 random = SeededRandom();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = TemporaryName(folder, random);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// [SECTION] The file system ------------------------------------------------------------------

class Posix final : public FileSystem {
 public:
  std::unique_ptr<File> OpenForReading(const std::string& path) override {
    // A pipe or a device would block in open, or act on being opened: look first, open
    // without waiting, and look again at what was opened.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      errno = NotAFile(st);
      return nullptr;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      const int code = NotAFile(st);
      ::close(fd);
      errno = code;
      return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<PosixFile>(fd, messages, path, "reading");
  }
  std::unique_ptr<File> CreateForWriting(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd, messages, path, "writing");
  }
  std::unique_ptr<ReplacementFile> BeginReplacing(const std::string& path,
                                                  const WriteOptions& options) override {
    std::string real;
    bool exists = false;
    struct stat st;
    std::memset(&st, 0, sizeof st);
    if (path.empty()) {
      errno = ENOENT;
      return nullptr;
    }
    if (options.followLinks) {
      if (!ResolveTarget(path, real, exists, st)) return nullptr;
    } else {
      real = path;
      exists = ::lstat(path.c_str(), &st) == 0;
      if (!exists && errno != ENOENT) return nullptr;
      if (exists && S_ISLNK(st.st_mode) && options.replaceExisting) {
        exists = false;  // the link itself is replaced, by a new file of its own
        std::memset(&st, 0, sizeof st);
      }
    }
    if (exists && !options.replaceExisting) {
      errno = EEXIST;
      return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
      errno = NotAFile(st);
      return nullptr;
    }
    if (options.durable) RemoveDeadWritersFiles(FolderOf(real));
    // The system's own rule for opening the file for writing, with the effective ids; the
    // superuser passes it as the system lets it write.
    if (exists && ::faccessat(AT_FDCWD, real.c_str(), W_OK, AT_EACCESS) != 0) return nullptr;
    std::string temporary;
    const int fd = MakeTemporaryFile(FolderOf(real), exists ? 0600 : options.newMode, temporary);
    if (fd < 0) {
      if (errno == EACCES || errno == EPERM || errno == EROFS) errno += kFolderRefuses;
      return nullptr;
    }
    return std::make_unique<PosixReplacement>(fd, messages, path, temporary, real, exists, st,
                                              options.durable, options.replaceExisting);
  }
  bool Delete(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }
  bool MakeFolders(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return true;
      errno = ENOTDIR;
      return false;
    }
    const std::size_t slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
      return false;
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
  }
  bool NameTaken(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
  int RemoveAbandonedTemporaryFiles(const std::string& path) override {
    std::string real;
    bool exists = false;
    struct stat st;
    if (!ResolveTarget(path, real, exists, st)) return 0;
    return RemoveDeadWritersFiles(FolderOf(real));
  }
  bool IsDirectory(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool SetCurrentDirectory(const std::string& path) override { return ::chdir(path.c_str()) == 0; }
  std::string CurrentDirectory() override {
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer)) return {};
    return buffer;
  }
  ~Posix() override {
    for (const auto& [folder, fd] : locks_) ::close(fd);
  }
  std::string MakePrivateTempDirectory(const std::string& prefix) override {
    std::string pattern = TempBase() + "/" + prefix + "XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    if (!::mkdtemp(text.data())) return {};  // mkdtemp makes the folder with mode 0700
    const std::string folder(text.data());
    // The lock is taken under another name and then renamed into place, so a process that
    // finds the lock file always finds it locked while this one runs.
    const std::string making = folder + "/" + kLockFile + ".new";
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::rename(making.c_str(), (folder + "/" + kLockFile).c_str()) == 0) {
      const std::string pid = std::to_string(::getpid()) + "\n";  // for people looking in
      (void)!::write(fd, pid.data(), pid.size());
      locks_[folder] = fd;
    } else {
      // Without a lock (a file system without locks) the folder works all the same; no other
      // process will take it for abandoned, as it has no lock file.
      if (fd >= 0) ::close(fd);
      ::unlink(making.c_str());
    }
    return folder;
  }
  bool RemoveDirectory(const std::string& path) override {
    auto lock = locks_.find(path);
    if (lock != locks_.end()) {
      ::unlink((path + "/" + kLockFile).c_str());
      ::close(lock->second);
      locks_.erase(lock);
    }
    return ::rmdir(path.c_str()) == 0;
  }
  int RemoveAbandonedTempDirectories(const std::string& prefix) override {
    const std::string base = TempBase();
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return 0;
    std::vector<std::string> candidates;
    while (dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0)
        candidates.push_back(base + "/" + name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& folder : candidates) {
      if (locks_.count(folder)) continue;  // this process's own
      struct stat st;
      if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        continue;
      const std::string lockPath = folder + "/" + kLockFile;
      const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {  // its editor still runs
        ::close(fd);
        continue;
      }
      // The maker is gone: empty the folder of plain files, the lock file last.
      if (DIR* inside = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(inside)) {
          const std::string name = entry->d_name;
          if (name == "." || name == ".." || name == kLockFile) continue;
          struct stat f;
          const std::string path = folder + "/" + name;
          if (::lstat(path.c_str(), &f) == 0 && !S_ISDIR(f.st_mode)) ::unlink(path.c_str());
        }
        ::closedir(inside);
      }
      ::unlink(lockPath.c_str());
      ::close(fd);
      if (::rmdir(folder.c_str()) == 0) ++removed;
    }
    return removed;
  }

  Messages* messages = nullptr;

 private:
  static int NotAFile(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
  }
  static std::string TempBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
  }
  static constexpr const char* kLockFile = "owner.lock";
  std::map<std::string, int> locks_;  // folders this process made, and their locked files
};

}  // namespace

std::unique_ptr<FileSystem> MakePosixFileSystem(Messages& messages) {
  auto posix = std::make_unique<Posix>();
  posix->messages = &messages;
  return posix;
}
#endif  // !_WIN32

// [SECTION] Memory file and helpers ---------------------------------------------------------

bool WriteFileSafely(FileSystem& files, Messages& messages, const std::string& path,
                     const std::function<bool(File&)>& write, const WriteOptions& options) {
  errno = 0;
  std::unique_ptr<ReplacementFile> file = files.BeginReplacing(path, options);
  if (!file) {
    if (!options.quiet) messages.SystemError(errno ? errno : EIO, "writing", path);
    return false;
  }
  if (options.quiet) file->Quiet();
  if (!write(*file)) return false;  // the file showed its error; dropping it cleans up
  errno = 0;
  if (!file->Commit()) {
    if (!options.quiet) messages.SystemError(errno ? errno : EIO, "writing", path);
    return false;
  }
  return true;
}

bool WriteFileSafely(FileSystem& files, Messages& messages, const std::string& path,
                     const void* data, std::size_t size, const WriteOptions& options) {
  return WriteFileSafely(
      files, messages, path, [&](File& file) { return file.Write(data, size); }, options);
}

bool MemoryFile::Read(void* buffer, std::size_t n) {
  if (position_ > bytes_.size() || bytes_.size() - position_ < n) {
    position_ = bytes_.size();
    if (!quiet_) messages_.SystemError(0);  // end of file: the system reports no error code
    return false;
  }
  if (n) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return true;
}

void MemoryFile::Reserve(std::uint64_t bytes) {
  const std::uint64_t room = write_limit_ > position_ ? write_limit_ - position_ : 0;
  const std::uint64_t want = std::min(bytes, room);
  if (want > bytes_.max_size() - position_) return;
  try {
    bytes_.reserve(position_ + static_cast<std::size_t>(want));
  } catch (const std::bad_alloc&) {
    // Only a hint: the writes grow the buffer as they go, and report what fails.
  }
}

bool MemoryFile::Write(const void* buffer, std::size_t n) {
  if (position_ + n > write_limit_) {
    if (!quiet_) messages_.SystemError(ENOSPC);
    return false;
  }
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  if (position_ == bytes_.size()) {
    // Appending, as every writer does: the bytes go in once, without being zeroed first.
    bytes_.insert(bytes_.end(), p, p + n);
  } else {
    if (position_ + n > bytes_.size()) bytes_.resize(position_ + n);
    if (n) std::memcpy(bytes_.data() + position_, p, n);
  }
  position_ += n;
  return true;
}

bool MemoryFile::Seek(std::int64_t offset, SeekFrom from) {
  std::int64_t base = from == SeekFrom::Start     ? 0
                      : from == SeekFrom::Current ? static_cast<std::int64_t>(position_)
                                                  : static_cast<std::int64_t>(bytes_.size());
  std::int64_t target = base + offset;
  if (target < 0) {
    if (!quiet_) messages_.SystemError(EINVAL);
    return false;
  }
  position_ = static_cast<std::size_t>(target);
  return true;
}

bool ReadWholeFile(FileSystem& fs, Messages& messages, const std::string& path,
                   std::vector<std::uint8_t>& bytes, std::size_t limit) {
  auto file = fs.OpenForReading(path);
  if (!file) {
    messages.SystemError(errno, "reading", path);
    return false;
  }
  std::int64_t size = file->Size();
  if (size < 0 || static_cast<std::uint64_t>(size) > limit) {
    messages.Error("The file is too large to be read!");
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  bool ok = file->Read(bytes.data(), bytes.size());
  file->Close();
  return ok;
}

}  // namespace vornelle
