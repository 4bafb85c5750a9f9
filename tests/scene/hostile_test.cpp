// Hostile glTF files: each is refused with a message naming the fault, and the model stays
// empty. The files are our own export of the sample car with one thing broken.
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "scene/base64.h"
#include "scene/image_codec.h"
#include "scene_fixture.h"

namespace vornelle {
namespace {

using namespace scene_test;
using nlohmann::json;

// The text form of an export taken apart, so that a case can damage the JSON, the buffer or the
// picture while the others stay intact. Read puts them together again.
struct Exported {
  json gltf;
  std::vector<std::uint8_t> bin, png;
};

Exported SampleExport() {
  std::unique_ptr<CarModel> car = SampleCar();
  EXPECT_NE(car, nullptr);
  std::vector<SceneFile> files;
  std::string error;
  // With false the export is separate files, in the order JSON, buffer, picture; the return below
  // relies on that order. The name "car" must agree with the "car.bin" and "car.png" that Read
  // serves.
  EXPECT_TRUE(BuildCarGltf(*car, false, "car", files, error)) << error;
  return {json::parse(files[0].bytes.begin(), files[0].bytes.end()), files[1].bytes,
          files[2].bytes};
}

// Where Read puts 5000 nested arrays (too deep to build as a json value on the stack).
const char* const kDeepMark = "deep extras here";

// Turns the edited JSON back into text and reads it as a .gltf, with the buffer and the picture
// served from memory. No case touches the disk.
bool Read(const Exported& e, CarModel& model, std::string& error) {
  std::string text = e.gltf.dump();
  // The quotes belong to the mark: replacing them as well turns the string value into real nested
  // arrays.
  const std::string mark = std::string("\"") + kDeepMark + "\"";
  if (const std::size_t at = text.find(mark); at != std::string::npos)
    text.replace(at, mark.size(), std::string(5000, '[') + "1" + std::string(5000, ']'));
  SiblingReader siblings = [&](const std::string& name, std::size_t limit,
                               std::vector<std::uint8_t>& out) {
    const std::vector<std::uint8_t>* f = name == "car.bin"   ? &e.bin
                                         : name == "car.png" ? &e.png
                                                             : nullptr;
    // Any other name is refused, so a buffer URI such as "../car.bin" finds nothing here. A file
    // over the limit is refused before out is touched.
    if (!f || f->size() > limit) return false;
    out = *f;
    return true;
  };
  ImportedCarInfo info;
  return ReadCarGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false,
                     siblings, kDefaultWeldTolerance, model, info, error);
}

// The offset is in bytes, not floats: 0 is the first float of the buffer and 4 the second. The
// four bytes from there must already exist, as nothing is resized.
void PutFloat(std::vector<std::uint8_t>& bin, std::size_t at, float v) {
  std::memcpy(&bin[at], &v, 4);
}

// A PNG header that claims a picture of side x side texels, with no texels after it.
std::vector<std::uint8_t> PngBomb(int side) {
  // Starting from a really encoded 4 x 4 picture keeps the signature and chunk layout valid; only
  // the claimed size is changed afterwards.
  std::vector<std::uint8_t> small(4 * 4 * 4, 0x7F);
  std::vector<std::uint8_t> png = EncodePngRgba(small.data(), 4, 4);
  for (int k = 0; k < 4; ++k) {  // IHDR width and height (big-endian) at 16 and 20
    // Highest byte first: a side of 60000 is 0xEA60 and is stored as 00 00 EA 60.
    png[16 + k] = static_cast<std::uint8_t>(side >> (24 - 8 * k));
    png[20 + k] = static_cast<std::uint8_t>(side >> (24 - 8 * k));
  }
  // Without a fresh checksum a decoder could refuse the header as damaged and never get to judge
  // the size.
  std::uint32_t crc = 0xFFFFFFFFu;  // the IHDR chunk's CRC over its type and data, bytes 12..28
  for (int i = 12; i < 29; ++i) {
    crc ^= png[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit.
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  // The checksum follows the 13 data bytes of IHDR, which start at 16, hence 29.
  for (int k = 0; k < 4; ++k) png[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
  return png;
}

TEST(SceneHostile, BrokenFilesAreRefusedWithAMessage) {
  struct Case {
    const char* name;
    std::function<void(Exported&)> breakIt;
    // An empty string is found in any text, so such a case only asks for a refusal with some
    // message.
    const char* message;  // part of the error text
  };
  const std::vector<Case> cases = {
      {"accessor count huge", [](Exported& e) { e.gltf["accessors"][0]["count"] = 4000000000u; },
       "more triangles"},
      {"accessor beyond its view", [](Exported& e) { e.gltf["accessors"][0]["count"] = 100000; },
       "accessor that does not fit"},
      {"accessor offset beyond its view",
       [](Exported& e) { e.gltf["accessors"][0]["byteOffset"] = 1 << 30; },
       "accessor that does not fit"},
      {"view beyond its buffer",
       [](Exported& e) { e.gltf["bufferViews"][0]["byteLength"] = e.bin.size() * 4; },
       "accessor that does not fit"},
      {"view of a missing buffer", [](Exported& e) { e.gltf["bufferViews"][0]["buffer"] = 7; }, ""},
      {"stride shorter than an element",
       [](Exported& e) { e.gltf["bufferViews"][0]["byteStride"] = 4; }, ""},
      {"index beyond the vertices",
       [](Exported& e) {
         // All three attributes shrink together, so their counts still agree and the fault left is
         // an index of 3 or more.
         for (const char* a : {"POSITION", "NORMAL", "TEXCOORD_0"})
           e.gltf["accessors"][e.gltf["meshes"][0]["primitives"][0]["attributes"][a].get<int>()]
                 ["count"] = 3;
       },
       "vertex index beyond"},
      {"positions as integers", [](Exported& e) { e.gltf["accessors"][0]["componentType"] = 5123; },
       "not floating-point"},
      {"indices as floats",
       [](Exported& e) {
         e.gltf["accessors"][e.gltf["meshes"][0]["primitives"][0]["indices"].get<int>()]
               ["componentType"] = 5122;
       },
       "not unsigned integers"},
      {"NaN position",
       [](Exported& e) { PutFloat(e.bin, 0, std::numeric_limits<float>::quiet_NaN()); },
       "not a number"},
      {"position too large", [](Exported& e) { PutFloat(e.bin, 4, 3.0e7f); }, "too large"},
      {"translation beyond any car",
       [](Exported& e) {
         // 1e39 is a valid JSON number and a finite double, but beyond the largest float, about
         // 3.4e38.
         e.gltf["nodes"][0]["translation"] = {1e39, 0, 0};
       },
       "node transform"},
      {"sparse accessor",
       [](Exported& e) {
         e.gltf["accessors"][0]["sparse"] = {
             {"count", 1},
             {"indices", {{"bufferView", 3}, {"componentType", 5125}}},
             {"values", {{"bufferView", 0}}}};
       },
       "sparse"},
      {"mesh that is not there", [](Exported& e) { e.gltf["nodes"][0]["mesh"] = 999; }, "mesh"},
      {"node cycle", [](Exported& e) { e.gltf["nodes"][0]["children"] = {0}; }, "not a tree"},
      {"child that is not there", [](Exported& e) { e.gltf["nodes"][0]["children"] = {12345}; },
       "not a tree"},
      {"65 parts",
       [](Exported& e) {
         // The limit is passed only together with the sample's own parts: 60 more need at least 5
         // already there. All of them share mesh 0, so the buffer does not grow.
         for (int i = 0; i < 60; ++i) {
           e.gltf["nodes"].push_back({{"name", "extra"}, {"mesh", 0}});
           // The node just added is the last one, so its index is size() - 1. It is listed in the
           // scene as well, not left as a node outside it.
           e.gltf["scenes"][0]["nodes"].push_back(e.gltf["nodes"].size() - 1);
         }
       },
       "more than 64 parts"},
      {"17 dummies",
       [](Exported& e) {
         // These nodes have a name but no mesh. Eight more pass the limit of 16 only if the sample
         // brings at least 9 dummies of its own.
         for (int i = 0; i < 8; ++i) {
           e.gltf["nodes"].push_back({{"name", "HWYN900"}});
           e.gltf["scenes"][0]["nodes"].push_back(e.gltf["nodes"].size() - 1);
         }
       },
       "more than 16 dummies"},
      {"buffer outside the folder", [](Exported& e) { e.gltf["buffers"][0]["uri"] = "../car.bin"; },
       ""},
      {"buffer by absolute path", [](Exported& e) { e.gltf["buffers"][0]["uri"] = "/etc/passwd"; },
       ""},
      {"buffer data URI shorter than claimed",
       [](Exported& e) {
         // "AAAA" decodes to three bytes, while byteLength keeps the size of the real buffer.
         e.gltf["buffers"][0]["uri"] = "data:application/octet-stream;base64,AAAA";
       },
       ""},
      {"texture bomb in a data URI",
       [](Exported& e) {
         // At four bytes a texel, 60000 x 60000 would take 14.4 billion bytes, though the PNG
         // itself is tiny. The refusal has to come from the claimed size.
         const std::vector<std::uint8_t> bomb = PngBomb(60000);
         e.gltf["images"][0] = {
             {"uri", "data:image/png;base64," + EncodeBase64(bomb.data(), bomb.size())}};
       },
       "larger than"},
      {"deeply nested extras",
       [](Exported& e) { e.gltf["extras"] = kDeepMark; },  // made into 5000 levels by Read
       "too deeply"},
      {"glTF 1.0", [](Exported& e) { e.gltf["asset"]["version"] = "1.0"; },
       "glTF 1.0 files are not read; export glTF 2.0"},
      {"meshes of points and lines only",
       [](Exported& e) {
         for (auto& mesh : e.gltf["meshes"])
           for (auto& prim : mesh["primitives"]) prim["mode"] = 1;  // lines
         // Both kinds occur in the file this way, and no primitive with triangles is left.
         e.gltf["meshes"][0]["primitives"][0]["mode"] = 0;  // points
       },
       "The car file holds no part with triangles!"},
      {"not glTF at all",
       [](Exported& e) {
         // Still valid JSON, but the top level is an array and not an object.
         e.gltf = json::array({1, 2, 3});
       },
       "not a readable glTF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case breaks a fresh export, so no damage carries over into the next one.
    Exported e = SampleExport();
    c.breakIt(e);
    auto model = std::make_unique<CarModel>();
    std::string error;
    EXPECT_FALSE(Read(e, *model, error));
    // Needed beside the search below, which an empty message part would pass even with no error
    // text.
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // A refusal must not leave a half-filled model behind, wherever in the reading the fault was
    // found.
    EXPECT_FALSE(model->ModelLoaded);
    EXPECT_EQ(model->Header.PartCount, 0u);
  }
}

// The header is consistent apart from its version: the length field says 20, which is the size of
// the array. The whole message is compared, and it is the one the text form gives for version
// "1.0".
TEST(SceneHostile, AGlbOfVersionOneIsNamedAsGltf1) {
  const std::vector<std::uint8_t> glb = {'g', 'l', 'T', 'F', 1, 0, 0, 0, 20, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0};
  auto model = std::make_unique<CarModel>();
  ImportedCarInfo info;
  std::string error;
  EXPECT_FALSE(ReadCarGltf(glb.data(), glb.size(), true, SiblingReader(), kDefaultWeldTolerance,
                           *model, info, error));
  EXPECT_EQ(error, "glTF 1.0 files are not read; export glTF 2.0");
}

TEST(SceneHostile, EveryPrefixOfABinaryFileIsRefused) {
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  std::vector<SceneFile> files;
  std::string error;
  ASSERT_TRUE(BuildCarGltf(*car, true, "car", files, error));
  const std::vector<std::uint8_t>& glb = files[0].bytes;
  // Serves no file at all, so the full .glb accepted at the end has to carry its buffer and
  // picture itself.
  SiblingReader none = [](const std::string&, std::size_t, std::vector<std::uint8_t>&) {
    return false;
  };
  // Tries every length below 4096, where the cuts fall closest together, and then every 509th to
  // keep the test short. As 509 is not a multiple of 4, the later cuts also fall at changing
  // offsets within a 4-byte word.
  for (std::size_t n = 0; n < glb.size(); n += n < 4096 ? 1 : 509) {
    auto model = std::make_unique<CarModel>();
    ImportedCarInfo info;
    EXPECT_FALSE(ReadCarGltf(glb.data(), n, true, none, kDefaultWeldTolerance, *model, info, error))
        << n;
    EXPECT_FALSE(model->ModelLoaded);
  }
  auto model = std::make_unique<CarModel>();
  ImportedCarInfo info;
  // The counterpart to the loop: the uncut file is accepted with the same reader and tolerance, so
  // the refusals above come from the missing bytes.
  EXPECT_TRUE(
      ReadCarGltf(glb.data(), glb.size(), true, none, kDefaultWeldTolerance, *model, info, error))
      << error;
}

}  // namespace
}  // namespace vornelle
