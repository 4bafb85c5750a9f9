// The renderer's frame (TransformScene + RenderFrame) timed without a benchmark library, so
// the same program runs on Linux and, cross-built, on Windows or under Wine: the generated
// cars of about 20,000 and 100,000 triangles (tools/bench_car.h, the cars of bench_render)
// at 1920 x 1080, solid and textured, on every thread and on one.
//   frame_times [FRAMES]     prints one line per case: the median and the fastest frame in ms
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tools/bench_car.h"
#include "editing/view_control.h"
#include "samples/sample_car.h"
#include "model/texture.h"
#include "platform/headless.h"
#include "view3d/view.h"

namespace {

using namespace vornelle;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 41;
  const int width = 1920, height = 1080;
  struct Display {
    const char* name;
    std::uint32_t flags;
  };
  const Display displays[] = {{"solid", 0x02}, {"textured", 0x04}};
  for (std::uint32_t triangles : {20000u, 100000u}) {
    RecordingMessages messages;
    auto model = std::make_unique<CarModel>();
    Light light;
    if (!bench::BuildBenchCar(*model, messages, triangles)) return 1;
    {
      MemoryFile file(messages, BuildSampleTexture());
      if (!ReadTexture(*model, messages, file)) return 1;
    }
    for (int threads : {0, 1}) {
      for (const Display& d : displays) {
        auto view = std::make_unique<View3D>();
        InitView3D(*view, width + kViewLeft, height + kViewTop);
        if (threads > 0) view->RenderThreads = threads;
        if (!CreateView3DBuffers(*view, messages)) return 1;
        SetViewSize(view->Buffers, width + kViewLeft, height + kViewTop);
        PrepareSprites(view->Buffers);
        view->Cam.FocalFactor = ComputeFocalFactor(*view, view->Cam.FieldOfView);
        ResetView(*view, *model);
        ResetLight(*view, light);
        view->ViewFlags = d.flags;
        for (int i = 0; i < 3; ++i) {  // scratch, pools and caches warm
          TransformScene(*view, *model, light);
          RenderFrame(*view, *model);
        }
        std::vector<double> ms;
        for (int i = 0; i < frames; ++i) {
          const auto start = std::chrono::steady_clock::now();
          TransformScene(*view, *model, light);
          RenderFrame(*view, *model);
          const auto end = std::chrono::steady_clock::now();
          ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::printf("frame %u %dx%d %s threads:%d median_ms=%.3f min_ms=%.3f\n",
                    model->Header.TriangleCount, width, height, d.name, view->RenderThreads,
                    Median(ms), *std::min_element(ms.begin(), ms.end()));
        std::fflush(stdout);
      }
    }
  }
  return 0;
}
