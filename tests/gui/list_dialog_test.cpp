// The real Qt list dialog of the platform layer: it shows the items (Windows-1252 names
// converted), starts on the chosen one, and answers the index of the item the user took.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "panel_fixture.h"
#include "qt/platform_qt.h"

namespace vornelle {
namespace {

using paneltest::EnsureApplication;

// Runs `step` on the list dialog once it is shown; a dialog the step leaves open is cancelled.
void WhenShown(std::function<void(QInputDialog&)> step) {
  QTimer::singleShot(0, [step] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTimer::singleShot(0, [shown = QPointer<QInputDialog>(dialog)] {
      if (shown && shown->isVisible()) shown->reject();
    });
    step(*dialog);
  });
}

class ListDialogGui : public ::testing::Test {
 protected:
  void SetUp() override { EnsureApplication(); }
  QWidget* owner = nullptr;
  QtDialogs dialogs{&owner};
  const std::vector<std::string> items = {"car.fce", "dash.fce", "d\xE9j\xE0.fce"};
};

TEST_F(ListDialogGui, ShowsTheItemsInAListAndAnswersTheOneTaken) {
  QStringList shown;
  QString caption, selectedFirst;
  WhenShown([&](QInputDialog& dialog) {
    caption = dialog.windowTitle();
    shown = dialog.comboBoxItems();
    selectedFirst = dialog.textValue();
    auto* list = dialog.findChild<QListView*>();
    ASSERT_NE(list, nullptr);  // a list, not a drop-down
    list->setCurrentIndex(list->model()->index(2, 0));
    dialog.accept();
  });
  int chosen = 1;
  ASSERT_TRUE(dialogs.ChooseFromList("Open car archive", "Which one?", items, chosen));
  EXPECT_EQ(caption, "Open car archive");
  EXPECT_EQ(shown, (QStringList{"car.fce", "dash.fce", QString::fromUtf8("d\u00e9j\u00e0.fce")}));
  EXPECT_EQ(selectedFirst, "dash.fce");
  EXPECT_EQ(chosen, 2);
}

TEST_F(ListDialogGui, CancellingKeepsTheChoiceAndAnswersFalse) {
  WhenShown([](QInputDialog& dialog) { dialog.reject(); });
  int chosen = 1;
  EXPECT_FALSE(dialogs.ChooseFromList("Open car archive", "Which one?", items, chosen));
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(dialogs.ChooseFromList("Open car archive", "Which one?", {}, chosen));
}

}  // namespace
}  // namespace vornelle
