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

// CarFormatOfPath picks the format from the name, so "car.glb" and "car.obj" take different
// writers. The return value is the full path, which lets callers put the call straight into a
// command line. The path comes back even when a check here fails, since EXPECT only records the
// failure.
std::string Write(const std::string& folder, const CarModel& model, const std::string& name) {
  RecordingMessages messages;
  auto files = MakePosixFileSystem(messages);
  CarFormat format;
  EXPECT_TRUE(CarFormatOfPath(name, format));
  EXPECT_EQ(WriteCarFile(*files, messages, folder + name, format, model), 1);
  return folder + name;
}

// Returns the first number after the name, a colon and white space: "Faces:  842" gives 842. The
// name goes into the regex as it stands, so callers must escape its parentheses. A missing entry
// gives -1, which fails the comparisons made below, as they expect counts of zero or more.
long Stat(const std::string& text, const char* name) {
  std::smatch m;
  const std::regex pattern(std::string(name) + ":\\s+([0-9]+)");
  return std::regex_search(text, m, pattern) ? std::stol(m[1]) : -1;
}

TEST(SceneWitness, ValidatorReportsNoErrorsOrWarnings) {
  if (!HaveValidator())
    GTEST_SKIP() << "the glTF validator is not installed (scripts/setup-packages)";
  const std::string folder = TempFolder();
  // The generator reaches its triangle count only roughly, so 100500 is asked for to leave room
  // above the 100000 that the check below demands.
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
  // One exit status covers the whole run. The search below ties a clean result to each path, so a
  // file that the validator passed over fails the test too.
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
  // One root node, one node for each part and one for each dummy. With 9 parts and 9 dummies that
  // makes 1 + 9 + 9 = 19.
  EXPECT_EQ(Stat(glb.text, "Nodes"),
            1 + car->PartCount() + static_cast<long>(car->Header.DummyCount));
  EXPECT_EQ(Stat(glb.text, "Textures \\(embed.\\)"), 1);
  const Output obj =
      RunShell("/usr/bin/assimp info " + Quoted(Write(folder, *car, "car.obj")) + " -r");
  EXPECT_EQ(Stat(obj.text, "Faces"), triangles) << obj.text;
  EXPECT_EQ(Stat(obj.text, "Meshes"), car->PartCount());
  EXPECT_GE(Stat(obj.text, "Materials"), 4);  // the four of car.mtl (and assimp's default)
  EXPECT_NE(obj.text.find("'car.png'"), std::string::npos) << obj.text;
  // ReadFile gives no bytes for a file that cannot be opened, so this catches both a missing and
  // an empty picture beside the OBJ.
  EXPECT_FALSE(ReadFile(folder + "car.png").empty());
}

// Corner texture coordinates of a part as (U, V) pairs, sorted.
std::vector<std::pair<float, float>> Texcoords(const CarModel& m, int p) {
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < m.Header.PartTriangleCount[p]; ++i) {
    const Triangle& t = m.Triangles[m.Header.PartFirstTriangle[p] + i];
    for (int c = 0; c < 3; ++c) out.push_back({t.U[c], t.V[c]});
  }
  // Sorting drops the order of triangles and corners, so two cars can be compared pair by pair
  // even if a program in between reordered the mesh. Which triangle a pair came from is lost.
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

// The car a test starts from, as files in `folder`: car.fce and car00.tga.
void PutCar(const std::string& folder, const std::string& which) {
  if (which == "sample") {
    WriteFile(folder + "car.fce", ReadFile(kSource + "/samples/demo.fce"));
    WriteFile(folder + "car00.tga", ReadFile(kSource + "/samples/demo00.tga"));
  } else {
    const AddonCarFiles addon = AddonShapedCar();
    WriteFile(folder + "car.fce", addon.fce);
    WriteFile(folder + "car00.tga", addon.tga);
  }
}

std::unique_ptr<CarModel> LoadFce(const std::string& path) {
  auto model = std::make_unique<CarModel>();
  if (!LoadBytes(*model, ReadFile(path))) return nullptr;
  return model;
}

int PartNamed(const CarModel& m, const std::string& name) {
  for (int p = 0; p < m.PartCount(); ++p)
    if (NameText(m.Header.PartNames[p]) == name) return p;
  return -1;
}

bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Part `p` of both cars: the same triangles (corners, flags, smoothing words, texture
// coordinates) and, but for `except` (-1: none), the same vertices and damaged shape.
void ExpectSamePart(const CarModel& a, const CarModel& b, int p, int except) {
  SCOPED_TRACE(NameText(a.Header.PartNames[p]));
  ASSERT_EQ(a.Header.PartTriangleCount[p], b.Header.PartTriangleCount[p]);
  ASSERT_EQ(a.Header.PartVertexCount[p], b.Header.PartVertexCount[p]);
  int triangles = 0, vertices = 0;
  for (int i = 0; i < a.Header.PartTriangleCount[p]; ++i) {
    const Triangle& s = a.Triangles[a.Header.PartFirstTriangle[p] + i];
    const Triangle& t = b.Triangles[b.Header.PartFirstTriangle[p] + i];
    triangles += s.Corners != t.Corners || s.Flags != t.Flags ||
                 s.SmoothingWord != t.SmoothingWord || s.U != t.U || s.V != t.V;
  }
  for (int k = 0; k < a.Header.PartVertexCount[p]; ++k) {
    if (k == except) continue;
    vertices += !SameBits(a.Vertices[a.FirstSlot(p) + k], b.Vertices[b.FirstSlot(p) + k]) ||
                !SameBits(a.DamagedVertices[a.FirstSlot(p) + k],
                          b.DamagedVertices[b.FirstSlot(p) + k]) ||
                a.VertexAnimFlags[a.FirstSlot(p) + k] != b.VertexAnimFlags[b.FirstSlot(p) + k];
  }
  EXPECT_EQ(triangles, 0);
  EXPECT_EQ(vertices, 0);
}

// The edited round trip through Blender: one part moved and one vertex moved in Blender,
// Blender's default export (no extras), import-car --onto the original. The saved car differs
// from the original only in that part's position and that vertex (with its damaged shape
// moved by as much); colours, the header, every triangle flag and the damaged shapes are the
// original's. A subdivided part keeps its part data and takes the flags of the nearest
// original triangles, counted in the summary.
TEST(SceneWitness, BlenderEditedCarUpdatesTheOriginal) {
  if (!HaveBlender()) GTEST_SKIP() << "blender is not installed";
  for (const char* which : {"sample", "addon"}) {
    SCOPED_TRACE(which);
    const std::string folder = TempFolder();
    PutCar(folder, which);
    const std::string cli = VORNELLE_CLI;
    ASSERT_EQ(RunShell(cli + " export-car " + Quoted(folder + "car.fce") + " " +
                       Quoted(folder + "car.glb"))
                  .status,
              0);
    ASSERT_EQ(RunShell(cli + " resave " + Quoted(folder + "car.fce") + " " +
                       Quoted(folder + "saved.fce"))
                  .status,
              0);
    std::unique_ptr<CarModel> original = LoadFce(folder + "saved.fce");
    ASSERT_NE(original, nullptr);
    const int wheel = PartNamed(*original, ":HLRW"), body = PartNamed(*original, ":HB");
    ASSERT_GE(wheel, 0);
    ASSERT_GE(body, 0);

    // Moved: the wheel by +0.5 in Blender's X (glTF's X, the model's -x), body vertex 5 up.
    std::string log;
    ASSERT_TRUE(BlenderEdit(folder + "car.glb", folder + "moved.glb",
                            {"move::HLRW:0.5:0:0", "vertex::HB:5:0:0:0.05"}, &log))
        << log;
    const Output in = RunShell(cli + " import-car " + Quoted(folder + "moved.glb") + " " +
                               Quoted(folder + "moved.fce") + " --onto " +
                               Quoted(folder + "car.fce"));
    ASSERT_EQ(in.status, 0) << in.text;
    std::printf("%s: %s", which, in.text.c_str());
    EXPECT_NE(in.text.find(" parts matched (1 moved, 0 reshaped), 0 new, 0 lost; "),
              std::string::npos)
        << in.text;
    EXPECT_NE(in.text.find("; 1 vertices moved;"), std::string::npos) << in.text;
    std::unique_ptr<CarModel> moved = LoadFce(folder + "moved.fce");
    ASSERT_NE(moved, nullptr);
    ASSERT_EQ(moved->PartCount(), original->PartCount());
    const FceHeader &a = original->Header, &b = moved->Header;
    EXPECT_EQ(a.ColorCount, b.ColorCount);
    for (int t = 0; t < 4; ++t)
      EXPECT_EQ(std::memcmp(a.ColorTable(t).data(), b.ColorTable(t).data(),
                            sizeof(HsbtColor) * kMaxColors),
                0);
    EXPECT_EQ(a.Unused924, b.Unused924);
    EXPECT_EQ(a.Unused1E28, b.Unused1E28);
    EXPECT_EQ(a.Word10, b.Word10);
    EXPECT_EQ(a.Version, b.Version);
    EXPECT_EQ(a.DummyCount, b.DummyCount);
    EXPECT_EQ(a.DummyNames, b.DummyNames);
    for (std::uint32_t d = 0; d < a.DummyCount; ++d)
      EXPECT_TRUE(SameBits(a.DummyPositions[d], b.DummyPositions[d])) << d;
    EXPECT_EQ(a.PartNames, b.PartNames);
    for (int p = 0; p < original->PartCount(); ++p) {
      if (p == wheel) {
        EXPECT_FLOAT_EQ(b.PartPositions[p].x, a.PartPositions[p].x - 0.5f);
        EXPECT_TRUE(a.PartPositions[p].y == b.PartPositions[p].y &&
                    a.PartPositions[p].z == b.PartPositions[p].z);
      } else {
        EXPECT_TRUE(SameBits(a.PartPositions[p], b.PartPositions[p])) << p;
      }
      EXPECT_EQ(original->PartFlags[p] & ~kPartCurrent, moved->PartFlags[p] & ~kPartCurrent);
      EXPECT_EQ(original->GroupCount[p], moved->GroupCount[p]);
    }
    // The one vertex that moved: which it is, the test finds; it is the only one.
    int changed = -1, count = 0;
    for (int k = 0; k < a.PartVertexCount[body]; ++k)
      if (!SameBits(original->Vertices[original->FirstSlot(body) + k],
                    moved->Vertices[moved->FirstSlot(body) + k]))
        changed = k, ++count;
    ASSERT_EQ(count, 1);
    const Vector3 va = original->Vertices[original->FirstSlot(body) + changed],
                  vb = moved->Vertices[moved->FirstSlot(body) + changed];
    const Vector3 da = original->DamagedVertices[original->FirstSlot(body) + changed],
                  db = moved->DamagedVertices[moved->FirstSlot(body) + changed];
    EXPECT_NEAR(vb.y - va.y, 0.05, 1e-5);  // Blender's Z is up
    EXPECT_NEAR(db.y - da.y, 0.05, 1e-5);
    for (int p = 0; p < original->PartCount(); ++p)
      ExpectSamePart(*original, *moved, p, p == body ? changed : -1);
    // The file is the original's but for the changed words: the same size.
    EXPECT_EQ(ReadFile(folder + "moved.fce").size(), ReadFile(folder + "saved.fce").size());

    // Subdivided: the front wheel's triangles take the flags of the nearest original ones.
    ASSERT_TRUE(BlenderEdit(folder + "car.glb", folder + "fine.glb", {"subdivide::HRFW"}, &log))
        << log;
    const Output fine = RunShell(cli + " import-car " + Quoted(folder + "fine.glb") + " " +
                                 Quoted(folder + "fine.fce") + " --onto " +
                                 Quoted(folder + "car.fce"));
    ASSERT_EQ(fine.status, 0) << fine.text;
    std::printf("%s: %s", which, fine.text.c_str());
    EXPECT_NE(fine.text.find("(0 moved, 1 reshaped), 0 new, 0 lost; "), std::string::npos)
        << fine.text;
    std::unique_ptr<CarModel> subdivided = LoadFce(folder + "fine.fce");
    ASSERT_NE(subdivided, nullptr);
    const int front = PartNamed(*original, ":HRFW");
    const int finer = subdivided->Header.PartTriangleCount[front];
    EXPECT_EQ(finer, 4 * a.PartTriangleCount[front]);
    EXPECT_NE(fine.text.find(std::to_string(finer) + " took the flags of the nearest"),
              std::string::npos)
        << fine.text;
    std::set<std::uint32_t> flags;
    for (int i = 0; i < a.PartTriangleCount[front]; ++i)
      flags.insert(original->Triangles[a.PartFirstTriangle[front] + i].Flags);
    for (int i = 0; i < finer; ++i)
      EXPECT_TRUE(flags.count(
          subdivided->Triangles[subdivided->Header.PartFirstTriangle[front] + i].Flags));
    const std::uint32_t fileBits = ~(kPartCurrent | kPartNormalsInitialised);
    EXPECT_EQ(original->PartFlags[front] & fileBits, subdivided->PartFlags[front] & fileBits);
    for (int p = 0; p < original->PartCount(); ++p)
      if (p != front) ExpectSamePart(*original, *subdivided, p, -1);
  }
}

}  // namespace
}  // namespace vornelle
