// The editor's pace: while a motion runs, frames follow the display at most 60 a second, so
// one second of a held arrow key is at most 61 frames, whatever the machine could draw.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <memory>

#include "editor_fixture.h"
#include "platform/headless.h"
#include "qt/editor_app.h"
#include "qt/main_window.h"
#include "ui/main_window.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

using PaceGui = guitest::EditorWindowTest;

TEST_F(PaceGui, OneSecondOfAHeldArrowKeyDrawsAtMostSixtyOneFrames) {
  CopySample("demo.fce");
  CopySample("demo00.tga");
  Start();
  dialogs.file_answers.push_back({true, folder.filePath("demo.fce").toStdString(), 1});
  app->window().menuAction(kCmdOpen)->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(app->editor().model.ModelLoaded);

  // The key goes down and repeats as a keyboard does (about 30 a second) for one second.
  MainWindow& window = app->window();
  const long frames = window.framesPresented();
  const int azimuth = app->editor().view.Cam.Azimuth;
  const double cpu = CpuSeconds();
  QElapsedTimer clock;
  clock.start();
  bool first = true;
  while (clock.elapsed() < 1000) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), !first);
    QApplication::sendEvent(&window, &press);
    first = false;
    QTest::qWait(33);
  }
  const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
  const long drawn = window.framesPresented() - frames;
  const double used = CpuSeconds() - cpu;
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&window, &release);
  std::printf("held arrow key: %ld frames in %.3f s, %.3f s of CPU\n", drawn, seconds, used);
  RecordProperty("frames", static_cast<int>(drawn));
  RecordProperty("cpu_ms", static_cast<int>(used * 1000));
  EXPECT_NE(app->editor().view.Cam.Azimuth, azimuth);  // the car did turn
  EXPECT_GE(drawn, 10);                                // and was drawn while it turned
  EXPECT_LE(static_cast<double>(drawn), 61.0 * seconds + 1.0);
  QTest::keyClick(&window, Qt::Key_End);
}

TEST_F(PaceGui, ADragDrawsAtTheDisplaysPaceAndLosesNoneOfItsMotion) {
  CopySample("demo.fce");
  Start();
  dialogs.file_answers.push_back({true, folder.filePath("demo.fce").toStdString(), 1});
  app->window().menuAction(kCmdOpen)->trigger();
  QApplication::processEvents();
  Editor& editor = app->editor();
  ASSERT_TRUE(editor.model.ModelLoaded);
  ASSERT_EQ(editor.view.CameraSubMode, kSubModeTurnCamera);

  // A left-button drag in the Camera/Light mode turns the camera by one quarter degree per
  // pixel: 400 moves of one pixel each, in bursts of 20 over about 0.3 s.
  QWidget* client = app->window().client();
  const int azimuth = editor.view.Cam.Azimuth;
  QPoint at(kViewLeft + 100, kViewTop + 200);
  QTest::mousePress(client, Qt::LeftButton, {}, at);
  const long frames = app->window().framesPresented();
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 400; ++i) {
    at += QPoint(1, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), client->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &move);
    if (i % 20 == 19) QTest::qWait(15);  // the moves come over about 0.3 s
  }
  const double seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
  QTest::mouseRelease(client, Qt::LeftButton, {}, at);
  const long drawn = app->window().framesPresented() - frames;
  std::printf("drag: 400 moves in %.3f s, %ld frames\n", seconds, drawn);
  // Every pixel of the motion arrived (the release handles the last waiting move).
  EXPECT_EQ(editor.view.Cam.Azimuth, WrapAngle(azimuth + 400));
  EXPECT_LE(static_cast<double>(drawn), 61.0 * seconds + 3.0);
  EXPECT_GE(drawn, 1);
}

}  // namespace
}  // namespace vornelle
