// vornelle-cli info FILE.fce: one JSON object describing the car as the file stores it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/cli_common.h"
#include "model/text.h"

namespace vornelle {

namespace {

void AppendNumber(std::string& out, float f) {
  // JSON has no notation for NaN or infinity, so such a value becomes null and the report still
  // parses.
  if (!std::isfinite(f)) {
    out += "null";
    return;
  }
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same float, so
  // 0.1f gives 0.1, with a point in every locale. That text fits easily in 32 bytes, so the error
  // code is not looked at.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
  out.append(buffer, result.ptr);
}

void AppendVector(std::string& out, const Vector3& v) {
  out += '[';
  AppendNumber(out, v.x);
  out += ", ";
  AppendNumber(out, v.y);
  out += ", ";
  AppendNumber(out, v.z);
  out += ']';
}

// Memory orientation holds z negated; the report shows the file's.
Vector3 FileOrientation(const Vector3& v) { return {v.x, v.y, -v.z}; }

void AppendColor(std::string& out, const HsbtColor& c) {
  out += '[' + std::to_string(c.hue) + ", " + std::to_string(c.saturation) + ", " +
         std::to_string(c.brightness) + ", " + std::to_string(c.transparency) + ']';
}

// Builds the whole report in memory. Each list writes its separator before an item, from the
// second one on, so no comma trails; an empty list closes on its own line as [].
std::string Describe(const CarModel& model, const std::vector<std::string>& shown) {
  const FceHeader& h = model.Header;
  std::string out = "{\n";
  const bool fce3 = model.SourceFormat == FceFormat::Fce3;
  out += std::string("  \"format\": \"") + (fce3 ? "FCE3" : "FCE4") + "\",\n";
  // An FCE3 file has no version word.
  out += "  \"version\": " + std::to_string(fce3 ? 0u : h.Version) + ",\n";
  out += "  \"marker\": ";
  AppendJsonString(out, h.HasVrnlMarker() ? "VRNL" : "");
  out += ",\n  \"triangles\": " + std::to_string(h.TriangleCount) + ",\n";
  out += "  \"vertices\": " + std::to_string(h.VertexCount) + ",\n";
  out += "  \"half_size\": ";
  // Written as the header holds it, without the z flip that part and dummy positions get.
  AppendVector(out, h.HalfSize);
  out += ",\n  \"parts\": [";
  for (int p = 0; p < model.PartCount(); ++p) {
    out += p ? ",\n    {" : "\n    {";
    out += "\"name\": ";
    // Converted before escaping, because AppendJsonString passes bytes from 0x80 up through
    // unchanged and the output has to be UTF-8.
    AppendJsonString(out, Windows1252ToUtf8(NameText(h.PartNames[p])));
    out += ", \"position\": ";
    AppendVector(out, FileOrientation(h.PartPositions[p]));
    out += ", \"vertices\": " + std::to_string(h.PartVertexCount[p]);
    out += ", \"triangles\": " + std::to_string(h.PartTriangleCount[p]);
    out += ", \"flags\": " + std::to_string(model.PartFlags[p]);
    out += ", \"groups\": [";
    for (int r = 0; r < model.GroupCount[p]; ++r) {
      const SmoothingGroupRow& row = model.SmoothingGroups[p][r];
      out += (r ? ", [" : "[") + std::to_string(row.GroupId) + ", " +
             std::to_string(row.AngleLimit) + ']';
    }
    out += "]}";
  }
  out += model.PartCount() ? "\n  ],\n" : "],\n";
  out += "  \"dummies\": [";
  for (std::uint32_t d = 0; d < h.DummyCount; ++d) {
    out += d ? ",\n    {" : "\n    {";
    out += "\"name\": ";
    AppendJsonString(out, Windows1252ToUtf8(NameText(h.DummyNames[d])));
    out += ", \"position\": ";
    AppendVector(out, FileOrientation(h.DummyPositions[d]));
    out += '}';
  }
  out += h.DummyCount ? "\n  ],\n" : "],\n";
  out += "  \"colors\": [";
  // The order must match the numbering of ColorTable, since index t picks both the label and the
  // table.
  static const char* const kTables[4] = {"primary", "interior", "secondary", "driver"};
  for (std::uint32_t c = 0; c < h.ColorCount; ++c) {
    out += c ? ",\n    {" : "\n    {";
    for (int t = 0; t < 4; ++t) {
      out += std::string(t ? ", \"" : "\"") + kTables[t] + "\": ";
      // Turns the layout around: the file's four tables become one object per colour, holding
      // entry c of each.
      AppendColor(out, h.ColorTable(t)[c]);
    }
    out += '}';
  }
  out += h.ColorCount ? "\n  ],\n" : "],\n";
  out += "  \"messages\": [";
  // These are the lines as they went to stderr, caption included, such as "Message: ..." for
  // rejected smoothing data.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    out += i ? ", " : "";
    AppendJsonString(out, shown[i]);
  }
  out += "]\n}\n";
  return out;
}

}  // namespace

int RunInfo(int argc, char** argv) {
  if (argc != 2) return UsageError(*FindCommand("info"));
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  // A failed load leaves stdout empty, so a reader gets either a complete object or nothing, and
  // the reason is on stderr.
  if (!LoadCarFile(argv[1], *car, *files, messages)) return 1;
  // Described only after loading, when `shown` holds every box the load produced.
  const std::string text = Describe(car->model, messages.shown);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // The text may still sit in the stdio buffer, so an error such as a full disk can first surface
  // at the flush, which then decides the exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace vornelle
