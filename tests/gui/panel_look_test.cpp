// Each mode shows its own panel at its places and nothing of the others.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QTimer>
#include <cstdlib>

#include "gui/panel_fixture.h"

namespace vornelle::paneltest {
namespace {

struct PanelCase {
  int mode;
  const char* title;
  std::vector<int> shown;   // ids that must be visible
  std::vector<int> hidden;  // ids of other panels that must not be
  QRect sample;             // the place of shown[0]
};

class PanelLook : public PanelGui {
 protected:
  // With VORNELLE_PANEL_SHOTS set, each panel leaves a picture there, panel_<mode>.png: the
  // whole screen through `import` on an X server, else the window.
  void Shot(int mode) {
    const char* folder = std::getenv("VORNELLE_PANEL_SHOTS");
    if (!folder) return;
    const QString file = QString("%1/panel_%2.png").arg(folder).arg(mode);
    if (QGuiApplication::platformName() == "xcb") {
      QTest::qWait(200);  // let the X server show the last paint
      QProcess::execute("import", {"-window", "root", file});
    } else {
      window().grab().save(file);
    }
  }
};

TEST_F(PanelLook, EveryModeShowsItsPanelOnly) {
  const std::vector<PanelCase> cases = {
      {0,
       " Camera",
       {1239, 1245, 1205, 1206, 1252, kLightTitle, kHeaderLightShare, kPanelScrollBar},
       {kPartList, kFlagList, kDummyList, kPresetList, 1214},
       QRect(8, 72, 32, 32)},
      {1,
       " Parts",
       {kPartList, kNameBox, kValueBoxX, kValueBoxZ, 1214, 1220, 1257, 1222},
       {kLightTitle, kGroupList, kDummyList, 1239, kHeaderLightShare},
       QRect(8, 72, 140, 272)},
      {2,
       " Surfaces",
       {kFlagList, kGroupList, kAngleLabel, kHeaderAngleScale, kHeaderPolygonEffects, 1207, 1262},
       {kPartList, kDriverMovementBox, kTestButton, kHeaderLightShare, 1214},
       QRect(16, 408, 160, 100)},
      {3,
       " Dummies",
       {kDummyList, kLightKindList, kDelayList, kHeaderTypeColor, 1223, 1224, 1216, 1217},
       {kSpecialNameList, kPartList, kFlagList, kPresetList, 1256},
       QRect(8, 72, 140, 144)},
      {4,
       " Colors",
       {kPresetList, kHueBar, kColorField, kColorPreview, 1263, 1266, 1216},
       {kDummyList, kValueBoxX, kLightKindList, kPanelScrollBar, 1223},
       QRect(8, 72, 140, 132)},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.title);
    Mode(c.mode);
    EXPECT_EQ(Text(kPanelTitle), c.title);
    EXPECT_TRUE(Visible(kPanelTitle));
    for (int id : c.shown) EXPECT_TRUE(Visible(id)) << id;
    for (int id : c.hidden) EXPECT_FALSE(Visible(id)) << id;
    QWidget* first = IsButtonId(c.shown[0]) ? window().button(c.shown[0]) : W(c.shown[0]);
    EXPECT_EQ(first->geometry(), c.sample);
    Shot(c.mode);
  }
}

TEST_F(PanelLook, HeaderImagesHaveTheirSizesAndText) {
  const std::vector<std::pair<int, QSize>> sizes = {
      {1300, {160, 16}}, {1301, {160, 16}}, {1302, {120, 16}}, {1303, {60, 16}}, {1304, {130, 16}},
      {1305, {160, 16}}, {1306, {96, 16}},  {1307, {160, 12}}, {1308, {160, 12}}};
  for (auto [id, size] : sizes) {
    auto* label = dynamic_cast<QLabel*>(W(id));
    ASSERT_NE(label, nullptr) << id;
    const QImage image = label->pixmap().toImage();
    EXPECT_EQ(image.size(), size) << id;
    // Something is drawn on the panel grey: a label or a scale, never an empty picture.
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += (image.pixel(x, y) & 0xFFFFFF) != 0xC0C0C0;
    EXPECT_GT(ink, 20) << id;
  }
}

TEST_F(PanelLook, TheDriverPartShowsTheDriverBoxUnderAShorterFlagList) {
  // Part 5 of the sample is ":OD".
  Mode(1);
  ClickItem(kPartList, 5);
  ASSERT_EQ(model().CurrentPart, 5);
  Mode(2);
  EXPECT_TRUE(Visible(kDriverMovementBox));
  EXPECT_TRUE(Visible(kTestButton));
  EXPECT_EQ(W(kFlagList)->height(), 84);
  EXPECT_EQ(W(kDriverMovementBox)->geometry(), QRect(16, 496, 128, 16));
  Shot(20);
  Mode(1);
  EXPECT_FALSE(Visible(kDriverMovementBox));
  EXPECT_FALSE(Visible(kTestButton));
  ClickItem(kPartList, 0);
  Mode(2);
  EXPECT_FALSE(Visible(kDriverMovementBox));
  EXPECT_EQ(W(kFlagList)->height(), 100);
}

TEST_F(PanelLook, OwnerDrawnItemsPaintTheirStates) {
  Mode(kModeParts);
  ClickItem(kPartList, 3);
  QListWidget* parts = List(kPartList);
  const QImage image = parts->viewport()->grab().toImage();
  const auto at = [&](int row, int x) {
    const QRect r = parts->visualItemRect(parts->item(row));
    return image.pixel(r.left() + x, r.top() + 1) & 0xFFFFFF;
  };
  EXPECT_EQ(at(3, 120), editor().HighlightColor);  // the current part
  EXPECT_EQ(at(2, 120), 0xE0E0E0u);                // the others on light grey
  // The icon is the one the sprite area holds for a shown part.
  const ViewBuffers& b = editor().view.Buffers;
  const QRect r0 = parts->visualItemRect(parts->item(0));
  const QImage icon = image.copy(r0.left(), r0.top(), 16, 16);
  int same = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      same += (icon.pixel(x, y) & 0xFFFFFF) ==
              b.Frame.Pixels[(24 + y) * b.Frame.Width + b.Frame.Width - 16 + x];
  EXPECT_EQ(same, 256);

  Mode(kModeSurfaces);
  editor().panels.FlagNames[0][0] = kMarkSome;
  editor().panels.FlagNames[1][0] = kMarkAll;
  QListWidget* flags = List(kFlagList);
  const QImage f = flags->viewport()->grab().toImage();
  const auto flag = [&](int row) {
    const QRect r = flags->visualItemRect(flags->item(row));
    return f.pixel(r.left() + 100, r.top() + 1) & 0xFFFFFF;
  };
  EXPECT_EQ(flag(0), 0x94AAD6u);
  EXPECT_EQ(flag(1), editor().HighlightColor);
  EXPECT_EQ(flag(2), 0xE0E0E0u);
}

// The narrow name code lists show their whole words: "Direction" in the 64 pixels of the
// kind list ends in the stem of its 'n', not in the dots of an ellipsis.
TEST_F(PanelLook, NarrowListsShowWholeWords) {
  Mode(kModeDummies);
  ASSERT_TRUE(Visible(kLightKindList));
  struct Case {
    int list, row;
    const char* text;
  };
  for (const Case& c : {Case{kLightKindList, 4, "Direction"}, Case{kLightColorList, 3, "Orange"},
                        Case{kFlashingList, 2, "Moment 2"}}) {
    SCOPED_TRACE(c.text);
    QListWidget* list = List(c.list);
    ASSERT_EQ(list->item(c.row)->text(), QString(c.text));
    const QRect r = list->visualItemRect(list->item(c.row));
    const int room = r.width() - 2;
    EXPECT_LE(QFontMetrics(ListItemFont(c.text, room)).horizontalAdvance(c.text), room);
    EXPECT_GE(ListItemFont(c.text, room).pixelSize(), kSmallestItemPixels);
    EXPECT_EQ(ListItemFont("0", room).pixelSize(), PanelFont().pixelSize());

    const QImage image = list->viewport()->grab().toImage();
    ASSERT_TRUE(image.rect().contains(r)) << "row " << c.row << " is not in view";
    int right = -1, inkInRight = 0;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 128) right = x;
    for (int y = r.top(); y <= r.bottom(); ++y) inkInRight += qGray(image.pixel(right, y)) < 128;
    ASSERT_GT(right, r.left());
    if (c.list == kLightKindList) {
      EXPECT_GE(inkInRight, 4);  // the stem, not a dot
    }
  }
}

// Panel texts are Windows-1252 bytes: the marks and the degree sign become their characters,
// and every byte, the five the code page leaves unassigned included, comes back unchanged
// (so opening a name box and pressing Enter never rewrites a name).
TEST(CodePage, MarksShowAsTheirCharactersAndEveryByteRoundTrips) {
  EXPECT_EQ(FromCodePage("\x96"), QString(QChar(0x2013)));
  EXPECT_EQ(FromCodePage("\xB1"), QString(QChar(0x00B1)));
  EXPECT_EQ(FromCodePage("60\xB0"), QString("60") + QChar(0x00B0));
  EXPECT_EQ(FromCodePage("\x80"), QString(QChar(0x20AC)));
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(FromCodePage(all).size(), 255);
  EXPECT_EQ(ToCodePage(FromCodePage(all)), all);
  EXPECT_EQ(ToCodePage(QString(QChar(0x4E2D))), "?");  // outside the code page
}

TEST_F(PanelLook, TheAngleLabelShowsTheDegreeSign) {
  Mode(kModeSurfaces);
  auto* label = dynamic_cast<QLabel*>(W(kAngleLabel));
  ASSERT_NE(label, nullptr);
  const int a = model().SmoothingGroups[model().CurrentPart][0].AngleLimit;
  ASSERT_GT(a, 0);
  ASSERT_LE(a, 90);
  EXPECT_EQ(label->text(), QString::number(a) + QChar(0x00B0));
}

// The entry box lies over the clicked box and its field shows the whole value and name.
TEST_F(PanelLook, EntryBoxesShowTheirWholeText) {
  Mode(kModeParts);
  ClickItem(kPartList, 1);
  for (int id : {kValueBoxX, kNameBox}) {
    SCOPED_TRACE(id);
    bool seen = false;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      auto* edit = box->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      seen = true;
      EXPECT_TRUE(box->rect().contains(edit->geometry()));
      const QString text = edit->text();
      EXPECT_FALSE(text.isEmpty());
      // Room for the text, the field's two-pixel margins and the cursor behind it.
      EXPECT_LE(edit->fontMetrics().horizontalAdvance(text) + 5, edit->width())
          << text.toStdString();
      Shot(id);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Click(W(id));
    EXPECT_TRUE(seen);
  }
}

TEST_F(PanelLook, ControlColoursAndFonts) {
  const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  for (auto [font, face] : {std::pair{PanelFont(), "Tahoma"}, std::pair{TitleFont(), "Verdana"},
                            std::pair{SmallFont(), "Verdana"}})
    EXPECT_EQ(font.family(), QFontDatabase::hasFamily(face) ? QString(face) : general) << face;
  EXPECT_EQ(TitleFont().pixelSize(), 12);
  EXPECT_EQ(TitleFont().weight(), QFont::Bold);
  EXPECT_EQ(SmallFont().pixelSize(), 10);
  EXPECT_EQ(W(kTestButton)->font().pixelSize(), 10);

  const QImage title = W(kPanelTitle)->grab().toImage();
  EXPECT_EQ(title.pixel(170, 2) & 0xFFFFFF, 0x808080u);  // white text on dark grey
  EXPECT_EQ(W(kPanelTitle)->palette().color(QPalette::WindowText), QColor(Qt::white));
  Mode(kModeParts);
  const QImage name = W(kNameBox)->grab().toImage();
  EXPECT_EQ(name.pixel(150, name.height() / 2) & 0xFFFFFF, 0xC0C0C0u);
  EXPECT_EQ(List(kPartList)->palette().color(QPalette::Base), QColor(224, 224, 224));
}

}  // namespace
}  // namespace vornelle::paneltest
