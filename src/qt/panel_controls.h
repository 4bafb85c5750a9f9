// The edit panels' child controls as Qt widgets, and the Controls interface on them.
//
// [SECTION] Fonts and text
// [SECTION] QtPanelControls
//
// The widgets are children of the main window's client widget, at client positions. They
// copy the behaviour the panel logic relies on: list boxes with single or multiple
// selection reporting code 1 when the user changed the selection and 2 on a double click;
// the scroll bar reporting 0..3 for steps, 5 while the thumb is dragged and 4 when it is
// released, leaving the thumb where the handler puts it; a three-state check box that only
// the handler changes; statics that report clicks; owner-drawn part and flag items; the
// colour picker's hue bar, field and preview; and the nine header images. Every user action
// reaches `onCommand` (id, code, position); changes made through Controls never do.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace vornelle {

struct Editor;

// [SECTION] Fonts and text -------------------------------------------------------------------

// The panel fonts; "Tahoma" and "Verdana" fall back to the desktop's sans-serif face where
// they are not installed. PanelFont: cell height 16, normal; TitleFont: 12 pixels, bold;
// SmallFont: 10 pixels, normal.
QFont PanelFont();
QFont TitleFont();
QFont SmallFont();

// The font a text item of a panel list is drawn with: PanelFont, made smaller (down to
// kSmallestItemPixels) until `text` fits `room` pixels.
constexpr int kSmallestItemPixels = 9;
QFont ListItemFont(const QString& text, int room);

// Windows-1252 bytes to Unicode and back (characters outside the code page become '?'; the
// five unassigned bytes stand for the control characters of their value and round-trip).
QString FromCodePage(const std::string& bytes);
std::string ToCodePage(const QString& text);

// [SECTION] QtPanelControls ------------------------------------------------------------------

class QtPanelControls final : public Controls {
 public:
  // `client` is the main window's client widget; `editor` is read by the owner-drawn items
  // and the picker controls when they paint.
  QtPanelControls(QWidget* client, Editor& editor);
  ~QtPanelControls() override;

  // Makes every panel control, hidden, at its place of creation: PanelTitle, LightTitle,
  // NameBox, the ValueBoxes, AngleLabel, the three group frames, scroll bar 2007, the
  // "Driver movement" box, "Test", the preview, hue bar and field, the nine header images
  // and the panel list boxes. Call once.
  void CreateControls();

  QWidget* Widget(int id) const;  // nullptr for an unknown id

  // Every notification of a panel control: id, code, position (the thumb for 2007).
  std::function<void(int id, int code, int position)> onCommand;
  // Button states for the buttons made elsewhere; without them the states are kept here.
  std::function<void(int id, int state)> onSetButtonState;
  std::function<int(int id)> onButtonState;

  // Controls.
  void SetText(int id, const std::string& text) override;
  std::string Text(int id) override;
  void Show(int id, bool shown) override;
  void Enable(int id, bool enabled) override;
  void Move(int id, const Rect& client) override;
  Rect Bounds(int id) override;
  void Redraw(int id) override;
  void ClearList(int id) override;
  void AddItem(int id, const std::string& text) override;
  int ItemCount(int id) override;
  void SetCurrentItem(int id, int index) override;
  int CurrentItem(int id) override;
  void SetItemSelected(int id, int index, bool selected) override;
  bool ItemSelected(int id, int index) override;
  void SetTopItem(int id, int index) override;
  void SetCheck(int id, int state) override;
  int Check(int id) override;
  void SetScrollRange(int id, int minimum, int maximum) override;
  void SetScrollPosition(int id, int position) override;
  int ScrollPosition(int id) override;
  void SetButtonState(int id, int state) override;
  int ButtonState(int id) override;

  // Used by the widgets.
  Editor& editor() { return editor_; }
  void Notify(int id, int code, int position);
  bool Updating() const { return updating_ > 0; }
  // Between the two, changes of the widgets send no notification.
  void BeginUpdate() { ++updating_; }
  void EndUpdate() { --updating_; }

 private:
  struct Guard;  // marks changes made through Controls so they send no notification
  QWidget* client_;
  Editor& editor_;
  std::map<int, QWidget*> widgets_;
  std::map<int, int> button_states_;
  int updating_ = 0;
};

// Makes the panels' controls for the main window's client widget, every one of them hidden
// at its place of creation, with their notifications sent to the window logic (OnCommand
// for the controls, OnHorizontalScroll for the scroll bar).
std::unique_ptr<Controls> MakePanelControls(QWidget* client, Editor& editor);

}  // namespace vornelle
