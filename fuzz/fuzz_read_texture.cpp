// Hostile TGA files: refused or read into exactly two 512 x 512 copies.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/texture.h"
#include "platform/headless.h"

using namespace vornelle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RecordingMessages messages;
  MemoryFile file(messages, std::vector<std::uint8_t>(data, data + size));
  auto model = std::make_unique<CarModel>();
  const bool loaded = ReadTexture(*model, messages, file);
  // Tested before the outcomes part, so a refused file must have been closed as well.
  if (!file.closed() || loaded != model->TextureLoaded) std::abort();
  if (loaded) {
    // The size test has to come first: the short circuit keeps std::equal from reading past the
    // end when fewer than two copies are there.
    const auto& px = model->TexturePixels;
    if (px.size() != 2 * kTexelsPerCopy ||
        !std::equal(px.begin(), px.begin() + kTexelsPerCopy, px.begin() + kTexelsPerCopy))
      std::abort();
  } else if (!model->TexturePixels.empty()) {
    std::abort();
  }
  return 0;
}
