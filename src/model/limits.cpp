/*
 * Checks coordinates against the largest magnitude an FCE file can hold, and undoes an edit that
 * takes a part past it. The checks build on one another, from a float to a vector to a whole part.
 * The guarded change copies the part's state, runs the callback, then asks the part check whether
 * to keep the result.
 */
#include "model/limits.h"

#include <cmath>
#include <vector>

namespace vornelle {

// A NaN fails here too, since comparing it with <= gives false.
bool FitsInFile(float value) { return std::fabs(value) <= kLargestModelNumber; }

bool FitsInFile(const Vector3& v) { return FitsInFile(v.x) && FitsInFile(v.y) && FitsInFile(v.z); }

bool PartFitsInFile(const CarModel& model, int p) {
  if (p < 0 || p >= model.PartCount()) return true;
  if (!FitsInFile(model.Header.PartPositions[p])) return false;
  const std::size_t first = static_cast<std::size_t>(model.FirstSlot(p));
  const std::size_t n = static_cast<std::size_t>(std::max(0, model.Header.PartVertexCount[p]));
  if (first + n > model.Vertices.size() || first + n > model.DamagedVertices.size()) return true;
  for (std::size_t i = first; i < first + n; ++i)
    if (!FitsInFile(model.Vertices[i]) || !FitsInFile(model.DamagedVertices[i])) return false;
  return true;
}

bool ChangePartWithinFileLimits(CarModel& model, int p, const std::function<void()>& change) {
  if (p < 0 || p >= model.PartCount()) {
    change();
    return true;
  }
  const std::size_t first = static_cast<std::size_t>(model.FirstSlot(p));
  std::size_t n = static_cast<std::size_t>(std::max(0, model.Header.PartVertexCount[p]));
  // With storage too short for the part's slots no vertices are copied, so a rollback then covers
  // only position and flags.
  if (first + n > model.Vertices.size() || first + n > model.DamagedVertices.size()) n = 0;
  const Vector3 position = model.Header.PartPositions[p];
  const std::uint32_t flags = model.PartFlags[p];
  std::vector<Vector3> vertices(model.Vertices.data() + first, model.Vertices.data() + first + n);
  std::vector<Vector3> damaged(model.DamagedVertices.data() + first,
                               model.DamagedVertices.data() + first + n);
  change();
  if (PartFitsInFile(model, p)) return true;
  model.Header.PartPositions[p] = position;
  model.PartFlags[p] = flags;
  for (std::size_t i = 0; i < n; ++i) {
    model.Vertices[first + i] = vertices[i];
    model.DamagedVertices[first + i] = damaged[i];
  }
  return false;
}

}  // namespace vornelle
