// The panel widgets and the Controls interface on them.
//
// [SECTION] Fonts and text
// [SECTION] Colours
// [SECTION] Statics, frames and images
// [SECTION] Scroll bar, check box, Test button
// [SECTION] Colour picker controls
// [SECTION] List boxes and their items
// [SECTION] QtPanelControls
#include "qt/panel_controls.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <vector>

#include "editing/colors.h"
#include "qt/main_window.h"
#include "qt/panel_header_data.h"
#include "ui/editor.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/panels.h"

namespace vornelle {

// [SECTION] Fonts and text -------------------------------------------------------------------

namespace {

// Returns the face's own name when the font database knows it, otherwise the family of the
// system's general font. The caller gets only a name and can't tell which case it was, so
// PanelFont asks about its face again before it picks a size.
QString FaceOrSansSerif(const char* face) {
  if (QFontDatabase::hasFamily(QString::fromLatin1(face))) return QString::fromLatin1(face);
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// Unicode of the bytes 0x80..0x9F of Windows-1252; 0 for the five unassigned ones, which
// stand for the control characters of their own value so that they come back unchanged.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

// The result is 13 pixels with the real face and 12 with the fallback. Sizes are set in pixels,
// not points, because the controls below have fixed pixel geometry that must not follow the
// screen's resolution.
QFont PanelFont() {
  const bool tahoma = QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
  QFont f(FaceOrSansSerif("Tahoma"));
  // A character cell of 16 pixels; the usual stand-ins run wider, so they get one less.
  f.setPixelSize(tahoma ? 13 : 12);
  f.setWeight(QFont::Normal);
  f.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
  return f;
}

QFont TitleFont() {
  QFont f(FaceOrSansSerif("Verdana"));
  f.setPixelSize(12);
  f.setWeight(QFont::Bold);
  f.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
  return f;
}

QFont SmallFont() {
  QFont f(FaceOrSansSerif("Verdana"));
  f.setPixelSize(10);
  f.setWeight(QFont::Normal);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

// Starts at PanelFont's size and takes off one pixel at a time until the text fits into room or
// kSmallestItemPixels is reached. A text still too wide at that size is returned as it is, and
// ItemDrawer's clip rectangle cuts it. Each item is measured alone, so two rows of one list can
// differ in size.
QFont ListItemFont(const QString& text, int room) {
  QFont f = PanelFont();
  // The stand-in faces run wider than the panel face the list widths were made for; a
  // narrow list gives up a pixel or two of size rather than lose the end of its word.
  while (f.pixelSize() > kSmallestItemPixels && QFontMetrics(f).horizontalAdvance(text) > room)
    f.setPixelSize(f.pixelSize() - 1);
  return f;
}

// Each byte gives exactly one QChar, so the length stays the same. 0x80 becomes U+20AC through the
// table, 0x81 has a 0 there and becomes U+0081, and 0xE9 becomes U+00E9 directly. The loop
// variable must be unsigned: with a signed char the high bytes would be negative and miss the
// range test.
QString FromCodePage(const std::string& bytes) {
  QString out;
  out.reserve(static_cast<int>(bytes.size()));
  for (unsigned char b : bytes) {
    if (b >= 0x80 && b < 0xA0) {
      const char16_t u = kHighTable[b - 0x80];
      out.append(QChar(u ? u : static_cast<char16_t>(b)));
    } else {
      out.append(QChar(b));
    }
  }
  return out;
}

// The inverse of FromCodePage: every byte string that went through it comes back unchanged.
// Characters without a byte become '?'. The loop goes by UTF-16 units, so a character made of a
// surrogate pair gives two question marks.
std::string ToCodePage(const QString& text) {
  std::string out;
  out.reserve(text.size());
  for (QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    char byte = '?';
    // The first branch took everything below 0x80, so u - 0x80 lies in 0..31 whenever the left
    // test holds, and && keeps larger values away from the table. U+0081 goes back to 0x81, but
    // U+0080 stays '?', because byte 0x80 already belongs to U+20AC.
    if (u < 0xA0 && kHighTable[u - 0x80] == 0) byte = static_cast<char>(u);
    for (int k = 0; k < 32; ++k)
      if (kHighTable[k] != 0 && kHighTable[k] == u) byte = static_cast<char>(0x80 + k);
    out.push_back(byte);
  }
  return out;
}

// [SECTION] Colours --------------------------------------------------------------------------

namespace {

const QColor kFaceGrey(192, 192, 192);
const QColor kTitleGrey(128, 128, 128);
const QColor kListGrey(224, 224, 224);

// Takes 0x00RRGGBB and ignores the top byte: 0x00FF8000 gives red 255, green 128, blue 0. The
// colour from DrawPreview has the opposite byte order and must not go through here.
QColor FromPixel(std::uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Sets both the Window and the Button role, so one helper serves labels as well as buttons.
// Without a text colour the palette's own stays. The automatic fill is needed because a child
// widget otherwise lets its parent's background show through.
void Paint(QWidget* w, const QColor& background, const QColor* text = nullptr) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, background);
  p.setColor(QPalette::Button, background);
  if (text) {
    p.setColor(QPalette::WindowText, *text);
    p.setColor(QPalette::ButtonText, *text);
  }
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// [SECTION] Statics, frames and images -------------------------------------------------------

class PanelStatic final : public QLabel {
 public:
  PanelStatic(QtPanelControls& owner, QWidget* parent, int id, bool notify)
      : QLabel(parent), owner_(owner), id_(id), notify_(notify) {}

 protected:
  // The click counts when the left button comes up inside the label, so dragging off it before the
  // release cancels it. Labels made with notify false, such as the titles, report nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (notify_ && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
      owner_.Notify(id_, 0, 0);
  }

 private:
  QtPanelControls& owner_;
  int id_;
  bool notify_;
};

// An etched frame without a caption; its top line lies half a text line below its top edge,
// where the header images sit like captions. It lies beneath the other controls and lets
// every click through.
class GroupFrame final : public QWidget {
 public:
  explicit GroupFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  // Draws a grey rectangle and a white one shifted by a pixel to the right and down, which gives
  // the etched look. At 176 x 64 the grey lines run from (0, 8) to (174, 62), with white on the
  // outer right and bottom edges at x = 175 and y = 63. Below 4 x 12 pixels there is no room for
  // both, so nothing is drawn.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int top = 8, w = width(), h = height();
    if (w < 4 || h < top + 4) return;
    p.setPen(kTitleGrey);
    p.drawRect(0, top, w - 2, h - top - 2);
    p.setPen(Qt::white);
    p.drawLine(1, top + 1, w - 3, top + 1);
    p.drawLine(1, top + 1, 1, h - 3);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.drawLine(w - 1, top, w - 1, h - 1);
  }
};

// If there is no picture for the id, or its data can't be decoded, a plain image in the panel's
// face colour with the size from HeaderImageSize takes its place. The label then blends into the
// panel instead of failing.
QPixmap HeaderPixmap(int id) {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  QImage image;
  if (HeaderImagePng(id, &data, &size)) image.loadFromData(data, static_cast<int>(size), "PNG");
  if (image.isNull()) {
    const HeaderSize s = HeaderImageSize(id);
    image = QImage(s.width, s.height, QImage::Format_RGB32);
    image.fill(kFaceGrey);
  }
  return QPixmap::fromImage(image);
}

// [SECTION] Scroll bar, check box, Test button -----------------------------------------------

// The handler moves the thumb: a step or page click only reports its code, and the thumb
// goes where the handler's SetScrollPosition puts it.
class PanelScrollBar final : public QScrollBar {
 public:
  PanelScrollBar(QtPanelControls& owner, QWidget* parent)
      : QScrollBar(Qt::Horizontal, parent), owner_(owner) {
    setSingleStep(1);
    setPageStep(10);
    // Qt emits actionTriggered after it has moved the slider position but before it takes that
    // position over as the value. OnAction relies on this gap: whatever slider position it leaves
    // behind is what Qt applies next.
    connect(this, &QAbstractSlider::actionTriggered, this,
            [this](int action) { OnAction(action); });
    // Ends a drag: the moves before it were reported as kScrollThumbTrack, and this one report of
    // kScrollThumbPosition tells the handler that the position is final.
    connect(this, &QAbstractSlider::sliderReleased, this,
            [this] { owner_.Notify(kPanelScrollBar, kScrollThumbPosition, sliderPosition()); });
  }

 protected:
  // The wheel would move the thumb without a release, so a change of the angle limit would
  // never be welded or kept for undo; the bar takes clicks, drags and keys only.
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }

 private:
  // Turns Qt's slider actions into the panel's scroll codes. Changes made by SetScrollRange and
  // SetScrollPosition happen under a Guard and are dropped here, otherwise the handler would be
  // called again by its own update.
  void OnAction(int action) {
    if (owner_.Updating()) return;
    int code = -1;
    switch (action) {
      case SliderSingleStepSub:
        code = kScrollLineLeft;
        break;
      case SliderSingleStepAdd:
        code = kScrollLineRight;
        break;
      case SliderPageStepSub:
        code = kScrollPageLeft;
        break;
      case SliderPageStepAdd:
        code = kScrollPageRight;
        break;
      // A drag is the one case where the slider position is left as Qt set it, so that the thumb
      // follows the pointer. That is why it returns before the reset below.
      case SliderMove:
        owner_.Notify(kPanelScrollBar, kScrollThumbTrack, sliderPosition());
        return;
      default:
        return;
    }
    // With value 20 and a page step of 10, Qt has put the slider position at 30 by now. It goes
    // back to 20 and the handler is told 20, the position before the step. If the handler then
    // calls SetScrollPosition, Qt applies that position when this function returns; if it does
    // not, the thumb stays at 20.
    setSliderPosition(value());  // undo the slider's own step
    owner_.Notify(kPanelScrollBar, code, value());
  }
  QtPanelControls& owner_;
};

// Only the handler changes the state: a click reports and leaves the mark alone.
class DriverBox final : public QCheckBox {
 public:
  // Three states are needed because SetCheck can also show a mixed mark. The connection uses
  // clicked, which comes from the user; setCheckState does not emit it, so SetCheck causes no
  // report.
  DriverBox(QtPanelControls& owner, QWidget* parent) : QCheckBox(parent), owner_(owner) {
    setTristate(true);
    setToolTip(QStringLiteral("The selected triangles' corners move with the driver"));
    connect(this, &QAbstractButton::clicked, this,
            [this] { owner_.Notify(kDriverMovementBox, 0, 0); });
  }

 protected:
  // Qt calls this on a click to advance the mark, before it emits clicked. Doing nothing here
  // leaves the mark to SetCheck.
  void nextCheckState() override {}

 private:
  QtPanelControls& owner_;
};

// [SECTION] Colour picker controls -----------------------------------------------------------

class PickerControl final : public QWidget {
 public:
  PickerControl(QtPanelControls& owner, QWidget* parent, int id)
      : QWidget(parent), owner_(owner), id_(id) {
    if (id == kColorPreview) Paint(this, kFaceGrey);
  }

 protected:
  // Paints straight from the model and the picker state, so a change there needs only a Redraw of
  // the control. The colour index is checked against ColorCount before it is used, and & 3 keeps
  // the table index within 0..3. Without a valid colour the preview stays plain grey inside its
  // edge, while the bar and the field are drawn from four zeros.
  void paintEvent(QPaintEvent*) override {
    Editor& e = owner_.editor();
    const CarModel& m = e.model;
    const bool any = m.CurrentColor >= 0 && m.CurrentColor < static_cast<int>(m.Header.ColorCount);
    std::array<std::uint8_t, 4> current{0, 0, 0, 0};
    if (any) current = m.WorkingColors[m.CurrentColorTable & 3][m.CurrentColor];
    QPainter p(this);
    if (id_ == kColorPreview) {
      // A sunken edge around the preset's colour.
      p.fillRect(rect(), kFaceGrey);
      p.setPen(kTitleGrey);
      p.drawLine(0, 0, width() - 1, 0);
      p.drawLine(0, 0, 0, height() - 1);
      p.setPen(Qt::white);
      p.drawLine(0, height() - 1, width() - 1, height() - 1);
      p.drawLine(width() - 1, 0, width() - 1, height() - 1);
      if (any) {
        const std::uint32_t bgr = DrawPreview(current);  // 0x00BBGGRR
        p.fillRect(2, 2, width() - 4, height() - 4,
                   QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
      }
      return;
    }
    if (id_ == kHueBar)
      DrawHueBar(e.panels.Picker, current, pixels_);
    else
      DrawField(e.panels.Picker, current, pixels_);
    const int w = id_ == kHueBar ? kHueBarWidth : kFieldSize;
    const int h = id_ == kHueBar ? kHueBarHeight : kFieldSize;
    // The image below reads w * h pixels from the buffer, so a shorter one must not reach it.
    if (pixels_.size() < static_cast<std::size_t>(w) * h) return;
    // QImage only wraps this memory and copies nothing, so pixels_ must stay unchanged until
    // drawImage is done. Rows are w * 4 bytes long, with no padding.
    const QImage image(reinterpret_cast<const uchar*>(pixels_.data()), w, h, w * 4,
                       QImage::Format_RGB32);
    p.drawImage(0, 0, image);
  }
  // A click reports when the button comes up inside the control, as a push button does.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (id_ != kColorPreview && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
      owner_.Notify(id_, 0, 0);
  }

 private:
  QtPanelControls& owner_;
  int id_;
  std::vector<std::uint32_t> pixels_;
};

// [SECTION] List boxes and their items -------------------------------------------------------

class PainterCanvas final : public ItemCanvas {
 public:
  explicit PainterCanvas(QPainter& p) : p_(p) {}
  void FillRect(const Rect& r, std::uint32_t color) override {
    // Rect's right and bottom lie one past the last pixel, so plain differences give width and
    // height.
    p_.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), FromPixel(color));
  }
  void CopyPixels(int x, int y, const std::uint32_t* pixels, int stride, int width,
                  int height) override {
    // The stride counts pixels and QImage wants bytes, hence the factor 4; it may exceed the width
    // when the source is part of a larger picture. The image wraps the caller's memory just for
    // this call.
    const QImage image(reinterpret_cast<const uchar*>(pixels), width, height, stride * 4,
                       QImage::Format_RGB32);
    p_.drawImage(x, y, image);
  }
  void DrawText(int x, int y, const std::string& text, std::uint32_t color) override {
    p_.setPen(FromPixel(color));
    p_.setFont(PanelFont());
    const QFontMetrics fm(p_.font());
    // y is the top of a 16-pixel cell, but Qt wants the baseline. The ascent leads down to it, and
    // half the spare height centres the text: a font with height 14 and ascent 11 has its baseline
    // at y + 12.
    p_.drawText(x, y + fm.ascent() + (16 - fm.height()) / 2, FromCodePage(text));
  }

 private:
  QPainter& p_;
};

constexpr int kItemIndent = 2;  // text items start this far right of the item's left edge

// Every item is 16 pixels high; the part and flag lists are drawn by the panel logic.
class ItemDrawer final : public QStyledItemDelegate {
 public:
  ItemDrawer(QtPanelControls& owner, int id, QObject* parent)
      : QStyledItemDelegate(parent), owner_(owner), id_(id) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // A text item is as wide as the list's client area, however long its text.
    (void)option;
    (void)index;
    return QSize(id_ == kPartList || id_ == kFlagList ? 160 : 1, 16);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    if (id_ != kPartList && id_ != kFlagList) {
      // A text item as a list box draws it: the highlight behind a selected one, the text
      // two pixels in, never cut short with an ellipsis.
      const bool selected = (option.state & QStyle::State_Selected) != 0;
      const QString text = index.data(Qt::DisplayRole).toString();
      painter->save();
      painter->setClipRect(option.rect);
      painter->fillRect(option.rect,
                        selected ? FromPixel(owner_.editor().HighlightColor) : kListGrey);
      painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
      // The width handed over leaves out the indent, because the text starts that far in;
      // measuring against the full width would let the last two pixels be clipped.
      painter->setFont(ListItemFont(text, option.rect.width() - kItemIndent));
      painter->drawText(option.rect.adjusted(kItemIndent, 0, 0, 0),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
      painter->restore();
      return;
    }
    // DrawText changes the painter's pen and font, and the view uses the same painter for the next
    // item, so the state is saved and restored around the panel logic's drawing.
    painter->save();
    painter->setClipRect(option.rect);
    PainterCanvas canvas(*painter);
    // QRect's right() and bottom() name the last pixel inside. The + 1 turns them into the
    // exclusive edges of Rect: left 0 and width 160 give right() 159 and an edge of 160.
    const Rect r{option.rect.left(), option.rect.top(), option.rect.right() + 1,
                 option.rect.bottom() + 1};
    if (id_ == kPartList)
      DrawPartItem(owner_.editor(), canvas, index.row(), r);
    else
      DrawFlagItem(owner_.editor(), canvas, index.row(), r);
    painter->restore();
  }

 private:
  QtPanelControls& owner_;
  int id_;
};

// A press on an item selects it (single selection) or flips its selection (multiple
// selection) at once and reports code 1, also when the item was selected already (a list may
// show an entry that its dummy's name does not hold yet); a double click reports code 2 and
// changes nothing more. Dragging over the items selects nothing. Keys work as the list
// widget has them.
class PanelList final : public QListWidget {
 public:
  PanelList(QtPanelControls& owner, QWidget* parent, int id, bool multiple)
      : QListWidget(parent), owner_(owner), id_(id), multiple_(multiple) {
    setSelectionMode(multiple ? QAbstractItemView::MultiSelection
                              : QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    setItemDelegate(new ItemDrawer(owner, id, this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFont(PanelFont());
    QPalette p = palette();
    p.setColor(QPalette::Base, kListGrey);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Highlight, FromPixel(owner.editor().HighlightColor));
    p.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(p);
    // This path reports selection changes made with the keys. Changes by code run under a Guard,
    // and mousePressEvent mutes the signal and reports by itself, so neither is reported from
    // here.
    connect(this, &QListWidget::itemSelectionChanged, this, [this, id] {
      if (!owner_.Updating()) owner_.Notify(id, kListSelectionChanged, 0);
    });
  }

 protected:
  // Replaces the base class's handling completely. Other buttons do nothing, and a press below the
  // last item only takes the focus.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    QListWidgetItem* item = itemAt(event->position().toPoint());
    setFocus(Qt::MouseFocusReason);
    if (!item) return;
    // Clearing and then selecting would emit the selection signal more than once, and pressing a
    // selected item might emit none that matters. Muting it and calling Notify once gives one
    // report for each press. NoUpdate moves the current row, where the keys continue from, without
    // touching the selection.
    owner_.BeginUpdate();
    selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::NoUpdate);
    if (multiple_) {
      item->setSelected(!item->isSelected());
    } else {
      clearSelection();
      item->setSelected(true);
    }
    owner_.EndUpdate();
    // Comes after EndUpdate, so the handler runs with reports enabled again. The item pointer must
    // not be used after this call, since a handler may refill the list.
    owner_.Notify(id_, kListSelectionChanged, 0);
  }
  // Qt delivers the second press of a double click as this event instead of a press. A double
  // click therefore reports code 1 once and then code 2, and in a multiple-selection list the item
  // flips once, not twice.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
      owner_.Notify(id_, kListDoubleClick, 0);
  }
  void mouseMoveEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent*) override {}

 private:
  QtPanelControls& owner_;
  int id_;
  bool multiple_;
};

}  // namespace

// [SECTION] QtPanelControls ------------------------------------------------------------------

struct QtPanelControls::Guard {
  explicit Guard(QtPanelControls& c) : c_(c) { ++c_.updating_; }
  ~Guard() { --c_.updating_; }
  QtPanelControls& c_;
};

QtPanelControls::QtPanelControls(QWidget* client, Editor& editor)
    : client_(client), editor_(editor) {}

QtPanelControls::~QtPanelControls() = default;

// Makes each control once as a child of the client area; a second call finds the title and
// returns. All start hidden with provisional geometry, to be placed by Move and revealed by Show.
// The widgets keep a reference to this object and report through it, so it must exist as long as
// they can receive events.
void QtPanelControls::CreateControls() {
  if (!widgets_.empty() && widgets_.count(kPanelTitle)) return;
  const QColor white(Qt::white), black(Qt::black);
  auto place = [](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    w->hide();
  };
  auto statik = [&](int id, bool notify, bool centred, bool edge, int x, int y, int w, int h) {
    auto* s = new PanelStatic(*this, client_, id, notify);
    s->setFont(PanelFont());
    s->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    if (edge) s->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Paint(s, kFaceGrey, &black);
    place(s, x, y, w, h);
    widgets_[id] = s;
    return s;
  };
  for (int id : {kPanelTitle, kLightTitle}) {
    QLabel* t = statik(id, false, false, false, 8, 48, 176, 16);
    t->setFont(TitleFont());
    Paint(t, kTitleGrey, &white);
  }
  statik(kNameBox, true, false, true, 8, 336, 176, 24);
  statik(kValueBoxX, true, true, true, 8, 368, 56, 24);
  statik(kValueBoxY, true, true, true, 68, 368, 56, 24);
  statik(kValueBoxZ, true, true, true, 128, 368, 56, 24);
  statik(kAngleLabel, false, true, true, 128, 368, 30, 24);

  // Qt stacks later children above earlier ones, so the frames now cover the statics made before
  // them. The lower() calls at the end put them beneath everything.
  for (int id : {kGroupFrame1, kGroupFrame2, kGroupFrame3}) {
    auto* f = new GroupFrame(client_);
    place(f, 8, 48, 176, 64);
    widgets_[id] = f;
  }

  auto* bar = new PanelScrollBar(*this, client_);
  place(bar, 16, 48, 160, 32);
  widgets_[kPanelScrollBar] = bar;

  auto* box = new DriverBox(*this, client_);
  box->setText(QStringLiteral("Driver movement"));
  box->setFont(PanelFont());
  Paint(box, kFaceGrey, &black);
  place(box, 16, 48, 160, 16);
  widgets_[kDriverMovementBox] = box;

  auto* test = new QPushButton(QStringLiteral("Test"), client_);
  test->setToolTip(QStringLiteral("Test the driver movement"));
  test->setFont(SmallFont());
  Paint(test, kFaceGrey, &black);
  // With the button as context object, the connection ends together with the button.
  QObject::connect(test, &QPushButton::clicked, test, [this] { Notify(kTestButton, 0, 0); });
  place(test, 16, 48, 32, 16);
  widgets_[kTestButton] = test;

  for (auto [id, w, h] :
       {std::array<int, 3>{kColorPreview, 128, 42}, std::array<int, 3>{kHueBar, 24, 182},
        std::array<int, 3>{kColorField, 130, 130}}) {
    auto* c = new PickerControl(*this, client_, id);
    place(c, 0, 0, w, h);
    widgets_[id] = c;
  }

  for (int id = kHeaderImageFirst; id <= kHeaderImageLast; ++id) {
    auto* image = new QLabel(client_);
    image->setPixmap(HeaderPixmap(id));
    place(image, 0, 0, 160, 16);
    widgets_[id] = image;
  }

  for (int id :
       {kPartList, kGroupList, kFlagList, kDummyList, kLightKindList, kLightColorList,
        kIntensityList, kFlashingList, kTimeList, kDelayList, kSpecialNameList, kPresetList}) {
    // The two multiple-selection lists are the same two whose items ItemDrawer leaves to the panel
    // logic.
    const bool multiple = id == kPartList || id == kFlagList;
    auto* list = new PanelList(*this, client_, id, multiple);
    const bool noBar = id == kLightKindList || id == kLightColorList || id == kFlashingList;
    list->setVerticalScrollBarPolicy(noBar ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    place(list, 0, 0, 100, 100);
    widgets_[id] = list;
  }

  // The frames lie beneath everything they surround.
  for (int id : {kGroupFrame1, kGroupFrame2, kGroupFrame3}) widgets_[id]->lower();
}

// Uses find and not [], so asking for an unknown id adds no entry. The accessors below build on
// the nullptr: for an unknown id they change no widget, and the queries return a neutral value
// such as 0, -1 or an empty text.
QWidget* QtPanelControls::Widget(int id) const {
  const auto it = widgets_.find(id);
  return it == widgets_.end() ? nullptr : it->second;
}

// Calls the handler directly, before the widget's event function returns. Without a handler the
// report is dropped.
void QtPanelControls::Notify(int id, int code, int position) {
  if (onCommand) onCommand(id, code, position);
}

namespace {
template <typename T>
T* As(QWidget* w) {
  // Gives nullptr both for a null widget and for one of another kind, so one test in the caller
  // covers an unknown id and an id that names the wrong sort of control.
  return dynamic_cast<T*>(w);
}
}  // namespace

// Works for labels and for buttons, including the check box. The bytes are converted for display,
// and Text converts them back.
void QtPanelControls::SetText(int id, const std::string& text) {
  Guard g(*this);
  QWidget* w = Widget(id);
  if (auto* l = As<QLabel>(w))
    l->setText(FromCodePage(text));
  else if (auto* b = As<QAbstractButton>(w))
    b->setText(FromCodePage(text));
}

std::string QtPanelControls::Text(int id) {
  QWidget* w = Widget(id);
  if (auto* l = As<QLabel>(w)) return ToCodePage(l->text());
  if (auto* b = As<QAbstractButton>(w)) return ToCodePage(b->text());
  return {};
}

void QtPanelControls::Show(int id, bool shown) {
  if (QWidget* w = Widget(id)) w->setVisible(shown);
}

void QtPanelControls::Enable(int id, bool enabled) {
  if (QWidget* w = Widget(id)) w->setEnabled(enabled);
}

void QtPanelControls::Move(int id, const Rect& r) {
  if (QWidget* w = Widget(id)) w->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Adds the width and height to the origin, because QRect's right() and bottom() would be one too
// small. The name box at (8, 336) with 176 x 24 gives {8, 336, 184, 360}, which Move turns back
// into the same geometry.
Rect QtPanelControls::Bounds(int id) {
  QWidget* w = Widget(id);
  if (!w) return {};
  const QRect g = w->geometry();
  return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// A list paints its items on its viewport, a separate child widget, so updating the list alone
// would refresh only its frame. Both calls merely schedule the painting.
void QtPanelControls::Redraw(int id) {
  if (QWidget* w = Widget(id)) {
    w->update();
    if (auto* list = As<QListWidget>(w)) list->viewport()->update();
  }
}

void QtPanelControls::ClearList(int id) {
  Guard g(*this);
  if (auto* l = As<QListWidget>(Widget(id))) l->clear();
}

void QtPanelControls::AddItem(int id, const std::string& text) {
  Guard g(*this);
  if (auto* l = As<QListWidget>(Widget(id))) l->addItem(FromCodePage(text));
}

int QtPanelControls::ItemCount(int id) {
  auto* l = As<QListWidget>(Widget(id));
  return l ? l->count() : 0;
}

// Selects the row alone and scrolls it into view. An index outside the list, such as -1 or 5 with
// five items, clears the selection and the current row. The Guard keeps the handler from being
// called for either.
void QtPanelControls::SetCurrentItem(int id, int index) {
  Guard g(*this);
  auto* l = As<QListWidget>(Widget(id));
  if (!l) return;
  if (index >= 0 && index < l->count()) {
    l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    l->scrollToItem(l->item(index));
  } else {
    l->clearSelection();
    l->setCurrentRow(-1, QItemSelectionModel::Clear);
  }
}

// Goes by the selection and not by Qt's current row, which can sit on an unselected item. In a
// multiple-selection list the result is one of the selected rows, not necessarily the topmost.
int QtPanelControls::CurrentItem(int id) {
  auto* l = As<QListWidget>(Widget(id));
  if (!l) return -1;
  const QList<QListWidgetItem*> selected = l->selectedItems();
  if (selected.isEmpty()) return -1;
  return l->row(selected.front());
}

// Index -1 stands for all items; other indexes outside the list are ignored.
void QtPanelControls::SetItemSelected(int id, int index, bool selected) {
  Guard g(*this);
  auto* l = As<QListWidget>(Widget(id));
  if (!l) return;
  if (index == -1) {
    for (int k = 0; k < l->count(); ++k) l->item(k)->setSelected(selected);
  } else if (index >= 0 && index < l->count()) {
    l->item(index)->setSelected(selected);
  }
}

bool QtPanelControls::ItemSelected(int id, int index) {
  auto* l = As<QListWidget>(Widget(id));
  return l && index >= 0 && index < l->count() && l->item(index)->isSelected();
}

// The list can't scroll past its end: with 10 items and room for 6, asking for row 8 leaves row 4
// at the top.
void QtPanelControls::SetTopItem(int id, int index) {
  auto* l = As<QListWidget>(Widget(id));
  if (l && index >= 0 && index < l->count())
    l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
}

// A state that is neither kCheckSet nor kCheckMixed clears the mark.
void QtPanelControls::SetCheck(int id, int state) {
  Guard g(*this);
  if (auto* b = As<QCheckBox>(Widget(id)))
    b->setCheckState(state == kCheckSet     ? Qt::Checked
                     : state == kCheckMixed ? Qt::PartiallyChecked
                                            : Qt::Unchecked);
}

int QtPanelControls::Check(int id) {
  auto* b = As<QCheckBox>(Widget(id));
  if (!b) return kCheckClear;
  switch (b->checkState()) {
    case Qt::Checked:
      return kCheckSet;
    case Qt::PartiallyChecked:
      return kCheckMixed;
    default:
      return kCheckClear;
  }
}

// A maximum below the minimum is raised to it: 0 and -1 give the range 0..0, where the thumb can't
// move.
void QtPanelControls::SetScrollRange(int id, int minimum, int maximum) {
  Guard g(*this);
  if (auto* s = As<QScrollBar>(Widget(id))) s->setRange(minimum, std::max(minimum, maximum));
}

// Qt clamps the value to the current range, so the range has to be set first: 50 in a range of
// 0..45 ends at 45. The slider position gets the clamped value as well, since that is what Qt
// applies once OnAction returns.
void QtPanelControls::SetScrollPosition(int id, int position) {
  Guard g(*this);
  if (auto* s = As<QScrollBar>(Widget(id))) {
    s->setValue(position);
    s->setSliderPosition(s->value());
  }
}

int QtPanelControls::ScrollPosition(int id) {
  auto* s = As<QScrollBar>(Widget(id));
  return s ? s->value() : 0;
}

// The state is kept here even when a hook takes it, and the hook is called before the repaint is
// asked for.
void QtPanelControls::SetButtonState(int id, int state) {
  button_states_[id] = state;
  if (onSetButtonState) onSetButtonState(id, state);
  if (QWidget* w = Widget(id)) w->update();
}

// With a hook installed its answer wins over the stored state. Otherwise the last state set
// counts, or 0 if there was none.
int QtPanelControls::ButtonState(int id) {
  if (onButtonState) return onButtonState(id);
  const auto it = button_states_.find(id);
  return it == button_states_.end() ? 0 : it->second;
}

// The handler is attached after the controls are made, so nothing they signal while being set up
// reaches the panel logic. The window is looked up once, here, so client must already sit inside
// it; otherwise afterEvent is not called.
std::unique_ptr<Controls> MakePanelControls(QWidget* client, Editor& editor) {
  auto controls = std::make_unique<QtPanelControls>(client, editor);
  controls->CreateControls();
  QPointer<MainWindow> window = qobject_cast<MainWindow*>(client ? client->window() : nullptr);
  // The editor is captured by reference and must outlive the controls. The QPointer turns null
  // when the window is destroyed, which the last test relies on. Only the scroll bar's position is
  // passed on; other controls report just id and code.
  controls->onCommand = [&editor, window](int id, int code, int position) {
    if (id == kPanelScrollBar)
      OnHorizontalScroll(editor, code, position);
    else
      OnCommand(editor, id, code, true);
    if (window) window->afterEvent();  // starts or stops the idle animation step
  };
  return controls;
}

}  // namespace vornelle
