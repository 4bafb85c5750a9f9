// The texts of the status line: what the pointer is over in the view and the car's counts.
// The result of the last command reaches the window through WindowHost::ShowStatus.
#pragma once

#include <string>
#include <vector>

#include "model/car_model.h"
#include "view3d/view.h"

namespace vornelle {

// What lies under the client point (x, y) in the last frame: in Surfaces mode the
// triangle and its surface flags ("Triangle 12 of :HB: No Cull, Semi Transparent"), in the
// other modes the part ("Part 3 :HB"). "" outside the view, without a model or over
// nothing. Uses the draw list and screen points the renderer left, nearest entry first.
std::string PointerStatusText(const View3D& view, const CarModel& model, int clientX, int clientY);

// "12 parts, 2345 triangles, 1250 vertices, 8 dummies"; "No car loaded" without a model.
std::string CarCountsText(const CarModel& model);

// The lines shown beside the about picture: the program and its version, the licence and
// the project's address.
std::vector<std::string> AboutLines();

}  // namespace vornelle
