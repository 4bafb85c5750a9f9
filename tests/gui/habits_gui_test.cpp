// The editor's habits through the real window: the background from the View menu, the status
// line after Open, the position boxes in the file's coordinates, Save as for an NFS3 car.
#include <QFile>
#include <QImage>
#include <QTextBrowser>

#include "gui/panel_fixture.h"
#include "qt/platform_qt.h"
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
  EXPECT_EQ(window().statusText().toStdString(), "Opened demo.fce");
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

TEST_F(HabitsGui, WithoutABrowserTheHelpComesUpInAWindowOfItsOwn) {
  // The window's help command with a shell that has no program for pages.
  shell.opens = false;
  window().sendMenuCommand(kCmdHelp);
  QApplication::processEvents();
  ASSERT_EQ(shell.helpPages.size(), 1u);
  EXPECT_TRUE(messages.shown.empty());
  // The Qt layer's own help window shows the page, and follows its links inside.
  QtShell qtShell;
  const std::string page = std::string(VORNELLE_SOURCE_DIR) + "/help/index.html";
  ASSERT_TRUE(qtShell.ShowHelpPage(page));
  auto* browser = qobject_cast<QTextBrowser*>(qtShell.helpWindow());
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(browser->windowTitle(), "Vornelle help");
  EXPECT_TRUE(browser->toPlainText().contains("The five modes"));
  browser->setSource(QUrl(QStringLiteral("check.html")));
  EXPECT_TRUE(browser->toPlainText().contains("Check car for the game"));
  EXPECT_FALSE(qtShell.ShowHelpPage(std::string(VORNELLE_SOURCE_DIR) + "/help/none.html"));
}

}  // namespace
}  // namespace vornelle::paneltest
