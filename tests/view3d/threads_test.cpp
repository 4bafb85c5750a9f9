// Frames drawn on several threads against the one-thread frame: the same pixels and the same
// depths, byte for byte, for every mode, flag and view; and each primitive drawn band by
// band against the same primitive drawn on the whole view.
//
// [SECTION] Helpers
// [SECTION] Primitives in bands
// [SECTION] Whole frames
// [SECTION] The pool
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>

#include "editing/view_control.h"
#include "samples/sample_car.h"
#include "model_fixture.h"

namespace vornelle::testing {
namespace {

// [SECTION] Helpers --------------------------------------------------------------------------

// Under the thread sanitizer (ten times slower) the frame test takes every fifth combination
// of display flags, a different fifth for each camera and mode.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORNELLE_TEST_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(VORNELLE_TEST_UNDER_TSAN)
constexpr int kComboStep = 5;
#else
constexpr int kComboStep = 1;
#endif

struct Random {
  std::mt19937 gen;
  explicit Random(unsigned seed) : gen(seed) {}
  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(gen); }
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gen); }
  // Whole screen positions, now and then far outside or the behind-the-eye sentinels.
  float Coordinate(int lo, int hi) {
    const int kind = Int(0, 19);
    if (kind == 0) return Int(0, 1) ? 10000000.0f : -10000000.0f;
    if (kind == 1) return static_cast<float>(Int(-3000, 3000));
    return static_cast<float>(Int(lo, hi));
  }
};

// The thread counts every frame is compared over: the one-thread path, 2, 3 and the cores
// this machine has (at least 4, so that a small machine still draws in many bands).
std::vector<int> ThreadCounts() {
  const int cores = std::max(4, DefaultRenderThreads());
  return {1, 2, 3, cores};
}

// Index and kind of the first pixel or depth where two views differ; empty when none does.
std::string FirstDifference(const View3D& a, const View3D& b) {
  const auto& pa = a.Buffers.Frame.Pixels;
  const auto& pb = b.Buffers.Frame.Pixels;
  const auto& da = a.Buffers.Depth.Depths;
  const auto& db = b.Buffers.Depth.Depths;
  if (pa.size() != pb.size() || da.size() != db.size()) return "sizes differ";
  for (std::size_t i = 0; i < pa.size(); ++i)
    if (pa[i] != pb[i]) return "pixel " + std::to_string(i);
  if (std::memcmp(da.data(), db.data(), da.size() * sizeof(float)) != 0) {
    for (std::size_t i = 0; i < da.size(); ++i)
      if (std::memcmp(&da[i], &db[i], sizeof(float)) != 0) return "depth " + std::to_string(i);
  }
  return {};
}

// [SECTION] Primitives in bands --------------------------------------------------------------

// Random triangles of the three filled kinds and lines, most of them partly or far outside
// the view, drawn on the whole view and, into a second view, band by band with random band
// heights and an edge table per band: the two buffers must be identical.
TEST(BandTest, EveryPrimitiveDrawsTheSamePixelsBandByBand) {
  Random rnd(2024);
  std::vector<std::uint32_t> texture(2 * kTexelsPerCopy);
  for (std::uint32_t& t : texture) {
    t = static_cast<std::uint32_t>(rnd.gen()) & 0x00FFFFFFu;
    if (rnd.Int(0, 4) != 0) t |= 0xFF000000u;
  }
  const int sizes[][2] = {{97, 61}, {64, 48}, {200, 30}, {13, 90}, {1, 1}, {48, 2}, {300, 200}};
  for (int trial = 0; trial < 42; ++trial) {
    const int w = sizes[trial % 7][0], h = sizes[trial % 7][1];
    auto whole = MakeView(w, h);
    auto banded = MakeView(w, h);
    ScreenModel m(3, 1);
    m.model.TextureLoaded = true;
    m.model.TexturePixels = texture;
    FillCanary(*whole);
    FillCanary(*banded);
    ClearView(*whole);
    ClearView(*banded);
    // Bands of 1 to 20 rows down the view, each with an edge table of its own.
    std::vector<RasterTarget> bands;
    std::vector<EdgeTable> tables;
    for (int row = 0; row < h;) {
      const int rows = rnd.Int(1, 20);
      RasterTarget t = WholeView(*banded);
      t.FirstRow = row;
      t.LastRow = std::min(h - 1, row + rows - 1);
      bands.push_back(t);
      row += rows;
    }
    tables.resize(bands.size());
    for (std::size_t b = 0; b < bands.size(); ++b) {
      ResizeEdgeTable(tables[b], banded->Buffers.ScreenHeight);
      bands[b].Edges = &tables[b];
    }
    for (int step = 0; step < 200; ++step) {
      for (int k = 0; k < 3; ++k)
        m.SetVertex(k, rnd.Coordinate(-w / 2, w + w / 2), rnd.Coordinate(-h / 2, h + h / 2),
                    rnd.Uniform(-330.0f, 5.0f), rnd.Uniform(0.0f, 255.99f));
      Triangle& t = m.Tri(0, 0, 1, 2);
      for (int k = 0; k < 3; ++k) {
        t.U[k] = rnd.Uniform(-0.2f, 1.3f);
        t.V[k] = rnd.Uniform(-0.2f, 1.3f);
      }
      const bool back = rnd.Int(0, 3) == 0;
      t.Flags = back ? kTriangleNoCull : 0;
      t.Marks = back ? kMarkBackFacing : 0;
      const std::uint32_t mask = rnd.Int(0, 1) ? 0xFFFFFFu : 0x00FFFFu;
      const int kind = rnd.Int(0, 4);
      auto draw = [&](const RasterTarget& target) {
        switch (kind) {
          case 0:
            DrawTriangleShaded(target, m.model, t, mask);
            break;
          case 1:
            DrawTriangleGlass(target, m.model, t, mask);
            break;
          case 2:
            DrawTriangleTextured(target, m.model, t, mask);
            break;
          case 3:
            DrawTriangleEdges(target, m.model, t, 0x123456);
            break;
          default: {
            const ScreenPoint& a = m.model.ScreenPoints[0];
            const ScreenPoint& b = m.model.ScreenPoints[1];
            DrawLine3D(target, a.x + 0.5f, a.y + 0.25f, m.model.CameraPoints[0].z, b.x, b.y,
                       m.model.CameraPoints[1].z, 0xABCDEF);
          }
        }
      };
      draw(WholeView(*whole));
      // The bands in a shuffled order: no band may depend on another having drawn.
      std::vector<std::size_t> order(bands.size());
      for (std::size_t b = 0; b < order.size(); ++b) order[b] = b;
      std::shuffle(order.begin(), order.end(), rnd.gen);
      for (std::size_t b : order) draw(bands[b]);
      const std::string difference = FirstDifference(*whole, *banded);
      ASSERT_EQ(difference, "") << "trial " << trial << " step " << step << " kind " << kind;
    }
  }
}

// [SECTION] Whole frames ---------------------------------------------------------------------

struct Frames {
  std::vector<std::unique_ptr<View3D>> views;  // one per thread count
  explicit Frames(int width, int height) {
    for (int threads : ThreadCounts()) {
      views.push_back(MakeView(width, height, 40, 30));
      SetRenderThreads(*views.back(), threads);
      PrepareSprites(views.back()->Buffers);
    }
  }
  // Sets the same state on every view.
  template <typename F>
  void Each(F&& f) {
    for (auto& v : views) f(*v);
  }
  // Transform and frame on every view; the first difference from the one-thread view.
  std::string Draw(CarModel& model, Light& light) {
    for (auto& v : views) {
      FillCanary(*v);
      Light l = light;
      TransformScene(*v, model, l);
      RenderFrame(*v, model);
    }
    for (std::size_t k = 1; k < views.size(); ++k) {
      const std::string d = FirstDifference(*views[0], *views[k]);
      if (!d.empty()) return std::to_string(views[k]->RenderThreads) + " threads: " + d;
    }
    return {};
  }
};

// The sample car with its texture, in every mode and with every combination of the display
// flags, from a perspective camera far, near (corners behind the eye) and from the parallel
// views, with the markers and a rubber band that cross the bands.
TEST(FrameThreadsTest, EveryModeFlagAndViewGivesTheSameBytesOnAnyNumberOfThreads) {
  CarModel model;
  Light light;
  RecordingMessages messages;
  ASSERT_TRUE(BuildSampleCar(model, messages));
  SetHalfSize(model);
  model.TextureLoaded = true;
  model.TexturePixels.assign(2 * kTexelsPerCopy, 0);
  Random rnd(7);
  for (std::uint32_t& t : model.TexturePixels)
    t = (static_cast<std::uint32_t>(rnd.gen()) & 0x00FFFFFFu) | (rnd.Int(0, 7) ? 0xFF000000u : 0);
  // A few selected triangles and a current smoothing group for the Surfaces colours.
  for (std::uint32_t t = 0; t < model.Header.TriangleCount; t += 7)
    model.Triangles[t].Marks |= kMarkSelected;
  model.CurrentPart = 0;
  model.CurrentGroup[0] = model.GroupCount[0] > 1 ? 1 : 0;
  Frames f(320, 200);
  f.Each([&](View3D& v) {
    v.Cam.FocalFactor = ComputeFocalFactor(v, v.Cam.FieldOfView);
    ResetView(v, model);
    ResetLight(v, light);
    BuildDummyMarkers(v, model, -1);
    v.ItemMarker.Points = {Vector3{-50, 0, 0}, Vector3{50, 0, 0},  Vector3{0, -50, 0},
                           Vector3{0, 50, 0},  Vector3{0, 0, -50}, Vector3{0, 0, 50}};
    v.Drag = DragRectangle{-20, 13, 400, 187};
    v.SurfaceTool = 2;
  });
  const std::uint32_t bits[] = {0x01, 0x02, 0x04, 0x08, 0x40, 0x80};
  struct Cam {
    int slot;
    float distance;
    int azimuth, elevation;
  } cams[] = {
      {0, 0.0f, 900, 1260}, {0, 0.6f, 100, 1400}, {0, 2.0f, 700, 30}, {3, 0, 0, 0}, {1, 0, 0, 0}};
  int drawn = 0, camIndex = 0;
  for (const Cam& c : cams) {
    ++camIndex;
    f.Each([&](View3D& v) {
      if (c.slot != 0) {
        if (SwitchViewSlot(v, c.slot)) ResetView(v, model);
      } else {
        SwitchViewSlot(v, 0);
        if (c.distance > 0.0f) v.Cam.Distance = c.distance;
        v.Cam.Azimuth = c.azimuth;
        v.Cam.Elevation = c.elevation;
        v.Cam.Direction = DirectionFromAngles(v.Sine, c.elevation, c.azimuth, v.Cam.Distance);
      }
    });
    for (int mode = 0; mode <= 4; ++mode) {
      for (int combo = (camIndex + mode) % kComboStep; combo < 64; combo += kComboStep) {
        std::uint32_t flags = 0;
        for (int b = 0; b < 6; ++b)
          if (combo & (1 << b)) flags |= bits[b];
        f.Each([&](View3D& v) {
          v.EditMode = mode;
          v.CameraSubMode = mode == 0 ? kSubModeTurnLight : kSubModeTurnCamera;
          v.ViewFlags = flags;
        });
        light.IntensitiesValid = false;
        ASSERT_EQ(f.Draw(model, light), "")
            << "slot " << c.slot << " mode " << mode << " flags " << flags;
        drawn += model.DrawListCount > 0;
      }
    }
  }
  EXPECT_GT(drawn, 1000 / kComboStep);  // the car was in the picture for most of the frames
}

// Random models: parts of random triangles, some huge or crossing the eye, window, two-sided,
// selected and hidden ones, in random views of random sizes.
TEST(FrameThreadsTest, RandomScenesGiveTheSameBytesOnAnyNumberOfThreads) {
  Random rnd(99);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<PartSpec> parts(static_cast<std::size_t>(rnd.Int(1, 5)));
    for (PartSpec& p : parts) {
      p.position = {rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1)};
      p.flags = rnd.Int(0, 5) ? kPartShown : 0;
      const int n = rnd.Int(0, 300);
      for (int i = 0; i < n; ++i) {
        TriangleSpec t;
        const float size = rnd.Int(0, 9) ? 0.3f : 8.0f;
        const Vector3 c{rnd.Uniform(-2, 2), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1)};
        auto corner = [&] {
          return Vector3{c.x + rnd.Uniform(-size, size), c.y + rnd.Uniform(-size, size),
                         c.z + rnd.Uniform(-size, size)};
        };
        t.a = corner(), t.b = corner(), t.c = corner();
        t.faceNormal = {rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1)};
        t.vertexNormal = {rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1)};
        const int kind = rnd.Int(0, 9);
        t.flags = kind == 0 ? 0x008 : kind == 1 ? 0x020 : kind == 2 ? kTriangleNoCull : 0;
        if (rnd.Int(0, 5) == 0) t.marks = kMarkSelected;
        t.smoothingWord = static_cast<std::uint16_t>(rnd.Int(0, 3) << 3);
        for (int k = 0; k < 3; ++k) {
          t.u[k] = rnd.Uniform(0, 1);
          t.v[k] = rnd.Uniform(0, 1);
        }
        p.triangles.push_back(t);
      }
    }
    CarModel model = BuildModel(parts);
    model.TextureLoaded = rnd.Int(0, 3) != 0;
    if (model.TextureLoaded)
      model.TexturePixels.assign(2 * kTexelsPerCopy, rnd.Int(0, 1) ? 0xFF336699u : 0x00FFFFFFu);
    model.CurrentPart = rnd.Int(-1, static_cast<int>(parts.size()));
    Light light;
    const int w = rnd.Int(1, 400), h = rnd.Int(1, 300);
    Frames f(w, h);
    const int slot = rnd.Int(0, 6);
    const int mode = rnd.Int(0, 4);
    const std::uint32_t flags = static_cast<std::uint32_t>(rnd.Int(0, 255)) & 0xCF;
    const float distance = rnd.Int(0, 1) ? rnd.Uniform(0.2f, 3.0f) : rnd.Uniform(3.0f, 30.0f);
    const int azimuth = rnd.Int(0, 1439), elevation = rnd.Int(0, 1439);
    const int subMode = rnd.Int(0, 2);
    const DragRectangle drag{rnd.Int(-50, w + 50), rnd.Int(-50, h + 50), rnd.Int(-50, w + 50),
                             rnd.Int(-50, h + 50)};
    f.Each([&](View3D& v) {
      v.Cam.FocalFactor = ComputeFocalFactor(v, v.Cam.FieldOfView);
      if (slot != 0) {
        SwitchViewSlot(v, slot);
        ResetView(v, model);
      } else {
        v.Cam.Distance = distance;
        v.Cam.Azimuth = azimuth;
        v.Cam.Elevation = elevation;
        v.Cam.Direction = DirectionFromAngles(v.Sine, elevation, azimuth, distance);
      }
      ResetLight(v, light);
      v.EditMode = mode;
      v.ViewFlags = flags;
      v.CameraSubMode = subMode;
      v.Drag = drag;
      v.SurfaceTool = 1;
    });
    light.IntensitiesValid = false;
    ASSERT_EQ(f.Draw(model, light), "") << "trial " << trial << " " << w << "x" << h;
  }
}

// A car of 30,000 small triangles over the view, so that its list is binned in several
// chunks: the same bytes on every thread count; and the same frame again when the rows its
// list noted per entry are taken away (entries made outside the list, as the selection
// tests make them), so that the rows noted and the rows read from the corners agree.
TEST(FrameThreadsTest, ALargeCarGivesTheSameBytesWithTheListsRowsAndWithout) {
  Random rnd(2027);
  std::vector<PartSpec> parts(2);
  for (PartSpec& p : parts) {
    for (int i = 0; i < 15000; ++i) {
      TriangleSpec t;
      const Vector3 c{rnd.Uniform(-1.5f, 1.5f), rnd.Uniform(-0.8f, 0.8f), rnd.Uniform(-1, 1)};
      auto corner = [&] {
        return Vector3{c.x + rnd.Uniform(-0.05f, 0.05f), c.y + rnd.Uniform(-0.05f, 0.05f),
                       c.z + rnd.Uniform(-0.05f, 0.05f)};
      };
      t.a = corner(), t.b = corner(), t.c = corner();
      t.faceNormal = {rnd.Uniform(-1, 1), rnd.Uniform(-1, 1), rnd.Uniform(-1, 1)};
      t.flags = rnd.Int(0, 19) == 0 ? 0x020 : rnd.Int(0, 9) == 0 ? kTriangleNoCull : 0;
      for (int k = 0; k < 3; ++k) {
        t.u[k] = rnd.Uniform(0, 1);
        t.v[k] = rnd.Uniform(0, 1);
      }
      p.triangles.push_back(t);
    }
  }
  CarModel model = BuildModel(parts);
  model.TextureLoaded = true;
  model.TexturePixels.assign(2 * kTexelsPerCopy, 0xFF336699u);
  Light light;
  Frames f(300, 220);
  f.Each([&](View3D& v) {
    v.Cam.FocalFactor = ComputeFocalFactor(v, v.Cam.FieldOfView);
    ResetView(v, model);
    ResetLight(v, light);
    v.EditMode = kModeParts;
  });
  for (std::uint32_t flags : {0x04u, 0x05u, 0x0Eu}) {
    f.Each([&](View3D& v) { v.ViewFlags = flags; });
    light.IntensitiesValid = false;
    ASSERT_EQ(f.Draw(model, light), "") << "flags " << flags;
    ASSERT_GT(model.DrawListCount, 3u * 4096u) << "the list is binned in several chunks";
    for (auto& v : f.views) {
      const std::vector<std::uint32_t> pixels(v->Buffers.Frame.Pixels.begin(),
                                              v->Buffers.Frame.Pixels.end());
      const std::vector<float> depths(v->Buffers.Depth.Depths.begin(),
                                      v->Buffers.Depth.Depths.end());
      for (std::uint32_t i = 0; i < model.DrawListCount; ++i)
        model.DrawList[i].Top = model.DrawList[i].Bottom = NAN;
      FillCanary(*v);
      RenderFrame(*v, model);
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), v->Buffers.Frame.Pixels.begin()))
          << v->RenderThreads << " threads, flags " << flags;
      EXPECT_EQ(std::memcmp(depths.data(), v->Buffers.Depth.Depths.data(),
                            depths.size() * sizeof(float)),
                0)
          << v->RenderThreads << " threads, flags " << flags;
      TransformScene(*v, model, light);  // the rows noted again for the next view
    }
  }
}

// [SECTION] The pool -------------------------------------------------------------------------

// Every piece runs once, on a worker number below the thread count, for jobs of every size,
// back to back (a late worker must take nothing of a job not its own).
TEST(WorkerPoolTest, EveryPieceRunsExactlyOnce) {
  for (int threads : {1, 2, 3, 8}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (int pieces : {0, 1, 2, 7, 64, 1000}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(pieces));
        std::atomic<int> badWorker{0};
        pool.For(pieces, [&](int piece, int worker) {
          runs[static_cast<std::size_t>(piece)].fetch_add(1);
          if (worker < 0 || worker >= threads) badWorker = 1;
        });
        for (int p = 0; p < pieces; ++p) ASSERT_EQ(runs[p].load(), 1) << threads << " " << pieces;
        EXPECT_EQ(badWorker.load(), 0);
      }
    }
  }
}

TEST(WorkerPoolTest, ThreadCountComesFromTheEnvironmentWhenItIsAWholeNumber) {
  const char* old = std::getenv("VORNELLE_THREADS");
  const std::string saved = old ? old : "";
  setenv("VORNELLE_THREADS", "3", 1);
  EXPECT_EQ(DefaultRenderThreads(), 3);
  setenv("VORNELLE_THREADS", "1", 1);
  EXPECT_EQ(DefaultRenderThreads(), 1);
  unsetenv("VORNELLE_THREADS");
  const int cores = DefaultRenderThreads();
  EXPECT_GE(cores, 1);
  for (const char* bad : {"0", "-2", "many", "4x", "", "100000"}) {
    setenv("VORNELLE_THREADS", bad, 1);
    EXPECT_EQ(DefaultRenderThreads(), cores) << bad;
  }
  if (old)
    setenv("VORNELLE_THREADS", saved.c_str(), 1);
  else
    unsetenv("VORNELLE_THREADS");
}

}  // namespace
}  // namespace vornelle::testing
