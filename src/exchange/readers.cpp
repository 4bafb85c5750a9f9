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

#include "editing/geometry.h"
#include "editing/parts.h"
#include "exchange/exchange.h"
#include "exchange/text_scan.h"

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

// [SECTION] OBJ ------------------------------------------------------------------------------

struct Token {
  std::string_view text;
  char end = '\0';  // '/', a blank or '\0' for the end of the line
};

// The next token of a corner: from `i` to the next '/', blank or the end of the line; `i`
// ends past the character that ended it.
Token NextCornerToken(std::string_view line, std::size_t& i) {
  const std::size_t start = i;
  while (i < line.size() && line[i] != '/' && !IsBlank(line[i])) ++i;
  Token token{line.substr(start, i - start), i < line.size() ? line[i] : '\0'};
  if (i < line.size()) ++i;
  return token;
}

// Fills `t` from the text after "f ": corners v, v/vt, v//vn or v/vt/vn separated by one
// or more blanks (other writers put two blanks after the "f"); the texture index is the
// second number of a corner. Stops at the first corner whose vertex index is below 1 or
// beyond `vertexCount`; the corners before it stay. Corners after the third are ignored.
void ParseFace(std::string_view line, Triangle& t, std::int64_t vertexCount,
               const std::vector<float>& pairs) {
  const std::int64_t pairCount = static_cast<std::int64_t>(pairs.size() / 2);
  std::size_t i = 0;
  for (int c = 0; c < 3; ++c) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    const Token first = NextCornerToken(line, i);
    const std::int64_t vertex = ParseInteger(first.text);
    if (vertex < 1 || vertex > vertexCount) return;
    t.Corners[c] = static_cast<std::int32_t>(vertex - 1);
    if (first.end != '/') continue;
    const Token second = NextCornerToken(line, i);
    const std::int64_t j = ParseInteger(second.text);
    if (j >= 1 && j <= pairCount) {
      t.U[c] = pairs[2 * (j - 1)];
      t.V[c] = pairs[2 * (j - 1) + 1];
    }
    // The rest of the corner (its normal index) runs to the next blank.
    if (second.end == '/') {
      while (i < line.size() && !IsBlank(line[i])) ++i;
    }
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
  try {
    std::vector<float> pairs;  // U, V of each "vt" line, in order
    Triangle current;          // the triangle the next "f" line fills
    int row = 0;
    LineReader reader(bytes, size);
    std::string_view line, rest;
    while (reader.Next(line)) {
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
        }
      } else if (TakePrefix(line, "v ", rest)) {
        if (content.vertices.size() >= kMaxImportedVertices)
          return Refuse(content, error, kPartFileTooManyVertices);
        content.vertices.push_back(ParseThreeNumbers(rest));
      } else if (TakePrefix(line, "vt ", rest)) {
        if (pairs.size() >= 2 * kMaxImportedVertices)
          return Refuse(content, error, kPartFileTooManyVertices);
        float u, v;
        ParseTexturePair(rest, u, v);
        pairs.push_back(u);
        pairs.push_back(v);
      } else if (TakePrefix(line, "f ", rest)) {
        if (content.triangles.size() >= static_cast<std::size_t>(kMaxImportedTriangles)) {
          return Refuse(content, error, kPartFileTooManyFaces);
        }
        ParseFace(rest, current, static_cast<std::int64_t>(content.vertices.size()), pairs);
        content.triangles.push_back(current);
        current = Triangle{};
      }
    }
    if (content.triangles.empty()) return Refuse(content, error, kPartFileNoFaces);
    if (content.vertices.size() > 3 * content.triangles.size()) KeepUsedVertices(content);
    if (!NumbersInRange(content)) return Refuse(content, error, kPartFileBadNumber);
  } catch (const std::bad_alloc&) {
    return Refuse(content, error, "Out of memory!");
  }
  return true;
}

// [SECTION] DXF ------------------------------------------------------------------------------

bool ParseDxfPart(const std::uint8_t* bytes, std::size_t size, PartFileContent& content,
                  std::string& error) {
  ResetContent(content);
  error.clear();
  if (size > kMaxPartFileSize) return Refuse(content, error, kPartFileTooLarge);
  try {
    Triangle first;       // the current triangle until the first 3DFACE
    bool inFace = false;  // between a "0 3DFACE" record and the next code-0 record
    int row = 0;
    auto current = [&]() -> Triangle& {
      return content.triangles.empty() ? first : content.triangles.back();
    };
    LineReader reader(bytes, size);
    std::string_view codeLine, value, rest;
    while (reader.Next(codeLine) && reader.Next(value)) {
      const std::int64_t code = ParseInteger(codeLine);
      if (code == 0) {
        inFace = false;
        if (TakePrefix(value, "3DFACE", rest)) {
          if (content.triangles.size() >= static_cast<std::size_t>(kMaxImportedTriangles)) {
            return Refuse(content, error, kPartFileTooManyFaces);
          }
          const std::int32_t base = static_cast<std::int32_t>(content.vertices.size());
          content.triangles.push_back(content.triangles.empty() ? first : Triangle{});
          content.triangles.back().Corners = {base, base + 1, base + 2};
          content.vertices.resize(content.vertices.size() + 3);
          inFace = true;
        } else if (TakePrefix(value, "EOF", rest)) {
          break;
        }
      } else if (code >= 10 && code <= 32) {
        const std::int64_t axis = code / 10;  // 1 x, 2 -z, 3 y
        const std::int64_t c = code % 10;
        if (!inFace || c > 2) continue;
        Vector3& v = content.vertices[content.vertices.size() - 3 + c];
        const float number = ParseFloat(value);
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
        }
      }
    }
    if (content.triangles.empty()) return Refuse(content, error, kPartFileNoFaces);
    if (!NumbersInRange(content)) return Refuse(content, error, kPartFileBadNumber);
  } catch (const std::bad_alloc&) {
    return Refuse(content, error, "Out of memory!");
  }
  return true;
}

// [SECTION] Insertion ------------------------------------------------------------------------

int InsertImportedPart(CarModel& model, Light& light, Messages& messages, float tolerance, int k,
                       const PartFileContent& content) {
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
    std::memcpy(field.data(), content.name.data(),
                std::min<std::size_t>(content.name.size(), kNameLength - 1));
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
  for (int i = 0; i < used; ++i) model.DamagedVertices[s + i] = model.Vertices[s + i];
  model.PartRadius[k] = ComputePartRadius(model, k);
  std::uint32_t total = 0;
  for (int p = 0; p < model.PartCount(); ++p) total += header.PartVertexCount[p];
  header.VertexCount = total;
  light.IntensitiesValid = false;
  return 1;
}

int ReadObjPart(CarModel& model, Light& light, Messages& messages, float tolerance,
                const std::uint8_t* bytes, std::size_t size) {
  PartFileContent content;
  std::string error;
  if (!ParseObjPart(bytes, size, content, error)) {
    messages.Error(error);
    return 0;
  }
  return InsertImportedPart(model, light, messages, tolerance, model.CurrentPart, content);
}

int ReadDxfPart(CarModel& model, Light& light, Messages& messages, float tolerance,
                const std::uint8_t* bytes, std::size_t size) {
  PartFileContent content;
  std::string error;
  if (!ParseDxfPart(bytes, size, content, error)) {
    messages.Error(error);
    return 0;
  }
  return InsertImportedPart(model, light, messages, tolerance, model.CurrentPart, content);
}

}  // namespace vornelle
