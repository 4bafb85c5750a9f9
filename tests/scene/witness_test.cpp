// Other programs as witnesses of the whole-car exchange: the Khronos glTF validator checks our
// files, assimp reads the .glb and the OBJ with its MTL, Blender imports our .glb (names,
// triangles, positions, texture coordinates, facing) and exports it back for our import.
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <set>

#include "model/text.h"
#include "scene_fixture.h"

namespace vornelle {
namespace {

using namespace scene_test;

const std::string kSource = VORNELLE_SOURCE_DIR;

bool HaveValidator() {
  return access((kSource + "/tools/gltf-validator/node_modules/gltf-validator/index.js").c_str(),
                R_OK) == 0 &&
         RunShell("node --version").status == 0;
}
bool HaveAssimp() { return access("/usr/bin/assimp", X_OK) == 0; }

std::string Write(const std::string& folder, const CarModel& model, const std::string& name) {
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  CarFormat format;
  EXPECT_TRUE(CarFormatOfPath(name, format));
  EXPECT_EQ(WriteCarFile(*files, messages, folder + name, format, model), 1);
  return folder + name;
}

long Stat(const std::string& text, const char* name) {
  std::smatch m;
  const std::regex pattern(std::string(name) + ":\\s+([0-9]+)");
  return std::regex_search(text, m, pattern) ? std::stol(m[1]) : -1;
}

TEST(SceneWitness, ValidatorReportsNoErrorsOrWarnings) {
  if (!HaveValidator())
    GTEST_SKIP() << "the glTF validator is not installed (scripts/setup-packages)";
  const std::string folder = TempFolder();
  std::unique_ptr<CarModel> sample = SampleCar(), big = GeneratedCar(100500);
  ASSERT_NE(sample, nullptr);
  ASSERT_NE(big, nullptr);
  ASSERT_GE(big->Header.TriangleCount, 100000u);
  const std::vector<std::string> paths = {Write(folder, *sample, "sample.glb"),
                                          Write(folder, *sample, "sample.gltf"),
                                          Write(folder, *big, "big.glb")};
  std::string command = "node " + Quoted(kSource + "/tools/gltf-validator/validate.js");
  for (const std::string& p : paths) command += " " + Quoted(p);
  const Output out = RunShell(command);
  EXPECT_EQ(out.status, 0) << out.text;
  for (const std::string& p : paths)
    EXPECT_NE(out.text.find(p + " errors=0 warnings=0"), std::string::npos) << out.text;
}

TEST(SceneWitness, AssimpReadsTheGlbAndTheObjWithItsMtl) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp-utils is not installed";
  const std::string folder = TempFolder();
  std::unique_ptr<CarModel> car = SampleCar();
  ASSERT_NE(car, nullptr);
  const long triangles = car->Header.TriangleCount;
  const Output glb =
      RunShell("/usr/bin/assimp info " + Quoted(Write(folder, *car, "car.glb")) + " -r");
  EXPECT_EQ(Stat(glb.text, "Faces"), triangles) << glb.text;
  EXPECT_EQ(Stat(glb.text, "Nodes"),
            1 + car->PartCount() + static_cast<long>(car->Header.DummyCount));
  EXPECT_EQ(Stat(glb.text, "Textures \\(embed.\\)"), 1);
  const Output obj =
      RunShell("/usr/bin/assimp info " + Quoted(Write(folder, *car, "car.obj")) + " -r");
  EXPECT_EQ(Stat(obj.text, "Faces"), triangles) << obj.text;
  EXPECT_EQ(Stat(obj.text, "Meshes"), car->PartCount());
  EXPECT_GE(Stat(obj.text, "Materials"), 4);  // the four of car.mtl (and assimp's default)
  EXPECT_NE(obj.text.find("'car.png'"), std::string::npos) << obj.text;
  EXPECT_FALSE(ReadFile(folder + "car.png").empty());
}

// Corner texture coordinates of a part as (U, V) pairs, sorted.
std::vector<std::pair<float, float>> Texcoords(const CarModel& m, int p) {
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < m.Header.PartTriangleCount[p]; ++i) {
    const Triangle& t = m.Triangles[m.Header.PartFirstTriangle[p] + i];
    for (int c = 0; c < 3; ++c) out.push_back({t.U[c], t.V[c]});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Distinct (position, normal, texture coordinate) corners of a part: the vertices a modelling
// program needs at least to show it with its seams. Blender gives each glTF primitive (here:
// each material) vertices of its own, so with `perMaterial` corners are counted per material.
std::size_t DistinctCorners(const CarModel& m, int p, bool perMaterial) {
  std::set<std::array<float, 9>> distinct;
  for (int i = 0; i < m.Header.PartTriangleCount[p]; ++i) {
    const Triangle& t = m.Triangles[m.Header.PartFirstTriangle[p] + i];
    const float material = perMaterial ? static_cast<float>(t.Flags & 0x00C) : 0.0f;
    for (int c = 0; c < 3; ++c) {
      const Vector3 v = m.Vertices[t.VertexBase + t.Corners[c]];
      const Vector3 n = m.Normals[t.VertexBase + t.Corners[c]];
      distinct.insert({v.x, v.y, v.z, n.x, n.y, n.z, t.U[c], t.V[c], material});
    }
  }
  return distinct.size();
}

TEST(SceneWitness, BlenderImportsOurCarAndWeReadWhatItExports) {
  if (!HaveBlender()) GTEST_SKIP() << "blender is not installed";
  const std::string folder = TempFolder();
  std::map<std::string, std::unique_ptr<CarModel>> cars;
  cars["sample.glb"] = SampleCar();
  cars["generated.glb"] = GeneratedCar(3000);
  cars["addon.glb"] = AddonCar();
  // Cars whose windows are parts of their own are held to the distinct corners of the whole
  // part; the generated car mixes window and body triangles in one part.
  std::map<std::string, bool> strict = {{"sample.glb", true}, {"generated.glb", false}, {"addon.glb", true}};
  nlohmann::json expect;
  std::string command = "/usr/bin/blender -b --factory-startup --python-expr " +
                        Quoted("import numpy; numpy.bool = bool; exec(open(\"" + kSource +
                               "/tests/scene/blender_witness.py\").read())") +
                        " -- " + Quoted(folder + "expect.json") + " " + Quoted(folder);
  for (auto& [name, car] : cars) {
    ASSERT_NE(car, nullptr) << name;
    nlohmann::json parts = nlohmann::json::array(), dummies = nlohmann::json::array();
    for (int p = 0; p < car->PartCount(); ++p) {
      const Vector3 g = ToGltf(car->Header.PartPositions[p]);
      nlohmann::json texcoords = nlohmann::json::array();
      for (const auto& [u, v] : Texcoords(*car, p))
        texcoords.push_back({ToGltfTexcoord(u), ToGltfTexcoord(v)});
      parts.push_back({{"name", NameText(car->Header.PartNames[p])},
                       {"translation", {g.x, g.y, g.z}},
                       {"triangles", car->Header.PartTriangleCount[p]},
                       {"texcoords", texcoords},
                       {"sharp_allowance", 0},
                       {"max_vertices", DistinctCorners(*car, p, !strict[name]) * 105 / 100}});
    }
    for (std::uint32_t d = 0; d < car->Header.DummyCount; ++d) {
      const Vector3 g = ToGltf(car->Header.DummyPositions[d]);
      dummies.push_back({g.x, g.y, g.z});
    }
    expect[name] = {{"parts", parts}, {"dummies", dummies}};
    command += " " + Quoted(Write(folder, *car, name));
  }
  WriteFile(folder + "expect.json", [&] {
    const std::string s = expect.dump();
    return std::vector<std::uint8_t>(s.begin(), s.end());
  }());
  const Output out = RunShell(command);
  std::printf("%s", out.text.c_str());
  for (auto& [name, car] : cars) {
    SCOPED_TRACE(name);
    EXPECT_NE(out.text.find("CAR " + name + " OK"), std::string::npos) << out.text;
    // Blender's own export, read by our import: same parts, positions, triangles, texture
    // coordinates (rebuilt from the mesh, as Blender keeps no extras by default).
    const std::string back = folder + name.substr(0, name.size() - 4) + ".blender.glb";
    RecordingMessages messages;
    auto files = MakePosixFileSystem(messages);
    auto read = std::make_unique<CarModel>();
    ImportedCarInfo info;
    ASSERT_EQ(ReadCarFile(*files, messages, back, kDefaultWeldTolerance, *read, info), 1)
        << (messages.shown.empty() ? "" : messages.shown[0]);
    EXPECT_EQ(info.rebuiltParts, car->PartCount());
    ASSERT_EQ(read->PartCount(), car->PartCount());
    EXPECT_EQ(read->Header.DummyCount, car->Header.DummyCount);
    EXPECT_EQ(info.texture, car->TextureLoaded);
    for (int p = 0; p < car->PartCount(); ++p) {
      const std::string partName = NameText(car->Header.PartNames[p]);
      int q = 0;
      while (q < read->PartCount() && NameText(read->Header.PartNames[q]) != partName) ++q;
      ASSERT_LT(q, read->PartCount()) << "no part " << partName;
      const Vector3 a = car->Header.PartPositions[p], b = read->Header.PartPositions[q];
      EXPECT_NEAR(a.x, b.x, 1e-5);
      EXPECT_NEAR(a.y, b.y, 1e-5);
      EXPECT_NEAR(a.z, b.z, 1e-5);
      EXPECT_EQ(read->Header.PartTriangleCount[q], car->Header.PartTriangleCount[p]) << partName;
      const auto want = Texcoords(*car, p), got = Texcoords(*read, q);
      ASSERT_EQ(want.size(), got.size());
      int far = 0;
      for (std::size_t k = 0; k < want.size(); ++k)
        if (std::fabs(want[k].first - got[k].first) > 1e-4 ||
            std::fabs(want[k].second - got[k].second) > 1e-4)
          ++far;
      EXPECT_EQ(far, 0) << partName;
    }
  }
}

// Blender's default glTF import and its default OBJ import put every part of the same car in
// the same box (to 1e-4), with the front of the car towards Blender's -Y (glTF's +Z).
TEST(SceneWitness, BlenderTurnsTheGltfAndTheObjAlike) {
  if (!HaveBlender()) GTEST_SKIP() << "blender is not installed";
  const std::string folder = TempFolder();
  for (const char* name : {"sample", "addon"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<CarModel> car = std::string(name) == "sample" ? SampleCar() : AddonCar();
    ASSERT_NE(car, nullptr);
    const std::string glb = Write(folder, *car, std::string(name) + ".glb");
    const std::string obj = Write(folder, *car, std::string(name) + ".obj");
    const Output out = RunShell("/usr/bin/blender -b --factory-startup --python-expr " +
                                Quoted("import numpy; numpy.bool = bool; exec(open(\"" + kSource +
                                       "/tests/scene/blender_orientation.py\").read())") +
                                " -- " + Quoted(glb) + " " + Quoted(obj));
    std::vector<nlohmann::json> boxes;
    std::istringstream lines(out.text);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("BOXES ", 0) == 0) boxes.push_back(nlohmann::json::parse(line.substr(6)));
    ASSERT_EQ(boxes.size(), 2u) << out.text;
    ASSERT_EQ(boxes[0].size(), static_cast<std::size_t>(car->PartCount()));
    for (int p = 0; p < car->PartCount(); ++p) {
      const std::string part = NameText(car->Header.PartNames[p]);
      ASSERT_TRUE(boxes[0].contains(part) && boxes[1].contains(part)) << part << out.text;
      for (int side = 0; side < 2; ++side)
        for (int axis = 0; axis < 3; ++axis)
          EXPECT_NEAR(boxes[0][part][side][axis].get<double>(),
                      boxes[1][part][side][axis].get<double>(), 1e-4)
              << part;
    }
    // The left front wheel: in front (Blender -Y) and on the car's left (glTF +X).
    const auto& wheel = boxes[1][":HLFW"];
    EXPECT_LT(wheel[1][1].get<double>(), -1.0);
    EXPECT_GT(wheel[0][0].get<double>(), 0.5);
  }
}

}  // namespace
}  // namespace vornelle
