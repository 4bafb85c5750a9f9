// Every reader of outside input keeps its memory bounded: inputs of 10 MB and 40 MB in the
// worst shapes we know for each, read by vornelle-cli under `ulimit -v` set to the bound, are
// read or refused with a message, and the program is never killed.
//   glTF (import-car):   8 x the file + 64 MB
//   OBJ, DXF (import):   8 x the file + 192 MB (a part's 1,000,000-triangle limit dominates)
//   FCE (info):          8 x the file + 64 MB
//   archives (viv list): 8 x the file + 64 MB
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace vornelle {
namespace {

constexpr std::size_t kMB = 1000000;

using test::kSanitized;

struct Outcome {
  bool exited = false;
  int status = -1;
  std::string err;
};

class MemoryBound : public testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized) GTEST_SKIP() << "a limit on address space means nothing under the sanitizers";
    char pattern[] = "/tmp/vornelle-memory-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs the command line under a virtual memory limit of `limitBytes`.
  Outcome Run(std::size_t limitBytes, const std::string& args) {
    const std::string err = Path("stderr");
    const std::string command = "ulimit -v " + std::to_string(limitBytes / 1024) + "; exec '" +
                                VORNELLE_CLI + "' " + args + " >/dev/null 2>'" + err + "'";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.exited = WIFEXITED(raw);
    o.status = o.exited ? WEXITSTATUS(raw) : -1;
    std::ifstream in(err, std::ios::binary);
    o.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return o;
  }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  // Read (status 0), or refused with one of the readers' own messages (status 1); the program
  // never dies of the limit.
  void ExpectReadOrRefused(const Outcome& o, const std::string& what) {
    EXPECT_TRUE(o.exited) << what << " was killed: " << o.err;
    EXPECT_TRUE(o.status == 0 || o.status == 1) << what << ": " << o.status << " " << o.err;
    if (o.status == 1) {
      const bool known = o.err.find("too large to be read") != std::string::npos ||
                         o.err.find("Out of memory") != std::string::npos ||
                         o.err.find("than a part can take") != std::string::npos;
      EXPECT_TRUE(known) << what << ": " << o.err;
    }
  }
  std::string dir_;
};

// A valid glTF of about `size` bytes: one triangle node whose extras hold `values` copies of
// `unit` (a small value and its comma) and, to fill the size, one long string.
std::string Gltf(std::size_t size, std::size_t values, const std::string& unit) {
  const std::string head =
      R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":44,"uri":"data:application/)"
      R"(octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAABAAIAAAA="}],)"
      R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
      R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
      R"("min":[0,0,0],"max":[1,1,0]},{"bufferView":1,"componentType":5123,"count":3,)"
      R"("type":"SCALAR"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
      R"("scenes":[{"nodes":[0]}],"scene":0,"nodes":[{"name":":HB","mesh":0,"extras":{"x":[)";
  std::string text = head;
  text.reserve(size + 64);
  for (std::size_t i = 0; i < values; ++i) text += unit;
  if (values > 0) text.pop_back();  // the last comma
  text += R"(],"y":")";
  if (text.size() + 8 < size) text.append(size - text.size() - 8, 'a');
  text += R"("}}]})";
  return text;
}

TEST_F(MemoryBound, GltfFilesOfEveryShapeStayWithinEightTimesTheirSizeAndAFixedAmount) {
  for (const std::size_t size : {10 * kMB, 40 * kMB}) {
    const std::size_t bound = 8 * size + (std::size_t{64} << 20);
    // The reader takes 262,144 values and one per 64 bytes of text: just under that is the
    // most it builds; everything a value at a time is far above it.
    const std::size_t most = 262144 + size / 64 - 4000;
    const struct {
      const char* name;
      std::size_t values;
      const char* unit;
    } shapes[] = {{"numbers", most, "0,"},          {"strings", most, "\"\","},
                  {"arrays", most / 2, "[],"},      {"objects", most / 2, "{},"},
                  {"only numbers", size / 2, "0,"}, {"one long string", 0, ""}};
    for (const auto& shape : shapes) {
      const std::string what = std::string(shape.name) + " " + std::to_string(size / kMB) + " MB";
      Put("car.gltf", Gltf(size, shape.values, shape.unit));
      const Outcome o =
          Run(bound, "import-car '" + Path("car.gltf") + "' '" + Path("car.fce") + "'");
      ExpectReadOrRefused(o, what);
      if (shape.values == size / 2) {
        EXPECT_EQ(o.status, 1) << what;
      }
      if (shape.values == most) {
        EXPECT_EQ(o.status, 0) << what << ": " << o.err;
      }
    }
  }
}

TEST_F(MemoryBound, PartFilesFcesAndArchivesStayWithinTheirBounds) {
  const std::string demo = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce";
  for (const std::size_t size : {10 * kMB, 40 * kMB}) {
    const std::string mb = " " + std::to_string(size / kMB) + " MB";
    const std::size_t partBound = 8 * size + (std::size_t{192} << 20);
    const std::size_t bound = 8 * size + (std::size_t{64} << 20);
    // OBJ: one triangle per three vertices (every face new), and faces alone on three vertices.
    for (const std::string& unit :
         {std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\n"), std::string("f 1 2 3\n")}) {
      std::string obj = unit.size() == 8 ? "v 0 0 0\nv 1 0 0\nv 0 1 0\n" : "";
      while (obj.size() + unit.size() <= size) obj += unit;
      Put("part.obj", obj);
      ExpectReadOrRefused(Run(partBound, "import '" + demo + "' '" + Path("part.obj") + "' '" +
                                             Path("out.fce") + "'"),
                          "OBJ" + mb);
    }
    // DXF: 3DFACE after 3DFACE.
    const std::string face =
        "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n"
        "13\n0\n23\n1\n33\n0\n";
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    while (dxf.size() + face.size() + 20 <= size) dxf += face;
    dxf += "0\nENDSEC\n0\nEOF\n";
    Put("part.dxf", dxf);
    const Outcome imported = Run(
        partBound, "import '" + demo + "' '" + Path("part.dxf") + "' '" + Path("big.fce") + "'");
    ExpectReadOrRefused(imported, "DXF" + mb);
    // FCE: the car that import made, a part of three vertices and as many triangles as fit.
    if (imported.status == 0)
      ExpectReadOrRefused(Run(bound, "info '" + Path("big.fce") + "'"), "FCE" + mb);
    // Archives: a directory of empty entries, one per 9 bytes, listed both ways.
    const std::size_t count = (size - 16) / 9;
    std::string viv = "BIGF";
    for (const std::size_t v : {16 + 9 * count, count, 16 + 9 * count})
      for (int shift = 24; shift >= 0; shift -= 8) viv += static_cast<char>((v >> shift) & 0xFF);
    viv.append(9 * count, '\0');
    Put("dir.viv", viv);
    for (const char* how : {"", " --json"})
      ExpectReadOrRefused(Run(bound, "viv list '" + Path("dir.viv") + "'" + how), "archive" + mb);
  }
}

}  // namespace
}  // namespace vornelle
