// The whole car as OBJ with MTL, for programs without glTF.
#include <charconv>

#include "model/text.h"
#include "scene/scene.h"
#include "scene/scene_extras.h"

namespace vornelle {

namespace {

void AppendNumber(std::string& out, float v) {
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, with
  // a point whatever the locale; 32 characters hold any float, so the result's error code is not
  // looked at.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, r.ptr);
}

void AppendVector(std::string& out, const char* key, float x, float y, float z) {
  out += key;
  out += ' ';
  AppendNumber(out, x);
  out += ' ';
  AppendNumber(out, y);
  out += ' ';
  AppendNumber(out, z);
  out += '\n';
}

// Indexed by the two bits of cls in BuildCarObj: bit 0 is semi-transparent, bit 1 is no culling.
// The usemtl and newmtl lines both take their names from here, so they match.
const char* const kObjMaterials[4] = {"opaque", "semi_transparent", "no_cull",
                                      "semi_transparent_no_cull"};

// Names in OBJ lines end at white space; blanks become underscores.
std::string ObjName(const std::string& utf8) {
  std::string s = utf8.empty() ? std::string("part") : utf8;
  for (char& c : s)
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
  return s;
}

}  // namespace

bool BuildCarObj(const CarModel& model, const std::string& baseName, std::vector<SceneFile>& files,
                 std::string& error) {
  (void)error;
  files.clear();
  // When this is empty, the map_Kd lines and the PNG entry are left out and the export still
  // succeeds.
  std::vector<std::uint8_t> png = TexturePng(model);
  std::string obj = "# Whole car exported by Vornelle\nmtllib " + baseName + ".mtl\n";
  const FceHeader& h = model.Header;
  // Positions and normals share base, since each part writes nv of both; texture coordinates count
  // separately. After a first part of 8 vertices and 12 triangles, base is 9 and vtBase 37.
  std::int64_t base = 1, vtBase = 1;  // OBJ numbers from 1, over the whole file
  for (int p = 0; p < model.PartCount(); ++p) {
    const int slot = model.FirstSlot(p), first = h.PartFirstTriangle[p],
              nt = h.PartTriangleCount[p];
    const int nv = h.PartVertexCount[p];
    const Vector3 at = h.PartPositions[p];
    obj += "o " + ObjName(Windows1252ToUtf8(NameText(h.PartNames[p]))) + "\n";
    // In glTF's orientation, so that a modelling program turns the OBJ as it turns the glTF.
    for (int k = 0; k < nv; ++k) {
      const Vector3& v = model.Vertices[slot + k];
      // The part's position is added here because OBJ has no node transforms; normals are only
      // turned.
      const Vector3 g = ToGltf({v.x + at.x, v.y + at.y, v.z + at.z});
      AppendVector(obj, "v", g.x, g.y, g.z);
    }
    for (int k = 0; k < nv; ++k) {
      const Vector3 n = ToGltf(model.Normals[slot + k]);
      AppendVector(obj, "vn", n.x, n.y, n.z);
    }
    // Three vt lines per triangle, unshared, in the same corner order as the faces below, which
    // find them by counting.
    for (int i = 0; i < nt; ++i) {
      const Triangle& t = model.Triangles[first + i];
      for (int j = 0; j < 3; ++j) {
        const int c = kGltfCornerOfMemoryCorner[j];
        obj += "vt ";
        AppendNumber(obj, ToGltfTexcoord(t.U[c]));
        obj += ' ';
        // OBJ measures V from the bottom and glTF from the top, so 0.25 becomes 0.75.
        AppendNumber(obj, 1.0f - ToGltfTexcoord(t.V[c]));
        obj += '\n';
      }
    }
    int current = -1;
    for (int i = 0; i < nt; ++i) {
      const Triangle& t = model.Triangles[first + i];
      const int cls =
          ((t.Flags & kTriangleSemiTransparent) ? 1 : 0) | ((t.Flags & kTriangleNoCull) ? 2 : 0);
      if (cls != current) {
        obj += "usemtl ";
        obj += kObjMaterials[cls];
        obj += '\n';
        current = cls;
      }
      obj += 'f';
      for (int j = 0; j < 3; ++j) {
        const int c = kGltfCornerOfMemoryCorner[j];
        int v = t.Corners[c];
        // A corner outside the part falls back to its first vertex, so that no face reaches into
        // another part's vertices.
        if (v < 0 || v >= nv) v = 0;
        const std::string index = std::to_string(base + v);
        // With vtBase 1, the second triangle (i = 1) uses texture coordinates 4, 5 and 6.
        obj += ' ' + index + '/' + std::to_string(vtBase + 3 * static_cast<std::int64_t>(i) + j) +
               '/' + index;
      }
      obj += '\n';
    }
    base += nv;
    vtBase += 3 * static_cast<std::int64_t>(nt);
  }
  std::string mtl = "# Materials of the whole car exported by Vornelle\n";
  for (int cls = 0; cls < 4; ++cls) {
    mtl += "newmtl ";
    mtl += kObjMaterials[cls];
    mtl += "\nKa 0 0 0\nKd 1 1 1\nKs 0 0 0\n";
    mtl += (cls & 1) ? "d 0.5\n" : "d 1\n";
    if (!png.empty()) mtl += "map_Kd " + baseName + ".png\n";
  }
  files.push_back({"", std::vector<std::uint8_t>(obj.begin(), obj.end())});
  files.push_back({baseName + ".mtl", std::vector<std::uint8_t>(mtl.begin(), mtl.end())});
  // Moved last, as the material loop and this test still need to see whether it is empty.
  if (!png.empty()) files.push_back({baseName + ".png", std::move(png)});
  return true;
}

}  // namespace vornelle
