// The view's pixel and depth buffers, their row addressing, the view rectangle inside them
// and the spare columns that hold small prepared images.
//
// [SECTION] Records
// [SECTION] Operations
//
// The buffers are as large as the screen (handed in once at start-up), so following the
// window size never reallocates; only ViewRect changes. A pixel is 0x00RRGGBB; the depth of
// a pixel is the camera-space z of what was drawn there last (negative in front of the eye,
// larger is nearer). Nothing here knows the window system: the window copies the view's
// width x height pixels from the buffer origin to its client position (192, 48).
#pragma once

#include <cstdint>
#include <vector>

#include "model/car_model.h"
#include "platform/platform.h"

namespace vornelle {

// [SECTION] Records --------------------------------------------------------------------------

constexpr int kViewLeft = 192;        // client x of the view; the panel lies left of it
constexpr int kViewTop = 48;          // client y of the view; the toolbar lies above it
constexpr float kFarDepth = -320.0f;  // depth every frame starts from
constexpr std::uint32_t kBackgroundColor = 0x00000000;
constexpr std::uint32_t kGreyViewColor = 0x00C0C0C0;
constexpr int kBadgeWidth = 48;  // the corner badge: two 24 x 24 images side by side
constexpr int kBadgeHeight = 24;
constexpr int kPartIconSize = 16;

// The pixel buffer: Width (= RowPitch) x Height words, rows top to bottom. Its memory comes
// zeroed from the system and nothing is written at its making, so the rows the view never
// reaches are never touched.
struct FrameBuffer {
  int Width = 0;   // screen width, also the row pitch in pixels
  int Height = 0;  // screen height
  ModelArray<std::uint32_t> Pixels;
};

// One float per frame-buffer pixel, addressed with the same RowOffsets. Every depth the
// drawing can read (the rows of the view) is kFarDepth until something is drawn there; the
// rows are set as the view first reaches them (SetViewSize, WholeView), not all at once.
struct DepthBuffer {
  ModelArray<float> Depths;
  int FarRows = 0;  // rows from the top whose depths have been set
};

// The view inside the buffers. Width or height may be zero or negative for a tiny client
// area; then nothing is drawn, cleared or stamped and the clip edges reject every span.
struct ViewRect {
  int X = 0, Y = 0;           // always 0, 0: the view starts at the buffer's first pixel
  int Width = 0, Height = 0;  // min(client, screen) - 192 and - 48
  float ClipLeft = 0.0f, ClipTop = 0.0f;
  float ClipRight = -1.0f, ClipBottom = -1.0f;  // Width - 1, Height - 1
  float CenterX = 0.0f, CenterY = 0.0f;         // ViewCenter: (Width >> 1, Height >> 1)
};

// Everything the whole-view operations and the rasterizer address.
struct ViewBuffers {
  int ScreenWidth = 0, ScreenHeight = 0;
  FrameBuffer Frame;
  DepthBuffer Depth;
  std::vector<std::int32_t> RowOffsets;  // entry y = y * ScreenWidth; as tall as the screen
  ViewRect Rect;
  std::uint32_t BackgroundColor = kBackgroundColor;  // 0x00RRGGBB behind the car
};

// The three backgrounds View > Background offers: black, grey, white (index 0..2).
constexpr std::uint32_t kBackgroundColors[3] = {0x00000000, 0x00808080, 0x00FFFFFF};

// The sprite area lies in the buffer's rightmost columns, which the view never reaches
// (it is always at least 192 columns narrower). Places, with W the screen width:
//   (W-48, 0) 48x24 corner badge (pan handle image, then orbit handle image)
//   (W-16, 24) shown part icon, (W-32, 24) hidden part icon,
//   (W-48, 24) shown part icon highlighted, (W-64, 24) hidden part icon highlighted.
struct SpriteArea {
  static int BadgeX(int screenWidth) { return screenWidth - 48; }
  static constexpr int BadgeY = 0;
  // index 0 shown, 1 hidden; highlighted copies at the two places further left.
  static int PartIconX(int screenWidth, int index, bool highlighted) {
    return screenWidth - 16 * (1 + index + (highlighted ? 2 : 0));
  }
  static constexpr int PartIconY = 24;
};

// Grey-level sources of the sprites (one byte per pixel, rows top to bottom): the pan and
// the orbit handle (24 x 24 each, 1152 bytes), then the two part icons (16 x 16, 512 bytes).
const std::uint8_t* HandleImageGreys();    // 2 * 576 bytes
const std::uint8_t* PartIconImageGreys();  // 2 * 256 bytes

// [SECTION] Operations -----------------------------------------------------------------------

// Records the screen size and fills RowOffsets (one entry per screen row). No pixels yet.
void SetScreenSize(ViewBuffers& buffers, int screenWidth, int screenHeight);

// Allocates the frame buffer (screen size, zero) and the depth buffer. A screen size that
// is not positive or whose pixel count does not fit in memory fails: the depth-buffer case
// shows "Out of memory! (z-buffer)". Returns false on failure and leaves the buffers empty.
bool CreateViewBuffers(ViewBuffers& buffers, Messages& messages);

// Recomputes ViewRect, its clip edges and ViewCenter from the client size; always succeeds.
// A client area larger than the screen counts as the screen size.
void SetViewSize(ViewBuffers& buffers, int clientWidth, int clientHeight);
// Sets the depths of the rows above `rows` (at most the screen's) that have never been set to
// kFarDepth, as if the buffer had been made with every depth far.
void SetDepthRows(ViewBuffers& buffers, int rows);

// Writes the sprite images into the sprite area; needs the buffers and a screen at least 64
// pixels wide and 40 high (otherwise it writes nothing).
void PrepareSprites(ViewBuffers& buffers);

// Every view pixel becomes 0xC0C0C0; depth untouched. Nothing for an empty view.
void FillViewGrey(ViewBuffers& buffers);

// ORs the 48 x 24 corner badge into the view's top-right corner when the view is at least
// 48 wide (and at least 24 high; a lower view gets the rows it has). Never writes outside.
void StampCornerBadge(ViewBuffers& buffers);
// The same for the badge's rows among first..last only.
void StampCornerBadgeRows(ViewBuffers& buffers, int first, int last);

// True when the buffers exist and the view has at least one pixel.
inline bool ViewHasPixels(const ViewBuffers& b) {
  return !b.Frame.Pixels.empty() && b.Rect.Width > 0 && b.Rect.Height > 0;
}

}  // namespace vornelle
