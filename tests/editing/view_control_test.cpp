// View keys, resets, fitting and the perspective factor.
#include "editing/view_control.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless.h"

namespace vornelle {
namespace {

// Starting state shared by the tests below. Part 1 is current with radius 0.5 while the car's
// largest half size is 2.0, so a fit to the part and a fit to the whole car give different
// distances and a check can tell which one was used.
struct Scene {
  std::unique_ptr<View3D> view = std::make_unique<View3D>();
  CarModel model;
  Light light;
  Scene() {
    InitView3D(*view, 1000, 700);
    SetViewSize(view->Buffers, 992, 648);  // 800 x 600
    model.Header.HalfSize = Vector3{1.0f, 0.6f, 2.0f};
    model.Header.PartCount = 2;
    model.PartRadius[1] = 0.5f;
    model.CurrentPart = 1;
  }
};

TEST(ViewKeyTest, FreeCameraStartsSpinsThatCombine) {
  Scene s;
  View3D& v = *s.view;
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandRight), 0);
  EXPECT_EQ(v.AnimationFlags, kSpinAzimuth);
  EXPECT_EQ(v.AzimuthStep, 4);
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandPageUp), 0);
  EXPECT_EQ(v.AnimationFlags, kSpinAzimuth | kSpinDistance);
  EXPECT_FLOAT_EQ(v.ZoomStep, -0.02f);
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandDown), 0);
  EXPECT_EQ(v.AnimationFlags, kSpinAzimuth | kSpinDistance | kSpinElevation);
  EXPECT_EQ(v.ElevationStep, 4);
  // Both orbit flags are added so that the next key has something to drop: Right clears them
  // together with the elevation spin but keeps the distance spin. The order matters, since Down
  // pressed after Right kept the azimuth spin.
  v.AnimationFlags |= kOrbitCamera | kOrbitLight;
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandRight), 0);  // stops the elevation spin
  EXPECT_EQ(v.AnimationFlags, kSpinAzimuth | kSpinDistance);
  ViewKeyCommand(v, s.model, kCommandLeft);
  EXPECT_EQ(v.AzimuthStep, -4);
  ViewKeyCommand(v, s.model, kCommandUp);
  EXPECT_EQ(v.ElevationStep, -4);
  ViewKeyCommand(v, s.model, kCommandPageDown);
  EXPECT_FLOAT_EQ(v.ZoomStep, 0.02f);
  // End takes an optional callback, which runs once here; the second call passes none and must
  // work without it.
  int stops = 0;
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandEnd, [&] { ++stops; }), 0);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandEnd), 0);  // the motion half by itself
  EXPECT_EQ(v.AnimationFlags, 0u);
  EXPECT_EQ(v.AzimuthStep, 0);
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandNextView), 0);
}

TEST(ViewKeyTest, ParallelViewPansAndScalesInSteps) {
  Scene s;
  View3D& v = *s.view;
  SwitchViewSlot(v, 2);
  v.Cam.ParallelScale = 999.0f;
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandPageUp), 1);
  EXPECT_FLOAT_EQ(v.Cam.ParallelScale, 1000.0f);
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandPageUp), 1);
  EXPECT_FLOAT_EQ(v.Cam.ParallelScale, 1000.0f);
  v.Cam.ParallelScale = 2.5f;
  ViewKeyCommand(v, s.model, kCommandPageDown);
  EXPECT_FLOAT_EQ(v.Cam.ParallelScale, 1.0f);
  // Two steps right and one left leave a single step of 0.02; further down, one up and two down
  // end at -0.02.
  ViewKeyCommand(v, s.model, kCommandRight);
  ViewKeyCommand(v, s.model, kCommandRight);
  ViewKeyCommand(v, s.model, kCommandLeft);
  EXPECT_FLOAT_EQ(v.Cam.PanX, 0.02f);
  ViewKeyCommand(v, s.model, kCommandUp);
  EXPECT_FLOAT_EQ(v.Cam.PanY, 0.02f);
  ViewKeyCommand(v, s.model, kCommandDown);
  ViewKeyCommand(v, s.model, kCommandDown);
  EXPECT_FLOAT_EQ(v.Cam.PanY, -0.02f);
  const Camera before = v.Cam;
  EXPECT_EQ(ViewKeyCommand(v, s.model, kCommandEnd), 1);  // only redraws
  EXPECT_EQ(v.Cam.PanX, before.PanX);
  EXPECT_EQ(v.Cam.ParallelScale, before.ParallelScale);
  EXPECT_EQ(v.AnimationFlags, 0u);
}

TEST(ResetTest, ResetViewFitsTheFreeCamera) {
  Scene s;
  View3D& v = *s.view;
  v.Cam.Azimuth = 3;
  v.Cam.Elevation = 7;
  v.Cam.PanX = 4;
  v.OrbitAboutPart = 1;
  ResetView(v, s.model);
  // Angles count in quarter degrees, 1440 to a full turn, so 900 is 225 degrees and 1260 is 315.
  EXPECT_EQ(v.Cam.Azimuth, 900);
  EXPECT_EQ(v.Cam.Elevation, 1260);
  EXPECT_EQ(v.Cam.PanX, 0.0f);
  EXPECT_EQ(v.OrbitAboutPart, 0);
  EXPECT_FLOAT_EQ(v.Cam.FocalFactor, ComputeFocalFactor(v, 46));
  // Half of 46 degrees is 92 quarter degrees; r = 2.0 (largest half size).
  const SinCosValue h = SinCos(v.Sine, 92);
  // At this distance a half height of r spans half the field of view: r * cos / sin, here 2.0 *
  // 2.356, about 4.71.
  EXPECT_FLOAT_EQ(v.Cam.Distance, static_cast<float>(h.cos * (2.0 / h.sin)));
  // Elevation comes before azimuth in this call. The result is scaled by the distance and is no
  // unit vector, which is why the eye position can be compared with it directly.
  const auto d = DirectionFromAngles(v.Sine, 1260, 900, v.Cam.Distance);
  EXPECT_EQ(v.Cam.Direction, d);
  EXPECT_FLOAT_EQ(v.EyePosition.x, static_cast<float>(d[0]));
  // Orbiting the current part fits its radius.
  v.OrbitAboutPart = 1;
  FitView(v, s.model);
  EXPECT_FLOAT_EQ(v.Cam.Distance, static_cast<float>(h.cos * (0.5 / h.sin)));
}

TEST(ResetTest, TinyCarNeverNearerThanHalfAUnitAndParallelScale) {
  Scene s;
  View3D& v = *s.view;
  s.model.Header.HalfSize = Vector3{0.01f, 0.02f, 0.0f};
  // The largest half size, 0.02, would give a distance of about 0.047, so the lower limit of 0.5
  // applies.
  FitView(v, s.model);
  EXPECT_FLOAT_EQ(v.Cam.Distance, 0.5f);
  s.model.Header.HalfSize = Vector3{};
  FitView(v, s.model);
  EXPECT_FLOAT_EQ(v.Cam.Distance, 0.5f);
  // A parallel view entered for the first time asks for a reset; the scale fills the view.
  s.model.Header.HalfSize = Vector3{1.0f, 0.6f, 2.0f};
  EXPECT_TRUE(SwitchViewSlot(v, 5));
  ResetView(v, s.model);
  // The view height of 600 less 16, divided by the car's full extent of 2 * 2.0, gives 146.
  EXPECT_FLOAT_EQ(v.Cam.ParallelScale, (600 - 16) / 4.0f);
  EXPECT_EQ(v.Cam.Azimuth, 360);       // the parallel view keeps its angles
  EXPECT_FALSE(SwitchViewSlot(v, 5));  // already fitted
  EXPECT_FALSE(SwitchViewSlot(v, 0));
  // Slots keep their own camera values: leaving slot 5, whose azimuth is 360, brings back the 900
  // of slot 0.
  EXPECT_EQ(v.Cam.Azimuth, 900);
  s.model.Header.HalfSize = Vector3{};
  SwitchViewSlot(v, 6);
  FitView(v, s.model);
  // With no extent, 584 would be divided by zero; the fit has to keep an infinite scale out of the
  // camera.
  EXPECT_TRUE(std::isfinite(v.Cam.ParallelScale));
}

TEST(ResetTest, ResetLightAndFocalFactor) {
  Scene s;
  s.light.Azimuth = 5;
  s.light.Diffuse = 0.1;
  s.light.IntensitiesValid = true;
  ResetLight(*s.view, s.light);
  EXPECT_EQ(s.light.Azimuth, 180);
  EXPECT_EQ(s.light.Elevation, 180);
  EXPECT_DOUBLE_EQ(s.light.Diffuse, 0.75);
  EXPECT_DOUBLE_EQ(s.light.Ambient, 0.25);
  EXPECT_FALSE(s.light.IntensitiesValid);
  // Both angles of 180 are 45 degrees, so x and z are cos 45 * sin 45 = 0.5 and y is -sin 45.
  EXPECT_NEAR(s.light.Direction[0], 0.5, 1e-9);
  EXPECT_NEAR(s.light.Direction[1], -0.70710678, 1e-8);
  EXPECT_NEAR(s.light.Direction[2], 0.5, 1e-9);
  for (int f : {0, -1, 180, 181, 360}) EXPECT_EQ(ComputeFocalFactor(*s.view, f), 0.0f) << f;
  // Half of 90 degrees in radians. Its cotangent is 1, so the factor is minus half the smaller
  // view side, about -300.
  const double h = 3.141592654 * 90 / 360;
  EXPECT_FLOAT_EQ(ComputeFocalFactor(*s.view, 90),
                  static_cast<float>(-(300 / std::sin(h)) * std::cos(h)));
  // The view was set up for 1000 x 700, and 700 - 48 = 652 caps the height, so the 999 asked for
  // here is cut and half the smaller side is 326.
  SetViewSize(s.view->Buffers, 192 + 801, 48 + 999);  // 801 x 652: m = 400 / 2... min is 652
  EXPECT_FLOAT_EQ(ComputeFocalFactor(*s.view, 90),
                  static_cast<float>(-(326 / std::sin(h)) * std::cos(h)));
}

}  // namespace
}  // namespace vornelle
