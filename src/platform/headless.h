// Headless stand-ins for every platform interface: they record what the core showed and
// answer from a script, so tests decide what the user clicks and typed.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vornelle {

// Records every box as "Caption: text" (for example "Error: Out of memory!"). Questions take
// their answers from the queues; an empty queue answers OK / Yes.
class RecordingMessages final : public Messages {
 public:
  void Error(const std::string& text) override { shown.push_back("Error: " + text); }
  void Message(const std::string& text) override { shown.push_back("Message: " + text); }
  bool Question(const std::string& text) override;
  Answer ThreeWay(const std::string& text) override;

  std::vector<std::string> shown;
  std::deque<bool> question_answers;
  std::deque<Answer> three_way_answers;
};

// Files in memory, keyed by path. Faults can be injected per path.
class MemoryFileSystem final : public FileSystem {
 public:
  explicit MemoryFileSystem(Messages& messages) : messages_(messages) {}
  std::unique_ptr<File> OpenForReading(const std::string& path) override;
  std::unique_ptr<File> CreateForWriting(const std::string& path) override;
  // The new content is kept aside and replaces the file on Commit. The faults below apply
  // under the target's path: fail_create refuses it, fail_writes_after fills the disk,
  // fail_commit makes the last step fail (with the target as it was).
  std::unique_ptr<ReplacementFile> BeginReplacing(const std::string& path,
                                                  const WriteOptions& options) override;
  bool Delete(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool IsDirectory(const std::string& path) override { return directories.count(path) > 0; }
  bool SetCurrentDirectory(const std::string& path) override;
  std::string CurrentDirectory() override { return current_directory; }
  std::string MakePrivateTempDirectory(const std::string& prefix) override;
  bool RemoveDirectory(const std::string& path) override;
  // Removes the folders in `abandoned` that start with /tmp/ + prefix, and their files.
  int RemoveAbandonedTempDirectories(const std::string& prefix) override;
  // Records the path it is asked about in `cleaned` (memory holds no killed saves).
  int RemoveAbandonedTemporaryFiles(const std::string& path) override {
    cleaned.push_back(path);
    return 0;
  }
  std::vector<std::string> cleaned;

  std::map<std::string, std::vector<std::uint8_t>> files;
  std::set<std::string> directories;
  std::string current_directory = "/";
  // Writes to a file fail with ENOSPC once this many bytes went into it (disk full).
  std::map<std::string, std::size_t> fail_writes_after;
  std::set<std::string> fail_create;  // CreateForWriting fails (folder not writable)
  std::set<std::string> fail_open;    // OpenForReading fails
  std::set<std::string> fail_commit;  // ReplacementFile::Commit fails with EIO
  // Paths that are pipes, devices or sockets: opening or replacing them is refused.
  std::set<std::string> special_files;
  int replacements = 0;
  std::set<std::string>
      abandoned;  // private folders whose maker has ended  // BeginReplacing calls that gave a file
  int temp_counter = 0;

 private:
  Messages& messages_;
};

// Answers file dialogs and entry boxes from queues and records every request.
class ScriptedDialogs final : public Dialogs {
 public:
  bool OpenFile(FileDialogRequest& request) override;
  bool SaveFile(FileDialogRequest& request) override;
  std::string EntryBox(int dialog_id, const Rect& over, const std::string& text) override;
  bool ChooseFromList(const std::string& caption, const std::string& text,
                      const std::vector<std::string>& items, int& chosen) override;

  struct FileAnswer {
    bool ok = true;
    std::string path;
    int filter_index = 1;
  };
  std::deque<FileAnswer> file_answers;      // empty: the dialog is cancelled
  std::deque<std::string> entry_answers;    // empty: the text is kept
  std::vector<FileDialogRequest> requests;  // as they were asked
  std::vector<int> entry_requests;          // dialog ids
  struct ListRequest {
    std::string caption, text;
    std::vector<std::string> items;
    int chosen = 0;  // selected at first
  };
  std::deque<int> list_answers;            // the index taken; empty or out of range: cancelled
  std::vector<ListRequest> list_requests;  // as they were asked
};

class HeadlessPointer final : public Pointer {
 public:
  Point Position() override { return position; }
  void MoveTo(Point client) override {
    position = client;
    moves.push_back(client);
  }
  void Confine(const Rect& client) override {
    confined = true;
    confinement = client;
  }
  void Release() override { confined = false; }
  void Show(bool shown) override { visible = shown; }
  void SetShape(CursorShape to) override { shape = to; }

  Point position;
  std::vector<Point> moves;
  bool confined = false;
  Rect confinement;
  bool visible = true;
  CursorShape shape = CursorShape::Arrow;
};

class RecordingShell final : public Shell {
 public:
  bool Open(const std::string& target) override {
    opened.push_back(target);
    return opens;
  }
  bool ShowHelpPage(const std::string& path) override {
    helpPages.push_back(path);
    return showsHelp;
  }
  std::vector<std::string> opened;
  bool opens = true;  // false: the system has no program for the target
  std::vector<std::string> helpPages;  // pages shown in the program's own help window
  bool showsHelp = true;               // false: the layer has no help window
};

// Keeps every control's state in memory.
class HeadlessControls final : public Controls {
 public:
  struct Control {
    std::string text;
    bool shown = true;
    bool enabled = true;
    Rect bounds;
    int redraws = 0;
    std::vector<std::string> items;
    std::vector<bool> selected;
    int current = -1;
    int top = 0;
    int check = 0;
    int scroll_min = 0, scroll_max = 0, scroll_position = 0;
    int button_state = 0;
  };
  void SetText(int id, const std::string& text) override { controls[id].text = text; }
  std::string Text(int id) override { return controls[id].text; }
  void Show(int id, bool shown) override { controls[id].shown = shown; }
  void Enable(int id, bool enabled) override { controls[id].enabled = enabled; }
  void Move(int id, const Rect& client) override { controls[id].bounds = client; }
  Rect Bounds(int id) override { return controls[id].bounds; }
  void Redraw(int id) override { ++controls[id].redraws; }
  void ClearList(int id) override;
  void AddItem(int id, const std::string& text) override;
  int ItemCount(int id) override { return static_cast<int>(controls[id].items.size()); }
  void SetCurrentItem(int id, int index) override;
  int CurrentItem(int id) override { return controls[id].current; }
  void SetItemSelected(int id, int index, bool selected) override;
  bool ItemSelected(int id, int index) override;
  void SetTopItem(int id, int index) override { controls[id].top = index; }
  void SetCheck(int id, int state) override { controls[id].check = state; }
  int Check(int id) override { return controls[id].check; }
  void SetScrollRange(int id, int minimum, int maximum) override;
  void SetScrollPosition(int id, int position) override;
  int ScrollPosition(int id) override { return controls[id].scroll_position; }
  void SetButtonState(int id, int state) override { controls[id].button_state = state; }
  int ButtonState(int id) override { return controls[id].button_state; }

  std::map<int, Control> controls;
};

// All stand-ins together, wired into a Platform.
struct HeadlessPlatform {
  HeadlessPlatform();
  RecordingMessages messages;
  MemoryFileSystem files{messages};
  ScriptedDialogs dialogs;
  HeadlessPointer pointer;
  RecordingShell shell;
  HeadlessControls controls;
  Platform platform;
};

}  // namespace vornelle
