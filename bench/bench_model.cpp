// Loading and saving FCE files: the sample car and a generated car of 100,000 triangles, in
// memory (the work of the reader and the writer) and through the file system.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "model/fce_io.h"
#include "model/sample_car.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

std::vector<std::uint8_t> SampleBytes() {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> LargeBytes() {
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  BuildGridCar(*model, messages, 100000, 12);
  MemoryFile file(messages);
  Light light;
  SaveModel(*model, light, file);
  return file.bytes();
}

void Load(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  Light light;
  for (auto _ : state) {
    MemoryFile file(messages, bytes);
    if (!LoadModel(*model, light, messages, file, false)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["triangles"] = model->Header.TriangleCount;
}

void Save(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  Light light;
  MemoryFile in(messages, bytes);
  if (!LoadModel(*model, light, messages, in, false)) state.SkipWithError("load failed");
  for (auto _ : state) {
    MemoryFile file(messages);
    if (!SaveModel(*model, light, file)) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(file.bytes().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Save as the editor does: a temporary file in the target's folder renamed over the target.
void SaveFile(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  const std::string folder = files->MakePrivateTempDirectory("vornelle-bench-");
  const std::string path = folder + "/car.fce";
  auto model = std::make_unique<CarModel>();
  Light light;
  MemoryFile in(messages, bytes);
  LoadModel(*model, light, messages, in, false);
  for (auto _ : state)
    if (!SaveModelFile(*model, light, *files, messages, path)) state.SkipWithError("save failed");
  files->Delete(path);
  files->RemoveDirectory(folder);
}

void LoadFile(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  const std::string folder = files->MakePrivateTempDirectory("vornelle-bench-");
  const std::string path = folder + "/car.fce";
  {
    auto out = files->CreateForWriting(path);
    out->Write(bytes.data(), bytes.size());
  }
  auto model = std::make_unique<CarModel>();
  Light light;
  for (auto _ : state) {
    auto file = files->OpenForReading(path);
    if (!file || !LoadModel(*model, light, messages, *file, false))
      state.SkipWithError("load failed");
  }
  files->Delete(path);
  files->RemoveDirectory(folder);
}

const std::vector<std::uint8_t>& Sample() {
  static const auto bytes = SampleBytes();
  return bytes;
}
const std::vector<std::uint8_t>& Large() {
  static const auto bytes = LargeBytes();
  return bytes;
}

void BM_LoadSample(benchmark::State& s) { Load(s, Sample()); }
void BM_SaveSample(benchmark::State& s) { Save(s, Sample()); }
void BM_LoadSampleFile(benchmark::State& s) { LoadFile(s, Sample()); }
void BM_SaveSampleFile(benchmark::State& s) { SaveFile(s, Sample()); }
void BM_Load100k(benchmark::State& s) { Load(s, Large()); }
void BM_Save100k(benchmark::State& s) { Save(s, Large()); }
void BM_LoadFile100k(benchmark::State& s) { LoadFile(s, Large()); }
void BM_SaveFile100k(benchmark::State& s) { SaveFile(s, Large()); }

BENCHMARK(BM_LoadSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSampleFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSampleFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile100k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
