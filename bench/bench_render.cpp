// One transform and one frame (TransformScene + RenderFrame) of the sample car and of
// generated cars of about 2,000, 20,000 and 100,000 triangles (tools/bench_car.h: even
// triangles, as a modelled car has), at 1280 x 720 and 1920 x 1080, in the solid, textured,
// textured-with-wireframe and transparent-window displays. "grid" cars (the model's grid
// generator: long thin slivers, a worst case for per-span and per-line costs) are measured
// too. VORNELLE_BENCH_MODEL names a further FCE file to measure (its texture is looked for
// beside it, as the editor does). Every frame is measured with each thread count of
// VORNELLE_BENCH_THREADS (a comma-separated list; default "1,N" with N the view's default,
// VORNELLE_THREADS or the cores), named .../threads:T. Run with --benchmark_repetitions=N for
// medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../tools/bench_car.h"
#include "editing/view_control.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"
#include "model/texture.h"
#include "platform/headless.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

// Half the bounding box, as a saved file carries it (cars made in memory have none).
void SetHalfSize(CarModel& model) {
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (int p = 0; p < model.PartCount(); ++p) {
    const Vector3 o = model.Header.PartPositions[p];
    for (int i = 0; i < model.Header.PartVertexCount[p]; ++i) {
      const Vector3 v = model.Vertices[model.Header.PartFirstVertex[p] + i];
      lo = {std::min(lo.x, v.x + o.x), std::min(lo.y, v.y + o.y), std::min(lo.z, v.z + o.z)};
      hi = {std::max(hi.x, v.x + o.x), std::max(hi.y, v.y + o.y), std::max(hi.z, v.z + o.z)};
    }
  }
  model.Header.HalfSize = {(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2};
}

bool LoadTexture(CarModel& model, Messages& messages, std::vector<std::uint8_t> tga) {
  if (tga.empty()) return false;
  MemoryFile file(messages, std::move(tga));
  return ReadTexture(model, messages, file);
}

struct Car {
  CarModel model;
  Light light;
  bool ok = false;
};

// The cars are made once and shared by every benchmark.
std::unique_ptr<Car> MakeCar(const std::string& which) {
  auto car = std::make_unique<Car>();
  RecordingMessages messages;
  const std::string source = VORNELLE_SOURCE_DIR;
  if (which == "sample" || which == "env") {
    std::string path = source + "/samples/demo.fce";
    if (which == "env") {
      const char* env = std::getenv("VORNELLE_BENCH_MODEL");
      if (!env || !*env) return car;
      path = env;
    }
    std::vector<std::uint8_t> bytes = ReadBytes(path);
    if (!bytes.empty()) {
      MemoryFile file(messages, std::move(bytes));
      car->ok = LoadModel(car->model, car->light, messages, file, false);
    }
    if (!car->ok && which == "sample") {  // no committed sample: the same car made in code
      car->ok = BuildSampleCar(car->model, messages);
      SetHalfSize(car->model);
    }
    if (car->ok) {
      const std::string texture =
          path.size() >= 4 ? path.substr(0, path.size() - 4) + "00.tga" : "";
      if (!LoadTexture(car->model, messages, ReadBytes(texture)))
        LoadTexture(car->model, messages, BuildSampleTexture());
    }
    return car;
  }
  if (which.rfind("grid", 0) == 0) {
    car->ok = BuildGridCar(car->model, messages,
                           static_cast<std::uint32_t>(std::stoul(which.substr(4))), 16);
    if (car->ok) SetHalfSize(car->model);
  } else {
    car->ok =
        bench::BuildBenchCar(car->model, messages, static_cast<std::uint32_t>(std::stoul(which)));
  }
  if (car->ok) LoadTexture(car->model, messages, BuildSampleTexture());
  return car;
}

Car& SharedCar(const std::string& which) {
  static std::vector<std::pair<std::string, std::unique_ptr<Car>>> cars;
  for (auto& c : cars)
    if (c.first == which) return *c.second;
  cars.emplace_back(which, MakeCar(which));
  return *cars.back().second;
}

// A view of width x height pixels beside the panel and below the toolbar, camera and light
// reset for the car; nullptr, with the benchmark skipped, when its buffers cannot be made.
std::unique_ptr<View3D> MakeView(benchmark::State& state, Car& car, int width, int height,
                                 bool sprites, int threads) {
  RecordingMessages messages;
  auto view = std::make_unique<View3D>();
  InitView3D(*view, width + kViewLeft, height + kViewTop);
  if (threads > 0) view->RenderThreads = threads;
  if (!CreateView3DBuffers(*view, messages)) {
    state.SkipWithError("no buffers");
    return nullptr;
  }
  SetViewSize(view->Buffers, width + kViewLeft, height + kViewTop);
  if (sprites) PrepareSprites(view->Buffers);
  view->Cam.FocalFactor = ComputeFocalFactor(*view, view->Cam.FieldOfView);
  ResetView(*view, car.model);
  ResetLight(*view, car.light);
  return view;
}

void BM_Frame(benchmark::State& state, std::string which, int width, int height,
              std::uint32_t flags, int threads) {
  Car& car = SharedCar(which);
  if (!car.ok) {
    state.SkipWithError(which == "env" ? "VORNELLE_BENCH_MODEL not set or not loadable"
                                       : "car could not be made");
    return;
  }
  std::unique_ptr<View3D> view = MakeView(state, car, width, height, true, threads);
  if (!view) return;
  view->ViewFlags = flags;
  TransformScene(*view, car.model, car.light);  // intensities and sort scratch once
  RenderFrame(*view, car.model);
  for (auto _ : state) {
    TransformScene(*view, car.model, car.light);
    RenderFrame(*view, car.model);
    benchmark::DoNotOptimize(view->Buffers.Frame.Pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["triangles"] = static_cast<double>(car.model.Header.TriangleCount);
  state.counters["listed"] = static_cast<double>(car.model.DrawListCount);
  state.counters["threads"] = view->RenderThreads;
}

// The parts of a frame on their own: the clear, the transform (with the draw list), and the
// frame without the clear's share.
enum class Part { Clear, Transform, Render };

void BM_Part(benchmark::State& state, std::string which, int width, int height, Part part,
             int threads) {
  Car& car = SharedCar(which);
  if (!car.ok) {
    state.SkipWithError("car could not be made");
    return;
  }
  std::unique_ptr<View3D> view = MakeView(state, car, width, height, false, threads);
  if (!view) return;
  view->ViewFlags = 0x05;
  TransformScene(*view, car.model, car.light);
  for (auto _ : state) {
    switch (part) {
      case Part::Clear:
        ClearView(*view);
        break;
      case Part::Transform:
        TransformScene(*view, car.model, car.light);
        break;
      case Part::Render:
        RenderFrame(*view, car.model);
        break;
    }
    benchmark::DoNotOptimize(view->Buffers.Frame.Pixels.data());
    benchmark::ClobberMemory();
  }
}

struct Display {
  const char* name;
  std::uint32_t flags;
};
constexpr Display kDisplays[] = {
    {"solid", 0x02}, {"textured", 0x04}, {"textured_wire", 0x05}, {"glass_windows", 0xC4}};

std::vector<int> BenchThreads() {
  std::vector<int> list;
  if (const char* text = std::getenv("VORNELLE_BENCH_THREADS")) {
    std::string s = text;
    for (std::size_t at = 0; at <= s.size();) {
      const std::size_t comma = std::min(s.find(',', at), s.size());
      const int n = std::atoi(s.substr(at, comma - at).c_str());
      if (n >= 1 && n <= kMaxRenderThreads) list.push_back(n);
      at = comma + 1;
    }
  }
  if (list.empty()) {
    list.push_back(1);
    if (DefaultRenderThreads() > 1) list.push_back(DefaultRenderThreads());
  }
  return list;
}

int Register() {
  const std::vector<int> threads = BenchThreads();
  const char* cars[] = {"sample", "2000", "20000", "100000", "grid20000", "grid100000", "env"};
  const int sizes[][2] = {{1280, 720}, {1920, 1080}};
  for (const char* car : cars) {
    if (std::string(car) == "env" && !std::getenv("VORNELLE_BENCH_MODEL")) continue;
    for (const auto& size : sizes)
      for (const Display& d : kDisplays)
        for (int t : threads) {
          const std::string name = std::string("Frame/") + car + "/" + std::to_string(size[0]) +
                                   "x" + std::to_string(size[1]) + "/" + d.name +
                                   "/threads:" + std::to_string(t);
          benchmark::RegisterBenchmark(name.c_str(), BM_Frame, std::string(car), size[0], size[1],
                                       d.flags, t)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
  }
  for (const auto& size : sizes) {
    const std::string suffix = std::to_string(size[0]) + "x" + std::to_string(size[1]);
    const std::pair<const char*, Part> parts[] = {
        {"Clear", Part::Clear}, {"Transform", Part::Transform}, {"RenderOnly", Part::Render}};
    for (const auto& [name, part] : parts)
      for (int t : threads)
        benchmark::RegisterBenchmark(
            (std::string("Part/") + name + "/100000/" + suffix + "/threads:" + std::to_string(t))
                .c_str(),
            BM_Part, std::string("100000"), size[0], size[1], part, t)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
  }
  return 0;
}

const int kRegistered = Register();

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
