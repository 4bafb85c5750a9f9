// Writes the demonstration car and its texture: make_sample [FOLDER] gives FOLDER/demo.fce
// and FOLDER/demo00.tga, and the same car as an NFS3 car, FOLDER/demo3.fce with its copy of the
// texture FOLDER/demo300.tga (FOLDER defaults to "samples"). The output is the same on every run.
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "model/fce3_io.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"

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
    std::fprintf(stderr, "usage: make_sample [FOLDER]\n");
    return 2;
  }
  const std::string folder = argc == 2 ? argv[1] : "samples";
  StderrBoxes messages;
  auto files = MakePosixFileSystem(messages);
  auto model = std::make_unique<CarModel>();
  Light light;
  if (!BuildSampleCar(*model, messages)) return 1;
  if (!SaveModelFile(*model, light, *files, messages, folder + "/demo.fce")) return 1;
  auto nfs3 = std::make_unique<CarModel>();
  if (!BuildSampleCarForFce3(*nfs3, messages)) return 1;
  if (!SaveModelFile(*nfs3, light, *files, messages, folder + "/demo3.fce", FceFormat::Fce3))
    return 1;
  const std::vector<std::uint8_t> texture = BuildSampleTexture();
  for (const char* name : {"/demo00.tga", "/demo300.tga"})
    if (!WriteFileSafely(*files, messages, folder + name, texture.data(), texture.size())) return 1;
  std::printf("%s/demo.fce: %u triangles, %u vertices, %d parts\n", folder.c_str(),
              model->Header.TriangleCount, model->Header.VertexCount, model->PartCount());
  std::printf("%s/demo3.fce: %u triangles, %u vertices, %d parts\n", folder.c_str(),
              nfs3->Header.TriangleCount, nfs3->Header.VertexCount, nfs3->PartCount());
  return 0;
}
