// Angles, projection, intensities, the transform and the idle motions.
#include <cmath>

#include "editing/view_control.h"
#include "samples/sample_car.h"
#include "view_fixture.h"

namespace vornelle::testing {
namespace {

// Angles are whole numbers with 1440 to the turn, so 4 units make one degree. The table covers the
// first quarter, entries 0 to 360 inclusive, and SinCos derives the other three quarters from it
// by mirroring and changing signs.
TEST(SineTableTest, EntriesAndQuadrants) {
  SineTable t;
  FillSineTable(t);
  EXPECT_DOUBLE_EQ(t[0], 0.0);
  // The expected value uses the same shortened pi as the rest of these tests. EXPECT_DOUBLE_EQ
  // allows only 4 units in the last place, so a longer pi could give a mismatch.
  EXPECT_DOUBLE_EQ(t[180], std::sin(180 * 3.141592654 / 720));
  EXPECT_NEAR(t[360], 1.0, 1e-15);
  EXPECT_NE(t[360], t[359]);
  struct Case {
    int angle;
    double sin, cos;
  } cases[] = {{0, 0.0, 1.0},          {180, t[180], t[180]},   {360, t[360], -0.0},
               {540, t[180], -t[180]}, {720, -0.0, -t[360]},    {900, -t[180], -t[180]},
               {1080, -t[360], t[0]},  {1260, -t[180], t[180]}, {1439, -t[1], t[359]},
               {1440, 0.0, 1.0}};
  for (const Case& c : cases) {
    const SinCosValue v = SinCos(t, c.angle);
    EXPECT_DOUBLE_EQ(v.sin, c.sin) << c.angle;
    EXPECT_DOUBLE_EQ(v.cos, c.cos) << c.angle;
  }
  const SinCosValue right = SinCos(t, 360);
  // EXPECT_DOUBLE_EQ takes 0.0 and -0.0 as equal, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(right.cos));  // -0.0, not +0.0
  // Outside 0..1440 the angle is wrapped first.
  for (int a : {1441, 2000, 2879, -1, -1439, -3000}) {
    // Wrapping adds or removes whole turns: -3000 + 3 * 1440 = 1320. The results are compared
    // exactly, since both calls should end at the same table entries.
    const SinCosValue v = SinCos(t, a), w = SinCos(t, WrapAngle(a));
    EXPECT_EQ(v.sin, w.sin) << a;
    EXPECT_EQ(v.cos, w.cos) << a;
  }
  EXPECT_EQ(WrapAngle(-1), 1439);
  EXPECT_EQ(WrapAngle(1440), 0);
  EXPECT_EQ(WrapAngle(2881), 1);
}

TEST(CameraTest, StartUpValues) {
  auto view = MakeView(800, 600);
  const Camera& c = view->Cam;
  EXPECT_FLOAT_EQ(c.Distance, 20.0f);
  EXPECT_EQ(c.Elevation, 1260);
  EXPECT_EQ(c.Azimuth, 900);
  // Direction is the eye position relative to the target, and its length is the distance: 100 +
  // 200 + 100 = 400, the square of 20. The angles are 315 degrees of elevation and 225 of azimuth.
  EXPECT_NEAR(c.Direction[0], -10.0, 1e-8);
  EXPECT_NEAR(c.Direction[1], 14.142135, 1e-6);
  EXPECT_NEAR(c.Direction[2], -10.0, 1e-8);
  EXPECT_EQ(view->ViewFlags, 0xC2u);
  EXPECT_EQ(view->CameraSubMode, 1);
  // Preset k sits on the side the table names: the eye direction from the target.
  struct Side {
    int slot;
    double x, y, z;
  } sides[] = {{1, 0, 0, -100}, {2, -100, 0, 0}, {3, 0, 100, 0},
               {4, 0, 0, 100},  {5, 100, 0, 0},  {6, 0, -100, 0}};
  // The eye sits 100 units out along one axis in each preset. The index into Presets equals the
  // slot number stored in it.
  for (const Side& s : sides) {
    const Camera& p = view->Presets[s.slot];
    EXPECT_EQ(p.ViewSlot, s.slot);
    EXPECT_EQ(p.FieldOfView, 0);
    EXPECT_FLOAT_EQ(p.ParallelScale, 0.0f);
    EXPECT_NEAR(p.Direction[0], s.x, 1e-9) << s.slot;
    EXPECT_NEAR(p.Direction[1], s.y, 1e-9) << s.slot;
    EXPECT_NEAR(p.Direction[2], s.z, 1e-9) << s.slot;
  }
  // The light marker template: radius 1 rings, the centre at 24 and 49.
  EXPECT_FLOAT_EQ(view->Lights.Template[0].z, 1.0f);
  // A ring has 24 points, 15 degrees apart, so entry 6 is a quarter turn from entry 0. The second
  // ring starts at 25, after the first centre, and 0.259 is the sine of 15 degrees to three
  // places.
  EXPECT_FLOAT_EQ(view->Lights.Template[6].y, -1.0f);
  EXPECT_FLOAT_EQ(view->Lights.Template[25 + 1].x, 0.259f);
  EXPECT_FLOAT_EQ(view->Lights.Template[24].z, 0.0f);
}

TEST(ProjectionTest, PerspectiveParallelAndTheEyePlane) {
  auto view = MakeView(800, 600);
  view->Cam.FocalFactor = ComputeFocalFactor(*view, 46);
  // m = 300, half angle 23 degrees.
  EXPECT_NEAR(view->Cam.FocalFactor, -300.0 / std::tan(23 * 3.141592654 / 180), 1e-3);
  // The first three points lie in front of the eye, where z is negative. The last three lie on the
  // eye plane or behind it and cannot be divided by their depth.
  const Vector3 points[] = {{1, 1, -10}, {0, 0, -5},  {-2, 3, -20},
                            {1, 1, 0},   {-1, -1, 0}, {1, -1, 5}};
  ScreenPoint s[6];
  ProjectPerspective(*view, points, s, 6);
  const double F = view->Cam.FocalFactor;
  auto expectPoint = [&](int i) {
    const double x = points[i].x, y = points[i].y, z = points[i].z;
    // For z = -10 this is (-706.76 + 10) / 10 = -69.68, so x = 1 lands at 400 + 1 + 69.68. The y
    // term has the opposite sign, because screen rows count downwards.
    const double k = (F - z) / -z;
    EXPECT_EQ(s[i].x, std::floor(400.0 + (x - x * k))) << i;
    EXPECT_EQ(s[i].y, std::floor(300.0 + (y * k - y))) << i;
  };
  expectPoint(0);
  expectPoint(2);
  EXPECT_EQ(s[0].x, 470.0f);  // 400 + 1 + 69.675 floored
  EXPECT_EQ(s[0].y, 229.0f);  // a positive y moves up the screen
  EXPECT_EQ(s[1].x, 400.0f);
  EXPECT_EQ(s[1].y, 300.0f);
  // Points with z of 0 or more go to a far position of 10000000 on the side given by the sign of
  // x, and of y reversed. This avoids the division by zero and keeps the direction in which an
  // edge leaves the screen.
  EXPECT_EQ(s[3].x, 10000000.0f);
  EXPECT_EQ(s[3].y, -10000000.0f);
  EXPECT_EQ(s[4].x, -10000000.0f);
  EXPECT_EQ(s[4].y, 10000000.0f);
  EXPECT_EQ(s[5].x, 10000000.0f);
  EXPECT_EQ(s[5].y, 10000000.0f);

  // A field of view of 0 or 180 gives factor 0: everything in front lands on the centre.
  for (int fov : {0, 180, 200, -5}) {
    // With F = 0 the ratio (F - z) / -z becomes 1, so x - x * k is 0 whatever the point. Angles
    // outside 0 to 180 give the same factor as the two ends.
    view->Cam.FocalFactor = ComputeFocalFactor(*view, fov);
    EXPECT_EQ(view->Cam.FocalFactor, 0.0f) << fov;
    ProjectPerspective(*view, points, s, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s[i].x, 400.0f);
      EXPECT_EQ(s[i].y, 300.0f);
    }
  }

  // ProjectPoints picks the projection by ViewSlot: 0 is perspective, and slot 3 here is parallel.
  // The scale is in pixels per model unit, so 0 puts the points on the centre.
  view->ViewSlot = 3;
  view->Cam.ParallelScale = 0.0f;
  ProjectPoints(*view, points, s, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i].x, 400.0f);
  view->Cam.ParallelScale = 10.5f;
  ProjectPoints(*view, points, s, 6);
  // 410.5 is floored to 410 and 289.5 to 289. Flooring, not rounding, applies on both axes.
  EXPECT_EQ(s[0].x, std::floor(400.0 + 10.5));
  EXPECT_EQ(s[0].y, std::floor(300.0 - 10.5));
  EXPECT_EQ(s[3].x, s[0].x);  // depth has no effect
  EXPECT_EQ(s[5].y, std::floor(300.0 + 10.5));

  // The in-place form keeps z.
  Vector3 tips[1] = {{1, 1, -10}};
  // Back to the perspective slot, with a focal factor computed again, because the loop above left
  // it at 0.
  view->ViewSlot = 0;
  view->Cam.FocalFactor = ComputeFocalFactor(*view, 46);
  ProjectPointsInPlace(*view, tips, 1);
  EXPECT_EQ(tips[0].x, 470.0f);
  EXPECT_EQ(tips[0].y, 229.0f);
  EXPECT_EQ(tips[0].z, -10.0f);
}

TEST(RotationTest, ProductOrderAndCameraSpace) {
  auto view = MakeView(100, 100);
  // The arguments are the angles about x, y and z, in that order, and 360 units are a quarter
  // turn.
  BuildRotation(*view, 360, 0, 0);  // Rx(90 degrees)
  const Vector3 p[1] = {{0, 1, 0}};
  Vector3 q[1];
  RotatePoints(*view, p, q, 1);
  // Row vector times Rx: y' = y c, z' = y s.
  EXPECT_NEAR(q[0].y, 0.0, 1e-6);
  EXPECT_NEAR(q[0].z, 1.0, 1e-6);
  // Rz(c) * Rx(a) * Ry(b) differs from other orders.
  BuildRotation(*view, 100, 200, 300);
  const RotationMatrix m = view->Rotation;
  const RotationMatrix expected =
      MultiplyMatrices(MultiplyMatrices(RotationZ(view->Sine, 300), RotationX(view->Sine, 100)),
                       RotationY(view->Sine, 200));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(m[i][j], expected[i][j]);

  // The default camera: the target lies at z = -Distance and the eye at the origin.
  CarModel model;
  // ToCameraSpace uses the rotation stored in the view, so it must be rebuilt from the camera
  // angles first. The one left here by the check above belongs to other angles.
  BuildCameraRotation(*view);
  const Vector3 target[1] = {{0, 0, 0}};
  Vector3 cam[1];
  ToCameraSpace(*view, model, target, cam, 1, Vector3{});
  EXPECT_NEAR(cam[0].x, 0.0, 1e-6);
  EXPECT_NEAR(cam[0].y, 0.0, 1e-6);
  EXPECT_NEAR(cam[0].z, -20.0, 1e-6);
  const Vector3 eye[1] = {{static_cast<float>(view->Cam.Direction[0]),
                           static_cast<float>(view->Cam.Direction[1]),
                           static_cast<float>(view->Cam.Direction[2])}};
  // The tolerance is wider than for the target because the eye position has been rounded to float.
  ToCameraSpace(*view, model, eye, cam, 1, Vector3{});
  EXPECT_NEAR(cam[0].z, 0.0, 1e-5);
  EXPECT_NEAR(cam[0].x, 0.0, 1e-5);
}

// A one-part model with a few vertices whose normals are given.
CarModel NormalsModel(const std::vector<Vector3>& normals) {
  CarModel model;
  RecordingMessages messages;
  // EXPECT is used because the fatal ASSERT form returns without a value and does not compile in a
  // function that returns a model.
  EXPECT_TRUE(AllocateModelStorage(model, messages, static_cast<std::uint32_t>(normals.size())));
  model.Header.PartCount = 1;
  model.Header.PartTriangleCount[0] = static_cast<int>(normals.size());
  model.Header.PartVertexCount[0] = static_cast<int>(normals.size());
  model.Header.TriangleCount = static_cast<std::uint32_t>(normals.size());
  for (std::size_t i = 0; i < normals.size(); ++i) model.Normals[i] = normals[i];
  model.ModelLoaded = true;
  return model;
}

TEST(IntensityTest, AmbientDiffuseAndTheDummiesMaximum) {
  auto view = MakeView(100, 100);
  Light light;
  ResetLight(*view, light);
  const auto& L = light.Direction;
  // Direction points the way the light travels, so a surface is lit fully when its normal points
  // against it.
  const Vector3 against{static_cast<float>(-L[0]), static_cast<float>(-L[1]),
                        static_cast<float>(-L[2])};
  const Vector3 along{static_cast<float>(L[0]), static_cast<float>(L[1]), static_cast<float>(L[2])};
  CarModel model = NormalsModel({against, along, {0, 0, 0}, {50, 50, 50}, {-50, -50, -50}});
  UpdateVertexIntensities(*view, model, light);
  EXPECT_TRUE(light.IntensitiesValid);
  // Full light is 255. The ambient share is a quarter of it, 63.75, and it is what remains for a
  // normal facing away or a zero normal.
  EXPECT_NEAR(model.VertexIntensity[0], 255.0f, 1e-3);
  EXPECT_FLOAT_EQ(model.VertexIntensity[1], 63.75f);
  EXPECT_FLOAT_EQ(model.VertexIntensity[2], 63.75f);
  // Broken normals stay inside what a filler can use.
  EXPECT_GE(model.VertexIntensity[3], 0.0f);
  EXPECT_LT(model.VertexIntensity[3], 256.0f);
  EXPECT_LT(model.VertexIntensity[4], 256.0f);
  view->EditMode = kModeDummies;
  // The maximum drops to 160 and the ambient share to 160 / 4 = 40. IntensitiesValid is already
  // true from the first call, yet this call computes the values anew.
  UpdateVertexIntensities(*view, model, light);
  EXPECT_NEAR(model.VertexIntensity[0], 160.0f, 1e-3);
  EXPECT_FLOAT_EQ(model.VertexIntensity[1], 40.0f);
}

TEST(MotionTest, CameraOrbitSwingsBetween1259And1437) {
  auto view = MakeView(100, 100);
  Light light;
  view->AnimationFlags = kOrbitCamera;
  view->ElevationStep = 1;
  int highest = 0, lowest = 100000, flips = 0, lastStep = 1;
  for (int i = 0; i < 1000; ++i) {
    AnimateStep(*view, light);
    highest = std::max(highest, view->Cam.Elevation);
    lowest = std::min(lowest, view->Cam.Elevation);
    if (view->ElevationStep != lastStep) ++flips;
    lastStep = view->ElevationStep;
    // The elevation starts at 1260, so the 177th step, at i = 176, reaches 1437, and that same
    // step reverses the direction.
    if (i == 176) {
      EXPECT_EQ(view->Cam.Elevation, 1437);
      EXPECT_EQ(view->ElevationStep, -1);
    }
  }
  EXPECT_EQ(highest, 1437);
  EXPECT_EQ(lowest, 1259);
  // The first turn comes after 177 steps and later ones every 178, the width of the range: 177,
  // 355, 533, 711 and 889 make five within 1000 steps.
  EXPECT_GT(flips, 4);
  const auto d =
      DirectionFromAngles(view->Sine, view->Cam.Elevation, view->Cam.Azimuth, view->Cam.Distance);
  // Direction must be refreshed whenever the angles move. The comparison is exact, so it has to
  // come from the same function and inputs.
  EXPECT_EQ(view->Cam.Direction, d);
}

TEST(MotionTest, SpinsLightOrbitAndDriverMovement) {
  auto view = MakeView(100, 100);
  Light light;
  view->AnimationFlags = kSpinDistance;
  view->ZoomStep = 0.7f;
  for (int i = 0; i < 200; ++i) AnimateStep(*view, light);
  // 200 steps are more than enough to reach the limits, and the distance then stays at exactly 50
  // or 0.5.
  EXPECT_FLOAT_EQ(view->Cam.Distance, 50.0f);
  view->ZoomStep = -0.7f;
  for (int i = 0; i < 200; ++i) AnimateStep(*view, light);
  EXPECT_FLOAT_EQ(view->Cam.Distance, 0.5f);

  view->AnimationFlags = kSpinAzimuth;
  view->AzimuthStep = -4;
  view->Cam.Azimuth = 2;
  AnimateStep(*view, light);
  // 2 - 4 = -2, which wraps to 1438.
  EXPECT_EQ(view->Cam.Azimuth, 1438);

  view->AnimationFlags = kOrbitLight;
  // In this motion AzimuthStep drives the light's elevation, while its azimuth goes back by 4
  // units: 2 becomes 1438.
  view->AzimuthStep = 1;
  light.Elevation = 239;
  light.Azimuth = 2;
  light.IntensitiesValid = true;
  AnimateStep(*view, light);
  EXPECT_EQ(light.Azimuth, 1438);
  EXPECT_EQ(light.Elevation, 240);
  // Moving the light makes the stored vertex intensities stale, so the flag set above must be
  // cleared.
  EXPECT_FALSE(light.IntensitiesValid);
  AnimateStep(*view, light);
  EXPECT_EQ(light.Elevation, 241);
  // The step that brings the elevation to 241 also reverses the direction.
  EXPECT_EQ(view->AzimuthStep, -1);

  view->AnimationFlags = kDriverMovement;
  // ZoomStep is shared between motions: here it sets the pace of the driver swing instead of the
  // camera distance.
  view->ZoomStep = 16.0f;
  view->DriverAngle = 0;
  int highest = 0, lowest = 0;
  for (int i = 0; i < 100; ++i) {
    AnimateStep(*view, light);
    highest = std::max(highest, view->DriverAngle);
    lowest = std::min(lowest, view->DriverAngle);
  }
  EXPECT_EQ(highest, 128);
  EXPECT_EQ(lowest, -128);
}

// The sample car transformed twice gives the same arrays; light following the camera.
TEST(TransformTest, RepeatableAndLightFollowsTheCamera) {
  auto view = MakeView(320, 240);
  CarModel model;
  Light light;
  RecordingMessages messages;
  ASSERT_TRUE(BuildSampleCar(model, messages));
  view->Cam.FocalFactor = ComputeFocalFactor(*view, view->Cam.FieldOfView);
  ResetView(*view, model);
  ResetLight(*view, light);
  view->ViewFlags |= kViewNormals;
  TransformScene(*view, model, light);
  // These are copies, since the second transform overwrites the arrays in the model.
  const auto cam = model.CameraPoints;
  const auto screen = model.ScreenPoints;
  const auto tips = model.NormalTips;
  const std::uint32_t count = model.DrawListCount;
  // An empty draw list would make the comparison of the two counts meaningless.
  ASSERT_GT(count, 0u);
  TransformScene(*view, model, light);
  EXPECT_EQ(model.DrawListCount, count);
  for (std::size_t i = 0; i < cam.size(); ++i) {
    ASSERT_EQ(cam[i].z, model.CameraPoints[i].z);
    ASSERT_EQ(screen[i].x, model.ScreenPoints[i].x);
    ASSERT_EQ(tips[i].y, model.NormalTips[i].y);
  }
  view->LightFollowsCamera = 1;
  view->Cam.Elevation = 1300;
  view->Cam.Azimuth = 1000;
  TransformScene(*view, model, light);
  // The light's elevation is the camera's negated, 1440 - 1300 = 140, and its azimuth is half a
  // turn away, 1000 - 720 = 280.
  EXPECT_EQ(light.Elevation, 140);
  EXPECT_EQ(light.Azimuth, 280);
  // The light has just moved, so a true flag shows that the transform has already recomputed the
  // intensities.
  EXPECT_TRUE(light.IntensitiesValid);
}

TEST(TransformTest, DriverMovementTurnsThePartButKeepsMarkedVertices) {
  auto view = MakeView(320, 240);
  CarModel model;
  Light light;
  RecordingMessages messages;
  ASSERT_TRUE(BuildSampleCar(model, messages));
  const int part = model.CurrentPart;
  const int first = model.Header.PartFirstVertex[part];
  const int n = model.Header.PartVertexCount[part];
  // The first vertex is marked to stay, so at least one more is needed to see movement.
  ASSERT_GT(n, 1);
  model.VertexAnimFlags[first] = 4;
  // The copy must be taken before the movement starts, because the motion changes model.Vertices
  // itself.
  const std::vector<Vector3> before(model.Vertices.begin() + first,
                                    model.Vertices.begin() + first + n);
  StartDriverMovement(*view, model);
  view->ZoomStep = 16.0f;
  AnimateStep(*view, light);
  TransformScene(*view, model, light);
  EXPECT_EQ(model.Vertices[first].x, before[0].x);  // value-4 vertex stays
  int moved = 0;
  for (int i = 1; i < n; ++i)
    moved +=
        model.Vertices[first + i].x != before[i].x || model.Vertices[first + i].y != before[i].y;
  EXPECT_GT(moved, 0);
  StopMotions(*view, model);
  EXPECT_EQ(view->AnimationFlags, 0u);
  EXPECT_EQ(view->DriverAngle, 0);
  // Stopping restores the exact starting values. The check allows no rounding left over from
  // turning the part back.
  for (int i = 0; i < n; ++i) ASSERT_EQ(model.Vertices[first + i].y, before[i].y);
}

}  // namespace
}  // namespace vornelle::testing
