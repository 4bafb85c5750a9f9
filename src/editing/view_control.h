// View control: the view keys and the commands that put camera and light back into a known
// state, and the perspective factor.
#pragma once

#include <functional>

#include "model/car_model.h"
#include "model/light.h"
#include "view3d/view.h"

namespace vornelle {

// Command numbers of the view keys (accelerator-only).
constexpr int kCommandNextView = 1100;  // Tab, handled by the window procedure
constexpr int kCommandRight = 1110;
constexpr int kCommandLeft = 1111;
constexpr int kCommandDown = 1112;
constexpr int kCommandUp = 1113;
constexpr int kCommandPageUp = 1114;
constexpr int kCommandPageDown = 1115;
constexpr int kCommandEnd = 1116;

// Free camera (ViewSlot 0): 1110..1115 clear the orbits and the elevation spin and start a
// spin with its step; 1116 stops every motion through `stopAnimation` (the window layer's
// StopAnimation; when empty, StopMotions). Result 0: the idle loop moves the camera.
// Parallel view: 1110..1115 pan by 0.02 or change ParallelScale by 2 within 1..1000, 1116
// changes nothing; the camera Direction is recomputed; result 1. Other commands: 0.
int ViewKeyCommand(View3D& view, CarModel& model, int command,
                   const std::function<void()>& stopAnimation = {});

// The mouse wheel: each notch (positive: as Page Up, negative: as Page Down) is one step of
// the page keys at once. Free camera: Distance -= or += 0.02 (one frame of their zoom, kept
// within 0.5..50 as the zoom keeps it), no motion started; parallel view: ParallelScale += or
// -= 2 within 1..1000. The Direction is recomputed. At most 100 notches are taken.
void WheelZoom(View3D& view, int notches);

// Free camera: azimuth 900, elevation 1260, FocalFactor from FieldOfView. Always: pan 0,
// OrbitAboutPart 0 (the panel shows button 1246 released), then FitView.
void ResetView(View3D& view, const CarModel& model);

// For a car just opened, imported or updated: ResetView of the live camera, and every other
// slot is fitted to this car too (the free camera at once, the parallel views when next
// shown), so nothing of the last car's framing carries over.
void ResetViewsForNewCar(View3D& view, const CarModel& model);

// Radius r = PartRadius of the current part with OrbitAboutPart, else the largest HalfSize
// component; pan 0; free camera: Distance = cos * (r / sin) of half the field of view, at
// least 0.5, Direction recomputed; parallel view: ParallelScale = (min(w, h) - 16) / (2r).
// Then the eye position. A radius of 0 (or a tiny view) keeps every value finite: the
// distance becomes 0.5 and the scale 1.0.
void FitView(View3D& view, const CarModel& model);

// IntensitiesValid 0, azimuth and elevation 180, Direction from them, shares 0.75 / 0.25.
void ResetLight(const View3D& view, Light& light);

// -(m / sin h) * cos h with h = pi * f / 360 and m = min(view width, height) / 2 (integer
// halving), in double precision; 0.0 when f >= 180 or f <= 0.
float ComputeFocalFactor(const View3D& view, int fieldOfView);

}  // namespace vornelle
