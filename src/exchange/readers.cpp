// The OBJ and DXF readers: text to PartFileContent, and PartFileContent into the model.
//
// [SECTION] Shared
// [SECTION] OBJ
// [SECTION] DXF
// [SECTION] Insertion
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "editing/geometry.h"
#include "editing/parts.h"
#include "exchange/exchange.h"
#include "exchange/text_scan.h"
#include "model/text.h"

namespace vornelle {

using namespace text_scan;

namespace {

// [SECTION] Shared ---------------------------------------------------------------------------

void ResetContent(PartFileContent& content) {
  content = PartFileContent{};
  for (SmoothingGroupRow& row : content.groups) row = SmoothingGroupRow{0, 60};
}

void SetName(PartFileContent& content, std::string_view text) {
  content.has_name = true;
  content.name.assign(text.substr(0, kNameLength - 1));
}

std::uint16_t ClipGroupCount(std::int64_t value) {
  if (value < 1) return 1;
  if (value > kMaxSmoothingGroups) return kMaxSmoothingGroups;
  return static_cast<std::uint16_t>(value);
}

// One smoothing row; rows beyond the table are dropped.
void SetSmoothingRow(PartFileContent& content, int& index, std::string_view text) {
  if (index >= kMaxSmoothingGroups) return;
  SmoothingGroupRow& row = content.groups[index++];
  row.GroupId = static_cast<std::uint16_t>(ParseInteger(text));
  row.AngleLimit = static_cast<std::uint16_t>(ParseSecondInteger(text, 60));
}

// The 16 low bits of the integer become the SmoothingWord, the low 32 the flag word (as
// the writer's signed decimal gives them back).
std::uint16_t SmoothingWordOf(std::string_view text) {
  return static_cast<std::uint16_t>(static_cast<std::uint64_t>(ParseInteger(text)));
}
std::uint32_t FlagWordOf(std::string_view text) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ParseInteger(text)));
}

// A refused file leaves no content behind.
// Text in UTF-16: a byte order mark, or a NUL beside each of the first letters.
bool LooksLikeUtf16(const std::uint8_t* b, std::size_t size) {
  if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) return true;
  return size >= 4 && ((b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0) ||
                       (b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0));
}

bool Refuse(PartFileContent& content, std::string& error, const char* message) {
  ResetContent(content);
  error = message;
  return false;
}

// False when a number of the content is beyond what a model holds (the loader would refuse
// the file it is saved into).
bool NumbersInRange(const PartFileContent& content) {
  auto fits = [](float f) { return std::fabs(f) <= kLargestModelNumber; };
  auto fitsVector = [&](const Vector3& v) { return fits(v.x) && fits(v.y) && fits(v.z); };
  if (!fitsVector(content.position)) return false;
  for (const Vector3& v : content.vertices)
    if (!fitsVector(v)) return false;
  for (const Triangle& t : content.triangles)
    for (int c = 0; c < 3; ++c)
      if (!fits(t.U[c]) || !fits(t.V[c])) return false;
  return true;
}

// Turns every triangle round (corners 1 and 2 change places with their U and V): OBJ and
// DXF put a face's front where its corners run counter-clockwise, the model where they run
// clockwise.
void TurnFacesRound(PartFileContent& content) {
  for (Triangle& t : content.triangles) {
    std::swap(t.Corners[1], t.Corners[2]);
    std::swap(t.U[1], t.U[2]);
    std::swap(t.V[1], t.V[2]);
  }
}

// A refusal that names the line at fault.
bool RefuseLine(PartFileContent& content, std::string& error, long line, const char* what) {
  ResetContent(content);
  error = PartFileLineError(line, what);
  return false;
}

bool RoomForTriangles(const PartFileContent& content, std::size_t more) {
  return content.triangles.size() + more <= static_cast<std::size_t>(kMaxImportedTriangles);
}

// [SECTION] OBJ ------------------------------------------------------------------------------

// The position in a list of `count` entries that a 1-based OBJ index names: counted from
// the first entry when positive, back from the last one read so far when negative. False
// when no such entry has been read.
bool ResolveIndex(std::string_view token, std::size_t count, std::size_t& position) {
  std::int64_t index = 0;
  if (!ParseWholeInteger(token, index) || index == 0) return false;
  const std::int64_t n = static_cast<std::int64_t>(count);
  if (index > 0) {
    if (index > n) return false;
    position = static_cast<std::size_t>(index - 1);
  } else {
    if (-index > n) return false;
    position = static_cast<std::size_t>(n + index);
  }
  return true;
}

struct ObjCorner {
  std::int32_t vertex;
  float u, v;
};

// Reads the corners of a face line (the text after "f"): v, v/vt, v//vn or v/vt/vn,
// separated by blanks. The texture index is the second number of a corner. Returns
// nullptr, or the message when a corner names a vertex or texture pair not read yet.
const char* ParseFaceCorners(std::string_view text, std::size_t vertexCount,
                             const std::vector<float>& pairs, std::vector<ObjCorner>& corners) {
  corners.clear();
  const std::size_t pairCount = pairs.size() / 2;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) return nullptr;
    std::size_t end = i;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view corner = text.substr(i, end - i);
    i = end;
    const std::size_t slash = corner.find('/');
    std::size_t position = 0;
    if (!ResolveIndex(corner.substr(0, slash), vertexCount, position))
      return kLineNamesMissingVertex;
    ObjCorner c{static_cast<std::int32_t>(position), 0.0f, 0.0f};
    if (slash != std::string_view::npos) {
      std::string_view texture = corner.substr(slash + 1);
      texture = texture.substr(0, texture.find('/'));
      if (!texture.empty()) {
        if (!ResolveIndex(texture, pairCount, position)) return kLineNamesMissingTexture;
        c.u = pairs[2 * position];
        c.v = pairs[2 * position + 1];
      }
    }
    corners.push_back(c);
  }
}

// Keeps only the vertices the faces use, numbered in order of first use.
void KeepUsedVertices(PartFileContent& content) {
  std::vector<std::int32_t> renumber(content.vertices.size(), -1);
  std::vector<Vector3> used;
  used.reserve(std::min(content.vertices.size(), 3 * content.triangles.size()));
  for (Triangle& t : content.triangles) {
    for (std::int32_t& corner : t.Corners) {
      std::int32_t& target = renumber[corner];
      if (target < 0) {
        target = static_cast<std::int32_t>(used.size());
        used.push_back(content.vertices[corner]);
      }
      corner = target;
    }
  }
  content.vertices.swap(used);
}

}  // namespace

bool ParseObjPart(const std::uint8_t* bytes, std::size_t size, PartFileContent& content,
                  std::string& error) {
  ResetContent(content);
  error.clear();
  if (size > kMaxPartFileSize) return Refuse(content, error, kPartFileTooLarge);
  if (LooksLikeUtf16(bytes, size)) return Refuse(content, error, kPartFileUtf16);
  try {
    std::vector<float> pairs;  // U, V of each "vt" line, in order
    std::vector<ObjCorner> corners;
    Triangle current;  // group and flags for the next face's triangles
    int row = 0;
    bool ours = false, counterClockwise = false;
    std::string objectName, groupName;  // the first "o" and "g" names, for a file without ours
    LineReader reader(bytes, size);
    reader.JoinContinuedLines();
    std::string_view line, rest;
    while (reader.Next(line)) {
      std::size_t start = 0;
      while (start < line.size() && IsBlank(line[start])) ++start;
      line.remove_prefix(start);
      if (line.empty()) continue;
      if (line[0] == '#') {
        if (TakePrefix(line, "# Partname = ", rest)) {
          SetName(content, rest);
        } else if (TakePrefix(line, "# Position = ", rest)) {
          content.position = ParseThreeNumbers(rest);
        } else if (TakePrefix(line, "# Groups = ", rest)) {
          content.group_count = ClipGroupCount(ParseInteger(rest));
          row = 0;
        } else if (TakePrefix(line, "# Smoothing = ", rest)) {
          SetSmoothingRow(content, row, rest);
        } else if (TakePrefix(line, "# Group = ", rest)) {
          current.SmoothingWord = SmoothingWordOf(rest);
        } else if (TakePrefix(line, "# Flags = ", rest)) {
          current.Flags = FlagWordOf(rest);
        } else if (TrimBlanks(line) == kObjHeader) {
          ours = true;
        } else if (TrimBlanks(line) == kObjWindingLine) {
          counterClockwise = true;
        }
        continue;
      }
      std::size_t keyEnd = 0;
      while (keyEnd < line.size() && !IsBlank(line[keyEnd])) ++keyEnd;
      const std::string_view key = line.substr(0, keyEnd);
      rest = line.substr(keyEnd);
      if ((key == "o" && objectName.empty()) || (key == "g" && groupName.empty())) {
        (key == "o" ? objectName : groupName) = std::string(TrimBlanks(rest).substr(0, kNameLength - 1));
      } else if (key == "v") {
        if (content.vertices.size() >= kMaxImportedVertices)
          return Refuse(content, error, kPartFileTooManyVertices);
        Vector3 v;
        if (!ParseCoordinates(rest, v))
          return RefuseLine(content, error, reader.LineNumber(), kLineNotANumber);
        content.vertices.push_back(v);
      } else if (key == "vt") {
        if (pairs.size() >= 2 * kMaxImportedVertices)
          return Refuse(content, error, kPartFileTooManyVertices);
        float u, v;
        ParseTexturePair(rest, u, v);
        pairs.push_back(u);
        pairs.push_back(v);
      } else if (key == "f") {
        if (const char* fault = ParseFaceCorners(rest, content.vertices.size(), pairs, corners))
          return RefuseLine(content, error, reader.LineNumber(), fault);
        if (corners.size() < 3)
          return RefuseLine(content, error, reader.LineNumber(), kLineFaceTooSmall);
        if (!RoomForTriangles(content, corners.size() - 2))
          return Refuse(content, error, kPartFileTooManyFaces);
        // A fan around the first corner, in the polygon's corner order.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
          Triangle t = current;
          const ObjCorner* fan[3] = {&corners[0], &corners[k], &corners[k + 1]};
          for (int c = 0; c < 3; ++c) {
            t.Corners[c] = fan[c]->vertex;
            t.U[c] = fan[c]->u;
            t.V[c] = fan[c]->v;
          }
          content.triangles.push_back(t);
        }
        if (corners.size() > 3) ++content.split_polygons;
        current = Triangle{};
      }
    }
    if (content.triangles.empty()) return Refuse(content, error, kPartFileNoFaces);
    if (!content.has_name && !objectName.empty()) SetName(content, objectName);
    if (!content.has_name && !groupName.empty()) SetName(content, groupName);
    if (content.vertices.size() > 3 * content.triangles.size()) KeepUsedVertices(content);
    if (!ours || counterClockwise) TurnFacesRound(content);
    if (!NumbersInRange(content)) return Refuse(content, error, kPartFileBadNumber);
  } catch (const std::bad_alloc&) {
    return Refuse(content, error, "Out of memory!");
  }
  return true;
}

// [SECTION] DXF ------------------------------------------------------------------------------

namespace {

// Where the reader is in a DXF file. Faces count only in the ENTITIES section, or in a
// file without sections; those of block definitions (BLOCKS) and anything in HEADER or
// TABLES are not the model's.
enum class DxfSection { None, Entities, Other };
enum class DxfEntity { None, Face, Polyline, Vertex, Other };

struct DxfReading {
  explicit DxfReading(PartFileContent& c) : content(c) {}
  PartFileContent& content;
  Triangle first;                    // attributes for the first face, from comments before it
  bool faceOpen = false;             // a 3DFACE whose triangles are not made yet
  Triangle face;                     // its group, flags and texture coordinates
  std::array<Vector3, 4> corners{};  // its corners, turned into model axes
  bool fourth = false;               // it named a fourth corner
  // POLYLINE polyface mesh: its vertex positions and the VERTEX record being read.
  bool polyface = false;
  std::vector<Vector3> meshVertices;
  int vertexFlags = 0;
  Vector3 vertexPosition;
  std::array<std::int64_t, 4> vertexCorners{};
  long vertexLine = 0;
};

void AddTriangle(PartFileContent& content, const Triangle& attributes, const Vector3& a,
                 const Vector3& b, const Vector3& c) {
  const std::int32_t base = static_cast<std::int32_t>(content.vertices.size());
  Triangle t = attributes;
  t.Corners = {base, base + 1, base + 2};
  content.triangles.push_back(t);
  content.vertices.push_back(a);
  content.vertices.push_back(b);
  content.vertices.push_back(c);
}

bool SameVector(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Makes the open 3DFACE's triangles: one, or two when its fourth corner is a corner of its
// own (the fourth repeats the first or the third in triangles). False when the part has no
// room for them.
bool CloseFace(DxfReading& r) {
  if (!r.faceOpen) return true;
  r.faceOpen = false;
  const auto& p = r.corners;
  const bool quad =
      r.fourth && !SameVector(p[3], p[0]) && !SameVector(p[3], p[1]) && !SameVector(p[3], p[2]);
  if (!RoomForTriangles(r.content, quad ? 2 : 1)) return false;
  AddTriangle(r.content, r.face, p[0], p[1], p[2]);
  if (quad) {
    Triangle second = r.face;
    second.U = {r.face.U[0], r.face.U[2], 0.0f};
    second.V = {r.face.V[0], r.face.V[2], 0.0f};
    AddTriangle(r.content, second, p[0], p[2], p[3]);
    ++r.content.split_polygons;
  }
  return true;
}

// The VERTEX record just ended: a position of the polyface mesh, or one of its faces (flag
// 128 without 64) naming up to four of those positions by 1-based index, negative for a
// hidden edge. Returns nullptr or the message for the record's line.
const char* CloseVertex(DxfReading& r, bool& full) {
  full = false;
  if (!r.polyface) return nullptr;
  if ((r.vertexFlags & 192) != 128) {
    if (r.meshVertices.size() >= kMaxImportedVertices) {
      full = true;
      return nullptr;
    }
    r.meshVertices.push_back(r.vertexPosition);
    return nullptr;
  }
  std::array<std::size_t, 4> corners{};
  std::size_t n = 0;
  for (std::int64_t index : r.vertexCorners) {
    if (index == 0) continue;  // no corner
    const std::int64_t i = index < 0 ? -index : index;
    if (i > static_cast<std::int64_t>(r.meshVertices.size())) return kLineNamesMissingVertex;
    const std::size_t position = static_cast<std::size_t>(i - 1);
    if (n > 0 && corners[n - 1] == position) continue;  // a repeated last corner
    corners[n++] = position;
  }
  if (n == 4 && corners[3] == corners[0]) n = 3;
  if (n < 3) return kLineFaceTooSmall;
  if (!RoomForTriangles(r.content, n - 2)) {
    full = true;
    return nullptr;
  }
  const auto& m = r.meshVertices;
  const Triangle attributes = r.content.triangles.empty() ? r.first : Triangle{};
  AddTriangle(r.content, attributes, m[corners[0]], m[corners[1]], m[corners[2]]);
  if (n == 4) {
    AddTriangle(r.content, Triangle{}, m[corners[0]], m[corners[2]], m[corners[3]]);
    ++r.content.split_polygons;
  }
  return nullptr;
}

}  // namespace

bool ParseDxfPart(const std::uint8_t* bytes, std::size_t size, PartFileContent& content,
                  std::string& error) {
  ResetContent(content);
  error.clear();
  if (size > kMaxPartFileSize) return Refuse(content, error, kPartFileTooLarge);
  constexpr std::string_view kBinary = "AutoCAD Binary DXF";
  if (size >= kBinary.size() && std::memcmp(bytes, kBinary.data(), kBinary.size()) == 0)
    return Refuse(content, error, kPartFileBinaryDxf);
  if (LooksLikeUtf16(bytes, size)) return Refuse(content, error, kPartFileUtf16);
  try {
    DxfReading r(content);
    DxfSection section = DxfSection::None;
    DxfEntity entity = DxfEntity::None;
    bool sectionName = false;  // the next code-2 record names a section
    bool inPolyline = false;   // between a POLYLINE and its SEQEND
    bool ours = false, counterClockwise = false;
    bool sawMesh = false, sawInsert = false;  // entities that could hold faces but are not read
    int row = 0;
    // The attributes the comments set: the open face's, or the first face's before any.
    auto current = [&]() -> Triangle& {
      if (r.faceOpen) return r.face;
      return content.triangles.empty() ? r.first : content.triangles.back();
    };
    LineReader reader(bytes, size);
    std::string_view codeLine, value, rest;
    while (reader.Next(codeLine) && reader.Next(value)) {
      const std::int64_t code = ParseInteger(codeLine);
      // Writers that align their values put blanks before them.
      while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
      if (code == 0) {
        if (entity == DxfEntity::Vertex) {
          bool full = false;
          if (const char* fault = CloseVertex(r, full))
            return RefuseLine(content, error, r.vertexLine, fault);
          if (full) return Refuse(content, error, kPartFileTooManyFaces);
        }
        entity = DxfEntity::Other;
        sectionName = false;
        const bool modelEntities = section != DxfSection::Other;
        if (TakePrefix(value, "3DFACE", rest)) {
          if (!modelEntities) continue;
          if (!CloseFace(r)) return Refuse(content, error, kPartFileTooManyFaces);
          if (!RoomForTriangles(content, 1)) return Refuse(content, error, kPartFileTooManyFaces);
          r.face = content.triangles.empty() ? r.first : Triangle{};
          r.corners = {};
          r.fourth = false;
          r.faceOpen = true;
          entity = DxfEntity::Face;
        } else if (TakePrefix(value, "POLYLINE", rest)) {
          if (!modelEntities) continue;
          entity = DxfEntity::Polyline;
          inPolyline = true;
          r.polyface = false;
          r.meshVertices.clear();
        } else if (TakePrefix(value, "VERTEX", rest)) {
          if (!inPolyline) continue;
          entity = DxfEntity::Vertex;
          r.vertexFlags = 0;
          r.vertexPosition = Vector3{};
          r.vertexCorners = {};
          r.vertexLine = reader.LineNumber();
        } else if (TakePrefix(value, "MESH", rest) && TrimBlanks(rest).empty()) {
          sawMesh = sawMesh || modelEntities;
        } else if (TakePrefix(value, "INSERT", rest) && TrimBlanks(rest).empty()) {
          sawInsert = sawInsert || modelEntities;
        } else if (TakePrefix(value, "SEQEND", rest)) {
          inPolyline = false;
          r.polyface = false;
        } else if (TakePrefix(value, "SECTION", rest)) {
          sectionName = true;
        } else if (TakePrefix(value, "ENDSEC", rest)) {
          section = DxfSection::Other;  // between sections
        } else if (TakePrefix(value, "EOF", rest)) {
          break;
        }
      } else if (code == 2 && sectionName) {
        section = TrimBlanks(value) == "ENTITIES" ? DxfSection::Entities : DxfSection::Other;
        sectionName = false;
      } else if (code == 70 && (entity == DxfEntity::Polyline || entity == DxfEntity::Vertex)) {
        const std::int64_t flags = ParseInteger(value);
        if (entity == DxfEntity::Polyline) {
          r.polyface = (flags & 64) != 0;
          if ((flags & 16) != 0 && !r.polyface) sawMesh = true;  // a polygon mesh
        } else {
          r.vertexFlags = static_cast<int>(flags & 0xFFFF);
        }
      } else if (code >= 71 && code <= 74 && entity == DxfEntity::Vertex) {
        r.vertexCorners[static_cast<std::size_t>(code - 71)] = ParseInteger(value);
      } else if (code >= 10 && code <= 33 && code % 10 <= 3 &&
                 (entity == DxfEntity::Face || entity == DxfEntity::Vertex)) {
        const std::int64_t axis = code / 10;  // 1 x, 2 -z, 3 y
        const std::size_t c = static_cast<std::size_t>(code % 10);
        if (entity == DxfEntity::Vertex && c != 0) continue;
        float number = 0.0f;
        if (!ParseFiniteNumber(TrimBlanks(value), number))
          return RefuseLine(content, error, reader.LineNumber(), kLineNotANumber);
        Vector3& v = entity == DxfEntity::Face ? r.corners[c] : r.vertexPosition;
        if (c == 3) r.fourth = true;
        if (axis == 1) {
          v.x = number;
        } else if (axis == 2) {
          v.z = -number;
        } else {
          v.y = number;
        }
      } else if (code == 999) {
        if (TakePrefix(value, "Partname = ", rest)) {
          SetName(content, rest);
        } else if (TakePrefix(value, "Position = ", rest)) {
          content.position = ParseThreeNumbers(rest);
        } else if (TakePrefix(value, "Groups = ", rest)) {
          content.group_count = ClipGroupCount(ParseInteger(rest));
          row = 0;
        } else if (TakePrefix(value, "Smoothing = ", rest)) {
          SetSmoothingRow(content, row, rest);
        } else if (TakePrefix(value, "Group = ", rest)) {
          current().SmoothingWord = SmoothingWordOf(rest);
        } else if (TakePrefix(value, "Flags = ", rest)) {
          current().Flags = FlagWordOf(rest);
        } else if (TakePrefix(value, "UV = ", rest)) {
          float numbers[6];
          const int n = ParseNumberList(rest, numbers, 6);
          Triangle& t = current();
          for (int i = 0; i < n; ++i) (i < 3 ? t.U[i] : t.V[i - 3]) = numbers[i];
        } else if (TrimBlanks(value) == kDxfHeader) {
          ours = true;
        } else if (TrimBlanks(value) == kDxfWinding) {
          counterClockwise = true;
        }
      }
    }
    if (entity == DxfEntity::Vertex) {
      bool full = false;
      if (const char* fault = CloseVertex(r, full))
        return RefuseLine(content, error, r.vertexLine, fault);
      if (full) return Refuse(content, error, kPartFileTooManyFaces);
    }
    if (!CloseFace(r)) return Refuse(content, error, kPartFileTooManyFaces);
    if (content.triangles.empty())
      return Refuse(content, error,
                    sawMesh     ? kPartFileDxfMesh
                    : sawInsert ? kPartFileDxfInsert
                                : kPartFileNoFaces);
    if (!ours || counterClockwise) TurnFacesRound(content);
    if (!NumbersInRange(content)) return Refuse(content, error, kPartFileBadNumber);
  } catch (const std::bad_alloc&) {
    return Refuse(content, error, "Out of memory!");
  }
  return true;
}

// [SECTION] Insertion ------------------------------------------------------------------------

std::string PartFileLineError(long line, const char* what) {
  return "Line " + std::to_string(line) + " of the part file " + what;
}

std::string ImportSummaryText(const ImportSummary& summary) {
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return "Imported part " + summary.name + ": " +
         count(summary.triangles, "triangle", "triangles") + ", " +
         count(summary.vertices, "vertex", "vertices") + ", " +
         count(summary.split_polygons, "polygon", "polygons") + " split into triangles";
}

std::string FreePartName(const CarModel& model, const std::string& name, int k, int skip) {
  auto used = [&](const std::string& candidate) {
    for (int p = 0; p < model.PartCount(); ++p)
      if (p != k && p != skip && NameText(model.Header.PartNames[p]) == candidate) return true;
    return false;
  };
  const std::string base = name.substr(0, kNameLength - 1);
  if (!used(base)) return base;
  for (int n = 2;; ++n) {  // at most 64 parts: a free number comes soon
    const std::string suffix = "-" + std::to_string(n);
    const std::string candidate = base.substr(0, kNameLength - 1 - suffix.size()) + suffix;
    if (!used(candidate)) return candidate;
  }
}

int InsertImportedPart(CarModel& model, Light& light, Messages& messages, float tolerance, int k,
                       const PartFileContent& content, ImportSummary* summary, int skip) {
  const int m = static_cast<int>(content.triangles.size());
  const int n = static_cast<int>(content.vertices.size());
  if (m > kMaxImportedTriangles || n > 3 * m) {
    messages.Error(kPartFileTooManyFaces);
    return 0;
  }
  if (static_cast<std::int64_t>(model.Header.TriangleCount) + m > kMaxTriangleCapacity) {
    messages.Error(kPartFileTooManyFaces);
    return 0;
  }
  k = std::clamp(k, 0, model.PartCount());
  if (!InsertPartSlot(model, light, messages, k, m, n)) return 0;

  FceHeader& header = model.Header;
  if (content.has_name) {
    auto& field = header.PartNames[k];
    field.fill('\0');
    const std::string name = FreePartName(model, content.name, k, skip);
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), kNameLength - 1));
  }
  header.PartPositions[k] = content.position;
  model.GroupCount[k] = content.group_count;
  model.SmoothingGroups[k] = content.groups;
  if (model.CurrentGroup[k] >= model.GroupCount[k]) model.CurrentGroup[k] = 0;

  const int s = header.PartFirstVertex[k];
  const int t0 = header.PartFirstTriangle[k];
  for (int i = 0; i < n; ++i) {
    model.Vertices[s + i] = content.vertices[i];
    model.VertexAnimFlags[s + i] = 0;
  }
  for (int i = 0; i < m; ++i) {
    Triangle t = content.triangles[i];
    t.VertexBase = static_cast<std::uint32_t>(s);
    for (std::int32_t& corner : t.Corners) {
      if (corner < 0 || corner >= std::max(n, 1)) corner = 0;  // content made elsewhere
    }
    model.Triangles[t0 + i] = t;
  }
  ComputeFaceNormals(&model.Vertices[s], &model.Triangles[t0], m);
  if (!InitializeNormals(model, light, k, tolerance)) {
    ComputeVertexNormals(&model.Triangles[t0], &model.Normals[s], m, n);
  }
  const int used = header.PartVertexCount[k];
  for (int i = 0; i < used; ++i) {
    model.DamagedVertices[s + i] = model.Vertices[s + i];
    model.DamagedNormals[s + i] = model.Normals[s + i];  // the damaged shape is the same
  }
  model.PartRadius[k] = ComputePartRadius(model, k);
  std::uint32_t total = 0;
  for (int p = 0; p < model.PartCount(); ++p) total += header.PartVertexCount[p];
  header.VertexCount = total;
  light.IntensitiesValid = false;
  if (summary) {
    summary->name = NameText(header.PartNames[k]);
    summary->triangles = m;
    summary->vertices = used;
    summary->split_polygons = content.split_polygons;
  }
  return 1;
}

int ReplaceImportedPart(CarModel& model, Light& light, Messages& messages, float tolerance, int k,
                        const PartFileContent& content, ImportSummary* summary) {
  if (k < 0 || k >= model.PartCount()) return 0;
  const Vector3 position = model.Header.PartPositions[k];
  const std::array<char, kNameLength> name = model.Header.PartNames[k];
  const std::uint32_t kept = model.PartFlags[k] & (kPartShown | kDriverPartMark);
  if (!InsertImportedPart(model, light, messages, tolerance, k, content, summary, k + 1)) return 0;
  // The new part is at k, the old one at k + 1.
  if (!DeletePart(model, light, messages, k + 1)) {
    DeletePart(model, light, messages, k);  // back to the car as it was
    return 0;
  }
  FceHeader& h = model.Header;
  h.PartPositions[k] = position;
  if (!content.has_name) h.PartNames[k] = name;
  model.PartFlags[k] = (model.PartFlags[k] & ~(kPartShown | kDriverPartMark)) | kept;
  model.CurrentPart = k;
  for (int p = 0; p < model.PartCount(); ++p) model.PartFlags[p] &= ~kPartCurrent;
  model.PartFlags[k] |= kPartCurrent;
  model.PartRadius[k] = ComputePartRadius(model, k);
  if (summary) summary->name = NameText(h.PartNames[k]);
  return 1;
}

int ReadObjPart(CarModel& model, Light& light, Messages& messages, float tolerance,
                const std::uint8_t* bytes, std::size_t size, ImportSummary* summary) {
  PartFileContent content;
  std::string error;
  if (!ParseObjPart(bytes, size, content, error)) {
    messages.Error(error);
    return 0;
  }
  return InsertImportedPart(model, light, messages, tolerance, model.CurrentPart, content, summary);
}

int ReadDxfPart(CarModel& model, Light& light, Messages& messages, float tolerance,
                const std::uint8_t* bytes, std::size_t size, ImportSummary* summary) {
  PartFileContent content;
  std::string error;
  if (!ParseDxfPart(bytes, size, content, error)) {
    messages.Error(error);
    return 0;
  }
  return InsertImportedPart(model, light, messages, tolerance, model.CurrentPart, content, summary);
}

}  // namespace vornelle
