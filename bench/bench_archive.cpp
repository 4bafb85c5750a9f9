// Car archives: opening (read, list, load the model and its texture entry) and saving (the
// model back into a copy of the archive, written safely over it) through the file system, for
// an archive of a real car's size (3 MB: the sample car, its texture and sound stand-ins) and
// for an archive holding a generated car of 100,000 triangles. Listing alone in memory too.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "model/car_archive.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ModelBytes(CarModel& model) {
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  SaveModel(model, light, file);
  return file.bytes();
}

// A game-like archive around `fce`: its texture, performance data, menu texts and sound
// banks of `soundBytes` in all.
Bytes ArchiveAround(const Bytes& fce, std::size_t soundBytes) {
  const Bytes texture = BuildSampleTexture();
  const Bytes text(200, 'p'), menu(60, 'm');
  Bytes engine(soundBytes * 2 / 3), horn(soundBytes - soundBytes * 2 / 3);
  for (std::size_t i = 0; i < engine.size(); ++i) engine[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0; i < horn.size(); ++i) horn[i] = static_cast<std::uint8_t>(i * 13);
  const std::vector<ArchiveBlock> blocks = {
      {"car.fce", fce.data(), fce.size()},      {"car00.tga", texture.data(), texture.size()},
      {"carp.txt", text.data(), text.size()},   {"fedata.eng", menu.data(), menu.size()},
      {"fedata.ger", menu.data(), menu.size()}, {"car.bnk", engine.data(), engine.size()},
      {"horn.bnk", horn.data(), horn.size()},
  };
  Bytes out;
  std::string fault;
  WriteArchive(blocks, out, fault);
  return out;
}

const Bytes& RealSize() {  // about 3 MB, as a real car archive
  static const Bytes bytes = [] {
    RecordingMessages messages;
    auto model = std::make_unique<CarModel>();
    BuildSampleCar(*model, messages);
    const Bytes fce = ModelBytes(*model);
    const std::size_t fixed = fce.size() + BuildSampleTexture().size() + 400;
    return ArchiveAround(fce, 3u * 1024 * 1024 - fixed);
  }();
  return bytes;
}

const Bytes& Large() {  // a 100,000-triangle car in an archive with the same other entries
  static const Bytes bytes = [] {
    RecordingMessages messages;
    auto model = std::make_unique<CarModel>();
    BuildGridCar(*model, messages, 100000, 12);
    return ArchiveAround(ModelBytes(*model), 1800 * 1024);
  }();
  return bytes;
}

// A private folder holding the archive as car.viv, removed at the end.
struct ArchiveOnDisk {
  explicit ArchiveOnDisk(const Bytes& bytes) : files(MakePosixFileSystem(messages)) {
    folder = files->MakePrivateTempDirectory("vornelle-bench-");
    path = folder + "/car.viv";
    WriteFileSafely(*files, messages, path, bytes.data(), bytes.size());
  }
  ~ArchiveOnDisk() {
    files->Delete(path);
    files->RemoveDirectory(folder);
  }
  RecordingMessages messages;
  std::unique_ptr<FileSystem> files;
  std::string folder, path;
};

void Open(benchmark::State& state, const Bytes& bytes) {
  ArchiveOnDisk disk(bytes);
  auto model = std::make_unique<CarModel>();
  Light light;
  for (auto _ : state) {
    LoadedArchive archive;
    if (!ReadCarArchive(*disk.files, disk.messages, disk.path, archive) ||
        !LoadModelEntry(*model, light, disk.messages, archive, DefaultModelEntry(archive.listing),
                        false) ||
        !ReadTextureEntry(*model, disk.messages, archive, 1))
      state.SkipWithError("open failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["triangles"] = model->Header.TriangleCount;
  state.counters["MB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
}

void Save(benchmark::State& state, const Bytes& bytes) {
  ArchiveOnDisk disk(bytes);
  auto model = std::make_unique<CarModel>();
  Light light;
  LoadedArchive archive;
  ReadCarArchive(*disk.files, disk.messages, disk.path, archive);
  LoadModelEntry(*model, light, disk.messages, archive, 0, false);
  for (auto _ : state)
    if (!SaveModelIntoArchive(*model, light, *disk.files, disk.messages, disk.path, "car.fce",
                              disk.path))
      state.SkipWithError("save failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void List(benchmark::State& state, const Bytes& bytes) {
  ArchiveListing listing;
  std::string fault;
  for (auto _ : state)
    if (!ListArchive(bytes.data(), bytes.size(), listing, fault)) state.SkipWithError("list");
}

void BM_OpenArchive3MB(benchmark::State& s) { Open(s, RealSize()); }
void BM_SaveArchive3MB(benchmark::State& s) { Save(s, RealSize()); }
void BM_OpenArchive100k(benchmark::State& s) { Open(s, Large()); }
void BM_SaveArchive100k(benchmark::State& s) { Save(s, Large()); }
void BM_ListArchive3MB(benchmark::State& s) { List(s, RealSize()); }

BENCHMARK(BM_OpenArchive3MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveArchive3MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenArchive100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveArchive100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListArchive3MB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
