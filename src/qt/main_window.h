// The real main window on Qt Widgets: the menu with its shortcut texts, the accelerators, the
// 63 owner-drawn buttons, the client area that shows the view at (192, 48) straight from the
// frame buffer, and the idle step of the animations. Events are forwarded to the window
// logic (ui/main_window.h); nothing here decides what a command does.
//
// Client coordinates of the logic are those of the central widget (client()).
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>

#include "ui/editor.h"
#include "ui/frame_pacer.h"
#include "ui/toolbar.h"
#include "ui/window_host.h"

class QAction;
class QPainter;
class QLabel;
class QMenu;
class QSettings;

namespace vornelle {

class MainWindow;

// One of the 32 x 32 owner-drawn buttons; it draws itself with ComposeButton from the
// editor's state byte and sends its id as a command when clicked.
class ButtonWidget : public QWidget {
  Q_OBJECT
 public:
  ButtonWidget(MainWindow& window, int id, QWidget* parent);
  int id() const { return id_; }
  bool held() const { return held_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  MainWindow& window_;
  int id_;
  bool held_ = false;
  bool inside_ = false;  // while held: the pointer is over the button, so it counts as selected
};

// The client area: background, the view image and the mouse messages of the view.
class ClientArea : public QWidget {
  Q_OBJECT
 public:
  explicit ClientArea(MainWindow& window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void paintAboutLines(QPainter& painter, const QRect& viewRect);
  // A drag's moves are handled at the display's pace: a move that comes before the next frame
  // is due waits (a later one takes its place; the handlers work from the last point handled,
  // so nothing of the motion is lost) until the pacer's time, a press or a release.
  bool pacesMoves() const;
  void handleMove(QPoint p, int keys);
  void flushMove();
  MainWindow& window_;
  int wheelRest_ = 0;  // eighths of a degree short of the next notch
  FramePacer movePacer_;
  QElapsedTimer moveClock_;
  QTimer moveTimer_;
  bool movePending_ = false;
  QPoint pendingPoint_;
  int pendingKeys_ = 0;
};

class MainWindow : public QMainWindow, public WindowHost {
  Q_OBJECT
 public:
  // Makes the widgets (client area, buttons, menu); create() then runs the creation steps,
  // once the editor's platform is complete (the panels' controls need client() first).
  explicit MainWindow(Editor& editor);
  bool create();
  ~MainWindow() override;

  Editor& editor() { return editor_; }
  QWidget* client() { return client_; }
  ButtonWidget* button(int id);  // nullptr for ids that are no button
  QAction* menuAction(int id);   // nullptr for ids that are no menu item
  ToolbarStrip& strip() { return strip_; }
  bool created() const { return created_; }

  // Sends a command as a menu item or accelerator does (grayed items send nothing).
  void sendMenuCommand(int id);
  // Opens a file named outside the dialogs (command line, drop) with the save question first.
  void OnCommandOpenPath(const std::string& path);
  // Sends the click of button id.
  void sendButtonCommand(int id);
  // After every forwarded event: starts or stops the idle step as AnimationFlags says.
  void afterEvent();
  // While a modal box is open the idle step pauses.
  static void EnterModal();
  static void LeaveModal();

  // WindowHost.
  void SetTitle(const std::string& title) override;
  void InvalidateView() override;
  void PresentViewNow() override;
  void InvalidateClient() override;
  void InvalidateButton(int id) override;
  void PlaceButton(int id, const Rect& client, bool shown) override;
  void MenuItemChanged(int id) override;
  void PostQuit(int code) override;
  void ShowStatus(const std::string& text) override;

  // The status line below the view: the last command's result, what the pointer is over,
  // and the car's counts.
  QString statusText() const;
  QString pointerText() const;
  QString countsText() const;
  // Height the status line adds to the window below the client area.
  int statusLineHeight() const;

  // The Qt settings the recent files and the geometry live in (the application's keeps them).
  // Reads the recent files from them into the editor.
  void setSettings(QSettings* settings);
  // The recent-file items of the File menu, newest first.
  QList<QAction*> recentActions() const { return recentActions_; }

  // What PostQuit does; by default the application's event loop ends with the code.
  void setQuitHandler(std::function<void(int)> handler) { quitHandler_ = std::move(handler); }
  bool quitting() const { return quitting_; }

  // True while the idle step is due whenever no event waits.
  bool idleRunning() const { return idle_.isActive(); }

  // Frames presented since the start (the idle step and PresentView), for measurements.
  long framesPresented() const { return frames_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void buildMenu();
  void idleStep();
  void startIdle();  // the idle step is due when the pacer says
  void followScreen();
  void updateStatusLine();
  void updateRecentFiles();
  friend class ClientArea;
  void showPointerText(int clientX, int clientY);

  Editor& editor_;
  ClientArea* client_ = nullptr;
  std::map<int, ButtonWidget*> buttons_;
  std::map<int, QAction*> actions_;
  QTimer idle_;
  FramePacer pacer_;          // frames of a motion at the display's pace, at most 60 a second
  QElapsedTimer paceClock_;
  ToolbarStrip strip_;
  bool created_ = false;
  bool quitting_ = false;
  long frames_ = 0;
  std::function<void(int)> quitHandler_;
  QLabel* statusLabel_ = nullptr;
  QLabel* pointerLabel_ = nullptr;
  QLabel* countsLabel_ = nullptr;
  QSettings* settings_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* recentEnd_ = nullptr;  // the separator after the recent files
  QList<QAction*> recentActions_;
  std::vector<std::string> shownRecent_;
};

}  // namespace vornelle
