// Entering an edit mode.
#include "editing/mode_entry.h"

#include "editing/colors.h"
#include "editing/geometry.h"
#include "model/edit_mode.h"
#include "view3d/view.h"

namespace vornelle {

bool PrepareModeEntry(CarModel& model, Light& light, std::uint32_t& viewFlags, Messages& messages,
                      int mode, float weldTolerance) {
  if (mode == kModeColors) {
    if (!(viewFlags & kViewTextures)) {
      messages.Message("Colors can only be displayed on textures.");
      if (model.TextureLoaded) viewFlags = (viewFlags | kViewTextures) & ~kViewSolid;
    }
    if (model.TextureLoaded) ApplyPresetToTexture(model, model.CurrentColor);
  }
  if (mode == kModeSurfaces) {
    const int part = model.CurrentPart;
    if (part >= 0 && part < kMaxParts && !(model.PartFlags[part] & kPartNormalsInitialised)) {
      if (!messages.Question("The normals of the selected part have to be initalized."))
        return false;
      // A car whose smoothing was never set here keeps its look: its groups are derived from
      // its own welding and its vertices and normals stay. Groups set here weld as before.
      if (!HasDefaultSmoothing(model, part) || !DeriveSmoothingGroups(model, part, weldTolerance))
        InitializeNormals(model, light, part, weldTolerance);
    }
  }
  return true;
}

}  // namespace vornelle
