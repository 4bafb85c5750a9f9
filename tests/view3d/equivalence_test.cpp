// The view's rasterizer against the plain scan converter of reference_rasterizer.h: random
// triangles and lines of every kind, drawn one over the other, must give identical pixels
// and depths.
#include <random>

#include "reference_rasterizer.h"
#include "view_fixture.h"

namespace vornelle::testing {
namespace {

// Feeds one stream of seeded random values to two renderers: each step's primitive goes through
// the view's draw functions and, from the same coordinates, through the reference code, which
// works on its own pixel and depth arrays. Drawings pile up within a trial, so later ones are
// tested against depths left by earlier ones. Every value comes from one generator, so adding or
// reordering a draw changes all the cases after it.
struct Random {
  std::mt19937 gen;
  explicit Random(unsigned seed) : gen(seed) {}
  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(gen); }
  // Both ends are inclusive: Int(0, 19) has twenty outcomes, so each special kind below comes up
  // about once in twenty.
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gen); }
  // Whole screen positions, now and then far outside or the behind-the-eye sentinels.
  float Coordinate(int lo, int hi) {
    const int kind = Int(0, 19);
    if (kind == 0) return Int(0, 1) ? 10000000.0f : -10000000.0f;
    if (kind == 1) return static_cast<float>(Int(-3000, 3000));
    return static_cast<float>(Int(lo, hi));
  }
};

TEST(EquivalenceTest, RandomTrianglesAndLinesMatchThePlainScanConverter) {
  Random rnd(12345);
  std::vector<std::uint32_t> texture(2 * kTexelsPerCopy);
  for (std::uint32_t& t : texture) {
    t = static_cast<std::uint32_t>(rnd.gen()) & 0x00FFFFFFu;
    if (rnd.Int(0, 4) != 0) t |= 0xFF000000u;  // one texel in five is a hole
  }
  const int sizes[][2] = {{97, 61}, {64, 48}, {200, 30}, {13, 90}, {1, 1}, {48, 2}};
  int drawn = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const int w = sizes[trial % 6][0], h = sizes[trial % 6][1];
    auto view = MakeView(w, h);
    ScreenModel m(3, 1);
    m.model.TextureLoaded = true;
    m.model.TexturePixels = texture;
    FillCanary(*view);
    ClearView(*view);
    const auto& pixels = view->Buffers.Frame.Pixels;
    const auto& depths = view->Buffers.Depth.Depths;
    // Copied after the clear, so both sides start equal, canary outside the view included; a stray
    // write there fails the comparison too.
    std::vector<std::uint32_t> px(pixels.begin(), pixels.end());
    std::vector<float> dp(depths.begin(), depths.end());
    reference::Target ref(*view, px, dp);
    for (int step = 0; step < 150; ++step) {
      float x[3], y[3], z[3], in[3], u[3], v[3];
      for (int k = 0; k < 3; ++k) {
        x[k] = rnd.Coordinate(-w / 2, w + w / 2);
        y[k] = rnd.Coordinate(-h / 2, h + h / 2);
        // Runs past -320, the farthest depth that still passes on a cleared view, so some corners
        // fail the depth test.
        z[k] = rnd.Uniform(-330.0f, 5.0f);
        in[k] = rnd.Uniform(0.0f, 255.99f);
        // Scaled by 511 this reaches from about -102 to 664, so texels outside the image must wrap
        // alike.
        u[k] = rnd.Uniform(-0.2f, 1.3f);
        v[k] = rnd.Uniform(-0.2f, 1.3f);
        m.SetVertex(k, x[k], y[k], z[k], in[k]);
      }
      Triangle& t = m.Tri(0, 0, 1, 2);
      t.U = {u[0], u[1], u[2]};
      t.V = {v[0], v[1], v[2]};
      const bool swap = rnd.Int(0, 3) == 0;
      // Both fields are rewritten each step because the single triangle slot is reused. Flag and
      // mark together make the view swap corners 1 and 2, which the reference copies through c1
      // and c2.
      t.Flags = swap ? kTriangleNoCull : 0;
      t.Marks = swap ? kMarkBackFacing : 0;
      const int c1 = swap ? 2 : 1, c2 = swap ? 1 : 2;
      const int order[3] = {0, c1, c2};
      const std::uint32_t mask = rnd.Int(0, 1) ? 0xFFFFFFu : 0x00FFFFu;
      const int kind = rnd.Int(0, 3);
      if (kind == 3) {
        DrawTriangleEdges(*view, m.model, t, 0x123456);
        for (int k = 0; k < 3; ++k) {
          const int a = k, b = (k + 1) % 3;
          // Corners are taken unswapped, and the small lift brings each edge slightly nearer than
          // the triangle's own depth.
          reference::Line(ref, x[a], y[a], z[a] + 0.01f, x[b], y[b], z[b] + 0.01f, 0x123456);
        }
      } else if (kind == 2) {
        DrawTriangleTextured(*view, m.model, t, mask);
        float poly[4][6];
        for (int k = 0; k < 4; ++k) {
          // The fourth row repeats the first (3 % 3 = 0), closing the outline for the three edges
          // walked.
          const int c = order[k % 3];
          const float row[6] = {x[c], y[c], u[c] * 511.0f, v[c] * 511.0f, in[c], z[c]};
          std::copy(row, row + 6, poly[k]);
        }
        const reference::Range r = reference::Walk<4>(ref, &poly[0][0], 3);
        if (r.visible) reference::Fill<4>(ref, r, reference::Kind::Textured, texture.data(), mask);
      } else {
        if (kind == 0)
          DrawTriangleShaded(*view, m.model, t, mask);
        else
          DrawTriangleGlass(*view, m.model, t, mask);
        float poly[4][4];
        for (int k = 0; k < 4; ++k) {
          const int c = order[k % 3];
          const float row[4] = {x[c], y[c], in[c], z[c]};
          std::copy(row, row + 4, poly[k]);
        }
        const reference::Range r = reference::Walk<2>(ref, &poly[0][0], 3);
        if (r.visible)
          reference::Fill<2>(ref, r, kind == 0 ? reference::Kind::Shaded : reference::Kind::Glass,
                             nullptr, mask);
      }
    }
    ASSERT_EQ(std::vector<std::uint32_t>(pixels.begin(), pixels.end()), px) << "trial " << trial;
    ASSERT_EQ(std::vector<float>(depths.begin(), depths.end()), dp) << "trial " << trial;
    // Two blank pictures would also match, so pixels neither zero nor canary are counted.
    for (std::uint32_t p : px) drawn += p != 0 && p != kCanary;
  }
  EXPECT_GT(drawn, 20000);  // the comparison covered real pictures
}

}  // namespace
}  // namespace vornelle::testing
