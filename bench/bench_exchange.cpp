// OBJ import of a large part: our reader (parse, insertion, welding) against assimp's
// importer with vertex joining, both reading the same file of 100,000 faces from disk.
// Also the file of a modelling program: a wavy grid of 100,000 quads (200,000 triangles)
// that Blender exports with its defaults, made by one headless Blender run when the program
// starts, and our own export of that part; assimp reads both with triangulation and vertex
// joining, as a renderer wants them.
// Run: build/bench_exchange --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "editing/editing_state.h"
#include "exchange/exchange.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

constexpr int kColumns = 250, kRows = 200;  // quads; 2 x 250 x 200 = 100,000 faces

// A gently curved grid part whose corners share positions and texture coordinates, written
// with our OBJ writer (so every corner has its own "vt" line, as exported parts do).
std::vector<std::uint8_t> LargeObj() {
  RecordingMessages messages;
  CarModel model;
  const int faces = 2 * kColumns * kRows;
  AllocateModelStorage(model, messages, static_cast<std::uint32_t>(faces));
  FceHeader& h = model.Header;
  h.PartCount = 1;
  h.PartTriangleCount[0] = faces;
  h.PartVertexCount[0] = (kColumns + 1) * (kRows + 1);
  h.TriangleCount = static_cast<std::uint32_t>(faces);
  h.VertexCount = static_cast<std::uint32_t>(h.PartVertexCount[0]);
  model.GroupCount[0] = 1;
  auto index = [](int c, int r) { return r * (kColumns + 1) + c; };
  for (int r = 0; r <= kRows; ++r) {
    for (int c = 0; c <= kColumns; ++c) {
      const float x = 0.01f * static_cast<float>(c), z = -0.01f * static_cast<float>(r);
      model.Vertices[index(c, r)] = {x, 0.2f * x * x - 0.1f * z * z, z};
    }
  }
  int t = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int a = index(c, r), b = index(c + 1, r), d = index(c, r + 1), e = index(c + 1, r + 1);
      for (const std::array<int, 3>& corners :
           {std::array<int, 3>{a, b, e}, std::array<int, 3>{a, e, d}}) {
        Triangle& tri = model.Triangles[t++];
        for (int k = 0; k < 3; ++k) {
          tri.Corners[k] = corners[k];
          const int cc = corners[k] % (kColumns + 1), rr = corners[k] / (kColumns + 1);
          tri.U[k] = static_cast<float>(cc) / kColumns;
          tri.V[k] = static_cast<float>(rr) / kRows;
        }
      }
    }
  }
  MemoryFile file(messages);
  WriteObjPart(file, model, 0, "");
  return file.bytes();
}

// A small car the part is imported into.
CarModel SmallCar() {
  RecordingMessages messages;
  CarModel model;
  AllocateModelStorage(model, messages, 1);
  model.Header.PartCount = 1;
  model.Header.PartTriangleCount[0] = 1;
  model.Header.PartVertexCount[0] = 3;
  model.Header.TriangleCount = 1;
  model.Header.VertexCount = 3;
  model.Vertices[1] = {1, 0, 0};
  model.Vertices[2] = {0, 1, 0};
  model.Triangles[0].Corners = {0, 1, 2};
  model.GroupCount[0] = 1;
  model.ModelLoaded = true;
  return model;
}

// The file both importers read; removed when the program ends.
struct LargeObjFile {
  std::string path;
  LargeObjFile() {
    char name[] = "/tmp/vornelle-bench-XXXXXX.obj";
    const int fd = mkstemps(name, 4);
    if (fd < 0) return;
    const std::vector<std::uint8_t> bytes = LargeObj();
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (written)
      path = name;
    else
      unlink(name);
  }
  ~LargeObjFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

const std::string& LargeObjPath() {
  static const LargeObjFile file;
  return file.path;
}

// A folder for the files of a modelling program; removed when the program ends.
struct BlenderFiles {
  std::string folder, quads, ours;  // folder, Blender's 100,000 quads, our export of them
  BlenderFiles() {
    char name[] = "/tmp/vornelle-bench-XXXXXX";
    if (!mkdtemp(name)) return;
    folder = name;
    if (access("/usr/bin/blender", X_OK) != 0) return;
    const std::string path = folder + "/grid.obj";
    const std::string script =
        "import bpy, math; bpy.ops.wm.read_factory_settings(use_empty=True); "
        "bpy.ops.mesh.primitive_grid_add(x_subdivisions=400, y_subdivisions=250, size=4); "
        "m = bpy.context.active_object.data\n"
        "for v in m.vertices: v.co.z = 0.1 * math.sin(3 * v.co.x) * math.cos(2 * v.co.y)\n"
        "bpy.ops.wm.obj_export(filepath='" +
        path + "')";
    const std::string command =
        "/usr/bin/blender -b --factory-startup --python-expr \"" + script + "\" >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    quads = path;
    // Our export of the part that file gives.
    RecordingMessages messages;
    auto files = MakePosixFileSystem(messages);
    CarModel model = SmallCar();
    Light light;
    if (!ReadPartFile(*files, messages, quads, PartFormat::Obj, model, light,
                      kDefaultWeldTolerance))
      return;
    MemoryFile file(messages);
    WriteObjPart(file, model, 0, "");
    ours = folder + "/ours.obj";
    std::ofstream out(ours, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes().data()),
              static_cast<std::streamsize>(file.bytes().size()));
  }
  ~BlenderFiles() {
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }
};

const BlenderFiles& Blender() {
  static const BlenderFiles files;
  return files;
}

void BM_ReadObjPart100k(benchmark::State& state) {
  const std::string& path = LargeObjPath();
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  const CarModel car = SmallCar();
  for (auto _ : state) {
    state.PauseTiming();
    CarModel model = car;
    Light light;
    state.ResumeTiming();
    const int ok =
        ReadPartFile(*files, messages, path, PartFormat::Obj, model, light, kDefaultWeldTolerance);
    if (!ok || model.Header.PartTriangleCount[0] != 2 * kColumns * kRows) {
      state.SkipWithError("import failed");
      break;
    }
    state.counters["welded_vertices"] = model.Header.PartVertexCount[0];
    state.PauseTiming();
    model = CarModel{};  // freeing is not part of the import
    state.ResumeTiming();
  }
}

// The text alone, without insertion and welding.
void BM_ParseObjPart100k(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = LargeObj();
  for (auto _ : state) {
    PartFileContent content;
    std::string error;
    if (!ParseObjPart(bytes.data(), bytes.size(), content, error)) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(content.triangles.data());
  }
}

// assimp's C interface, looked up at run time so the benchmark builds without its headers.
using ImportFileFn = const void* (*)(const char*, unsigned int);
using ReleaseImportFn = void (*)(const void*);
constexpr unsigned int kJoinIdenticalVertices = 0x2;
constexpr unsigned int kTriangulate = 0x8;

// Our import of `path` into a small car: reading, parsing, insertion and welding.
void ImportWithUs(benchmark::State& state, const std::string& path, int triangles) {
  if (path.empty()) {
    state.SkipWithError("the file could not be made (is Blender installed?)");
    for (auto _ : state) {
    }
    return;
  }
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  const CarModel car = SmallCar();
  for (auto _ : state) {
    state.PauseTiming();
    CarModel model = car;
    Light light;
    state.ResumeTiming();
    const int ok =
        ReadPartFile(*files, messages, path, PartFormat::Obj, model, light, kDefaultWeldTolerance);
    if (!ok || model.Header.PartTriangleCount[0] != triangles) {
      state.SkipWithError("import failed");
      break;
    }
    state.counters["welded_vertices"] = model.Header.PartVertexCount[0];
    state.PauseTiming();
    model = CarModel{};
    state.ResumeTiming();
  }
}

// assimp's import of `path` with `flags`.
void ImportWithAssimp(benchmark::State& state, const std::string& path, unsigned int flags) {
  void* library = dlopen("libassimp.so.5", RTLD_NOW | RTLD_LOCAL);
  if (!library || path.empty()) {
    state.SkipWithError(library ? "the file could not be made" : "libassimp.so.5 is not installed");
    for (auto _ : state) {
    }
    return;
  }
  auto importFile = reinterpret_cast<ImportFileFn>(dlsym(library, "aiImportFile"));
  auto releaseImport = reinterpret_cast<ReleaseImportFn>(dlsym(library, "aiReleaseImport"));
  for (auto _ : state) {
    const void* scene = importFile(path.c_str(), flags);
    if (!scene) {
      state.SkipWithError("assimp could not read the file");
      break;
    }
    state.PauseTiming();
    releaseImport(scene);
    state.ResumeTiming();
  }
}

constexpr int kBlenderTriangles = 200000;

void BM_ReadObjPartBlender100kQuads(benchmark::State& state) {
  ImportWithUs(state, Blender().quads, kBlenderTriangles);
}
void BM_AssimpBlender100kQuads(benchmark::State& state) {
  ImportWithAssimp(state, Blender().quads, kTriangulate | kJoinIdenticalVertices);
}
void BM_ReadObjPartOurExport200k(benchmark::State& state) {
  ImportWithUs(state, Blender().ours, kBlenderTriangles);
}
void BM_AssimpOurExport200k(benchmark::State& state) {
  ImportWithAssimp(state, Blender().ours, kTriangulate | kJoinIdenticalVertices);
}

void BM_AssimpImportObj100k(benchmark::State& state) {
  void* library = dlopen("libassimp.so.5", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    state.SkipWithError("libassimp.so.5 is not installed");
    for (auto _ : state) {
    }
    return;
  }
  auto importFile = reinterpret_cast<ImportFileFn>(dlsym(library, "aiImportFile"));
  auto releaseImport = reinterpret_cast<ReleaseImportFn>(dlsym(library, "aiReleaseImport"));
  const std::string& path = LargeObjPath();
  for (auto _ : state) {
    const void* scene = importFile(path.c_str(), kJoinIdenticalVertices);
    if (!scene) {
      state.SkipWithError("assimp could not read the file");
      break;
    }
    state.PauseTiming();
    releaseImport(scene);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ReadObjPart100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseObjPart100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpImportObj100k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadObjPartBlender100kQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpBlender100kQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadObjPartOurExport200k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpOurExport200k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
