// Cars and helpers for the whole-car exchange tests: the sample car, generated cars, a car
// as another program's FCE file would leave it, and the in-memory export and import.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../tools/bench_car.h"
#include "editing/editing_state.h"
#include "model/fce_io.h"
#include "samples/sample_car.h"
#include "model/texture.h"
#include "platform/headless.h"
#include "scene/scene.h"

namespace vornelle::scene_test {

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::string TempFolder() {
  std::string pattern = ::testing::TempDir() + "vornelle-scene-XXXXXX";
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  return pattern + "/";
}

struct Output {
  int status = -1;
  std::string text;
};

inline Output RunShell(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
  const int status = pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The bytes SaveModel writes for `model`; the model is left in memory form (normals
// recomputed, as after any save).
inline std::vector<std::uint8_t> SavedBytes(CarModel& model) {
  RecordingMessages messages;
  MemoryFile file(messages);
  Light light;
  if (!SaveModel(model, light, file)) return {};
  return file.bytes();
}

inline bool LoadBytes(CarModel& model, std::vector<std::uint8_t> bytes) {
  RecordingMessages messages;
  MemoryFile file(messages, std::move(bytes));
  Light light;
  return LoadModel(model, light, messages, file, false);
}

// The sample car as read from samples/ (demo.fce, or demo3.fce as FCE3), with its texture.
inline std::unique_ptr<CarModel> SampleCar(const std::string& name = "demo") {
  auto model = std::make_unique<CarModel>();
  if (!LoadBytes(*model, ReadFile(std::string(VORNELLE_SOURCE_DIR) + "/samples/" + name + ".fce")))
    return nullptr;
  RecordingMessages messages;
  MemoryFile texture(messages,
                     ReadFile(std::string(VORNELLE_SOURCE_DIR) + "/samples/" + name + "00.tga"));
  if (!ReadTexture(*model, messages, texture)) return nullptr;
  return model;
}

// A generated car of about `triangles` triangles, saved and loaded as a file from disk is.
inline std::unique_ptr<CarModel> GeneratedCar(std::uint32_t triangles) {
  RecordingMessages messages;
  auto built = std::make_unique<CarModel>();
  if (!bench::BuildBenchCar(*built, messages, triangles)) return nullptr;
  auto model = std::make_unique<CarModel>();
  if (!LoadBytes(*model, SavedBytes(*built))) return nullptr;
  return model;
}

// An FCE file as another program writes it: no smoothing data, another version, Word10 and
// the uninterpreted header areas filled, names with bytes after their terminator and
// Windows-1252 letters, entries beyond the counts, colour presets, spare vertices that no
// triangle uses, damaged shapes and animation words that differ from the shape, normals
// that are not unit length, selected and flagged triangles, a part without triangles.
inline std::vector<std::uint8_t> ForeignFceFile() {
  RecordingMessages messages;
  CarModel m;
  const int parts = 4;
  const int triangles[parts] = {40, 0, 12, 30};
  const int vertices[parts] = {30, 0, 20, 30};
  std::uint32_t total = 0;
  for (int t : triangles) total += static_cast<std::uint32_t>(t);
  EXPECT_TRUE(AllocateModelStorage(m, messages, total));
  FceHeader& h = m.Header;
  h.PartCount = parts;
  int first = 0;
  for (int p = 0; p < parts; ++p) {
    const char* names[parts] = {":HB", "\xC9tude\xE9", ":MSpoiler", ":OD"};
    std::strncpy(h.PartNames[p].data(), names[p], kNameLength - 1);
    h.PartNames[p][40] = 'x';  // after the terminator: written back as it stands
    h.PartPositions[p] = {0.25f * static_cast<float>(p), 0.5f,
                          -1.0f + 0.5f * static_cast<float>(p)};
    h.PartFirstTriangle[p] = first;
    h.PartFirstVertex[p] = 3 * first;
    h.PartTriangleCount[p] = triangles[p];
    h.PartVertexCount[p] = vertices[p];
    const int slot = 3 * first, nv = vertices[p];
    for (int k = 0; k < nv; ++k) {
      const float a = 0.37f * static_cast<float>(k);
      m.Vertices[slot + k] = {std::cos(a) * static_cast<float>(1 + p), 0.3f * std::sin(2 * a),
                              0.05f * static_cast<float>(k) - 0.5f};
      m.Normals[slot + k] = {0.5f * std::cos(a), 0.25f, 0.1f * static_cast<float>(k)};  // not unit
      m.DamagedVertices[slot + k] = {std::cos(a) * 0.9f, 0.3f * std::sin(2 * a) - 0.01f,
                                     0.05f * static_cast<float>(k)};
      m.DamagedNormals[slot + k] = {0.0f, 1.0f, 0.0f};
      m.VertexAnimFlags[slot + k] = k % 5 == 0 ? 4 : (k % 7 == 0 ? 0x11 : 0);
    }
    for (int i = 0; i < triangles[p]; ++i) {
      Triangle& t = m.Triangles[first + i];
      t.VertexBase = static_cast<std::uint32_t>(slot);
      const int used = nv - 4;  // the last four vertices stay unused
      t.Corners = {i % used, (i + 1) % used, (i + 3) % used};
      // Some words carry a high bit of the file's own, some triangles the editor's selection.
      t.Flags = static_cast<std::uint32_t>((i * 37) % 0x800) | (i % 9 == 0 ? 0x80000000u : 0u);
      t.Marks = i % 4 == 0 ? kMarkSelected : 0;
      for (int c = 0; c < 3; ++c) {
        t.U[c] = 0.013f * static_cast<float>(i + c) - 0.1f;
        t.V[c] = 1.7f - 0.029f * static_cast<float>(i * 3 + c);
      }
    }
    first += triangles[p];
  }
  h.TriangleCount = total;
  h.VertexCount = 80;
  h.DummyCount = 3;
  const char* dummies[3] = {"HWYN900", ":LICENSE", "BRYO512"};
  for (int d = 0; d < 3; ++d) {
    std::strncpy(h.DummyNames[d].data(), dummies[d], kNameLength - 1);
    h.DummyPositions[d] = {0.1f * static_cast<float>(d), 0.6f, 2.0f - static_cast<float>(d)};
  }
  std::strncpy(h.DummyNames[7].data(), "left over", kNameLength - 1);  // beyond the count
  h.PartPositions[20] = {9.0f, 9.0f, 9.0f};                            // beyond the count
  h.ColorCount = 3;
  for (int t = 0; t < 4; ++t)
    for (int i = 0; i < kMaxColors; ++i)
      h.ColorTable(t)[i] = {static_cast<std::uint8_t>(17 * i + t),
                            static_cast<std::uint8_t>(200 - i), static_cast<std::uint8_t>(3 * i),
                            static_cast<std::uint8_t>(i == 2 ? 255 : 0)};
  // The file as written by our saver, then changed where another program writes otherwise.
  Light light;
  m.ModelLoaded = true;
  for (int p = 0; p < parts; ++p) {
    m.GroupCount[p] = 1;
    m.SmoothingGroups[p][0] = {0, 60};
  }
  MemoryFile file(messages);
  EXPECT_TRUE(SaveModel(m, light, file));
  std::vector<std::uint8_t> bytes = file.bytes();
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0x000, 0x00101015);  // another version
  put32(0x004, 0);           // no smoothing data
  put32(0x010, 0xDEADBEEF);  // Word10
  for (std::size_t i = 0x924; i < 0x924 + 260; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 0x1E28; i < 0x1E28 + 528; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13);
  // Normals of table 1 as another program left them (the saver writes its own).
  const std::size_t table1 = kFceHeaderSize + 12 * 80;
  for (std::size_t k = 0; k < 80; ++k) {
    const float n[3] = {0.5f, 0.25f * static_cast<float>(k % 3), -0.75f};
    std::memcpy(&bytes[table1 + 12 * k], n, 12);
  }
  return bytes;
}

// A car shaped like a typical add-on car as another program writes it: five parts (the body
// and four flat wheels), 159 vertices, 236 triangles, no smoothing data (no marker), damaged
// rear wheels, 196 "Don't Chrome" (0x001) triangles among windows (0x020) and "High Chrome"
// (0x002) ones, 8 colour presets, four light dummies; with a 256 x 256 TGA stored bottom-up
// (descriptor 0x08) whose alpha varies.
struct AddonCarFiles {
  std::vector<std::uint8_t> fce, tga;
};

inline AddonCarFiles AddonShapedCar() {
  RecordingMessages messages;
  CarModel m;
  constexpr int kRows = 11, kColumns = 13;  // body grid: around the section, along the car
  auto skipped = [](int r, int c) { return (r == 0 || r == 9) && (c == 2 || c == 5 || c == 9); };
  EXPECT_TRUE(AllocateModelStorage(m, messages, 236));
  FceHeader& h = m.Header;
  h.PartCount = 5;
  const char* names[5] = {":HB", ":HLFW", ":HRFW", ":HLRW", ":HRRW"};
  for (int p = 0; p < 5; ++p) std::strncpy(h.PartNames[p].data(), names[p], kNameLength - 1);
  // The body, in memory orientation (the front towards -z).
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const double a = 3.14159265358979 * r / (kRows - 1);
      const double along = -2.2 + 4.4 * c / (kColumns - 1);
      const double taper = 1.0 - 0.35 * std::pow(std::fabs(along) / 2.2, 3.0);
      m.Vertices[r * kColumns + c] = {static_cast<float>(-0.9 * std::cos(a)),
                                      static_cast<float>(0.2 + 0.9 * taper * std::sin(a)),
                                      static_cast<float>(along)};
    }
  int t = 0;
  auto corner = [&](Triangle& tri, int k, int r, int c, bool left) {
    tri.Corners[k] = r * kColumns + c;
    tri.U[k] = (left ? 0.0f : 0.5f) + 0.5f * static_cast<float>(c) / (kColumns - 1);
    tri.V[k] = 0.7f * static_cast<float>(left ? r : kRows - 1 - r) / 5.0f;
  };
  for (int r = 0; r + 1 < kRows; ++r)
    for (int c = 0; c + 1 < kColumns; ++c) {
      if (skipped(r, c)) continue;
      const bool left = r < 5;
      std::uint32_t flags = 0x001;
      if ((c == 0 || c == kColumns - 2) && r <= 5) flags = 0x002;
      if ((r == 3 || r == 6) && c >= 4 && c <= 7) flags = 0x020;
      const int quad[2][3][2] = {{{r, c}, {r, c + 1}, {r + 1, c + 1}},
                                 {{r, c}, {r + 1, c + 1}, {r + 1, c}}};
      for (const auto& tri : quad) {
        Triangle& out = m.Triangles[t++];
        out.Flags = flags;
        // Corners turned so that the face normal points into the body.
        corner(out, 0, tri[0][0], tri[0][1], left);
        corner(out, 1, tri[2][0], tri[2][1], left);
        corner(out, 2, tri[1][0], tri[1][1], left);
      }
    }
  EXPECT_EQ(t, 228);
  h.PartTriangleCount[0] = 228;
  h.PartVertexCount[0] = kRows * kColumns;
  // Four wheels: a flat textured square each, the rear ones damaged.
  const float wx[4] = {-0.8f, 0.8f, -0.8f, 0.8f}, wz[4] = {-1.4f, -1.4f, 1.4f, 1.4f};
  for (int w = 0; w < 4; ++w) {
    const int p = 1 + w, first = 228 + 2 * w, slot = 3 * first;
    h.PartPositions[p] = {wx[w], 0.3f, wz[w]};
    h.PartFirstTriangle[p] = first;
    h.PartFirstVertex[p] = slot;
    h.PartTriangleCount[p] = 2;
    h.PartVertexCount[p] = 4;
    const float y[4] = {-0.3f, -0.3f, 0.3f, 0.3f}, z[4] = {-0.3f, 0.3f, 0.3f, -0.3f};
    for (int k = 0; k < 4; ++k) {
      m.Vertices[slot + k] = {0.0f, y[k], z[k]};
      m.DamagedVertices[slot + k] =
          w >= 2 ? Vector3{0.04f * (k % 2 ? 1.0f : -1.0f), 0.8f * y[k] - 0.05f, 0.9f * z[k]}
                 : m.Vertices[slot + k];
    }
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int i = 0; i < 2; ++i) {
      Triangle& out = m.Triangles[first + i];
      out.VertexBase = static_cast<std::uint32_t>(slot);
      out.Flags = 0x001;
      for (int k = 0; k < 3; ++k) {
        const int v = corners[i][w % 2 ? k : 2 - k];
        out.Corners[k] = v;
        out.U[k] = 0.75f + (y[v] > 0 ? 0.25f : 0.0f);
        out.V[k] = 0.75f + (z[v] > 0 ? 0.25f : 0.0f);
      }
    }
  }
  for (int k = 0; k < kRows * kColumns; ++k) m.DamagedVertices[k] = m.Vertices[k];
  h.TriangleCount = 236;
  h.VertexCount = 159;
  h.DummyCount = 4;
  const char* dummies[4] = {"HWYN900", "HWYN900", "TRYN500", "TRYN500"};
  const Vector3 at[4] = {
      {-0.6f, 0.5f, -2.2f}, {0.6f, 0.5f, -2.2f}, {-0.6f, 0.6f, 2.2f}, {0.6f, 0.6f, 2.2f}};
  for (int d = 0; d < 4; ++d) {
    std::strncpy(h.DummyNames[d].data(), dummies[d], kNameLength - 1);
    h.DummyPositions[d] = at[d];
  }
  h.ColorCount = 8;
  for (int tb = 0; tb < 4; ++tb)
    for (int i = 0; i < 8; ++i)
      h.ColorTable(tb)[i] = {static_cast<std::uint8_t>(30 * i + tb),
                             static_cast<std::uint8_t>(90 + 10 * i),
                             static_cast<std::uint8_t>(250 - 20 * i), 0};
  for (int p = 0; p < 5; ++p) {
    const int slot = m.FirstSlot(p), first = h.PartFirstTriangle[p];
    for (int i = 0; i < h.PartTriangleCount[p]; ++i)
      m.Triangles[first + i].VertexBase = static_cast<std::uint32_t>(slot);
    ComputeFaceNormals(m.Vertices.data() + slot, m.Triangles.data() + first,
                       h.PartTriangleCount[p]);
    ComputeVertexNormals(m.Triangles.data() + first, m.Normals.data() + slot,
                         h.PartTriangleCount[p], h.PartVertexCount[p]);
    for (int k = 0; k < h.PartVertexCount[p]; ++k) m.DamagedNormals[slot + k] = m.Normals[slot + k];
    m.PartFlags[p] = kPartShown;
    m.GroupCount[p] = 1;
    m.SmoothingGroups[p][0] = {0, 60};
  }
  m.ModelLoaded = true;
  Light light;
  MemoryFile file(messages);
  EXPECT_TRUE(SaveModel(m, light, file));
  AddonCarFiles out;
  out.fce = file.bytes();
  for (int i = 0; i < 4; ++i) out.fce[0x004 + i] = 0;  // no marker: no smoothing data
  out.tga.assign(kTgaHeaderSize + 256 * 256 * 4, 0);
  out.tga[2] = 2;
  out.tga[12] = 0;
  out.tga[13] = 1;
  out.tga[14] = 0;
  out.tga[15] = 1;
  out.tga[16] = 32;
  out.tga[17] = 0x08;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* q = &out.tga[kTgaHeaderSize + 4 * (256 * y + x)];
      q[0] = static_cast<std::uint8_t>(x);
      q[1] = static_cast<std::uint8_t>(y);
      q[2] = static_cast<std::uint8_t>(x ^ y);
      q[3] = static_cast<std::uint8_t>((x * 3 + y * 5) & 0xFF);
    }
  return out;
}

// The add-on shaped car loaded, with its texture.
inline std::unique_ptr<CarModel> AddonCar() {
  const AddonCarFiles files = AddonShapedCar();
  auto model = std::make_unique<CarModel>();
  if (!LoadBytes(*model, files.fce)) return nullptr;
  RecordingMessages messages;
  MemoryFile texture(messages, files.tga);
  if (!ReadTexture(*model, messages, texture)) return nullptr;
  return model;
}

inline bool HaveBlender() { return access("/usr/bin/blender", X_OK) == 0; }

// Edits the .glb at `in` in headless Blender (tests/scene/blender_edit.py: default import,
// the edits, default export) into `out`. False (with Blender's output in `log`) when it failed.
inline bool BlenderEdit(const std::string& in, const std::string& out,
                        const std::vector<std::string>& edits, std::string* log = nullptr) {
  std::string command =
      "/usr/bin/blender -b --factory-startup --python-expr " +
      Quoted("import numpy; numpy.bool = bool; exec(open(\"" + std::string(VORNELLE_SOURCE_DIR) +
             "/tests/scene/blender_edit.py\").read())") +
      " -- " + Quoted(in) + " " + Quoted(out);
  for (const std::string& e : edits) command += " " + Quoted(e);
  const Output o = RunShell(command);
  if (log) *log = o.text;
  return o.status == 0 &&
         o.text.find("EDITED " + std::to_string(edits.size())) != std::string::npos &&
         access(out.c_str(), R_OK) == 0;
}

// Exports `model` in memory and imports the result into `out`. True when both worked.
inline bool ExportAndImport(const CarModel& model, bool binary, CarModel& out,
                            ImportedCarInfo& info, std::string& error,
                            std::vector<SceneFile>* exported = nullptr) {
  std::vector<SceneFile> files;
  if (!BuildCarGltf(model, binary, "car", files, error)) return false;
  SiblingReader siblings = [&](const std::string& name, std::size_t limit,
                               std::vector<std::uint8_t>& bytes) {
    for (const SceneFile& f : files)
      if (!f.name.empty() && f.name == name && f.bytes.size() <= limit) {
        bytes = f.bytes;
        return true;
      }
    return false;
  };
  const bool ok = ReadCarGltf(files[0].bytes.data(), files[0].bytes.size(), binary, siblings,
                              kDefaultWeldTolerance, out, info, error);
  if (exported) *exported = std::move(files);
  return ok;
}

}  // namespace vornelle::scene_test
