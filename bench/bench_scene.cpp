// Whole-car exchange on a generated car of about 100,000 triangles (tools/bench_car.h): our
// glTF export and import next to assimp's import of the same .glb, in one run. The import is
// timed twice: our own file (every part restored exactly from its extras) and the same file
// without extras, as a modelling program writes it (every part rebuilt from the mesh and
// welded).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../tools/bench_car.h"
#include "editing/editing_state.h"
#include "model/fce_io.h"
#include "platform/headless.h"
#include "scene/scene.h"

namespace vornelle {
namespace {

// Built once, on the first call, and kept in a function-local static, so the export and both
// imports work from one car and its construction stays out of their timings.
const CarModel& Car() {
  static std::unique_ptr<CarModel> car = [] {
    RecordingMessages messages;
    auto built = std::make_unique<CarModel>();
    bench::BuildBenchCar(*built, messages, 100500);
    // Saved and loaded again, as a car opened from a file is.
    MemoryFile file(messages);
    Light light;
    SaveModel(*built, light, file);
    auto loaded = std::make_unique<CarModel>();
    MemoryFile in(messages, file.bytes());
    LoadModel(*loaded, light, messages, in, false);
    return loaded;
  }();
  return *car;
}

// The export is made once from Car() and shared: Import reads it as it is, PlainGlb strips it and
// GlbPath writes it to disk. An export that yields no file gives an empty vector.
const std::vector<std::uint8_t>& OurGlb() {
  static std::vector<std::uint8_t> glb = [] {
    std::vector<SceneFile> files;
    std::string error;
    BuildCarGltf(Car(), true, "car", files, error);
    return files.empty() ? std::vector<std::uint8_t>() : files[0].bytes;
  }();
  return glb;
}

// Reads four bytes, lowest first: 10 01 00 00 in hex gives 0x110, or 272. The top byte is cast to
// unsigned before the shift, because a value of 0x80 or more shifted by 24 would not fit a signed
// int.
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// The inverse of U32: 2 is appended as 02 00 00 00.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The same .glb with every "extras" removed from its JSON chunk.
const std::vector<std::uint8_t>& PlainGlb() {
  static std::vector<std::uint8_t> glb = [] {
    const std::vector<std::uint8_t>& ours = OurGlb();
    // A .glb starts with a 12-byte header, then the JSON chunk's length at byte 12 and its type at
    // 16, so the text itself begins at byte 20.
    const std::uint32_t jsonLength = U32(&ours[12]);
    nlohmann::json json = nlohmann::json::parse(ours.begin() + 20, ours.begin() + 20 + jsonLength);
    // Erasing by key does nothing where the key is absent, so nodes without extras pass through
    // unchanged.
    json["scenes"][0].erase("extras");
    for (auto& node : json["nodes"]) node.erase("extras");
    // The chunk must end on a 4-byte boundary, so the shorter text is padded with spaces, which
    // JSON ignores: 1001 characters become 1004.
    std::string text = json.dump();
    while (text.size() % 4) text += ' ';
    // The rest of the file is copied as it stands, its chunk header included. Offsets in the JSON
    // count from the start of the binary data, so they hold although the JSON has become shorter.
    const std::size_t binAt = 20 + jsonLength;
    std::vector<std::uint8_t> out = {'g', 'l', 'T', 'F'};
    Put32(out, 2);
    // The total length counts the 12-byte header, the 8-byte JSON chunk header, the padded text
    // and the copied rest: with 1004 characters and 5000 further bytes, 6024.
    Put32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + (ours.size() - binAt)));
    Put32(out, static_cast<std::uint32_t>(text.size()));
    Put32(out, 0x4E4F534A);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), ours.begin() + binAt, ours.end());
    return out;
  }();
  return glb;
}

const std::string& GlbPath() {
  // The process id keeps two runs at the same time from writing one file. The stream is a
  // temporary that closes at the end of its statement, so the file is complete before the path is
  // handed out.
  static std::string path = [] {
    std::string p = "/tmp/vornelle-bench-scene-" + std::to_string(getpid()) + ".glb";
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(OurGlb().data()),
               static_cast<std::streamsize>(OurGlb().size()));
    return p;
  }();
  return path;
}

void BM_ExportGlb100k(benchmark::State& state) {
  // Fetched before the loop, so a first call that has to build the car is not timed.
  const CarModel& car = Car();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::vector<SceneFile> files;
    std::string error;
    if (!BuildCarGltf(car, true, "car", files, error)) {
      state.SkipWithError("export failed");
      break;
    }
    bytes = files[0].bytes.size();
    benchmark::DoNotOptimize(files[0].bytes.data());
  }
  state.counters["triangles"] = car.Header.TriangleCount;
  state.counters["bytes"] = static_cast<double>(bytes);
}

// Each iteration, in one run: the car written as a .glb the way export-car writes it (built,
// then written safely: a temporary file, flushed, renamed over the target), then the same
// bytes written to another file of the folder with one write() and closed (the anchor: the
// least any writer of these bytes does; it does not flush them to the disk). Both medians and
// their ratio.
void BM_ExportCarVsOneWrite(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const CarModel& car = Car();
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  const std::string folder = files->MakePrivateTempDirectory("vornelle-bench-export-");
  const std::string target = folder + "/car.glb", plain = folder + "/plain.glb";
  std::vector<double> ours, anchor;
  std::vector<std::uint8_t> bytes;
  for (auto _ : state) {
    files->Delete(target);
    const auto t0 = Clock::now();
    const bool ok = WriteCarFile(*files, messages, target, CarFormat::Glb, car) == 1;
    const auto t1 = Clock::now();
    if (!ok || !ReadWholeFile(*files, messages, target, bytes, std::size_t{1} << 30)) {
      state.SkipWithError("export failed");
      break;
    }
    files->Delete(plain);
    const auto t2 = Clock::now();
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool wrote =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    const auto t3 = Clock::now();
    if (!wrote) state.SkipWithError("plain write failed");
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    anchor.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  files->Delete(target);
  files->Delete(plain);
  files->RemoveDirectory(folder);
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double o = median(ours), a = median(anchor);
  state.counters["ours_ms"] = o;
  state.counters["one_write_ms"] = a;
  state.counters["x_one_write"] = a > 0 ? o / a : 0.0;
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void Import(benchmark::State& state, const std::vector<std::uint8_t>& glb) {
  // Refuses every request for a neighbouring file, so the import has to manage with the bytes of
  // the .glb alone.
  SiblingReader none = [](const std::string&, std::size_t, std::vector<std::uint8_t>&) {
    return false;
  };
  for (auto _ : state) {
    auto model = std::make_unique<CarModel>();
    ImportedCarInfo info;
    std::string error;
    if (!ReadCarGltf(glb.data(), glb.size(), true, none, kDefaultWeldTolerance, *model, info,
                     error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(model->Triangles.data());
    // The model is freed explicitly while the clock is stopped; left to the end of the scope, its
    // release would count as import time.
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
}

void BM_ImportOurGlb100k(benchmark::State& state) { Import(state, OurGlb()); }
void BM_ImportPlainGlb100k(benchmark::State& state) { Import(state, PlainGlb()); }

// assimp's C interface, looked up at run time so the benchmark builds without its headers.
using ImportFileFn = const void* (*)(const char*, unsigned int);
using ReleaseImportFn = void (*)(const void*);
constexpr unsigned int kJoinIdenticalVertices = 0x2;

void AssimpImport(benchmark::State& state, unsigned int flags) {
  // Loaded before GlbPath is called, so without the library the benchmark is skipped and writes no
  // file for it.
  void* library = dlopen("libassimp.so.5", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    state.SkipWithError("libassimp.so.5 is not installed");
    for (auto _ : state) {
    }
    return;
  }
  auto importFile = reinterpret_cast<ImportFileFn>(dlsym(library, "aiImportFile"));
  auto releaseImport = reinterpret_cast<ReleaseImportFn>(dlsym(library, "aiReleaseImport"));
  // Written before the loop, so only reading is timed. assimp opens this file from disk in each
  // iteration, while Import parses bytes already in memory.
  const std::string& path = GlbPath();
  for (auto _ : state) {
    const void* scene = importFile(path.c_str(), flags);
    if (!scene) {
      state.SkipWithError("assimp could not read the file");
      break;
    }
    // Releasing the scene is left out of the time, as freeing the model is in Import.
    state.PauseTiming();
    releaseImport(scene);
    state.ResumeTiming();
  }
}

void BM_AssimpImportGlb100k(benchmark::State& state) { AssimpImport(state, 0); }
void BM_AssimpImportGlb100kJoined(benchmark::State& state) {
  AssimpImport(state, kJoinIdenticalVertices);
}

BENCHMARK(BM_ExportGlb100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportCarVsOneWrite)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ImportOurGlb100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportPlainGlb100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpImportGlb100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpImportGlb100kJoined)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
