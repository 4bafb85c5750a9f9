// A whole job in the editor through its real widgets: open the sample car, mirror a copy of
// a wheel, smooth the body with a group, mark a triangle "No Cull", add a brake light, edit
// a colour preset, save, and find every change again after opening the file anew.
//
// With VORNELLE_PANEL_SHOTS set to a folder, each step leaves a picture there: the whole
// screen through `import` when the test runs on an X server, else the window.
#include <QGuiApplication>
#include <QProcess>
#include <cstdlib>

#include "gui/panel_fixture.h"
#include "model/text.h"
#include "ui/main_window.h"

namespace vornelle::paneltest {
namespace {

class Session : public PanelGui {
 protected:
  void Shot(const char* name) {
    const char* folder = std::getenv("VORNELLE_PANEL_SHOTS");
    if (!folder) return;
    QApplication::processEvents();
    const QString file = QString("%1/session_%2.png").arg(folder, name);
    if (QGuiApplication::platformName() == "xcb") {
      QTest::qWait(200);  // let the X server show the last paint
      QProcess::execute("import", {"-window", "root", file});
    } else {
      window().grab().save(file);
    }
  }
  void Drag(QPoint a, QPoint b) {
    QWidget* client = window().client();
    QTest::mousePress(client, Qt::LeftButton, {}, a);
    for (QPoint p : {a + QPoint(3, 3), (a + b) / 2, b}) {
      QMouseEvent move(QEvent::MouseMove, p, client->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(client, &move);
    }
    QTest::mouseRelease(client, Qt::LeftButton, {}, b);
    QApplication::processEvents();
  }
  QPoint ViewPoint(double fx, double fy) {
    const ViewRect& r = editor().view.Buffers.Rect;
    return QPoint(kViewLeft + int(fx * r.Width), kViewTop + int(fy * r.Height));
  }
  std::string PartName(int p) { return NameText(model().Header.PartNames[p]); }
  int InGroup(std::uint16_t id) {
    int n = 0;
    const int first = model().Header.PartFirstTriangle[0];
    for (int t = 0; t < model().Header.PartTriangleCount[0]; ++t)
      n += (model().Triangles[first + t].SmoothingWord & kGroupIdMask) == id;
    return n;
  }
};

TEST_F(Session, AWholeJobSurvivesSavingAndOpeningAgain) {
  const int parts = model().PartCount();
  const int dummies = static_cast<int>(model().Header.DummyCount);
  const int bodyGroups = model().GroupCount[0];
  Shot("0_camera");

  // Parts: a copy of the front left wheel, mirrored to the right side.
  ClickButton(1231);
  ClickItem(kPartList, 1);
  ClickButton(kButtonDuplicate);
  ClickButton(kButtonMirrorX);
  ASSERT_EQ(model().PartCount(), parts + 1);
  ASSERT_EQ(PartName(1), ":HLFW Copy");
  const Vector3 copyAt = model().Header.PartPositions[1];
  EXPECT_GT(copyAt.x, 0.0f);
  TypeIntoNextEntryBox(":HRFW2");
  Click(W(kNameBox));
  Shot("1_parts");

  // Surfaces: the body, all of it in a new smoothing group, one triangle "No Cull".
  ClickItem(kPartList, 0);
  ClickButton(1232);
  ASSERT_EQ(editor().view.EditMode, kModeSurfaces);
  ClickButton(kButtonTool0 + 2);
  Drag(ViewPoint(0.01, 0.01), ViewPoint(0.99, 0.99));
  ClickButton(kButtonNewGroup);
  // The groups the new one emptied are gone; the new one is current.
  const std::uint16_t newId = model().SmoothingGroups[0][model().CurrentGroup[0]].GroupId;
  const int inNewGroup = InGroup(newId);
  ASSERT_GT(inNewGroup, 0);
  EXPECT_LE(model().GroupCount[0], bodyGroups + 1);
  ClickButton(kButtonSmoothBorders);
  ClickButton(kButtonDeselectAll);
  ClickButton(kButtonTool0);  // pick single triangles
  const QPoint middle = ViewPoint(0.5, 0.5);
  QTest::mouseClick(window().client(), Qt::LeftButton, {}, middle);
  QApplication::processEvents();
  int picked = -1;
  const int first = model().Header.PartFirstTriangle[0];
  for (int t = 0; t < model().Header.PartTriangleCount[0]; ++t)
    if (model().Triangles[first + t].Marks & kMarkSelected) picked = t;
  ASSERT_GE(picked, 0) << "no triangle under the middle of the view";
  ClickItem(kFlagList, 2);
  EXPECT_NE(model().Triangles[first + picked].Flags & 0x004, 0u);
  Shot("2_surfaces");

  // Dummies: a brake light, red, intensity 8, beside the others.
  ClickButton(1233);
  ClickItem(kDummyList, 4);
  ClickItem(kLightKindList, 2, false, 10);
  ClickItem(kLightColorList, 1, false, 10);
  ClickItem(kIntensityList, 8, false, 10);
  ClickButton(kButtonAddLightDummy);
  ASSERT_EQ(static_cast<int>(model().Header.DummyCount), dummies + 1);
  TypeIntoNextEntryBox("0,25");
  Click(W(kValueBoxX));
  const std::string brake = NameText(model().Header.DummyNames[model().CurrentDummy]);
  EXPECT_EQ(brake.substr(0, 7), "BRYN800");
  Shot("3_dummies");

  // Colors: preset 3 becomes a green.
  ClickButton(1234);
  ClickItem(kPresetList, 2);
  ClickAt(W(kHueBar), QPoint(12, 61));
  ClickAt(W(kColorField), QPoint(101, 11));
  const auto colour = model().WorkingColors[0][2];
  EXPECT_EQ(colour[0], 60);
  Shot("4_colors");

  // Save, open again, look.
  ClickButton(1201);
  EXPECT_FALSE(model().Modified);
  OpenModel(Path("demo.fce"));
  ASSERT_TRUE(model().ModelLoaded);
  ASSERT_EQ(model().PartCount(), parts + 1);
  EXPECT_EQ(PartName(1), ":HRFW2");
  EXPECT_NEAR(model().Header.PartPositions[1].x, copyAt.x, 1e-5);
  EXPECT_EQ(InGroup(newId), inNewGroup);
  int noCull = 0;
  for (int t = 0; t < model().Header.PartTriangleCount[0]; ++t)
    noCull += (model().Triangles[model().Header.PartFirstTriangle[0] + t].Flags & 0x004) != 0;
  EXPECT_GE(noCull, 1);
  ASSERT_EQ(static_cast<int>(model().Header.DummyCount), dummies + 1);
  bool found = false;
  for (int i = 0; i < dummies + 1; ++i)
    if (NameText(model().Header.DummyNames[i]) == brake &&
        std::abs(model().Header.DummyPositions[i].x - 0.25f) < 1e-5)
      found = true;
  EXPECT_TRUE(found);
  EXPECT_EQ(model().WorkingColors[0][2][0], colour[0]);
  EXPECT_EQ(model().WorkingColors[0][2][1], colour[1]);
  EXPECT_EQ(model().WorkingColors[0][2][2], colour[2]);
  Shot("5_reopened");
}

}  // namespace
}  // namespace vornelle::paneltest
