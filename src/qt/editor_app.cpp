// One running editor on Qt.
#include "qt/editor_app.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "qt/panel_controls.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/toolbar.h"

namespace vornelle {

EditorApp::EditorApp(const EditorOptions& options) {
  platform_.messages = options.messages ? options.messages : &qtMessages_;
  files_ = MakePosixFileSystem(*platform_.messages);
  platform_.files = files_.get();
  platform_.dialogs = options.dialogs ? options.dialogs : &qtDialogs_;
  platform_.pointer = &pointer_;
  platform_.shell = options.shell ? options.shell : &qtShell_;
  platform_.controls = &controls_;
  if (options.screenWidth > 0 && options.screenHeight > 0) {
    platform_.screen = ScreenSize{options.screenWidth, options.screenHeight};
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    platform_.screen = ScreenSize{screen->size().width(), screen->size().height()};
  }

  editor_ = std::make_unique<Editor>(platform_);
  editor_->ProgramDirectory =
      options.programDirectory.empty() ? files_->CurrentDirectory() : options.programDirectory;
  editor_->InstalledHelpDirectory = options.installedHelpDirectory;

  // The desktop's own settings (recent files, geometry) live apart from Vornelle.cfg.
  if (options.settingsFile.empty())
    settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Vornelle",
                                            "Vornelle");
  else
    settings_ = std::make_unique<QSettings>(QString::fromStdString(options.settingsFile),
                                            QSettings::IniFormat);
  screenWidth_ = platform_.screen.width;
  screenHeight_ = platform_.screen.height;

  window_ = std::make_unique<MainWindow>(*editor_);
  owner_ = window_.get();
  pointer_.setClient(window_->client());
  controls_.setWindow(window_.get());
  panelControls_ = MakePanelControls(window_->client(), *editor_);
  controls_.setPanel(panelControls_.get());
  if (auto* panel = dynamic_cast<QtPanelControls*>(panelControls_.get())) {
    MainWindow* window = window_.get();
    // Besides forwarding, the window starts the idle step when a command began a motion.
    panel->onCommand = [window](int id, int code, int position) {
      if (!window->created()) return;
      if (id == kPanelScrollBar)
        OnHorizontalScroll(window->editor(), code, position);
      else
        OnCommand(window->editor(), id, code, true);
      window->afterEvent();
    };
    // The window's buttons keep their state bytes in the editor.
    panel->onSetButtonState = [window](int id, int state) {
      SetButtonState(window->editor(), id, state);
    };
    panel->onButtonState = [window](int id) { return ButtonState(window->editor(), id); };
  }
  if (const QPalette palette = window_->palette(); true) {
    const QColor c = palette.color(QPalette::Highlight);
    editor_->HighlightColor = (static_cast<std::uint32_t>(c.red()) << 16) |
                              (static_cast<std::uint32_t>(c.green()) << 8) | c.blue();
  }

  // The start-up size, centred a little above the middle of the screen.
  const WindowPlacement place = StartupPlacement(platform_.screen.width, platform_.screen.height);
  // The status line adds its height below the client area; the view keeps the size it has.
  window_->resize(place.width, place.height + window_->statusLineHeight());
  window_->move(place.x, place.y);
  window_->create();
  window_->setSettings(settings_.get());
}

EditorApp::~EditorApp() {
  // The window goes first (it refers to the editor), then the panels' controls.
  window_.reset();
  owner_ = nullptr;
  controls_.setPanel(nullptr);
  panelControls_.reset();
}

void EditorApp::show() {
  const QByteArray geometry = settings_->value("window/geometry").toByteArray();
  if (!geometry.isEmpty() && window_->restoreGeometry(geometry)) {
    window_->show();  // restoreGeometry brought back the maximised state too
    return;
  }
  if (screenWidth_ > 1280) {
    // Wide screens: two thirds of the screen, centred.
    const int width = screenWidth_ * 2 / 3, height = screenHeight_ * 2 / 3;
    window_->resize(width, height);
    window_->move((screenWidth_ - width) / 2, (screenHeight_ - height) / 2);
    window_->show();
    return;
  }
  if (StartupPlacement(screenWidth_, screenHeight_).maximised)
    window_->showMaximized();
  else
    window_->show();
}

void EditorApp::openArguments(const QStringList& arguments) {
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.isEmpty() || argument.startsWith('-')) continue;
    // A relative path is resolved against the folder the editor started in, not the one the
    // settings make current.
    window_->OnCommandOpenPath(argument.toStdString());
    return;
  }
}

}  // namespace vornelle
