// The real main window with an NFS3 car: opening samples/demo3.fce, Save as an NFS4 car and
// opening that file again. With VORNELLE_SHOT_DIR set, the window after each open is written
// there as a PNG (nfs3_opened.png, nfs4_reopened.png) for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "model/text.h"
#include "panel_fixture.h"
#include "platform/headless.h"
#include "editor_fixture.h"
#include "qt/editor_app.h"
#include "qt/main_window.h"
#include "ui/main_window.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

class Nfs3CarGui : public guitest::EditorWindowTest {
 protected:
  void SetUp() override {
    CopySample("demo3.fce");
    // Save as takes the texture along, so four.fce finds four00.tga without help.
    CopySample("demo300.tga");
    Start();
  }

  // The answer has to be queued before the trigger, because the command asks the dialog while
  // trigger() runs. Processing events afterwards lets pending repaints finish before a test looks
  // at the window.
  void Choose(int command, const char* name, int filter) {
    dialogs.file_answers.push_back({true, Path(name), filter});
    window().menuAction(command)->trigger();
    QApplication::processEvents();
  }

  // The car covers the middle of the view.
  void ExpectCarDrawn() {
    // Reads the frame buffer, not the widget: RowOffsets gives the index where row cy starts, and
    // cx is added to it. One centre pixel differing from the background is enough.
    const ViewBuffers& b = editor().view.Buffers;
    const int cx = b.Rect.Width / 2, cy = b.Rect.Height / 2;
    EXPECT_NE(b.Frame.Pixels[b.RowOffsets[cy] + cx], kBackgroundColor);
  }

  void Shot(const char* name) {
    // An unset or empty variable skips the picture; with it set, a failed write fails the test.
    // The directory must already exist, since saving an image does not create it.
    const QByteArray dir = qgetenv("VORNELLE_SHOT_DIR");
    if (dir.isEmpty()) return;
    EXPECT_TRUE(window().grab().toImage().save(QString(dir) + "/" + name));
  }
};

TEST_F(Nfs3CarGui, OpensTheNfs3SampleSavesItAsAnNfs4CarThatOpensWithEveryPart) {
  Choose(kCmdOpen, "demo3.fce", 1);
  ASSERT_TRUE(editor().model.ModelLoaded);
  EXPECT_EQ(editor().model.SourceFormat, FceFormat::Fce3);
  EXPECT_TRUE(editor().model.TextureLoaded);
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
  EXPECT_EQ(window().windowTitle(), "Vornelle: demo3.fce[*]");
  ExpectCarDrawn();
  Shot("nfs3_opened.png");
  // Kept as copies because the second open loads into the same model.
  std::vector<std::string> names;
  for (int p = 0; p < editor().model.PartCount(); ++p)
    names.push_back(NameText(editor().model.Header.PartNames[p]));
  const std::uint32_t triangles = editor().model.Header.TriangleCount;

  Choose(kCmdSaveAs, "four.fce", 1);
  // The scripted answer, filter 1, overrides this preselected 2, and the model counts as FCE4
  // right after saving, before any reopening.
  EXPECT_EQ(dialogs.requests.back().filter_index, 2);  // the dialog offered FCE3 first
  EXPECT_EQ(editor().model.SourceFormat, FceFormat::Fce4);

  Choose(kCmdOpen, "four.fce", 1);
  ASSERT_TRUE(editor().model.ModelLoaded);
  EXPECT_EQ(editor().model.SourceFormat, FceFormat::Fce4);
  // The record is not cleared in between, so this covers the save as well as both opens.
  EXPECT_TRUE(messages.shown.empty()) << testing::PrintToString(messages.shown);
  ASSERT_EQ(editor().model.PartCount(), 11);
  for (int p = 0; p < 11; ++p)
    EXPECT_EQ(NameText(editor().model.Header.PartNames[p]), names[p]) << p;
  EXPECT_EQ(editor().model.Header.TriangleCount, triangles);
  EXPECT_EQ(window().windowTitle(), "Vornelle: four.fce[*]");
  ExpectCarDrawn();
  Shot("nfs4_reopened.png");
}

}  // namespace
}  // namespace vornelle
