// The platform interfaces on Qt.
//
// [SECTION] Message boxes
// [SECTION] File dialogs and the entry box
// [SECTION] Pointer
// [SECTION] Shell
// [SECTION] Controls
#include "qt/platform_qt.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QTextBrowser>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

#include "model/text.h"
#include "qt/main_window.h"
#include "qt/panel_entry_box.h"
#include "qt/resource_data.h"
#include "ui/toolbar.h"

namespace vornelle {

namespace {

// Box texts are Windows-1252 bytes (part and dummy names come from the model).
QString FromText(const std::string& text) {
  return QString::fromStdString(Windows1252ToUtf8(text));
}

// Ties the pause of the idle step to a C++ scope, so LeaveModal runs on each way out of a
// function, including the early returns after a cancelled dialog. Declare it before the dialog
// object: locals are destroyed in reverse order, so the pause then outlasts the dialog.
struct ModalScope {
  ModalScope() { MainWindow::EnterModal(); }
  ~ModalScope() { MainWindow::LeaveModal(); }
};

// Runs a modal box to its end and returns the button that closed it. The caption is read as
// Latin-1 and suits plain literals, while the text goes through FromText because it may hold names
// from the model.
QMessageBox::StandardButton Box(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                                const std::string& text, QMessageBox::StandardButtons buttons) {
  ModalScope modal;
  QMessageBox box(icon, QString::fromLatin1(caption), FromText(text), buttons, owner);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Joins the filters into the single string Qt expects, with ";;" between entries. Descriptions
// "Objects" and "All" with patterns "*.obj" and "*" give "Objects (*.obj);;All (*)".
QString FilterText(const std::vector<FileFilter>& filters) {
  QStringList parts;
  for (const FileFilter& f : filters)
    parts << QString::fromStdString(f.description + " (" + f.pattern + ")");
  return parts.join(";;");
}

// "obj" for the pattern "*.obj"; empty for patterns such as "*" or "*.*".
QString PatternSuffix(const std::string& pattern) {
  // Only the first pattern of a semicolon list counts: "*.obj; *.txt" is cut to "*.obj" and yields
  // "obj".
  const QString first = QString::fromStdString(pattern).section(';', 0, 0).trimmed();
  if (!first.startsWith("*.")) return QString();
  const QString suffix = first.mid(2);
  return suffix.contains('*') || suffix.contains('?') ? QString() : suffix;
}

}  // namespace

// [SECTION] Message boxes --------------------------------------------------------------------

void QtMessages::Error(const std::string& text) {
  Box(*owner_, QMessageBox::Warning, "Error", text, QMessageBox::Ok);
}

void QtMessages::Message(const std::string& text) {
  Box(*owner_, QMessageBox::Information, "Message", text, QMessageBox::Ok);
}

// True only for OK. Escape or closing the box counts as its Cancel button and so gives false.
bool QtMessages::Question(const std::string& text) {
  return Box(*owner_, QMessageBox::Question, "Question", text,
             QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

Answer QtMessages::ThreeWay(const std::string& text) {
  switch (Box(*owner_, QMessageBox::Question, "Question", text,
              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    // Closing the box or pressing Escape arrives here as Cancel, so a dismissed question is never
    // taken for Yes or No.
    default:
      return Answer::Cancel;
  }
}

// [SECTION] File dialogs and the entry box ---------------------------------------------------

namespace {

// Shared body of OpenFile and SaveFile. The request is both input and output: title, filters,
// filter index, default extension and path set the dialog up, and the path and filter index are
// written back only after the user accepts.
bool FileDialog(QWidget* owner, FileDialogRequest& request, bool save) {
  ModalScope modal;
  QFileDialog dialog(owner, QString::fromStdString(request.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QString filters = FilterText(request.filters);
  dialog.setNameFilter(filters);
  const QStringList names = filters.split(";;");
  // filter_index counts from 1, the name list from 0. With two filters, an index of 0 becomes 1
  // and an index of 5 becomes 2; the inner max keeps the upper bound of the clamp from falling
  // below the lower one.
  const int index =
      std::clamp(request.filter_index, 1, std::max<int>(1, static_cast<int>(names.size())));
  if (!names.isEmpty()) dialog.selectNameFilter(names[index - 1]);
  // A name typed without an extension gets the one of the chosen filter, so that it names a
  // file the dialog lists (and the overwrite question asks about the file that is written).
  const auto suffixFor = [&request](qsizetype filter) {
    QString suffix;
    // The filter number here counts from 0. A number outside the list, such as the -1 of a failed
    // indexOf, leaves the suffix empty, and so does a wildcard pattern; both then take the
    // request's default extension.
    if (filter >= 0 && static_cast<std::size_t>(filter) < request.filters.size())
      suffix = PatternSuffix(request.filters[filter].pattern);
    return suffix.isEmpty() ? QString::fromStdString(request.default_extension) : suffix;
  };
  dialog.setDefaultSuffix(suffixFor(index - 1));
  // The user can switch filters while the dialog is open, so the suffix set above has to follow
  // each switch.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    dialog.setDefaultSuffix(suffixFor(names.indexOf(filter)));
  });
  if (!request.path.empty()) dialog.selectFile(QString::fromStdString(request.path));
  // Leaving here on a cancel keeps the request exactly as the caller filled it.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // The path goes back as UTF-8, the encoding it was read with above, unlike the Windows-1252 box
  // texts.
  request.path = dialog.selectedFiles().first().toStdString();
  // Back to counting from 1. If the dialog reports a filter that is not in the list, the earlier
  // index stays.
  const int chosen = static_cast<int>(names.indexOf(dialog.selectedNameFilter()));
  if (chosen >= 0) request.filter_index = chosen + 1;
  return true;
}

}  // namespace

bool QtDialogs::OpenFile(FileDialogRequest& request) { return FileDialog(*owner_, request, false); }

bool QtDialogs::SaveFile(FileDialogRequest& request) { return FileDialog(*owner_, request, true); }

std::string QtDialogs::EntryBox(int dialog_id, const Rect& over, const std::string& text) {
  QWidget* owner = *owner_;
  // The rectangle is in client coordinates, so the box must be placed relative to the main
  // window's client area and not the window itself, whose origin differs. An owner that is not a
  // MainWindow is used directly.
  auto* main = qobject_cast<MainWindow*>(owner);
  // RunEntryBox makes its own EnterModal and LeaveModal calls inside this scope, so the two pairs
  // nest.
  ModalScope modal;
  return RunEntryBox(main ? main->client() : owner, dialog_id, over, text);
}

bool QtDialogs::ChooseFromList(const std::string& caption, const std::string& text,
                               const std::vector<std::string>& items, int& chosen) {
  // An empty list ends here as if cancelled; the clamp further down relies on at least one item.
  if (items.empty()) return false;
  QStringList shown;
  for (const std::string& item : items) shown << QString::fromStdString(Windows1252ToUtf8(item));
  ModalScope modal;
  QInputDialog dialog(*owner_);
  dialog.setWindowTitle(QString::fromStdString(Windows1252ToUtf8(caption)));
  dialog.setLabelText(QString::fromStdString(Windows1252ToUtf8(text)));
  dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
  dialog.setComboBoxEditable(false);
  dialog.setComboBoxItems(shown);
  // Preselects the caller's choice, pulled into range: with three items, -1 selects the first and
  // 7 the last.
  dialog.setTextValue(shown[std::clamp<int>(chosen, 0, static_cast<int>(shown.size()) - 1)]);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The dialog returns text, not a position, so the index is found by searching the converted
  // items; equal texts yield the index of the first. Until this succeeds, the caller's value stays
  // untouched.
  const int index = static_cast<int>(shown.indexOf(dialog.textValue()));
  if (index < 0) return false;
  chosen = index;
  return true;
}

// [SECTION] Pointer --------------------------------------------------------------------------

QCursor CursorFor(CursorShape shape) {
  switch (shape) {
    case CursorShape::Cross:
      return QCursor(Qt::CrossCursor);
    case CursorShape::Hand:
      return QCursor(Qt::PointingHandCursor);
    case CursorShape::SizeAll:
      return QCursor(Qt::SizeAllCursor);
    case CursorShape::Wait:
      return QCursor(Qt::WaitCursor);
    case CursorShape::SelectRectangle:
    case CursorShape::Paint: {
      const char* name =
          shape == CursorShape::SelectRectangle ? "cursor_1400.png" : "cursor_1401.png";
      QPixmap pixmap;
      if (const EmbeddedResource* r = FindEmbeddedResource(name))
        pixmap.loadFromData(r->data, static_cast<int>(r->size), "PNG");
      // The pixmap is null when the resource is not found or does not decode; the cross then
      // stands in. The hot spot lies 8 pixels right and down from the image's corner.
      if (!pixmap.isNull()) return QCursor(pixmap, 8, 8);
      return QCursor(Qt::CrossCursor);
    }
    case CursorShape::Arrow:
    default:
      return QCursor(Qt::ArrowCursor);
  }
}

Point QtPointer::Position() {
  if (!client_) return {};
  const QPoint p = client_->mapFromGlobal(QCursor::pos());
  return {p.x(), p.y()};
}

void QtPointer::MoveTo(Point client) {
  if (client_) QCursor::setPos(client_->mapToGlobal(QPoint(client.x, client.y)));
}

// Only records the rectangle, in client coordinates; the pointer is not moved until a point is
// passed to confine().
void QtPointer::Confine(const Rect& client) {
  confined_ = true;
  rect_ = client;
}

// Returns the nearest point inside the recorded rectangle and moves the real pointer there if it
// had strayed. It does not test confined_ itself.
QPoint QtPointer::confine(QPoint p) {
  // Right and bottom are exclusive: for a rectangle from 100 to 300, x = 350 becomes 299. The max
  // keeps the clamp bounds in order when the rectangle is empty.
  const int right = std::max(rect_.left, rect_.right - 1);
  const int bottom = std::max(rect_.top, rect_.bottom - 1);
  const QPoint kept(std::clamp(p.x(), rect_.left, right), std::clamp(p.y(), rect_.top, bottom));
  if (kept != p && client_) QCursor::setPos(client_->mapToGlobal(kept));
  return kept;
}

// Hiding keeps shape_, so showing the pointer again restores the latest shape, even one set while
// it was hidden.
void QtPointer::Show(bool shown) {
  hidden_ = !shown;
  if (client_) client_->setCursor(hidden_ ? QCursor(Qt::BlankCursor) : CursorFor(shape_));
}

void QtPointer::SetShape(CursorShape shape) {
  shape_ = shape;
  if (client_ && !hidden_) client_->setCursor(CursorFor(shape));
}

// [SECTION] Shell ----------------------------------------------------------------------------

bool QtShell::Open(const std::string& target) {
  const QString text = QString::fromStdString(target);
  // A leading slash marks a local path, which fromLocalFile escapes correctly; other targets are
  // parsed as URLs.
  const QUrl url = text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text);
  return QDesktopServices::openUrl(url);
}

bool QtShell::ShowHelpPage(const std::string& path) {
  const QString file = QString::fromStdString(path);
  // Checked before a browser is made, so an unreadable page reports false and leaves an open help
  // window as it was.
  if (!QFileInfo(file).isReadable()) return false;
  // The browser is made on first use, without a parent, and kept in help_; later calls load their
  // page into the same window.
  if (!help_) {
    auto* browser = new QTextBrowser();
    browser->setWindowTitle(QStringLiteral("Vornelle help"));
    browser->setOpenExternalLinks(true);  // web addresses go to the desktop, pages stay here
    browser->resize(760, 600);
    help_.reset(browser);
  }
  auto* browser = static_cast<QTextBrowser*>(help_.get());
  browser->setSource(QUrl::fromLocalFile(file));
  browser->show();
  // The window may already be open behind others, where show() alone would not bring it forward.
  browser->raise();
  browser->activateWindow();
  return true;
}

// [SECTION] Controls -------------------------------------------------------------------------

// Button ids are the window's; everything else belongs to the panels' controls.
#define VORNELLE_FORWARD(call, fallback) \
  if (panel_) return panel_->call;       \
  return fallback;

// The macro returns on both branches, so nothing after it runs. The empty second argument leaves a
// bare return for void methods.
void WindowControls::SetText(int id, const std::string& text){
    VORNELLE_FORWARD(SetText(id, text), )} std::string WindowControls::Text(int id) {
  VORNELLE_FORWARD(Text(id), std::string())
}

// A button id stops here even when no window or widget exists for it; it is never passed on to the
// panel. Enable, Move, Bounds and Redraw follow the same pattern.
void WindowControls::Show(int id, bool shown) {
  if (IsButtonId(id)) {
    if (window_ && window_->button(id)) window_->button(id)->setVisible(shown);
    return;
  }
  VORNELLE_FORWARD(Show(id, shown), )
}

void WindowControls::Enable(int id, bool enabled) {
  if (IsButtonId(id)) {
    if (window_ && window_->button(id)) window_->button(id)->setEnabled(enabled);
    return;
  }
  VORNELLE_FORWARD(Enable(id, enabled), )
}

void WindowControls::Move(int id, const Rect& r) {
  if (IsButtonId(id)) {
    // Only the top-left corner is used; the button keeps its size.
    if (window_ && window_->button(id)) window_->button(id)->move(r.left, r.top);
    return;
  }
  VORNELLE_FORWARD(Move(id, r), )
}

Rect WindowControls::Bounds(int id) {
  if (IsButtonId(id)) {
    if (!window_ || !window_->button(id)) return {};
    const QRect g = window_->button(id)->geometry();
    // Rect has exclusive right and bottom edges, while QRect::right() is one less: a button at 10
    // with width 32 must give 42, not 41.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  }
  VORNELLE_FORWARD(Bounds(id), Rect{})
}

void WindowControls::Redraw(int id) {
  if (IsButtonId(id)) {
    if (window_ && window_->button(id)) window_->button(id)->update();
    return;
  }
  VORNELLE_FORWARD(Redraw(id), )
}

void WindowControls::ClearList(int id) { VORNELLE_FORWARD(ClearList(id), ) }
void WindowControls::AddItem(int id, const std::string& t) { VORNELLE_FORWARD(AddItem(id, t), ) }
int WindowControls::ItemCount(int id) { VORNELLE_FORWARD(ItemCount(id), 0) }
void WindowControls::SetCurrentItem(int id, int i) { VORNELLE_FORWARD(SetCurrentItem(id, i), ) }
// Without panel controls the answer is -1, meaning no item, since 0 would name the first one.
int WindowControls::CurrentItem(int id) { VORNELLE_FORWARD(CurrentItem(id), -1) }
void WindowControls::SetItemSelected(int id, int i, bool s) {
  VORNELLE_FORWARD(SetItemSelected(id, i, s), )
}
bool WindowControls::ItemSelected(int id, int i) { VORNELLE_FORWARD(ItemSelected(id, i), false) }
void WindowControls::SetTopItem(int id, int i) { VORNELLE_FORWARD(SetTopItem(id, i), ) }
void WindowControls::SetCheck(int id, int s) { VORNELLE_FORWARD(SetCheck(id, s), ) }
int WindowControls::Check(int id) { VORNELLE_FORWARD(Check(id), 0) }
void WindowControls::SetScrollRange(int id, int a, int b) {
  VORNELLE_FORWARD(SetScrollRange(id, a, b), )
}
void WindowControls::SetScrollPosition(int id, int p) {
  VORNELLE_FORWARD(SetScrollPosition(id, p), )
}
int WindowControls::ScrollPosition(int id) { VORNELLE_FORWARD(ScrollPosition(id), 0) }

// The state byte lives in the editor: SetButtonState (ui/toolbar.h) stores it and repaints
// the button when it changed; a call that comes here first goes the same way.
void WindowControls::SetButtonState(int id, int state) {
  if (IsButtonId(id)) {
    // The namespace qualifier is needed because the member of the same name hides the free
    // function.
    if (window_) vornelle::SetButtonState(window_->editor(), id, state);
    return;
  }
  VORNELLE_FORWARD(SetButtonState(id, state), )
}

int WindowControls::ButtonState(int id) {
  // Without a window, a button id falls through to the panel, and to 0 when there is no panel
  // either.
  if (IsButtonId(id) && window_) return vornelle::ButtonState(window_->editor(), id);
  VORNELLE_FORWARD(ButtonState(id), 0)
}

#undef VORNELLE_FORWARD

}  // namespace vornelle
