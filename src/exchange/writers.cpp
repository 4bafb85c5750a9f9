// The OBJ and DXF writers. Text is gathered in a buffer and sent to the file in chunks; the
// first failed write ends the export.
#include <charconv>
#include <cstring>
#include <utility>

#include "exchange/exchange.h"
#include "model/text.h"

namespace vornelle {

namespace {

constexpr std::size_t kChunk = 1 << 16;

// Gathers text and writes it to the file whenever a chunk is full.
class TextSink {
 public:
  explicit TextSink(File& file) : file_(file) { text_.reserve(kChunk + 512); }
  std::string& text() { return text_; }
  // Sends the buffer once it holds a chunk (or always when `all`); false after a failed write.
  bool Flush(bool all) {
    if (failed_) return false;
    if (text_.empty() || (!all && text_.size() < kChunk)) return true;
    if (!file_.Write(text_.data(), text_.size())) failed_ = true;
    text_.clear();
    return !failed_;
  }
  // Sends what is left, closes the file and gives the writer's result.
  int Finish() {
    Flush(true);
    file_.Close();
    return failed_ ? 0 : 1;
  }

 private:
  File& file_;
  std::string text_;
  bool failed_ = false;
};

void AppendInteger(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Text that goes into one line of a part file: a CR or LF would start a new line, so they
// are written as spaces; an '@' would end the file for the readers, so it becomes '_'.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
    if (c == '@') c = '_';
  }
  return text;
}

std::string NameLine(const CarModel& model, int part) {
  return OneLine(NameText(model.Header.PartNames[part]));
}

// OBJ joins a line that ends in a backslash to the next one; a name or file title must not
// swallow the line after it.
std::string ObjLine(std::string text) {
  if (!text.empty() && text.back() == '\\') text.back() = '_';
  return text;
}

// The file name of a path without its folder, as one line.
std::string FileTitle(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
  if (title.size() > 246) title.resize(246);
  return OneLine(std::move(title));
}

int GroupRows(const CarModel& model, int part) {
  const int count = model.GroupCount[part];
  return count > kMaxSmoothingGroups ? kMaxSmoothingGroups : count;
}

// x, y and z with four decimals, a space between them.
void AppendPoint(std::string& out, const Vector3& v) {
  AppendFixed4(out, v.x);
  out += ' ';
  AppendFixed4(out, v.y);
  out += ' ';
  AppendFixed4(out, v.z);
}

// The comment lines both part formats begin with, each after `lead` (the format's comment
// mark): the part's name, its position, the group count and one line per smoothing row.
void AppendPartComments(std::string& out, const CarModel& model, int part, const std::string& name,
                        const char* lead) {
  out += lead;
  out += "Partname = ";
  out += name;
  out += "\r\n";
  out += lead;
  out += "Position = ";
  AppendPoint(out, model.Header.PartPositions[part]);
  out += "\r\n";
  out += lead;
  out += "Groups = ";
  AppendInteger(out, model.GroupCount[part]);
  out += "\r\n";
  for (int i = 0; i < GroupRows(model, part); ++i) {
    const SmoothingGroupRow& row = model.SmoothingGroups[part][i];
    out += lead;
    out += "Smoothing = ";
    AppendInteger(out, row.GroupId);
    out += ' ';
    AppendInteger(out, row.AngleLimit);
    out += "\r\n";
  }
}

}  // namespace

void AppendFixed4(std::string& out, double value) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

void WriteDxfPoint(std::string& out, char digit, const Vector3& vertex) {
  out += '1';
  out += digit;
  out += "\r\n";
  AppendFixed4(out, vertex.x);
  out += "\r\n2";
  out += digit;
  out += "\r\n";
  AppendFixed4(out, -vertex.z);
  out += "\r\n3";
  out += digit;
  out += "\r\n";
  AppendFixed4(out, vertex.y);
  out += "\r\n";
}

std::string PartMtlText(const std::string& texturePath, const std::string& objFolder) {
  std::string out = "# Material of a part exported by Vornelle\r\nnewmtl ";
  out += texturePath.empty() ? std::string("Texture") : ObjLine(FileTitle(texturePath));
  out += "\r\nKa 0 0 0\r\nKd 1 1 1\r\nKs 0 0 0\r\nd 1\r\n";
  if (!texturePath.empty()) {
    const std::size_t slash = texturePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : texturePath.substr(0, slash + 1);
    out += "map_Kd ";
    out += ObjLine(folder == objFolder ? FileTitle(texturePath) : texturePath);
    out += "\r\n";
  }
  return out;
}

int WriteObjPart(File& file, const CarModel& model, int part, const std::string& texturePath,
                 const std::string& mtlName) {
  TextSink sink(file);
  std::string& out = sink.text();
  const std::string name = ObjLine(NameLine(model, part));
  const int a = model.Header.PartFirstVertex[part];
  const int n = model.Header.PartVertexCount[part];
  const int t0 = model.Header.PartFirstTriangle[part];
  const int m = model.Header.PartTriangleCount[part];

  out += kObjHeader;
  out += "\r\n";
  AppendPartComments(out, model, part, name, "# ");
  out += kObjWindingLine;
  out += "\r\n\r\n";
  if (!mtlName.empty()) {
    out += "mtllib ";
    out += ObjLine(mtlName);
    out += "\r\n";
  }
  out += "g ";
  out += name;
  out += "\r\nusemtl ";
  out += texturePath.empty() ? std::string("Texture") : ObjLine(FileTitle(texturePath));
  out += "\r\n";

  for (int i = 0; i < n; ++i) {
    out += "v ";
    AppendPoint(out, model.Vertices[a + i]);
    out += "\r\n";
    if (!sink.Flush(false)) return sink.Finish();
  }
  for (int k = 0; k < m; ++k) {
    const Triangle& t = model.Triangles[t0 + k];
    for (int c = 0; c < 3; ++c) {
      out += "vt ";
      AppendFixed4(out, t.U[c]);
      out += ' ';
      AppendFixed4(out, t.V[c]);
      out += "\r\n";
    }
    if (!sink.Flush(false)) return sink.Finish();
  }
  for (int k = 0; k < m; ++k) {
    const Triangle& t = model.Triangles[t0 + k];
    const std::int64_t vt = 3 * static_cast<std::int64_t>(k) + 1;
    out += "# Group = ";
    AppendInteger(out, t.SmoothingWord);
    out += "\r\n# Flags = ";
    AppendInteger(out, static_cast<std::int32_t>(t.Flags));
    out += "\r\nf ";
    // Counter-clockwise: the model's corners 0, 2, 1.
    for (int c : {0, 2, 1}) {
      if (c > 0) out += ' ';
      AppendInteger(out, static_cast<std::int64_t>(t.Corners[c]) + 1);
      out += '/';
      AppendInteger(out, vt + c);
    }
    out += "\r\n";
    if (!sink.Flush(false)) return sink.Finish();
  }
  return sink.Finish();
}

int WriteDxfPart(File& file, const CarModel& model, int part) {
  TextSink sink(file);
  std::string& out = sink.text();
  const int a = model.Header.PartFirstVertex[part];
  const int t0 = model.Header.PartFirstTriangle[part];
  const int m = model.Header.PartTriangleCount[part];

  out += "999\r\n";
  out += kDxfHeader;
  out += "\r\n";
  AppendPartComments(out, model, part, NameLine(model, part), "999\r\n");
  out += "999\r\n";
  out += kDxfWinding;
  out += "\r\n";
  out += "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int k = 0; k < m; ++k) {
    const Triangle& t = model.Triangles[t0 + k];
    out += "0\r\n3DFACE\r\n999\r\nGroup = ";
    AppendInteger(out, t.SmoothingWord);
    out += "\r\n999\r\nFlags = ";
    // The whole flag word: the editor's selection is no part of it.
    AppendInteger(out, static_cast<std::int32_t>(t.Flags));
    // Counter-clockwise: the model's corners 0, 2, 1, and the first again as the fourth; the
    // texture coordinates follow the corners as written.
    constexpr int kOrder[3] = {0, 2, 1};
    out += "\r\n999\r\nUV =";
    for (int c : kOrder) {
      out += ' ';
      AppendFixed4(out, t.U[c]);
    }
    for (int c : kOrder) {
      out += ' ';
      AppendFixed4(out, t.V[c]);
    }
    out += "\r\n";
    for (int i = 0; i < 3; ++i)
      WriteDxfPoint(out, static_cast<char>('0' + i), model.Vertices[a + t.Corners[kOrder[i]]]);
    WriteDxfPoint(out, '3', model.Vertices[a + t.Corners[0]]);
    if (!sink.Flush(false)) return sink.Finish();
  }
  out += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
  return sink.Finish();
}

}  // namespace vornelle
