// Draw list, frame sequences and markers.
//
// [SECTION] The front scene
// [SECTION] Frames and the draw list
// [SECTION] The Surfaces mode
// [SECTION] Solid, textures and windows
// [SECTION] Markers and the rubber band
// [SECTION] Every display mode
#include <algorithm>
#include <cstring>
#include <set>

#include "editing/view_control.h"
#include "samples/sample_car.h"
#include "model_fixture.h"

namespace vornelle::testing {
namespace {

// [SECTION] The front scene ------------------------------------------------------------------

// A 200 x 100 view; one model unit is 10 pixels; the centre is (100, 50).
struct FrontScene {
  std::unique_ptr<View3D> view = MakeView(200, 100);
  Light light;
  CarModel model;
  explicit FrontScene(const std::vector<PartSpec>& parts) : model(BuildModel(parts)) {
    PrepareSprites(view->Buffers);
    UseFrontView(*view, light, 10.0f);
  }
  void Draw() {
    TransformScene(*view, model, light);
    RenderFrame(*view, model);
  }
  std::uint32_t At(int x, int y) const { return Pixel(*view, x, y); }
  std::vector<std::uint32_t> Listed() const {
    std::vector<std::uint32_t> t;
    for (std::uint32_t i = 0; i < model.DrawListCount; ++i) t.push_back(model.DrawList[i].triangle);
    return t;
  }
};

// The badge ORed over a picture that is `fill` everywhere.
std::uint32_t WithBadge(const View3D& view, int x, int y, std::uint32_t fill) {
  const ViewBuffers& b = view.Buffers;
  if (y < kBadgeHeight && x >= b.Rect.Width - kBadgeWidth && b.Rect.Width >= kBadgeWidth)
    return fill | b.Frame.Pixels[b.RowOffsets[y] + SpriteArea::BadgeX(b.ScreenWidth) +
                                 (x - (b.Rect.Width - kBadgeWidth))];
  return fill;
}

// [SECTION] Frames and the draw list ---------------------------------------------------------

TEST(FrameTest, SquareFacingTheCameraGivesTheExpectedPicture) {
  PartSpec part;
  AddSquare(part, 0, 0, 0, 1);
  FrontScene s({part});
  s.view->ViewFlags = kViewSolid;
  s.Draw();
  ASSERT_EQ(s.model.DrawListCount, 2u);
  // Corners at x 90..110, y 40..60, both ends included; intensity 255 everywhere.
  int mismatches = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= 90 && x <= 110 && y >= 40 && y <= 60;
      const std::uint32_t expected = WithBadge(*s.view, x, y, inside ? 0xFFFFFFu : 0u);
      if (s.At(x, y) != expected) ++mismatches;
      if (inside) {
        ASSERT_FLOAT_EQ(Depth(*s.view, x, y), -100.0f);
      } else {
        ASSERT_FLOAT_EQ(Depth(*s.view, x, y), kFarDepth);
      }
    }
  EXPECT_EQ(mismatches, 0);
  // The badge really is there and ORed.
  EXPECT_NE(s.At(199 - 36, 12), 0u);
}

TEST(DrawListTest, CullsSortsAndMarksTwoSidedTriangles) {
  PartSpec part;
  auto tri = [&](float z, Vector3 normal, std::uint32_t flags, std::uint16_t marks = 0) {
    TriangleSpec t;
    t.a = {-1, 1, z}, t.b = {1, 1, z}, t.c = {1, -1, z};
    t.faceNormal = normal;
    t.flags = flags;
    t.marks = marks;
    part.triangles.push_back(t);
  };
  const Vector3 front{0, 0, -1}, back{0, 0, 1};
  tri(0, front, 0);                                 // 0 listed, key -100
  tri(-2, front, 0);                                // 1 listed, key -102
  tri(3, front, 0);                                 // 2 listed, key -97
  tri(1, back, 0);                                  // 3 turned away
  tri(1, back, kTriangleNoCull);                    // 4 two-sided from behind
  tri(2, front, kTriangleNoCull, kMarkBackFacing);  // 5 two-sided from the front
  tri(4, front, 0x008);                             // 6 window
  tri(5, front, 0x020);                             // 7 window
  tri(150, back, 0);                                // 8 faces the eye, but behind it
  FrontScene s({part});
  s.view->ViewFlags = kViewSolid;
  TransformScene(*s.view, s.model, s.light);
  EXPECT_EQ(s.Listed(), (std::vector<std::uint32_t>{1, 0, 4, 5, 2}));
  for (std::uint32_t i = 1; i < s.model.DrawListCount; ++i)
    EXPECT_LE(s.model.DrawList[i - 1].key, s.model.DrawList[i].key);
  EXPECT_FLOAT_EQ(s.model.DrawList[0].key, -102.0f);
  EXPECT_TRUE(s.model.Triangles[4].Marks & kMarkBackFacing);
  EXPECT_FALSE(s.model.Triangles[5].Marks & kMarkBackFacing);
  s.view->ViewFlags = kViewSolid | kViewWindows;
  TransformScene(*s.view, s.model, s.light);
  EXPECT_EQ(s.Listed(), (std::vector<std::uint32_t>{1, 0, 4, 5, 2, 6, 7}));
}

TEST(DrawListTest, HiddenPartsAndTheSurfacesModeOnlyCurrentPart) {
  PartSpec a, b, c;
  AddSquare(a, -5, 0, 0, 1);
  AddSquare(b, 0, 0, 0, 1);
  AddSquare(c, 5, 0, 0, 1);
  b.flags = 0;  // hidden
  FrontScene s({a, b, c});
  TransformScene(*s.view, s.model, s.light);
  EXPECT_EQ(s.model.DrawListCount, 4u);
  s.view->EditMode = kModeSurfaces;
  s.model.CurrentPart = 2;
  TransformScene(*s.view, s.model, s.light);
  std::vector<std::uint32_t> listed = s.Listed();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::uint32_t>{4, 5}));
  s.model.CurrentPart = 1;  // hidden: nothing
  TransformScene(*s.view, s.model, s.light);
  EXPECT_EQ(s.model.DrawListCount, 0u);
  s.model.CurrentPart = 7;  // no such part
  TransformScene(*s.view, s.model, s.light);
  EXPECT_EQ(s.model.DrawListCount, 0u);
}

TEST(DrawListTest, LargeListIsSortedLikeAComparisonSort) {
  CarModel model;
  Light light;
  RecordingMessages messages;
  ASSERT_TRUE(BuildGridCar(model, messages, 20000, 8));
  SetHalfSize(model);
  auto view = MakeView(320, 240);
  view->Cam.FocalFactor = ComputeFocalFactor(*view, view->Cam.FieldOfView);
  ResetView(*view, model);
  ResetLight(*view, light);
  for (int azimuth : {0, 300, 900}) {
    view->Cam.Azimuth = azimuth;
    view->Cam.Direction =
        DirectionFromAngles(view->Sine, view->Cam.Elevation, azimuth, view->Cam.Distance);
    TransformScene(*view, model, light);
    ASSERT_GT(model.DrawListCount, 1000u);
    std::vector<DrawEntry> sorted(model.DrawList.begin(),
                                  model.DrawList.begin() + model.DrawListCount);
    for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_LE(sorted[i - 1].key, sorted[i].key);
    std::set<std::uint32_t> unique;
    for (const DrawEntry& e : sorted) unique.insert(e.triangle);
    EXPECT_EQ(unique.size(), sorted.size());
  }
}

// [SECTION] The Surfaces mode ----------------------------------------------------------------

// Four squares in a row: plain, in the current group, selected, selected and in the group.
FrontScene SurfacesScene() {
  PartSpec part;
  const std::uint16_t group = 0x0018;
  AddSquare(part, -6, 0, 0, 1);
  AddSquare(part, -2, 0, 0, 1, 0, group);
  AddSquare(part, 2, 0, 0, 1, 0, 0, kMarkSelected);
  AddSquare(part, 6, 0, 0, 1, 0, group | kEdgePainted, kMarkSelected);
  FrontScene s({part});
  s.model.GroupCount[0] = 2;
  s.model.SmoothingGroups[0][1] = SmoothingGroupRow{group, 60};
  s.model.CurrentGroup[0] = 1;
  s.model.CurrentPart = 0;
  s.view->EditMode = kModeSurfaces;
  return s;
}

TEST(SurfacesFrameTest, MasksOfGroupAndSelection) {
  FrontScene s = SurfacesScene();
  s.view->ViewFlags = kViewSolid;
  s.Draw();
  // Centres at x = 40, 80, 120, 160 (y = 50).
  EXPECT_EQ(s.At(40, 50), 0xFFFFFFu);
  EXPECT_EQ(s.At(80, 50), 0xFFFF00u);
  EXPECT_EQ(s.At(120, 50), 0x00FFFFu);
  EXPECT_EQ(s.At(160, 50), 0x00FF00u);
  // A rectangle drag writes marks into the keys: 1.0 marks, 0.0 unmarks a selected one.
  s.model.DrawList[0].key = 1.0f;
  for (std::uint32_t i = 0; i < s.model.DrawListCount; ++i)
    if (s.model.DrawList[i].triangle == 4 || s.model.DrawList[i].triangle == 5)
      s.model.DrawList[i].key = 0.0f;
  RenderFrame(*s.view, s.model);
  EXPECT_EQ(s.At(120, 50), 0xFFFFFFu);
  const std::uint32_t first = s.model.DrawList[0].triangle;
  // The first-listed triangle now shows as marked (cyan, or green in the group).
  const int cx = 40 + 40 * static_cast<int>(first / 2);
  const std::uint32_t expected =
      (first == 2 || first == 3 || first == 6 || first == 7) ? 0x00FF00u : 0x00FFFFu;
  bool found = false;
  for (int y = 41; y < 60; ++y)
    for (int x = cx - 9; x <= cx + 9; ++x) found |= s.At(x, y) == expected;
  EXPECT_TRUE(found);
}

TEST(SurfacesFrameTest, ThreeWireWalksAndTheGreyWireOverSurfaces) {
  FrontScene s = SurfacesScene();
  s.view->ViewFlags = kViewWireframe;
  s.Draw();
  // The top edge of each square at y = 40.
  EXPECT_EQ(s.At(40, 40), 0xFFFFFFu);
  EXPECT_EQ(s.At(80, 40), 0xFFFF00u);
  EXPECT_EQ(s.At(120, 40), 0x00FFFFu);
  EXPECT_EQ(s.At(160, 40), 0x00FF00u);
  EXPECT_EQ(s.At(45, 50), 0u);  // no fill
  s.view->ViewFlags = kViewWireframe | kViewSolid;
  s.Draw();
  EXPECT_EQ(s.At(40, 40), 0x808080u);
  EXPECT_EQ(s.At(160, 40), 0x808080u);
  EXPECT_EQ(s.At(45, 50), 0xFFFFFFu);
}

TEST(SurfacesFrameTest, TexturesWinOverSolidAndTheRectangleIsDrawn) {
  FrontScene s = SurfacesScene();
  s.model.TextureLoaded = true;
  s.model.TexturePixels.assign(2 * kTexelsPerCopy, 0xFF402010u);
  s.view->ViewFlags = kViewSolid | kViewTextures;
  s.view->SurfaceTool = 1;
  s.view->Drag = DragRectangle{10, 70, 14, 74};
  s.Draw();
  EXPECT_EQ(s.At(40, 50), 0x3F1F0Fu);  // texel * 255 >> 8, drawn first in this mode
  EXPECT_EQ(s.At(10, 70), 0x00FFFFu);
  EXPECT_EQ(s.At(12, 74), 0x00FFFFu);
  EXPECT_EQ(s.At(14, 72), 0x00FFFFu);
  EXPECT_EQ(s.At(11, 70), 0u);  // dotted
  EXPECT_EQ(s.At(14, 74), 0x00FFFFu);
  s.view->SurfaceTool = 0;  // not a rectangle tool: no rectangle
  RenderFrame(*s.view, s.model);
  EXPECT_EQ(s.At(10, 70), 0u);
}

// [SECTION] Solid, textures and windows ------------------------------------------------------

TEST(FrameTest, SolidBeatsTexturesOutsideTheSurfacesMode) {
  PartSpec part;
  AddSquare(part, 0, 0, 0, 1);
  FrontScene s({part});
  s.model.TextureLoaded = true;
  s.model.TexturePixels.assign(2 * kTexelsPerCopy, 0xFF402010u);
  s.view->ViewFlags = kViewSolid | kViewTextures;
  s.Draw();
  EXPECT_EQ(s.At(100, 50), 0xFFFFFFu);
  s.view->ViewFlags = kViewTextures;
  s.Draw();
  EXPECT_EQ(s.At(100, 50), 0x3F1F0Fu);
  s.model.TextureLoaded = false;  // textures flag without a texture draws nothing
  s.Draw();
  EXPECT_EQ(s.At(100, 50), 0u);
}

TEST(FrameTest, WindowsHiddenSolidOrGlass) {
  PartSpec part;
  AddSquare(part, -4, 0, 0, 1);
  AddSquare(part, 4, 0, 0, 1, 0x008);
  FrontScene s({part});
  struct Case {
    std::uint32_t flags;
    std::uint32_t window;
  } cases[] = {{kViewSolid, 0u},
               {kViewSolid | kViewWindows, 0xFFFFFFu},
               {kViewSolid | kViewWindows | kViewWindowsTransparent, 0x4B6080u},
               {kViewWindows | kViewWindowsTransparent, 0u},  // needs solid or textures
               {kViewWireframe, 0u}};
  for (const Case& c : cases) {
    s.view->ViewFlags = c.flags;
    s.Draw();
    EXPECT_EQ(s.At(140, 50), c.window) << std::hex << c.flags;
  }
  // Wire alone: windows are not listed and get no lines.
  s.view->ViewFlags = kViewWireframe;
  s.Draw();
  EXPECT_EQ(s.At(60, 40), 0xFFFFFFu);
  EXPECT_EQ(s.At(140, 40), 0u);
  s.view->EditMode = kModeColors;
  s.Draw();
  EXPECT_EQ(s.At(60, 40), 0x808080u);
  s.view->EditMode = kModeDummies;
  s.Draw();
  EXPECT_EQ(s.At(60, 40), 0x808080u);
}

TEST(FrameTest, NoShownPartGivesTheBackgroundMarkersAndBadge) {
  PartSpec part;
  AddSquare(part, 0, 0, 0, 1);
  part.flags = 0;
  FrontScene s({part});
  s.view->EditMode = kModeParts;
  s.view->ItemMarker.Points = {Vector3{-0.5f, 0, 0}, Vector3{0.5f, 0, 0},  Vector3{0, -0.5f, 0},
                               Vector3{0, 0.5f, 0},  Vector3{0, 0, -0.5f}, Vector3{0, 0, 0.5f}};
  s.Draw();
  EXPECT_EQ(s.model.DrawListCount, 0u);
  EXPECT_EQ(s.At(97, 50), 0xFF0000u);   // X axis from 95 to 105
  EXPECT_EQ(s.At(100, 47), 0x00FF00u);  // Y axis
  int other = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool onCross = (y == 50 && x >= 95 && x <= 105) || (x == 100 && y >= 45 && y <= 55);
      if (!onCross && s.At(x, y) != WithBadge(*s.view, x, y, 0)) ++other;
    }
  EXPECT_EQ(other, 0);
}

TEST(FrameTest, TwoSidedTriangleSeenFromBehindIsDrawn) {
  PartSpec part;
  TriangleSpec t;
  // Counter-clockwise on the screen and facing away from the eye.
  t.a = {-1, 1, 0}, t.b = {1, -1, 0}, t.c = {1, 1, 0};
  t.faceNormal = {0, 0, 1};
  part.triangles.push_back(t);
  FrontScene s({part});
  s.view->ViewFlags = kViewSolid;
  s.Draw();
  EXPECT_EQ(s.At(105, 43), 0u);
  s.model.Triangles[0].Flags = kTriangleNoCull;
  s.Draw();
  EXPECT_EQ(s.At(105, 43), 0xFFFFFFu);
}

// [SECTION] Markers and the rubber band ------------------------------------------------------

TEST(FrameTest, DummiesModeIsDarkerAndShowsItsMarkers) {
  PartSpec part;
  AddSquare(part, 0, 0, 0, 1);
  FrontScene s({part});
  s.view->ViewFlags = kViewSolid;
  s.view->EditMode = kModeDummies;
  s.model.Header.DummyCount = 2;
  std::strcpy(s.model.Header.DummyNames[0].data(), "HWFL9");
  s.model.Header.DummyPositions[0] = Vector3{-6, 2, 1};
  std::strcpy(s.model.Header.DummyNames[1].data(), ":LICENSE");
  s.model.Header.DummyPositions[1] = Vector3{6, -2, 1};
  BuildDummyMarkers(*s.view, s.model, -1);
  s.light.IntensitiesValid = false;
  s.Draw();
  EXPECT_EQ(s.At(100, 50), 0xA0A0A0u);  // intensity 160
  EXPECT_EQ(s.At(40, 30), 0xFFFFFFu);   // the white star's centre
  // The plate outline: w = 0.2, h = 0.06 around (6, -2): x 158..162, y 69..70.
  EXPECT_EQ(s.At(160, 69), 0xFFFFFFu);
}

TEST(DummyMarkerTest, NamesGiveColoursAndShapes) {
  auto view = MakeView(100, 100);
  CarModel model;
  struct Case {
    const char* name;
    int segments;
    std::uint32_t colour;
  } cases[] = {{"HWFL0", 9, 0x000000},
               {"HWFL1", 9, 0xA4A4A4},
               {"HWFL9", 9, 0xFFFFFF},
               {"HBFL9", 9, 0x007FFF},
               {"HOFL9", 9, 0xFF7F00},
               {"HRFL9", 9, 0xFF0000},
               {"HRFL5", 9, 0xD10000},
               {"HRFL3", 9, 0xBB0000},
               {"HRFL6", 9, 0xDD0000},
               {"HRFL2", 9, 0xAF0000},
               {"HRFL4", 9, 0xC60000},
               {"HRFL7", 9, 0xE80000},
               {"HRFL8", 9, 0xF30000},
               {":SMOKE", 9, 0x808080},
               {":LICENSE", 4, 0xFFFFFF},
               {":LICENSE_EURO", 4, 0xFFFFFF},
               {":LICENSE_EURO_X", 4, 0xFFFFFF},
               {":LICMED", 4, 0xFFFFFF},
               {":LICLOW2", 4, 0xFFFFFF},
               {":LIC", 0, 0},
               {":HFLO", 0, 0},
               {" no name", 0, 0},
               {"", 0, 0},
               {"HWFLZ", 9, 0xFFFFFF}};
  for (const Case& c : cases) {
    model.Header.DummyCount = 1;
    model.Header.DummyNames[0].fill(0);
    std::strncpy(model.Header.DummyNames[0].data(), c.name, 63);
    model.Header.DummyPositions[0] = Vector3{1, 2, 3};
    view->DummyMarkers[0] = DummyMarker{};
    BuildDummyMarkers(*view, model, 0);
    const DummyMarker& m = view->DummyMarkers[0];
    EXPECT_EQ(m.SegmentCount, c.segments) << c.name;
    if (c.segments) {
      EXPECT_EQ(m.Color, c.colour) << c.name;
    }
  }
  // Plate sizes and the position offset.
  std::strcpy(model.Header.DummyNames[0].data(), ":LICENSE_EURO");
  BuildDummyMarkers(*view, model, 0);
  EXPECT_FLOAT_EQ(view->DummyMarkers[0].Points[0].x, 1 - 0.26f);
  EXPECT_FLOAT_EQ(view->DummyMarkers[0].Points[0].y, 2 + 0.05f);
  std::strcpy(model.Header.DummyNames[0].data(), ":LICMED");
  BuildDummyMarkers(*view, model, 0);
  EXPECT_FLOAT_EQ(view->DummyMarkers[0].Points[1].x, 1 + 0.20f);
  EXPECT_FLOAT_EQ(view->DummyMarkers[0].Points[3].y, 2 - 0.06f);
  // An unknown second character keeps the old colour.
  std::strcpy(model.Header.DummyNames[0].data(), "HRFL9");
  BuildDummyMarkers(*view, model, 0);
  std::strcpy(model.Header.DummyNames[0].data(), "HXFL1");
  BuildDummyMarkers(*view, model, 0);
  EXPECT_EQ(view->DummyMarkers[0].Color, 0xFF0000u);
  EXPECT_FLOAT_EQ(view->DummyMarkers[0].Points[0].x, 1 - 0.25f);
}

TEST(DragRectangleTest, DottedOutline) {
  auto view = MakeView(60, 40);
  struct Case {
    DragRectangle r;
    int pixels;
  } cases[] = {{{5, 5, 5, 5}, 1},
               {{5, 5, 0, 9}, 0},
               {{9, 9, 5, 5}, 8},
               {{5, 5, 10, 10}, 3 + 3 + 1 + 2},
               {{0, 0, 59, 39}, 30 + 30 + 18 + 19}};
  for (const Case& c : cases) {
    FillCanary(*view);
    Clear(*view);
    view->Drag = c.r;
    DrawDragRectangle(*view);
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) n += Pixel(*view, x, y) == 0x00FFFFu;
    EXPECT_EQ(n, c.pixels) << c.r.x0 << "," << c.r.y0 << "," << c.r.x1 << "," << c.r.y1;
    EXPECT_EQ(TouchedOutsideView(*view), 0);
  }
  view->Drag = DragRectangle{-100, -100, 500, 300};  // outside the view: clipped
  FillCanary(*view);
  DrawDragRectangle(*view);
  EXPECT_EQ(TouchedOutsideView(*view), 0);
}

TEST(FrameTest, LightMarkerInCameraLightMode) {
  PartSpec part;
  AddSquare(part, 0, 0, -20, 1);
  FrontScene s({part});
  s.model.Header.HalfSize = Vector3{1, 1, 1.5f};
  s.view->CameraSubMode = kSubModeTurnLight;
  s.light.Elevation = 0;
  s.light.Azimuth = 0;
  s.view->ViewFlags = 0;
  s.Draw();
  // Ring radius 1 * (0.5 + 1.5) = 2 units = 20 pixels. With the light level the first
  // ring lies in the Y-Z plane: seen from +Z it is a vertical line at x = 100; the second
  // ring, in the X-Z plane, a horizontal line at y = 50. Point 12 is (0, 0, -2): the
  // centre line from it to point 24 is a single point at the centre.
  int ring = 0;
  for (int y = 0; y < 100; ++y) ring += s.At(100, y) != 0;
  EXPECT_GE(ring, 39);
  EXPECT_EQ(s.At(100, 40), 0x7F7F00u);
  EXPECT_EQ(s.At(85, 50), 0x7F7F00u);
  s.view->CameraSubMode = kSubModeTurnCamera;
  s.Draw();
  EXPECT_EQ(s.At(100, 40), 0u);
}

// [SECTION] Every display mode ---------------------------------------------------------------

// Every mode and every combination of display flags on the sample car, from several
// cameras, in a view smaller than the buffer: nothing outside the view changes.
TEST(FrameTest, EveryDisplayModeStaysInsideTheView) {
  CarModel model;
  Light light;
  RecordingMessages messages;
  ASSERT_TRUE(BuildSampleCar(model, messages));
  SetHalfSize(model);
  model.TextureLoaded = true;
  model.TexturePixels.assign(2 * kTexelsPerCopy, 0xFF8090A0u);
  auto view = MakeView(150, 100, 40, 30);
  view->Cam.FocalFactor = ComputeFocalFactor(*view, view->Cam.FieldOfView);
  ResetView(*view, model);
  ResetLight(*view, light);
  BuildDummyMarkers(*view, model, -1);
  view->ItemMarker.Points = {Vector3{-50, 0, 0}, Vector3{50, 0, 0},  Vector3{0, -50, 0},
                             Vector3{0, 50, 0},  Vector3{0, 0, -50}, Vector3{0, 0, 50}};
  view->Drag = DragRectangle{-20, -20, 400, 300};
  view->SurfaceTool = 2;
  const std::uint32_t bits[] = {0x01, 0x02, 0x04, 0x08, 0x40, 0x80};
  struct Cam {
    int slot;
    float distance;
    int azimuth, elevation;
  } cams[] = {
      {0, 0.0f, 900, 1260}, {0, 0.6f, 100, 1400}, {0, 2.0f, 700, 30}, {3, 0, 0, 0}, {1, 0, 0, 0}};
  for (const Cam& c : cams) {
    if (c.slot != 0) {
      if (SwitchViewSlot(*view, c.slot)) ResetView(*view, model);
    } else {
      SwitchViewSlot(*view, 0);
      if (c.distance > 0.0f) view->Cam.Distance = c.distance;
      view->Cam.Azimuth = c.azimuth;
      view->Cam.Elevation = c.elevation;
      view->Cam.Direction =
          DirectionFromAngles(view->Sine, c.elevation, c.azimuth, view->Cam.Distance);
    }
    for (int mode = 0; mode <= 4; ++mode) {
      view->EditMode = mode;
      view->CameraSubMode = mode == 0 ? kSubModeTurnLight : kSubModeTurnCamera;
      light.IntensitiesValid = false;
      for (int combo = 0; combo < 64; ++combo) {
        std::uint32_t flags = 0;
        for (int b = 0; b < 6; ++b)
          if (combo & (1 << b)) flags |= bits[b];
        view->ViewFlags = flags;
        FillCanary(*view);
        TransformScene(*view, model, light);
        RenderFrame(*view, model);
        ASSERT_EQ(TouchedOutsideView(*view), 0)
            << "slot " << c.slot << " mode " << mode << " flags " << flags;
      }
    }
  }
}

}  // namespace
}  // namespace vornelle::testing
