// One undo snapshot and one undo step in each edit mode, for the sample car (when it is in
// samples/) and for a generated car of 100,000 triangles, on the real file system.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "model/car_model.h"
#include "model/fce_io.h"
#include "model/light.h"
#include "model/undo.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace vornelle {
namespace {

// `kParts` parts of 10,000 triangles each: a 50 x 100 grid of quads with shared corners.
bool MakeLargeCar(CarModel& m, Messages& messages, int kParts = 10) {
  constexpr int kColumns = 50, kRows = 100;
  constexpr int kTriangles = 2 * kColumns * kRows;
  // Shared corners make this 51 * 101 = 5,151 vertices for 10,000 triangles, not 30,000.
  constexpr int kVertices = (kColumns + 1) * (kRows + 1);
  if (!AllocateModelStorage(m, messages, kParts * kTriangles)) return false;
  FceHeader& h = m.Header;
  h.PartCount = kParts;
  h.TriangleCount = kParts * kTriangles;
  h.VertexCount = kParts * kVertices;
  for (int p = 0; p < kParts; ++p) {
    // Each part gets three vertex slots per triangle, whatever it uses. Part 2 starts at triangle
    // 20,000 and vertex 60,000, fills 5,151 slots and leaves the rest of its 30,000 unused.
    const int first = p * kTriangles, base = 3 * first;
    h.PartFirstTriangle[p] = first;
    h.PartFirstVertex[p] = base;
    h.PartTriangleCount[p] = kTriangles;
    h.PartVertexCount[p] = kVertices;
    h.PartPositions[p] = {0.1f * static_cast<float>(p), 0.0f, 0.0f};
    std::snprintf(h.PartNames[p].data(), kNameLength, ":P%d", p);
    for (int r = 0; r <= kRows; ++r)
      for (int c = 0; c <= kColumns; ++c) {
        const int v = r * (kColumns + 1) + c;
        // The small z term, 0 to 0.006, keeps the grid from being flat, so the normals differ from
        // face to face.
        m.Vertices[base + v] = {0.02f * static_cast<float>(c), 0.01f * static_cast<float>(r),
                                0.001f * static_cast<float>((c * r) % 7)};
        m.DamagedVertices[base + v] = m.Vertices[base + v];
      }
    int t = first;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        // Corner numbers count from the part's own first vertex, and VertexBase holds that
        // vertex's index. At r = 0, c = 0 they are a = 0, b = 1, d = 51, e = 52, giving triangles
        // {0, 1, 51} and {1, 52, 51}, both wound the same way.
        const int a = r * (kColumns + 1) + c, b = a + 1, d = a + kColumns + 1, e = d + 1;
        for (const auto& corners : {std::array<int, 3>{a, b, d}, std::array<int, 3>{b, e, d}}) {
          Triangle& tr = m.Triangles[t++];
          tr.VertexBase = static_cast<std::uint32_t>(base);
          tr.Corners = corners;
          // Rows cycle through the words 0, 8 and 16; 8 and 16 are the values given to groups 1
          // and 2 below.
          tr.SmoothingWord = static_cast<std::uint16_t>(8 * (r % 3));
        }
      }
    // Face normals come first: the vertex normals are worked out from the triangles alone, without
    // the positions.
    ComputeFaceNormals(m.Vertices.data() + base, m.Triangles.data() + first, kTriangles);
    ComputeVertexNormals(m.Triangles.data() + first, m.Normals.data() + base, kTriangles,
                         kVertices);
    m.PartFlags[p] = kPartShown | kPartNormalsInitialised;
    m.GroupCount[p] = 3;
    m.SmoothingGroups[p][1] = {8, 45};
    m.SmoothingGroups[p][2] = {16, 100};
  }
  h.DummyCount = 4;
  h.ColorCount = 4;
  m.ModelLoaded = true;
  return true;
}

bool LoadSampleCar(CarModel& m, Light& light, Messages& messages, FileSystem& files) {
  auto file = files.OpenForReading(std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce");
  // A file that cannot be opened gives a null pointer, and the test stops before it is
  // dereferenced.
  return file && LoadModel(m, light, messages, *file, false);
}

// Holds what a benchmark needs for one car. The members are initialised before the constructor
// body runs, so target is set up over an empty model that the body then fills. Check ok before
// use.
struct Bench {
  explicit Bench(bool large, int parts = 10) {
    files = MakePosixFileSystem(messages);
    ok = large ? MakeLargeCar(model, messages, parts)
               : LoadSampleCar(model, light, messages, *files);
  }
  RecordingMessages messages;
  std::unique_ptr<FileSystem> files;
  NoUndoHooks hooks;
  CarModel model;
  Light light;
  bool pending = false;
  bool ok = false;
  UndoTarget target{model, light, pending};
};

const char* ModeLabel(int mode) {
  switch (mode) {
    case kModeParts:
      return "parts";
    case kModeSurfaces:
      return "surfaces";
    case kModeDummies:
      return "dummies";
    default:
      return "colors";
  }
}

// A snapshot after an edit: each iteration writes the next slot of the ring.
void Snapshot(benchmark::State& state, int mode, bool large) {
  Bench b(large);
  if (!b.ok) {
    // SkipWithError only marks the run as failed and does not leave the function, so the return is
    // needed.
    state.SkipWithError("no car");
    return;
  }
  UndoStore store(*b.files, b.messages, b.hooks);
  BeginUndoHistory(store, mode);
  // Taken before the loop, so the first snapshot of the history is not timed.
  TakeSnapshot(store, b.target, true);
  for (auto _ : state) {
    // Raised again for each iteration, so that every snapshot starts from the same pending state.
    b.pending = true;
    if (!TakeSnapshot(store, b.target, false)) state.SkipWithError("snapshot failed");
  }
  state.SetLabel(std::string(ModeLabel(mode)) + (large ? " 100k" : " sample"));
}

// One undo step; the redo that brings the newer state back is not timed.
void Undo(benchmark::State& state, int mode, bool large) {
  Bench b(large);
  if (!b.ok) {
    state.SkipWithError("no car");
    return;
  }
  UndoStore store(*b.files, b.messages, b.hooks);
  BeginUndoHistory(store, mode);
  TakeSnapshot(store, b.target, true);
  // The second snapshot gives the undo step an older state to go back to.
  TakeSnapshot(store, b.target, false);
  for (auto _ : state) {
    if (!UndoStep(store, b.target)) state.SkipWithError("undo failed");
    state.PauseTiming();
    // Without the redo, the next iteration would start one step further back and soon run out of
    // history.
    RedoStep(store, b.target);
    state.ResumeTiming();
  }
  state.SetLabel(std::string(ModeLabel(mode)) + (large ? " 100k" : " sample"));
}

// The snapshot of a car of 2 to 40 parts of 10,000 triangles: the time per triangle should
// not grow with the car.
void SnapshotGrowth(benchmark::State& state, int mode) {
  // Arguments must be multiples of 10,000, because the rate below uses the argument itself as the
  // triangle count: 20,000 gives 2 parts and 400,000 gives 40.
  const int parts = static_cast<int>(state.range(0)) / 10000;
  Bench b(true, parts);
  if (!b.ok) {
    state.SkipWithError("no car");
    return;
  }
  UndoStore store(*b.files, b.messages, b.hooks);
  BeginUndoHistory(store, mode);
  TakeSnapshot(store, b.target, true);
  for (auto _ : state) {
    b.pending = true;
    if (!TakeSnapshot(store, b.target, false)) state.SkipWithError("snapshot failed");
  }
  // The library multiplies the value by the iterations and divides by the time: 100,000 triangles
  // over 50 iterations in 2 s give 2.5 million per second. A steady figure across the three sizes
  // means linear cost.
  state.counters["triangles_per_s"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void Register() {
  // The lambdas capture by value because they run after this function has returned.
  for (int mode : {kModeParts, kModeSurfaces})
    benchmark::RegisterBenchmark((std::string("SnapshotGrowth/") + ModeLabel(mode)).c_str(),
                                 [=](benchmark::State& s) { SnapshotGrowth(s, mode); })
        ->Arg(20000)
        ->Arg(100000)
        ->Arg(400000)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  for (bool large : {false, true})
    for (int mode : {kModeParts, kModeSurfaces, kModeDummies, kModeColors}) {
      std::string car = large ? "100k" : "sample";
      benchmark::RegisterBenchmark(("Snapshot/" + car + "/" + ModeLabel(mode)).c_str(),
                                   [=](benchmark::State& s) { Snapshot(s, mode, large); })
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
      benchmark::RegisterBenchmark(("Undo/" + car + "/" + ModeLabel(mode)).c_str(),
                                   [=](benchmark::State& s) { Undo(s, mode, large); })
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(5)
          ->ReportAggregatesOnly(true);
    }
}

}  // namespace
}  // namespace vornelle

int main(int argc, char** argv) {
  // Registration has to come before the run, which only sees benchmarks already registered.
  vornelle::Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
