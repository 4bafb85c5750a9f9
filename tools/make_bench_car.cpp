// Writes a generated benchmark car (tools/bench_car.h) of about N triangles as an FCE file:
//   make_bench_car N OUT.fce
// so the same car can be rendered by vornelle-cli or measured by other programs.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_car.h"
#include "model/fce_io.h"
#include "platform/headless.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_car TRIANGLES OUT.fce\n");
    return 2;
  }
  const long n = std::strtol(argv[1], nullptr, 10);
  if (n < 100 || n > 2000000) {
    std::fprintf(stderr, "make_bench_car: TRIANGLES must be 100..2000000\n");
    return 2;
  }
  vornelle::RecordingMessages messages;
  auto model = std::make_unique<vornelle::CarModel>();
  vornelle::Light light;
  if (!vornelle::bench::BuildBenchCar(*model, messages, static_cast<std::uint32_t>(n))) return 1;
  auto files = vornelle::MakePosixFileSystem(messages);
  const bool ok = vornelle::SaveModelFile(*model, light, *files, messages, argv[2]);
  for (const std::string& line : messages.shown) std::fprintf(stderr, "%s\n", line.c_str());
  return ok ? 0 : 1;
}
