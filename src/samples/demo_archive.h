// The demonstration archive, made in code for the sample files, tests and benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace vornelle {

// samples/demo.viv: the demonstration car as car.fce, its texture as car00.tga, and small
// stand-ins for the performance data, the menu texts and the sound banks. The same bytes on
// every run. False after "Out of memory!".
bool BuildDemoArchive(Messages& messages, std::vector<std::uint8_t>& bytes);

}  // namespace vornelle
