// The real editor window on the offscreen platform with the sample car open, and helpers
// that click the panels' real widgets. File dialogs answer from a script; the entry boxes
// are the real ones, typed into while they are open.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "qt/editor_app.h"
#include "qt/panel_controls.h"
#include "qt/panel_entry_box.h"
#include "ui/editor.h"
#include "ui/panel_state.h"
#include "view3d/view.h"

namespace vornelle::paneltest {

// Empties the test program's config folder before every test, so no test starts with the
// recent files or the window geometry another one left.
class FreshConfigFolder final : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshConfigFolder(QString path) : path_(std::move(path)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    QDir(path_).removeRecursively();
    QDir().mkpath(path_);
  }

 private:
  QString path_;
};

inline void EnsureApplication() {
  if (QApplication::instance()) return;
  // No window a test makes may read or write the user's own Qt settings: the config folder
  // is a fresh one of this test program, emptied before every test.
  static QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshConfigFolder(config.path()));
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// File dialogs from a queue (an empty queue cancels); entry boxes are the real Qt boxes
// over the window's client area.
class PanelTestDialogs final : public Dialogs {
 public:
  bool OpenFile(FileDialogRequest& request) override { return Answer(request); }
  bool SaveFile(FileDialogRequest& request) override { return Answer(request); }
  std::string EntryBox(int dialog_id, const Rect& over, const std::string& text) override {
    return RunEntryBox(client, dialog_id, over, text);
  }
  bool ChooseFromList(const std::string&, const std::string&, const std::vector<std::string>&,
                      int&) override {
    return false;  // the panel tests open plain car files only
  }
  bool Answer(FileDialogRequest& request) {
    titles.push_back(request.title);
    if (answers.empty()) return false;
    auto [path, filter] = answers.front();
    answers.pop_front();
    request.path = path;
    request.filter_index = filter;
    return true;
  }
  QWidget* client = nullptr;
  std::deque<std::pair<std::string, int>> answers;
  std::vector<std::string> titles;
};

// Types `text` into the entry box that the next action opens and presses `key` (Enter by
// default). Runs as soon as the box's own event loop is running.
inline void TypeIntoNextEntryBox(const QString& text, Qt::Key key = Qt::Key_Return) {
  QTimer::singleShot(0, [text, key] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr) << "no entry box opened";
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, key);
  });
}

class PanelGui : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(dir_.isValid());
    const QString samples = QStringLiteral(VORNELLE_SOURCE_DIR "/samples/");
    ASSERT_TRUE(QFile::copy(samples + "demo.fce", dir_.filePath("demo.fce")));
    ASSERT_TRUE(QFile::copy(samples + "demo00.tga", dir_.filePath("demo00.tga")));
    options_.messages = &messages;
    options_.dialogs = &dialogs;
    options_.shell = &shell;
    options_.programDirectory = dir_.path().toStdString();
    options_.screenWidth = 1024;
    options_.screenHeight = 768;
    app_ = std::make_unique<EditorApp>(options_);
    dialogs.client = app_->window().client();
    app_->window().resize(800, 600);
    app_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app_->window()));
    OpenModel(Path("demo.fce"));
    ASSERT_TRUE(editor().model.ModelLoaded);
  }
  void TearDown() override { app_.reset(); }

  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  Editor& editor() { return app_->editor(); }
  CarModel& model() { return editor().model; }
  MainWindow& window() { return app_->window(); }

  void OpenModel(const std::string& path) {
    dialogs.answers.push_back({path, 1});
    window().sendMenuCommand(1000);
    QApplication::processEvents();
  }
  void Mode(int mode) {
    window().sendMenuCommand(1008 + mode);
    QApplication::processEvents();
    ASSERT_EQ(editor().view.EditMode, mode);
  }

  QtPanelControls& panel() {
    auto* controls = dynamic_cast<WindowControls*>(editor().platform.controls);
    auto* qt = controls ? dynamic_cast<QtPanelControls*>(controls->panel()) : nullptr;
    EXPECT_NE(qt, nullptr);
    return *qt;
  }
  QWidget* W(int id) { return panel().Widget(id); }
  QListWidget* List(int id) { return dynamic_cast<QListWidget*>(W(id)); }
  bool Visible(int id) {
    QWidget* w = IsButtonId(id) ? static_cast<QWidget*>(window().button(id)) : W(id);
    return w && w->isVisible();
  }

  // A left click at `p` of widget `w`, with the pointer really there.
  void ClickAt(QWidget* w, QPoint p, bool doubleClick = false) {
    QCursor::setPos(w->mapToGlobal(p));
    if (doubleClick)
      QTest::mouseDClick(w, Qt::LeftButton, {}, p);
    else
      QTest::mouseClick(w, Qt::LeftButton, {}, p);
    QApplication::processEvents();
  }
  void Click(QWidget* w) { ClickAt(w, w->rect().center()); }
  void ClickButton(int id) {
    QWidget* b = window().button(id);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << "button " << id << " is hidden";
    Click(b);
  }
  // Clicks the list item `row`; x is the click's x inside the item (default: on the text).
  void ClickItem(int id, int row, bool doubleClick = false, int x = 60) {
    QListWidget* list = List(id);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible()) << "list " << id << " is hidden";
    list->scrollToItem(list->item(row));
    const QRect r = list->visualItemRect(list->item(row));
    ClickAt(list->viewport(), QPoint(r.left() + x, r.center().y()), doubleClick);
  }
  std::string Text(int id) { return panel().Text(id); }

  RecordingMessages messages;
  PanelTestDialogs dialogs;
  RecordingShell shell;

 private:
  QTemporaryDir dir_;
  EditorOptions options_;
  std::unique_ptr<EditorApp> app_;
};

}  // namespace vornelle::paneltest
