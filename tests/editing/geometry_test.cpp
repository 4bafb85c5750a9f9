// Welding and smoothing groups.
//
// [SECTION] The plain weld and random parts
// [SECTION] Welding
// [SECTION] Smoothing groups
// [SECTION] Welding: corners, saving and loading
#include "editing/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "editing/editing_state.h"
#include "fixture.h"
#include "model/fce_io.h"
#include "platform/headless.h"

namespace vornelle {
namespace {

using test::BuildModel;
using test::PartSpec;
using test::Soup;

// [SECTION] The plain weld and random parts --------------------------------------------------

// The weld as a plain scan over every earlier new vertex: the behaviour the hashed weld
// must reproduce vertex for vertex.
void PlainWeld(CarModel& model, int part, float tol) {
  auto& h = model.Header;
  const int F = h.PartFirstVertex[part];
  const int M = h.PartTriangleCount[part];
  Triangle* tri = &model.Triangles[h.PartFirstTriangle[part]];
  std::vector<Vector3> pos, dmg;
  std::vector<std::int32_t> anim;
  for (int u = 0; u < M; ++u) {
    int given[3] = {-1, -1, -1};
    for (int v = 0; v < 3; ++v) {
      const int w = tri[u].Corners[v];
      const Vector3 A = model.Vertices[F + w];
      std::vector<int> candidates;
      for (int j = 0; j < static_cast<int>(pos.size()) && candidates.size() < 32; ++j)
        if (std::fabs(pos[j].x - A.x) <= tol && std::fabs(pos[j].y - A.y) <= tol &&
            std::fabs(pos[j].z - A.z) <= tol)
          candidates.push_back(j);
      int taken = -1;
      for (int j : candidates) {
        if (v == 2 && (j == given[0] || j == given[1])) continue;
        for (int e = 0; e < u && taken < 0; ++e) {
          const auto& c = tri[e].Corners;
          if ((c[0] == j || c[1] == j || c[2] == j) && CanShareVertex(model, part, tri[u], tri[e]))
            taken = j;
        }
        if (taken >= 0) break;
      }
      if (taken < 0) {
        taken = static_cast<int>(pos.size());
        pos.push_back(A);
        dmg.push_back(model.DamagedVertices[F + w]);
        anim.push_back(model.VertexAnimFlags[F + w]);
      }
      given[v] = taken;
      tri[u].Corners[v] = taken;
    }
  }
  h.PartVertexCount[part] = static_cast<int>(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) {
    model.Vertices[F + i] = pos[i];
    model.DamagedVertices[F + i] = dmg[i];
    model.VertexAnimFlags[F + i] = anim[i];
  }
}

void ExpectSameWeld(const CarModel& a, const CarModel& b, int part) {
  const auto& h = a.Header;
  ASSERT_EQ(h.PartVertexCount[part], b.Header.PartVertexCount[part]);
  const int F = h.PartFirstVertex[part];
  for (int i = 0; i < h.PartVertexCount[part]; ++i) {
    ASSERT_EQ(0, std::memcmp(&a.Vertices[F + i], &b.Vertices[F + i], sizeof(Vector3))) << i;
    ASSERT_EQ(0, std::memcmp(&a.DamagedVertices[F + i], &b.DamagedVertices[F + i], sizeof(Vector3)))
        << i;
    ASSERT_EQ(a.VertexAnimFlags[F + i], b.VertexAnimFlags[F + i]) << i;
  }
  const int T = h.PartFirstTriangle[part];
  for (int u = 0; u < h.PartTriangleCount[part]; ++u)
    ASSERT_EQ(a.Triangles[T + u].Corners, b.Triangles[T + u].Corners) << "triangle " << u;
}

// Random soup of triangles whose corners come from a small lattice (plus jitter below and
// above the tolerance), with random groups, flags and angle limits.
PartSpec RandomPart(std::mt19937& rng, int triangles, int lattice, float jitter) {
  std::uniform_int_distribution<int> cell(0, lattice - 1);
  std::uniform_real_distribution<float> shake(-jitter, jitter);
  std::uniform_int_distribution<int> group(0, 4), flags(0, 7);
  std::vector<std::array<Vector3, 3>> t;
  std::vector<std::uint16_t> words;
  for (int i = 0; i < triangles; ++i) {
    std::array<Vector3, 3> tri;
    for (auto& c : tri)
      c = {static_cast<float>(cell(rng)) * 0.01f + shake(rng),
           static_cast<float>(cell(rng)) * 0.01f + shake(rng),
           static_cast<float>(cell(rng)) * 0.01f + shake(rng)};
    t.push_back(tri);
    const int g = group(rng);
    words.push_back(static_cast<std::uint16_t>(g * 8 | (g ? flags(rng) & 0x7 : flags(rng) & 0x4)));
  }
  PartSpec p = Soup(t, words);
  return p;
}

void SetRandomGroups(CarModel& model, int part, std::mt19937& rng) {
  std::uniform_int_distribution<int> angle(0, 100);
  model.GroupCount[part] = 5;
  for (int g = 0; g < 5; ++g)
    model.SmoothingGroups[part][g] = {static_cast<std::uint16_t>(g * 8),
                                      static_cast<std::uint16_t>(angle(rng))};
}

// [SECTION] Welding --------------------------------------------------------------------------

TEST(InitializeNormals, MatchesThePlainScanOnRandomParts) {
  std::mt19937 rng(12345);
  struct Case {
    int triangles, lattice;
    float jitter, tolerance;
  } cases[] = {
      {50, 3, 0.0f, 0.002f},      // heavy coincidence: many candidates per corner
      {400, 6, 0.0015f, 0.002f},  // jitter around the tolerance
      {400, 6, 0.004f, 0.002f},  {1500, 12, 0.001f, 0.002f},
      {300, 4, 0.0f, 0.0f},     // exact matches only
      {300, 5, 0.01f, 0.05f},   // tolerance wider than the lattice step
      {200, 5, 0.001f, -1.0f},  // nothing is ever coincident
  };
  int merged = 0;
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      CarModel hashed;
      PartSpec second = RandomPart(rng, c.triangles, c.lattice, c.jitter);
      second.position = {1, 2, 3};
      BuildModel(hashed, {RandomPart(rng, 10, 2, 0.0f), second});
      for (int i = 0; i < 3 * c.triangles; ++i)
        hashed.VertexAnimFlags[hashed.Header.PartFirstVertex[1] + i] = i % 5 == 0 ? 4 : 0;
      SetRandomGroups(hashed, 1, rng);
      CarModel plain = hashed;
      Light light;
      light.IntensitiesValid = true;
      ASSERT_TRUE(InitializeNormals(hashed, light, 1, c.tolerance));
      PlainWeld(plain, 1, c.tolerance);
      SCOPED_TRACE(testing::Message() << "triangles " << c.triangles << " tolerance " << c.tolerance
                                      << " round " << round);
      ExpectSameWeld(hashed, plain, 1);
      EXPECT_TRUE(hashed.PartFlags[1] & kPartNormalsInitialised);
      EXPECT_FALSE(light.IntensitiesValid);
      // Part 0 is untouched.
      EXPECT_EQ(hashed.Header.PartVertexCount[0], 30);
      if (c.tolerance >= 0.0f) {
        merged += hashed.Header.PartVertexCount[1] < 3 * c.triangles;
      } else {
        EXPECT_EQ(hashed.Header.PartVertexCount[1], 3 * c.triangles);
      }
    }
  }
  EXPECT_GE(merged, 15) << "the random parts hardly weld; the comparison proves little";
}

TEST(InitializeNormals, MatchesThePlainScanOnHostileNumbers) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float values[] = {0.0f, -0.0f, 1e-30f, 3e38f, -3e38f, inf, -inf, nan, 1e7f, 1e7f + 1};
  const float tolerances[] = {0.002f, 0.0f, 1e-30f, 1e30f, inf, nan};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(0, 9);
  for (float tol : tolerances) {
    std::vector<std::array<Vector3, 3>> t;
    for (int i = 0; i < 120; ++i) {
      std::array<Vector3, 3> tri;
      for (auto& c : tri) c = {values[pick(rng)], values[pick(rng)], values[pick(rng)]};
      t.push_back(tri);
    }
    CarModel hashed;
    BuildModel(hashed, {Soup(t)});
    hashed.SmoothingGroups[0][0].AngleLimit = 100;  // share wherever the corners coincide
    CarModel plain = hashed;
    Light light;
    ASSERT_TRUE(InitializeNormals(hashed, light, 0, tol));
    PlainWeld(plain, 0, tol);
    SCOPED_TRACE(testing::Message() << "tolerance " << tol);
    ExpectSameWeld(hashed, plain, 0);
  }
}

TEST(InitializeNormals, MatchesThePlainScanOnAWeldedGridAndIsStableWhenRepeated) {
  CarModel model;
  BuildModel(model, {test::GridSoup(30, 0.1f)});
  CarModel plain = model;
  Light light;
  ASSERT_TRUE(InitializeNormals(model, light, 0, 0.002f));
  PlainWeld(plain, 0, 0.002f);
  ExpectSameWeld(model, plain, 0);
  EXPECT_EQ(model.Header.PartVertexCount[0], 31 * 31);
  EXPECT_EQ(model.Header.VertexCount, 31u * 31u);
  // Flat grid: every vertex normal is minus the face normal.
  const Vector3 n = model.Triangles[0].FaceNormal;
  for (int i = 0; i < 31 * 31; ++i) {
    EXPECT_FLOAT_EQ(model.Normals[i].x, -n.x);
    EXPECT_FLOAT_EQ(model.Normals[i].z, -n.z);
  }
  // Welding a welded part again changes nothing.
  CarModel again = model;
  ASSERT_TRUE(InitializeNormals(again, light, 0, 0.002f));
  ExpectSameWeld(again, model, 0);
}

TEST(InitializeNormals, MatchesThePlainScanOnTheSampleCar) {
  const std::string path = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce";
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto file = files->OpenForReading(path);
  if (!file) GTEST_SKIP() << "no sample car at " << path;
  CarModel model;
  Light light;
  ASSERT_TRUE(LoadModel(model, light, messages, *file, false));
  int welded = 0;
  for (int p = 0; p < model.PartCount(); ++p) {
    // Split every corner apart first so the weld has the whole job to do.
    CarModel split = model;
    const int F = split.Header.PartFirstVertex[p], T = split.Header.PartFirstTriangle[p];
    std::vector<Vector3> v(split.Vertices.begin() + F,
                           split.Vertices.begin() + F + split.Header.PartVertexCount[p]);
    for (int u = 0; u < split.Header.PartTriangleCount[p]; ++u)
      for (int c = 0; c < 3; ++c) {
        split.Vertices[F + 3 * u + c] = v[split.Triangles[T + u].Corners[c]];
        split.Triangles[T + u].Corners[c] = 3 * u + c;
      }
    split.Header.PartVertexCount[p] = 3 * split.Header.PartTriangleCount[p];
    for (CarModel* m : {&model, &split}) {
      CarModel hashed = *m, plain = *m;
      ASSERT_TRUE(InitializeNormals(hashed, light, p, 0.002f));
      PlainWeld(plain, p, 0.002f);
      ExpectSameWeld(hashed, plain, p);
      if (m == &split && hashed.Header.PartVertexCount[p] < split.Header.PartVertexCount[p])
        ++welded;
    }
  }
  EXPECT_GT(welded, 0) << "no part of the sample car shares a vertex";
}

// Two triangles sharing the edge (0,0,0)-(1,0,0), the second folded by `degrees` about it.
PartSpec Hinge(double degrees, std::uint16_t wordA, std::uint16_t wordB) {
  const double r = degrees * 3.14159265358979 / 180.0;
  const Vector3 a{0, 0, 0}, b{1, 0, 0};
  return Soup(
      {{a, b, Vector3{0.5f, 1, 0}},
       {b, a, Vector3{0.5f, static_cast<float>(-std::cos(r)), static_cast<float>(-std::sin(r))}}},
      {wordA, wordB});
}

TEST(CanShareVertex, FollowsTheGroupsFlagsAndAngleLimits) {
  struct Case {
    const char* what;
    double fold;
    std::uint16_t a, b;
    int baseLimit, groupLimit;
    bool shared;
  } cases[] = {
      {"30 degrees under limit 60", 30, 8, 8, 60, 60, true},
      {"30 degrees over limit 20", 30, 8, 8, 60, 20, false},
      {"limit 0, equal normals", 0, 8, 8, 60, 0, true},
      {"limit 0, 1 degree", 1, 8, 8, 60, 0, false},
      {"limit above 90 shares a sharp fold", 170, 8, 8, 60, 95, true},
      {"ungrouped under Base 60", 30, 0, 0, 60, 60, true},
      {"ungrouped over Base 20", 30, 0, 0, 20, 60, false},
      {"faces turned away never share", 120, 0, 0, 90, 60, false},
      {"EdgePainted: no angle limit in the group", 80, 8 | kEdgePainted, 8, 60, 10, true},
      {"SmoothAcross: no angle limit in the group", 80, 8 | kSmoothAcross, 8, 60, 10, true},
      {"flag on the other triangle only: limit applies", 80, 8, 8 | kSmoothAcross, 60, 10, false},
      {"grouped next to ungrouped, hard", 0, 8, 0, 60, 60, false},
      {"grouped with SmoothAcross next to ungrouped", 0, 8 | kSmoothAcross, 0, 60, 60, true},
      {"ungrouped next to grouped with SmoothAcross", 0, 0, 8 | kSmoothAcross, 60, 60, true},
      {"ungrouped with SmoothAcross next to hard group", 0, kSmoothAcross, 8, 60, 60, false},
      {"two groups, one across", 0, 8 | kSmoothAcross, 16, 60, 60, false},
      {"two groups, both across", 0, 8 | kSmoothAcross, 16 | kSmoothAcross, 60, 60, true},
  };
  for (const Case& c : cases) {
    CarModel model;
    BuildModel(model, {Hinge(c.fold, c.a, c.b)});
    model.GroupCount[0] = 3;
    model.SmoothingGroups[0][0] = {0, static_cast<std::uint16_t>(c.baseLimit)};
    model.SmoothingGroups[0][1] = {8, static_cast<std::uint16_t>(c.groupLimit)};
    model.SmoothingGroups[0][2] = {16, static_cast<std::uint16_t>(c.groupLimit)};
    EXPECT_EQ(CanShareVertex(model, 0, model.Triangles[0], model.Triangles[1]), c.shared) << c.what;
    // The weld asks for the later triangle against the earlier one: the two shared corners
    // merge exactly when that holds.
    const bool weldShares = CanShareVertex(model, 0, model.Triangles[1], model.Triangles[0]);
    Light light;
    ASSERT_TRUE(InitializeNormals(model, light, 0, 0.002f));
    EXPECT_EQ(model.Header.PartVertexCount[0], weldShares ? 4 : 6) << c.what;
  }
}

TEST(InitializeNormals, MergesWithinTheToleranceOnEveryAxis) {
  struct Case {
    Vector3 offset;
    int vertices;
  } cases[] = {
      {{0.001f, 0.001f, 0.001f}, 4},
      {{0.003f, 0.0f, 0.0f}, 5},
      {{0.0f, 0.0f, 0.003f}, 5},
      {{-0.0019f, 0.0019f, -0.0019f}, 4},
  };
  for (const Case& c : cases) {
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, o = c.offset;
    CarModel model;
    // Coplanar pair; the second triangle's copy of `a` is moved by the offset.
    BuildModel(model, {Soup({{a, b, Vector3{0, 1, 0}},
                             {b, Vector3{a.x + o.x, a.y + o.y, a.z + o.z}, Vector3{1, -1, 0}}})});
    Light light;
    ASSERT_TRUE(InitializeNormals(model, light, 0, kDefaultWeldTolerance));
    EXPECT_EQ(model.Header.PartVertexCount[0], c.vertices) << o.x << " " << o.y << " " << o.z;
  }
}

// [SECTION] Smoothing groups -----------------------------------------------------------------

// Four triangles in a row, two selected.
struct GroupFixture {
  CarModel model;
  Light light;
  RecordingMessages messages;
  GroupFixture() {
    std::vector<std::array<Vector3, 3>> t;
    for (int i = 0; i < 4; ++i)
      t.push_back({Vector3{float(i), 0, 0}, Vector3{float(i + 1), 0, 0}, Vector3{float(i), 1, 0}});
    test::BuildModel(model, {test::Soup(t)});
  }
  Triangle& tri(int i) { return model.Triangles[i]; }
  void Select(std::initializer_list<int> which) {
    for (int i = 0; i < 4; ++i) SetMarks(tri(i), kMarkSelected, false);
    for (int i : which) tri(i).Marks |= kMarkSelected;
  }
};

TEST(SmoothingGroups, NewGroupFromTheSelection) {
  GroupFixture f;
  EXPECT_EQ(NewSmoothingGroup(f.model, f.light, f.messages, 0.002f), kNothingSelected);
  EXPECT_EQ(f.model.GroupCount[0], 1);
  EXPECT_FALSE(f.model.PartFlags[0] & kPartNormalsInitialised);

  // Every triangle selected in a part that has only "Base": Base stays row 0.
  f.Select({0, 1, 2, 3});
  f.tri(3).SmoothingWord = kSmoothAcross;  // flags are cleared by the new group
  EXPECT_EQ(NewSmoothingGroup(f.model, f.light, f.messages, 0.002f), 0);
  EXPECT_EQ(f.model.GroupCount[0], 2);
  EXPECT_EQ(f.model.SmoothingGroups[0][0].GroupId, 0);
  EXPECT_EQ(f.model.SmoothingGroups[0][1].GroupId, 8);
  // The last selected triangle came from Base with key 0: its angle 60 is inherited.
  EXPECT_EQ(f.model.SmoothingGroups[0][1].AngleLimit, 60);
  EXPECT_EQ(f.model.CurrentGroup[0], 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.tri(i).SmoothingWord, 8);
  EXPECT_TRUE(f.model.PartFlags[0] & kPartNormalsInitialised);

  // Moving two triangles to a new group: id 16, angle from group 8 (changed to 25).
  f.model.SmoothingGroups[0][1].AngleLimit = 25;
  f.Select({1, 2});
  EXPECT_EQ(NewSmoothingGroup(f.model, f.light, f.messages, 0.002f), 0);
  EXPECT_EQ(f.model.SmoothingGroups[0][2].GroupId, 16);
  EXPECT_EQ(f.model.SmoothingGroups[0][2].AngleLimit, 25);

  // Moving the rest empties group 8: it is purged and the result says so.
  f.Select({0, 3});
  EXPECT_EQ(NewSmoothingGroup(f.model, f.light, f.messages, 0.002f), 1);
  EXPECT_EQ(f.model.GroupCount[0], 3);
  EXPECT_EQ(f.model.SmoothingGroups[0][1].GroupId, 16);
  // The id was chosen while group 8 still had members.
  EXPECT_EQ(f.model.SmoothingGroups[0][2].GroupId, 24);
  EXPECT_TRUE(f.messages.shown.empty());
}

TEST(SmoothingGroups, A65thGroupIsRefusedWithTheMessage) {
  GroupFixture f;
  f.model.GroupCount[0] = 64;
  for (int g = 1; g < 64; ++g) f.model.SmoothingGroups[0][g] = {std::uint16_t(8 * g + 1000), 60};
  f.Select({0});
  const CarModel before = f.model;
  EXPECT_EQ(NewSmoothingGroup(f.model, f.light, f.messages, 0.002f), 0);
  ASSERT_EQ(f.messages.shown.size(), 1u);
  EXPECT_EQ(f.messages.shown[0], "Message: Maximal number of smoothing groups is 64!");
  EXPECT_EQ(f.model.GroupCount[0], 64);
  EXPECT_EQ(f.tri(0).SmoothingWord, before.Triangles[0].SmoothingWord);
}

TEST(SmoothingGroups, AddRemoveDeleteAndPurge) {
  GroupFixture f;
  f.model.GroupCount[0] = 3;
  f.model.SmoothingGroups[0][1] = {8, 30};
  f.model.SmoothingGroups[0][2] = {16, 40};
  f.tri(0).SmoothingWord = 8 | kSmoothAcross;
  f.tri(1).SmoothingWord = 8 | kEdgePainted;  // painted: its flags are not inherited
  f.tri(2).SmoothingWord = 16 | kEdgePainted | kSmoothAcross;

  // Adding takes the flags of the group's unpainted triangles.
  f.Select({3});
  EXPECT_EQ(AddToSmoothingGroup(f.model, f.light, 1, 0.002f), 0);
  EXPECT_EQ(f.tri(3).SmoothingWord, 8 | kSmoothAcross);
  f.Select({});
  EXPECT_EQ(AddToSmoothingGroup(f.model, f.light, 1, 0.002f), kNothingSelected);
  EXPECT_EQ(RemoveFromSmoothingGroup(f.model, f.light, 0.002f), kNothingSelected);

  // Removing the only member of group 16 purges its row.
  f.model.CurrentGroup[0] = 2;
  f.Select({2});
  EXPECT_EQ(RemoveFromSmoothingGroup(f.model, f.light, 0.002f), 1);
  EXPECT_EQ(f.tri(2).SmoothingWord, 0);
  EXPECT_EQ(f.model.GroupCount[0], 2);
  EXPECT_EQ(f.model.CurrentGroup[0], 1);

  // Deleting the last row makes the previous one current and ungroups its triangles.
  EXPECT_EQ(DeleteSmoothingGroup(f.model, f.light, 1, 0.002f), 0);
  EXPECT_EQ(f.model.GroupCount[0], 1);
  EXPECT_EQ(f.model.CurrentGroup[0], 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.tri(i).SmoothingWord, 0);
  // "Base" itself is never deleted.
  EXPECT_EQ(DeleteSmoothingGroup(f.model, f.light, 0, 0.002f), 0);
  EXPECT_EQ(f.model.GroupCount[0], 1);
  EXPECT_EQ(f.model.SmoothingGroups[0][0].GroupId, 0);
}

TEST(SmoothingGroups, DeletingAMiddleRowMovesTheLaterRowsDown) {
  GroupFixture f;
  f.model.GroupCount[0] = 4;
  for (int g = 1; g < 4; ++g) {
    f.model.SmoothingGroups[0][g] = {std::uint16_t(8 * g), std::uint16_t(10 * g)};
    f.tri(g).SmoothingWord = std::uint16_t(8 * g);
  }
  f.model.CurrentGroup[0] = 1;
  EXPECT_EQ(DeleteSmoothingGroup(f.model, f.light, 1, 0.002f), 0);
  EXPECT_EQ(f.model.GroupCount[0], 3);
  EXPECT_EQ(f.model.CurrentGroup[0], 1);
  EXPECT_EQ(f.model.SmoothingGroups[0][1].GroupId, 16);
  EXPECT_EQ(f.model.SmoothingGroups[0][2].GroupId, 24);
  EXPECT_EQ(f.tri(1).SmoothingWord, 0);
  EXPECT_EQ(f.tri(2).SmoothingWord, 16);
}

// Emptying a row before the current one purges it; the current group stays the same group,
// so the next command on it does not work on the group that moved into its place.
TEST(SmoothingGroups, PurgingAnEarlierRowKeepsTheCurrentGroup) {
  GroupFixture f;
  f.model.GroupCount[0] = 4;
  for (int g = 1; g < 4; ++g) {
    f.model.SmoothingGroups[0][g] = {std::uint16_t(8 * g), std::uint16_t(10 * g)};
    f.tri(g).SmoothingWord = std::uint16_t(8 * g);
  }
  // Group 8 (row 1) joins group 16 (row 2, current).
  f.model.CurrentGroup[0] = 2;
  f.Select({1});
  EXPECT_EQ(AddToSmoothingGroup(f.model, f.light, 2, 0.002f), 1);
  EXPECT_EQ(f.model.GroupCount[0], 3);
  EXPECT_EQ(f.model.SmoothingGroups[0][f.model.CurrentGroup[0]].GroupId, 16);
  EXPECT_EQ(f.model.CurrentGroup[0], 1);

  // Ungrouping row 1's triangles while row 2 is current; rows 0 and 2 stay.
  GroupFixture g;
  g.model.GroupCount[0] = 4;
  for (int r = 1; r < 4; ++r) {
    g.model.SmoothingGroups[0][r] = {std::uint16_t(8 * r), std::uint16_t(10 * r)};
    g.tri(r).SmoothingWord = std::uint16_t(8 * r);
  }
  g.model.CurrentGroup[0] = 2;
  g.Select({1});
  EXPECT_EQ(RemoveFromSmoothingGroup(g.model, g.light, 0.002f), 1);
  EXPECT_EQ(g.model.GroupCount[0], 3);
  EXPECT_EQ(g.model.CurrentGroup[0], 1);
  EXPECT_EQ(g.model.SmoothingGroups[0][1].GroupId, 16);
  // Emptying the current row itself: the row that follows takes its place.
  g.Select({2});
  EXPECT_EQ(RemoveFromSmoothingGroup(g.model, g.light, 0.002f), 1);
  EXPECT_EQ(g.model.CurrentGroup[0], 1);
  EXPECT_EQ(g.model.SmoothingGroups[0][1].GroupId, 24);
}

TEST(SmoothingGroups, BordersAndLookups) {
  GroupFixture f;
  f.model.GroupCount[0] = 2;
  f.model.SmoothingGroups[0][1] = {8, 30};
  f.tri(0).SmoothingWord = 8 | kEdgePainted;
  f.tri(1).SmoothingWord = 8;
  f.tri(2).SmoothingWord = 24 | 1;
  f.model.CurrentGroup[0] = 1;
  SmoothGroupBorders(f.model, f.light, 0.002f);
  EXPECT_EQ(f.tri(0).SmoothingWord, 8 | kSmoothAcross);
  EXPECT_EQ(f.tri(1).SmoothingWord, 8 | kSmoothAcross);
  EXPECT_EQ(f.tri(2).SmoothingWord, 24 | 1);
  HardenGroupBorders(f.model, f.light, 0.002f);
  EXPECT_EQ(f.tri(0).SmoothingWord, 8);
  EXPECT_EQ(f.tri(1).SmoothingWord, 8);

  EXPECT_EQ(GroupAngle(f.model, 0, 8), 30);
  EXPECT_EQ(GroupAngle(f.model, 0, 8 | kSmoothAcross), 100);
  EXPECT_EQ(GroupAngle(f.model, 0, 24), 100);
  EXPECT_EQ(GroupIndexOfId(f.model, 0, 8 | kEdgePainted), 1);
  EXPECT_EQ(GroupIndexOfId(f.model, 0, 24), 0);
  EXPECT_EQ(FreeGroupId(f.model, 0), 16);  // 8 and 24 are taken
}

// [SECTION] Welding: corners, saving and loading ---------------------------------------------

TEST(InitializeNormals, ThirdCornerNeverJoinsItsOwnTriangle) {
  // Triangle 1 is degenerate: corners 0 and 2 lie on the same point as triangle 0's corner 0.
  const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0}, d{0, 0, 1};
  CarModel model;
  test::BuildModel(model, {test::Soup({{a, b, c}, {a, d, a}})});
  model.SmoothingGroups[0][0].AngleLimit = 100;  // no limit: sharing is up to the corner rule
  Light light;
  ASSERT_TRUE(InitializeNormals(model, light, 0, 0.002f));
  const auto& corners = model.Triangles[1].Corners;
  EXPECT_EQ(corners[0], 0);
  EXPECT_NE(corners[2], corners[0]);
  EXPECT_EQ(model.Header.PartVertexCount[0], 5);
  // A collinear triangle has the face normal (0, 0, 0); its own vertices get (0, 0, 0) too.
  ComputeFaceNormals(&model.Vertices[0], &model.Triangles[0], 2);
  EXPECT_EQ(model.Triangles[1].FaceNormal.x, 0.0f);
  ASSERT_TRUE(InitializeNormals(model, light, 0, 0.002f));
  const Vector3 n = model.Normals[corners[2]];
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
  for (const Vector3& v : model.Normals) EXPECT_TRUE(std::isfinite(v.x + v.y + v.z));
}

TEST(InitializeNormals, WeldingAndGroupsSurviveSaveAndLoad) {
  // Big enough (at least 260 vertices) for the file to hold the smoothing data.
  CarModel model;
  test::BuildModel(model, {test::GridSoup(20, 0.1f), test::GridSoup(3, 0.5f)});
  RecordingMessages messages;
  Light light;
  model.GroupCount[0] = 3;
  model.SmoothingGroups[0][1] = {8, 35};
  model.SmoothingGroups[0][2] = {16, 100};
  const int M = model.Header.PartTriangleCount[0];
  for (int u = 0; u < M; ++u) {
    if (u % 3 == 1) model.Triangles[u].SmoothingWord = 8 | (u % 2 ? kSmoothAcross : 0);
    if (u % 7 == 2) model.Triangles[u].SmoothingWord = 16 | kEdgePainted;
    model.Triangles[u].Flags = static_cast<std::uint32_t>(u % 0x800);
  }
  ASSERT_TRUE(InitializeNormals(model, light, 0, 0.002f));
  ASSERT_LT(model.Header.PartVertexCount[0], 3 * M);
  ASSERT_GE(model.Header.PartVertexCount[0], 260);
  const CarModel welded = model;
  MemoryFile out(messages);
  ASSERT_TRUE(SaveModel(model, light, out));
  MemoryFile in(messages, out.bytes());
  CarModel loaded;
  ASSERT_TRUE(LoadModel(loaded, light, messages, in, false))
      << testing::PrintToString(messages.shown);
  ASSERT_EQ(loaded.PartCount(), 2);
  EXPECT_EQ(loaded.GroupCount[0], 3);
  EXPECT_EQ(loaded.SmoothingGroups[0][1].GroupId, 8);
  EXPECT_EQ(loaded.SmoothingGroups[0][1].AngleLimit, 35);
  EXPECT_EQ(loaded.SmoothingGroups[0][2].AngleLimit, 100);
  EXPECT_TRUE(loaded.PartFlags[0] & kPartNormalsInitialised);
  EXPECT_EQ(loaded.Header.PartVertexCount[0], welded.Header.PartVertexCount[0]);
  for (int u = 0; u < M; ++u) {
    const Triangle &a = loaded.Triangles[u], &b = welded.Triangles[u];
    ASSERT_EQ(a.SmoothingWord, b.SmoothingWord) << u;
    ASSERT_EQ(a.Flags & 0x7FF, b.Flags & 0x7FF) << u;
    ASSERT_EQ(a.Corners, b.Corners) << u;
    ASSERT_EQ(a.U, b.U) << u;
    ASSERT_EQ(a.V, b.V) << u;
  }
  // Welding the loaded part again gives the same vertices: nothing was lost on the way.
  CarModel again = loaded;
  ASSERT_TRUE(InitializeNormals(again, light, 0, 0.002f));
  EXPECT_EQ(again.Header.PartVertexCount[0], welded.Header.PartVertexCount[0]);
}

}  // namespace
}  // namespace vornelle
