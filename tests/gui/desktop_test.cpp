// The editor as a desktop program: the status line, the title's unsaved mark, files from the
// command line, drops and the recent list, tooltips, the wheel, Delete, the texture that
// travels with the car and the window's remembered geometry. Every window here keeps its Qt
// settings in the test's own folder, never in the user's.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "panel_fixture.h"
#include "platform/headless.h"
#include "qt/editor_app.h"
#include "qt/main_window.h"
#include "ui/main_window.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

using paneltest::EnsureApplication;

class DesktopGui : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(folder.isValid());
    const QString samples = QString(VORNELLE_SOURCE_DIR) + "/samples/";
    ASSERT_TRUE(QFile::copy(samples + "demo.fce", folder.filePath("demo.fce")));
    ASSERT_TRUE(QFile::copy(samples + "demo00.tga", folder.filePath("demo00.tga")));
    Start();
  }

  void TearDown() override { app.reset(); }

  // A fresh editor on the same folder and settings, as the program started again.
  void Start(int screenWidth = 1280, int screenHeight = 1024) {
    app.reset();
    EditorOptions options;
    options.messages = &messages;
    options.dialogs = &dialogs;
    options.shell = &shell;
    options.programDirectory = folder.path().toStdString();
    options.screenWidth = screenWidth;
    options.screenHeight = screenHeight;
    options.settingsFile = folder.filePath("settings.ini").toStdString();
    app = std::make_unique<EditorApp>(options);
    app->window().setQuitHandler([this](int code) { quitCodes.push_back(code); });
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->window()));
  }

  std::string Path(const char* name) { return folder.filePath(name).toStdString(); }
  Editor& editor() { return app->editor(); }
  MainWindow& window() { return app->window(); }
  QAction* action(int id) { return window().menuAction(id); }

  void OpenThroughMenu(const char* name) {
    dialogs.file_answers.push_back({true, Path(name), 1});
    action(kCmdOpen)->trigger();
    QApplication::processEvents();
  }

  void MoveOver(QPoint p) {
    QWidget* client = window().client();
    QMouseEvent e(QEvent::MouseMove, QPointF(p), client->mapToGlobal(QPointF(p)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &e);
  }

  bool Shown(const std::string& text) {
    for (const auto& s : messages.shown)
      if (s == text) return true;
    return false;
  }

  QTemporaryDir folder;
  RecordingMessages messages;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  std::unique_ptr<EditorApp> app;
  std::vector<int> quitCodes;
};

// [SECTION] Status line and title ------------------------------------------------------------

TEST_F(DesktopGui, TheStatusLineLiesBelowTheViewWhichKeepsItsSize) {
  QStatusBar* bar = window().statusBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_GT(bar->height(), 10);
  // The client area is the start-up size minus the menu bar, as without a status line.
  EXPECT_EQ(window().height(), 576 + bar->height());
  EXPECT_EQ(window().client()->height(), 576 - window().menuBar()->height());
  const QPoint barTop = bar->mapTo(&window(), QPoint(0, 0));
  const QPoint clientBottom =
      window().client()->mapTo(&window(), QPoint(0, window().client()->height()));
  EXPECT_GE(barTop.y(), clientBottom.y());
  EXPECT_EQ(window().countsText(), "No car loaded");
}

TEST_F(DesktopGui, TheStatusLineShowsCountsPointerAndTheLastResult) {
  OpenThroughMenu("demo.fce");
  const CarModel& m = editor().model;
  EXPECT_EQ(window().countsText().toStdString(),
            std::to_string(m.PartCount()) + " parts, 842 triangles, 450 vertices, " +
                std::to_string(m.Header.DummyCount) + " dummies");
  // The car fills the middle of the view; a corner of the view shows nothing.
  const ViewRect& r = editor().view.Buffers.Rect;
  const QPoint middle(kViewLeft + r.Width / 2, kViewTop + r.Height / 2);
  MoveOver(middle);
  EXPECT_TRUE(window().pointerText().startsWith("Part ")) << window().pointerText().toStdString();
  MoveOver(QPoint(kViewLeft + 2, kViewTop + 2));
  EXPECT_EQ(window().pointerText(), "");
  MoveOver(QPoint(20, 300));  // over the panel
  EXPECT_EQ(window().pointerText(), "");

  // In Surfaces mode the text names the triangle and its flags.
  messages.question_answers.push_back(true);
  action(kCmdModeFirst + kModeSurfaces)->trigger();
  QApplication::processEvents();
  MoveOver(middle);
  const QString over = window().pointerText();
  EXPECT_TRUE(over.startsWith("Triangle ")) << over.toStdString();
  EXPECT_TRUE(over.contains(" of ")) << over.toStdString();

  // A save reports itself there.
  action(kCmdSave)->trigger();
  EXPECT_EQ(window().statusText(), "Saved demo.fce");
}

TEST_F(DesktopGui, TheTitleMarksUnsavedChanges) {
  EXPECT_EQ(window().windowTitle(), "Vornelle[*]");
  OpenThroughMenu("demo.fce");
  EXPECT_FALSE(window().isWindowModified());
  action(kCmdModeFirst + kModeParts)->trigger();
  window().sendButtonCommand(1216);  // duplicate the current part
  QApplication::processEvents();
  EXPECT_TRUE(editor().model.Modified);
  EXPECT_TRUE(window().isWindowModified());
  action(kCmdSave)->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(window().isWindowModified());
}

// A car made by another program opens without the damaged-data box; the status line says
// that default groups were made. Data that are there and refused still get the box.
TEST_F(DesktopGui, TheSmoothingMessageAppearsOnlyForDamagedData) {
  QFile source(folder.filePath("demo.fce"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QByteArray bytes = source.readAll();
  source.close();
  QByteArray plain = bytes;
  plain[4] = plain[5] = plain[6] = plain[7] = 0;
  QFile out(folder.filePath("plain.fce"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(plain);
  out.close();
  QFile::copy(folder.filePath("demo00.tga"), folder.filePath("plain00.tga"));
  const std::string kBox = "Message: Surface smoothing data are damaged or can't be loaded!";
  OpenThroughMenu("plain.fce");
  EXPECT_TRUE(editor().model.ModelLoaded);
  EXPECT_FALSE(Shown(kBox));
  EXPECT_EQ(window().statusText(), "No smoothing groups stored: default groups made");

  // The smoothing head follows the core tables (136 bytes per vertex, 56 per triangle).
  QByteArray broken = bytes;
  const int head = 8248 + 136 * 450 + 56 * 842;
  ASSERT_EQ(broken[head], 'V');
  broken[head] = 'X';
  QFile bad(folder.filePath("broken.fce"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(broken);
  bad.close();
  QFile::copy(folder.filePath("demo00.tga"), folder.filePath("broken00.tga"));
  OpenThroughMenu("broken.fce");
  EXPECT_TRUE(editor().model.ModelLoaded);
  EXPECT_TRUE(Shown(kBox));
}

// [SECTION] Files from outside the dialogs ---------------------------------------------------

TEST_F(DesktopGui, AFileOnTheCommandLineOpensWithoutTheDialog) {
  // Relative names are the current directory's.
  const QString here = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  app->openArguments({"vornelle", "-some-option", "demo.fce"});
  QDir::setCurrent(here);
  EXPECT_TRUE(editor().model.ModelLoaded);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(editor().LoadedPath, Path("demo.fce"));
  EXPECT_EQ(window().windowTitle(), "Vornelle: demo.fce[*]");
  EXPECT_TRUE(action(kCmdSave)->isEnabled());
  // A name that is not there: the same error as File > Open, and no car.
  Start();
  app->openArguments({"vornelle", Path("gone.fce").c_str()});
  EXPECT_FALSE(editor().model.ModelLoaded);
  EXPECT_TRUE(
      Shown("Error: Error:2 (No such file or directory) reading '" + Path("gone.fce") + "'"));
}

TEST_F(DesktopGui, DroppingAFileOpensItAfterTheSaveQuestion) {
  QFile::copy(folder.filePath("demo.fce"), folder.filePath("other.fce"));
  QFile::copy(folder.filePath("demo00.tga"), folder.filePath("other00.tga"));
  auto drop = [&](const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at(400, 300);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    QApplication::processEvents();
  };
  drop(folder.filePath("demo.fce"));
  EXPECT_TRUE(editor().model.ModelLoaded);
  EXPECT_EQ(editor().LoadedPath, Path("demo.fce"));
  // With unsaved changes the question comes first; Cancel keeps the car that is open.
  editor().model.Modified = true;
  messages.three_way_answers.push_back(Answer::Cancel);
  drop(folder.filePath("other.fce"));
  EXPECT_TRUE(Shown("Question: Save FCE file before closing?"));
  EXPECT_EQ(editor().LoadedPath, Path("demo.fce"));
  messages.three_way_answers.push_back(Answer::No);
  drop(folder.filePath("other.fce"));
  EXPECT_EQ(editor().LoadedPath, Path("other.fce"));
  EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(DesktopGui, TheRecentFilesSurviveARestartAndAMissingOneLeavesTheList) {
  EXPECT_TRUE(window().recentActions().isEmpty());
  QFile::copy(folder.filePath("demo.fce"), folder.filePath("other.fce"));
  QFile::copy(folder.filePath("demo00.tga"), folder.filePath("other00.tga"));
  OpenThroughMenu("demo.fce");
  OpenThroughMenu("other.fce");
  ASSERT_EQ(window().recentActions().size(), 2);
  EXPECT_EQ(window().recentActions()[0]->text(), "&1 other.fce");
  EXPECT_EQ(window().recentActions()[1]->text(), "&2 demo.fce");
  // Saving under a new name puts that name first.
  dialogs.file_answers.push_back({true, Path("saved.fce"), 1});
  action(kCmdSaveAs)->trigger();
  QApplication::processEvents();
  ASSERT_EQ(editor().RecentFiles.size(), 3u);
  EXPECT_EQ(editor().RecentFiles[0], Path("saved.fce"));

  // A later run shows the same list; the entries open with the save question first.
  Start();
  ASSERT_EQ(window().recentActions().size(), 3);
  EXPECT_EQ(editor().RecentFiles,
            (std::vector<std::string>{Path("saved.fce"), Path("other.fce"), Path("demo.fce")}));
  window().recentActions()[2]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(editor().LoadedPath, Path("demo.fce"));
  EXPECT_EQ(window().recentActions()[0]->text(), "&1 demo.fce");
  // A file that went away: a message, and it leaves the list, now and in the next run.
  ASSERT_TRUE(QFile::remove(folder.filePath("other.fce")));
  ASSERT_EQ(editor().RecentFiles[2], Path("other.fce"));
  messages.shown.clear();
  window().recentActions()[2]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].find("other.fce' not found!"), std::string::npos);
  EXPECT_EQ(editor().LoadedPath, Path("demo.fce"));
  EXPECT_EQ(window().recentActions().size(), 2);
  Start();
  EXPECT_EQ(editor().RecentFiles, (std::vector<std::string>{Path("demo.fce"), Path("saved.fce")}));
}

TEST_F(DesktopGui, TheListKeepsTheLastEightFiles) {
  for (int i = 0; i < 10; ++i) {
    const QString name = QString("car%1.fce").arg(i);
    QFile::copy(folder.filePath("demo.fce"), folder.filePath(name));
    QFile::copy(folder.filePath("demo00.tga"), folder.filePath(QString("car%100.tga").arg(i)));
    OpenThroughMenu(name.toStdString().c_str());
  }
  ASSERT_EQ(window().recentActions().size(), 8);
  EXPECT_EQ(window().recentActions()[0]->text(), "&1 car9.fce");
  EXPECT_EQ(window().recentActions()[7]->text(), "&8 car2.fce");
  EXPECT_EQ(window().recentActions()[7]->data().toInt(), 1067);
}

// [SECTION] Window geometry ------------------------------------------------------------------

TEST_F(DesktopGui, AWideScreenStartsAtTwoThirdsAndLaterRunsRestoreTheGeometry) {
  Start(1600, 1000);
  EXPECT_EQ(window().size(), QSize(1066, 666));
  EXPECT_FALSE(window().isMaximized());
  window().resize(900, 700);
  window().move(40, 30);
  QApplication::processEvents();
  const QRect before = window().geometry();
  action(kCmdQuit)->trigger();  // the close writes the geometry
  ASSERT_EQ(quitCodes, (std::vector<int>{0}));
  Start(1600, 1000);
  EXPECT_EQ(window().size(), before.size());
  EXPECT_EQ(window().geometry().topLeft(), before.topLeft());
  // The view follows the restored client size (within the offscreen platform's screen).
  QApplication::processEvents();
  EXPECT_EQ(editor().ClientWidth, window().client()->width());
  // The maximised state comes back too.
  window().showMaximized();
  QApplication::processEvents();
  action(kCmdQuit)->trigger();
  Start(1600, 1000);
  EXPECT_TRUE(window().isMaximized());
}

}  // namespace
}  // namespace vornelle
