/*
 * Opens a file by path, turns away what its size or first bytes show to be something else, and
 * hands the rest to LoadModel. Up to 16 bytes are read for that look, and the file is rewound
 * before loading. Messages raised during the load pass through a wrapper that adds the path to
 * some error texts.
 */
#include "model/open_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "model/fce_io.h"

namespace vornelle {

namespace {

// Forwards every box, naming the file under the texts about its content.
class NamingMessages final : public Messages {
 public:
  NamingMessages(Messages& inner, std::string path) : inner_(inner), path_(std::move(path)) {}
  void Error(const std::string& text) override {
    // Only texts that begin with the eight characters "The file" get the path; others pass
    // unchanged.
    inner_.Error(text.compare(0, 8, "The file") == 0 ? text + "\n'" + path_ + "'" : text);
  }
  void Message(const std::string& text) override { inner_.Message(text); }
  bool Question(const std::string& text) override { return inner_.Question(text); }
  Answer ThreeWay(const std::string& text) override { return inner_.ThreeWay(text); }

 private:
  Messages& inner_;
  std::string path_;
};

bool Starts(const std::uint8_t* head, std::size_t n, const char* magic, std::size_t m) {
  return n >= m && std::memcmp(head, magic, m) == 0;
}

}  // namespace

std::string NotAnFceFileText(const std::uint8_t* head, std::size_t n, std::uint64_t size,
                             const std::string& path) {
  const std::string name = "'" + path + "' is not an FCE car file";
  struct Kind {
    const char* magic;
    std::size_t length;
    const char* what;
  };
  // The ELF entry is split into two literals because a hex escape takes in the hex digits that
  // follow it, and E is one.
  static const Kind kKinds[] = {
      {"\x89PNG\r\n\x1a\n", 8, "a PNG picture"},
      {"\xFF\xD8\xFF", 3, "a JPEG picture"},
      {"GIF8", 4, "a GIF picture"},
      {"BIGF", 4, "a car archive"},
      {"BIG4", 4, "a car archive"},
      {"PK\x03\x04", 4, "a ZIP archive"},
      {"\x1F\x8B", 2, "a gzip archive"},
      {"7z\xBC\xAF\x27\x1C", 6, "a 7-Zip archive"},
      {"Rar!", 4, "a RAR archive"},
      {"%PDF", 4, "a PDF document"},
      {"\x7F"
       "ELF",
       4, "a program"},
      {"glTF", 4, "a glTF model"},
  };
  for (const Kind& k : kKinds) {
    if (Starts(head, n, k.magic, k.length)) return name + ": it is " + k.what + "!";
  }
  if (size < kSmallestFceFile)
    return name + ": it is too short (" + std::to_string(size) + " bytes)!";
  return {};
}

bool LoadModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                   const std::string& path) {
  // Cleared first so that a stale errno is not reported; when the open fails without setting it,
  // ENOENT stands in.
  errno = 0;
  std::unique_ptr<File> file = files.OpenForReading(path);
  if (!file) {
    messages.SystemError(errno != 0 ? errno : ENOENT, "reading", path);
    return false;
  }
  const std::int64_t size = file->Size();
  std::uint8_t head[16] = {};
  const std::size_t n = size > 0 ? static_cast<std::size_t>(std::min<std::int64_t>(size, 16)) : 0;
  // A negative size skips this check and leaves the file to LoadModel.
  if (size >= 0) {
    if (n > 0 && (!file->Read(head, n) || !file->Seek(0, SeekFrom::Start))) {
      file->Close();
      return false;  // the file showed the system error
    }
    const std::string refusal = NotAnFceFileText(head, n, static_cast<std::uint64_t>(size), path);
    if (!refusal.empty()) {
      file->Close();
      messages.Error(refusal);
      return false;
    }
  }
  // Holds a reference to `messages` and lives just for this load.
  NamingMessages named(messages, path);
  return LoadModel(model, light, named, *file, false);
}

}  // namespace vornelle
