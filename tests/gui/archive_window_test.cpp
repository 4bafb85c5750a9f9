// The real main window with a car archive: File > Open of demo.viv shows the car with the
// texture from inside the archive under the title "Vornelle: demo.viv: car.fce", and Save
// writes the archive again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "archive/archive.h"
#include "editor_fixture.h"
#include "panel_fixture.h"
#include "platform/headless.h"
#include "qt/editor_app.h"
#include "ui/main_window.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

// Adds nothing to the shared window fixture; gtest takes the suite name from the class.
class ArchiveWindowGui : public guitest::EditorWindowTest {};

TEST_F(ArchiveWindowGui, OpensTheDemoArchiveThroughTheMenuAndSavesIt) {
  CopySample("demo.viv");
  const QString archive = folder.filePath("demo.viv");
  // Save overwrites this copy later, so the owner must be able to write it whatever permissions it
  // came with.
  QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner);
  Start();

  // Queued before the trigger, because the command asks for its file while it runs.
  dialogs.file_answers.push_back({true, archive.toStdString(), 2});
  app->window().menuAction(kCmdOpen)->trigger();
  QApplication::processEvents();
  ASSERT_EQ(dialogs.requests.size(), 1u);
  ASSERT_EQ(dialogs.requests[0].filters.size(), 2u);
  EXPECT_EQ(dialogs.requests[0].filters[1].description + " (" +
                dialogs.requests[0].filters[1].pattern + ")",
            "Car archive (*.viv)");
  EXPECT_EQ(app->window().windowTitle(), "Vornelle: demo.viv: car.fce[*]");
  EXPECT_TRUE(app->editor().model.TextureLoaded);
  EXPECT_TRUE(app->window().menuAction(kCmdTextures)->isEnabled());
  EXPECT_TRUE(messages.shown.empty());
  const ViewBuffers& b = app->editor().view.Buffers;
  const int cx = b.Rect.Width / 2, cy = b.Rect.Height / 2;
  // A pixel in the centre that differs from the background shows that the car was really drawn,
  // not just loaded.
  EXPECT_NE(b.Frame.Pixels[b.RowOffsets[cy] + cx], kBackgroundColor);

  // Set by hand, so that finding it cleared afterwards shows that the save went through.
  app->editor().model.Modified = true;
  app->window().menuAction(kCmdSave)->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(app->editor().model.Modified);
  QFile saved(archive);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  ArchiveListing listing;
  std::string fault;
  // The file is read from disk and parsed again, so the check covers what was written and not what
  // the editor holds in memory.
  ASSERT_TRUE(ListArchive(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size()), listing, fault))
      << fault;
  // The car is one entry among eight; the save must carry the others over too.
  EXPECT_EQ(listing.entries.size(), 8u);
  EXPECT_TRUE(messages.shown.empty());
  // Closes the editor while the fixture's folder, dialogs and messages still exist.
  app.reset();
}

}  // namespace
}  // namespace vornelle
