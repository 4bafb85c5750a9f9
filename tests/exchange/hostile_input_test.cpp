// Part files written to hurt: whatever the readers accept must leave a model that saves into
// a file the loader opens again; what they cannot hold they refuse with a message.
#include <gtest/gtest.h>

#include "fixture.h"
#include "model/fce_io.h"

namespace vornelle {
namespace {

using namespace vornelle::testing;

struct HostileCase {
  const char* label;
  PartFormat format;
  std::string text;
  std::string refusal;  // the message, empty when the part is imported
};

const std::string kTooLarge = kPartFileBadNumber;
const std::string kNoNumber = PartFileLineError(1, kLineNotANumber);

// Imports `text` into a one-part model; true when the part was added.
bool Import(CarModel& model, const HostileCase& c, RecordingMessages& messages) {
  Light light;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.text.data());
  return c.format == PartFormat::Obj
             ? ReadObjPart(model, light, messages, 0.002f, bytes, c.text.size()) == 1
             : ReadDxfPart(model, light, messages, 0.002f, bytes, c.text.size()) == 1;
}

bool SavesAndLoadsBack(CarModel& model, RecordingMessages& messages) {
  Light light;
  MemoryFile out(messages);
  if (!SaveModel(model, light, out)) return false;
  MemoryFile in(messages, out.bytes());
  CarModel again;
  return LoadModel(again, light, messages, in, false) && again.PartCount() == model.PartCount();
}

std::string ObjTriangle(const std::string& a, const std::string& b, const std::string& c) {
  return "v " + a + "\nv " + b + "\nv " + c + "\nf 1 2 3\n";
}

std::string DxfFace(const std::string& x0) {
  return "0\n3DFACE\n10\n" + x0 + "\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n";
}

TEST(HostileParts, WhatIsImportedSavesIntoALoadableFile) {
  const std::vector<HostileCase> cases = {
      {"obj huge vertex", PartFormat::Obj, ObjTriangle("3e38 0 0", "1 0 0", "0 1 0"), kTooLarge},
      {"obj vertex beyond float", PartFormat::Obj, ObjTriangle("1e400 0 0", "1 0 0", "0 1 0"),
       kNoNumber},
      {"obj two million", PartFormat::Obj, ObjTriangle("2000000 0 0", "1 0 0", "0 1 0"), kTooLarge},
      {"obj largest", PartFormat::Obj, ObjTriangle("1000000 0 -1e6", "1 0 0", "0 1 0"), ""},
      {"obj nan and inf", PartFormat::Obj, ObjTriangle("nan inf -inf", "1 0 0", "0 1 0"),
       kNoNumber},
      {"obj negative zero", PartFormat::Obj, ObjTriangle("-0 -0.0 -0e5", "1 0 0", "0 1 0"), ""},
      {"obj denormal", PartFormat::Obj, ObjTriangle("1e-45 1e-320 0", "1 0 0", "0 1 0"), ""},
      {"obj huge position", PartFormat::Obj,
       "# Position = 1e30 0 0\n" + ObjTriangle("0 0 0", "1 0 0", "0 1 0"), kTooLarge},
      {"obj largest position and vertex", PartFormat::Obj,
       "# Position = -1e6 1e6 1e6\n" + ObjTriangle("-1e6 1e6 1e6", "1 0 0", "0 1 0"), ""},
      {"obj huge texture", PartFormat::Obj,
       "vt 1e30 3e38\n" + ObjTriangle("0 0 0", "1 0 0", "0 1 0") + "f 1/1 2/1 3/1\n", kTooLarge},
      {"dxf huge coordinate", PartFormat::Dxf, DxfFace("3e38"), kTooLarge},
      {"dxf beyond float", PartFormat::Dxf, DxfFace("-1e39"),
       PartFileLineError(4, kLineNotANumber)},
      {"dxf two million", PartFormat::Dxf, DxfFace("-2000000"), kTooLarge},
      {"dxf huge position", PartFormat::Dxf, "999\nPosition = 0 -1e20 0\n" + DxfFace("0"),
       kTooLarge},
      {"dxf huge uv", PartFormat::Dxf, DxfFace("0") + "999\nUV = 1e30 0 0 0 0 3e38\n", kTooLarge},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.label);
    CarModel model = MakeModel({BodyPart()});
    RecordingMessages messages;
    const bool imported = Import(model, c, messages);
    EXPECT_EQ(imported, c.refusal.empty());
    if (!imported) {
      // Refused: said so, and the model is as it was.
      EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: " + c.refusal});
      EXPECT_EQ(model.PartCount(), 1);
      continue;
    }
    EXPECT_EQ(model.PartCount(), 2);
    EXPECT_TRUE(SavesAndLoadsBack(model, messages));
  }
}

// Parts at both ends of the range make a car box twice as wide as any one number.
TEST(HostileParts, PartsAtBothEndsOfTheRangeSaveIntoALoadableFile) {
  CarModel model = MakeModel({BodyPart()});
  RecordingMessages messages;
  const HostileCase far = {
      "far", PartFormat::Obj,
      "# Position = 1e6 1e6 1e6\n" + ObjTriangle("1e6 1e6 1e6", "1e6 0 1e6", "0 1e6 1e6"), ""};
  const HostileCase near = {"near", PartFormat::Dxf,
                            "999\nPosition = -1e6 -1e6 -1e6\n" + DxfFace("-1e6"), ""};
  ASSERT_TRUE(Import(model, far, messages));
  ASSERT_TRUE(Import(model, near, messages));
  EXPECT_TRUE(SavesAndLoadsBack(model, messages)) << ::testing::PrintToString(messages.shown);
}

// Three-byte vertex lines would otherwise turn a file of the largest size into gigabytes of
// vertices; a file with more vertex or texture lines than a part can take is refused.
TEST(HostileParts, MoreVertexLinesThanAPartTakesAreRefused) {
  for (const std::string line : {"v \n", "vt \n"}) {
    SCOPED_TRACE(line);
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::string lines;
    for (std::size_t i = 0; i < kMaxImportedVertices - (line == "v \n" ? 3 : 0); ++i) lines += line;
    obj += lines;
    PartFileContent content;
    std::string error;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(obj.data());
    EXPECT_TRUE(ParseObjPart(bytes, obj.size(), content, error)) << error;
    obj += line;
    bytes = reinterpret_cast<const std::uint8_t*>(obj.data());
    EXPECT_FALSE(ParseObjPart(bytes, obj.size(), content, error));
    EXPECT_EQ(error, kPartFileTooManyVertices);
    EXPECT_TRUE(content.vertices.empty() && content.triangles.empty());
  }
}

}  // namespace
}  // namespace vornelle
