// Cars made in code: the demonstration car of samples/ (with its texture) and plain grid cars
// of any size for tests and benchmarks. Everything here is deterministic.
#pragma once

#include <cstdint>
#include <vector>

#include "model/car_model.h"
#include "platform/platform.h"

namespace vornelle {

// Fills `model` with the demonstration car in memory orientation, as a load would leave it:
// parts ":HB" body, four wheels, ":OD" driver, ":HS" two-sided spoiler, ":MB" and ":LB"
// bodies of lower detail; window triangles with the window flags; nine dummies (coded lights,
// ":LICENSE", ":SMOKE"); four colour presets; smoothing groups, marker "VRNL"; more than 260
// vertices. False after "Out of memory!".
bool BuildSampleCar(CarModel& model, Messages& messages);

// The demonstration car as an NFS3 car: without the driver and the spoiler, with four-bit
// triangle flags, no smoothing data, interior colours equal to the secondary ones and driver
// colours equal to the primary ones; SourceFormat Fce3. samples/demo3.fce is this car.
bool BuildSampleCarForFce3(CarModel& model, Messages& messages);

// The demonstration car's texture as a TGA file: 512 x 512, 32 bits, rows top to bottom,
// alpha bytes marking the four colour-table classes, fixed colours and holes (alpha 0).
std::vector<std::uint8_t> BuildSampleTexture();

// A car of `parts` parts (1..64) with `triangles` triangles in all, each part a strip of
// quads over a wavy sheet, vertices shared between neighbouring triangles. Memory
// orientation, face and vertex normals computed, marker "VRNL". False after "Out of memory!".
bool BuildGridCar(CarModel& model, Messages& messages, std::uint32_t triangles, int parts);

}  // namespace vornelle
