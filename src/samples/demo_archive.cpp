// The demonstration archive samples/demo.viv, made in code.
#include "samples/demo_archive.h"

#include <memory>
#include <new>

#include "archive/archive.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"

namespace vornelle {

namespace {

// The bytes of a string literal, NULs inside it included, without the final one.
template <std::size_t N>
std::vector<std::uint8_t> TextBytes(const char (&text)[N]) {
  return std::vector<std::uint8_t>(text, text + N - 1);
}

// A stand-in for a sound bank: a short header word and a fixed pseudo-random body.
std::vector<std::uint8_t> SoundStandIn(std::uint32_t seed, std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<std::uint8_t>(state >> 24);
  }
  const char mark[4] = {'B', 'N', 'K', 'l'};
  for (int i = 0; i < 4 && static_cast<std::size_t>(i) < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(mark[i]);
  return bytes;
}

}  // namespace

bool BuildDemoArchive(Messages& messages, std::vector<std::uint8_t>& bytes) {
  try {
    auto model = std::make_unique<CarModel>();
    if (!BuildSampleCar(*model, messages)) return false;
    Light light;
    MemoryFile file(messages);
    if (!SaveModel(*model, light, file)) return false;
    const std::vector<std::uint8_t> fce = file.bytes();
    const std::vector<std::uint8_t> texture = BuildSampleTexture();
    const std::vector<std::uint8_t> performance = TextBytes(
        "# Vornelle demonstration car: a stand-in for the performance data\r\n"
        "mass 1250\r\nengine power 180\r\ngears 6\r\ntop speed 250\r\n");
    const std::vector<std::uint8_t> english =
        TextBytes("Vornelle Demo\0Demonstration car\0Vornelle\0");
    const std::vector<std::uint8_t> french =
        TextBytes("Vornelle D\xE9mo\0Voiture de d\xE9monstration\0Vornelle\0");
    const std::vector<std::uint8_t> german =
        TextBytes("Vornelle Demo\0Vorf\xFChrwagen\0Vornelle\0");
    const std::vector<std::uint8_t> engine = SoundStandIn(0x56524E4Cu, 1536);
    const std::vector<std::uint8_t> horn = SoundStandIn(0x484F524Eu, 512);
    const std::vector<ArchiveBlock> blocks = {
        {"car.fce", fce.data(), fce.size()},
        {"car00.tga", texture.data(), texture.size()},
        {"carp.txt", performance.data(), performance.size()},
        {"fedata.eng", english.data(), english.size()},
        {"fedata.fre", french.data(), french.size()},
        {"fedata.ger", german.data(), german.size()},
        {"car.bnk", engine.data(), engine.size()},
        {"horn.bnk", horn.data(), horn.size()},
    };
    std::string fault;
    if (!WriteArchive(blocks, bytes, fault)) {
      messages.Error(fault);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
}

}  // namespace vornelle
