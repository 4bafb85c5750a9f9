// The Surfaces panel through the real widgets: a rectangle selection in the view, smoothing
// groups, the angle limit, surface flags with the mixed mark, and the driver movement test.
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "gui/panel_fixture.h"
#include "ui/main_window.h"
#include "ui/panels.h"

namespace vornelle::paneltest {
namespace {

class SurfacesGui : public PanelGui {
 protected:
  void SetUp() override {
    PanelGui::SetUp();
    Mode(kModeSurfaces);
  }
  // A left-button drag in the client area from a to b (client pixels).
  void Drag(QPoint a, QPoint b) {
    QWidget* client = window().client();
    QTest::mousePress(client, Qt::LeftButton, {}, a);
    const QPoint mid = (a + b) / 2;
    for (QPoint p : {a + QPoint(3, 3), mid, b}) {
      QMouseEvent move(QEvent::MouseMove, p, client->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(client, &move);
    }
    QTest::mouseRelease(client, Qt::LeftButton, {}, b);
    QApplication::processEvents();
  }
  Triangle* First() {
    return &model().Triangles[model().Header.PartFirstTriangle[model().CurrentPart]];
  }
  int Count() { return model().Header.PartTriangleCount[model().CurrentPart]; }
  int Selected() {
    int n = 0;
    for (int t = 0; t < Count(); ++t) n += (First()[t].Marks & kMarkSelected) != 0;
    return n;
  }
  int WithFlag(std::uint32_t bit, bool selectedOnly) {
    int n = 0;
    for (int t = 0; t < Count(); ++t)
      if (!selectedOnly || (First()[t].Marks & kMarkSelected)) n += (First()[t].Flags & bit) != 0;
    return n;
  }
  char Mark(int k) { return editor().panels.FlagNames[k][0]; }
  QPoint ViewPoint(double fx, double fy) {
    const ViewRect& r = editor().view.Buffers.Rect;
    return QPoint(kViewLeft + int(fx * r.Width), kViewTop + int(fy * r.Height));
  }
};

TEST_F(SurfacesGui, AClickedTriangleIsDrawnSelectedWhileTheButtonIsDown) {
  ClickButton(kButtonTool0);  // pick single triangles
  ASSERT_EQ(editor().view.SurfaceTool, 0);
  QApplication::processEvents();
  // A view point over the car: the centre of the view.
  const QPoint at = ViewPoint(0.5, 0.5);
  const int vx = at.x() - kViewLeft, vy = at.y() - kViewTop;
  const ViewBuffers& b = editor().view.Buffers;
  const std::uint32_t before = b.Frame.Pixels[b.RowOffsets[vy] + vx];
  const long frames = window().framesPresented();
  ASSERT_EQ(Selected(), 0);
  QTest::mousePress(window().client(), Qt::LeftButton, {}, at);
  // Still pressed: the triangle is selected and the view was drawn and shown again.
  ASSERT_EQ(Selected(), 1);
  EXPECT_GT(window().framesPresented(), frames);
  EXPECT_NE(b.Frame.Pixels[b.RowOffsets[vy] + vx], before);
  // The window's own picture shows it too, not only the frame buffer.
  const QImage shown = window().client()->grab().toImage();
  EXPECT_NE(shown.pixel(at) & 0xFFFFFFu, before & 0xFFFFFFu);
  QTest::mouseRelease(window().client(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Selected(), 1);
}

TEST_F(SurfacesGui, GroupsFromARectangleSelection) {
  const int p = model().CurrentPart;
  const int groups = model().GroupCount[p];
  ClickButton(kButtonTool0 + 1);  // triangles wholly inside the rectangle
  EXPECT_EQ(editor().view.SurfaceTool, 1);
  Drag(ViewPoint(0.01, 0.01), ViewPoint(0.5, 0.99));
  const int left = Selected();
  ASSERT_GT(left, 0);
  ClickButton(kButtonNewGroup);
  ASSERT_EQ(model().GroupCount[p], groups + 1);
  EXPECT_EQ(List(kGroupList)->count(), groups + 1);
  EXPECT_TRUE(List(kGroupList)->item(groups)->isSelected());
  const std::uint16_t id = model().SmoothingGroups[p][groups].GroupId;

  // Extend it by the other half.
  ClickButton(kButtonDeselectAll);
  EXPECT_EQ(Selected(), 0);
  Drag(ViewPoint(0.5, 0.01), ViewPoint(0.99, 0.99));
  ASSERT_GT(Selected(), 0);
  ClickButton(kButtonAddToGroup);
  int inGroup = 0;
  for (int t = 0; t < Count(); ++t) inGroup += (First()[t].SmoothingWord & kGroupIdMask) == id;
  EXPECT_GT(inGroup, left);

  // The angle limit: the right arrow adds one degree, the label follows.
  auto* bar = dynamic_cast<QScrollBar*>(W(kPanelScrollBar));
  const int angle = model().SmoothingGroups[p][groups].AngleLimit;
  ClickAt(bar, QPoint(bar->width() - 4, bar->height() / 2));
  EXPECT_EQ(model().SmoothingGroups[p][groups].AngleLimit, angle + 1);
  EXPECT_EQ(Text(kAngleLabel), std::to_string(angle + 1) + "\xB0");
  EXPECT_EQ(bar->value(), angle + 1);

  // Empty it of the selection, then delete it.
  ClickButton(kButtonRemoveFromGroup);
  ClickButton(kButtonDeleteGroup);
  EXPECT_EQ(model().GroupCount[p], groups);
  EXPECT_EQ(List(kGroupList)->count(), groups);
  for (int t = 0; t < Count(); ++t) EXPECT_NE(First()[t].SmoothingWord & kGroupIdMask, id);
  // Each step was its own undo state.
  ClickButton(1203);
  EXPECT_EQ(model().GroupCount[p], groups + 1);
  EXPECT_EQ(List(kGroupList)->count(), groups + 1);
}

TEST_F(SurfacesGui, DraggingTheAngleThumbWeldsOnlyOnRelease) {
  const int p = model().CurrentPart;
  auto* bar = dynamic_cast<QScrollBar*>(W(kPanelScrollBar));
  ASSERT_NE(bar, nullptr);
  model().CurrentGroup[p] = 0;
  model().SmoothingGroups[p][0].AngleLimit = 50;
  ShowAngleLimit(editor(), true);
  ASSERT_EQ(bar->value(), 50);
  // Where the thumb is: the slider position maps linearly onto the groove.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.singleStep = bar->singleStep();
  option.pageStep = bar->pageStep();
  const QRect thumb =
      bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
  ASSERT_TRUE(thumb.isValid());
  const QPoint start = thumb.center();
  const bool undoBefore = MenuGrayed(editor(), kCmdUndo);
  model().PartFlags[p] &= ~kPartNormalsInitialised;
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  for (int dx = 4; dx <= 24; dx += 4) {
    QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0),
                     bar->mapToGlobal(start + QPoint(dx, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
  }
  QApplication::processEvents();
  const int dragged = model().SmoothingGroups[p][0].AngleLimit;
  EXPECT_GT(dragged, 50);  // the label follows the thumb at once
  EXPECT_EQ(Text(kAngleLabel), dragged > 90 ? std::string("no") : std::to_string(dragged) + "\xB0");
  EXPECT_EQ(model().PartFlags[p] & kPartNormalsInitialised, 0u);  // not welded yet
  EXPECT_EQ(MenuGrayed(editor(), kCmdUndo), undoBefore);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(24, 0));
  QApplication::processEvents();
  EXPECT_NE(model().PartFlags[p] & kPartNormalsInitialised, 0u);  // welded on release
  EXPECT_FALSE(MenuGrayed(editor(), kCmdUndo));
  // The wheel does not move the thumb: it could never be released and welded.
  const int wheelBefore = model().SmoothingGroups[p][0].AngleLimit;
  QWheelEvent wheel(QPointF(20, 8), bar->mapToGlobal(QPointF(20, 8)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar, &wheel);
  EXPECT_EQ(model().SmoothingGroups[p][0].AngleLimit, wheelBefore);
  EXPECT_EQ(bar->value(), wheelBefore > 90 ? 100 : wheelBefore);
  // A click in the groove right of the thumb is a page step of ten degrees.
  const int before = model().SmoothingGroups[p][0].AngleLimit;
  if (before <= 80) {
    ClickAt(bar, QPoint(bar->width() - 20, bar->height() / 2));
    EXPECT_EQ(model().SmoothingGroups[p][0].AngleLimit, before + 10);
  }
}

TEST_F(SurfacesGui, FlagsSetClearAndKeepTheMixedMark) {
  ClickButton(kButtonTool0 + 2);  // triangles touching the rectangle
  Drag(ViewPoint(0.01, 0.01), ViewPoint(0.4, 0.99));
  const int a = Selected();
  ASSERT_GT(a, 0);
  ClickItem(kFlagList, 2);  // "No Cull" for the left part of the car
  EXPECT_EQ(WithFlag(0x004, true), a);
  EXPECT_EQ(Mark(2), kMarkAll);
  EXPECT_TRUE(List(kFlagList)->item(2)->isSelected());
  Drag(ViewPoint(0.4, 0.01), ViewPoint(0.99, 0.99));  // add the rest
  ASSERT_GT(Selected(), a);
  EXPECT_EQ(Mark(2), kMarkSome);
  EXPECT_FALSE(List(kFlagList)->item(2)->isSelected());
  const int noCull = WithFlag(0x004, false);
  ClickItem(kFlagList, 1);  // "High Chrome" for all: the mixed flag stays as it was
  EXPECT_EQ(WithFlag(0x002, true), Selected());
  EXPECT_EQ(WithFlag(0x004, false), noCull);
  EXPECT_EQ(Mark(2), kMarkSome);
  ClickItem(kFlagList, 2);  // the mixed flag clicked: set on every selected triangle
  EXPECT_EQ(WithFlag(0x004, true), Selected());
  EXPECT_EQ(Mark(2), kMarkAll);
  ClickItem(kFlagList, 2);  // and cleared again
  EXPECT_EQ(WithFlag(0x004, true), 0);
  EXPECT_EQ(Mark(2), kMarkNone);
  // Without a selection a click selects the triangles that carry the flag.
  ClickButton(kButtonDeselectAll);
  for (int k = 0; k < kFlagCount; ++k) EXPECT_EQ(Mark(k), kMarkNone);
  ClickItem(kFlagList, 1);
  EXPECT_EQ(Selected(), WithFlag(0x002, false));
  EXPECT_EQ(Mark(1), kMarkAll);
}

TEST_F(SurfacesGui, DriverMovementTestTwiceRestoresThePart) {
  Mode(kModeParts);
  ClickItem(kPartList, 5);
  ASSERT_EQ(Text(kNameBox), ":OD");
  Mode(kModeSurfaces);
  ASSERT_TRUE(Visible(kDriverMovementBox));
  // The lower half of the driver stays in the seat.
  ClickButton(kButtonTool0 + 2);
  Drag(ViewPoint(0.01, 0.5), ViewPoint(0.99, 0.99));
  ASSERT_GT(Selected(), 0);
  auto* box = dynamic_cast<QAbstractButton*>(W(kDriverMovementBox));
  Click(box);
  EXPECT_EQ(panel().Check(kDriverMovementBox), kCheckSet);
  Click(box);
  EXPECT_EQ(panel().Check(kDriverMovementBox), kCheckClear);
  const int base = model().Header.PartFirstVertex[5];
  const int n = model().Header.PartVertexCount[5];
  const std::vector<Vector3> before(model().Vertices.begin() + base,
                                    model().Vertices.begin() + base + n);
  Click(W(kTestButton));
  EXPECT_NE(editor().view.AnimationFlags & kDriverMovement, 0u);
  for (int i = 0; i < 20; ++i) {
    QTest::qWait(5);
    IdleStep(editor());
  }
  Click(W(kTestButton));
  EXPECT_EQ(editor().view.AnimationFlags, 0u);
  for (int v = 0; v < n; ++v) {
    EXPECT_EQ(model().Vertices[base + v].x, before[v].x) << v;
    EXPECT_EQ(model().Vertices[base + v].y, before[v].y) << v;
    EXPECT_EQ(model().Vertices[base + v].z, before[v].z) << v;
  }
}

}  // namespace
}  // namespace vornelle::paneltest
