// View keys, view and light resets, fitting and the perspective factor.
#include "editing/view_control.h"

#include <algorithm>
#include <cmath>

namespace vornelle {

namespace {

// Turns view keys and wheel notches into motion flags or direct camera changes, and puts camera
// and light back to set values. ViewSlot chooses the branch: slot 0 is framed by its angles and
// Distance, the others by pan and ParallelScale. The view resets set their values first and then
// go through FitView, which derives the framing from the model's size.
constexpr double kPi = 3.141592654;

// Distance is an input beside the two angles, so a zoom must be followed by this call just as a
// turn must.
void RecomputeDirection(View3D& view) {
  Camera& c = view.Cam;
  c.Direction = DirectionFromAngles(view.Sine, c.Elevation, c.Azimuth, c.Distance);
}

}  // namespace

int ViewKeyCommand(View3D& view, CarModel& model, int command,
                   const std::function<void()>& stopAnimation) {
  if (command < kCommandRight || command > kCommandEnd) return 0;
  Camera& c = view.Cam;
  if (view.ViewSlot == 0) {
    if (command == kCommandEnd) {
      if (stopAnimation)
        stopAnimation();
      else
        StopMotions(view, model);
      return 0;
    }
    // The azimuth and distance spins are left alone, so Page Up during an azimuth spin zooms while
    // the turning goes on. An elevation spin ends here unless Up or Down sets it again.
    view.AnimationFlags &= ~(kOrbitCamera | kOrbitLight | kSpinElevation);
    switch (command) {
      case kCommandRight:
        view.AnimationFlags |= kSpinAzimuth;
        view.AzimuthStep = 4;
        break;
      case kCommandLeft:
        view.AnimationFlags |= kSpinAzimuth;
        view.AzimuthStep = -4;
        break;
      case kCommandDown:
        view.AnimationFlags |= kSpinElevation;
        view.ElevationStep = 4;
        break;
      case kCommandUp:
        view.AnimationFlags |= kSpinElevation;
        view.ElevationStep = -4;
        break;
      case kCommandPageUp:
        view.AnimationFlags |= kSpinDistance;
        view.ZoomStep = -0.02f;
        break;
      case kCommandPageDown:
        view.AnimationFlags |= kSpinDistance;
        view.ZoomStep = 0.02f;
        break;
    }
    return 0;
  }
  switch (command) {
    case kCommandRight:
      c.PanX += 0.02f;
      break;
    case kCommandLeft:
      c.PanX -= 0.02f;
      break;
    case kCommandDown:
      c.PanY -= 0.02f;
      break;
    case kCommandUp:
      c.PanY += 0.02f;
      break;
    case kCommandPageUp:
      c.ParallelScale = std::min(c.ParallelScale + 2.0f, 1000.0f);
      break;
    case kCommandPageDown:
      c.ParallelScale = std::max(c.ParallelScale - 2.0f, 1.0f);
      break;
    default:
      break;
  }
  RecomputeDirection(view);
  return 1;
}

void WheelZoom(View3D& view, int notches) {
  Camera& c = view.Cam;
  // With the cap, one call moves Distance by at most 2.0 or ParallelScale by at most 200.
  const int steps = std::min(std::abs(notches), 100);
  const bool in = notches > 0;
  for (int i = 0; i < steps; ++i) {
    if (view.ViewSlot == 0)
      c.Distance = std::clamp(c.Distance + (in ? -0.02f : 0.02f), 0.5f, 50.0f);
    else if (in)
      c.ParallelScale = std::min(c.ParallelScale + 2.0f, 1000.0f);
    else
      c.ParallelScale = std::max(c.ParallelScale - 2.0f, 1.0f);
  }
  RecomputeDirection(view);
}

void ResetView(View3D& view, const CarModel& model) {
  Camera& c = view.Cam;
  if (view.ViewSlot == 0) {
    c.Azimuth = 900;
    c.Elevation = 1260;
    c.FocalFactor = ComputeFocalFactor(view, c.FieldOfView);
  }
  c.PanX = c.PanY = 0.0f;
  // Must be cleared before FitView, which would otherwise take the radius of the current part
  // instead of the whole car's size.
  view.OrbitAboutPart = 0;
  FitView(view, model);
}

void ResetViewsForNewCar(View3D& view, const CarModel& model) {
  const int live = view.ViewSlot;
  // ResetView works on the live camera only, so while a parallel view is live, slot 0 is borrowed
  // into view.Cam, reset and stored back. ViewSlot changes with it because ResetView and FitView
  // branch on it.
  if (live > 0 && live < kPresetViewCount) {
    const Camera kept = view.Cam;
    view.ViewSlot = 0;
    view.Cam = view.Presets[0];
    ResetView(view, model);
    view.Presets[0] = view.Cam;
    view.ViewSlot = live;
    view.Cam = kept;
  }
  for (int s = 1; s < kPresetViewCount; ++s)
    if (s != live) view.Presets[s].ParallelScale = 0.0f;  // fitted when next shown
  ResetView(view, model);
}

void FitView(View3D& view, const CarModel& model) {
  Camera& c = view.Cam;
  float r;
  const int part = model.CurrentPart;
  if (view.OrbitAboutPart && part >= 0 && part < kMaxParts) {
    r = model.PartRadius[part];
  } else {
    const Vector3& h = model.Header.HalfSize;
    r = std::max({h.x, h.y, h.z});
  }
  c.PanX = c.PanY = 0.0f;
  if (view.ViewSlot == 0) {
    // FieldOfView is in degrees and the sine lookup counts quarter degrees: 60 gives 120, the half
    // angle of 30 degrees. With r = 2 the distance is 2 * 0.866 / 0.5, about 3.46.
    const SinCosValue v = SinCos(view.Sine, c.FieldOfView * 4 / 2);
    float d = v.sin != 0.0 ? static_cast<float>(v.cos * (static_cast<double>(r) / v.sin)) : 0.0f;
    // A zero half angle or a broken radius gives no usable distance; take the nearest.
    if (!std::isfinite(d) || d < 0.5f) d = 0.5f;
    c.Distance = d;
    RecomputeDirection(view);
  } else {
    const ViewRect& rect = view.Buffers.Rect;
    // The shorter side decides, less 16 pixels of margin: an 800 by 616 view and r = 1.5 give 600
    // / 3 = 200.
    const int m = std::min(rect.Width, rect.Height);
    // A car of no size (every half size 0) would make the scale infinite.
    const float s = r != 0.0f ? static_cast<float>((m - 16) / (2.0 * r)) : 1.0f;
    c.ParallelScale = std::isfinite(s) ? s : 1.0f;
  }
  ComputeEyePosition(view, model);
}

void ResetLight(const View3D& view, Light& light) {
  light.IntensitiesValid = false;
  light.Azimuth = 180;
  light.Elevation = 180;
  light.Direction = DirectionFromAngles(view.Sine, 180, 180, 1.0f);
  light.Diffuse = 0.75;
  light.Ambient = 0.25;
}

// For 60 degrees in an 800 by 600 view, h is 30 degrees and m is 300, giving about -519.6. The
// range check keeps h strictly between 0 and 90 degrees, so the sine is never zero.
float ComputeFocalFactor(const View3D& view, int fieldOfView) {
  if (fieldOfView >= 180 || fieldOfView <= 0) return 0.0f;
  const double h = kPi * fieldOfView / 360.0;
  const int m = std::min(view.Buffers.Rect.Width, view.Buffers.Rect.Height) / 2;
  return static_cast<float>(-(m / std::sin(h)) * std::cos(h));
}

}  // namespace vornelle
