// The editor: one window on one thread; the window logic lives in src/ui, the window in src/qt.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "qt/editor_app.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vornelle::EditorOptions options;
  // An installed copy finds its help pages beside its share folder.
  const QString installed =
      QFileInfo(QCoreApplication::applicationDirPath() + "/../share/vornelle/help")
          .absoluteFilePath();
  if (QDir(installed).exists()) options.installedHelpDirectory = installed.toStdString();
  vornelle::EditorApp editor(options);
  if (!editor.window().created()) return 0;
  editor.show();
  // A file named on the command line (the desktop entry passes one) opens at once.
  editor.openArguments(QCoreApplication::arguments());
  app.exec();
  return 0;
}
