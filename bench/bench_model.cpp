// Loading and saving FCE files: the sample car and a generated car of 100,000 triangles, in
// memory (the work of the reader and the writer) and through the file system. The
// "VsMemcpy" rows time, in the same loop, a memcpy of the file's bytes into a buffer that is
// kept (the floor of touching the data once) beside each load or save, and report the
// median of each and their ratio; the save writes into a file whose buffer is kept too, so
// that only the writer is timed. "Growth" rows load grid cars of 20,000 to 400,000
// triangles and report triangles per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "model/fce_io.h"
#include "samples/sample_car.h"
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

// A file in memory whose buffer is kept from one save to the next.
class KeptBufferFile final : public File {
 public:
  explicit KeptBufferFile(std::size_t capacity) { bytes_.reserve(capacity); }
  void Rewind() { bytes_.clear(); }
  bool Read(void*, std::size_t) override { return false; }
  bool Write(const void* buffer, std::size_t n) override {
    const auto* p = static_cast<const std::uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), p, p + n);
    return true;
  }
  bool Seek(std::int64_t, SeekFrom) override { return false; }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Position() override { return Size(); }
  void Close() override {}
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A file read straight from bytes in memory, without a copy of its own: a load from it is the
// work of the reader alone.
class BytesFile final : public File {
 public:
  explicit BytesFile(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Read(void* buffer, std::size_t n) override {
    if (n > bytes_.size() - at_) return false;
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  bool Write(const void*, std::size_t) override { return false; }
  bool Seek(std::int64_t offset, SeekFrom from) override {
    const std::int64_t base = from == SeekFrom::Start     ? 0
                              : from == SeekFrom::Current ? static_cast<std::int64_t>(at_)
                                                          : Size();
    if (base + offset < 0 || base + offset > Size()) return false;
    at_ = static_cast<std::size_t>(base + offset);
    return true;
  }
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  std::int64_t Position() override { return static_cast<std::int64_t>(at_); }
  void Close() override {}

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Each iteration: a memcpy of the file's bytes, then the load or the save; both timed.
void VsMemcpy(benchmark::State& state, const std::vector<std::uint8_t>& bytes, bool save) {
  using Clock = std::chrono::steady_clock;
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  Light light;
  std::vector<std::uint8_t> copy(bytes.size(), 1);
  KeptBufferFile out(bytes.size() + 4096);
  if (save) {
    MemoryFile in(messages, bytes);
    if (!LoadModel(*model, light, messages, in, false)) state.SkipWithError("load failed");
  }
  std::vector<double> copies, works;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    bool ok;
    if (save) {
      out.Rewind();
      ok = SaveModel(*model, light, out);
    } else {
      BytesFile file(bytes);
      ok = LoadModel(*model, light, messages, file, false);
    }
    const auto t2 = Clock::now();
    if (!ok) state.SkipWithError("failed");
    copies.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    works.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  if (save && out.bytes() != bytes) state.SkipWithError("the save wrote other bytes");
  const double c = Median(copies), w = Median(works);
  state.counters["memcpy_ms"] = c;
  state.counters["median_ms"] = w;
  state.counters["x_memcpy"] = c > 0 ? w / c : 0.0;
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1.0e6;
}

// A grid car of the given size, as its file's bytes.
std::vector<std::uint8_t> GridBytes(std::uint32_t triangles) {
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  BuildGridCar(*model, messages, triangles, 12);
  MemoryFile file(messages);
  Light light;
  SaveModel(*model, light, file);
  return file.bytes();
}

// The saved file's pieces as a writer that had nothing left to compute would hand them over:
// the header and the fourteen tables, each already in the file's form, written one after the
// other. No codec of another program is at hand here, so this stands in for one: it is the
// floor of any writer of these bytes, not a real encoder.
struct PrecomputedTables {
  std::vector<std::vector<std::uint8_t>> pieces;
};

PrecomputedTables SplitIntoTables(const std::vector<std::uint8_t>& bytes) {
  PrecomputedTables tables;
  std::size_t at = kFceHeaderSize;
  tables.pieces.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  std::uint32_t offsets[14];
  for (int t = 0; t < 14; ++t) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + 0x14 + 4 * t, 4);
    offsets[t] = v;
  }
  for (int t = 0; t < 14; ++t) {
    const std::size_t end = t == 13 ? bytes.size() : kFceHeaderSize + offsets[t + 1];
    tables.pieces.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                               bytes.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return tables;
}

// Each iteration, in one run: the stand-in anchor (the precomputed tables written into a kept
// buffer), then our save into another kept buffer. Reports both medians and their ratio.
void BM_SaveSideBySide(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<std::uint8_t> bytes = GridBytes(static_cast<std::uint32_t>(state.range(0)));
  const PrecomputedTables tables = SplitIntoTables(bytes);
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  Light light;
  {
    MemoryFile in(messages, bytes);
    if (!LoadModel(*model, light, messages, in, false)) state.SkipWithError("load failed");
  }
  KeptBufferFile anchor(bytes.size() + 4096), ours(bytes.size() + 4096);
  std::vector<double> anchors, saves;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    anchor.Rewind();
    for (const auto& piece : tables.pieces) anchor.Write(piece.data(), piece.size());
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    ours.Rewind();
    const bool ok = SaveModel(*model, light, ours);
    const auto t2 = Clock::now();
    if (!ok) state.SkipWithError("save failed");
    anchors.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    saves.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  if (ours.bytes() != bytes || anchor.bytes() != bytes)
    state.SkipWithError("the saves wrote other bytes");
  const double a = Median(anchors), w = Median(saves);
  state.counters["anchor_ms"] = a;
  state.counters["ours_ms"] = w;
  state.counters["x_anchor"] = a > 0 ? w / a : 0.0;
}

// Each iteration, in one run: a save into a kept buffer, then a save into a fresh MemoryFile
// that grows as the save writes (as the archive path saves a car). Both medians and the ratio.
void BM_SaveGrowingVsKept(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::vector<std::uint8_t> bytes = GridBytes(static_cast<std::uint32_t>(state.range(0)));
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  Light light;
  {
    MemoryFile in(messages, bytes);
    if (!LoadModel(*model, light, messages, in, false)) state.SkipWithError("load failed");
  }
  KeptBufferFile kept(bytes.size() + 4096);
  std::vector<double> keptTimes, growingTimes;
  bool same = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    kept.Rewind();
    bool ok = SaveModel(*model, light, kept);
    const auto t1 = Clock::now();
    {
      MemoryFile growing(messages);
      ok = SaveModel(*model, light, growing) && ok;
      benchmark::DoNotOptimize(growing.bytes().data());
      same = same && growing.bytes() == bytes;
    }
    const auto t2 = Clock::now();
    if (!ok) state.SkipWithError("save failed");
    keptTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    growingTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  if (!same || kept.bytes() != bytes) state.SkipWithError("the saves wrote other bytes");
  const double k = Median(keptTimes), g = Median(growingTimes);
  state.counters["kept_ms"] = k;
  state.counters["growing_ms"] = g;
  state.counters["x_kept"] = k > 0 ? g / k : 0.0;
}

void BM_LoadGrowth(benchmark::State& state) {
  const auto triangles = static_cast<std::uint32_t>(state.range(0));
  const std::vector<std::uint8_t> bytes = GridBytes(triangles);
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  Light light;
  for (auto _ : state) {
    BytesFile file(bytes);
    if (!LoadModel(*model, light, messages, file, false)) state.SkipWithError("load failed");
  }
  state.counters["triangles_per_s"] =
      benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate);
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
void BM_LoadVsMemcpy100k(benchmark::State& s) { VsMemcpy(s, Large(), false); }
void BM_SaveVsMemcpy100k(benchmark::State& s) { VsMemcpy(s, Large(), true); }

BENCHMARK(BM_LoadSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadSampleFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSampleFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFile100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFile100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVsMemcpy100k)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SaveVsMemcpy100k)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SaveSideBySide)
    ->Arg(20000)
    ->Arg(100000)
    ->Arg(400000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_SaveGrowingVsKept)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_LoadGrowth)->Arg(20000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
