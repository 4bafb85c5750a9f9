// The editor's habits through the real window: the background from the View menu, the status
// line after Open, the position boxes in the file's coordinates, Save as for an NFS3 car.
#include <QFile>
#include <QImage>

#include "gui/panel_fixture.h"
#include "ui/background.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"

namespace vornelle::paneltest {
namespace {

class HabitsGui : public PanelGui {};

TEST_F(HabitsGui, TheViewMenuSetsTheBackgroundTheWindowShows) {
  const QPoint corner(kViewLeft + 2, kViewTop + 2);  // no car there
  for (int i : {2, 1, 0}) {
    QAction* item = window().menuAction(kCmdBackgroundFirst + i);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(window().menuAction(kCmdBackgroundFirst + i)->isChecked());
    EXPECT_FALSE(window().menuAction(kCmdBackgroundFirst + (i + 1) % 3)->isChecked());
    const QImage shown = window().client()->grab().toImage();
    EXPECT_EQ(shown.pixel(corner) & 0xFFFFFFu, kBackgroundColors[i]) << i;
  }
}

TEST_F(HabitsGui, OpenTellsOfTheCarAndTheBoxesShowTheFilesZ) {
  EXPECT_EQ(window().statusText().toStdString(),
            "Opened demo.fce: 9 parts, 842 triangles, 450 vertices, 9 dummies");
  Mode(kModeParts);
  ClickItem(kPartList, 1);  // :HLFW, at z = 1.35 in the file (in front)
  EXPECT_EQ(Text(kValueBoxZ), "1.350");
  TypeIntoNextEntryBox("-1.5");
  Click(W(kValueBoxZ));
  EXPECT_FLOAT_EQ(model().Header.PartPositions[1].z, 1.5f);  // memory holds z negated
  EXPECT_EQ(Text(kValueBoxZ), "-1.500");
}

TEST_F(HabitsGui, SaveAsForAnNfs3CarIsTitledForItAndAddsTheExtension) {
  const QString samples = QStringLiteral(VORNELLE_SOURCE_DIR "/samples/");
  ASSERT_TRUE(QFile::copy(samples + "demo3.fce", QString::fromStdString(Path("demo3.fce"))));
  ASSERT_TRUE(QFile::copy(samples + "demo300.tga", QString::fromStdString(Path("demo300.tga"))));
  OpenModel(Path("demo3.fce"));
  ASSERT_EQ(model().SourceFormat, FceFormat::Fce3);
  dialogs.answers.push_back({Path("typed"), 2});
  window().sendMenuCommand(kCmdSaveAs);
  QApplication::processEvents();
  ASSERT_FALSE(dialogs.titles.empty());
  EXPECT_EQ(dialogs.titles.back(), "Save NFS3 FCE file as:");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("typed.fce"))));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("typed"))));
}

}  // namespace
}  // namespace vornelle::paneltest
