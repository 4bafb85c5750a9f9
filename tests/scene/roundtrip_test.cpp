// The exact round trip: a car exported to glTF and imported again saves the same bytes as the
// car itself; and the mapping of coordinates, texture coordinates and materials.
#include <array>
#include <cmath>
#include <set>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "model/text.h"
#include "scene/image_codec.h"
#include "scene_fixture.h"

namespace vornelle {
namespace {

using namespace scene_test;

// Checks the exporters against the car in memory. The round-trip tests export a car, import it and
// compare what both save, with one variant that edits the vertex data in between to force a
// rebuild. The mapping tests skip the importer and read the exported JSON, binary buffer and PNG
// by hand, so an error made alike in export and import cannot cancel out; the OBJ test does the
// same with the text lines. In the glTF tests that build files directly, files[0] is the JSON and
// files[1] the buffer it points into.
struct Case {
  const char* name;
  std::function<std::unique_ptr<CarModel>()> make;
};

std::vector<Case> Cars() {
  return {
      {"sample", [] { return SampleCar(); }},
      {"sample FCE3", [] { return SampleCar("demo3"); }},
      {"generated 2000", [] { return GeneratedCar(2000); }},
      {"generated 30000", [] { return GeneratedCar(30000); }},
      {"add-on shaped", [] { return AddonCar(); }},
      {"foreign file",
       [] {
         auto m = std::make_unique<CarModel>();
         return LoadBytes(*m, ForeignFceFile()) ? std::move(m) : nullptr;
       }},
  };
}

// The add-on shaped car is what it claims to be, and its surfaces face out of the body.
TEST(SceneFixture, AddonShapedCarIsShapedLikeTheAddonCar) {
  std::unique_ptr<CarModel> car = AddonCar();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->PartCount(), 5);
  EXPECT_EQ(car->Header.VertexCount, 159u);
  EXPECT_EQ(car->Header.TriangleCount, 236u);
  EXPECT_EQ(car->Header.ColorCount, 8u);
  EXPECT_FALSE(car->Header.HasVrnlMarker());
  int dontChrome = 0, inward = 0;
  for (std::uint32_t i = 0; i < car->Header.TriangleCount; ++i) {
    dontChrome += (car->Triangles[i].Flags & 0x001) != 0;
    if (i < 228) {  // body: the face normal points into the model
      const Triangle& t = car->Triangles[i];
      Vector3 centre{};
      for (int c = 0; c < 3; ++c) {
        const Vector3 v = car->Vertices[t.VertexBase + t.Corners[c]];
        centre = {centre.x + v.x / 3, centre.y + v.y / 3, centre.z + v.z / 3};
      }
      const Vector3 in = {-centre.x, 0.2f - centre.y, 0.0f};
      inward += t.FaceNormal.x * in.x + t.FaceNormal.y * in.y > 0;
    }
  }
  EXPECT_EQ(dontChrome, 196);
  EXPECT_EQ(inward, 228);
  int damaged = 0;
  for (int p = 0; p < 5; ++p)
    for (int k = 0; k < car->Header.PartVertexCount[p]; ++k) {
      const Vector3 a = car->Vertices[car->FirstSlot(p) + k],
                    b = car->DamagedVertices[car->FirstSlot(p) + k];
      damaged += std::memcmp(&a, &b, sizeof a) != 0 ? 1 << p : 0;
    }
  EXPECT_EQ(damaged, 4 * (1 << 3) + 4 * (1 << 4));  // the rear wheels only
  EXPECT_TRUE(car->TextureLoaded);
}

TEST(SceneRoundTrip, SavesTheSameBytesAsTheCarItself) {
  for (const Case& c : Cars()) {
    for (bool binary : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " .glb" : " .gltf"));
      std::unique_ptr<CarModel> original = c.make();
      ASSERT_NE(original, nullptr);
      auto back = std::make_unique<CarModel>();
      ImportedCarInfo info;
      std::string error;
      ASSERT_TRUE(ExportAndImport(*original, binary, *back, info, error)) << error;
      // All parts must come back by the exact path. A part rebuilt from its mesh would be counted
      // in rebuiltParts and fail here, even if its bytes happened to match.
      EXPECT_EQ(info.exactParts, original->PartCount());
      EXPECT_EQ(info.rebuiltParts, 0);
      EXPECT_EQ(info.texture, original->TextureLoaded);
      if (original->TextureLoaded) {
        EXPECT_EQ(back->TexturePixels, original->TexturePixels);
      }
      const std::vector<std::uint8_t> want = SavedBytes(*original), got = SavedBytes(*back);
      // Without this, two saves that both came out empty would compare as equal.
      ASSERT_FALSE(want.empty());
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the contents of
      // the vectors.
      EXPECT_TRUE(want == got) << "the saved files differ (" << want.size() << " and " << got.size()
                               << " bytes)";
    }
  }
}

// An unedited car through a glTF without our extras (as a modelling program's default export
// leaves it), updated onto the original, saves to the original's bytes: every part matches
// triangle by triangle and keeps all the original holds (spare vertices, damaged shapes,
// animation words, flags, a part without triangles).
TEST(SceneUpdate, AnUneditedCarWithoutExtrasUpdatesToTheSameBytes) {
  for (const Case& c : Cars()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CarModel> original = c.make();
    ASSERT_NE(original, nullptr);
    std::vector<SceneFile> files;
    std::string error;
    ASSERT_TRUE(BuildCarGltf(*original, false, "car", files, error)) << error;
    nlohmann::json j = nlohmann::json::parse(files[0].bytes.begin(), files[0].bytes.end());
    for (auto& node : j["nodes"]) node.erase("extras");
    for (auto& scene : j["scenes"]) scene.erase("extras");
    const std::string text = j.dump();
    SiblingReader siblings = [&](const std::string& name, std::size_t limit,
                                 std::vector<std::uint8_t>& bytes) {
      for (const SceneFile& f : files)
        if (f.name == name && f.bytes.size() <= limit) {
          bytes = f.bytes;
          return true;
        }
      return false;
    };
    auto edited = std::make_unique<CarModel>();
    ImportedCarInfo info;
    ASSERT_TRUE(ReadCarGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false,
                            siblings, kDefaultWeldTolerance, *edited, info, error))
        << error;
    EXPECT_EQ(info.exactParts, 0);
    EXPECT_FALSE(info.sceneExtras);
    EXPECT_NE(NotCarriedText(info).find("no colours: the default preset"), std::string::npos);
    auto updated = std::make_unique<CarModel>();
    CarUpdateSummary summary;
    ASSERT_TRUE(UpdateCarFromImport(*original, *edited, kUpdateTolerance, *updated, summary, error))
        << error;
    EXPECT_EQ(summary.movedParts, 0) << summary.Text();
    EXPECT_EQ(summary.reshapedParts, 0) << summary.Text();
    EXPECT_EQ(summary.movedVertices, 0) << summary.Text();
    EXPECT_TRUE(summary.lostParts.empty() && summary.newParts.empty()) << summary.Text();
    const std::vector<std::uint8_t> want = SavedBytes(*original), got = SavedBytes(*updated);
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(want == got) << "the saved files differ (" << want.size() << " and " << got.size()
                             << " bytes); " << summary.Text();
  }
}

// Compares with the file on disk, not with a second save of the car, so a change that saving makes
// to both cars alike shows up here.
TEST(SceneRoundTrip, SampleFileComesBackByteForByte) {
  const std::vector<std::uint8_t> file =
      ReadFile(std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce");
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  auto back = std::make_unique<CarModel>();
  ImportedCarInfo info;
  std::string error;
  ASSERT_TRUE(ExportAndImport(*car, true, *back, info, error)) << error;
  EXPECT_TRUE(SavedBytes(*back) == file);
}

// Names holding character 1, written by the JSON writer as "\u0001" just as the exporter's
// short stand-ins for the extras' base64 texts are, one of them exactly like a stand-in of a
// text the car has: the names and every text still come back as they were.
TEST(SceneRoundTrip, NamesLikeTheExtrasStandInsComeBack) {
  for (const char* name : {"\x01" "0", "\x01" "5", "\x01" "12x", "a\x01" "3"}) {
    for (bool binary : {true, false}) {
      SCOPED_TRACE(std::string(binary ? ".glb " : ".gltf ") + (name + 1));
      std::unique_ptr<CarModel> car = SampleCar();
      ASSERT_NE(car, nullptr);
      car->Header.PartNames[1].fill(0);
      std::strncpy(car->Header.PartNames[1].data(), name, kNameLength - 1);
      auto back = std::make_unique<CarModel>();
      ImportedCarInfo info;
      std::string error;
      std::vector<SceneFile> files;
      ASSERT_TRUE(ExportAndImport(*car, binary, *back, info, error, &files)) << error;
      EXPECT_EQ(info.exactParts, car->PartCount());
      EXPECT_TRUE(SavedBytes(*back) == SavedBytes(*car));
      // The name in the file itself (the import takes names from the header's text).
      const std::vector<std::uint8_t>& bytes = files[0].bytes;
      std::size_t from = 0, size = bytes.size();
      if (binary) {
        ASSERT_GE(bytes.size(), 20u);
        auto word = [&](std::size_t at) {
          return static_cast<std::size_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                          bytes[at + 3] << 24);
        };
        EXPECT_EQ(word(8), bytes.size());
        from = 20;
        size = word(12);
        EXPECT_EQ(size % 4, 0u);
        ASSERT_LE(size, bytes.size() - 20);
      }
      const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(from);
      const nlohmann::json j =
          nlohmann::json::parse(begin, begin + static_cast<std::ptrdiff_t>(size));
      EXPECT_EQ(j["nodes"][1]["name"], name);
      EXPECT_EQ(j["meshes"][j["nodes"][1]["mesh"].get<int>()]["name"], name);
    }
  }
}

// The base64 texts of the extras written with JSON escapes (as another program may write
// them) read as the same texts: every part still comes back exactly.
TEST(SceneRoundTrip, EscapedExtrasTextsReadAsThePlainOnes) {
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  std::vector<SceneFile> files;
  std::string error;
  ASSERT_TRUE(BuildCarGltf(*car, false, "car", files, error)) << error;
  std::string text(files[0].bytes.begin(), files[0].bytes.end());
  int escaped = 0;
  for (const char* key : {"\"vertices\": \"", "\"corners\": \"", "\"normals\": \""}) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const std::size_t value = at + std::strlen(key);
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned char>(text[value]));
      text.replace(value, 1, hex);
      ++escaped;
    }
  }
  ASSERT_GE(escaped, 3 * car->PartCount());
  SiblingReader siblings = [&](const std::string& name, std::size_t limit,
                               std::vector<std::uint8_t>& bytes) {
    for (const SceneFile& f : files)
      if (f.name == name && f.bytes.size() <= limit) {
        bytes = f.bytes;
        return true;
      }
    return false;
  };
  auto back = std::make_unique<CarModel>();
  ImportedCarInfo info;
  ASSERT_TRUE(ReadCarGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false,
                          siblings, kDefaultWeldTolerance, *back, info, error))
      << error;
  EXPECT_EQ(info.exactParts, car->PartCount());
  EXPECT_TRUE(SavedBytes(*back) == SavedBytes(*car));
}

// A part whose mesh was changed elsewhere (extras kept, positions not) is rebuilt from the
// mesh instead of being restored from stale extras.
TEST(SceneRoundTrip, ChangedMeshIsRebuiltNotRestored) {
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  std::vector<SceneFile> files;
  std::string error;
  // Exported with a separate .bin, so the vertex bytes can be changed in place without touching
  // the JSON around them.
  ASSERT_TRUE(BuildCarGltf(*car, false, "car", files, error)) << error;
  // Move the first vertex of the first part's POSITION data (bufferView 0 starts the .bin).
  ASSERT_EQ(files[1].name, "car.bin");
  float x;
  std::memcpy(&x, files[1].bytes.data(), 4);
  x += 0.25f;
  std::memcpy(files[1].bytes.data(), &x, 4);
  nlohmann::json json = nlohmann::json::parse(files[0].bytes.begin(), files[0].bytes.end());
  // Keeps the accessor's declared bounds around the moved vertex. With x going from 0.5 to 0.75, a
  // max of 0.6 rises to 0.75 and a max of 0.9 stays, so the edit looks like one made by a proper
  // tool.
  json["accessors"][0]["max"][0] =
      std::max(json["accessors"][0]["max"][0].get<double>(), double(x));
  const std::string text = json.dump();
  // Serves the edited bytes, since files is captured by reference and was changed above.
  SiblingReader siblings = [&](const std::string& name, std::size_t,
                               std::vector<std::uint8_t>& out) {
    for (const SceneFile& f : files)
      if (f.name == name) return out = f.bytes, true;
    return false;
  };
  auto back = std::make_unique<CarModel>();
  ImportedCarInfo info;
  ASSERT_TRUE(ReadCarGltf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), false,
                          siblings, kDefaultWeldTolerance, *back, info, error))
      << error;
  // The change is noticed per part: the part with the moved vertex is rebuilt and the others are
  // still restored exactly.
  EXPECT_EQ(info.rebuiltParts, 1);
  EXPECT_EQ(info.exactParts, car->PartCount() - 1);
  EXPECT_EQ(back->Header.PartTriangleCount[0], car->Header.PartTriangleCount[0]);
  EXPECT_EQ(back->GroupCount[0], 1);  // rebuilt parts get the default smoothing table
}

// One triangle of an exported glTF part as written: corners in glTF order and its material.
struct GltfTriangle {
  std::array<const float*, 3> position, normal, texcoord;
  nlohmann::json material;
};

// The triangles of the mesh of node `p`, primitive after primitive, read through the indices.
std::vector<GltfTriangle> ReadGltfTriangles(const nlohmann::json& j,
                                            const std::vector<std::uint8_t>& bin, int p) {
  auto view = [&](int accessor) {
    const auto& a = j["accessors"][accessor];
    const auto& v = j["bufferViews"][a["bufferView"].get<int>()];
    return bin.data() + v.value("byteOffset", 0) + a.value("byteOffset", 0);
  };
  std::vector<GltfTriangle> out;
  const auto& mesh = j["meshes"][j["nodes"][p]["mesh"].get<int>()];
  for (const auto& prim : mesh["primitives"]) {
    const auto* positions = reinterpret_cast<const float*>(view(prim["attributes"]["POSITION"]));
    const auto* normals = reinterpret_cast<const float*>(view(prim["attributes"]["NORMAL"]));
    const auto* texcoords = reinterpret_cast<const float*>(view(prim["attributes"]["TEXCOORD_0"]));
    const int vertices = j["accessors"][prim["attributes"]["POSITION"].get<int>()]["count"];
    const int indexAccessor = prim["indices"];
    const int count = j["accessors"][indexAccessor]["count"];
    const bool wide = j["accessors"][indexAccessor]["componentType"] == 5125;
    for (int k = 0; k < count; k += 3) {
      GltfTriangle t;
      t.material = j["materials"][prim["material"].get<int>()];
      for (int c = 0; c < 3; ++c) {
        const std::uint32_t ix =
            wide ? reinterpret_cast<const std::uint32_t*>(view(indexAccessor))[k + c]
                 : reinterpret_cast<const std::uint16_t*>(view(indexAccessor))[k + c];
        EXPECT_LT(ix, static_cast<std::uint32_t>(vertices));
        t.position[c] = positions + 3 * ix;
        t.normal[c] = normals + 3 * ix;
        t.texcoord[c] = texcoords + 2 * ix;
      }
      out.push_back(t);
    }
  }
  return out;
}

// The part's triangles in the order the export writes them: by material class (opaque,
// semi-transparent, no-cull, both), each class in the part's order.
std::vector<int> ExportOrder(const CarModel& car, int p) {
  std::vector<int> order;
  for (std::uint32_t cls : {0u, 0x008u, 0x004u, 0x00Cu})
    for (int i = 0; i < car.Header.PartTriangleCount[p]; ++i)
      if ((car.Triangles[car.Header.PartFirstTriangle[p] + i].Flags & 0x00C) == cls)
        order.push_back(car.Header.PartFirstTriangle[p] + i);
  return order;
}

// Positions: glTF = (-x, y, -z) of memory; front faces turn outward; normals unit length;
// the materials follow the flags.
TEST(SceneMapping, CoordinatesNormalsAndMaterials) {
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  std::vector<SceneFile> files;
  std::string error;
  ASSERT_TRUE(BuildCarGltf(*car, false, "car", files, error)) << error;
  const nlohmann::json j = nlohmann::json::parse(files[0].bytes.begin(), files[0].bytes.end());
  int outward = 0, inward = 0;
  for (int p = 0; p < car->PartCount(); ++p) {
    SCOPED_TRACE(p);
    const auto& node = j["nodes"][p];
    const Vector3 pos = car->Header.PartPositions[p];
    EXPECT_EQ(node["translation"][0].get<double>(), -pos.x);
    EXPECT_EQ(node["translation"][1].get<double>(), pos.y);
    EXPECT_EQ(node["translation"][2].get<double>(), -pos.z);
    const std::vector<GltfTriangle> read = ReadGltfTriangles(j, files[1].bytes, p);
    const std::vector<int> order = ExportOrder(*car, p);
    ASSERT_EQ(read.size(), order.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
      const Triangle& t = car->Triangles[order[k]];
      const GltfTriangle& g = read[k];
      EXPECT_EQ(g.material.value("alphaMode", "OPAQUE") == "BLEND", (t.Flags & 0x008) != 0);
      EXPECT_EQ(g.material.value("doubleSided", false), (t.Flags & 0x004) != 0);
      // Geometric normal of the glTF triangle against the vertex normals written.
      const float *a = g.position[0], *b = g.position[1], *c = g.position[2];
      const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
      double dot = 0;
      for (int q = 0; q < 3; ++q) {
        const float* vn = g.normal[q];
        EXPECT_NEAR(std::sqrt(vn[0] * vn[0] + vn[1] * vn[1] + vn[2] * vn[2]), 1.0, 1e-6);
        dot += n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2];
      }
      (dot > 0 ? outward : inward)++;
      // Positions are the memory positions turned half about the up axis, corners 0, 2, 1.
      for (int q = 0; q < 3; ++q) {
        const Vector3 v = car->Vertices[t.VertexBase + t.Corners[kGltfCornerOfMemoryCorner[q]]];
        EXPECT_EQ(g.position[q][0], -v.x);
        EXPECT_EQ(g.position[q][1], v.y);
        EXPECT_EQ(g.position[q][2], -v.z);
      }
    }
  }
  // The vertex normals point out of the car; so must the faces (a few sharp corners aside).
  EXPECT_GT(outward, 50 * (inward + 1));
}

// The export shares a glTF vertex between corners with the same position, normal and texture
// coordinate: each part has exactly as many glTF vertices as it has distinct such corners.
TEST(SceneMapping, CornersThatAgreeShareOneVertex) {
  for (const Case& c : Cars()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CarModel> car = c.make();
    ASSERT_NE(car, nullptr);
    std::vector<SceneFile> files;
    std::string error;
    ASSERT_TRUE(BuildCarGltf(*car, false, "car", files, error)) << error;
    const nlohmann::json j = nlohmann::json::parse(files[0].bytes.begin(), files[0].bytes.end());
    for (int p = 0; p < car->PartCount(); ++p) {
      if (car->Header.PartTriangleCount[p] == 0) continue;
      std::set<std::vector<float>> distinct;
      for (const GltfTriangle& g : ReadGltfTriangles(j, files[1].bytes, p))
        for (int q = 0; q < 3; ++q)
          distinct.insert({g.position[q][0], g.position[q][1], g.position[q][2], g.normal[q][0],
                           g.normal[q][1], g.normal[q][2], g.texcoord[q][0], g.texcoord[q][1]});
      const auto& prim = j["meshes"][j["nodes"][p]["mesh"].get<int>()]["primitives"][0];
      EXPECT_EQ(j["accessors"][prim["attributes"]["POSITION"].get<int>()]["count"].get<std::size_t>(),
                distinct.size())
          << "part " << p;
    }
  }
}

// For every triangle, the texel at its UV centroid in the exported PNG is the texel the
// renderer samples at the triangle's centroid.
TEST(SceneMapping, TexelAtUvCentroidIsTheRenderersTexel) {
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  std::vector<SceneFile> files;
  std::string error;
  ASSERT_TRUE(BuildCarGltf(*car, false, "car", files, error)) << error;
  ASSERT_EQ(files.size(), 3u);
  RgbaImage png;
  ASSERT_TRUE(DecodePngRgba(files[2].bytes.data(), files[2].bytes.size(), 8192, png, error))
      << error;
  ASSERT_EQ(png.width, 512);
  const nlohmann::json j = nlohmann::json::parse(files[0].bytes.begin(), files[0].bytes.end());
  int compared = 0, differing = 0;
  for (int p = 0; p < car->PartCount(); ++p) {
    const std::vector<GltfTriangle> read = ReadGltfTriangles(j, files[1].bytes, p);
    const std::vector<int> order = ExportOrder(*car, p);
    ASSERT_EQ(read.size(), order.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
      const Triangle& t = car->Triangles[order[k]];
      const GltfTriangle& g = read[k];
      const double s = (g.texcoord[0][0] + g.texcoord[1][0] + g.texcoord[2][0]) / 3.0;
      const double tt = (g.texcoord[0][1] + g.texcoord[1][1] + g.texcoord[2][1]) / 3.0;
      const double u = (t.U[0] + t.U[1] + t.U[2]) / 3.0 * 511.0;
      const double w = (t.V[0] + t.V[1] + t.V[2]) / 3.0 * 511.0;
      // Centroids within a thousandth of a texel border could fall either way by rounding.
      if (std::fabs(u - std::round(u)) < 1e-3 || std::fabs(w - std::round(w)) < 1e-3) continue;
      const int column = static_cast<int>(u) & 511, row = static_cast<int>(w) & 511;
      const std::uint32_t rendered = car->TexturePixels[row * 512 + column];
      const int pc = static_cast<int>(std::floor(s * 512)) & 511;
      const int pr = static_cast<int>(std::floor(tt * 512)) & 511;
      const std::uint8_t* q = &png.pixels[4 * (pr * 512 + pc)];
      const std::uint32_t exported =
          static_cast<std::uint32_t>(q[3]) << 24 | q[0] << 16 | q[1] << 8 | q[2];
      ++compared;
      if (exported != rendered) ++differing;
    }
  }
  EXPECT_GT(compared, 700);
  EXPECT_EQ(differing, 0);
}

// The whole-car OBJ: one "o" group per part in car coordinates turned as in the glTF, faces
// numbered over the file, the MTL beside it naming the PNG.
TEST(SceneObj, OneGroupPerPartTurnedAsTheGltf) {
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  std::vector<SceneFile> files;
  std::string error;
  ASSERT_TRUE(BuildCarObj(*car, "car", files, error));
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1].name, "car.mtl");
  EXPECT_EQ(files[2].name, "car.png");
  const std::string obj(files[0].bytes.begin(), files[0].bytes.end());
  const std::string mtl(files[1].bytes.begin(), files[1].bytes.end());
  EXPECT_NE(obj.find("mtllib car.mtl\n"), std::string::npos);
  EXPECT_NE(mtl.find("map_Kd car.png\n"), std::string::npos);
  std::istringstream lines(obj);
  std::string line;
  int part = -1, vertex = 0, faces = 0;
  long vertices = 0, texcoords = 0, highestV = 0, highestVt = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "o") {
      ++part;
      vertex = 0;
      std::string name;
      in >> name;
      EXPECT_EQ(name, NameText(car->Header.PartNames[part]));
    } else if (key == "v") {
      float x, y, z;
      in >> x >> y >> z;
      // glTF's orientation: (-x, y, -z) of memory.
      const Vector3 v = car->Vertices[car->FirstSlot(part) + vertex];
      const Vector3 at = car->Header.PartPositions[part];
      EXPECT_NEAR(x, -(v.x + at.x), 1e-6);
      EXPECT_NEAR(y, v.y + at.y, 1e-6);
      EXPECT_NEAR(z, -(v.z + at.z), 1e-6);
      ++vertex, ++vertices;
    } else if (key == "vt") {
      ++texcoords;
    } else if (key == "f") {
      std::string corner;
      while (in >> corner) {
        const long v = std::stol(corner.substr(0, corner.find('/')));
        const long vt = std::stol(corner.substr(corner.find('/') + 1));
        highestV = std::max(highestV, v);
        highestVt = std::max(highestVt, vt);
        EXPECT_LE(v, vertices);
        EXPECT_LE(vt, texcoords);
      }
      ++faces;
    }
  }
  EXPECT_EQ(part + 1, car->PartCount());
  EXPECT_EQ(faces, static_cast<int>(car->Header.TriangleCount));
  EXPECT_EQ(highestV, vertices);
  EXPECT_EQ(highestVt, texcoords);
}

}  // namespace
}  // namespace vornelle
