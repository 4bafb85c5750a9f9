// The small layer between the editor's core and the desktop it runs on.
//
// [SECTION] Message boxes
// [SECTION] Files
// [SECTION] Dialogs
// [SECTION] Pointer
// [SECTION] Shell
// [SECTION] Controls
// [SECTION] Platform (the bundle handed to the core)
//
// Every interface has a real implementation (POSIX files here, Qt widgets in src/qt) and a
// headless one in headless.h that records what was shown and answers from a script.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vornelle {

// [SECTION] Message boxes --------------------------------------------------------------------

enum class Answer { Yes, No, Cancel };

class Messages {
 public:
  virtual ~Messages() = default;
  virtual void Error(const std::string& text) = 0;     // caption "Error", exclamation icon, OK
  virtual void Message(const std::string& text) = 0;   // caption "Message", information icon, OK
  virtual bool Question(const std::string& text) = 0;  // caption "Question", OK/Cancel; true for OK
  virtual Answer ThreeWay(const std::string& text) = 0;  // caption "Question", Yes/No/Cancel
  // The system error box: "Error:" and the code in decimal, then the system's own words,
  // "Error:28 (No space left on device)"; nothing when the code is 0.
  void SystemError(int code) {
    if (code != 0) Error(SystemErrorText(code, {}, {}));
  }
  // The same naming what failed and on which file:
  // "Error:28 (No space left on device) writing 'car.fce'".
  void SystemError(int code, const std::string& action, const std::string& path) {
    if (code != 0) Error(SystemErrorText(code, action, path));
  }
  // The text of the boxes above; `action` and `path` are left out when empty. The code
  // kNotARegularFile gives "'name' is not a regular file (a pipe, a device or a socket)!".
  static std::string SystemErrorText(int code, const std::string& action, const std::string& path);
};

// Shows nothing; questions answer Cancel. For work whose failures the user is never told of.
class NoMessages final : public Messages {
 public:
  void Error(const std::string&) override {}
  void Message(const std::string&) override {}
  bool Question(const std::string&) override { return false; }
  Answer ThreeWay(const std::string&) override { return Answer::Cancel; }
};

// The errno a file system reports for a path that names a pipe, a device or a socket where a
// file was expected (folders report EISDIR). Above every code the system itself uses.
constexpr int kNotARegularFile = 100000;
// The errno for a file another program holds open without sharing it (Windows).
constexpr int kFileInUse = 100001;
// Added to the system's code when the target's folder takes no new file (the safe writer
// makes the new content beside the old file): "Error:13 (Permission denied) writing
// 'ro/a.viv': its folder 'ro' takes no new file, ...".
constexpr int kFolderRefuses = 200000;

// [SECTION] Files ----------------------------------------------------------------------------

enum class SeekFrom { Start, Current, End };

// One open file. Read and Write succeed only when all n bytes were transferred; on failure
// they show the system error box (errno, nothing when errno is 0) and return false.
class File {
 public:
  virtual ~File() = default;
  virtual bool Read(void* buffer, std::size_t n) = 0;
  virtual bool Write(const void* buffer, std::size_t n) = 0;
  virtual bool Seek(std::int64_t offset, SeekFrom from) = 0;  // failure shows the system error
  virtual std::int64_t Size() = 0;                            // -1 when unknown
  virtual std::int64_t Position() = 0;
  virtual void Close() = 0;  // idempotent
  // Tells how many bytes the writer is about to write from here on, so that a file that can
  // make room ahead (one in memory) makes it once. Only a hint: nothing changes for the rest.
  virtual void Reserve(std::uint64_t bytes) { (void)bytes; }
  // From now on failures show nothing (for files whose errors the user is never told of).
  void Quiet() { quiet_ = true; }

 protected:
  bool quiet_ = false;
};

// How WriteFileSafely treats one file.
struct WriteOptions {
  bool quiet = false;       // failures show nothing (the settings file)
  bool durable = true;      // fsync the file and its folder; false for scratch files (undo slots)
  unsigned newMode = 0666;  // permission bits of a file that did not exist, less the umask
  // False (extraction): the name itself is written in its folder, and a symbolic link standing
  // there is never followed: it is replaced by the new file (with replaceExisting) or refused.
  bool followLinks = true;
  // False: anything already standing at the name (a file, a link, a folder) refuses the write
  // with EEXIST, checked again at the moment the file is put in place.
  bool replaceExisting = true;
};

// A file being written in place of another: writes go to a temporary file of its own in the
// target's real folder, and nothing changes at the target until Commit. Close only ends the
// writing; destroying it without a successful Commit removes the temporary file.
class ReplacementFile : public File {
 public:
  // Flushes (when durable), gives the temporary file the target's mode and group (and owner
  // where allowed), renames it over the target and flushes the folder. False with errno set
  // and nothing shown when any step failed; the target is then as it was.
  virtual bool Commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading (others may read). nullptr when it cannot be opened;
  // errno tells why. Shows nothing: callers decide whether a missing file is an error.
  virtual std::unique_ptr<File> OpenForReading(const std::string& path) = 0;
  // Creates or truncates a file for writing (others may read). nullptr on failure, no message.
  // For scratch files of tests and tools only: every file of the user goes through
  // WriteFileSafely.
  virtual std::unique_ptr<File> CreateForWriting(const std::string& path) = 0;
  // Starts writing a new content for `path` (see WriteFileSafely, which is the way to use
  // it). nullptr with errno set and no message when it cannot be written: the target is not
  // a regular file (EISDIR, kNotARegularFile), the user may not write it (EACCES, EROFS), its
  // folder does not take a new file, or a link chain does not end (ELOOP). Its writes name
  // `path` in their error boxes.
  virtual std::unique_ptr<ReplacementFile> BeginReplacing(const std::string& path,
                                                          const WriteOptions& options) = 0;
  virtual bool Delete(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual bool SetCurrentDirectory(const std::string& path) = 0;
  virtual std::string CurrentDirectory() = 0;
  // Makes a new folder only this user can enter (mode 0700) under the system's temporary
  // directory; "" on failure.
  // The folder holds a lock file the making process keeps locked while it runs, so other
  // processes can tell a folder whose maker has ended (RemoveAbandonedTempDirectories).
  virtual std::string MakePrivateTempDirectory(const std::string& prefix) = 0;
  // Must be empty but for the lock file of a folder this process made.
  virtual bool RemoveDirectory(const std::string& path) = 0;
  // Removes the folders MakePrivateTempDirectory made with `prefix`, in any process of this
  // user, whose maker no longer runs (its lock is free), with the plain files inside them.
  // Folders of running processes, of other users, without a lock file (made by an older
  // program or being made right now) or holding folders stay. Returns how many went.
  virtual int RemoveAbandonedTempDirectories(const std::string& prefix) = 0;
  // Makes the folder `path` and the folders above it that are missing (as mkdir -p); true when
  // it is a folder afterwards, else false with errno set.
  virtual bool MakeFolders(const std::string& path) {
    (void)path;
    errno = ENOSYS;
    return false;
  }
  // True when anything at all stands at `path` itself: a file, a folder, or a symbolic link
  // whatever it points to (a dangling one too).
  virtual bool NameTaken(const std::string& path) { return Exists(path); }
  // Removes the temporary files that writers of ended processes of this user left in the
  // folder that holds `path` (a killed save); never those of running processes. Returns how
  // many went. The safe writer does it before each save; the editor at start too.
  virtual int RemoveAbandonedTemporaryFiles(const std::string& path) {
    (void)path;
    return 0;
  }
};

// The one way a file of the user is written: the car, an undo slot, an exported part, the
// settings file, a rendered picture (and whatever else comes). `write` fills the File it is
// handed (it may Close it) and returns false when a write failed.
//   * The data go to a temporary file in the folder of the target's real file: on Linux an
//     unnamed one (O_TMPFILE) where the file system allows it, so a killed save leaves
//     nothing; else one named ".vrnl" + the writer's process id + "." + 10 random letters +
//     ".tmp", made with O_CREAT|O_EXCL|O_NOFOLLOW, so a link planted anywhere cannot redirect
//     it and any target name fits. Such files of ended processes are removed first.
//   * It is flushed, renamed over the target and the folder is flushed (WriteOptions).
//   * A target that is a symbolic link keeps its link: the file it points to gets the data.
//   * The target keeps its permission bits and group (and its owner where allowed); a target
//     the user may not write is refused as the system refuses to open it for writing.
//   * On any failure the error box names the file ("Error:13 (Permission denied) writing
//     'car.fce'"), the old target stays byte for byte and no temporary file is left.
// True when the new content is in place.
bool WriteFileSafely(FileSystem& files, Messages& messages, const std::string& path,
                     const std::function<bool(File&)>& write, const WriteOptions& options = {});
// The same for bytes already in memory.
bool WriteFileSafely(FileSystem& files, Messages& messages, const std::string& path,
                     const void* data, std::size_t size, const WriteOptions& options = {});

// Reads a whole file; false (with the system error shown) when it cannot be opened or read.
// `limit` bounds how much is read: a larger file is refused without allocating for it.
bool ReadWholeFile(FileSystem& fs, Messages& messages, const std::string& path,
                   std::vector<std::uint8_t>& bytes, std::size_t limit);

// A file held in memory: readers take it for fuzzing and tests; writers fill it.
class MemoryFile final : public File {
 public:
  MemoryFile(Messages& messages, std::vector<std::uint8_t> bytes)
      : messages_(messages), bytes_(std::move(bytes)) {}
  explicit MemoryFile(Messages& messages) : messages_(messages) {}
  bool Read(void* buffer, std::size_t n) override;
  bool Write(const void* buffer, std::size_t n) override;
  bool Seek(std::int64_t offset, SeekFrom from) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Position() override { return static_cast<std::int64_t>(position_); }
  void Close() override { closed_ = true; }
  void Reserve(std::uint64_t bytes) override;
  bool closed() const { return closed_; }
  // Hands the bytes over, leaving the file empty.
  std::vector<std::uint8_t> TakeBytes() {
    position_ = 0;
    return std::exchange(bytes_, {});
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Writes beyond this many bytes in total fail with ENOSPC (for disk-full tests).
  void FailWritesAfter(std::size_t total) { write_limit_ = total; }

 private:
  Messages& messages_;
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
  std::size_t write_limit_ = SIZE_MAX;
  bool closed_ = false;
};

// [SECTION] Dialogs --------------------------------------------------------------------------

struct FileFilter {
  std::string description;  // "NFS4 FCE files"
  std::string pattern;      // "*.fce"
};

struct FileDialogRequest {
  std::string title;
  std::vector<FileFilter> filters;
  int filter_index = 1;           // 1-based, as chosen last time; updated with the user's choice
  std::string path;               // initial file name or folder; the chosen path on success
  std::string default_extension;  // without dot, "" for none
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual bool OpenFile(FileDialogRequest& request) = 0;  // false when cancelled
  virtual bool SaveFile(FileDialogRequest& request) = 0;  // the same for a file to write
  // A modal one-line entry box (dialog 3000 for numbers, 3001 for names) laid over `over`
  // (client coordinates). Enter or closing takes the text; Escape keeps it unchanged.
  virtual std::string EntryBox(int dialog_id, const Rect& over, const std::string& text) = 0;
  // A modal list to pick one of `items` (Windows-1252 bytes) from, under a caption and a
  // line of text. `chosen` is the item selected at first (0..size-1) and, when the user took
  // one, the index of the item taken. False when cancelled or `items` is empty.
  virtual bool ChooseFromList(const std::string& caption, const std::string& text,
                              const std::vector<std::string>& items, int& chosen) = 0;
};

// [SECTION] Pointer --------------------------------------------------------------------------

enum class CursorShape { Arrow, Cross, Hand, SizeAll, Wait, SelectRectangle = 1400, Paint = 1401 };

struct Point {
  int x = 0, y = 0;
};

class Pointer {
 public:
  virtual ~Pointer() = default;
  virtual Point Position() = 0;                  // client coordinates of the main window
  virtual void MoveTo(Point client) = 0;         // parks the pointer
  virtual void Confine(const Rect& client) = 0;  // keeps the pointer inside, until Release
  virtual void Release() = 0;                    // ends the confinement
  virtual void Show(bool shown) = 0;             // hides or shows the pointer over the window
  virtual void SetShape(CursorShape shape) = 0;  // the shape over the client area
};

// [SECTION] Shell ----------------------------------------------------------------------------

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a local file or a web address with the desktop's default program. The target is
  // handed over as one argument, never through a command line.
  virtual bool Open(const std::string& target) = 0;
  // Shows the local help page `path` in a help window of the program's own, for a desktop
  // that has no program to open it with. False when this layer has no such window or the
  // page cannot be read.
  virtual bool ShowHelpPage(const std::string& path) {
    (void)path;
    return false;
  }
};

// [SECTION] Controls -------------------------------------------------------------------------

// The panel's child controls, addressed by id (2001..2051 and the buttons 1200..1266).
class Controls {
 public:
  virtual ~Controls() = default;
  virtual void SetText(int id, const std::string& text) = 0;  // Windows-1252 bytes
  virtual std::string Text(int id) = 0;
  virtual void Show(int id, bool shown) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual void Move(int id, const Rect& client) = 0;
  virtual Rect Bounds(int id) = 0;
  virtual void Redraw(int id) = 0;
  // List boxes.
  virtual void ClearList(int id) = 0;
  virtual void AddItem(int id, const std::string& text) = 0;
  virtual int ItemCount(int id) = 0;
  virtual void SetCurrentItem(int id, int index) = 0;  // single selection; -1 for none
  virtual int CurrentItem(int id) = 0;
  virtual void SetItemSelected(int id, int index, bool selected) = 0;  // multiple selection
  virtual bool ItemSelected(int id, int index) = 0;
  virtual void SetTopItem(int id, int index) = 0;
  // Check boxes: 0 clear, 1 checked, 2 mixed.
  virtual void SetCheck(int id, int state) = 0;
  virtual int Check(int id) = 0;
  // Scroll bars.
  virtual void SetScrollRange(int id, int minimum, int maximum) = 0;
  virtual void SetScrollPosition(int id, int position) = 0;
  virtual int ScrollPosition(int id) = 0;
  // Owner-drawn buttons: their state (normal, pushed, disabled, ...) as the toolbar keeps it.
  virtual void SetButtonState(int id, int state) = 0;
  virtual int ButtonState(int id) = 0;
};

// [SECTION] Platform -------------------------------------------------------------------------

struct ScreenSize {
  int width = 1280;
  int height = 1024;
};

// What the core is handed; any member may be a headless stand-in.
struct Platform {
  Messages* messages = nullptr;
  FileSystem* files = nullptr;
  Dialogs* dialogs = nullptr;
  Pointer* pointer = nullptr;
  Shell* shell = nullptr;
  Controls* controls = nullptr;
  ScreenSize screen;
};

// The real file system, on POSIX calls (files.cpp) or on the Win32 API (files_windows.cpp);
// failed reads and writes report to `messages`.
std::unique_ptr<FileSystem> MakePosixFileSystem(Messages& messages);

}  // namespace vornelle
