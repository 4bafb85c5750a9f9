// The in-place entry boxes over the panel's value and name fields.
#include "qt/panel_entry_box.h"

#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>

#include "qt/main_window.h"
#include "qt/panel_controls.h"
#include "ui/panel_state.h"

namespace vornelle {

namespace {

QFont EntryFont() {
  QFont f(QFontDatabase::hasFamily(QStringLiteral("Verdana"))
              ? QStringLiteral("Verdana")
              : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  f.setPointSize(10);
  return f;
}

// A box without caption and with a thin border. Enter and closing end it with the text;
// Escape (the cancel request) is ignored, so it cannot be cancelled.
class EntryDialog final : public QDialog {
 public:
  EntryDialog(QWidget* owner, int dialogId, const std::string& text)
      : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(dialogId == kValueEntryBox ? QStringLiteral("ValueEntryBox")
                                             : QStringLiteral("NameEntryBox"));
    setFont(EntryFont());
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { border: 1px solid black; background: white; }"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EntryText"));
    edit_->setMaxLength(static_cast<int>(kNameLength) - 1);
    edit_->setFrame(false);
    edit_->setText(FromCodePage(text));
    edit_->selectAll();
    // The edit field keeps the size of its template in dialog units (a quarter of the
    // average character width, an eighth of the line height) at the box's top-left corner.
    // The average is taken over the 52 letters, as dialog units are; the font's own figure
    // runs narrower and would cut off the first digits of a value.
    const QFontMetrics fm(font());
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int unitX = std::max(1, (fm.horizontalAdvance(kLetters) + 26) / 52);
    const int unitY = std::max(1, fm.height());
    const int dluWidth = dialogId == kValueEntryBox ? 25 : 80;
    edit_->setGeometry(0, 0, dluWidth * unitX / 4, 10 * unitY / 8);
    connect(edit_, &QLineEdit::returnPressed, this, [this] { done(1); });
  }
  void Fit(const QRect& global) {
    setGeometry(global);
    // The field never reaches past the box.
    edit_->resize(std::min(edit_->width(), global.width()),
                  std::min(edit_->height(), global.height()));
  }
  std::string Text() const { return ToCodePage(edit_->text().left(kNameLength - 1)); }
  void reject() override {}  // Escape leaves the box open

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    done(1);  // closing takes the text like Enter
  }

 private:
  QLineEdit* edit_;
};

}  // namespace

std::string RunEntryBox(QWidget* client, int dialogId, const Rect& over, const std::string& text) {
  EntryDialog box(client ? client->window() : nullptr, dialogId, text);
  QPoint topLeft(over.left, over.top);
  if (client) topLeft = client->mapToGlobal(topLeft);
  box.Fit(QRect(topLeft, QSize(over.right - over.left, over.bottom - over.top)));
  MainWindow::EnterModal();  // the idle animation step waits while the box is open
  box.exec();
  MainWindow::LeaveModal();
  return box.Text();
}

}  // namespace vornelle
