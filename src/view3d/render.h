// Composition of a frame: the culled, back-to-front draw list, the passes of the display
// modes, the selection colours of the Surfaces mode, the markers of each mode, the corner
// badge; the dummies' marker geometry; the about picture.
//
// [SECTION] Records
// [SECTION] Draw list and frame
// [SECTION] Markers
// [SECTION] About image
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/car_model.h"

namespace vornelle {

struct View3D;

// [SECTION] Records --------------------------------------------------------------------------

constexpr std::uint32_t kTriangleWindowBits = 0x008 | 0x020;  // Semi Transparent, All Windows

// Segment s of a marker joins points 2s and 2s + 1.
constexpr int kDummyMarkerPoints = 18;
struct DummyMarker {
  int SegmentCount = 0;                              // 0 no marker, 4 a plate outline, 9 a star
  std::uint32_t Color = 0;                           // 0x00RRGGBB
  std::array<Vector3, kDummyMarkerPoints> Points{};  // car coordinates
  std::array<Vector3, kDummyMarkerPoints> Camera{};
  std::array<ScreenPoint, kDummyMarkerPoints> Screen{};
};

// The rubber band of the rectangle selection tools, in view pixels. x1 == 0: the second
// corner is not set yet. All four are 0 when no rectangle is being dragged.
struct DragRectangle {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// [SECTION] Draw list and frame --------------------------------------------------------------

// Culls and sorts the shown parts' triangles (only the current part in Surfaces mode) into
// model.DrawList, farthest first; writes BackFacing of every listed two-sided triangle.
// Uses view.EditMode, view.ViewFlags, view.EyePosition and model.CameraPoints. One sort
// (a stable radix sort on the keys) per call, using the view's scratch array.
void BuildDrawList(View3D& view, CarModel& model);

// Every view pixel becomes BackgroundColor, every view depth -320.
void ClearView(View3D& view);

// Draws the whole frame into the frame buffer from the last transform: the passes of the
// current EditMode and ViewFlags, the mode's markers and the corner badge. Reads, besides
// the model: view.EditMode, ViewFlags, CameraSubMode, SurfaceTool, Drag, ItemMarker,
// DummyMarkers, Lights. Nothing is drawn for an empty view; nothing outside it is touched.
// Draw-list entries with a triangle index outside the model are skipped.
void RenderFrame(View3D& view, const CarModel& model);

// A frame step of its own: the rectangle of a drag selection.
void DrawDragRectangle(View3D& view);  // dotted 0x00FFFF outline, no depth test

// Key of the current smoothing group of the current part: 0xFFFF when its CurrentGroup is 0
// (or the part is invalid), else that row's GroupId AND 0xFFF8.
std::uint16_t GroupHighlightKey(const CarModel& model);

// [SECTION] Markers --------------------------------------------------------------------------

// Rebuilds the marker of dummy `index` (or of every dummy below DummyCount when index is
// negative) from its name and position: plates (":LICENSE_EURO", ":LICENSE", ":LICMED",
// ":LICLOW") as white outlines, ":SMOKE" as a grey star, light names as stars coloured by
// their second and fifth characters; other names starting with ':' or a blank, and empty
// names, get no marker. An index at or above 16 does nothing.
void BuildDummyMarkers(View3D& view, const CarModel& model, int index);

// [SECTION] About image ----------------------------------------------------------------------

constexpr int kAboutImageWidth = 400;
constexpr int kAboutImageHeight = 300;
constexpr std::size_t kAboutImageSize = 120812;  // header, colour map, pixels, footer

// Draws the program's own about picture (name, a car, a version line) as the complete TGA
// file: colour-mapped, 256 entries of 24 bits, 400 x 300, rows bottom to top, TGA 2.0 footer.
std::vector<std::uint8_t> MakeAboutImage();

// which == 1: FillViewGrey, then the picture centred in the view (its rows normalised to top
// to bottom once, in place, recorded in the descriptor byte); any other value only greys.
// Pixels beyond the view's right or bottom edge are not drawn. A stored image whose header
// does not fit its bytes is not drawn.
void DrawAboutImage(View3D& view, int which);

}  // namespace vornelle
