// Hostile TGA files: refused or read into exactly two 512 x 512 copies.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editing/check.h"
#include "model/texture.h"
#include "platform/headless.h"

using namespace vornelle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RecordingMessages messages;
  MemoryFile file(messages, std::vector<std::uint8_t>(data, data + size));
  auto model = std::make_unique<CarModel>();
  const bool loaded = ReadTexture(*model, messages, file);
  // The game check reads the same bytes and agrees on what is a readable texture.
  bool formatError = false;
  for (const CheckProblem& p : CheckTextureFile(data, size))
    formatError = formatError || std::string(p.Rule) == "texture";
  if (formatError == loaded) std::abort();
  if (!file.closed() || loaded != model->TextureLoaded) std::abort();
  if (loaded) {
    const auto& px = model->TexturePixels;
    if (px.size() != 2 * kTexelsPerCopy ||
        !std::equal(px.begin(), px.begin() + kTexelsPerCopy, px.begin() + kTexelsPerCopy))
      std::abort();
  } else if (!model->TexturePixels.empty()) {
    std::abort();
  }
  return 0;
}
