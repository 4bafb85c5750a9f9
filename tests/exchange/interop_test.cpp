// Other programs as witnesses: assimp and ezdxf read what we write, and we read what they
// write. Also the command-line export and import on the sample car.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "fixture.h"
#include "model/fce_io.h"
#include "model/text.h"

namespace vornelle {
namespace {

using namespace vornelle::testing;

// The result of one shell command. The status stays -1 when the command could not be started or
// did not exit normally, so a check for status 0 catches those cases as well as an exit code other
// than 0.
struct Output {
  int status = -1;
  std::string text;
};

// Runs the command through the shell and collects its standard output. The appended redirection
// drops standard error; a caller that wants that text has to redirect it inside a subshell, as
// ImportTellsWhatCameInOnStandardError does.
Output RunShell(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  // Only after the read loop has met the end of the output: pclose waits for the command to
  // finish, and it returns a wait status that the macros on the next line turn into an exit code.
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// Single quotes stop the shell from expanding anything inside, so s must not contain a single
// quote itself. Python code passed through here therefore uses double quotes for its strings.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// mkdtemp replaces the six X in pattern itself, so pattern holds the real folder name afterwards.
// The result ends in a slash because callers append bare file names to it.
std::string TempFolder() {
  std::string pattern = ::testing::TempDir() + "vornelle-exchange-XXXXXX";
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return pattern + "/";
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector and no error, so callers that depend on a
// file check its content or the status of the program that wrote it.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool HaveAssimp() { return access("/usr/bin/assimp", X_OK) == 0; }
// Tries the import with the same interpreter that the tests call, since an installed Python alone
// does not mean that the module is there.
bool HaveEzdxf() { return RunShell("/usr/bin/python3 -c 'import ezdxf'").status == 0; }
bool HaveBlender() { return access("/usr/bin/blender", X_OK) == 0; }

// A bent grid of 3 x 3 vertices, 8 triangles; the texture coordinates follow the vertex, so
// the corners that share a position also share U and V.
PartSpec GridPart() {
  PartSpec p;
  p.name = "grid";
  // The bounds that AssimpReadsOurObj expects are those of the vertices below without this offset.
  p.position = {0.5f, -0.25f, 1.0f};
  // Column and row of vertex i set U and V: vertex 5 is column 2, row 1 and gets (0.5, 0.5).
  auto uv = [](int i) {
    return std::array<float, 2>{0.25f * static_cast<float>(i % 3),
                                0.5f * static_cast<float>(i / 3)};
  };
  for (int i = 0; i < 9; ++i) {
    const float x = 0.5f * static_cast<float>(i % 3), z = -0.75f * static_cast<float>(i / 3);
    // Vertex 7 is column 1, row 2 and lands at (0.5, 0.25, -1.5). The middle column is raised,
    // which gives the grid its bend; the whole spans x 0 to 1, y 0 to 0.25 and z -1.5 to 0.
    p.vertices.push_back({x, (i % 3 == 1) ? 0.25f : 0.0f, z});
  }
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) {
      // The corners of one cell: a and b in this row, d and e in the next. For r = 1, c = 0 they
      // are 3, 4, 6, 7, and the triangles (3, 4, 7) and (3, 7, 6) share the diagonal from a to e.
      const int a = 3 * r + c, b = a + 1, d = a + 3, e = a + 4;
      for (std::array<int, 3> t : {std::array<int, 3>{a, b, e}, std::array<int, 3>{a, e, d}}) {
        FaceSpec f;
        f.corners = t;
        for (int k = 0; k < 3; ++k) {
          f.u[k] = uv(t[k])[0];
          f.v[k] = uv(t[k])[1];
        }
        // Tests compare faces by index, so the order in which they are added here is part of what
        // they check.
        p.faces.push_back(f);
      }
    }
  }
  return p;
}

// Finds the first "name:" followed by blanks and digits in a report and returns the number. A
// missing entry gives -1, which no match can produce because the pattern takes digits only.
long Stat(const std::string& text, const char* name) {
  std::smatch m;
  const std::regex pattern(std::string(name) + ":\\s+([0-9]+)");
  return std::regex_search(text, m, pattern) ? std::stol(m[1]) : -1;
}

// Imports a closed mesh centred on the origin into an empty car and checks that our view
// shows its outside: it draws a triangle when the eye lies on the side its FaceNormal points
// away from.
void ExpectOutsideShown(const std::vector<std::uint8_t>& bytes, PartFormat format) {
  // The car starts with no parts, so the imported part is part 0 and its triangles start at index
  // 0 of model.Triangles.
  CarModel model = MakeModel({});
  Light light;
  RecordingMessages messages;
  ASSERT_EQ(format == PartFormat::Obj
                ? ReadObjPart(model, light, messages, 0.002f, bytes.data(), bytes.size())
                : ReadDxfPart(model, light, messages, 0.002f, bytes.data(), bytes.size()),
            1);
  for (int i = 0; i < model.Header.PartTriangleCount[0]; ++i) {
    const Triangle& t = model.Triangles[i];
    Vector3 middle;
    for (int k = 0; k < 3; ++k) {
      // In a car model the corners count from the triangle's VertexBase. The corners in a
      // PartFileContent index its vertices directly, as the parser tests below do.
      const Vector3& p = model.Vertices[t.VertexBase + t.Corners[k]];
      middle = {middle.x + p.x / 3, middle.y + p.y / 3, middle.z + p.z / 3};
    }
    const Vector3& n = t.FaceNormal;
    const Vector3& c0 = model.Vertices[t.VertexBase + t.Corners[0]];
    // The sign of the distance from the face's plane decides. For a cube side at x = 0.5 with
    // FaceNormal (-1, 0, 0), an eye at x = 5 gives (5 - 0.5) * -1 = -4.5, so the side is drawn; an
    // eye at the origin gives 0.5, so it is not.
    auto seen = [&](float scale) {  // from an eye at `scale` times the face's middle
      const Vector3 eye{middle.x * scale, middle.y * scale, middle.z * scale};
      return (eye.x - c0.x) * n.x + (eye.y - c0.y) * n.y + (eye.z - c0.z) * n.z < 0.0f;
    };
    EXPECT_TRUE(seen(10.0f)) << "triangle " << i << " is not drawn from outside";
    // Scale 0 puts the eye at the origin. That is inside the mesh and behind every face only if
    // all faces look away from the origin, which is why callers pass cubes and spheres.
    EXPECT_FALSE(seen(0.0f)) << "triangle " << i << " is drawn from inside";
  }
}

TEST(Interop, AssimpReadsOurObj) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp-utils is not installed";
  // The grid is the second part, so the export of part 1 also shows that the writer picks the
  // right part's vertices and triangles.
  const CarModel model = MakeModel({WheelPart(), GridPart()});
  const std::string folder = TempFolder();
  WriteFile(folder + "grid.obj", WritePart(model, 1, PartFormat::Obj, "/x/car00.tga"));
  const Output info = RunShell("/usr/bin/assimp info " + Quoted(folder + "grid.obj"));
  ASSERT_EQ(info.status, 0) << info.text;
  EXPECT_EQ(Stat(info.text, "Faces"), 8);
  // The 24 corners come back as 9 vertices. That needs corners at one position to agree in U and V
  // as well, because a reader that joins vertices keeps one for each distinct combination.
  EXPECT_EQ(Stat(info.text, "Vertices"), 9);
  // The bounds are compared as printed text, six decimals included. The lowest z of -1.5 comes
  // from row 2 of the grid, -0.75 * 2.
  EXPECT_NE(info.text.find("Minimum point      (0.000000 0.000000 -1.500000)"), std::string::npos)
      << info.text;
  EXPECT_NE(info.text.find("Maximum point      (1.000000 0.250000 0.000000)"), std::string::npos);
}

// A round trip: our writer, assimp's reader and writer, then our parser. Triangles and corners are
// compared index by index, so their order has to survive it too.
TEST(Interop, WeReadAssimpsObj) {
  if (!HaveAssimp()) GTEST_SKIP() << "assimp-utils is not installed";
  const CarModel model = MakeModel({GridPart()});
  const std::string folder = TempFolder();
  WriteFile(folder + "ours.obj", WritePart(model, 0, PartFormat::Obj));
  const Output exported = RunShell("/usr/bin/assimp export " + Quoted(folder + "ours.obj") + " " +
                                   Quoted(folder + "theirs.obj"));
  ASSERT_EQ(exported.status, 0) << exported.text;
  const std::vector<std::uint8_t> theirs = ReadFile(folder + "theirs.obj");
  const std::string text = Text(theirs);
  // Makes sure that the witness really wrote normals; without them the parse below would pass
  // without having met corners of three indices. The leading newline ties the match to the start
  // of a line.
  ASSERT_NE(text.find("\nvn "), std::string::npos);  // their style: normals and v/vt/vn corners
  PartFileContent content;
  std::string error;
  ASSERT_TRUE(ParseObjPart(theirs.data(), theirs.size(), content, error)) << error;
  ASSERT_EQ(content.triangles.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    for (int c = 0; c < 3; ++c) {
      const Triangle& t = content.triangles[i];
      // The tolerance allows for coordinates that have gone through decimal text twice.
      ExpectSameVector(content.vertices[t.Corners[c]], CornerPosition(model, 0, i, c), 1e-5f);
      EXPECT_NEAR(t.U[c], model.Triangles[i].U[c], 1e-5f);
      EXPECT_NEAR(t.V[c], model.Triangles[i].V[c], 1e-5f);
    }
  }
}

// These three files hold geometry that the parser refuses. It has to say which kind of entity it
// met, and a polymesh, which DXF stores as a POLYLINE, gets the same message as a MESH entity.
TEST(Interop, EzdxfMeshesAndBlockReferencesAreNamedAsNotRead) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string folder = TempFolder();
  const Output made =
      RunShell("cd " + Quoted(folder) +
               " && /usr/bin/python3 -c \"import ezdxf\n"
               "d = ezdxf.new('R2010')\n"
               "m = d.modelspace().add_mesh()\n"
               "with m.edit_data() as e:\n"
               "  e.vertices = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]\n"
               "  e.faces = [(0, 1, 2)]\n"
               "d.saveas('mesh.dxf')\n"
               "d = ezdxf.new('R2000')\n"
               "d.modelspace().add_polymesh(size=(2, 2)).set_mesh_vertex((1, 1), (1, 1, 0))\n"
               "d.saveas('polymesh.dxf')\n"
               "d = ezdxf.new('R2000')\n"
               "d.blocks.new('B').add_3dface([(0, 0, 0), (1, 0, 0), (0, 1, 0)])\n"
               "d.modelspace().add_blockref('B', (0, 0))\n"
               "d.saveas('insert.dxf')\"");
  ASSERT_EQ(made.status, 0) << made.text;
  const struct {
    const char* file;
    const char* message;
  } cases[] = {{"mesh.dxf", "DXF MESH entities are not read; export 3DFACE or POLYFACE"},
               {"polymesh.dxf", "DXF MESH entities are not read; export 3DFACE or POLYFACE"},
               {"insert.dxf", "DXF INSERT entities (block references) are not read"}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = ReadFile(folder + c.file);
    // An empty file would be refused too, so this keeps a missing witness file from looking like
    // the expected refusal.
    ASSERT_FALSE(bytes.empty()) << c.file;
    PartFileContent content;
    std::string error;
    EXPECT_FALSE(ParseDxfPart(bytes.data(), bytes.size(), content, error)) << c.file;
    // rfind with position 0 can match only at the start, so the error must begin with the message
    // and may go on after it.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.file << ": " << error;
  }
}

// The script prints a line for each entity, its type and then the twelve numbers of its four
// corners, and the loop below reads them back in the order of the model's triangles.
TEST(Interop, EzdxfReadsOurDxf) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const CarModel model = MakeModel({GridPart()});
  const std::string folder = TempFolder();
  WriteFile(folder + "grid.dxf", WritePart(model, 0, PartFormat::Dxf));
  const Output listed = RunShell(
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "for f in doc.modelspace():\n"
      "  print(f.dxftype(), ' '.join('%.4f %.4f %.4f' % tuple(f.dxf.get('vtx%d' % i)) "
      "for i in range(4)))\" " +
      Quoted(folder + "grid.dxf"));
  ASSERT_EQ(listed.status, 0) << listed.text;
  std::istringstream lines(listed.text);
  std::string type;
  int faces = 0;
  while (lines >> type) {
    ASSERT_EQ(type, "3DFACE");
    // Stops before a ninth face would ask the model for a triangle that it does not have.
    ASSERT_LT(faces, 8);
    float p[12];
    for (float& value : p) lines >> value;
    // Counter-clockwise: the model's corners 0, 2, 1, and the first again as the fourth.
    const int order[4] = {0, 2, 1, 0};
    for (int c = 0; c < 4; ++c) {
      const Vector3 v = CornerPosition(model, 0, faces, order[c]);
      // DXF has z up: x stays, its y is the model's -z and its z is the model's y, so the model
      // point (1, 3, -2) is written as (1, 2, 3). This is a rotation and not a mirroring, so the
      // changed corner order above really turns the face round. The tolerance covers the four
      // printed decimals.
      ExpectSameVector({p[3 * c], p[3 * c + 1], p[3 * c + 2]}, {v.x, -v.z, v.y}, 1e-4f);
    }
    ++faces;
  }
  EXPECT_EQ(faces, 8);
}

TEST(Interop, WeReadEzdxfsDxf) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  // In the script below, the backslash before the dollar sign of the EXTMIN header name reaches
  // the shell, which would otherwise replace that name by a variable's value inside double quotes.
  const std::string folder = TempFolder();
  // Their style: a full header with extents, tables, handles, layers, subclass markers, a
  // LINE among the faces and a four-cornered face.
  const Output made = RunShell(
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "doc = ezdxf.new('R2010')\n"
      "msp = doc.modelspace()\n"
      "msp.add_line((50, 60, 70), (80, 90, 100))\n"
      "msp.add_3dface([(1, 2, 3), (4, 5, 6), (7, 8, 9)], dxfattribs={'layer': 'Body'})\n"
      "msp.add_line((-5, -6, -7), (8, 9, 10))\n"
      "msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0.5), (0, 1, 0.5)])\n"
      "doc.header['\\$EXTMIN'] = (-100, -100, -100)\n"
      "doc.saveas(sys.argv[1])\" " +
      Quoted(folder + "theirs.dxf"));
  ASSERT_EQ(made.status, 0) << made.text;
  const std::vector<std::uint8_t> theirs = ReadFile(folder + "theirs.dxf");
  PartFileContent content;
  std::string error;
  ASSERT_TRUE(ParseDxfPart(theirs.data(), theirs.size(), content, error)) << error;
  // The quad is two triangles; every face turned round into the model's order.
  ASSERT_EQ(content.triangles.size(), 3u);
  // File point (x, y, z) becomes (x, z, -y), and corners 1 and 2 change places: the first face's
  // (4, 5, 6) turns into (4, 6, -5) and moves to the end. The quad is cut into its corners 0, 1, 2
  // and 0, 2, 3, then each half is turned the same way.
  const Vector3 expected[9] = {{1, 3, -2}, {7, 9, -8}, {4, 6, -5},    {0, 0, 0},    {1, 0.5f, -1},
                               {1, 0, 0},  {0, 0, 0},  {0, 0.5f, -1}, {1, 0.5f, -1}};
  for (int f = 0; f < 3; ++f) {
    // Comparing all nine corners also shows that no point of the two LINE entities and no header
    // extent was taken for a corner.
    for (int c = 0; c < 3; ++c) {
      ExpectSameVector(content.vertices[content.triangles[f].Corners[c]], expected[3 * f + c]);
    }
  }
}

// A cube of side 1 around the origin from ezdxf in three forms: R12 3DFACE entities (five
// quads and a side as two triangles), and R12 and R2010 polyface meshes with shared
// positions. Every side's corners run counter-clockwise seen from outside.
TEST(Interop, WeReadEzdxfsFacesAndPolyfaceMeshes) {
  if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
  const std::string folder = TempFolder();
  // In the script's list p, z changes fastest and x slowest, so p[4] to p[7] are the side at x =
  // 0.5. The file of single faces writes the first side as two triangles and takes the others from
  // sides[1:].
  const Output made = RunShell(
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "p = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]\n"
      "sides = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), "
      "(1, 5, 7, 3)]\n"
      "doc = ezdxf.new('R12')\n"
      "msp = doc.modelspace()\n"
      "msp.add_3dface([p[0], p[1], p[3]])\n"
      "msp.add_3dface([p[0], p[3], p[2]])\n"
      "for s in sides[1:]: msp.add_3dface([p[i] for i in s])\n"
      "doc.saveas(sys.argv[1] + 'r12-3dface.dxf')\n"
      "for version in ('R12', 'R2010'):\n"
      "  doc = ezdxf.new(version)\n"
      "  mesh = doc.modelspace().add_polyface()\n"
      "  mesh.append_faces([[p[i] for i in s] for s in sides])\n"
      "  mesh.optimize()\n"
      "  doc.saveas(sys.argv[1] + version.lower() + '-polyface.dxf')\" " +
      Quoted(folder));
  ASSERT_EQ(made.status, 0) << made.text;
  for (const char* file : {"r12-3dface.dxf", "r12-polyface.dxf", "r2010-polyface.dxf"}) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> bytes = ReadFile(folder + file);
    if (std::string(file) == "r12-3dface.dxf") {
      // Its header carries the writer's name, version and an '@' before the date.
      ASSERT_NE(Text(bytes).find(" @ "), std::string::npos);
    }
    PartFileContent content;
    std::string error;
    ASSERT_TRUE(ParseDxfPart(bytes.data(), bytes.size(), content, error)) << error;
    // Twelve in every form: five quads at two each plus the two ready triangles, or six quads at
    // two each. Only the number of split polygons tells the forms apart.
    ASSERT_EQ(content.triangles.size(), 12u);
    EXPECT_EQ(content.split_polygons, std::string(file) == "r12-3dface.dxf" ? 5 : 6);
    // Each coordinate of the cube is 0.5 or -0.5. A polyface mesh also carries records whose point
    // is only a placeholder, usually the origin, and a 0 from one of them would fail here.
    for (const Vector3& v : content.vertices) {
      for (float c : {v.x, v.y, v.z}) EXPECT_FLOAT_EQ(std::fabs(c), 0.5f);
    }
    ExpectOutsideShown(bytes, PartFormat::Dxf);
  }
}

// [SECTION] Blender

std::string Sample();

// What Blender knows of a mesh it made (tests/exchange/blender_witness.py).
struct BlenderMesh {
  // The negative start values here and in Ours cannot pass for a count that was read.
  long triangles = -1;                        // its own triangulation
  std::vector<Vector3> vertices;              // in the OBJ file's axes
  std::vector<std::array<float, 5>> corners;  // x, y, z, u, v of every face corner
};

// The volume is signed so that it also tells which way the faces are turned: a closed mesh turned
// inside out has the same size with a minus sign.
struct Ours {  // one of our exports as Blender imported it
  long vertices = -1, faces = -1;
  double volume = 0.0;  // signed
};

// One run of Blender for every test of this group: it builds and exports its meshes and
// imports our exports of every part of the sample car.
class Blender : public ::testing::Test {
 protected:
  // Without Blender this leaves all shared members as they are, and SetUp then skips the test. The
  // data flows from the sample car to one OBJ file for each part, through the Blender script, and
  // back from the two text files that the script leaves in the folder.
  static void SetUpTestSuite() {
    if (!HaveBlender()) return;
    folder_ = TempFolder();
    RecordingMessages messages;
    MemoryFile file(messages, ReadFile(Sample()));
    Light light;
    // A failure here returns before Blender is run, so run_.status keeps its -1 and SetUp fails as
    // well.
    ASSERT_TRUE(LoadModel(sample_, light, messages, file, false));
    // The paths are passed in part order. OurExportsComeInWholeAndRightSideOut relies on the
    // results coming back in that order, as it takes ours[p] for part p.
    std::string ours;
    for (int p = 0; p < sample_.PartCount(); ++p) {
      const std::string path = folder_ + "ours-" + std::to_string(p) + ".obj";
      WriteFile(path, WritePart(sample_, p, PartFormat::Obj));
      ours += " " + Quoted(path);
    }
    const std::string script =
        std::string(VORNELLE_SOURCE_DIR) + "/tests/exchange/blender_witness.py";
    // Blender leaves everything after "--" to the script. The exit code option turns a Python
    // exception into a status other than 0, which SetUp checks.
    run_ = RunShell("/usr/bin/blender -b --factory-startup --python-exit-code 1 --python-expr " +
                    Quoted("exec(open(" + std::string("\"") + script + "\").read())") + " -- " +
                    Quoted(folder_) + ours);
    // Each entry is a kind, a mesh name and then the values of that kind: one count for "mesh",
    // three numbers for "vertex", five for "corner". A new kind needs a branch that reads its
    // values, or they would be taken for the next kind and name.
    std::istringstream meshes(Text(ReadFile(folder_ + "meshes.txt")));
    std::string kind, name;
    while (meshes >> kind >> name) {
      // The first mention of a name creates its mesh, so the entries may come in any order.
      BlenderMesh& mesh = meshes_[name];
      if (kind == "mesh") {
        meshes >> mesh.triangles;
      } else if (kind == "vertex") {
        Vector3 v;
        meshes >> v.x >> v.y >> v.z;
        mesh.vertices.push_back(v);
      } else if (kind == "corner") {
        std::array<float, 5> c;
        for (float& value : c) meshes >> value;
        mesh.corners.push_back(c);
      }
    }
    // Each entry has five fields, and the loop ends at the first one that does not read
    // completely. The size check against PartCount notices when entries are lacking.
    std::istringstream imported(Text(ReadFile(folder_ + "ours.txt")));
    std::string path;
    Ours o;
    while (imported >> kind >> path >> o.vertices >> o.faces >> o.volume) ours_.push_back(o);
  }

  void SetUp() override {
    if (!HaveBlender())
      GTEST_SKIP() << "Blender is not installed (scripts/setup-packages test installs it)";
    ASSERT_EQ(run_.status, 0) << run_.text;
    // With no meshes the loops over meshes_ would run zero times and pass without checking
    // anything.
    ASSERT_EQ(meshes_.size(), 4u) << run_.text;
  }

  // These are static because SetUpTestSuite fills them before any fixture object exists; the
  // checks only read them.
  static inline std::string folder_;
  static inline CarModel sample_;
  static inline Output run_;
  static inline std::map<std::string, BlenderMesh> meshes_;
  static inline std::vector<Ours> ours_;
};

PartFileContent ImportFrom(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFile(path);
  PartFileContent content;
  std::string error;
  // EXPECT and not ASSERT, because an ASSERT returns without a value and so cannot stand in a
  // function that returns something.
  EXPECT_TRUE(ParseObjPart(bytes.data(), bytes.size(), content, error)) << path << ": " << error;
  return content;
}

bool Near(const Vector3& a, float x, float y, float z) {
  return std::fabs(a.x - x) < 2e-5f && std::fabs(a.y - y) < 2e-5f && std::fabs(a.z - z) < 2e-5f;
}

// The checks share one run of Blender, so they are parts of one test; ctest runs every test
// in a process of its own.
void ItsMeshesComeInWithItsTriangulationPositionsAndTextureCoordinates(
    const std::map<std::string, BlenderMesh>& meshes, const std::string& folder) {
  // Each mesh is there twice, as name.obj and name-triangles.obj, and both are held against the
  // same data.
  for (const auto& [name, mesh] : meshes) {
    for (const std::string variant : {"", "-triangles"}) {
      SCOPED_TRACE(name + variant);
      const PartFileContent c = ImportFrom(folder + name + variant + ".obj");
      // The same count fits both files: a polygon of n corners gives n - 2 triangles whichever
      // diagonals cut it. The diagonals may differ from Blender's, so the corners below are looked
      // up among all of the mesh's corners and not compared by index.
      EXPECT_EQ(static_cast<long>(c.triangles.size()), mesh.triangles);
      // Quads and n-gons as the exporter keeps them by default; none when it triangulates.
      if (variant.empty()) {
        EXPECT_GT(c.split_polygons, 0);
      } else {
        EXPECT_EQ(c.split_polygons, 0);
      }
      // Every corner is a corner of Blender's mesh, with its texture coordinates.
      for (const Triangle& t : c.triangles) {
        for (int k = 0; k < 3; ++k) {
          const Vector3& p = c.vertices[t.Corners[k]];
          // Position and texture coordinates must match the same corner. Along a texture seam one
          // position has several U and V pairs, and testing the two apart would accept a wrong
          // pairing.
          const bool found = std::any_of(mesh.corners.begin(), mesh.corners.end(), [&](auto& b) {
            return Near(p, b[0], b[1], b[2]) && std::fabs(t.U[k] - b[3]) < 2e-5f &&
                   std::fabs(t.V[k] - b[4]) < 2e-5f;
          });
          ASSERT_TRUE(found) << p.x << " " << p.y << " " << p.z << " uv " << t.U[k] << " "
                             << t.V[k];
        }
      }
      // And every vertex of Blender's mesh is there.
      for (const Vector3& b : mesh.vertices) {
        // The reverse direction: the loop above would still pass if the import had lost part of
        // the mesh.
        EXPECT_TRUE(std::any_of(c.vertices.begin(), c.vertices.end(),
                                [&](const Vector3& p) { return Near(p, b.x, b.y, b.z); }));
      }
    }
  }
  // The smooth torus is written with normals, so its corners read v/vt/vn.
  EXPECT_NE(Text(ReadFile(folder + "torus.obj")).find("\nvn "), std::string::npos);
}

// Blender's cube and sphere, centred on the origin, show their outside in our view: the
// view draws a triangle when the eye lies on the side its FaceNormal points away from.
void ItsClosedMeshesShowTheirOutside(const std::string& folder) {
  // The torus is left out because the faces around its hole look towards the centre, which
  // ExpectOutsideShown does not allow for.
  for (const std::string file :
       {"cube.obj", "cube-triangles.obj", "sphere.obj", "sphere-triangles.obj"}) {
    SCOPED_TRACE(file);
    ExpectOutsideShown(ReadFile(folder + file), PartFormat::Obj);
  }
}

void OurExportsComeInWholeAndRightSideOut(const CarModel& sample, const std::vector<Ours>& ours) {
  // Has to come first and has to be fatal, since the loop indexes ours by part number.
  ASSERT_EQ(static_cast<int>(ours.size()), sample.PartCount());
  for (int p = 0; p < sample.PartCount(); ++p) {
    SCOPED_TRACE(NameText(sample.Header.PartNames[p]));
    EXPECT_EQ(ours[p].vertices, sample.Header.PartVertexCount[p]);
    EXPECT_EQ(ours[p].faces, sample.Header.PartTriangleCount[p]);
    // Positive: every face's corners run counter-clockwise seen from outside.
    EXPECT_GT(ours[p].volume, 0.0);
  }
  // This pins the scale, which the counts and the sign do not: 1 percent more in length is about 3
  // percent more in volume, 5.78 to 5.96, well outside the tolerance.
  EXPECT_NEAR(ours[0].volume, 5.78, 0.01);  // the body, :HB
}

// A fatal failure inside one of the three helpers ends only that helper, so the other groups still
// run, and the trace names the group that failed.
TEST_F(Blender, ExchangesPartsBothWays) {
  {
    SCOPED_TRACE("Blender's meshes: triangles, positions and texture coordinates");
    ItsMeshesComeInWithItsTriangulationPositionsAndTextureCoordinates(meshes_, folder_);
  }
  {
    SCOPED_TRACE("Blender's closed meshes seen from outside");
    ItsClosedMeshesShowTheirOutside(folder_);
  }
  {
    SCOPED_TRACE("our exports in Blender");
    OurExportsComeInWholeAndRightSideOut(sample_, ours_);
  }
}

// [SECTION] Command line on the sample car

std::string Cli() { return VORNELLE_CLI; }
std::string Sample() { return std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce"; }

TEST(CommandLine, ExportNamesTheTextureAsTheEditorFindsIt) {
  // A model path of fewer than four characters: the editor looks for "00.tga" beside it.
  const std::string folder = TempFolder();
  ASSERT_EQ(RunShell("cp " + Quoted(Sample()) + " " + Quoted(folder + "d.f")).status, 0);
  // Changing into the folder first lets the model path be exactly "d.f", three characters; a path
  // with the folder in front would be too long for this case.
  const Output obj = RunShell("cd " + Quoted(folder) + " && " + Cli() + " export d.f 0 body.obj");
  ASSERT_EQ(obj.status, 0) << obj.text;
  const std::string text = Text(ReadFile(folder + "body.obj"));
  EXPECT_NE(text.find("usemtl 00.tga\r\n"), std::string::npos) << text.substr(0, 400);
}

TEST(CommandLine, ExportGivesFilesTheWitnessesAcceptAndImportAddsThePart) {
  const std::string folder = TempFolder();
  // This export picks the part by index and the next one by name. Both files are compared with
  // part 0 below, so the two ways must lead to the same part.
  const Output obj =
      RunShell(Cli() + " export " + Quoted(Sample()) + " 0 " + Quoted(folder + "body.obj"));
  ASSERT_EQ(obj.status, 0) << obj.text;
  const Output dxf =
      RunShell(Cli() + " export " + Quoted(Sample()) + " :HB " + Quoted(folder + "body.dxf"));
  ASSERT_EQ(dxf.status, 0) << dxf.text;
  // What the command line wrote is what the editor's writers write for that part.
  const Output info = RunShell(Cli() + " info " + Quoted(Sample()));
  std::smatch m;
  // The gap in the pattern excludes newlines, so the name and the triangle count must stand on the
  // same line of the info output and belong to one part.
  ASSERT_TRUE(std::regex_search(info.text, m,
                                std::regex("\"name\": \":HB\"[^\\n]*\"triangles\": ([0-9]+)")));
  const long triangles = std::stol(m[1]);
  {
    RecordingMessages messages;
    MemoryFile file(messages, ReadFile(Sample()));
    CarModel model;
    Light light;
    ASSERT_TRUE(LoadModel(model, light, messages, file, false));
    // The texture stands beside the model, its name being the model's name without the extension
    // plus "00.tga". The material file is named after the OBJ file.
    const std::string texture = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo00.tga";
    EXPECT_EQ(Text(ReadFile(folder + "body.obj")),
              Text(WritePart(model, 0, PartFormat::Obj, texture, "body.mtl")));
    EXPECT_EQ(Text(ReadFile(folder + "body.dxf")), Text(WritePart(model, 0, PartFormat::Dxf)));
  }
  // Each witness is optional here: without it only its own block is left out, and the comparisons
  // above and the imports below still run.
  if (HaveAssimp()) {
    const Output a = RunShell("/usr/bin/assimp info " + Quoted(folder + "body.obj"));
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(Stat(a.text, "Faces"), triangles);
  }
  if (HaveEzdxf()) {
    const Output e = RunShell(
        "/usr/bin/python3 -c \"import sys, ezdxf\n"
        "print(len(ezdxf.readfile(sys.argv[1]).modelspace().query('3DFACE')))\" " +
        Quoted(folder + "body.dxf"));
    EXPECT_EQ(e.status, 0);
    // The leading zero lets stol read empty output as 0, which fails the comparison, where an
    // empty string alone would make it throw.
    EXPECT_EQ(std::stol("0" + e.text), triangles);
  }

  for (const char* file : {"body.obj", "body.dxf"}) {
    SCOPED_TRACE(file);
    const std::string out = folder + "with-" + file + ".fce";
    const Output imported = RunShell(Cli() + " import " + Quoted(Sample()) + " " +
                                     Quoted(folder + file) + " " + Quoted(out) + " --at 2");
    ASSERT_EQ(imported.status, 0) << imported.text;
    const Output after = RunShell(Cli() + " info " + Quoted(out));
    ASSERT_EQ(after.status, 0);
    // The new part sits at index 2, named as the exported one with a free suffix (the car
    // still has its :HB), with all its triangles.
    std::vector<std::string> names;
    std::vector<long> counts;
    const std::regex part("\\{\"name\": \"([^\"]*)\"[^\\n]*\"triangles\": ([0-9]+)");
    for (std::sregex_iterator it(after.text.begin(), after.text.end(), part), end; it != end;
         ++it) {
      names.push_back((*it)[1]);
      counts.push_back(std::stol((*it)[2]));
    }
    // Guards the access to index 2 in the lines below.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[2], ":HB-2");
    EXPECT_EQ(counts[2], triangles);
    const Output before = RunShell(Cli() + " info " + Quoted(Sample()));
    // Each part adds one opening brace to the info output, so one brace more means that one part
    // came in and none was lost.
    EXPECT_EQ(std::count(after.text.begin(), after.text.end(), '{'),
              std::count(before.text.begin(), before.text.end(), '{') + 1);
  }
}

TEST(CommandLine, ImportTellsWhatCameInOnStandardError) {
  const std::string folder = TempFolder();
  WriteFile(folder + "quad.obj", Bytes("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n"));
  // The order of the redirections matters: standard error first goes to the pipe, then standard
  // output alone is thrown away. The parentheses keep this apart from the redirection that
  // RunShell appends.
  const Output errors =
      RunShell("(" + Cli() + " import " + Quoted(Sample()) + " " + Quoted(folder + "quad.obj") +
               " " + Quoted(folder + "out.fce") + " 2>&1 >/dev/null)");
  EXPECT_EQ(errors.status, 0);
  // The text must match in full, including the singular "1 polygon": the quad's four vertices are
  // kept and its one face becomes two triangles.
  EXPECT_EQ(errors.text,
            "Imported part :HB: 2 triangles, 4 vertices, 1 polygon split into "
            "triangles\n");
}

// Our part OBJ comes into Blender's default OBJ import with its texture (through the MTL);
// Blender's OBJ of it (an "o" name, no "# Partname") names the imported part, and --replace
// puts it in the slot of the part it replaces, at that part's position.
TEST(CommandLine, BlendersObjNamesThePartAndReplaceKeepsTheSlot) {
  if (!HaveBlender()) GTEST_SKIP() << "blender is not installed";
  const std::string folder = TempFolder();
  for (const char* name : {"demo.fce", "demo00.tga"})
    ASSERT_EQ(RunShell("cp " + Quoted(std::string(VORNELLE_SOURCE_DIR) + "/samples/" + name) + " " +
                       Quoted(folder + name))
                  .status,
              0);
  const std::string car = folder + "demo.fce";
  // The part is picked by name here; the check on before[3] below shows that it sits in slot 3.
  ASSERT_EQ(
      RunShell(Cli() + " export " + Quoted(car) + " :HLRW " + Quoted(folder + "wheel.obj")).status,
      0);
  EXPECT_NE(Text(ReadFile(folder + "wheel.obj")).find("mtllib wheel.mtl\r\n"), std::string::npos);
  const std::string script =
      std::string(VORNELLE_SOURCE_DIR) + "/tests/exchange/blender_part_names.py";
  // The script gets the OBJ to import, the name for the object and the OBJ to write.
  const Output blender =
      RunShell("/usr/bin/blender -b --factory-startup --python-exit-code 1 --python-expr " +
               Quoted("exec(open(\"" + script + "\").read())") + " -- " +
               Quoted(folder + "wheel.obj") + " Spoiler " + Quoted(folder + "spoiler.obj"));
  ASSERT_EQ(blender.status, 0) << blender.text;
  EXPECT_NE(blender.text.find("TEXTURED demo00.tga 512"), std::string::npos) << blender.text;
  const std::string spoiler = Text(ReadFile(folder + "spoiler.obj"));
  ASSERT_NE(spoiler.find("o Spoiler"), std::string::npos) << spoiler.substr(0, 300);
  // Together with the line above this makes the "o" line the only one of the two name forms in the
  // file, so the name found after the import must come from it.
  ASSERT_EQ(spoiler.find("Partname"), std::string::npos);

  auto parts = [&](const std::string& fce) {
    const Output info = RunShell(Cli() + " info " + Quoted(fce));
    EXPECT_EQ(info.status, 0);
    std::vector<std::pair<std::string, std::string>> out;  // name, position
    // The last argument turns exceptions off. Output that is not JSON gives an empty list, and the
    // size checks of the callers then fail in the ordinary way.
    const nlohmann::json j = nlohmann::json::parse(info.text, nullptr, false);
    if (j.is_discarded()) return out;
    for (const auto& part : j["parts"])
      out.push_back({part["name"].get<std::string>(), part["position"].dump()});
    return out;
  };
  const auto before = parts(car);
  ASSERT_EQ(before.size(), 9u);
  // Ties ":HLRW" to slot 3, so the two values in the loop below name the same part and must lead
  // to the same result.
  ASSERT_EQ(before[3].first, ":HLRW");
  const Output added =
      RunShell(Cli() + " import " + Quoted(car) + " " + Quoted(folder + "spoiler.obj") + " " +
               Quoted(folder + "a.fce") + " --at 0");
  ASSERT_EQ(added.status, 0) << added.text;
  const auto withAdded = parts(folder + "a.fce");
  ASSERT_EQ(withAdded.size(), 10u);
  EXPECT_EQ(withAdded[0].first, "Spoiler");
  for (const char* which : {":HLRW", "3"}) {
    SCOPED_TRACE(which);
    const Output replaced =
        RunShell(Cli() + " import " + Quoted(car) + " " + Quoted(folder + "spoiler.obj") + " " +
                 Quoted(folder + "r.fce") + " --replace " + which);
    ASSERT_EQ(replaced.status, 0) << replaced.text;
    const auto after = parts(folder + "r.fce");
    ASSERT_EQ(after.size(), 9u);
    EXPECT_EQ(after[3].first, "Spoiler");
    EXPECT_EQ(after[3].second, before[3].second);
    // Each entry is a pair of name and position, so this shows that the other eight parts kept
    // their places, names and positions.
    for (int p : {0, 1, 2, 4, 5, 6, 7, 8}) EXPECT_EQ(after[p], before[p]) << p;
  }
  const Output missing =
      RunShell(Cli() + " import " + Quoted(car) + " " + Quoted(folder + "spoiler.obj") + " " +
               Quoted(folder + "m.fce") + " --replace :NOPE");
  EXPECT_EQ(missing.status, 1);
  // A refused import must not leave an output file behind.
  EXPECT_NE(access((folder + "m.fce").c_str(), F_OK), 0);
}

TEST(CommandLine, BadArgumentsAndRefusedFiles) {
  const std::string folder = TempFolder();
  // One vertex and no face: the file can be read but gives no triangle to import.
  WriteFile(folder + "empty.obj", Bytes("# nothing\r\nv 1 2 3\r\n"));
  // In this table 2 stands for a command line that is itself wrong, such as an unknown extension,
  // a missing argument or an index that is not a number, and 1 for a well-formed request that
  // cannot be carried out. The last case expects 2 with a file that alone gives 1, so the argument
  // error takes precedence.
  struct Case {
    std::string arguments;
    int status;
  } cases[] = {
      {"export " + Quoted(Sample()) + " 99 " + Quoted(folder + "x.obj"), 1},
      {"export " + Quoted(Sample()) + " nosuchpart " + Quoted(folder + "x.obj"), 1},
      {"export " + Quoted(Sample()) + " 0 " + Quoted(folder + "x.stl"), 2},
      {"export " + Quoted(Sample()) + " 0", 2},
      {"import " + Quoted(Sample()) + " " + Quoted(folder + "empty.obj") + " " +
           Quoted(folder + "out.fce"),
       1},
      {"import " + Quoted(Sample()) + " " + Quoted(folder + "missing.dxf") + " " +
           Quoted(folder + "out.fce"),
       1},
      {"import " + Quoted(Sample()) + " " + Quoted(folder + "empty.obj") + " " +
           Quoted(folder + "out.fce") + " --at 99",
       1},
      {"import " + Quoted(Sample()) + " " + Quoted(folder + "empty.obj") + " " +
           Quoted(folder + "out.fce") + " --at x",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(RunShell(Cli() + " " + c.arguments).status, c.status);
  }
  // Checked once after all cases, as they share these two output names: none of them may have
  // written a file.
  EXPECT_NE(access((folder + "out.fce").c_str(), F_OK), 0);
  EXPECT_NE(access((folder + "x.obj").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace vornelle
