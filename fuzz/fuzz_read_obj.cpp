// libFuzzer target: OBJ part files, parsed and inserted into a small car model.
#include "fuzz_part_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vornelle::fuzz::ImportAndCheck(data, size, vornelle::PartFormat::Obj);
}
