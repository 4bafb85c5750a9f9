// Small views and models made in code for the view tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/headless.h"
#include "view3d/view.h"

namespace vornelle::testing {

// A view of `width` x `height` pixels inside a screen that leaves `spareColumns` beyond the
// usual 192 and `spareRows` beyond the usual 48, so writes outside the view can be seen.
inline std::unique_ptr<View3D> MakeView(int width, int height, int spareColumns = 64,
                                        int spareRows = 16) {
  auto view = std::make_unique<View3D>();
  const int sw = width + kViewLeft + spareColumns, sh = height + kViewTop + spareRows;
  InitView3D(*view, sw, sh);
  RecordingMessages messages;
  EXPECT_TRUE(CreateView3DBuffers(*view, messages));
  SetViewSize(view->Buffers, width + kViewLeft, height + kViewTop);
  return view;
}

constexpr std::uint32_t kCanary = 0x00A5C3E7;

// Fills every pixel of the buffer with the canary and every depth with -320.
inline void FillCanary(View3D& view) {
  std::fill(view.Buffers.Frame.Pixels.begin(), view.Buffers.Frame.Pixels.end(), kCanary);
  std::fill(view.Buffers.Depth.Depths.begin(), view.Buffers.Depth.Depths.end(), kFarDepth);
}

// Number of pixels outside the view rectangle that are not the canary.
inline int TouchedOutsideView(const View3D& view) {
  const ViewBuffers& b = view.Buffers;
  int touched = 0;
  for (int y = 0; y < b.ScreenHeight; ++y)
    for (int x = 0; x < b.ScreenWidth; ++x) {
      const bool inside = x < b.Rect.Width && y < b.Rect.Height;
      if (!inside && b.Frame.Pixels[b.RowOffsets[y] + x] != kCanary) ++touched;
    }
  return touched;
}

inline std::uint32_t Pixel(const View3D& view, int x, int y) {
  return view.Buffers.Frame.Pixels[view.Buffers.RowOffsets[y] + x];
}
inline float Depth(const View3D& view, int x, int y) {
  return view.Buffers.Depth.Depths[view.Buffers.RowOffsets[y] + x];
}
inline void SetPixel(View3D& view, int x, int y, std::uint32_t v) {
  view.Buffers.Frame.Pixels[view.Buffers.RowOffsets[y] + x] = v;
}
inline void SetDepth(View3D& view, int x, int y, float z) {
  view.Buffers.Depth.Depths[view.Buffers.RowOffsets[y] + x] = z;
}

// Clears the view to black at depth -320 without drawing anything else.
inline void Clear(View3D& view) { ClearView(view); }

// A model of raw screen-space vertices: slot i has screen (x, y), camera z and intensity.
// Triangles are added with corner slots; one part holds everything.
struct ScreenModel {
  CarModel model;
  explicit ScreenModel(int slots, int triangles) {
    RecordingMessages messages;
    EXPECT_TRUE(AllocateModelStorage(model, messages, static_cast<std::uint32_t>(triangles)));
    (void)slots;
    model.ModelLoaded = true;
  }
  void SetVertex(int slot, float x, float y, float z, float intensity) {
    model.ScreenPoints[slot] = ScreenPoint{x, y};
    model.CameraPoints[slot] = Vector3{0.0f, 0.0f, z};
    model.VertexIntensity[slot] = intensity;
  }
  Triangle& Tri(int t, int a, int b, int c) {
    Triangle& tri = model.Triangles[t];
    tri.VertexBase = 0;
    tri.Corners = {a, b, c};
    return tri;
  }
};

}  // namespace vornelle::testing
