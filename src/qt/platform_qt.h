// The platform interfaces on Qt: message boxes, file dialogs and the entry box, the pointer
// over the client area, the desktop's default program, and the controls of the window (the
// owner-drawn buttons here; every other id goes to the panels' controls).
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/platform.h"

namespace vornelle {

class MainWindow;

class QtMessages final : public Messages {
 public:
  explicit QtMessages(QWidget** owner) : owner_(owner) {}
  void Error(const std::string& text) override;
  void Message(const std::string& text) override;
  bool Question(const std::string& text) override;
  Answer ThreeWay(const std::string& text) override;

 private:
  QWidget** owner_;  // the main window once it exists
};

class QtDialogs final : public Dialogs {
 public:
  explicit QtDialogs(QWidget** owner) : owner_(owner) {}
  bool OpenFile(FileDialogRequest& request) override;
  bool SaveFile(FileDialogRequest& request) override;
  std::string EntryBox(int dialog_id, const Rect& over, const std::string& text) override;
  bool ChooseFromList(const std::string& caption, const std::string& text,
                      const std::vector<std::string>& items, int& chosen) override;

 private:
  QWidget** owner_;
  QWidget* client_ = nullptr;

  friend class QtPlatform;
};

// The pointer over the client area (client coordinates). Confinement keeps the pointer
// inside the rectangle by moving it back whenever a move leaves it.
class QtPointer final : public Pointer {
 public:
  Point Position() override;
  void MoveTo(Point client) override;
  void Confine(const Rect& client) override;
  void Release() override { confined_ = false; }
  void Show(bool shown) override;
  void SetShape(CursorShape shape) override;

  void setClient(QWidget* client) { client_ = client; }
  // A move to `p` while confined: the point kept inside (the pointer is moved there).
  QPoint confine(QPoint p);
  bool confined() const { return confined_; }

 private:
  QWidget* client_ = nullptr;
  bool confined_ = false;
  Rect rect_;
  bool hidden_ = false;
  CursorShape shape_ = CursorShape::Arrow;
};

class QtShell final : public Shell {
 public:
  bool Open(const std::string& target) override;
  // A window with the page, its links followed inside it; one window, raised again.
  bool ShowHelpPage(const std::string& path) override;
  QWidget* helpWindow() const { return help_.get(); }

 private:
  std::unique_ptr<QWidget> help_;
};

// Controls of the main window: the buttons 1200..1266 are the window's own owner-drawn
// buttons; all other ids are handed to `panel` (the panels' Qt controls) when it is set.
class WindowControls final : public Controls {
 public:
  void setWindow(MainWindow* window) { window_ = window; }
  void setPanel(Controls* panel) { panel_ = panel; }
  Controls* panel() { return panel_; }

  void SetText(int id, const std::string& text) override;
  std::string Text(int id) override;
  void Show(int id, bool shown) override;
  void Enable(int id, bool enabled) override;
  void Move(int id, const Rect& client) override;
  Rect Bounds(int id) override;
  void Redraw(int id) override;
  void ClearList(int id) override;
  void AddItem(int id, const std::string& text) override;
  int ItemCount(int id) override;
  void SetCurrentItem(int id, int index) override;
  int CurrentItem(int id) override;
  void SetItemSelected(int id, int index, bool selected) override;
  bool ItemSelected(int id, int index) override;
  void SetTopItem(int id, int index) override;
  void SetCheck(int id, int state) override;
  int Check(int id) override;
  void SetScrollRange(int id, int minimum, int maximum) override;
  void SetScrollPosition(int id, int position) override;
  int ScrollPosition(int id) override;
  void SetButtonState(int id, int state) override;
  int ButtonState(int id) override;

 private:
  MainWindow* window_ = nullptr;
  Controls* panel_ = nullptr;
};

// The cursor of a shape (1400 and 1401 from the program's own pictures, hot spot 8, 8).
QCursor CursorFor(CursorShape shape);

}  // namespace vornelle
