// The game check: the sample car with its texture, the stand-in for an add-on car
// (tests/addon_car.h: no real add-on car is at hand), and generated cars of about 236, 10,000
// and 100,000 triangles (tools/bench_car.h). Each row reports "s_per_10k", the time
// scaled to 10,000 triangles; the check is meant to stay under 5 ms per 10,000.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "../tests/addon_car.h"
#include "../tools/bench_car.h"
#include "editing/check.h"
#include "model/fce_io.h"
#include "platform/headless.h"
#include "samples/sample_car.h"

namespace vornelle {
namespace {

std::vector<std::uint8_t> RepoFile(const char* relative) {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Report(benchmark::State& state, const CarModel& model) {
  state.counters["triangles"] = model.Header.TriangleCount;
  // Seconds per iteration and 10,000 triangles (printed with an SI prefix: 50u is 50 us).
  state.counters["s_per_10k"] = benchmark::Counter(
      static_cast<double>(model.Header.TriangleCount) / 1e4,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CheckModel(benchmark::State& state, const CarModel& model,
                const std::vector<std::uint8_t>* tga) {
  std::size_t problems = 0;
  for (auto _ : state) {
    auto found = CheckCar(model);
    if (tga) {
      auto more = CheckTextureFile(tga->data(), tga->size());
      problems += more.size();
    }
    problems += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["problems"] =
      static_cast<double>(problems) / static_cast<double>(state.iterations());
  Report(state, model);
}

void BM_CheckSampleWithTexture(benchmark::State& state) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  MemoryFile file(messages, RepoFile("samples/demo.fce"));
  Light light;
  if (!LoadModel(*model, light, messages, file, false)) return state.SkipWithError("load failed");
  const auto tga = RepoFile("samples/demo00.tga");
  CheckModel(state, *model, &tga);
}
BENCHMARK(BM_CheckSampleWithTexture)->Unit(benchmark::kMicrosecond);

void BM_CheckSample(benchmark::State& state) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  MemoryFile file(messages, RepoFile("samples/demo.fce"));
  Light light;
  if (!LoadModel(*model, light, messages, file, false)) return state.SkipWithError("load failed");
  CheckModel(state, *model, nullptr);
}
BENCHMARK(BM_CheckSample)->Unit(benchmark::kMicrosecond);

// The stand-in for a traded add-on car: 5 parts, 159 vertices, 236 triangles, laid out as
// another tool writes FCE4.
void BM_CheckAddOnCar(benchmark::State& state) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  MemoryFile file(messages, test::AddOnCarFce4());
  Light light;
  if (!LoadModel(*model, light, messages, file, false)) return state.SkipWithError("load failed");
  CheckModel(state, *model, nullptr);
}
BENCHMARK(BM_CheckAddOnCar)->Unit(benchmark::kMicrosecond);

void BM_CheckGenerated(benchmark::State& state) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  if (!bench::BuildBenchCar(*model, messages, static_cast<std::uint32_t>(state.range(0))))
    return state.SkipWithError("build failed");
  CheckModel(state, *model, nullptr);
}
BENCHMARK(BM_CheckGenerated)->Arg(236)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
