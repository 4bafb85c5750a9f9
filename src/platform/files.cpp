// POSIX implementation of the file operations, and the in-memory file.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace vornelle {

namespace {

class PosixFile final : public File {
 public:
  PosixFile(int fd, Messages* messages) : fd_(fd), messages_(messages) {}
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
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
      ssize_t put = ::write(fd_, in + done, n - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        Fail(put < 0 ? errno : ENOSPC);
        return false;
      }
      done += static_cast<std::size_t>(put);
    }
    return true;
  }

  bool Seek(std::int64_t offset, SeekFrom from) override {
    int whence = from == SeekFrom::Start     ? SEEK_SET
                 : from == SeekFrom::Current ? SEEK_CUR
                                             : SEEK_END;
    if (::lseek(fd_, static_cast<off_t>(offset), whence) < 0) {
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
    if (messages_ && !quiet_) messages_->SystemError(code);
  }
  int fd_;
  Messages* messages_;
};

class Posix final : public FileSystem {
 public:
  std::unique_ptr<File> OpenForReading(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      errno = EISDIR;
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd, messages);
  }
  std::unique_ptr<File> CreateForWriting(const std::string& path) override {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd, messages);
  }
  bool Delete(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
  bool Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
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
  std::string MakePrivateTempDirectory(const std::string& prefix) override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    if (!::mkdtemp(text.data())) return {};  // mkdtemp makes the folder with mode 0700
    return std::string(text.data());
  }
  bool RemoveDirectory(const std::string& path) override { return ::rmdir(path.c_str()) == 0; }

  Messages* messages = nullptr;
};

}  // namespace

std::unique_ptr<FileSystem> MakePosixFileSystem(Messages& messages) {
  auto posix = std::make_unique<Posix>();
  posix->messages = &messages;
  return posix;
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

bool MemoryFile::Write(const void* buffer, std::size_t n) {
  if (position_ + n > write_limit_) {
    if (!quiet_) messages_.SystemError(ENOSPC);
    return false;
  }
  if (position_ + n > bytes_.size()) bytes_.resize(position_ + n);
  if (n) std::memcpy(bytes_.data() + position_, buffer, n);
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
    messages.SystemError(errno);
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
