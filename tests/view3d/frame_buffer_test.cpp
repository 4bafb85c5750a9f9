// View geometry, sprites, grey fill and the corner badge.
#include "view_fixture.h"

namespace vornelle::testing {
namespace {

TEST(ViewSizeTest, RectangleClipEdgesAndCentre) {
  ViewBuffers b;
  // The screen size has to be set first, since it limits the view.
  SetScreenSize(b, 1280, 1024);
  // The view is the given size less 192 columns and 48 rows: 992x648 gives 800x600. It is capped
  // by the screen less the same margins, so 5000x5000 gives 1280 - 192 = 1088 by 1024 - 48 = 976.
  // Small sizes go negative instead of stopping at zero. Centres are whole numbers: 801 / 2 gives
  // 400.
  struct Case {
    int cw, ch, w, h;
    float cx, cy;
  } cases[] = {{992, 648, 800, 600, 400.0f, 300.0f},    {993, 649, 801, 601, 400.0f, 300.0f},
               {5000, 5000, 1088, 976, 544.0f, 488.0f}, {192, 48, 0, 0, 0.0f, 0.0f},
               {100, 20, -92, -28, -46.0f, -14.0f},     {193, 49, 1, 1, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SetViewSize(b, c.cw, c.ch);
    EXPECT_EQ(b.Rect.Width, c.w) << c.cw;
    EXPECT_EQ(b.Rect.Height, c.h) << c.ch;
    EXPECT_EQ(b.Rect.CenterX, c.cx) << c.cw;
    EXPECT_EQ(b.Rect.CenterY, c.cy) << c.ch;
    // The last column is inclusive. For a width of 0 it is -1, left of ClipLeft, so the clip range
    // is empty.
    EXPECT_EQ(b.Rect.ClipRight, static_cast<float>(c.w - 1));
    EXPECT_EQ(b.Rect.ClipBottom, static_cast<float>(c.h - 1));
    EXPECT_EQ(b.Rect.ClipLeft, 0.0f);
  }
  // Row offsets for every screen row, taller than 1200 when the screen is.
  SetScreenSize(b, 2000, 1600);
  ASSERT_EQ(b.RowOffsets.size(), 1600u);
  EXPECT_EQ(b.RowOffsets[1599], 1599 * 2000);
}

TEST(ViewBuffersTest, CreationAndRefusedSizes) {
  RecordingMessages messages;
  ViewBuffers b;
  SetScreenSize(b, 300, 200);
  ASSERT_TRUE(CreateViewBuffers(b, messages));
  // One entry per screen pixel: 300 * 200 = 60000.
  EXPECT_EQ(b.Frame.Pixels.size(), 60000u);
  EXPECT_EQ(b.Depth.Depths.size(), 60000u);
  EXPECT_TRUE(messages.shown.empty());
  ViewBuffers bad;
  SetScreenSize(bad, 0, 200);
  EXPECT_FALSE(CreateViewBuffers(bad, messages));
  EXPECT_TRUE(bad.Frame.Pixels.empty());
  // The recorder is shared with the successful creation, which showed nothing, so this one message
  // belongs to the refusal.
  EXPECT_EQ(messages.shown.size(), 1u);
}

// The buffers are made without writing to them: the pixels are zero and the depths of the
// view's rows far, as if every depth had been set at the making. A line drawn before any
// clear, and after the view has grown into rows it never had, draws what it drew on buffers
// whose every depth was set far at once.
TEST(ViewBuffersTest, DepthsTheViewCanReadAreFarBeforeAnythingIsCleared) {
  auto lazy = MakeView(120, 40, 64, 60);
  auto eager = MakeView(120, 40, 64, 60);
  std::fill(eager->Buffers.Depth.Depths.begin(), eager->Buffers.Depth.Depths.end(), kFarDepth);
  for (const auto& view : {&lazy, &eager}) {
    EXPECT_TRUE(std::all_of((*view)->Buffers.Frame.Pixels.begin(),
                            (*view)->Buffers.Frame.Pixels.end(),
                            [](std::uint32_t p) { return p == 0; }));
    // A line at the far depth itself: it shows only where the stored depth is far.
    DrawLine3D(**view, -5.0f, 3.0f, kFarDepth, 130.0f, 37.0f, kFarDepth, 0x00FF00);
    // The view grows by 50 rows; a line crosses them before any frame clears them.
    SetViewSize((*view)->Buffers, 120 + kViewLeft, 90 + kViewTop);
    DrawLine3D(**view, 2.0f, 85.0f, kFarDepth, 118.0f, 1.0f, kFarDepth, 0x0000FF);
  }
  int lit = 0;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      ASSERT_EQ(Pixel(*lazy, x, y), Pixel(*eager, x, y)) << x << "," << y;
      ASSERT_EQ(Depth(*lazy, x, y), kFarDepth) << x << "," << y;
      lit += Pixel(*lazy, x, y) != 0;
    }
  EXPECT_GT(lit, 150);
}

TEST(SpriteTest, BadgeAndHighlightedIcons) {
  auto view = MakeView(400, 300);
  ViewBuffers& b = view->Buffers;
  PrepareSprites(b);
  const int W = b.ScreenWidth;
  const std::uint8_t* handles = HandleImageGreys();
  const std::uint8_t* icons = PartIconImageGreys();
  // Pan and orbit handles are white on black, so both have bright and black pixels.
  int bright = 0, black = 0;
  // Two images of 24 * 24 = 576 greys each, stored one after the other.
  for (int i = 0; i < 1152; ++i) {
    bright += handles[i] > 200;
    black += handles[i] == 0;
  }
  EXPECT_GT(bright, 40);
  EXPECT_GT(black, 400);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 48; ++x) {
      // x / 24 selects the image. For x = 30, y = 2 the index is 576 + 48 + 6 = 630.
      const std::uint32_t v = handles[(x / 24) * 576 + y * 24 + x % 24];
      ASSERT_EQ(b.Frame.Pixels[b.RowOffsets[y] + W - 48 + x], v << 16 | v << 8 | v);
    }
  // The icons lie below the handles, from screen row 24 on, and run leftwards from the right edge:
  // plain 0 and 1 at W - 16 and W - 32, highlighted 0 and 1 at W - 48 and W - 64.
  for (int image = 0; image < 2; ++image)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const std::uint32_t v = icons[image * 256 + y * 16 + x];
        const std::uint32_t plain = b.Frame.Pixels[b.RowOffsets[24 + y] + W - 16 * (1 + image) + x];
        const std::uint32_t lit = b.Frame.Pixels[b.RowOffsets[24 + y] + W - 16 * (3 + image) + x];
        ASSERT_EQ(plain, v << 16 | v << 8 | v);
        // Highlighting inverts the grey and lifts blue into 128..255. A grey of 160 becomes red
        // and green 95, blue 47 + 128 = 175.
        ASSERT_EQ(lit, (255 - v) << 16 | (255 - v) << 8 | (((255 - v) >> 1) + 128));
      }
  // The two icons differ (outline and filled) and have a light ground.
  EXPECT_NE(std::vector<std::uint8_t>(icons, icons + 256),
            std::vector<std::uint8_t>(icons + 256, icons + 512));
  EXPECT_GT(icons[0], 0xA0);
}

TEST(BadgeTest, NeedsFortyEightColumnsAndIsOred) {
  // 47 and 48 lie on either side of the smallest width that gets a badge.
  for (int width : {47, 48, 49, 300}) {
    auto view = MakeView(width, 60);
    PrepareSprites(view->Buffers);
    // The columns repeat 0, 0x010203 and 0x020406. On a ground that is not all black, an
    // overwriting copy would give other pixels than an OR.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < width; ++x) SetPixel(*view, x, y, 0x00010203u * (x % 3));
    StampCornerBadge(view->Buffers);
    const ViewBuffers& b = view->Buffers;
    int changed = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint32_t expected = 0x00010203u * (x % 3);
        // The badge is right-aligned: view column width - 48 takes the first column of the handle
        // images kept at the right end of the screen's top rows.
        if (width >= 48 && y < 24 && x >= width - 48)
          expected |= b.Frame.Pixels[b.RowOffsets[y] + b.ScreenWidth - 48 + (x - (width - 48))];
        ASSERT_EQ(Pixel(*view, x, y), expected) << width << " " << x << "," << y;
        changed += Pixel(*view, x, y) != 0x00010203u * (x % 3);
      }
    if (width < 48) {
      EXPECT_EQ(changed, 0);
    } else {
      EXPECT_GT(changed, 40);
    }
  }
}

TEST(BadgeTest, ALowViewGetsOnlyTheRowsItHas) {
  auto view = MakeView(100, 10);
  FillCanary(*view);
  PrepareSprites(view->Buffers);
  Clear(*view);
  const auto before = view->Buffers.Frame.Pixels;
  StampCornerBadge(view->Buffers);
  const ViewBuffers& b = view->Buffers;
  int outside = 0, inside = 0;
  for (int y = 0; y < b.ScreenHeight; ++y)
    for (int x = 0; x < b.ScreenWidth; ++x) {
      const int at = b.RowOffsets[y] + x;
      if (b.Frame.Pixels[at] == before[at]) continue;
      if (x < 100 && y < 10)
        ++inside;
      else
        ++outside;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 0);
}

TEST(GreyTest, FillsExactlyTheView) {
  auto view = MakeView(70, 50);
  FillCanary(*view);
  FillViewGrey(view->Buffers);
  // The canary shows that nothing beyond the 70x50 view was written; the loop below shows that no
  // pixel within it was missed.
  EXPECT_EQ(TouchedOutsideView(*view), 0);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 70; ++x) ASSERT_EQ(Pixel(*view, x, y), kGreyViewColor);
  EXPECT_EQ(Depth(*view, 3, 3), kFarDepth);  // depth untouched
}

}  // namespace
}  // namespace vornelle::testing
