// The real main window on the offscreen platform: opening the sample car through a scripted
// dialog, the menu and toolbar states, every view flag and window display through menu and
// toolbar, the five modes, the view keys and Tab, saving and the save question on closing,
// a car without its texture, and the drag of the corner handles.
#include "qt/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "panel_fixture.h"
#include "platform/headless.h"
#include "editor_fixture.h"
#include "qt/editor_app.h"
#include "ui/main_window.h"
#include "ui/toolbar.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

class MainWindowGui : public guitest::EditorWindowTest {
 protected:
  void SetUp() override {
    CopySample("demo.fce");
    CopySample("demo00.tga");
    CopySample("demo.fce", "bare.fce");
    Start();
  }

  void OpenThroughMenu(const char* name) {
    dialogs.file_answers.push_back({true, Path(name), 1});
    action(kCmdOpen)->trigger();
    QApplication::processEvents();
  }

  void ClickButton(int id) {
    ButtonWidget* b = window().button(id);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
  }

  // Sends a mouse event to the client area with the buttons held, as the window system does.
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    QWidget* client = window().client();
    QMouseEvent e(type, QPointF(p), client->mapToGlobal(QPointF(p)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(client, &e);
  }

  // The pixel of the client area at (x, y) as it is painted.
  QRgb ClientPixel(int x, int y) {
    const QImage image = window().client()->grab().toImage();
    return image.pixel(x, y) & 0xFFFFFF;
  }

};

TEST_F(MainWindowGui, StartsWithTheAboutImageAndTheResourceMenu) {
  // The title names the program until a car is open, with Qt's mark for unsaved changes.
  EXPECT_EQ(editor().WindowTitle, "Vornelle");
  EXPECT_EQ(window().windowTitle(), "Vornelle[*]");
  EXPECT_FALSE(window().isWindowModified());
  EXPECT_EQ(action(kCmdOpen)->text(), "Open...\tStrg-O");
  EXPECT_EQ(action(kCmdModeFirst)->text(), "Camera/Light\tF5");
  EXPECT_TRUE(action(kCmdOpen)->isEnabled());
  EXPECT_FALSE(action(kCmdSave)->isEnabled());
  EXPECT_FALSE(action(kCmdWireframes)->isEnabled());
  EXPECT_TRUE(action(kCmdAbout)->isEnabled());
  EXPECT_TRUE(window().button(1200)->isVisible());
  EXPECT_EQ(window().button(1230)->pos(), QPoint(8, 8));
  EXPECT_EQ(window().button(1225)->pos().x(), editor().view.Buffers.Rect.Width + 152);
  // The view shows the about picture on grey; the client outside it is grey too.
  const ViewBuffers& b = editor().view.Buffers;
  const int cx = b.Rect.Width / 2, cy = b.Rect.Height / 2;
  EXPECT_EQ(ClientPixel(192 + cx, 48 + cy), b.Frame.Pixels[b.RowOffsets[cy] + cx] & 0xFFFFFF);
  EXPECT_EQ(ClientPixel(100, 300), 0xC0C0C0u);
  EXPECT_EQ(ClientPixel(192 + 2, 48 + 2), 0xC0C0C0u);
  // A disabled button shows the checkered grey look; a normal one its white top edge.
  const QImage save = window().button(1201)->grab().toImage();
  EXPECT_EQ(save.pixel(1, 0) & 0xFFFFFF, 0xC0C0C0u);
  const QImage open = window().button(1200)->grab().toImage();
  EXPECT_EQ(open.pixel(5, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(open.pixel(31, 5) & 0xFFFFFF, 0x000000u);
}

TEST_F(MainWindowGui, OpeningTheSampleCarShowsItAndEnablesTheMenus) {
  OpenThroughMenu("demo.fce");
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].title, "Open NFS4 FCE file:");
  EXPECT_EQ(window().windowTitle(), "Vornelle: demo.fce[*]");
  for (int id : {1001, 1002, 1008, 1012, 1013, 1014, 1015, 1016, 1018, 1019, 1020})
    EXPECT_TRUE(action(id)->isEnabled()) << id;
  EXPECT_FALSE(action(kCmdUndo)->isEnabled());
  EXPECT_TRUE(action(1008)->isChecked());
  EXPECT_TRUE(action(1014)->isChecked());
  EXPECT_TRUE(action(1018)->isChecked());
  EXPECT_FALSE(action(1013)->isChecked());
  // The first frame: the painted view equals the frame buffer and shows the car.
  QApplication::processEvents();
  const ViewBuffers& b = editor().view.Buffers;
  const int cx = b.Rect.Width / 2, cy = b.Rect.Height / 2;
  const std::uint32_t centre = b.Frame.Pixels[b.RowOffsets[cy] + cx];
  EXPECT_NE(centre, kBackgroundColor);
  EXPECT_EQ(ClientPixel(192 + cx, 48 + cy), centre);
  EXPECT_EQ(ClientPixel(192 + 3, 48 + b.Rect.Height - 3), kBackgroundColor);
  EXPECT_TRUE(messages.shown.empty());
  // The Camera/Light panel's buttons are shown and pressed buttons look pushed.
  const QImage solid = window().button(1236)->grab().toImage();
  EXPECT_EQ(solid.pixel(5, 0) & 0xFFFFFF, 0x000000u);
}

TEST_F(MainWindowGui, EveryViewFlagAndWindowDisplayThroughMenuAndToolbar) {
  OpenThroughMenu("demo.fce");
  struct Step {
    bool menu;
    int id;
    std::uint32_t flags;
  } steps[] = {
      {true, kCmdWireframes, 0xC3},  {false, 1236, 0xC1},
      {false, 1237, 0xC5},           {true, kCmdSolid, 0xC3},
      {false, 1235, 0xC2},           {true, kCmdNormals, 0xCA},
      {false, 1238, 0xC2},           {true, kCmdTextures, 0xC4},
      {true, kCmdTextures, 0xC1},    {true, kCmdSolidWindows, 0x41},
      {true, kCmdHideWindows, 0x01}, {true, kCmdTransparentWindows, 0xC1},
  };
  for (const Step& s : steps) {
    if (s.menu)
      action(s.id)->trigger();
    else
      ClickButton(s.id);
    QApplication::processEvents();
    EXPECT_EQ(editor().view.ViewFlags, s.flags) << s.id;
    for (int i = 0; i < 4; ++i) {
      const bool on = (s.flags >> i) & 1;
      EXPECT_EQ(action(1013 + i)->isChecked(), on) << s.id;
      EXPECT_EQ(ButtonState(editor(), 1235 + i), on ? kButtonPushed : kButtonNormal);
    }
    EXPECT_EQ(action(1018)->isChecked(), (s.flags & 0xC0) == 0xC0);
    EXPECT_EQ(action(1019)->isChecked(), (s.flags & 0xC0) == 0x40);
    EXPECT_EQ(action(1020)->isChecked(), (s.flags & 0x40) == 0);
  }
  // Turning the last drawing mode off (wireframes alone) turns solid on.
  action(kCmdWireframes)->trigger();
  EXPECT_EQ(editor().view.ViewFlags, 0xC2u);
}

TEST_F(MainWindowGui, AllFiveModesWithTheNormalsQuestionAndTheColorsMessage) {
  OpenThroughMenu("demo.fce");
  messages.question_answers.push_back(true);
  for (int mode : {1, 2, 3, 4, 0}) {
    if (mode % 2 == 0)
      action(kCmdModeFirst + mode)->trigger();
    else
      ClickButton(1230 + mode);
    QApplication::processEvents();
    EXPECT_EQ(editor().view.EditMode, mode);
    for (int m = 0; m < 5; ++m) {
      EXPECT_EQ(action(1008 + m)->isChecked(), m == mode) << mode;
      EXPECT_EQ(ButtonState(editor(), 1230 + m), m == mode ? kButtonPushed : kButtonNormal);
    }
  }
  EXPECT_TRUE(Shown("Question: The normals of the selected part have to be initalized."));
  EXPECT_TRUE(Shown("Message: Colors can only be displayed on textures."));
  EXPECT_EQ(editor().view.ViewFlags & 0x06, 0x04u);
  // F6 and F5 reach the modes as accelerators.
  QTest::keyClick(&window(), Qt::Key_F6);
  EXPECT_EQ(editor().view.EditMode, 1);
  QTest::keyClick(&window(), Qt::Key_F5);
  EXPECT_EQ(editor().view.EditMode, 0);
}

TEST_F(MainWindowGui, ViewKeysSpinTheCameraInTheIdleLoopAndTabCyclesTheViews) {
  OpenThroughMenu("demo.fce");
  const int azimuth = editor().view.Cam.Azimuth;
  const long frames = window().framesPresented();
  QTest::keyClick(&window(), Qt::Key_Right);
  EXPECT_TRUE(AnimationRunning(editor()));
  QTest::qWait(100);
  EXPECT_NE(editor().view.Cam.Azimuth, azimuth);
  EXPECT_GT(window().framesPresented(), frames + 2);
  QTest::keyClick(&window(), Qt::Key_End);
  EXPECT_FALSE(AnimationRunning(editor()));
  const long stopped = window().framesPresented();
  QTest::qWait(50);
  EXPECT_EQ(window().framesPresented(), stopped);  // no frames while nothing moves

  QTest::keyClick(&window(), Qt::Key_Tab);
  EXPECT_EQ(editor().view.ViewSlot, 1);
  for (int i = 0; i < 6; ++i) QTest::keyClick(&window(), Qt::Key_Tab);
  EXPECT_EQ(editor().view.ViewSlot, 0);
  // Ctrl+I is the about picture, not Tab.
  QTest::keyClick(&window(), Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(editor().AboutShown);
  EXPECT_EQ(editor().view.ViewSlot, 0);
}

// A held button looks pushed only while the pointer stays over it; released elsewhere it
// sends nothing.
TEST_F(MainWindowGui, AButtonHeldAndLeftPopsUpAndSendsNothing) {
  ButtonWidget* open = window().button(1200);
  auto send = [open](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), open->mapToGlobal(QPointF(p)), Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(open, &e);
  };
  auto top = [open] { return open->grab().toImage().pixel(5, 0) & 0xFFFFFF; };
  send(QEvent::MouseButtonPress, QPoint(16, 16), Qt::LeftButton);
  EXPECT_EQ(top(), 0x000000u);  // pushed
  send(QEvent::MouseMove, QPoint(60, 16), Qt::LeftButton);
  EXPECT_EQ(top(), 0xFFFFFFu);  // normal again
  send(QEvent::MouseMove, QPoint(20, 10), Qt::LeftButton);
  EXPECT_EQ(top(), 0x000000u);
  send(QEvent::MouseMove, QPoint(-8, 10), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPoint(-8, 10), Qt::NoButton);
  EXPECT_EQ(top(), 0xFFFFFFu);
  EXPECT_TRUE(dialogs.requests.empty());
  // A click sends Open.
  QTest::mouseClick(open, Qt::LeftButton);
  EXPECT_EQ(dialogs.requests.size(), 1u);
}

// While a modal box is open a running motion pauses without keeping the loop busy; it goes on
// once the command that opened the box has returned.
TEST_F(MainWindowGui, AModalBoxPausesTheIdleStepWithoutPolling) {
  OpenThroughMenu("demo.fce");
  QTest::keyClick(&window(), Qt::Key_Right);
  ASSERT_TRUE(AnimationRunning(editor()));
  EXPECT_TRUE(window().idleRunning());
  MainWindow::EnterModal();
  const int azimuth = editor().view.Cam.Azimuth;
  const long frames = window().framesPresented();
  QTest::qWait(30);
  EXPECT_FALSE(window().idleRunning());
  EXPECT_EQ(window().framesPresented(), frames);
  EXPECT_EQ(editor().view.Cam.Azimuth, azimuth);
  MainWindow::LeaveModal();
  window().afterEvent();
  EXPECT_TRUE(window().idleRunning());
  QTest::qWait(30);
  EXPECT_NE(editor().view.Cam.Azimuth, azimuth);
  QTest::keyClick(&window(), Qt::Key_End);
  EXPECT_FALSE(window().idleRunning());
}

TEST_F(MainWindowGui, SaveSaveAsAndTheQuestionOnClosing) {
  OpenThroughMenu("demo.fce");
  // A drag in Parts mode moves the current part; the release records it.
  action(1009)->trigger();
  const int w = editor().view.Buffers.Rect.Width, h = editor().view.Buffers.Rect.Height;
  const QPoint start(192 + w / 2, 48 + h / 2);
  Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
  Mouse(QEvent::MouseMove, start + QPoint(25, 5), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, start + QPoint(25, 5), Qt::NoButton);
  EXPECT_TRUE(editor().model.Modified);
  EXPECT_TRUE(action(kCmdUndo)->isEnabled());

  QFile::remove(folder.filePath("demo.fce"));
  QTest::keyClick(&window(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(QFile::exists(folder.filePath("demo.fce")));
  EXPECT_FALSE(editor().model.Modified);
  EXPECT_FALSE(action(kCmdUndo)->isEnabled());

  dialogs.file_answers.push_back({true, Path("copy.fce"), 1});
  action(kCmdSaveAs)->trigger();
  EXPECT_EQ(dialogs.requests.back().title, "Save NFS4 FCE file as:");
  EXPECT_TRUE(QFile::exists(folder.filePath("copy.fce")));
  EXPECT_EQ(window().windowTitle(), "Vornelle: copy.fce[*]");

  // Closing a modified car asks; Cancel keeps the window, No ends the program.
  editor().model.Modified = true;
  messages.three_way_answers.push_back(Answer::Cancel);
  window().close();
  EXPECT_TRUE(Shown("Question: Save FCE file before closing?"));
  EXPECT_TRUE(window().isVisible());
  EXPECT_TRUE(quitCodes.empty());
  messages.three_way_answers.push_back(Answer::No);
  QTest::keyClick(&window(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(quitCodes, std::vector<int>{0});
  EXPECT_TRUE(QFile::exists(folder.filePath("Vornelle.cfg")));
}

TEST_F(MainWindowGui, ACarWithoutItsTextureAsksForOneAndGraysTextures) {
  OpenThroughMenu("bare.fce");  // bare00.tga does not exist; the texture dialog is cancelled
  EXPECT_TRUE(Shown("Error: Texture file 'bare00.tga' not found!"));
  ASSERT_EQ(dialogs.requests.size(), 2u);
  EXPECT_EQ(dialogs.requests[1].title, "Open TGA texture file:");
  EXPECT_EQ(window().windowTitle(), "Vornelle: bare.fce[*]");
  EXPECT_FALSE(action(kCmdTextures)->isEnabled());
  EXPECT_EQ(editor().view.ViewFlags, 0x02u);
  EXPECT_TRUE(action(kCmdHideWindows)->isChecked());
  EXPECT_EQ(ButtonState(editor(), 1237), kButtonDisabled);
  // Ctrl+T sends nothing for the grayed item.
  QTest::keyClick(&window(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(editor().view.ViewFlags, 0x02u);
}

TEST_F(MainWindowGui, DraggingTheCornerHandlesTurnsAndPansTheCamera) {
  OpenThroughMenu("demo.fce");
  const int w = editor().view.Buffers.Rect.Width, h = editor().view.Buffers.Rect.Height;
  const QPoint centre(192 + w / 2, 48 + h / 2);
  // The orbit handle: the right half of the badge in the view's top-right corner.
  const Camera before = editor().view.Cam;
  Mouse(QEvent::MouseButtonPress, QPoint(192 + w - 12, 48 + 12), Qt::LeftButton);
  EXPECT_TRUE(editor().editing.DragActive);
  EXPECT_EQ(editor().editing.HandleDrag, 2);
  // While a handle is dragged the pointer is hidden and kept inside the view.
  EXPECT_EQ(window().client()->cursor().shape(), Qt::BlankCursor);
  ASSERT_TRUE(app->pointer().confined());
  EXPECT_EQ(app->pointer().confine(QPoint(5, 5)), QPoint(192, 48));
  EXPECT_EQ(app->pointer().confine(QPoint(5000, 5000)), QPoint(192 + w - 1, 48 + h - 1));
  Mouse(QEvent::MouseMove, centre + QPoint(30, 10), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, centre + QPoint(30, 10), Qt::NoButton);
  EXPECT_EQ(editor().view.Cam.Azimuth, WrapAngle(before.Azimuth + 30));
  EXPECT_EQ(editor().view.Cam.Elevation, WrapAngle(before.Elevation + 10));
  EXPECT_FALSE(editor().editing.DragActive);
  EXPECT_FALSE(app->pointer().confined());
  EXPECT_NE(window().client()->cursor().shape(), Qt::BlankCursor);
  // The pan handle: the left half.
  Mouse(QEvent::MouseButtonPress, QPoint(192 + w - 36, 48 + 12), Qt::LeftButton);
  EXPECT_EQ(editor().editing.HandleDrag, 1);
  Mouse(QEvent::MouseMove, centre + QPoint(50, 0), Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, centre + QPoint(50, 0), Qt::NoButton);
  EXPECT_NEAR(editor().view.Cam.PanX, before.PanX + 1.0f, 1e-4);
  // The view on screen shows the new frame.
  QApplication::processEvents();
  const ViewBuffers& b = editor().view.Buffers;
  EXPECT_EQ(ClientPixel(192 + w / 3, 48 + h / 2), b.Frame.Pixels[b.RowOffsets[h / 2] + w / 3]);
}

TEST_F(MainWindowGui, HelpAndTheMakersPageGoToTheShell) {
  QTest::keyClick(&window(), Qt::Key_F1);
  ClickButton(1225);
  action(kCmdMakerPage)->trigger();
  ASSERT_EQ(shell.opened.size(), 3u);
  EXPECT_EQ(shell.opened[0], Path("help") + "/index.html");
  EXPECT_EQ(shell.opened[1], Path("help") + "/index.html");
  EXPECT_EQ(shell.opened[2], VORNELLE_MAKER_PAGE);
}

}  // namespace
}  // namespace vornelle
