// Import of glTF files from elsewhere: strips and fans, rotation and scale baked into the
// vertices, mirroring transforms, flags from materials, dummies from mesh-less nodes with
// dummy names, texture coordinates, and the editor's model left alone by a refused file.
#include <cmath>
#include <nlohmann/json.hpp>

#include "model/text.h"
#include "scene/base64.h"
#include "scene/image_codec.h"
#include "scene_fixture.h"

namespace vornelle {
namespace {

using namespace scene_test;
using nlohmann::json;

// One mesh of two primitives over one buffer: a strip of 4 vertices (2 triangles, opaque)
// and a fan of 5 (3 triangles, BLEND and double-sided), all in the z = 0 plane facing +z.
json HandMadeGltf() {
  const float strip[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const float fan[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}};
  std::vector<std::uint8_t> bin;
  auto put = [&](float v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bin.insert(bin.end(), p, p + 4);
  };
  for (const auto& v : strip)
    for (float c : v) put(c);
  for (const auto& v : fan)
    for (float c : v) put(c);
  for (const auto& v : strip) put(0.1f * v[0]), put(0.5f + 0.25f * v[1]);
  for (const auto& v : fan) put(0.1f * v[0]), put(0.5f + 0.25f * v[1]);
  json j;
  j["asset"] = {{"version", "2.0"}};
  j["buffers"] = {
      {{"byteLength", bin.size()},
       {"uri", "data:application/octet-stream;base64," + EncodeBase64(bin.data(), bin.size())}}};
  j["bufferViews"] = {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 108}},
                      {{"buffer", 0}, {"byteOffset", 108}, {"byteLength", 72}}};
  j["accessors"] = {{{"bufferView", 0}, {"componentType", 5126}, {"count", 4}, {"type", "VEC3"}},
                    {{"bufferView", 0},
                     {"byteOffset", 48},
                     {"componentType", 5126},
                     {"count", 5},
                     {"type", "VEC3"}},
                    {{"bufferView", 1}, {"componentType", 5126}, {"count", 4}, {"type", "VEC2"}},
                    {{"bufferView", 1},
                     {"byteOffset", 32},
                     {"componentType", 5126},
                     {"count", 5},
                     {"type", "VEC2"}}};
  j["materials"] = {{{"name", "paint"}},
                    {{"name", "glass"}, {"alphaMode", "BLEND"}, {"doubleSided", true}}};
  j["meshes"] = {
      {{"primitives",
        {{{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 2}}}, {"mode", 5}, {"material", 0}},
         {{"attributes", {{"POSITION", 1}, {"TEXCOORD_0", 3}}}, {"mode", 6}, {"material", 1}}}}}};
  const double h = std::sqrt(0.5);
  j["nodes"] = {{{"name", "body"},
                 {"mesh", 0},
                 {"translation", {1, 2, 3}},
                 {"rotation", {0, h, 0, h}},
                 {"scale", {2, 2, 2}},
                 {"children", {1}}},
                {{"name", "HWYN900"}, {"translation", {0, 0, 1}}},
                {{"name", "Camera"}, {"translation", {5, 5, 5}}},
                {{"name", ":SMOKE"}, {"translation", {0, 0.25, -2}}},
                {{"name", "mirror"}, {"mesh", 0}, {"scale", {-1, 1, 1}}}};
  j["scenes"] = {{{"nodes", {0, 2, 3, 4}}}};
  j["scene"] = 0;
  return j;
}

bool Import(const json& j, CarModel& model, ImportedCarInfo& info, std::string& error) {
  const std::string text = j.dump();
  SiblingReader none = [](const std::string&, std::size_t, std::vector<std::uint8_t>&) {
    return false;
  };
  return ReadCarGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false, none,
                     kDefaultWeldTolerance, model, info, error);
}

TEST(SceneImport, StripsFansTransformsMaterialsAndDummies) {
  auto model = std::make_unique<CarModel>();
  ImportedCarInfo info;
  std::string error;
  ASSERT_TRUE(Import(HandMadeGltf(), *model, info, error)) << error;
  ASSERT_EQ(model->PartCount(), 2);
  EXPECT_EQ(info.rebuiltParts, 2);
  EXPECT_EQ(NameText(model->Header.PartNames[0]), "body");
  EXPECT_EQ(model->Header.PartTriangleCount[0], 5);  // 2 of the strip, 3 of the fan
  EXPECT_EQ(model->Header.TriangleCount, 10u);
  // The world translation is the part position (memory orientation: x and z negated).
  const Vector3 at = model->Header.PartPositions[0];
  EXPECT_FLOAT_EQ(at.x, -1.0f);
  EXPECT_FLOAT_EQ(at.y, 2.0f);
  EXPECT_FLOAT_EQ(at.z, -3.0f);
  // Rotation (a quarter turn about y) and scale 2 are in the vertices: the strip's (1, 0, 0)
  // is glTF (0, 0, -2) from the part's origin, memory (0, 0, 2).
  bool found = false;
  for (int k = 0; k < model->Header.PartVertexCount[0]; ++k) {
    const Vector3 v = model->Vertices[k];
    if (std::fabs(v.x) < 1e-5 && std::fabs(v.y) < 1e-5 && std::fabs(v.z - 2.0f) < 1e-5)
      found = true;
  }
  EXPECT_TRUE(found);
  // Every face turns its front (glTF +z of the node, turned) outward: FaceNormal points the
  // other way, into the model. The mirrored part keeps facing +z.
  const Vector3 bodyFront = FromGltf({1, 0, 0}), mirrorFront = FromGltf({0, 0, 1});
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const Triangle& t = model->Triangles[i];
    const Vector3 f = i < 5 ? bodyFront : mirrorFront;
    EXPECT_LT(t.FaceNormal.x * f.x + t.FaceNormal.y * f.y + t.FaceNormal.z * f.z, -0.99f);
    const bool glass = (i >= 2 && i < 5) || i >= 7;
    EXPECT_EQ(t.Flags, glass ? 0x00Cu : 0u);
    for (int c = 0; c < 3; ++c) {
      // s = 0.1 x and t = 0.5 + 0.25 y of the local corner: U = s * 512 / 511.
      EXPECT_GE(t.V[c], 0.5f * 512 / 511 - 1e-6f);
      EXPECT_LE(t.V[c], 0.75f * 512 / 511 + 1e-6f);
    }
  }
  const Triangle& first = model->Triangles[0];
  std::vector<float> us(first.U.begin(), first.U.end());
  std::sort(us.begin(), us.end());
  EXPECT_FLOAT_EQ(us[0], 0.0f);
  EXPECT_FLOAT_EQ(us[2], 0.1f * 512 / 511);
  // Dummies: the child of the body (its world position) and ":SMOKE"; not "Camera".
  ASSERT_EQ(model->Header.DummyCount, 2u);
  EXPECT_EQ(NameText(model->Header.DummyNames[0]), "HWYN900");
  EXPECT_NEAR(model->Header.DummyPositions[0].x, -3.0f, 1e-5);
  EXPECT_NEAR(model->Header.DummyPositions[0].y, 2.0f, 1e-5);
  EXPECT_NEAR(model->Header.DummyPositions[0].z, -3.0f, 1e-5);
  EXPECT_EQ(NameText(model->Header.DummyNames[1]), ":SMOKE");
  // Parts from elsewhere are welded and shown; the file's vertices per corner are merged.
  EXPECT_TRUE(model->PartFlags[0] & kPartNormalsInitialised);
  EXPECT_TRUE(model->PartFlags[0] & kPartShown);
  EXPECT_LT(model->Header.PartVertexCount[0], 15);
  // And the car saves into a file that opens again.
  auto reloaded = std::make_unique<CarModel>();
  EXPECT_TRUE(LoadBytes(*reloaded, SavedBytes(*model)));
  EXPECT_EQ(reloaded->Header.TriangleCount, 10u);
}

TEST(SceneImport, DummyNames) {
  struct Case {
    const char* name;
    bool dummy;
  };
  for (const Case& c : std::vector<Case>{{"HWYN900", true},
                                         {"TRYN500.001", true},
                                         {"BO", true},
                                         {":LICENSE", true},
                                         {":", false},
                                         {"Camera", false},
                                         {"Light", false},
                                         {"HWYX900", false},
                                         {"HWYNx00", false},
                                         {"", false}}) {
    EXPECT_EQ(LooksLikeDummyName(c.name), c.dummy) << c.name;
  }
}

// A texture of another size is resized (8 x 4 goes to 256, held enlarged by halves), each
// channel on its own, so the alpha classes of its regions stay as they were.
TEST(SceneImport, TextureOfAnotherSizeIsResizedKeepingItsAlphaClasses) {
  std::vector<std::uint8_t> rgba(8 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = &rgba[4 * (y * 8 + x)];
      p[0] = x < 4 ? 200 : 10, p[1] = 60, p[2] = x < 4 ? 10 : 220;
      p[3] = x < 4 ? 200 : 100;  // table 0 on the left, table 2 on the right
    }
  const std::vector<std::uint8_t> png = EncodePngRgba(rgba.data(), 8, 4);
  json j = HandMadeGltf();
  j["images"] = {{{"uri", "data:image/png;base64," + EncodeBase64(png.data(), png.size())}}};
  j["textures"] = {{{"source", 0}}};
  j["materials"][0]["pbrMetallicRoughness"] = {{"baseColorTexture", {{"index", 0}}}};
  auto model = std::make_unique<CarModel>();
  ImportedCarInfo info;
  std::string error;
  ASSERT_TRUE(Import(j, *model, info, error)) << error;
  ASSERT_TRUE(info.texture) << info.textureNote;
  ASSERT_TRUE(model->TextureLoaded);
  ASSERT_EQ(model->TexturePixels.size(), 2 * kTexelsPerCopy);
  for (int y : {0, 100, 511}) {
    EXPECT_EQ(model->TexturePixels[y * 512 + 20], 0xC8C83C0Au) << y;   // alpha 200, red 200
    EXPECT_EQ(model->TexturePixels[y * 512 + 490], 0x640A3CDCu) << y;  // alpha 100, red 10
  }
  EXPECT_TRUE(std::equal(model->TexturePixels.begin(),
                         model->TexturePixels.begin() + kTexelsPerCopy,
                         model->TexturePixels.begin() + kTexelsPerCopy));
  // The texture comes out again as the 32-bit TGA the editor reads.
  RecordingMessages messages;
  MemoryFile tga(messages, TextureTga(*model));
  CarModel back;
  ASSERT_TRUE(ReadTexture(back, messages, tga));
  EXPECT_TRUE(back.TexturePixels == model->TexturePixels);
}

// A texture of 256 or 512 texels square keeps its size and its texels; any other size goes to
// the nearer of the two (by its larger side). The TGA written of it is 32-bit, uncompressed,
// stored bottom-up (descriptor 0x08) at that size.
TEST(SceneImport, TextureSizesAndTheTgaWrittenOfThem) {
  struct Case {
    int width, height, side;
  } cases[] = {{8, 4, 256},     {256, 256, 256}, {300, 300, 256}, {384, 100, 256},
               {400, 200, 512}, {512, 512, 512}, {1024, 1024, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * c.width + x)];
        p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y);
        p[2] = static_cast<std::uint8_t>(x ^ y), p[3] = static_cast<std::uint8_t>(x * 3 + y * 5);
      }
    const std::vector<std::uint8_t> png = EncodePngRgba(rgba.data(), c.width, c.height);
    json j = HandMadeGltf();
    j["images"] = {{{"uri", "data:image/png;base64," + EncodeBase64(png.data(), png.size())}}};
    j["textures"] = {{{"source", 0}}};
    j["materials"][0]["pbrMetallicRoughness"] = {{"baseColorTexture", {{"index", 0}}}};
    auto model = std::make_unique<CarModel>();
    ImportedCarInfo info;
    std::string error;
    ASSERT_TRUE(Import(j, *model, info, error)) << error;
    ASSERT_TRUE(info.texture) << info.textureNote;
    EXPECT_EQ(model->TextureSide, c.side);
    const std::vector<std::uint8_t> tga = TextureTga(*model);
    const std::size_t side = static_cast<std::size_t>(c.side);
    ASSERT_EQ(tga.size(), 18 + side * side * 4);
    EXPECT_EQ(tga[2], 2);  // uncompressed true-colour
    EXPECT_EQ(tga[12] | tga[13] << 8, c.side);
    EXPECT_EQ(tga[14] | tga[15] << 8, c.side);
    EXPECT_EQ(tga[16], 32);
    EXPECT_EQ(tga[17], 0x08);
    if (c.width == c.side && c.height == c.side) {
      // Texel for texel: the file's first row is the picture's last.
      int differing = 0;
      for (std::size_t y = 0; y < side; ++y)
        for (std::size_t x = 0; x < side; ++x) {
          const std::uint8_t* q = &tga[18 + 4 * ((side - 1 - y) * side + x)];
          const std::uint8_t* p = &rgba[4 * (y * side + x)];
          differing += q[0] != p[2] || q[1] != p[1] || q[2] != p[0] || q[3] != p[3];
        }
      EXPECT_EQ(differing, 0);
    }
    // And the PNG of a new export is of that size too.
    std::vector<std::uint8_t> again = TexturePng(*model);
    RgbaImage decoded;
    ASSERT_TRUE(DecodePngRgba(again.data(), again.size(), 8192, decoded, error));
    EXPECT_EQ(decoded.width, c.side);
  }
}

// A file the editor cannot take leaves the model it has untouched (the import reads into a
// fresh model the caller swaps in only on success).
TEST(SceneImport, RefusedFileShowsOneMessage) {
  const std::string folder = TempFolder();
  json j = HandMadeGltf();
  j["accessors"][0]["count"] = 40;  // beyond its view
  const std::string text = j.dump();
  WriteFile(folder + "bad.gltf", std::vector<std::uint8_t>(text.begin(), text.end()));
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto model = std::make_unique<CarModel>();
  ImportedCarInfo info;
  EXPECT_EQ(ReadCarFile(*files, messages, folder + "bad.gltf", kDefaultWeldTolerance, *model, info),
            0);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], "Error: The car file holds an accessor that does not fit its data.");
  EXPECT_FALSE(model->ModelLoaded);
}

}  // namespace
}  // namespace vornelle
