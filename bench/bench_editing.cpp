// Welding (InitializeNormals) on generated parts of 2,000, 20,000 and 100,000 triangles,
// the plain scan over every earlier vertex for comparison, and the part operations on a
// generated car of 100,000 triangles. Run with --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "editing/geometry.h"
#include "editing/parts.h"
#include "model/car_model.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

// Builds closed, unwelded surface parts in memory and times welding and part edits on them, with
// no file input. MakeSurfacePart fills one part's range and MakeCar strings such parts together;
// the weld runs start from that raw car, while the part-operation runs use a car whose parts
// InitializeNormals has already welded. Both welds use this one per-axis tolerance, so they face
// the same matching distance.
constexpr float kTolerance = 0.002f;

// A lumpy closed surface of 2 * stacks * slices triangles, every triangle with its own
// three vertex slots (nothing welded yet), a third of them in a group with a 45-degree limit.
void MakeSurfacePart(CarModel& model, int part, int firstTriangle, int stacks, int slices) {
  auto& h = model.Header;
  const int m = 2 * stacks * slices;
  // Ranges follow from three slots per triangle: in a car of 10,000-triangle parts, part 1 starts
  // at triangle 10,000 and vertex 30,000.
  h.PartFirstTriangle[part] = firstTriangle;
  h.PartFirstVertex[part] = 3 * firstTriangle;
  h.PartTriangleCount[part] = m;
  h.PartVertexCount[part] = 3 * m;
  model.GroupCount[part] = 2;
  model.SmoothingGroups[part][0] = {0, 60};
  model.SmoothingGroups[part][1] = {8, 45};
  // The modulo makes column `slices` repeat column 0 exactly, so the seam closes. At the poles
  // sin(theta) is zero or nearly so, and a whole row falls on one point; the triangles there have
  // two corners that coincide.
  auto point = [&](int i, int j) {
    const double theta = 3.14159265358979 * i / stacks;
    const double phi = 2 * 3.14159265358979 * (j % slices) / slices;
    const double r = 1.0 + 0.05 * std::sin(7 * phi) * std::sin(5 * theta);
    return Vector3{static_cast<float>(r * std::sin(theta) * std::cos(phi)),
                   static_cast<float>(r * std::cos(theta)),
                   static_cast<float>(r * std::sin(theta) * std::sin(phi))};
  };
  int t = 0;
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      const Vector3 a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                    d = point(i, j + 1);
      for (const auto& tri : {std::array<Vector3, 3>{a, b, c}, std::array<Vector3, 3>{a, c, d}}) {
        // Slots index the whole car's vertex array, while Corners count from the part's first
        // vertex; VertexBase holds the difference.
        const std::size_t slot = 3 * static_cast<std::size_t>(firstTriangle + t);
        Triangle& x = model.Triangles[firstTriangle + t];
        x.VertexBase = static_cast<std::uint32_t>(3 * firstTriangle);
        for (int k = 0; k < 3; ++k) {
          model.Vertices[slot + k] = tri[k];
          model.DamagedVertices[slot + k] = tri[k];
          x.Corners[k] = 3 * t + k;
        }
        // Integer division picks the middle third of the rows: with 40 stacks, i from 14 to 26
        // gives 1. The value 8 matches the second smoothing group above.
        x.SmoothingWord = (i * 3 / stacks) == 1 ? 8 : 0;
        ++t;
      }
    }
  ComputeFaceNormals(&model.Vertices[3 * static_cast<std::size_t>(firstTriangle)],
                     &model.Triangles[firstTriangle], m);
  model.PartFlags[part] = kPartShown;
}

// A car of `parts` surface parts.
std::unique_ptr<CarModel> MakeCar(int parts, int stacks, int slices) {
  auto model = std::make_unique<CarModel>();
  RecordingMessages messages;
  const int m = 2 * stacks * slices;
  AllocateModelStorage(*model, messages, static_cast<std::uint32_t>(parts * m));
  model->Header.PartCount = static_cast<std::uint32_t>(parts);
  for (int p = 0; p < parts; ++p) MakeSurfacePart(*model, p, p * m, stacks, slices);
  model->Header.TriangleCount = static_cast<std::uint32_t>(parts * m);
  model->Header.VertexCount = static_cast<std::uint32_t>(3 * parts * m);
  // Must follow the loop, since MakeSurfacePart assigns the flags outright.
  model->PartFlags[0] |= kPartCurrent;
  model->ModelLoaded = true;
  return model;
}

// The weld as a plain scan: every corner compared with every earlier new vertex.
void PlainWeld(CarModel& model, int part) {
  auto& h = model.Header;
  const int F = h.PartFirstVertex[part], M = h.PartTriangleCount[part];
  Triangle* tri = &model.Triangles[h.PartFirstTriangle[part]];
  // New positions gather here and model.Vertices stays untouched until the end, so corners not yet
  // visited still find their old positions.
  std::vector<Vector3> pos;
  pos.reserve(3 * static_cast<std::size_t>(M));
  for (int u = 0; u < M; ++u) {
    int given[3] = {-1, -1, -1};
    for (int v = 0; v < 3; ++v) {
      const Vector3 A = model.Vertices[F + tri[u].Corners[v]];
      // At most the 32 lowest-numbered matches are tried; if none can be shared, the corner gets a
      // new vertex even if later matches exist.
      int candidates[32], found = 0;
      for (int j = 0; j < static_cast<int>(pos.size()) && found < 32; ++j)
        if (std::fabs(pos[j].x - A.x) <= kTolerance && std::fabs(pos[j].y - A.y) <= kTolerance &&
            std::fabs(pos[j].z - A.z) <= kTolerance)
          candidates[found++] = j;
      int taken = -1;
      for (int c = 0; c < found && taken < 0; ++c) {
        const int j = candidates[c];
        // Keeps the third corner apart from the first two, which matters at the poles, where two
        // corners of a triangle lie within the tolerance.
        if (v == 2 && (j == given[0] || j == given[1])) continue;
        // A near position is not enough: some earlier triangle already using vertex j must also be
        // allowed to share with this one. Triangles before u already hold new indices, so
        // comparing with j is valid.
        for (int e = 0; e < u; ++e) {
          const auto& k = tri[e].Corners;
          if ((k[0] == j || k[1] == j || k[2] == j) &&
              CanShareVertex(model, part, tri[u], tri[e])) {
            taken = j;
            break;
          }
        }
      }
      if (taken < 0) {
        taken = static_cast<int>(pos.size());
        pos.push_back(A);
      }
      given[v] = taken;
      tri[u].Corners[v] = taken;
    }
  }
  h.PartVertexCount[part] = static_cast<int>(pos.size());
  // Fits in place, as each corner adds at most one vertex.
  std::copy(pos.begin(), pos.end(), model.Vertices.begin() + F);
}

struct Size {
  int stacks, slices;
};
// 2,000 / 20,000 / 100,000 / 400,000 triangles.
constexpr Size kSizes[] = {{40, 25}, {100, 100}, {250, 200}, {500, 400}};

template <bool kPlain>
void BM_Weld(benchmark::State& state) {
  const Size size = kSizes[state.range(0)];
  auto original = MakeCar(1, size.stacks, size.slices);
  auto work = std::make_unique<CarModel>(*original);
  Light light;
  for (auto _ : state) {
    state.PauseTiming();
    // The weld overwrites corners, positions and counts, so each pass needs the unwelded data
    // back, outside the timed span.
    work->Vertices = original->Vertices;
    work->Triangles = original->Triangles;
    work->Header = original->Header;
    state.ResumeTiming();
    if (kPlain)
      PlainWeld(*work, 0);
    else
      InitializeNormals(*work, light, 0, kTolerance);
    benchmark::DoNotOptimize(work->Header.PartVertexCount[0]);
  }
  state.counters["triangles"] = original->Header.PartTriangleCount[0];
  state.counters["vertices"] = work->Header.PartVertexCount[0];
  state.counters["triangles_per_s"] = benchmark::Counter(
      original->Header.PartTriangleCount[0], benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Weld<false>)
    ->Name("InitializeNormals")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Weld<true>)->Name("PlainScan")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
// One pass only, because the scan's cost grows roughly with the square of the triangle count.
BENCHMARK(BM_Weld<true>)->Name("PlainScan")->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Part operations on ten parts of 10,000 triangles.
std::unique_ptr<CarModel> MakeLargeCar() {
  auto car = MakeCar(10, 100, 50);
  Light light;
  for (int p = 0; p < 10; ++p) InitializeNormals(*car, light, p, kTolerance);
  return car;
}

void BM_DuplicateAndDeletePart(benchmark::State& state) {
  auto car = MakeLargeCar();
  Light light;
  RecordingMessages messages;
  for (auto _ : state) {
    DuplicatePart(*car, light, messages, 5);
    // Paired with the duplication so that the car does not grow from pass to pass.
    DeletePart(*car, light, messages, 5);
  }
  state.counters["triangles"] = car->Header.TriangleCount;
}
BENCHMARK(BM_DuplicateAndDeletePart)->Unit(benchmark::kMillisecond);

void BM_MirrorPart(benchmark::State& state) {
  auto car = MakeLargeCar();
  Light light;
  // The part is not restored, so each pass mirrors the previous result.
  for (auto _ : state) MirrorPart(*car, light, 5, 0);
}
BENCHMARK(BM_MirrorPart)->Unit(benchmark::kMillisecond);

void BM_CenterPart(benchmark::State& state) {
  auto car = MakeLargeCar();
  for (auto _ : state) CenterPart(*car, 5, 1);
}
BENCHMARK(BM_CenterPart)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornelle

BENCHMARK_MAIN();
