// What an FCE file the editor writes can hold, so that what the editor accepts it saves and
// what it saves it opens again. The loader refuses a file with a vertex, damaged vertex, part
// position or dummy position beyond kLargestModelNumber in magnitude; every command that
// moves or places geometry keeps within the same limit, refusing a typed value beyond it with
// kBeyondFileLimits and stopping a drag at it.
#pragma once

#include <functional>

#include "model/car_model.h"

namespace vornelle {

constexpr const char kBeyondFileLimits[] =
    "Coordinates beyond 1000000 can't be saved in an FCE file!";

// Each coordinate is a number within kLargestModelNumber in magnitude (not NaN).
bool FitsInFile(float value);
bool FitsInFile(const Vector3& v);

// Part p's position and every vertex and damaged vertex of it fit.
bool PartFitsInFile(const CarModel& model, int p);

// Runs `change` on part p and keeps it only when the part still fits; otherwise puts the
// part's position, flags, vertices and damaged vertices back as they were and returns false.
// For changes that touch nothing else of the model.
bool ChangePartWithinFileLimits(CarModel& model, int p, const std::function<void()>& change);

}  // namespace vornelle
