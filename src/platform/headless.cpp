/*
 * Plays the desktop for the core out of memory: calls are logged in public containers, and the
 * answers and faults come from other containers that the caller fills beforehand. Files handed out
 * by MemoryFileSystem refer back to it, so it must outlive them. A file from CreateForWriting
 * changes the `files` map with every write, while a replacement collects its bytes aside and
 * reaches the map in Commit. The opening functions explain a refusal through errno and show
 * nothing; Read, Write and Seek on an open file report system codes through Messages unless it is
 * quiet.
 */
#include "platform/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vornelle {

bool RecordingMessages::Question(const std::string& text) {
  shown.push_back("Question: " + text);
  if (question_answers.empty()) return true;
  bool answer = question_answers.front();
  question_answers.pop_front();
  return answer;
}

// Logs the same "Question: " prefix as the OK/Cancel box but draws on its own queue, so the two
// kinds of answer are scripted separately.
Answer RecordingMessages::ThreeWay(const std::string& text) {
  shown.push_back("Question: " + text);
  if (three_way_answers.empty()) return Answer::Yes;
  Answer answer = three_way_answers.front();
  three_way_answers.pop_front();
  return answer;
}

namespace {

// A file of the memory file system. Reading works on a snapshot; writing goes straight into
// the file system's map so a half-written file is visible as it would be on disk.
class MemoryFsFile final : public File {
 public:
  MemoryFsFile(Messages& messages, MemoryFileSystem& fs, std::string path, bool writing,
               std::size_t write_limit)
      : messages_(messages),
        fs_(fs),
        path_(std::move(path)),
        writing_(writing),
        write_limit_(write_limit) {
    // The copy keeps a reader unaffected by later writes to the path or its deletion. operator[]
    // would add an empty file for an unknown path, so OpenForReading checks for the entry first.
    if (!writing_) snapshot_ = fs_.files[path_];
  }
  bool Read(void* buffer, std::size_t n) override {
    // The position is compared with the size first because the unsigned subtraction would wrap
    // after a seek past the end. With 10 bytes, position 8 and n 4, 2 < 4 fails the read, copies
    // nothing and moves the position to 10. That short read passes code 0, for which SystemError
    // shows no box.
    if (closed_ || writing_ || position_ > snapshot_.size() || snapshot_.size() - position_ < n) {
      if (!writing_ && !closed_) position_ = snapshot_.size();
      if (!quiet_) messages_.SystemError(closed_ || writing_ ? EBADF : 0, "reading", path_);
      return false;
    }
    if (n) std::memcpy(buffer, snapshot_.data() + position_, n);
    position_ += n;
    return true;
  }
  bool Write(const void* buffer, std::size_t n) override {
    if (closed_ || !writing_) {
      if (!quiet_) messages_.SystemError(EBADF, "writing", path_);
      return false;
    }
    // Looked up on every write instead of kept, since Delete may remove the entry while this file
    // is open.
    auto it = fs_.files.find(path_);
    if (it == fs_.files.end()) {  // deleted under us
      if (!quiet_) messages_.SystemError(ENOENT, "writing", path_);
      return false;
    }
    auto& bytes = it->second;
    // The limit is measured from the start of the file, and what still fits is stored as on a full
    // disk. With limit 10, position 8 and n 5, room is 2: two bytes go in, the position becomes 10
    // and the call fails.
    if (position_ + n > write_limit_) {
      std::size_t room = write_limit_ > position_ ? write_limit_ - position_ : 0;
      if (position_ + room > bytes.size()) bytes.resize(position_ + room);
      if (room) std::memcpy(bytes.data() + position_, buffer, room);
      position_ += room;
      if (!quiet_) messages_.SystemError(ENOSPC, "writing", path_);
      return false;
    }
    // Grows but does not shrink: overwriting the middle keeps the tail, and a gap left by seeking
    // past the end is filled with zeros.
    if (position_ + n > bytes.size()) bytes.resize(position_ + n);
    if (n) std::memcpy(bytes.data() + position_, buffer, n);
    position_ += n;
    return true;
  }
  bool Seek(std::int64_t offset, SeekFrom from) override {
    std::int64_t size = Size();
    std::int64_t base = from == SeekFrom::Start     ? 0
                        : from == SeekFrom::Current ? static_cast<std::int64_t>(position_)
                                                    : size;
    // Only a target before the start is refused; one past the end is accepted. For a writer whose
    // file was deleted Size() is -1, so seeking to End with offset 0 fails here too.
    if (closed_ || base + offset < 0) {
      if (!quiet_) messages_.SystemError(EINVAL, writing_ ? "writing" : "reading", path_);
      return false;
    }
    position_ = static_cast<std::size_t>(base + offset);
    return true;
  }
  std::int64_t Size() override {
    if (!writing_) return static_cast<std::int64_t>(snapshot_.size());
    auto it = fs_.files.find(path_);
    return it == fs_.files.end() ? -1 : static_cast<std::int64_t>(it->second.size());
  }
  std::int64_t Position() override { return static_cast<std::int64_t>(position_); }
  void Close() override { closed_ = true; }

 private:
  Messages& messages_;
  MemoryFileSystem& fs_;
  std::string path_;
  bool writing_;
  std::size_t write_limit_;
  std::vector<std::uint8_t> snapshot_;
  std::size_t position_ = 0;
  bool closed_ = false;
};

// The new content of a file, kept aside until Commit.
class MemoryReplacement final : public ReplacementFile {
 public:
  MemoryReplacement(Messages& messages, MemoryFileSystem& fs, std::string path,
                    std::size_t write_limit)
      : file_(messages), fs_(fs), path_(std::move(path)), messages_(messages) {
    file_.Quiet();  // its faults are reported here, naming the target
    file_.FailWritesAfter(write_limit);
  }
  bool Read(void*, std::size_t) override { return Fail(EBADF); }
  bool Write(const void* buffer, std::size_t n) override {
    if (closed_) return Fail(EBADF);
    // Close is not passed on to file_, so a write that gets this far can fail there only at the
    // write limit, hence ENOSPC.
    return file_.Write(buffer, n) || Fail(ENOSPC);
  }
  bool Seek(std::int64_t offset, SeekFrom from) override {
    return file_.Seek(offset, from) || Fail(EINVAL);
  }
  std::int64_t Size() override { return file_.Size(); }
  std::int64_t Position() override { return file_.Position(); }
  void Close() override { closed_ = true; }
  bool Commit() override {
    // Commit works after Close, since closing just stops further writes. A second Commit gives
    // EBADF and an injected fault EIO, both before the map is touched.
    if (committed_ || fs_.fail_commit.count(path_)) {
      errno = committed_ ? EBADF : EIO;
      return false;
    }
    fs_.files[path_] = file_.bytes();
    committed_ = true;
    return true;
  }

 private:
  // Returns false in every case, so callers can chain it after || to report and fail in one
  // expression.
  bool Fail(int code) {
    if (!quiet_) messages_.SystemError(code, "writing", path_);
    return false;
  }
  MemoryFile file_;
  MemoryFileSystem& fs_;
  std::string path_;
  Messages& messages_;
  bool closed_ = false;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<ReplacementFile> MemoryFileSystem::BeginReplacing(const std::string& path,
                                                                  const WriteOptions& options) {
  // Tested before the other refusals, so a folder at the path gives EEXIST here, but EISDIR when
  // replacing is allowed.
  if (!options.replaceExisting && NameTaken(path)) {
    errno = EEXIST;
    return nullptr;
  }
  if (path.empty() || fail_create.count(path) || directories.count(path) ||
      special_files.count(path)) {
    // The first match decides the code: a path in both fail_create and directories gives EACCES.
    errno = path.empty()              ? ENOENT
            : fail_create.count(path) ? EACCES
            : directories.count(path) ? EISDIR
                                      : kNotARegularFile;
    return nullptr;
  }
  auto limit = fail_writes_after.find(path);
  // Counted after the checks, so refused attempts leave it unchanged.
  ++replacements;
  return std::make_unique<MemoryReplacement>(
      messages_, *this, path, limit == fail_writes_after.end() ? SIZE_MAX : limit->second);
}

std::unique_ptr<File> MemoryFileSystem::OpenForReading(const std::string& path) {
  if (directories.count(path) || special_files.count(path)) {
    errno = directories.count(path) ? EISDIR : kNotARegularFile;
    return nullptr;
  }
  if (fail_open.count(path) || !files.count(path)) {
    errno = fail_open.count(path) ? EACCES : ENOENT;
    return nullptr;
  }
  return std::make_unique<MemoryFsFile>(messages_, *this, path, false, SIZE_MAX);
}

std::unique_ptr<File> MemoryFileSystem::CreateForWriting(const std::string& path) {
  if (fail_create.count(path)) {
    errno = EACCES;
    return nullptr;
  }
  // The old content is gone from this moment, before the first byte is written.
  files[path].clear();
  auto limit = fail_writes_after.find(path);
  return std::make_unique<MemoryFsFile>(
      messages_, *this, path, true, limit == fail_writes_after.end() ? SIZE_MAX : limit->second);
}

bool MemoryFileSystem::Delete(const std::string& path) {
  if (!files.erase(path)) {
    errno = ENOENT;
    return false;
  }
  return true;
}

bool MemoryFileSystem::Exists(const std::string& path) {
  return files.count(path) > 0 || directories.count(path) > 0;
}

bool MemoryFileSystem::SetCurrentDirectory(const std::string& path) {
  if (!directories.count(path)) {
    errno = ENOENT;
    return false;
  }
  current_directory = path;
  return true;
}

std::string MemoryFileSystem::MakePrivateTempDirectory(const std::string& prefix) {
  // The counter rises first and is shared by all prefixes: "a" and then "b" give /tmp/a1 and
  // /tmp/b2.
  std::string path = "/tmp/" + prefix + std::to_string(++temp_counter);
  directories.insert(path);
  return path;
}

bool MemoryFileSystem::RemoveDirectory(const std::string& path) {
  // The trailing slash keeps a file in /tmp/a10 from counting as inside /tmp/a1.
  std::string inside = path + "/";
  for (const auto& [name, bytes] : files)
    if (name.compare(0, inside.size(), inside) == 0) {
      errno = ENOTEMPTY;
      return false;
    }
  return directories.erase(path) > 0;
}

int MemoryFileSystem::RemoveAbandonedTempDirectories(const std::string& prefix) {
  int removed = 0;
  for (auto it = abandoned.begin(); it != abandoned.end();) {
    // rfind with position 0 is a starts-with test. An entry with another prefix, or whose folder
    // is not in `directories`, stays listed and is not counted.
    if (it->rfind("/tmp/" + prefix, 0) != 0 || !directories.count(*it)) {
      ++it;
      continue;
    }
    const std::string inside = *it + "/";
    // Erasing from a map invalidates the iterator to that entry, so the loop continues from the
    // one erase returns.
    for (auto f = files.begin(); f != files.end();)
      f = f->first.compare(0, inside.size(), inside) == 0 ? files.erase(f) : std::next(f);
    // Must come before the erase from `abandoned`, which destroys the string that `it` refers to.
    directories.erase(*it);
    it = abandoned.erase(it);
    ++removed;
  }
  return removed;
}

bool ScriptedDialogs::OpenFile(FileDialogRequest& request) {
  // Logged before the answer is filled in, so the log holds what the caller asked. A cancelled
  // dialog uses up its answer and leaves the request unchanged.
  requests.push_back(request);
  if (file_answers.empty()) return false;
  FileAnswer answer = file_answers.front();
  file_answers.pop_front();
  if (!answer.ok) return false;
  request.path = answer.path;
  request.filter_index = answer.filter_index;
  return true;
}

// Shares the queue and log of OpenFile, so answers must be queued in the order the two kinds of
// dialog appear.
bool ScriptedDialogs::SaveFile(FileDialogRequest& request) { return OpenFile(request); }

std::string ScriptedDialogs::EntryBox(int dialog_id, const Rect&, const std::string& text) {
  entry_requests.push_back(dialog_id);
  if (entry_answers.empty()) return text;
  std::string answer = entry_answers.front();
  entry_answers.pop_front();
  return answer;
}

bool ScriptedDialogs::ChooseFromList(const std::string& caption, const std::string& text,
                                     const std::vector<std::string>& items, int& chosen) {
  list_requests.push_back({caption, text, items, chosen});
  if (list_answers.empty()) return false;
  const int answer = list_answers.front();
  list_answers.pop_front();
  // A scripted -1 therefore cancels, and with no items every answer does; `chosen` then keeps its
  // value.
  if (answer < 0 || answer >= static_cast<int>(items.size())) return false;
  chosen = answer;
  return true;
}

void HeadlessControls::ClearList(int id) {
  // operator[] makes a control with default state at the first use of an id, so no setup is
  // needed.
  auto& c = controls[id];
  c.items.clear();
  c.selected.clear();
  c.current = -1;
  c.top = 0;
}

void HeadlessControls::AddItem(int id, const std::string& text) {
  auto& c = controls[id];
  c.items.push_back(text);
  // `selected` runs parallel to `items`; both must grow and be cleared together or the index
  // checks on `selected` go wrong.
  c.selected.push_back(false);
}

void HeadlessControls::SetCurrentItem(int id, int index) {
  auto& c = controls[id];
  // The items must be added first: with three items, index 3 gives -1, no selection.
  c.current = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
}

void HeadlessControls::SetItemSelected(int id, int index, bool selected) {
  auto& c = controls[id];
  if (index == -1) {  // all items
    std::fill(c.selected.begin(), c.selected.end(), selected);
    return;
  }
  if (index >= 0 && index < static_cast<int>(c.selected.size())) c.selected[index] = selected;
}

bool HeadlessControls::ItemSelected(int id, int index) {
  auto& c = controls[id];
  return index >= 0 && index < static_cast<int>(c.selected.size()) && c.selected[index];
}

void HeadlessControls::SetScrollRange(int id, int minimum, int maximum) {
  auto& c = controls[id];
  c.scroll_min = minimum;
  c.scroll_max = maximum;
  // std::clamp needs its lower bound not above the upper one, so a reversed range collapses to its
  // minimum: 5 to 2 puts the position at 5.
  c.scroll_position = std::clamp(c.scroll_position, minimum, std::max(minimum, maximum));
}

void HeadlessControls::SetScrollPosition(int id, int position) {
  auto& c = controls[id];
  // A new control has the range 0 to 0, so a position of 7 set before SetScrollRange ends up as 0.
  c.scroll_position = std::clamp(position, c.scroll_min, std::max(c.scroll_min, c.scroll_max));
}

// The pointers lead to this object's own members, so `platform` is valid only while the object
// lives, and a copy would still point into the original.
HeadlessPlatform::HeadlessPlatform() {
  platform.messages = &messages;
  platform.files = &files;
  platform.dialogs = &dialogs;
  platform.pointer = &pointer;
  platform.shell = &shell;
  platform.controls = &controls;
}

}  // namespace vornelle
