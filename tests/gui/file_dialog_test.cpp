// The real Qt file dialog of the platform layer: a name typed without an extension gets the
// extension of the filter the user chose, not a fixed one, both when opening and when saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "panel_fixture.h"
#include "qt/platform_qt.h"

namespace vornelle {
namespace {

using paneltest::EnsureApplication;

// The part file set-up: OBJ first, DXF second, "dxf" as the fixed default extension.
FileDialogRequest PartRequest(const QString& path, int filter) {
  FileDialogRequest request;
  request.title = "Import part:";
  request.filters = {{"Wavefront OBJ", "*.obj"}, {"AutoCAD DXF", "*.dxf"}};
  request.filter_index = filter;
  request.path = path.toStdString();
  request.default_extension = "dxf";
  return request;
}

// Runs `step` on the open file dialog once it is shown. Whatever box the step leads to (a
// "file not found" warning, say) is closed and the dialog cancelled, so a fault ends the
// dialog instead of leaving it waiting for a user.
void WhenShown(std::function<void(QFileDialog&)> step) {
  QTimer::singleShot(0, [step] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTimer::singleShot(0, [shown = QPointer<QFileDialog>(dialog)] {
      if (!shown || !shown->isVisible()) return;  // the step ended the dialog itself
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->reject();
      shown->reject();
    });
    step(*dialog);
  });
}

void TypeName(QFileDialog& dialog, const QString& name) {
  auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

class FileDialogGui : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    ASSERT_TRUE(folder.isValid());
    QFile obj(folder.filePath("wheel.obj"));
    ASSERT_TRUE(obj.open(QIODevice::WriteOnly));
    obj.write("v 0 0 0\n");
    obj.close();
  }

  QTemporaryDir folder;
  QWidget* owner = nullptr;
  QtDialogs dialogs{&owner};
};

TEST_F(FileDialogGui, OpeningANameWithoutExtensionUsesTheChosenFilter) {
  FileDialogRequest request = PartRequest(folder.filePath("wheel"), 1);
  QString suffix;
  WhenShown([&](QFileDialog& dialog) {
    suffix = dialog.defaultSuffix();
    TypeName(dialog, "wheel");
    static_cast<QDialog&>(dialog).accept();  // as the Open or Save button
  });
  ASSERT_TRUE(dialogs.OpenFile(request));
  EXPECT_EQ(suffix, "obj");
  EXPECT_EQ(request.path, folder.filePath("wheel.obj").toStdString());
  EXPECT_EQ(request.filter_index, 1);
}

TEST_F(FileDialogGui, SavingFollowsTheFilterTheUserSwitchesTo) {
  struct Case {
    int start_filter;
    int key;  // Qt::Key_Down to the next filter, Qt::Key_Up to the one before, 0 none
    const char* file;
    int filter;
  };
  for (const Case& c : {Case{1, 0, "new.obj", 1}, Case{2, 0, "new.dxf", 2},
                        Case{1, Qt::Key_Down, "new.dxf", 2}, Case{2, Qt::Key_Up, "new.obj", 1}}) {
    SCOPED_TRACE(c.file);
    FileDialogRequest request = PartRequest(folder.filePath("new"), c.start_filter);
    WhenShown([&](QFileDialog& dialog) {
      if (c.key != 0) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        QTest::keyClick(types, static_cast<Qt::Key>(c.key));
      }
      TypeName(dialog, "new");
      static_cast<QDialog&>(dialog).accept();  // as the Open or Save button
    });
    ASSERT_TRUE(dialogs.SaveFile(request));
    EXPECT_EQ(request.path, folder.filePath(c.file).toStdString());
    EXPECT_EQ(request.filter_index, c.filter);
  }
}

TEST_F(FileDialogGui, AFilterWithoutAnExtensionKeepsTheDefaultExtension) {
  FileDialogRequest request = PartRequest(folder.filePath("any"), 1);
  request.filters = {{"All files", "*"}};
  request.default_extension = "fce";
  WhenShown([&](QFileDialog& dialog) {
    TypeName(dialog, "any");
    static_cast<QDialog&>(dialog).accept();  // as the Open or Save button
  });
  ASSERT_TRUE(dialogs.SaveFile(request));
  EXPECT_EQ(request.path, folder.filePath("any.fce").toStdString());
}

}  // namespace
}  // namespace vornelle
