// The view's one light. Its record lives with the model because loading, saving and undo
// clear IntensitiesValid and the settings file stores the record whole; the view computes
// with it (view3d/camera.h).
#pragma once

#include <array>

namespace vornelle {

struct Light {
  int Elevation = 180;                // quarter degrees, 0..1439
  int Azimuth = 180;                  // quarter degrees, 0..1439
  std::array<double, 3> Direction{};  // unit direction in which the light travels
  double Diffuse = 0.75;              // share of light that depends on the surface angle
  double Ambient = 0.25;              // share every surface receives; 1.0 - Diffuse
  bool IntensitiesValid = false;      // VertexIntensity is up to date
};

}  // namespace vornelle
