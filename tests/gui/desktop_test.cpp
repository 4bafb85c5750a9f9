// The editor as a desktop program: the status line, the title's unsaved mark, files from the
// command line, drops and the recent list, tooltips, the wheel, Delete, the texture that
// travels with the car and the window's remembered geometry. Every window here keeps its Qt
// settings in the test's own folder, never in the user's.
#include <gtest/gtest.h>

#include <QAbstractButton>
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
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "editor_fixture.h"
#include "panel_fixture.h"
#include "platform/headless.h"
#include "qt/editor_app.h"
#include "qt/main_window.h"
#include "ui/main_window.h"
#include "ui/status.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

class DesktopGui : public guitest::EditorWindowTest {
 protected:
  void SetUp() override {
    CopySample("demo.fce");
    CopySample("demo00.tga");
    Start();
  }

  // A fresh editor on the same folder and settings, as the program started again.
  void Start(int screenWidth = 1280, int screenHeight = 1024) {
    EditorWindowTest::Start(screenWidth, screenHeight, true);
  }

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
  EXPECT_EQ(window().statusText(),
            "Opened plain.fce; No smoothing groups stored: default groups made");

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
  // Relative names are the folder's the editor started in.
  const QString here = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  app->openArguments({"vornelle", "-some-option", "demo.fce"});
  QDir::setCurrent(here);
  EXPECT_TRUE(editor().model.ModelLoaded);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(editor().car.file, Path("demo.fce"));
  EXPECT_EQ(window().windowTitle(), "Vornelle: demo.fce[*]");
  EXPECT_TRUE(action(kCmdSave)->isEnabled());
  // A name that is not there: the same error as File > Open, and no car.
  Start();
  app->openArguments({"vornelle", Path("gone.fce").c_str()});
  EXPECT_FALSE(editor().model.ModelLoaded);
  EXPECT_TRUE(
      Shown("Error: Error:2 (No such file or directory) reading '" + Path("gone.fce") + "'"));
}

// A relative name on the command line is the shell's folder's, also when the settings remember
// another folder (which the editor makes current as it starts).
TEST_F(DesktopGui, ARelativeNameIsTheShellsWhateverFolderIsRemembered) {
  const QString here = QDir::currentPath();
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  ASSERT_TRUE(QFile::copy(folder.filePath("demo.fce"), other.filePath("elsewhere.fce")));
  dialogs.file_answers.push_back({true, other.filePath("elsewhere.fce").toStdString(), 1});
  action(kCmdOpen)->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(editor().model.ModelLoaded);
  window().close();  // the settings remember the other folder
  Start();           // and the next run makes it current
  EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(other.path()).canonicalPath());
  messages.shown.clear();
  app->openArguments({"vornelle", "demo.fce"});
  QDir::setCurrent(here);
  EXPECT_TRUE(editor().model.ModelLoaded) << testing::PrintToString(messages.shown);
  EXPECT_EQ(editor().car.file, Path("demo.fce"));
}

// A car archive named on the command line opens as File > Open opens it; Save as into another
// archive leaves no texture file beside it (the archive holds the texture).
TEST_F(DesktopGui, ACarArchiveOnTheCommandLineOpensToo) {
  ASSERT_TRUE(
      QFile::copy(QString(VORNELLE_SOURCE_DIR) + "/samples/demo.viv", folder.filePath("demo.viv")));
  app->openArguments({"vornelle", folder.filePath("demo.viv")});
  ASSERT_TRUE(editor().model.ModelLoaded);
  EXPECT_TRUE(editor().model.TextureLoaded);
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_EQ(editor().car.file, Path("demo.viv"));
  EXPECT_EQ(editor().RecentFiles.front(), Path("demo.viv") + ":car.fce");
  dialogs.file_answers.push_back({true, Path("other.viv"), 3});
  action(kCmdSaveAs)->trigger();
  EXPECT_TRUE(QFile::exists(folder.filePath("other.viv")));
  EXPECT_FALSE(QFile::exists(folder.filePath("other00.tga")));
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
  EXPECT_EQ(editor().car.file, Path("demo.fce"));
  // With unsaved changes the question comes first; Cancel keeps the car that is open.
  editor().model.Modified = true;
  messages.three_way_answers.push_back(Answer::Cancel);
  drop(folder.filePath("other.fce"));
  EXPECT_TRUE(Shown("Question: Save FCE file before closing?"));
  EXPECT_EQ(editor().car.file, Path("demo.fce"));
  messages.three_way_answers.push_back(Answer::No);
  drop(folder.filePath("other.fce"));
  EXPECT_EQ(editor().car.file, Path("other.fce"));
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
  EXPECT_EQ(editor().car.file, Path("demo.fce"));
  EXPECT_EQ(window().recentActions()[0]->text(), "&1 demo.fce");
  // A file that went away: a message, and it leaves the list, now and in the next run.
  ASSERT_TRUE(QFile::remove(folder.filePath("other.fce")));
  ASSERT_EQ(editor().RecentFiles[2], Path("other.fce"));
  messages.shown.clear();
  window().recentActions()[2]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].find("other.fce' not found!"), std::string::npos);
  EXPECT_EQ(editor().car.file, Path("demo.fce"));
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

// [SECTION] Tooltips, keys and the wheel ----------------------------------------------------

TEST_F(DesktopGui, EveryButtonHasATooltipNamingItsKeyAsTheMenuDoes) {
  OpenThroughMenu("demo.fce");
  int buttons = 0;
  for (int id = kButtonFirst; id <= kButtonLast; ++id) {
    if (!IsButtonId(id)) continue;
    ++buttons;
    ASSERT_NE(window().button(id), nullptr) << id;
    EXPECT_FALSE(window().button(id)->toolTip().isEmpty()) << id;
  }
  EXPECT_EQ(buttons, 63);
  // Keys are named as the menus name them.
  EXPECT_EQ(window().button(1200)->toolTip(), "Open an FCE file (Strg-O)");
  EXPECT_EQ(window().button(1202)->toolTip(), "Save as (Strg-Shift-S)");
  EXPECT_EQ(window().button(1232)->toolTip(), "Surfaces (F7)");
  EXPECT_EQ(window().button(1236)->toolTip(), "Solid (Strg-L)");
  for (int id : {kCmdOpen, kCmdSave, kCmdUndo, kCmdWireframes, kCmdHelp}) {
    const QString shortcut = action(id)->text().section('\t', 1);
    bool named = false;
    for (int b = kButtonFirst; b <= kButtonLast; ++b)
      if (IsButtonId(b) && window().button(b)->toolTip().endsWith("(" + shortcut + ")"))
        named = true;
    EXPECT_TRUE(named) << id;
  }
  // The panel's own push button and check box have one too.
  for (QAbstractButton* b : window().client()->findChildren<QAbstractButton*>())
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->text().toStdString();
}

TEST_F(DesktopGui, TheWheelZoomsOnceANotchInBothKindsOfView) {
  OpenThroughMenu("demo.fce");
  const ViewRect& r = editor().view.Buffers.Rect;
  const QPointF over(kViewLeft + r.Width / 2, kViewTop + r.Height / 2);
  auto wheel = [&](int delta, QPointF at) {
    QWheelEvent e(at, window().client()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window().client(), &e);
  };
  Camera& c = editor().view.Cam;
  const float distance = c.Distance;
  wheel(120, over);  // one notch away from the user: nearer, as Page Up
  EXPECT_FLOAT_EQ(c.Distance, distance - 0.02f);
  EXPECT_EQ(editor().view.AnimationFlags, 0u);  // a step, not the page keys' motion
  wheel(-240, over);
  EXPECT_FLOAT_EQ(c.Distance, distance + 0.02f);
  wheel(60, over);  // half a notch waits for the other half
  EXPECT_FLOAT_EQ(c.Distance, distance + 0.02f);
  wheel(60, over);
  EXPECT_FLOAT_EQ(c.Distance, distance);
  wheel(120, QPointF(40, 300));  // over the panel: nothing
  EXPECT_FLOAT_EQ(c.Distance, distance);

  // A parallel view: ParallelScale in steps of 2, as Page Up and Page Down.
  window().sendButtonCommand(1240);
  QApplication::processEvents();
  ASSERT_EQ(editor().view.ViewSlot, 1);
  const float scale = c.ParallelScale;
  wheel(120, over);
  EXPECT_FLOAT_EQ(c.ParallelScale, scale + 2.0f);
  wheel(-360, over);
  EXPECT_FLOAT_EQ(c.ParallelScale, scale - 4.0f);
  QTest::keyClick(window().client(), Qt::Key_PageUp);
  EXPECT_FLOAT_EQ(c.ParallelScale, scale - 2.0f);
}

TEST_F(DesktopGui, DeleteRemovesTheCurrentItemInPartsDummiesAndColorsWithUndo) {
  OpenThroughMenu("demo.fce");
  CarModel& m = editor().model;
  QWidget* client = window().client();
  // Camera/Light has nothing to delete.
  const int parts = m.PartCount();
  QTest::keyClick(client, Qt::Key_Delete);
  EXPECT_EQ(m.PartCount(), parts);
  struct Case {
    int mode;
    std::function<int()> count;
  } cases[] = {{kModeParts, [&] { return m.PartCount(); }},
               {kModeDummies, [&] { return static_cast<int>(m.Header.DummyCount); }},
               {kModeColors, [&] { return static_cast<int>(m.Header.ColorCount); }}};
  for (const Case& c : cases) {
    if (c.mode == kModeColors && !(editor().view.ViewFlags & kViewTextures)) messages.shown.clear();
    action(kCmdModeFirst + c.mode)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(editor().view.EditMode, c.mode);
    const int before = c.count();
    ASSERT_GT(before, 1) << c.mode;
    QTest::keyClick(client, Qt::Key_Delete);
    EXPECT_EQ(c.count(), before - 1) << c.mode;
    EXPECT_TRUE(m.Modified);
    QTest::keyClick(client, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(c.count(), before) << c.mode;
  }
}

TEST_F(DesktopGui, StrgShiftSIsSaveAs) {
  OpenThroughMenu("demo.fce");
  dialogs.file_answers.push_back({true, Path("copy.fce"), 1});
  QTest::keyClick(window().client(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].title, "Save NFS4 FCE file as:");
  EXPECT_TRUE(QFile::exists(folder.filePath("copy.fce")));
  // Strg-S alone still saves without a dialog.
  QTest::keyClick(window().client(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(window().statusText(), "Saved copy.fce");
}

// [SECTION] The texture with the car ---------------------------------------------------------

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(DesktopGui, SaveAsTakesTheTextureAlongAndAsksBeforeReplacingOne) {
  OpenThroughMenu("demo.fce");
  ASSERT_TRUE(editor().model.TextureLoaded);
  const QByteArray texture = FileBytes(folder.filePath("demo00.tga"));
  dialogs.file_answers.push_back({true, Path("edited.fce"), 1});
  action(kCmdSaveAs)->trigger();
  EXPECT_EQ(FileBytes(folder.filePath("edited00.tga")), texture);
  EXPECT_EQ(window().statusText(), "Saved edited.fce with edited00.tga");
  EXPECT_TRUE(messages.shown.empty());
  // The new file opens with its texture, without the missing-texture message.
  OpenThroughMenu("edited.fce");
  EXPECT_TRUE(editor().model.TextureLoaded);
  EXPECT_TRUE(messages.shown.empty());

  // A texture file under the new name: the question first; Cancel keeps it.
  QFile other(folder.filePath("keep00.tga"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("not the car's texture");
  other.close();
  messages.question_answers.push_back(false);
  dialogs.file_answers.push_back({true, Path("keep.fce"), 1});
  action(kCmdSaveAs)->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0],
            "Question: Texture file 'keep00.tga' exists already.\nReplace it with the car's "
            "texture?");
  EXPECT_TRUE(QFile::exists(folder.filePath("keep.fce")));
  EXPECT_EQ(FileBytes(folder.filePath("keep00.tga")), QByteArray("not the car's texture"));
  // OK replaces it.
  messages.question_answers.push_back(true);
  dialogs.file_answers.push_back({true, Path("keep.fce"), 1});
  action(kCmdSaveAs)->trigger();
  EXPECT_EQ(FileBytes(folder.filePath("keep00.tga")), texture);
  EXPECT_EQ(QDir(folder.path()).entryList({"*.tmp", ".*"}, QDir::Files | QDir::Hidden),
            QStringList());
}

TEST_F(DesktopGui, LoadTextureGivesTheCarOnScreenAnotherTexture) {
  EXPECT_FALSE(action(kCmdLoadTexture)->isEnabled());
  EXPECT_EQ(action(kCmdLoadTexture)->text(), "Load texture...");
  // A car without its texture: cancel the dialog at opening, then load it later.
  QFile::copy(folder.filePath("demo.fce"), folder.filePath("bare.fce"));
  OpenThroughMenu("bare.fce");  // the texture dialog has no answer: cancelled
  ASSERT_FALSE(editor().model.TextureLoaded);
  EXPECT_FALSE(action(kCmdTextures)->isEnabled());
  ASSERT_TRUE(action(kCmdLoadTexture)->isEnabled());
  dialogs.file_answers.push_back({true, Path("demo00.tga"), 1});
  action(kCmdLoadTexture)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(editor().model.TextureLoaded);
  EXPECT_EQ(dialogs.requests.back().title, "Open TGA texture file:");
  EXPECT_TRUE(action(kCmdTextures)->isEnabled());
  EXPECT_TRUE(editor().view.ViewFlags & kViewTextures);
  EXPECT_EQ(window().statusText(), "Loaded texture demo00.tga");

  // A damaged file: its message, and the texture on screen stays.
  QFile bad(folder.filePath("bad.tga"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(40, '\x07'));
  bad.close();
  const std::vector<std::uint32_t> pixels = editor().model.TexturePixels;
  messages.shown.clear();
  dialogs.file_answers.push_back({true, Path("bad.tga"), 1});
  action(kCmdLoadTexture)->trigger();
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(editor().model.TextureLoaded);
  EXPECT_EQ(editor().model.TexturePixels, pixels);
  // Cancelling changes nothing either.
  action(kCmdLoadTexture)->trigger();
  EXPECT_TRUE(editor().model.TextureLoaded);
}

TEST_F(DesktopGui, ADamagedTextureShowsItsMessageAndThenTheTextureDialog) {
  QFile::copy(folder.filePath("demo.fce"), folder.filePath("spoilt.fce"));
  QFile bad(folder.filePath("spoilt00.tga"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(40, '\x07'));
  bad.close();
  dialogs.file_answers.push_back({true, Path("spoilt.fce"), 1});
  dialogs.file_answers.push_back({true, Path("demo00.tga"), 1});
  action(kCmdOpen)->trigger();
  QApplication::processEvents();
  ASSERT_EQ(messages.shown.size(), 1u);  // the texture reader's own message
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].title, "Open TGA texture file:");
  EXPECT_TRUE(editor().model.TextureLoaded);
}

// [SECTION] About and the screen's density -------------------------------------------------

TEST_F(DesktopGui, TheAboutPictureHasTheVersionLicenceAndAddressBesideIt) {
  const std::vector<std::string> lines = AboutLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string("Vornelle ") + VORNELLE_VERSION);
  EXPECT_NE(lines[1].find("licence"), std::string::npos);
  EXPECT_EQ(lines[2], VORNELLE_MAKER_PAGE);
  // Under the picture (400 x 300, centred in the view) the window paints text over what the
  // frame buffer holds there; without the picture it paints the frame buffer alone.
  auto overPainted = [&] {
    const ViewBuffers& b = editor().view.Buffers;
    const QImage shot = window().client()->grab().toImage();
    const int dpr = static_cast<int>(shot.devicePixelRatio());
    int differing = 0;
    for (int y = (b.Rect.Height + 300) / 2; y < b.Rect.Height; ++y)
      for (int x = 0; x < b.Rect.Width; ++x)
        if ((shot.pixel(dpr * (kViewLeft + x), dpr * (kViewTop + y)) & 0xFFFFFF) !=
            (b.Frame.Pixels[b.RowOffsets[y] + x] & 0xFFFFFF))
          ++differing;
    return differing;
  };
  EXPECT_GT(overPainted(), 100);
  OpenThroughMenu("demo.fce");
  EXPECT_FALSE(editor().AboutShown);
  EXPECT_EQ(overPainted(), 0);
  action(kCmdAbout)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(editor().AboutShown);
  EXPECT_GT(overPainted(), 100);
}

// Run again by ctest with QT_SCALE_FACTOR=2: the view is drawn with every frame-buffer pixel
// as a 2 x 2 block of device pixels, never blurred between neighbours.
TEST_F(DesktopGui, OnADenseScreenTheViewIsSharp) {
  if (window().devicePixelRatioF() != 2.0) GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
  OpenThroughMenu("demo.fce");
  QApplication::processEvents();
  const QImage shot = window().client()->grab().toImage();
  ASSERT_EQ(shot.width(), window().client()->width() * 2);
  const ViewBuffers& b = editor().view.Buffers;
  int compared = 0, different = 0;
  for (int y = 0; y < b.Rect.Height; y += 3)
    for (int x = 0; x < b.Rect.Width; x += 3) {
      const QRgb want = b.Frame.Pixels[b.RowOffsets[y] + x] & 0xFFFFFF;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          ++compared;
          if ((shot.pixel(2 * (kViewLeft + x) + dx, 2 * (kViewTop + y) + dy) & 0xFFFFFF) != want)
            ++different;
        }
    }
  EXPECT_GT(compared, 10000);
  EXPECT_EQ(different, 0);
  // The buttons' pictures double the same way.
  const QImage open = window().button(1200)->grab().toImage();
  ASSERT_EQ(open.width(), 64);
  for (int y = 0; y < 64; y += 2)
    for (int x = 0; x < 64; x += 2)
      ASSERT_EQ(open.pixel(x, y), open.pixel(x + 1, y + 1)) << x << "," << y;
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
