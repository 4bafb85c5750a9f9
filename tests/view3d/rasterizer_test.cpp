// Pixel rules of the triangle and line rasterizer.
#include <cmath>
#include <limits>

#include "view_fixture.h"

namespace vornelle::testing {
namespace {

int CountNot(const View3D& view, std::uint32_t value) {
  int n = 0;
  for (int y = 0; y < view.Buffers.Rect.Height; ++y)
    for (int x = 0; x < view.Buffers.Rect.Width; ++x)
      if (Pixel(view, x, y) != value) ++n;
  return n;
}

TEST(GlassTintTest, TableFollowsTheRoundingRules) {
  GlassTint t;
  FillGlassTint(t);
  struct Case {
    int i, r, g, b;
  } cases[] = {{0, 75, 96, 128},     {1, 76, 97, 128},     {150, 150, 171, 203},
               {151, 150, 172, 203}, {192, 171, 192, 224}, {193, 171, 192, 224},
               {255, 202, 223, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(t[c.i][0], c.r) << c.i;
    EXPECT_EQ(t[c.i][1], c.g) << c.i;
    EXPECT_EQ(t[c.i][2], c.b) << c.i;
  }
}

TEST(RasterizerTest, ClockwiseTriangleFillsAndCounterClockwiseDrawsNothing) {
  auto view = MakeView(64, 48);
  ScreenModel m(3, 2);
  m.SetVertex(0, 10, 10, -5, 200);
  m.SetVertex(1, 30, 10, -5, 200);
  m.SetVertex(2, 30, 30, -5, 200);
  Clear(*view);
  DrawTriangleShaded(*view, m.model, m.Tri(0, 0, 2, 1), 0xFFFFFF);  // counter-clockwise
  // Only the row where its start and end meet exactly gets a pixel.
  EXPECT_EQ(CountNot(*view, 0), 1);
  EXPECT_EQ(Pixel(*view, 30, 30), 0xC8C8C8u);
  DrawTriangleShaded(*view, m.model, m.Tri(1, 0, 1, 2), 0xFFFFFF);  // clockwise
  // Rows 10..30; row y spans from the diagonal (x = y) to x = 30.
  int expected = 0;
  for (int y = 10; y <= 30; ++y) expected += 30 - y + 1;
  EXPECT_EQ(CountNot(*view, 0), expected);
  EXPECT_EQ(Pixel(*view, 20, 15), 0xC8C8C8u);
  EXPECT_EQ(Pixel(*view, 15, 20), 0u);
  EXPECT_FLOAT_EQ(Depth(*view, 29, 11), -5.0f);
}

TEST(RasterizerTest, InterpolatesIntensityAlongTheSpanAndAppliesTheMask) {
  auto view = MakeView(64, 48);
  ScreenModel m(3, 1);
  // A right triangle whose top row runs from intensity 0 at x = 0 to 200 at x = 20.
  m.SetVertex(0, 0, 0, -5, 0);
  m.SetVertex(1, 20, 0, -5, 200);
  m.SetVertex(2, 20, 20, -5, 200);
  Clear(*view);
  DrawTriangleShaded(*view, m.model, m.Tri(0, 0, 1, 2), 0xFFFF00);
  // Row 10 starts at x = 10 (intensity 100 on the edge from corner 2 to corner 0) and ends
  // at x = 20 with 200: pixel x gets 100 + 10 * (x - 10).
  for (int x = 10; x <= 20; ++x) {
    const std::uint32_t n = 100 + 10 * (x - 10);
    EXPECT_EQ(Pixel(*view, x, 10), (n << 16 | n << 8)) << x;  // yellow mask drops blue
  }
}

TEST(RasterizerTest, OnePixelSpanDrawsItsStartValues) {
  auto view = MakeView(32, 32);
  Clear(*view);
  // Row 5 of the shaded table: start and end at x = 7 with different end values.
  float* e = view->Edges.Shaded.data() + 5 * kShadedRowFloats;
  e[0] = 7.0f, e[1] = 40.0f, e[2] = -3.0f;
  e += kShadedEndOffset;
  e[0] = 7.0f, e[1] = 250.0f, e[2] = -1.0f;
  FillSpansShaded(*view, 5, 5, 0xFFFFFF);
  EXPECT_EQ(Pixel(*view, 7, 5), 0x282828u);
  EXPECT_FLOAT_EQ(Depth(*view, 7, 5), -3.0f);
  EXPECT_EQ(CountNot(*view, 0), 1);
}

TEST(RasterizerTest, EqualDepthKeepsTheFirstFillButLetsALinePass) {
  auto view = MakeView(40, 40);
  ScreenModel m(3, 2);
  m.SetVertex(0, 5, 5, -7, 100);
  m.SetVertex(1, 30, 5, -7, 100);
  m.SetVertex(2, 30, 30, -7, 100);
  Clear(*view);
  DrawTriangleShaded(*view, m.model, m.Tri(0, 0, 1, 2), 0xFFFFFF);
  m.model.VertexIntensity[0] = m.model.VertexIntensity[1] = m.model.VertexIntensity[2] = 250;
  DrawTriangleShaded(*view, m.model, m.model.Triangles[0], 0xFFFFFF);
  EXPECT_EQ(Pixel(*view, 25, 10), 0x646464u);  // the first fill stays
  DrawLine3D(*view, 10, 8, -7.0f, 28, 8, -7.0f, 0xFF00FF);
  EXPECT_EQ(Pixel(*view, 20, 8), 0xFF00FFu);  // a line at the same depth passes
  DrawLine3D(*view, 10, 9, -7.5f, 28, 9, -7.5f, 0x00FF00);
  EXPECT_EQ(Pixel(*view, 20, 9), 0x646464u);  // a line behind does not
}

TEST(RasterizerTest, TriangleOutsideTheViewDrawsNothing) {
  auto view = MakeView(50, 40);
  struct Case {
    float x0, y0, x1, y1, x2, y2;
  } cases[] = {
      {5, -30, 40, -30, 40, -2},  // above
      {5, 41, 40, 41, 40, 70},    // below
      {-40, 5, -2, 5, -2, 30},    // left
      {50, 5, 90, 5, 90, 30},     // right, starting on the first column past the view
      {60, 5, 90, 5, 90, 30},     // right
  };
  for (const Case& c : cases) {
    ScreenModel m(3, 1);
    m.SetVertex(0, c.x0, c.y0, -5, 100);
    m.SetVertex(1, c.x1, c.y1, -5, 100);
    m.SetVertex(2, c.x2, c.y2, -5, 100);
    FillCanary(*view);
    Clear(*view);
    DrawTriangleShaded(*view, m.model, m.Tri(0, 0, 1, 2), 0xFFFFFF);
    EXPECT_EQ(CountNot(*view, 0), 0) << c.x0 << "," << c.y0;
    EXPECT_EQ(TouchedOutsideView(*view), 0);
  }
}

TEST(RasterizerTest, ClipsToTheViewEdges) {
  auto view = MakeView(40, 30);
  ScreenModel m(3, 1);
  m.SetVertex(0, -20, -20, -5, 100);
  m.SetVertex(1, 100, -20, -5, 100);
  m.SetVertex(2, 100, 100, -5, 100);
  FillCanary(*view);
  Clear(*view);
  DrawTriangleShaded(*view, m.model, m.Tri(0, 0, 1, 2), 0xFFFFFF);
  EXPECT_EQ(TouchedOutsideView(*view), 0);
  EXPECT_EQ(Pixel(*view, 39, 0), 0x646464u);
  EXPECT_EQ(Pixel(*view, 39, 29), 0x646464u);
  EXPECT_EQ(Pixel(*view, 5, 29), 0u);  // left of the diagonal x = y
  EXPECT_EQ(Pixel(*view, 29, 29), 0x646464u);
}

TEST(RasterizerTest, VerticesBehindTheEyeOrBrokenNeverWriteOutsideTheView) {
  const float big = 10000000.0f, inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, z, i;
  } cases[] = {{big, -big, -1, 100}, {-big, big, -1, 100},  {big, big, -1, 100},
               {inf, 10, -1, 100},   {-inf, -inf, -1, 100}, {nan, 10, -1, 100},
               {10, nan, -1, 100},   {10, 10, nan, nan},    {3.0e38f, -3.0e38f, -1, 1e30f}};
  for (const Case& c : cases) {
    auto view = MakeView(60, 40);
    ScreenModel m(3, 2);
    m.SetVertex(0, 20, 10, -5, 100);
    m.SetVertex(1, 40, 20, -5, 100);
    m.SetVertex(2, c.x, c.y, c.z, c.i);
    m.model.TextureLoaded = true;
    m.model.TexturePixels.assign(2 * kTexelsPerCopy, 0xFF808080u);
    for (int order = 0; order < 2; ++order) {
      FillCanary(*view);
      Clear(*view);
      Triangle& t = order ? m.Tri(0, 0, 2, 1) : m.Tri(0, 0, 1, 2);
      t.U = {0.0f, 1.0f, c.x};
      t.V = {0.0f, 0.5f, c.y};
      DrawTriangleShaded(*view, m.model, t, 0xFFFFFF);
      DrawTriangleGlass(*view, m.model, t, 0xFFFFFF);
      DrawTriangleTextured(*view, m.model, t, 0xFFFFFF);
      DrawTriangleEdges(*view, m.model, t, 0xFFFFFF);
      EXPECT_EQ(TouchedOutsideView(*view), 0) << c.x << "," << c.y << " order " << order;
    }
  }
}

TEST(RasterizerTest, CornerIndicesOutsideTheModelDrawNothing) {
  auto view = MakeView(40, 40);
  ScreenModel m(3, 1);
  m.SetVertex(0, 5, 5, -5, 100);
  m.SetVertex(1, 30, 5, -5, 100);
  m.SetVertex(2, 30, 30, -5, 100);
  Clear(*view);
  Triangle& t = m.Tri(0, 0, 1, 2);
  t.Corners[2] = 3;  // one past the three slots
  DrawTriangleShaded(*view, m.model, t, 0xFFFFFF);
  DrawTriangleEdges(*view, m.model, t, 0xFFFFFF);
  t.Corners[2] = 2;
  t.VertexBase = 0xFFFFFFF0u;
  DrawTriangleShaded(*view, m.model, t, 0xFFFFFF);
  EXPECT_EQ(CountNot(*view, 0), 0);
}

TEST(RasterizerTest, BackFacingTwoSidedTriangleIsDrawnWithCornersSwapped) {
  auto view = MakeView(40, 40);
  ScreenModel m(3, 1);
  m.SetVertex(0, 5, 5, -5, 100);
  m.SetVertex(1, 30, 30, -5, 100);
  m.SetVertex(2, 30, 5, -5, 100);
  Triangle& t = m.Tri(0, 0, 1, 2);  // counter-clockwise on the screen
  Clear(*view);
  t.Marks = kMarkBackFacing;  // not two-sided: drawn as it is, counter-clockwise
  DrawTriangleShaded(*view, m.model, t, 0xFFFFFF);
  EXPECT_EQ(Pixel(*view, 25, 10), 0u);
  EXPECT_LE(CountNot(*view, 0), 1);
  t.Flags = kTriangleNoCull;
  DrawTriangleShaded(*view, m.model, t, 0xFFFFFF);
  EXPECT_EQ(Pixel(*view, 25, 10), 0x646464u);
}

TEST(RasterizerTest, GlassTintsWhatLiesBehind) {
  auto view = MakeView(40, 40);
  ScreenModel m(3, 1);
  m.SetVertex(0, 5, 5, -5, 255);
  m.SetVertex(1, 30, 5, -5, 255);
  m.SetVertex(2, 30, 30, -5, 255);
  Clear(*view);
  SetPixel(*view, 25, 10, 0xFFFFFF);
  SetPixel(*view, 26, 10, 0x804020);
  DrawTriangleGlass(*view, m.model, m.Tri(0, 0, 1, 2), 0xFFFFFF);
  EXPECT_EQ(Pixel(*view, 20, 8), 0x4B6080u);   // black behind: (75, 96, 128)
  EXPECT_EQ(Pixel(*view, 25, 10), 0xCADFFFu);  // white behind at full intensity
  // 0x80 * 255 >> 8 = 127, 0x40 -> 63, 0x20 -> 31.
  GlassTint tint;
  FillGlassTint(tint);
  EXPECT_EQ(Pixel(*view, 26, 10),
            static_cast<std::uint32_t>(tint[127][0] << 16 | tint[63][1] << 8 | tint[31][2]));
  EXPECT_FLOAT_EQ(Depth(*view, 20, 8), -5.0f);
  // Over black the result does not depend on the intensity.
  m.model.VertexIntensity[0] = m.model.VertexIntensity[1] = m.model.VertexIntensity[2] = 17;
  Clear(*view);
  DrawTriangleGlass(*view, m.model, m.model.Triangles[0], 0xFFFFFF);
  EXPECT_EQ(Pixel(*view, 20, 8), 0x4B6080u);
  EXPECT_EQ(Pixel(*view, 22, 12), 0x4B6080u);
}

TEST(RasterizerTest, TexturedTexelsAreScaledAndHolesLeaveColourAndDepth) {
  auto view = MakeView(64, 64);
  ScreenModel m(3, 1);
  m.model.TextureLoaded = true;
  m.model.TexturePixels.assign(2 * kTexelsPerCopy, 0xFF204080u);
  // Texel rows 0..255 are holes in the left half of the texture.
  for (int v = 0; v < 512; ++v)
    for (int u = 0; u < 256; ++u) m.model.TexturePixels[v * 512 + u] = 0x00FFFFFFu;
  m.SetVertex(0, 0, 0, -5, 128);
  m.SetVertex(1, 60, 0, -5, 128);
  m.SetVertex(2, 60, 60, -5, 128);
  Triangle& t = m.Tri(0, 0, 1, 2);
  t.U = {0.0f, 1.0f, 1.0f};
  t.V = {0.0f, 0.0f, 1.0f};
  Clear(*view);
  SetPixel(*view, 5, 2, 0x123456);
  DrawTriangleTextured(*view, m.model, t, 0xFFFFFF);
  EXPECT_EQ(Pixel(*view, 5, 2), 0x123456u);  // u = 5 * 511 / 60 < 256: a hole
  EXPECT_FLOAT_EQ(Depth(*view, 5, 2), kFarDepth);
  // texel 0x204080 at V = 128: (0x20*128 >> 8, 0x40*128 >> 8, 0x80*128 >> 8).
  EXPECT_EQ(Pixel(*view, 50, 10), 0x102040u);
  EXPECT_FLOAT_EQ(Depth(*view, 50, 10), -5.0f);
  Clear(*view);
  DrawTriangleTextured(*view, m.model, t, 0x00FF00);
  EXPECT_EQ(Pixel(*view, 50, 10), 0x002000u);
}

TEST(RasterizerTest, TextureCoordinatesOutsideTheImageWrap) {
  auto view = MakeView(32, 32);
  ScreenModel m(3, 1);
  m.model.TextureLoaded = true;
  m.model.TexturePixels.assign(2 * kTexelsPerCopy, 0xFF000000u);
  // Texels u 1..3, v 2..4 are white, so a coordinate that rounds to a neighbour of
  // (2, 3) still lands on white; everything else is black.
  for (int v = 2; v <= 4; ++v)
    for (int u = 1; u <= 3; ++u) m.model.TexturePixels[v * 512 + u] = 0xFFFFFFFFu;
  // A one-pixel triangle span at (10, 10) whose texture coordinates point at 514 + 512k.
  for (float base : {514.0f, 1026.0f, -510.0f}) {
    m.SetVertex(0, 10, 10, -5, 255);
    m.SetVertex(1, 11, 10, -5, 255);
    m.SetVertex(2, 11, 11, -5, 255);
    Triangle& t = m.Tri(0, 0, 1, 2);
    const float u = base / 511.0f, v = (base + 1.0f) / 511.0f;
    t.U = {u, u, u};
    t.V = {v, v, v};
    Clear(*view);
    DrawTriangleTextured(*view, m.model, t, 0xFFFFFF);
    // 255 * 255 >> 8 = 254 in every channel of a white texel.
    EXPECT_EQ(Pixel(*view, 10, 10), 0xFEFEFEu) << base;
  }
}

TEST(LineTest, MostlyHorizontalAndVerticalLinesAndTheirClipping) {
  auto view = MakeView(40, 30);
  FillCanary(*view);
  Clear(*view);
  DrawLine3D(*view, 30, 10, -2, 5, 12, -2, 0xFFFFFF);  // right to left, dy/dx = -2/25
  EXPECT_EQ(Pixel(*view, 5, 12), 0xFFFFFFu);           // drawn from its left end
  EXPECT_EQ(CountNot(*view, 0), 26);                   // one pixel per column 5..30
  Clear(*view);
  DrawLine3D(*view, 7, -100, -2, 7, 100, -2, 0xFF0000);  // vertical through the whole view
  EXPECT_EQ(CountNot(*view, 0), 30);
  DrawLine3D(*view, -100, 3, -2, 500, 3, -2, 0x00FF00);
  EXPECT_EQ(CountNot(*view, 0), 30 + 39);
  DrawLine3D(*view, 5, 5, -2, 5, 5, -2, 0x0000FF);  // a point: dy = 0 draws nothing
  EXPECT_EQ(Pixel(*view, 5, 5), 0u);
  DrawLine3D(*view, 0, 0, -400, 39, 29, -400, 0x0000FF);  // behind the cleared depth
  EXPECT_EQ(Pixel(*view, 20, 15), 0u);
  DrawLine3D(*view, 0, 0, -320, 29, 29, -320, 0x0000FF);  // exactly at -320 passes
  EXPECT_EQ(Pixel(*view, 20, 20), 0x0000FFu);
  EXPECT_EQ(TouchedOutsideView(*view), 0);
}

TEST(ViewSizeTest, TinyViewsDrawNothing) {
  for (int w : {-50, 0, 1}) {
    for (int h : {-10, 0, 1}) {
      auto view = std::make_unique<View3D>();
      InitView3D(*view, 400, 300);
      RecordingMessages messages;
      ASSERT_TRUE(CreateView3DBuffers(*view, messages));
      SetViewSize(view->Buffers, kViewLeft + w, kViewTop + h);
      FillCanary(*view);
      ScreenModel m(3, 1);
      m.SetVertex(0, -5, -5, -5, 100);
      m.SetVertex(1, 30, -5, -5, 100);
      m.SetVertex(2, 30, 30, -5, 100);
      Triangle& t = m.Tri(0, 0, 1, 2);
      DrawTriangleShaded(*view, m.model, t, 0xFFFFFF);
      DrawLine3D(*view, -5, 0, -1, 30, 0, -1, 0xFFFFFF);
      FillViewGrey(view->Buffers);
      if (w <= 0 || h <= 0) {
        ClearView(*view);
        StampCornerBadge(view->Buffers);
        DrawAboutImage(*view, 1);
        EXPECT_EQ(TouchedOutsideView(*view), 0) << w << "x" << h;
        int changed = 0;
        for (std::uint32_t p : view->Buffers.Frame.Pixels) changed += p != kCanary;
        EXPECT_EQ(changed, 0) << w << "x" << h;
      } else {
        EXPECT_EQ(TouchedOutsideView(*view), 0);
        EXPECT_EQ(Pixel(*view, 0, 0), kGreyViewColor);
      }
    }
  }
}

}  // namespace
}  // namespace vornelle::testing
