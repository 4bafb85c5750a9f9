/*
 * Exports parts as OBJ or DXF with WritePart, reads them back through the two Import overloads and
 * compares the result with the part specification or with a second model built from the same
 * parts. The byte overload picks the reader, and the text overload lets a test feed it a literal
 * file. ExpectPackedLayout checks the offsets and counts of the tables after an import. Messages
 * are recorded, so a test can demand silence on success and the exact text on refusal.
 */
#include <gtest/gtest.h>

#include "editing/editing_state.h"
#include "fixture.h"
#include "model/text.h"

namespace vornelle {
namespace {

using namespace vornelle::testing;

int Import(CarModel& model, PartFormat format, const std::vector<std::uint8_t>& bytes,
           RecordingMessages& messages) {
  Light light;
  // Set beforehand so that a successful import has something to clear; the check below then shows
  // the reader really invalidated the light intensities. A refused import is not checked for it.
  light.IntensitiesValid = true;
  const int result =
      format == PartFormat::Obj
          ? ReadObjPart(model, light, messages, kDefaultWeldTolerance, bytes.data(), bytes.size())
          : ReadDxfPart(model, light, messages, kDefaultWeldTolerance, bytes.data(), bytes.size());
  if (result == 1) {
    EXPECT_FALSE(light.IntensitiesValid);
  }
  return result;
}

int Import(CarModel& model, PartFormat format, const std::string& text,
           RecordingMessages& messages) {
  return Import(model, format, Bytes(text), messages);
}

// The layout every reader relies on.
void ExpectPackedLayout(const CarModel& model) {
  const FceHeader& h = model.Header;
  int first = 0;
  std::uint32_t vertices = 0;
  for (int p = 0; p < model.PartCount(); ++p) {
    EXPECT_EQ(h.PartFirstTriangle[p], first);
    // Each triangle reserves three vertex slots, so a part's first slot is three times its first
    // triangle. After a part of 3 triangles the next one starts at triangle 3 and slot 9, however
    // few slots welding left in use.
    EXPECT_EQ(h.PartFirstVertex[p], 3 * first);
    EXPECT_LE(h.PartVertexCount[p], 3 * h.PartTriangleCount[p]);
    for (int i = 0; i < h.PartTriangleCount[p]; ++i) {
      const Triangle& t = model.Triangles[first + i];
      // VertexBase is the part's first slot and the same for all its triangles. Corners count from
      // that base, so they must stay below the part's own vertex count, not the model's.
      EXPECT_EQ(t.VertexBase, static_cast<std::uint32_t>(3 * first));
      for (std::int32_t c : t.Corners) {
        EXPECT_GE(c, 0);
        EXPECT_LT(c, h.PartVertexCount[p]);
      }
    }
    first += h.PartTriangleCount[p];
    vertices += static_cast<std::uint32_t>(h.PartVertexCount[p]);
  }
  // The triangle total must match the capacity exactly, with no spare room. VertexCount adds up
  // the vertices in use, not the reserved slots, so it can be less than three times the triangles.
  EXPECT_EQ(h.TriangleCount, static_cast<std::uint32_t>(first));
  EXPECT_EQ(model.TriangleCapacity, static_cast<std::uint32_t>(first));
  EXPECT_EQ(h.VertexCount, vertices);
}

TEST(RoundTrip, ExportedPartComesBackWhole) {
  for (PartFormat format : {PartFormat::Obj, PartFormat::Dxf}) {
    SCOPED_TRACE(format == PartFormat::Obj ? "OBJ" : "DXF");
    const PartSpec body = BodyPart();
    CarModel model = MakeModel({WheelPart(), body});
    // A second model from the same parts serves as the reference, because the import moves the
    // parts of the first.
    const CarModel original = MakeModel({WheelPart(), body});
    const std::vector<std::uint8_t> bytes = WritePart(model, 1, format);
    // Import while the wheel is current, under another name, so nothing can come from the
    // copy InsertPartSlot makes.
    model.CurrentPart = 0;
    RecordingMessages messages;
    ASSERT_EQ(Import(model, format, bytes, messages), 1);
    EXPECT_TRUE(messages.shown.empty());

    // The new part takes the index of the current part, 0, and pushes the wheel to 1 and the
    // exported body to 2. CurrentPart stays 0 and so now means the imported part.
    ASSERT_EQ(model.PartCount(), 3);
    EXPECT_EQ(model.CurrentPart, 0);
    EXPECT_EQ(NameText(model.Header.PartNames[0]), "Body high-2");  // the name is in use
    EXPECT_EQ(NameText(model.Header.PartNames[1]), ":LB wheel");
    EXPECT_EQ(NameText(model.Header.PartNames[2]), "Body high");
    ExpectSameVector(model.Header.PartPositions[0], body.position);
    // Compared as a whole word, so a flag left over from the copied wheel would fail here.
    EXPECT_EQ(model.PartFlags[0], kPartShown | kPartCurrent | kPartNormalsInitialised);
    EXPECT_EQ(model.GroupCount[0], 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(model.SmoothingGroups[0][i].GroupId, body.groups[i].GroupId);
      EXPECT_EQ(model.SmoothingGroups[0][i].AngleLimit, body.groups[i].AngleLimit);
    }
    EXPECT_FLOAT_EQ(model.PartRadius[0], 3.0f);
    ASSERT_EQ(model.Header.PartTriangleCount[0], 3);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const Triangle& t = model.Triangles[i];
      const FaceSpec& f = body.faces[i];
      EXPECT_EQ(t.SmoothingWord, f.smoothing);
      EXPECT_EQ(t.Flags, f.flags);  // the whole word, high bits included, in both formats
      EXPECT_EQ(t.U, f.u);
      EXPECT_EQ(t.V, f.v);
      // Corners are compared by position, not by index, since welding may number the vertices
      // differently from the specification.
      for (int c = 0; c < 3; ++c) {
        ExpectSameVector(CornerPosition(model, 0, i, c), body.vertices[f.corners[c]]);
      }
    }
    const int s = model.Header.PartFirstVertex[0];
    // Only the slots in use are checked. Neither format's result may differ between the damaged
    // and the undamaged shape, and no animation flag may be set.
    for (int i = 0; i < model.Header.PartVertexCount[0]; ++i) {
      ExpectSameVector(model.DamagedVertices[s + i], model.Vertices[s + i], 0.0f);
      EXPECT_EQ(model.VertexAnimFlags[s + i], 0);
    }
    // The parts that were there are untouched.
    for (int p = 0; p < 2; ++p) {
      // The part that was at p now stands at p + 1, behind the imported one.
      const int n = original.Header.PartTriangleCount[p];
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 3; ++c) {
          ExpectSameVector(CornerPosition(model, p + 1, i, c), CornerPosition(original, p, i, c),
                           0.0f);
        }
      }
    }
    ExpectPackedLayout(model);
  }
}

TEST(RoundTrip, SharedCornersAreWelded) {
  // Two coplanar triangles written with a vertex of their own per corner.
  const std::string text =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 4 5 6\n";
  CarModel model = MakeModel({WheelPart()});
  RecordingMessages messages;
  ASSERT_EQ(Import(model, PartFormat::Obj, text, messages), 1);
  // Six vertices are written, but the first and fourth are both (0,0,0) and the third and fifth
  // both (1,1,0), so four remain.
  EXPECT_EQ(model.Header.PartVertexCount[0], 4);
  ExpectPackedLayout(model);
}

TEST(RoundTrip, WithoutANameLineTheNewPartKeepsTheCopiedName) {
  CarModel model = MakeModel({WheelPart(), BodyPart()});
  model.CurrentPart = 1;
  model.CurrentGroup[1] = 2;  // not a row of the imported default table
  RecordingMessages messages;
  ASSERT_EQ(Import(model, PartFormat::Obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", messages), 1);
  EXPECT_EQ(model.CurrentPart, 1);
  // The file names no part, so the name comes from the copied body, which itself has moved on to
  // index 2.
  EXPECT_EQ(NameText(model.Header.PartNames[1]), "Body high");
  EXPECT_EQ(model.GroupCount[1], 1);
  // The file lists no groups, so the table shrinks to one row and the copied selection, row 2,
  // would point past its end.
  EXPECT_EQ(model.CurrentGroup[1], 0);
  EXPECT_EQ(model.SmoothingGroups[1][1].GroupId, 0);  // no rows left over from the copy
  ExpectSameVector(model.Header.PartPositions[1], {0, 0, 0});
}

// Earlier readers stopped at an '@' wherever it stood, so the writers never put one into a
// line: a part name or texture file name with '@' would end the file for them before its
// vertices. Line breaks in them would start lines of their own.
TEST(RoundTrip, AtSignsAndLineBreaksInNamesCannotEndOrSplitTheFile) {
  for (PartFormat format : {PartFormat::Obj, PartFormat::Dxf}) {
    SCOPED_TRACE(format == PartFormat::Obj ? "OBJ" : "DXF");
    PartSpec body = BodyPart();
    body.name = "Body@2";
    CarModel model = MakeModel({WheelPart(), body});
    const std::vector<std::uint8_t> bytes =
        WritePart(model, 1, format, "/cars/red@2x\nf 1 1 1\r00.tga");
    const std::string text = Text(bytes);
    EXPECT_EQ(text.find('@'), std::string::npos);
    if (format == PartFormat::Obj) {
      // The folder is dropped, '@' becomes '_' and each line break a space. Had the line feed
      // survived, "f 1 1 1" would stand on a line of its own and read as a face.
      EXPECT_NE(text.find("\r\nusemtl red_2x f 1 1 1 00.tga\r\n"), std::string::npos);
      EXPECT_EQ(text.find("\nf 1 1 1"), std::string::npos);
    }
    RecordingMessages messages;
    ASSERT_EQ(Import(model, format, bytes, messages), 1);
    EXPECT_TRUE(messages.shown.empty());
    // The replacement is not undone on reading. "Body_2" also differs from the "Body@2" still in
    // the model, so no number is added to it.
    EXPECT_EQ(NameText(model.Header.PartNames[0]), "Body_2");
    EXPECT_EQ(model.Header.PartTriangleCount[0], 3);
  }
}

// OBJ continues a line that ends in a backslash: a name or texture file name ending so would
// swallow the line after it (the material line, or the first vertex).
TEST(RoundTrip, ABackslashAtTheEndOfANameCannotJoinTheNextLine) {
  PartSpec body = BodyPart();
  body.name = "Body\\";
  CarModel model = MakeModel({WheelPart(), body});
  const std::vector<std::uint8_t> bytes = WritePart(model, 1, PartFormat::Obj, "/cars/car00\\");
  const std::string text = Text(bytes);
  // Both trailing backslashes turn into '_', and the search text requires each line to end before
  // the next begins, up to the first vertex.
  EXPECT_NE(text.find("\r\ng Body_\r\nusemtl car00_\r\nv "), std::string::npos);
  RecordingMessages messages;
  ASSERT_EQ(Import(model, PartFormat::Obj, bytes, messages), 1);
  EXPECT_EQ(NameText(model.Header.PartNames[0]), "Body_");
  EXPECT_EQ(model.Header.PartTriangleCount[0], 3);
  // Faces refer to vertices by their order in the file, so a swallowed vertex line would shift the
  // later ones and put corners in the wrong places.
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) {
      ExpectSameVector(CornerPosition(model, 0, i, c), body.vertices[body.faces[i].corners[c]]);
    }
  }
}

TEST(RoundTrip, HostileFilesEitherFitThePartOrChangeNothing) {
  std::string manyVertices;
  // One triangle has just three vertex slots, so the reader cannot give every v line a slot of its
  // own.
  for (int i = 0; i < 5000; ++i) manyVertices += "v " + std::to_string(i) + " 1 2\n";
  manyVertices += "f 4999 1 2500\n# Group = 8\n# Flags = 1\n";
  std::string dxfDrift = "0\n3DFACE\n";
  // The z codes 30, 31 and 32 and the x code 10 come fifty times within a single face, so a reader
  // that merely counted values would run past its corners.
  for (int i = 0; i < 50; ++i) dxfDrift += "30\n1\n31\n2\n32\n3\n10\n4\n";
  dxfDrift += "0\nLINE\n10\n1\n20\n1\n30\n1\n0\n3DFACE\n11\n5\n0\nEOF\n";
  struct Case {
    const char* name;
    PartFormat format;
    std::string text;
    bool imported;
    std::string refusal;
  } cases[] = {
      {"more v lines than slots", PartFormat::Obj, manyVertices, true, ""},
      {"corner counter drift", PartFormat::Dxf, dxfDrift, true, ""},
      {"faces before any vertex", PartFormat::Obj, "f 1 2 3\nf 3 2 1\n", false,
       PartFileLineError(1, kLineNamesMissingVertex)},
      {"no faces", PartFormat::Obj, "v 1 2 3\n", false, kPartFileNoFaces},
      {"no 3DFACE", PartFormat::Dxf, "0\nLINE\n10\n1\n0\nEOF\n", false, kPartFileNoFaces},
      {"binary", PartFormat::Obj, std::string("\x89PNG\r\n\x1a\n\0\0f", 12), false,
       kPartFileNoFaces},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CarModel model = MakeModel({WheelPart(), BodyPart()});
    const CarModel before = MakeModel({WheelPart(), BodyPart()});
    RecordingMessages messages;
    EXPECT_EQ(Import(model, k.format, k.text, messages), k.imported ? 1 : 0);
    if (k.imported) {
      EXPECT_TRUE(messages.shown.empty());
      EXPECT_EQ(model.PartCount(), 3);
      ExpectPackedLayout(model);
    } else {
      // Comparing the whole list demands exactly one message, with nothing before or after it.
      EXPECT_EQ(messages.shown, std::vector<std::string>{"Error: " + k.refusal});
      EXPECT_EQ(model.PartCount(), 2);
      EXPECT_EQ(model.Header.TriangleCount, before.Header.TriangleCount);
      EXPECT_EQ(model.Vertices.size(), before.Vertices.size());
    }
  }
}

TEST(RoundTrip, FullModelRefusesTheImportUnchanged) {
  std::vector<PartSpec> parts(kMaxParts, WheelPart());
  CarModel model = MakeModel(parts);
  RecordingMessages messages;
  // The file is a valid export, so the full model is the only ground for refusing it.
  const std::vector<std::uint8_t> bytes = WritePart(model, 0, PartFormat::Obj);
  EXPECT_EQ(Import(model, PartFormat::Obj, bytes, messages), 0);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Message: Maximal number of parts is 64!"});
  EXPECT_EQ(model.PartCount(), kMaxParts);
  // Each wheel is a single triangle, so the total equals the number of parts.
  EXPECT_EQ(model.Header.TriangleCount, static_cast<std::uint32_t>(kMaxParts));
}

TEST(RoundTrip, ImportIntoAModelWithoutPartsMakesTheFirstPart) {
  CarModel model = MakeModel({});
  RecordingMessages messages;
  // The part comes from a separate model, as the empty target has none to export. It has none to
  // copy either, so the name must come from the file.
  const CarModel source = MakeModel({BodyPart()});
  ASSERT_EQ(Import(model, PartFormat::Dxf, WritePart(source, 0, PartFormat::Dxf), messages), 1);
  EXPECT_EQ(model.PartCount(), 1);
  EXPECT_EQ(NameText(model.Header.PartNames[0]), "Body high");
  ExpectPackedLayout(model);
}

}  // namespace
}  // namespace vornelle
