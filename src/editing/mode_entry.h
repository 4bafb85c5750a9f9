// Entering an edit mode: what the Colors and Surfaces modes need before they are shown. The
// editor's mode commands and the command line's render --mode both go through here.
#pragma once

#include <cstdint>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// Prepares the car and the view flags for `mode` (an EditMode):
//   * Colors shows the colours on the texture only: when the view is not textured,
//     "Colors can only be displayed on textures." and, for a car with a texture, the view
//     turns textured (solid off); the texture copy is then tinted with the current preset.
//   * Surfaces needs the current part's normals: when they were never initialised, the
//     question "The normals of the selected part have to be initalized." and, on OK, the
//     part is made ready with `weldTolerance`: a part whose smoothing was never set here
//     (HasDefaultSmoothing) gets groups derived from its own welding and keeps its vertices
//     and normals (DeriveSmoothingGroups), so the car looks as it did; any other part is
//     welded (InitializeNormals).
// False only when that question was cancelled: the mode is not to be entered, and nothing was
// changed. `viewFlags` is the view's ViewFlags.
bool PrepareModeEntry(CarModel& model, Light& light, std::uint32_t& viewFlags, Messages& messages,
                      int mode, float weldTolerance);

}  // namespace vornelle
