// Hostile glTF files: refused with a message, or read into a car that saves and whose saved
// file loads again. A file starting with "glTF" is read as .glb, anything else as .gltf
// JSON; a .gltf may name one file beside it, "b.bin", which is the input's last quarter.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/fce_io.h"
#include "platform/headless.h"
#include "scene/scene.h"

using namespace vornelle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool binary =
      size >= 4 && data[0] == 'g' && data[1] == 'l' && data[2] == 'T' && data[3] == 'F';
  const std::size_t main = binary ? size : size - size / 4;
  SiblingReader siblings = [&](const std::string& name, std::size_t limit,
                               std::vector<std::uint8_t>& out) {
    if (name != "b.bin" || size - main > limit) return false;
    out.assign(data + main, data + size);
    return true;
  };
  auto model = std::make_unique<CarModel>();
  ImportedCarInfo info;
  std::string error;
  const bool read = ReadCarGltf(data, main, binary, siblings, 0.002f, *model, info, error);
  if (!read && error.empty()) std::abort();  // a refusal always says why
  if (!read) {
    if (model->ModelLoaded || model->PartCount() != 0) std::abort();
    return 0;
  }
  if (!model->ModelLoaded || model->PartCount() < 1 || model->PartCount() > kMaxParts ||
      model->Header.DummyCount > kMaxDummies)
    std::abort();
  // The car must save, and the saved file must load again.
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  if (!SaveModel(*model, light, file)) std::abort();
  MemoryFile again(messages, file.bytes());
  auto reloaded = std::make_unique<CarModel>();
  if (!LoadModel(*reloaded, light, messages, again, false)) std::abort();
  return 0;
}
