// The values of EditMode: which panel is shown and what the mouse edits.
#pragma once

namespace vornelle {

constexpr int kModeCameraLight = 0;
constexpr int kModeParts = 1;
constexpr int kModeSurfaces = 2;
constexpr int kModeDummies = 3;
constexpr int kModeColors = 4;

}  // namespace vornelle
