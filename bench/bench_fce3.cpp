// NFS3 car files: reading a generated car of 100,000 triangles as FCE3 (the FCE4 reading is
// tried first and refuses it) beside the same car as FCE4, and writing it as FCE3; in memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "model/fce3_io.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

// The grid car with its twelve parts named for the first twelve places of an NFS3 car.
std::unique_ptr<CarModel> RoleCar() {
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  BuildGridCar(*model, messages, 100000, 12);
  for (int p = 0; p < 12; ++p) {
    model->Header.PartNames[p].fill('\0');
    std::strcpy(model->Header.PartNames[p].data(), Fce3RoleName(p));
  }
  return model;
}

std::vector<std::uint8_t> Bytes(FceFormat format) {
  RecordingMessages messages;
  auto model = RoleCar();
  MemoryFile file(messages);
  Light light;
  if (format == FceFormat::Fce3)
    SaveFce3(*model, light, file);
  else
    SaveModel(*model, light, file);
  return file.bytes();
}

void Load(benchmark::State& state, FceFormat format) {
  const std::vector<std::uint8_t> bytes = Bytes(format);
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  Light light;
  for (auto _ : state) {
    MemoryFile file(messages, bytes);
    if (!LoadModel(*model, light, messages, file, false) || model->SourceFormat != format)
      state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["triangles"] = model->Header.TriangleCount;
}

void BM_LoadFce3Large(benchmark::State& state) { Load(state, FceFormat::Fce3); }
void BM_LoadFce4Large(benchmark::State& state) { Load(state, FceFormat::Fce4); }

void BM_SaveFce3Large(benchmark::State& state) {
  auto model = RoleCar();
  RecordingMessages messages;
  Light light;
  std::size_t size = 0;
  for (auto _ : state) {
    MemoryFile file(messages);
    if (!SaveFce3(*model, light, file)) state.SkipWithError("save failed");
    size = file.bytes().size();
    benchmark::DoNotOptimize(file.bytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

BENCHMARK(BM_LoadFce3Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFce4Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFce3Large)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
