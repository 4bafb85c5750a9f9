// The triangle rasterizer: a two-pass scan converter. The edge walker writes, for every row
// a triangle covers, the two ends of the row's span with their attribute values into the
// edge table; a span filler then walks each row left to right against the depth buffer.
//
// [SECTION] Records
// [SECTION] Edge walkers and span fillers
// [SECTION] Triangles and lines
//
// Which end an edge feeds depends only on whether it runs up or down the screen, so a
// triangle whose corners run counter-clockwise on the screen gives empty spans. Attributes
// are interpolated linearly in screen space (float), every float-to-int conversion
// truncates toward zero, and everything is clipped to the view's clip edges. No allocation
// happens here; the edge table belongs to the view context and is as tall as the screen.
// Hostile values (non-finite screen positions or attributes, intensities, texel coordinates
// or depths of a billion or more) never make a filler read or write outside the view or the
// texture: a span carrying them is dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/car_model.h"

namespace vornelle {

struct View3D;

// [SECTION] Records --------------------------------------------------------------------------

// One polygon corner for the shaded and glass walkers: screen x, y, intensity, depth.
struct ShadedVertex {
  float x, y, a, b;
};
// One polygon corner for the textured walker: screen x, y, u and v in texels, intensity,
// depth.
struct TexturedVertex {
  float x, y, u, v, i, z;
};

// Per screen row: the span's start end (fed by edges running up the screen) and its end end
// (edges running down). Shaded/glass rows hold 3 floats per end (padded to 4 so that an end
// is written in one store), textured rows 5.
constexpr int kShadedRowFloats = 8;     // start x, i, z, pad, end x, i, z, pad
constexpr int kShadedEndOffset = 4;     // where the end's floats begin in a shaded row
constexpr int kTexturedRowFloats = 10;  // start x, u, v, i, z, end x, u, v, i, z
constexpr int kTexturedEndOffset = 5;
struct EdgeTable {
  std::vector<float> Shaded;    // rows * kShadedRowFloats
  std::vector<float> Textured;  // rows * kTexturedRowFloats
  int Rows = 0;
};
void ResizeEdgeTable(EdgeTable& table, int rows);  // zero-filled

// Rows of the span table a walker reported as visible.
struct RowRange {
  bool Visible = false;
  int First = 0, Last = -1;
};

// 256 entries of red, green, blue: red = 75 + ceil(i/2) for i <= 150 else 75 + floor(i/2);
// green = 96 + ceil(i/2) for i <= 192 else 96 + floor(i/2); blue = 128 + floor(i/2).
using GlassTint = std::array<std::array<std::uint8_t, 3>, 256>;
void FillGlassTint(GlassTint& tint);

// Where one thread draws: the view's buffers, an edge table of its own and the rows it owns
// (FirstRow..LastRow, inside the view). Every function below draws, in those rows, exactly
// the pixels and depths it draws there for the whole view, and writes no other row of the
// buffers; so threads with disjoint rows may draw the same list side by side, each in its
// own rows, and together leave the buffers the one-thread frame leaves.
struct ViewBuffers;
struct RasterTarget {
  ViewBuffers* Buffers = nullptr;
  EdgeTable* Edges = nullptr;
  const GlassTint* Glass = nullptr;
  int FirstRow = 0, LastRow = -1;
};
// The whole view with the view's own edge table.
RasterTarget WholeView(View3D& view);

// [SECTION] Edge walkers and span fillers ----------------------------------------------------

// Walks the edges of a closed polygon (edgeCount + 1 vertices, the last equal to the first)
// into the edge table, clipped to the view's top and bottom clip rows.
RowRange WalkEdges(View3D& view, const ShadedVertex* polygon, int edgeCount);
RowRange WalkEdgesTextured(View3D& view, const TexturedVertex* polygon, int edgeCount);
RowRange WalkEdges(const RasterTarget& target, const ShadedVertex* polygon, int edgeCount);
RowRange WalkEdgesTextured(const RasterTarget& target, const TexturedVertex* polygon,
                           int edgeCount);

// Draw rows first..last of the edge table (rows the walker reported). A pixel is written
// only where its z is strictly greater than the stored depth, and then the depth becomes z.
// Shaded: pixel = mask AND grey(truncate(i)).
void FillSpansShaded(View3D& view, int first, int last, std::uint32_t mask);
// Glass: each channel c of the old pixel becomes GlassTint[(c * N) >> 8], N = truncate(i).
void FillSpansGlass(View3D& view, int first, int last, std::uint32_t mask);
// Textured: texel (truncate(u) AND 511, truncate(v) AND 511) of `texture` (512 x 512 words
// 0xAARRGGBB); alpha 0 leaves pixel and depth; else each channel (c * V AND 0xFFFF) >> 8
// with V = truncate(i), ANDed with the mask.
void FillSpansTextured(View3D& view, int first, int last, const std::uint32_t* texture,
                       std::uint32_t mask);
void FillSpansShaded(const RasterTarget& target, int first, int last, std::uint32_t mask);
void FillSpansGlass(const RasterTarget& target, int first, int last, std::uint32_t mask);
void FillSpansTextured(const RasterTarget& target, int first, int last,
                       const std::uint32_t* texture, std::uint32_t mask);

// [SECTION] Triangles and lines --------------------------------------------------------------

// The filled kinds read the triangle's corners (VertexBase + Corners) from the model's
// ScreenPoints, CameraPoints z and VertexIntensity; a two-sided triangle marked BackFacing
// has corners 1 and 2 exchanged (with their U, V) first. Corner indices outside the model's
// vertex arrays draw nothing.
void DrawTriangleShaded(View3D& view, const CarModel& model, const Triangle& triangle,
                        std::uint32_t mask);
// Needs model.TexturePixels to hold the display copy (TextureLoaded); otherwise draws nothing.
void DrawTriangleTextured(View3D& view, const CarModel& model, const Triangle& triangle,
                          std::uint32_t mask);
void DrawTriangleGlass(View3D& view, const CarModel& model, const Triangle& triangle,
                       std::uint32_t mask);
// The three edges (unswapped corners) as lines with each depth raised by 0.01.
void DrawTriangleEdges(View3D& view, const CarModel& model, const Triangle& triangle,
                       std::uint32_t colour);

// Depth-tested line: a pixel takes the colour where the stored depth is <= the line's z;
// depth is not written. Clipped to the view.
void DrawLine3D(View3D& view, float x0, float y0, float z0, float x1, float y1, float z1,
                std::uint32_t colour);

// The same on a target.
void DrawTriangleShaded(const RasterTarget& target, const CarModel& model, const Triangle& triangle,
                        std::uint32_t mask);
void DrawTriangleTextured(const RasterTarget& target, const CarModel& model,
                          const Triangle& triangle, std::uint32_t mask);
void DrawTriangleGlass(const RasterTarget& target, const CarModel& model, const Triangle& triangle,
                       std::uint32_t mask);
void DrawTriangleEdges(const RasterTarget& target, const CarModel& model, const Triangle& triangle,
                       std::uint32_t colour);
void DrawLine3D(const RasterTarget& target, float x0, float y0, float z0, float x1, float y1,
                float z1, std::uint32_t colour);

}  // namespace vornelle
