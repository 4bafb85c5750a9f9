// Smoothing groups derived from a part's own welding: a car whose smoothing was never set in
// the editor keeps its look when the Surfaces mode is entered, and a later weld joins and
// splits its vertices where the file did.
#include <gtest/gtest.h>

#include "editing/geometry.h"
#include "editing/mode_entry.h"
#include "fixture.h"
#include "model/light.h"

namespace vornelle {
namespace {

// One part, three patches: a ridge whose two sides meet at 90 degrees on shared vertices
// (smooth across, as a modelling program welds it), and two strips meeting at 20 degrees on
// vertices of their own (a hard edge the author kept).
test::PartSpec RidgeAndHardEdge() {
  test::PartSpec p;
  p.vertices = {{-1, 0, 0}, {0, 1, 0}, {0, 1, 1},      {-1, 0, 1},
                {1, 0, 0},  {1, 0, 1},                                   // ridge
                {2, 0, 0},  {3, 0, 0}, {3, 0, 1},      {2, 0, 1},        // strip
                {3, 0, 0},  {3, 0, 1}, {4, 0.364f, 0}, {4, 0.364f, 1}};  // strip
  p.triangles = {{0, 1, 2}, {0, 2, 3}, {1, 4, 5},    {1, 5, 2},
                 {6, 7, 8}, {6, 8, 9}, {10, 12, 13}, {10, 13, 11}};
  return p;
}

// Which corners name the same vertex, as a list of (triangle, corner) pairs per corner.
std::vector<std::vector<int>> Sharing(const CarModel& model) {
  const int m = model.Header.PartTriangleCount[0];
  std::vector<std::vector<int>> same(static_cast<std::size_t>(3 * m));
  for (int a = 0; a < 3 * m; ++a)
    for (int b = 0; b < 3 * m; ++b)
      if (model.Triangles[a / 3].Corners[a % 3] == model.Triangles[b / 3].Corners[b % 3])
        same[static_cast<std::size_t>(a)].push_back(b);
  return same;
}

TEST(DeriveSmoothingGroups, GroupsThePatchesAndTouchesNoVertex) {
  CarModel model;
  test::BuildModel(model, {RidgeAndHardEdge()});
  for (int i = 0; i < 14; ++i) model.Normals[i] = {0.0f, -1.0f, 0.0f};  // authored, not computed
  const CarModel before = model;
  ASSERT_TRUE(HasDefaultSmoothing(model, 0));
  ASSERT_TRUE(DeriveSmoothingGroups(model, 0, 0.002f));
  EXPECT_TRUE(model.PartFlags[0] & kPartNormalsInitialised);
  // The ridge and the first strip touch nowhere: one group; the second strip another.
  ASSERT_EQ(model.GroupCount[0], 3);
  EXPECT_EQ(model.SmoothingGroups[0][0].AngleLimit, 60);  // "Base" as it was
  EXPECT_EQ(model.SmoothingGroups[0][1].GroupId, 8);
  EXPECT_EQ(model.SmoothingGroups[0][2].GroupId, 16);
  EXPECT_EQ(model.SmoothingGroups[0][1].AngleLimit, 100);
  EXPECT_EQ(model.SmoothingGroups[0][2].AngleLimit, 100);
  const std::uint16_t words[8] = {8, 8, 8, 8, 8, 8, 16, 16};
  for (int t = 0; t < 8; ++t) EXPECT_EQ(model.Triangles[t].SmoothingWord, words[t]) << t;
  EXPECT_EQ(model.Header.PartVertexCount[0], 14);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(model.Normals[i].y, -1.0f) << i;
    EXPECT_EQ(model.Vertices[i].x, before.Vertices[i].x) << i;
  }
  for (int t = 0; t < 8; ++t) EXPECT_EQ(model.Triangles[t].Corners, before.Triangles[t].Corners);
}

// The weld that follows a change of a group joins and splits where the file did, unlike the
// weld under "Base" alone, which splits the ridge (90 > 60 degrees) and joins the hard edge.
TEST(DeriveSmoothingGroups, ALaterWeldKeepsTheFilesOwnSharing) {
  CarModel plain;
  test::BuildModel(plain, {RidgeAndHardEdge()});
  const auto file = Sharing(plain);
  CarModel derived = plain;
  Light light;
  ASSERT_TRUE(DeriveSmoothingGroups(derived, 0, 0.002f));
  ASSERT_TRUE(InitializeNormals(derived, light, 0, 0.002f));
  EXPECT_EQ(derived.Header.PartVertexCount[0], 14);
  EXPECT_EQ(Sharing(derived), file);
  ASSERT_TRUE(InitializeNormals(plain, light, 0, 0.002f));
  EXPECT_NE(Sharing(plain), file);
}

// Entering the Surfaces mode derives for a part without groups and welds a part with them.
TEST(DeriveSmoothingGroups, ModeEntryDerivesOnlyWhereNoSmoothingWasSet) {
  for (bool grouped : {false, true}) {
    SCOPED_TRACE(grouped);
    CarModel model;
    test::PartSpec part = RidgeAndHardEdge();
    if (grouped) part.smoothing = {8, 8, 8, 8, 8, 8, 8, 8};
    test::BuildModel(model, {part});
    if (grouped) {
      model.GroupCount[0] = 2;
      model.SmoothingGroups[0][1] = {8, 60};
    }
    Light light;
    RecordingMessages messages;
    std::uint32_t viewFlags = 0;
    ASSERT_TRUE(PrepareModeEntry(model, light, viewFlags, messages, 2, 0.002f));
    EXPECT_EQ(messages.shown.size(), 1u);  // the question, answered OK
    EXPECT_TRUE(model.PartFlags[0] & kPartNormalsInitialised);
    // The grouped part is welded under its own 60 degrees: the ridge splits, the hard edge
    // joins; the other keeps the file's sharing.
    EXPECT_EQ(Sharing(model) == Sharing([&] {
                CarModel file;
                test::BuildModel(file, {RidgeAndHardEdge()});
                return file;
              }()),
              !grouped);
  }
}

}  // namespace
}  // namespace vornelle
