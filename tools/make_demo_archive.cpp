// Writes the demonstration car archive: make_demo_archive [FOLDER] gives FOLDER/demo.viv
// (FOLDER defaults to "samples") with the demonstration car as car.fce, its texture as
// car00.tga and small stand-ins for the other entries of a game archive. The output is the
// same on every run.
#include <cstdio>
#include <memory>
#include <string>

#include "model/car_archive.h"
#include "samples/demo_archive.h"

using namespace vornelle;

namespace {

class StderrBoxes final : public Messages {
 public:
  void Error(const std::string& text) override {
    std::fprintf(stderr, "Error: %s\n", text.c_str());
  }
  void Message(const std::string& text) override {
    std::fprintf(stderr, "Message: %s\n", text.c_str());
  }
  bool Question(const std::string&) override { return true; }
  Answer ThreeWay(const std::string&) override { return Answer::Yes; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: make_demo_archive [FOLDER]\n");
    return 2;
  }
  const std::string path = std::string(argc == 2 ? argv[1] : "samples") + "/demo.viv";
  StderrBoxes messages;
  auto files = MakePosixFileSystem(messages);
  std::vector<std::uint8_t> bytes;
  if (!BuildDemoArchive(messages, bytes)) return 1;
  if (!WriteFileSafely(*files, messages, path, bytes.data(), bytes.size())) return 1;
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return 0;
}
