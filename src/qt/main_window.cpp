// The main window on Qt Widgets.
//
// [SECTION] Buttons
// [SECTION] Client area
// [SECTION] Main window
// [SECTION] Accelerators
// [SECTION] Window host
#include "qt/main_window.h"

#include <QAbstractSpinBox>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QWheelEvent>
#include <QWindow>

#include "model/text.h"
#include "qt/platform_qt.h"
#include "qt/resource_data.h"
#include "ui/main_window.h"
#include "ui/menu.h"
#include "ui/status.h"
#include "ui/tooltips.h"
#include "view3d/render.h"

namespace vornelle {

namespace {

int g_modalDepth = 0;  // open modal boxes of this thread

constexpr QRgb kFaceGrey = 0xFFC0C0C0;

int MouseKeys(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  int keys = 0;
  if (modifiers & Qt::ShiftModifier) keys |= kKeyShift;
  if (modifiers & Qt::ControlModifier) keys |= kKeyCtrl;
  if (buttons & Qt::LeftButton) keys |= kKeyLeft;
  if (buttons & (Qt::RightButton | Qt::MiddleButton)) keys |= kKeyRight;
  return keys;
}

int ButtonOf(Qt::MouseButton button) { return button == Qt::LeftButton ? 1 : 2; }

// The title handed to the window system, with Qt's place for the unsaved-changes mark. It
// is never blank: before the first car it names the program.
QString ShownTitle(const std::string& title) {
  return QString::fromStdString(Windows1252ToUtf8(title.empty() ? "Vornelle" : title)) + "[*]";
}

// The picture of button id as 32 x 32 words 0x00RRGGBB (grey when it is missing).
std::array<std::uint32_t, 32 * 32> LoadButtonPicture(int id) {
  std::array<std::uint32_t, 32 * 32> pixels;
  pixels.fill(0x00C0C0C0);
  const std::string name = "button_" + std::to_string(id) + ".png";
  if (const EmbeddedResource* r = FindEmbeddedResource(name.c_str())) {
    QImage image;
    if (image.loadFromData(r->data, static_cast<int>(r->size), "PNG")) {
      image = image.convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < 32 && y < image.height(); ++y)
        for (int x = 0; x < 32 && x < image.width(); ++x)
          pixels[y * 32 + x] = image.pixel(x, y) & 0x00FFFFFF;
    }
  }
  return pixels;
}

}  // namespace

// [SECTION] Buttons --------------------------------------------------------------------------

ButtonWidget::ButtonWidget(MainWindow& window, int id, QWidget* parent)
    : QWidget(parent), window_(window), id_(id) {
  setFixedSize(32, 32);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QString("button_%1").arg(id));
}

void ButtonWidget::paintEvent(QPaintEvent*) {
  const auto state = static_cast<std::uint8_t>(ButtonState(window_.editor(), id_));
  // Held down counts as selected only while the pointer stays over the button.
  const bool selected = held_ && inside_;
  ButtonLook look = ChooseButtonLook(id_, state, held_, selected);
  // A released mode or toggle button shows its state until its command sets the new one.
  if (look == ButtonLook::None) look = ChooseButtonLook(id_, state, false, false);
  const std::uint32_t* pixels = ComposeButton(window_.strip(), id_, look);
  const QImage image(reinterpret_cast<const uchar*>(pixels), 32, 32, 32 * 4, QImage::Format_RGB32);
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);  // pixel art stays crisp
  painter.drawImage(0, 0, image);
}

void ButtonWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  held_ = true;
  inside_ = true;
  repaint();
}

void ButtonWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!held_) return;
  const bool inside = rect().contains(event->position().toPoint());
  if (inside == inside_) return;
  inside_ = inside;
  repaint();
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !held_) return;
  held_ = false;
  inside_ = false;
  repaint();
  if (rect().contains(event->position().toPoint())) window_.sendButtonCommand(id_);
}

// [SECTION] Client area ----------------------------------------------------------------------

ClientArea::ClientArea(MainWindow& window) : QWidget(&window), window_(window) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setObjectName("client");
  moveClock_.start();
  moveTimer_.setSingleShot(true);
  moveTimer_.setTimerType(Qt::PreciseTimer);
  connect(&moveTimer_, &QTimer::timeout, this, [this] { flushMove(); });
}

bool ClientArea::pacesMoves() const {
  const Editor& e = window_.editor();
  // The Surfaces tools work on every point of the stroke (the edge painters paint along it),
  // and a handle drag parks the pointer after every move (the warp's own move must not take
  // the place of a real one), so their moves are handled as they come.
  return e.editing.DragActive && e.model.ModelLoaded && e.view.EditMode != kModeSurfaces &&
         e.editing.HandleDrag == 0;
}

void ClientArea::handleMove(QPoint p, int keys) {
  OnMouseMove(window_.editor(), keys, p.x(), p.y());
  if (!window_.editor().editing.DragActive) window_.showPointerText(p.x(), p.y());
  window_.afterEvent();
}

void ClientArea::flushMove() {
  moveTimer_.stop();
  if (!movePending_) return;
  movePending_ = false;
  movePacer_.FrameDrawn(moveClock_.nsecsElapsed());
  handleMove(pendingPoint_, pendingKeys_);
}

void ClientArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const ViewBuffers& buffers = window_.editor().view.Buffers;
  const ViewRect& view = buffers.Rect;
  const QRect viewRect(kViewLeft, kViewTop, std::max(0, view.Width), std::max(0, view.Height));
  const QRegion background = QRegion(event->rect()) - QRegion(viewRect);
  for (const QRect& r : background) painter.fillRect(r, QColor::fromRgb(kFaceGrey));
  if (ViewHasPixels(buffers) && event->rect().intersects(viewRect)) {
    // The frame buffer's rows are the screen width apart; the view starts at its origin.
    const QImage image(reinterpret_cast<const uchar*>(buffers.Frame.Pixels.data()), view.Width,
                       view.Height, buffers.ScreenWidth * 4, QImage::Format_RGB32);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // On a dense screen every frame-buffer pixel becomes a block of device pixels: sharp
    // edges, never a blurred interpolation.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(kViewLeft, kViewTop, image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  if (window_.editor().AboutShown && ViewHasPixels(buffers)) paintAboutLines(painter, viewRect);
}

// The version, licence and address under the about picture (400 x 300, centred in the
// view), in the window's own font at the screen's density.
void ClientArea::paintAboutLines(QPainter& painter, const QRect& viewRect) {
  const QFontMetrics metrics(font());
  const int top = viewRect.top() + (viewRect.height() + kAboutImageHeight) / 2 + 6;
  int y = top;
  painter.setClipRect(viewRect);
  painter.setPen(Qt::black);
  for (const std::string& line : AboutLines()) {
    const QRect box(viewRect.left(), y, viewRect.width(), metrics.height());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(line));
    y += metrics.height();
  }
  painter.setClipping(false);
}

void ClientArea::resizeEvent(QResizeEvent*) {
  if (!window_.created()) return;
  OnSize(window_.editor(), width(), height());
  window_.afterEvent();
}

void ClientArea::mousePressEvent(QMouseEvent* event) {
  flushMove();
  movePacer_.Reset();
  const QPoint p = event->position().toPoint();
  OnMouseDown(window_.editor(), ButtonOf(event->button()),
              MouseKeys(event->modifiers(), event->buttons()), p.x(), p.y());
  window_.afterEvent();
}

void ClientArea::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  auto* pointer = static_cast<QtPointer*>(window_.editor().platform.pointer);
  if (pointer && pointer->confined()) p = pointer->confine(p);
  const int keys = MouseKeys(event->modifiers(), event->buttons());
  if (!pacesMoves()) {
    flushMove();
    handleMove(p, keys);
    return;
  }
  pendingPoint_ = p;
  pendingKeys_ = keys;
  movePending_ = true;
  const std::int64_t wait = movePacer_.WaitNs(moveClock_.nsecsElapsed());
  if (wait == 0)
    flushMove();
  else if (!moveTimer_.isActive())
    moveTimer_.start(static_cast<int>((wait + 999'999) / 1'000'000));
}

void ClientArea::wheelEvent(QWheelEvent* event) {
  // Fine-grained wheels and touch pads send parts of a notch; a notch is 120.
  wheelRest_ += event->angleDelta().y();
  const int notches = wheelRest_ / 120;
  wheelRest_ -= notches * 120;
  event->accept();
  if (notches == 0) return;
  const QPoint p = event->position().toPoint();
  OnWheel(window_.editor(), notches, p.x(), p.y());
  window_.afterEvent();
}

void ClientArea::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  window_.showPointerText(-1, -1);
}

void ClientArea::mouseReleaseEvent(QMouseEvent* event) {
  flushMove();  // the release comes after every move of the drag
  QPoint p = event->position().toPoint();
  auto* pointer = static_cast<QtPointer*>(window_.editor().platform.pointer);
  if (pointer && pointer->confined()) p = pointer->confine(p);
  OnMouseUp(window_.editor(), ButtonOf(event->button()),
            MouseKeys(event->modifiers(), event->buttons()), p.x(), p.y());
  window_.afterEvent();
}

// [SECTION] Main window ----------------------------------------------------------------------

MainWindow::MainWindow(Editor& editor) : editor_(editor) {
  setObjectName("Vornelle");
  setWindowTitle(ShownTitle(""));
  setAcceptDrops(true);
  if (const EmbeddedResource* r = FindEmbeddedResource("view3d_icon_64.png")) {
    QPixmap icon;
    icon.loadFromData(r->data, static_cast<int>(r->size), "PNG");
    setWindowIcon(QIcon(icon));
  }
  client_ = new ClientArea(*this);
  setCentralWidget(client_);
  buildMenu();
  // The status line lies below the client area, so the view keeps its size.
  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName("status");
  pointerLabel_ = new QLabel(this);
  pointerLabel_->setObjectName("pointer");
  countsLabel_ = new QLabel(this);
  countsLabel_->setObjectName("counts");
  for (QLabel* label : {statusLabel_, pointerLabel_, countsLabel_})
    label->setContentsMargins(6, 0, 6, 0);
  statusBar()->addWidget(statusLabel_, 1);
  statusBar()->addPermanentWidget(pointerLabel_);
  statusBar()->addPermanentWidget(countsLabel_);
  statusBar()->setSizeGripEnabled(true);
  updateStatusLine();
  for (int id = kButtonFirst; id <= kButtonLast; ++id) {
    if (!IsButtonId(id)) continue;
    auto* button = new ButtonWidget(*this, id, client_);
    button->setToolTip(QString::fromStdString(ButtonToolTip(id)));
    button->hide();
    buttons_[id] = button;
    const auto picture = LoadButtonPicture(id);
    SetButtonPicture(strip_, id, picture.data());
  }
  // One frame per display refresh while a motion runs (at most 60 a second): the timer fires
  // once per frame, when the pacer says the next one is due.
  idle_.setSingleShot(true);
  idle_.setTimerType(Qt::PreciseTimer);
  paceClock_.start();
  connect(&idle_, &QTimer::timeout, this, [this] { idleStep(); });
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  editor_.host = nullptr;
}

bool MainWindow::create() {
  // The client size before the window is shown: the start-up size minus the menu bar.
  const QSize size = client_->size();
  created_ = CreateMainWindow(editor_, *this, size.width(), size.height());
  if (created_) OnSize(editor_, client_->width(), client_->height());
  return created_;
}

ButtonWidget* MainWindow::button(int id) {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

QAction* MainWindow::menuAction(int id) {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::buildMenu() {
  for (const MenuPopup& popup : MainMenu()) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(popup.title));
    if (!fileMenu_) fileMenu_ = menu;
    for (const MenuEntry& entry : popup.entries) {
      // The recent files go before Quit, between separators of their own.
      if (menu == fileMenu_ && entry.id == kCmdQuit && !recentEnd_) {
        recentEnd_ = menu->addSeparator();
        recentEnd_->setVisible(false);
      }
      if (entry.id == 0) {
        menu->addSeparator();
        continue;
      }
      QString text = QString::fromLatin1(entry.text);
      if (entry.shortcut[0] != '\0') text += '\t' + QString::fromLatin1(entry.shortcut);
      QAction* action = menu->addAction(text);
      action->setEnabled(!entry.grayed);
      action->setCheckable((entry.id >= 1008 && entry.id <= 1020) ||
                           (entry.id >= 1045 && entry.id <= 1047));  // modes, view, background
      action->setData(entry.id);
      const int id = entry.id;
      connect(action, &QAction::triggered, this, [this, id] { sendMenuCommand(id); });
      actions_[id] = action;
    }
  }
}

void MainWindow::sendMenuCommand(int id) {
  if (!created_) return;
  OnCommand(editor_, id, 0, false);
  // A checkable item flips itself when clicked; the editor's state is the truth.
  if (QAction* action = menuAction(id)) action->setChecked(MenuChecked(editor_, id));
  afterEvent();
}

void MainWindow::sendButtonCommand(int id) {
  if (!created_) return;
  OnCommand(editor_, id, 0, true);
  afterEvent();
}

void MainWindow::EnterModal() { ++g_modalDepth; }
void MainWindow::LeaveModal() { --g_modalDepth; }

void MainWindow::afterEvent() {
  updateStatusLine();
  updateRecentFiles();
  setWindowModified(editor_.model.ModelLoaded && editor_.model.Modified);
  if (quitting_ || g_modalDepth > 0) {
    idle_.stop();
    return;
  }
  if (AnimationRunning(editor_)) {
    if (!idle_.isActive()) startIdle();
  } else {
    idle_.stop();
    pacer_.Reset();
  }
}

void MainWindow::startIdle() {
  const std::int64_t wait = pacer_.WaitNs(paceClock_.nsecsElapsed());
  // Whole milliseconds, rounded up: a timer that fires early only waits again.
  idle_.start(static_cast<int>((wait + 999'999) / 1'000'000));
}

void MainWindow::idleStep() {
  // A modal box is open: the animation pauses and the timer stops, so the box's own loop
  // sleeps; the handler that opened the box calls afterEvent when it returns.
  if (g_modalDepth > 0) {
    idle_.stop();
    return;
  }
  const std::int64_t now = paceClock_.nsecsElapsed();
  if (pacer_.WaitNs(now) > 0) {
    startIdle();
    return;
  }
  if (!IdleStep(editor_)) {
    idle_.stop();
    pacer_.Reset();
    return;
  }
  pacer_.FrameDrawn(now);
  startIdle();
}

void MainWindow::setSettings(QSettings* settings) {
  settings_ = settings;
  if (!settings_) return;
  std::vector<std::string> recent;
  for (const QString& path : settings_->value("recentFiles").toStringList()) {
    const std::string p = path.toStdString();
    if (p.empty() || std::find(recent.begin(), recent.end(), p) != recent.end()) continue;
    recent.push_back(p);
    if (recent.size() == static_cast<std::size_t>(kRecentFileCount)) break;
  }
  editor_.RecentFiles = recent;
  updateRecentFiles();
}

void MainWindow::updateRecentFiles() {
  if (editor_.RecentFiles == shownRecent_ && (!recentActions_.isEmpty() || shownRecent_.empty()))
    return;
  shownRecent_ = editor_.RecentFiles;
  for (QAction* a : recentActions_) {
    fileMenu_->removeAction(a);
    delete a;
  }
  recentActions_.clear();
  QStringList stored;
  for (std::size_t i = 0; i < shownRecent_.size() && i < kRecentFileCount; ++i) {
    const QString path = QString::fromStdString(shownRecent_[i]);
    stored << path;
    // "&1 demo.fce", the folder in the tooltip; && keeps a file's own ampersands.
    QString name = QFileInfo(path).fileName();
    name.replace('&', "&&");
    auto* action = new QAction(QString("&%1 %2").arg(i + 1).arg(name), fileMenu_);
    action->setToolTip(path);
    action->setStatusTip(path);
    const int id = kCmdRecentFirst + static_cast<int>(i);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { sendMenuCommand(id); });
    fileMenu_->insertAction(recentEnd_, action);
    recentActions_ << action;
  }
  if (recentEnd_) recentEnd_->setVisible(!recentActions_.isEmpty());
  if (settings_) settings_->setValue("recentFiles", stored);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!created_ || g_modalDepth > 0 || !event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!created_ || g_modalDepth > 0) return;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    // The drop ends before the save question and the messages open their own loops.
    const std::string path = QFileInfo(url.toLocalFile()).absoluteFilePath().toStdString();
    QMetaObject::invokeMethod(
        this, [this, path] { OnCommandOpenPath(path); }, Qt::QueuedConnection);
    return;
  }
}

void MainWindow::OnCommandOpenPath(const std::string& path) {
  if (!created_ || quitting_) return;
  OpenFileByName(editor_, path);
  afterEvent();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (quitting_ || !created_) {
    event->accept();
    return;
  }
  // The window stays until the logic agrees to end the program.
  event->ignore();
  OnClose(editor_);
  afterEvent();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  followScreen();
}

void MainWindow::followScreen() {
  if (!created_) return;
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QSize size = screen->size();
  pacer_.SetDisplayRate(screen->refreshRate());
  OnScreenChanged(editor_, size.width(), size.height());
}

// [SECTION] Accelerators ---------------------------------------------------------------------

namespace {

bool KeyMatches(const Accelerator& a, const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  if (a.character) {
    // The typed control character: Ctrl with the letter (Shift makes the same character).
    if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return false;
    return key.key() == Qt::Key_A + (a.letter - 'A');
  }
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
  switch (a.key) {
    case AccelKey::F1:
      return key.key() == Qt::Key_F1;
    case AccelKey::F5:
      return key.key() == Qt::Key_F5;
    case AccelKey::F6:
      return key.key() == Qt::Key_F6;
    case AccelKey::F7:
      return key.key() == Qt::Key_F7;
    case AccelKey::F8:
      return key.key() == Qt::Key_F8;
    case AccelKey::F9:
      return key.key() == Qt::Key_F9;
    case AccelKey::Right:
      return key.key() == Qt::Key_Right;
    case AccelKey::Left:
      return key.key() == Qt::Key_Left;
    case AccelKey::Down:
      return key.key() == Qt::Key_Down;
    case AccelKey::Up:
      return key.key() == Qt::Key_Up;
    case AccelKey::PageUp:
      return key.key() == Qt::Key_PageUp;
    case AccelKey::PageDown:
      return key.key() == Qt::Key_PageDown;
    case AccelKey::End:
      return key.key() == Qt::Key_End;
    case AccelKey::Tab:
      return key.key() == Qt::Key_Tab;
  }
  return false;
}

// The desktop's keys beside the accelerator table: Strg-Shift-S saves as, Delete deletes the
// current item (not while a text box takes the key). 0 for any other key.
int DesktopKeyCommand(const QKeyEvent& key, QObject* watched) {
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == Qt::Key_S && mods == (Qt::ControlModifier | Qt::ShiftModifier))
    return kCmdSaveAs;
  if (key.key() == Qt::Key_Delete && mods == Qt::NoModifier && !qobject_cast<QLineEdit*>(watched) &&
      !qobject_cast<QAbstractSpinBox*>(watched))
    return kCmdDeleteCurrent;
  return 0;
}

}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Every key typed in this window or its children meets the accelerator table first, as
  // the message loop translates accelerators before a control sees the key.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
      created_ && g_modalDepth == 0) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) {
      const auto& key = static_cast<const QKeyEvent&>(*event);
      if (const int command = DesktopKeyCommand(key, watched)) {
        if (event->type() == QEvent::ShortcutOverride) {
          event->accept();
          return true;
        }
        if (!MenuGrayed(editor_, command)) sendMenuCommand(command);
        return true;
      }
      for (const Accelerator& a : Accelerators()) {
        if (!KeyMatches(a, key)) continue;
        if (event->type() == QEvent::ShortcutOverride) {
          event->accept();  // the key is ours: no widget shortcut takes it
          return true;
        }
        // A grayed item's accelerator sends nothing; 1100 and 1110..1116 always arrive.
        if (!IsAcceleratorOnly(a.command) && MenuGrayed(editor_, a.command)) return true;
        sendMenuCommand(a.command);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// [SECTION] Window host ----------------------------------------------------------------------

void MainWindow::SetTitle(const std::string& title) { setWindowTitle(ShownTitle(title)); }

void MainWindow::InvalidateView() {
  const ViewRect& view = editor_.view.Buffers.Rect;
  if (view.Width > 0 && view.Height > 0)
    client_->update(QRect(kViewLeft, kViewTop, view.Width, view.Height));
}

void MainWindow::PresentViewNow() {
  const ViewRect& view = editor_.view.Buffers.Rect;
  ++frames_;
  if (view.Width > 0 && view.Height > 0 && client_->isVisible())
    client_->repaint(QRect(kViewLeft, kViewTop, view.Width, view.Height));
}

void MainWindow::InvalidateClient() { client_->update(); }

void MainWindow::InvalidateButton(int id) {
  if (ButtonWidget* b = button(id)) b->update();
}

void MainWindow::PlaceButton(int id, const Rect& place, bool shown) {
  ButtonWidget* b = button(id);
  if (!b) return;
  b->move(place.left, place.top);
  b->setVisible(shown);
  b->update();
}

void MainWindow::MenuItemChanged(int id) {
  QAction* action = menuAction(id);
  if (!action) return;
  action->setEnabled(!MenuGrayed(editor_, id));
  if (action->isCheckable()) action->setChecked(MenuChecked(editor_, id));
}

void MainWindow::ShowStatus(const std::string& text) {
  statusLabel_->setText(QString::fromStdString(Windows1252ToUtf8(text)));
}

QString MainWindow::statusText() const { return statusLabel_->text(); }
QString MainWindow::pointerText() const { return pointerLabel_->text(); }
QString MainWindow::countsText() const { return countsLabel_->text(); }

int MainWindow::statusLineHeight() const { return statusBar()->sizeHint().height(); }

void MainWindow::updateStatusLine() {
  const QString counts = QString::fromStdString(CarCountsText(editor_.model));
  if (countsLabel_->text() != counts) countsLabel_->setText(counts);
}

void MainWindow::showPointerText(int clientX, int clientY) {
  const std::string text = PointerStatusText(editor_.view, editor_.model, clientX, clientY);
  const QString shown = QString::fromStdString(Windows1252ToUtf8(text));
  if (pointerLabel_->text() != shown) pointerLabel_->setText(shown);
}

void MainWindow::PostQuit(int code) {
  quitting_ = true;
  if (settings_ && code == 0) {
    settings_->setValue("window/geometry", saveGeometry());
    settings_->sync();
  }
  idle_.stop();
  if (quitHandler_) {
    quitHandler_(code);
    return;
  }
  QMetaObject::invokeMethod(
      qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

}  // namespace vornelle
