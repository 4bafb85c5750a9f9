#include <gtest/gtest.h>

#include <algorithm>

#include "editing/editing_state.h"
#include "fixture.h"
#include "model/text.h"

namespace vornelle {
namespace {

using namespace vornelle::testing;

PartFileContent ParseObj(const std::string& text, bool expectOk = true) {
  PartFileContent content;
  std::string error;
  const bool ok =
      ParseObjPart(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), content, error);
  EXPECT_EQ(ok, expectOk) << error;
  return content;
}

PartFileContent ParseDxf(const std::string& text, bool expectOk = true) {
  PartFileContent content;
  std::string error;
  const bool ok =
      ParseDxfPart(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), content, error);
  EXPECT_EQ(ok, expectOk) << error;
  return content;
}

std::string ParseObjError(const std::string& text) {
  PartFileContent content;
  std::string error;
  EXPECT_FALSE(ParseObjPart(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            content, error));
  EXPECT_TRUE(content.triangles.empty() && content.vertices.empty());
  return error;
}

std::string ParseDxfError(const std::string& text) {
  PartFileContent content;
  std::string error;
  EXPECT_FALSE(ParseDxfPart(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            content, error));
  EXPECT_TRUE(content.triangles.empty() && content.vertices.empty());
  return error;
}

std::vector<std::string> ReadLines(const std::string& text, bool joins = false,
                                   std::vector<long>* numbers = nullptr) {
  LineReader reader(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (joins) reader.JoinContinuedLines();
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) {
    lines.emplace_back(line);
    if (numbers) numbers->push_back(reader.LineNumber());
  }
  return lines;
}

using Corners = std::array<std::int32_t, 3>;
using Floats = std::array<float, 3>;

// [SECTION] Line reader

TEST(LineReader, LineEndsLastLineAtSignsAndByteOrderMark) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\n\rb\n", {"a", "b"}},          // LF CR is one line end
      {"a\r\n\r\nb\n", {"a", "", "b"}},  // an empty line
      {"a\n\nb\n", {"a", "", "b"}},
      {"a\r\rb\r", {"a", "", "b"}},
      {"a\nlast", {"a", "last"}},                        // no line end: read all the same
      {"a\n# mail x@y\nb\n", {"a", "# mail x@y", "b"}},  // '@' is a character like any
      {"@a\n", {"@a"}},
      {"\xEF\xBB\xBFv 1\n", {"v 1"}},  // the byte-order mark is no part of the line
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.text), c.lines) << c.text;
}

TEST(LineReader, ContinuedLinesAreJoinedAndNumberedByTheirFirstLine) {
  std::vector<long> numbers;
  const std::vector<std::string> lines =
      ReadLines("v 1\nf 1 2 \\\n3 4\\\r\n 5\n# comment \\\nv 2\nf 9\\", true, &numbers);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"v 1", "f 1 2  3 4  5", "# comment \\", "v 2", "f 9 "}));
  EXPECT_EQ(numbers, (std::vector<long>{1, 2, 5, 6, 7}));
  // Without joining (DXF), a backslash is an ordinary last character.
  EXPECT_EQ(ReadLines("1\nC:\\\n2\n"), (std::vector<std::string>{"1", "C:\\", "2"}));
}

TEST(LineReader, LongLinesAreReadWhole) {
  const std::string longLine = "# " + std::string(40000, 'x') + "f 1 2 3";
  const std::vector<std::string> lines = ReadLines(longLine + "\nv 1 2 3\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], "v 1 2 3");
}

// [SECTION] OBJ

const char* kTriangleVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";

// Corners run counter-clockwise in OBJ files and clockwise in the model, so a face
// "f a b c" of another program's file becomes the triangle a, c, b.
TEST(ObjReader, PlainCornersGiveZeroTextureCoordinatesAndAreTurnedRound) {
  const PartFileContent c = ParseObj(std::string(kTriangleVertices) + "vt 0.5 0.5\nf 1 2 3\n");
  ASSERT_EQ(c.triangles.size(), 1u);
  EXPECT_EQ(c.triangles[0].Corners, (Corners{0, 2, 1}));
  EXPECT_EQ(c.triangles[0].U, (Floats{0, 0, 0}));
  EXPECT_EQ(c.triangles[0].V, (Floats{0, 0, 0}));
  EXPECT_EQ(c.split_polygons, 0);
}

// The corner forms other programs write, with their habits: comments, o/g/s/mtllib lines,
// "vn" before or after "vt", two blanks after "f", tabs, leading blanks, CR LF or LF.
TEST(ObjReader, CornerFormsOfOtherWriters) {
  const std::string vt = "vt 0.25 0.5\nvt 0.75 0.5\nvt 0.25 1\n";
  const std::string vn = "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\n";
  struct Case {
    const char* name;
    std::string text;
    bool textured;
  } cases[] = {
      {"v/vt", std::string(kTriangleVertices) + vt + "f 1/1 2/2 3/3\n", true},
      {"v//vn", std::string(kTriangleVertices) + vn + "f 1//3 2//2 3//1\n", false},
      {"v/vt/vn", std::string(kTriangleVertices) + vt + vn + "s 1\nf 1/1/3 2/2/2 3/3/1\n", true},
      {"vn before vt",
       "mtllib car.mtl\no Body\n" + std::string(kTriangleVertices) + vn + vt +
           "usemtl Paint\ns off\nl 1 2\np 3\nf 1/1/3 2/2/2 3/3/1\n",
       true},
      {"two blanks",
       "# made elsewhere\ng body\n" + std::string(kTriangleVertices) + vt + vn +
           "f  1/1/1 2/2/1 3/3/1\n",
       true},
      {"tabs and leading blanks",
       "  v\t0 0 0\n\tv 1\t0  0\n v 0 1 0\n" + vt + "  f\t1/1\t2/2  3/3 \t\n", true},
      {"relative indices", std::string(kTriangleVertices) + vt + "f -4/-3 -3/-2 -2/-1\n", true},
      {"CR LF",
       "o x\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0.25 0.5\r\nvt 0.75 0.5\r\n"
       "vt 0.25 1\r\nf 1/1 2/2 3/3\r\n",
       true},
      {"byte-order mark", "\xEF\xBB\xBFv 0 0 0\nv 1 0 0\nv 0 1 0\n" + vt + "f 1/1 2/2 3/3\n", true},
      {"no last line end", "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + vt + "f 1/1 2/2 3/3", true},
      {"continued face", "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + vt + "f 1/1 \\\n 2/2\\\n3/3\n", true},
      {"at signs",
       "# made by someone@somewhere\nv 0 0 0\nv 1 0 0\nv 0 1 0\no a@b\n" + vt + "f 1/1 2/2 3/3\n",
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const PartFileContent c = ParseObj(k.text);
    ASSERT_EQ(c.triangles.size(), 1u);
    const Triangle& t = c.triangles[0];
    EXPECT_EQ(t.Corners, (Corners{0, 2, 1}));
    ExpectSameVector(c.vertices[0], {0, 0, 0});
    ExpectSameVector(c.vertices[1], {1, 0, 0});
    ExpectSameVector(c.vertices[2], {0, 1, 0});
    if (k.textured) {
      EXPECT_EQ(t.U, (Floats{0.25f, 0.25f, 0.75f}));
      EXPECT_EQ(t.V, (Floats{0.5f, 1.0f, 0.5f}));
    } else {
      EXPECT_EQ(t.U, (Floats{0, 0, 0}));
    }
  }
}

// A polygon of n corners is a fan of n - 2 triangles around its first corner, each turned
// round; texture coordinates go with their corners.
TEST(ObjReader, PolygonsBecomeFansOfTriangles) {
  const std::string vertices = "v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 1 0\n";
  const std::string vt = "vt 0 0\nvt 0.1 0\nvt 0.2 0\nvt 0.3 0\nvt 0.4 0\n";
  const PartFileContent quad = ParseObj(vertices + vt + "# Group = 9\nf 1/1 2/2 3/3 4/4\n");
  ASSERT_EQ(quad.triangles.size(), 2u);
  EXPECT_EQ(quad.triangles[0].Corners, (Corners{0, 2, 1}));
  EXPECT_EQ(quad.triangles[1].Corners, (Corners{0, 3, 2}));
  EXPECT_EQ(quad.triangles[1].U, (Floats{0.0f, 0.3f, 0.2f}));
  EXPECT_EQ(quad.triangles[1].SmoothingWord, 9);  // the polygon's group for all its triangles
  EXPECT_EQ(quad.split_polygons, 1);

  const PartFileContent mixed = ParseObj(vertices + "f 1 2 3 4 5\nf 1 2 3\nf 5 4 3 2\n");
  ASSERT_EQ(mixed.triangles.size(), 6u);
  const Corners expected[6] = {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 2, 1}, {4, 2, 3}, {4, 1, 2}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mixed.triangles[i].Corners, expected[i]) << i;
  EXPECT_EQ(mixed.split_polygons, 2);
}

TEST(ObjReader, LongPolygonLinesKeepEveryCorner) {
  // A disc of 500 corners on one line of several thousand characters.
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += "v " + std::to_string(i) + " 0 " + std::to_string(i * i) + "\n";
  text += "f";
  for (int i = 1; i <= 500; ++i) text += " " + std::to_string(i);
  text += "\n# " + std::string(300, '#') + "f 1 2 3\n";  // one long comment line
  const PartFileContent c = ParseObj(text);
  ASSERT_EQ(c.triangles.size(), 498u);
  EXPECT_EQ(c.triangles[497].Corners, (Corners{0, 499, 498}));
}

TEST(ObjReader, OurOwnFilesKeepTheirCornerOrder) {
  const std::string face =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6\n"
      "f 1/1 2/2 3/3\n";
  struct Case {
    const char* name;
    std::string text;
    Corners corners;
    Floats u;
  } cases[] = {
      // Written before faces went out counter-clockwise: read as stored.
      {"our header", std::string(kObjHeader) + "\r\n" + face, {0, 1, 2}, {0.1f, 0.3f, 0.5f}},
      {"our header and the winding line",
       std::string(kObjHeader) + "\r\n" + kObjWindingLine + "\r\n" + face,
       {0, 2, 1},
       {0.1f, 0.5f, 0.3f}},
      {"another program's", "# Wavefront OBJ file\n" + face, {0, 2, 1}, {0.1f, 0.5f, 0.3f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const PartFileContent c = ParseObj(k.text);
    ASSERT_EQ(c.triangles.size(), 1u);
    EXPECT_EQ(c.triangles[0].Corners, k.corners);
    EXPECT_EQ(c.triangles[0].U, k.u);
  }
}

TEST(ObjReader, TextureLinesDropSignsAndLeadingPoints) {
  const PartFileContent c = ParseObj(std::string(kObjHeader) + "\n" + kTriangleVertices +
                                     "vt 0.5 -0.25\nvt .5 +1\nf 1/1 2/2 3/1\n");
  EXPECT_EQ(c.triangles[0].U, (Floats{0.5f, 5.0f, 0.5f}));
  EXPECT_EQ(c.triangles[0].V, (Floats{0.25f, 1.0f, 0.25f}));
  // Exponents as other writers print them stay with their number.
  const PartFileContent d = ParseObj(std::string(kObjHeader) + "\n" + kTriangleVertices +
                                     "vt 3.5e-05 0.5 0\nvt 2E+1 1e\nf 1/1 2/2 3/1\n");
  EXPECT_EQ(d.triangles[0].U, (Floats{3.5e-05f, 20.0f, 3.5e-05f}));
  EXPECT_EQ(d.triangles[0].V, (Floats{0.5f, 1.0f, 0.5f}));
}

// A face that names what is not there refuses the whole file, naming the line.
TEST(ObjReader, FacesNamingMissingVerticesOrTexturePairsRefuseTheFile) {
  struct Case {
    const char* face;
    const char* what;
  } cases[] = {
      {"f 2/1 3/1 5/1", kLineNamesMissingVertex},  // vertex 5 not read yet
      {"f 2/1 0/1 3/1", kLineNamesMissingVertex},  // index 0
      {"f 2 3 -5", kLineNamesMissingVertex},       // back past the first vertex
      {"f 99999999999999999999999 1 2", kLineNamesMissingVertex},
      {"f x 1 2", kLineNamesMissingVertex},
      {"f 1.5 1 2", kLineNamesMissingVertex},
      {"f /1 1 2", kLineNamesMissingVertex},
      {"f 1/2 2/1 3/1", kLineNamesMissingTexture},  // one "vt" line so far
      {"f 1/0 2/1 3/1", kLineNamesMissingTexture},
      {"f 1/-2 2/1 3/1", kLineNamesMissingTexture},
      {"f", kLineFaceTooSmall},
      {"f 1 2", kLineFaceTooSmall},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    EXPECT_EQ(ParseObjError(std::string(kTriangleVertices) + "vt 0.5 0.5\nf 1 2 3\n" + k.face +
                            "\nf 1 2 3\n"),
              PartFileLineError(7, k.what));
  }
  // A file whose only line is a face.
  EXPECT_EQ(ParseObjError("f 1 2 3"),
            "Line 1 of the part file names a vertex that does not exist!");
  // Line numbers count the lines of the file, continued ones included.
  EXPECT_EQ(ParseObjError("v 0 0 0\nv 1 0 0\\\n\nv 0 1 0\n\nf 1 2 \\\n 3 4\n"),
            PartFileLineError(6, kLineNamesMissingVertex));
}

// A vertex coordinate that is not a finite number refuses the file, naming the line.
TEST(ObjReader, CoordinatesThatAreNoFiniteNumbersRefuseTheFile) {
  for (const char* vertex : {"v nan 0 0", "v 0 inf 0", "v 0 0 -inf", "v 1e39 0 0", "v 0 -1e400 0",
                             "v 1.5x 0 0", "v 0 0 NaN", "v 1 2 -"}) {
    SCOPED_TRACE(vertex);
    EXPECT_EQ(ParseObjError(std::string("v 0 0 0\nv 1 0 0\n") + vertex + "\nf 1 2 3\n"),
              PartFileLineError(3, kLineNotANumber));
  }
}

TEST(ObjReader, GroupAndFlagLinesBelongToTheNextFaceAndAfterTheLastAreDropped) {
  const PartFileContent c = ParseObj(std::string(kTriangleVertices) +
                                     "# Group = 24\n# Flags = -2147483644\nf 1 2 3\n"
                                     "f 2 3 4\n# Group = 8\n# Flags = 7\n");
  ASSERT_EQ(c.triangles.size(), 2u);
  EXPECT_EQ(c.triangles[0].SmoothingWord, 24);
  EXPECT_EQ(c.triangles[0].Flags, 0x80000004u);
  EXPECT_EQ(c.triangles[1].SmoothingWord, 0);
  EXPECT_EQ(c.triangles[1].Flags, 0u);
}

TEST(ObjReader, SmoothingTableIsClippedToItsSixtyFourRows) {
  std::string text = "# Groups = 1000\n";
  for (int i = 0; i < 100; ++i) text += "# Smoothing = " + std::to_string(8 * i) + " 45\n";
  text += "# Smoothing = 8\n";  // a 101st row: dropped
  text += kTriangleVertices;
  text += "f 1 2 3\n";
  const PartFileContent c = ParseObj(text);
  EXPECT_EQ(c.group_count, 64);
  EXPECT_EQ(c.groups[63].GroupId, 8 * 63);
  EXPECT_EQ(c.groups[63].AngleLimit, 45);
  // Without a number after the space the angle is 60; a second table starts again at row 0.
  const PartFileContent d =
      ParseObj(std::string("# Groups = 0\n# Smoothing = 16\n# Groups = 2\n# Smoothing = 0 10\n"
                           "# Smoothing = 24\n") +
               kTriangleVertices + "f 1 2 3\n");
  EXPECT_EQ(d.group_count, 2);
  EXPECT_EQ(d.groups[0].GroupId, 0);
  EXPECT_EQ(d.groups[0].AngleLimit, 10);
  EXPECT_EQ(d.groups[1].GroupId, 24);
  EXPECT_EQ(d.groups[1].AngleLimit, 60);
}

TEST(ObjReader, NamePositionAndShortNumberLines) {
  const PartFileContent c = ParseObj("# Partname = " + std::string(100, 'n') +
                                     "\n# Position = x -1.5 2\nv 1\nv 2 3\nv 4 5 6 7\nf 1 2 3\n");
  EXPECT_TRUE(c.has_name);
  EXPECT_EQ(c.name, std::string(63, 'n'));
  ExpectSameVector(c.position, {-1.5f, 2.0f, 0.0f});
  ExpectSameVector(c.vertices[0], {1, 0, 0});
  ExpectSameVector(c.vertices[1], {2, 3, 0});
  ExpectSameVector(c.vertices[2], {4, 5, 6});
  const PartFileContent d = ParseObj("v 1e-3 -2E2 +.5\nv 0 0 0\nv 1 1 1\nf 1 2 3\n");
  ExpectSameVector(d.vertices[0], {0.001f, -200.0f, 0.5f});
}

// A file of another program names its part with "o" (first), else "g"; our "# Partname"
// comes before both; the name is cut to the field.
TEST(ObjReader, PartNameFromPartnameThenObjectThenGroup) {
  const std::string face = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  struct Case {
    std::string text;
    bool named;
    std::string name;
  } cases[] = {
      {face, false, ""},
      {"o Spoiler\ng Ignored\n" + face, true, "Spoiler"},
      {"g First\no Wing\no Second\n" + face, true, "Wing"},
      {"g Group1\ng Group2\n" + face, true, "Group1"},
      {"o   Padded name  \n" + face, true, "Padded name"},
      {"o\ng Fallback\n" + face, true, "Fallback"},
      {"# Partname = :HB\no Other\n" + face, true, ":HB"},
      {"o " + std::string(80, 'x') + "\n" + face, true, std::string(63, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const PartFileContent content = ParseObj(c.text);
    EXPECT_EQ(content.has_name, c.named);
    EXPECT_EQ(content.name, c.name);
  }
}

// A name another part has gets the first free suffix, cut to fit; the part being replaced
// does not count.
TEST(PartNames, ANameInUseGetsAFreeSuffix) {
  CarModel model = MakeModel({WheelPart(), BodyPart(), WheelPart()});
  std::snprintf(model.Header.PartNames[1].data(), kNameLength, "Body high-2");
  std::snprintf(model.Header.PartNames[2].data(), kNameLength, "%s", std::string(63, 'y').c_str());
  const std::string wheel = NameText(model.Header.PartNames[0]);
  EXPECT_EQ(FreePartName(model, "New", 3), "New");
  EXPECT_EQ(FreePartName(model, wheel, 3), wheel + "-2");
  EXPECT_EQ(FreePartName(model, wheel, 3, 0), wheel);  // part 0 is the one replaced
  EXPECT_EQ(FreePartName(model, "Body high-2", 3), "Body high-2-2");
  EXPECT_EQ(FreePartName(model, std::string(63, 'y'), 3), std::string(61, 'y') + "-2");
  EXPECT_EQ(FreePartName(model, std::string(70, 'z'), 3), std::string(63, 'z'));
}

// --replace: the new part takes the old one's place, position and Shown bit; the number of
// parts stays; the name comes from the file, else stays.
TEST(PartNames, ReplaceKeepsThePlaceAndThePosition) {
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    CarModel model = MakeModel({WheelPart(), BodyPart(), WheelPart()});
    model.PartFlags[1] &= ~kPartShown;
    const Vector3 at = model.Header.PartPositions[1];
    const std::string body = NameText(model.Header.PartNames[1]);
    const PartFileContent content = ParseObj(std::string(named ? "o Wing\n" : "") +
                                             "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3 4\n");
    Light light;
    RecordingMessages messages;
    ImportSummary summary;
    ASSERT_EQ(ReplaceImportedPart(model, light, messages, 0.001f, 1, content, &summary), 1);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(model.PartCount(), 3);
    EXPECT_EQ(model.CurrentPart, 1);
    EXPECT_EQ(NameText(model.Header.PartNames[1]), named ? "Wing" : body);
    EXPECT_EQ(summary.name, named ? "Wing" : body);
    ExpectSameVector(model.Header.PartPositions[1], at);
    EXPECT_EQ(model.Header.PartTriangleCount[1], 2);
    EXPECT_EQ(model.PartFlags[1] & kPartShown, 0u);
    EXPECT_EQ(NameText(model.Header.PartNames[0]), NameText(model.Header.PartNames[2]));
    EXPECT_EQ(model.Header.TriangleCount,
              static_cast<std::uint32_t>(model.Header.PartTriangleCount[0] +
                                         model.Header.PartTriangleCount[1] +
                                         model.Header.PartTriangleCount[2]));
  }
}

TEST(ObjReader, MoreVerticesThanCornersKeepsOnlyTheUsedOnes) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "v " + std::to_string(i) + " 0 0\n";
  text += "f 500 7 999\nf 999 3 7\n";
  const PartFileContent c = ParseObj(text);
  ASSERT_EQ(c.vertices.size(), 4u);
  const float expected[2][3] = {{499, 998, 6}, {998, 6, 2}};
  for (int f = 0; f < 2; ++f) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c.vertices[c.triangles[f].Corners[k]].x, expected[f][k]);
    }
  }
}

TEST(ObjReader, FileWithoutFacesIsRefused) {
  EXPECT_EQ(ParseObjError("v 1 2 3\nvt 1 1\n# Flags = 3\n"), kPartFileNoFaces);
}

// [SECTION] DXF

std::string Face(const std::string& body) { return "  0\n3DFACE\n  8\n0\n" + body; }

// Three corners of a face; the fourth repeats the third, as other programs write triangles.
std::string Corners3(const Vector3& a, const Vector3& b, const Vector3& c) {
  auto point = [](int digit, const Vector3& v) {
    const std::string d = std::to_string(digit);
    return "1" + d + "\n" + std::to_string(v.x) + "\n2" + d + "\n" + std::to_string(v.y) + "\n3" +
           d + "\n" + std::to_string(v.z) + "\n";
  };
  return point(0, a) + point(1, b) + point(2, c) + point(3, c);
}

TEST(DxfReader, CoordinatesAreTurnedBackAndFacesRound) {
  const PartFileContent c = ParseDxf(Face(" 10\n1.0\n 20\n-3.0\n 30\n2.0\n11\n4\n21\n-6\n31\n5\n"
                                          "12\n7\n22\n-9\n32\n8\n13\n7\n23\n-9\n33\n8\n") +
                                     "0\nEOF\n");
  ASSERT_EQ(c.triangles.size(), 1u);
  ASSERT_EQ(c.vertices.size(), 3u);
  ExpectSameVector(c.vertices[0], {1, 2, 3});
  ExpectSameVector(c.vertices[1], {4, 5, 6});
  ExpectSameVector(c.vertices[2], {7, 8, 9});
  EXPECT_EQ(c.triangles[0].Corners, (Corners{0, 2, 1}));
}

TEST(DxfReader, FourDistinctCornersMakeTwoTriangles) {
  const std::string quad = Face(
      "10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n1\n22\n1\n32\n0\n"
      "13\n0\n23\n1\n33\n0\n");
  const PartFileContent c =
      ParseDxf(quad + Face(Corners3({0, 0, 1}, {1, 0, 1}, {1, 1, 1})) + "0\nEOF\n");
  ASSERT_EQ(c.triangles.size(), 3u);
  EXPECT_EQ(c.split_polygons, 1);
  // Fan 0 1 2 and 0 2 3, each turned round; DXF (x, y, z) is the model's (x, z, -y).
  const Vector3 expected[3][3] = {{{0, 0, 0}, {1, 0, -1}, {1, 0, 0}},
                                  {{0, 0, 0}, {0, 0, -1}, {1, 0, -1}},
                                  {{0, 1, 0}, {1, 1, -1}, {1, 1, 0}}};
  for (int f = 0; f < 3; ++f)
    for (int k = 0; k < 3; ++k)
      ExpectSameVector(c.vertices[c.triangles[f].Corners[k]], expected[f][k]);
}

TEST(DxfReader, PolyfaceMeshesGiveTheirFaces) {
  // A unit square of two quads as an R12 polyface mesh: six positions, one quad face with a
  // hidden edge (negative index), one triangle face, one face naming corner 4 twice.
  std::string mesh =
      "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n"
      "70\n64\n71\n6\n72\n3\n";
  const float xy[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  for (const auto& p : xy) {
    mesh += "0\nVERTEX\n8\n0\n10\n" + std::to_string(p[0]) + "\n20\n" + std::to_string(p[1]) +
            "\n30\n0.5\n70\n192\n";
  }
  mesh += "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n1\n72\n2\n73\n-5\n74\n4\n";
  mesh += "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n2\n72\n3\n73\n6\n";
  mesh += "0\nVERTEX\n8\n0\n70\n128\n71\n2\n72\n6\n73\n5\n74\n5\n";
  mesh += "0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n";
  const PartFileContent c = ParseDxf(mesh);
  ASSERT_EQ(c.triangles.size(), 4u);
  EXPECT_EQ(c.split_polygons, 1);
  const int faces[4][3] = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5}};
  for (int f = 0; f < 4; ++f) {
    for (int k = 0; k < 3; ++k) {
      const auto& p = xy[faces[f][k == 0 ? 0 : 3 - k] - 1];  // turned round: corners 0, 2, 1
      ExpectSameVector(c.vertices[c.triangles[f].Corners[k]], {p[0], 0.5f, -p[1]});
    }
  }
  // A face naming a position the mesh does not have refuses the file at that VERTEX record.
  std::string bad = mesh;
  bad.replace(bad.find("73\n6\n"), 5, "73\n7\n");
  // The line of that record's "VERTEX" value.
  const std::size_t record = mesh.find("0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n128\n71\n2\n");
  const long line = 2 + std::count(mesh.begin(), mesh.begin() + record, '\n');
  EXPECT_EQ(ParseDxfError(bad), PartFileLineError(line, kLineNamesMissingVertex));
}

TEST(DxfReader, OnlyTheModelsEntitiesAreRead) {
  const std::string header =
      "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n-100\n20\n-100\n30\n-100\n9\n$EXTMAX\n10\n100\n"
      "20\n100\n30\n100\n0\nENDSEC\n";
  // A block definition's faces are drawn only where the block is inserted.
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nbolt\n" +
                             Face(Corners3({5, 5, 5}, {6, 5, 5}, {5, 6, 5})) +
                             "0\nENDBLK\n0\nENDSEC\n";
  const std::string line = "0\nLINE\n8\n0\n10\n50\n20\n50\n30\n50\n11\n60\n21\n60\n31\n60\n";
  const std::string face1 =
      Face("10\n1\n20\n0\n30\n0\n11\n0\n21\n0\n31\n1\n12\n0\n22\n-1\n32\n0\n");
  const std::string face2 =
      Face("10\n2\n20\n0\n30\n0\n11\n0\n21\n0\n31\n2\n12\n0\n22\n-2\n32\n0\n");
  const PartFileContent c = ParseDxf(header + blocks + "0\nSECTION\n2\nENTITIES\n" + line + face1 +
                                     line + face2 + line + "0\nENDSEC\n0\nEOF\n10\n99\n");
  ASSERT_EQ(c.triangles.size(), 2u);
  ASSERT_EQ(c.vertices.size(), 6u);
  for (int f = 0; f < 2; ++f) {
    const float s = static_cast<float>(f + 1);
    EXPECT_EQ(c.triangles[f].Corners, (Corners{3 * f, 3 * f + 2, 3 * f + 1}));
    ExpectSameVector(c.vertices[3 * f], {s, 0, 0});
    ExpectSameVector(c.vertices[3 * f + 1], {0, s, 0});
    ExpectSameVector(c.vertices[3 * f + 2], {0, 0, s});
  }
}

TEST(DxfReader, AtSignsAreOrdinaryCharacters) {
  // The header comment of an R12 file from a Python writer, and a layer named with '@'.
  const std::string text =
      "999\nezdxf 0.18.1 @ 2026-12-18T23:00:00\n0\nSECTION\n2\nENTITIES\n"
      "0\n3DFACE\n8\nbody@2\n" +
      Corners3({0, 0, 0}, {1, 0, 0}, {0, 1, 0}) + "0\n3DFACE\n8\n@\n" +
      Corners3({0, 0, 0}, {0, 1, 0}, {0, 0, 1}) + "0\nENDSEC\n0\nEOF\n";
  const PartFileContent c = ParseDxf(text);
  ASSERT_EQ(c.triangles.size(), 2u);
  ExpectSameVector(c.vertices[c.triangles[0].Corners[1]], {0, 0, -1});
  ExpectSameVector(c.vertices[c.triangles[1].Corners[0]], {0, 0, 0});
  ExpectSameVector(c.vertices[c.triangles[1].Corners[2]], {0, 0, -1});
}

TEST(DxfReader, BadNumbersAndBinaryFilesAreRefused) {
  for (const char* value : {"nan", "inf", "-1e39", "1.0.0", "", "x"}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ParseDxfError("0\n3DFACE\n10\n0\n20\n" + std::string(value) + "\n30\n0\n"),
              PartFileLineError(6, kLineNotANumber));
  }
  EXPECT_EQ(ParseDxfError(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x00\x00"),
            kPartFileBinaryDxf);
}

TEST(DxfReader, CommentRecords) {
  const std::string text =
      "999\nPartname = Spoiler\n999\nPosition = 1.5 -2 0.25\n999\nGroups = 2\n"
      "999\nSmoothing = 0 60\n999\nSmoothing = 8 20\n" +
      std::string("999\n") + kDxfHeader + "\n" +
      Face(
          "999\nGroup = 12\n999\nFlags = -2147483647\n999\nUV = 0.1 0.2 0.3 0.4 0.5 0.6\n"
          "999\nUV = 1 2 3 4\n") +
      Face("999\nsome other remark\n999\nUV = 7\n") + "0\n 3DFACE\n" + "0\nEOF\n";
  const PartFileContent c = ParseDxf(text);
  EXPECT_EQ(c.name, "Spoiler");
  ExpectSameVector(c.position, {1.5f, -2.0f, 0.25f});
  EXPECT_EQ(c.group_count, 2);
  EXPECT_EQ(c.groups[1].GroupId, 8);
  EXPECT_EQ(c.groups[1].AngleLimit, 20);
  // " 3DFACE" is a face as "3DFACE" is: writers that align their values put blanks first.
  ASSERT_EQ(c.triangles.size(), 3u);
  const Triangle& t = c.triangles[0];
  EXPECT_EQ(t.SmoothingWord, 12);
  EXPECT_EQ(t.Flags, 0x80000001u);
  // The second UV record had four numbers: V of corners 1 and 2 stay as the first set them.
  // The file has our header without the winding record: corners as stored.
  EXPECT_EQ(t.U, (Floats{1, 2, 3}));
  EXPECT_EQ(t.V, (Floats{4, 0.5f, 0.6f}));
  EXPECT_EQ(t.Corners, (Corners{0, 1, 2}));
  EXPECT_EQ(c.triangles[1].U, (Floats{7, 0, 0}));
  EXPECT_EQ(c.triangles[1].SmoothingWord, 0);
}

TEST(DxfReader, FileWithoutFacesIsRefused) {
  EXPECT_EQ(ParseDxfError("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n2\n30\n3\n0\nENDSEC\n"),
            kPartFileNoFaces);
}

TEST(Readers, MoreFacesThanAPartTakesAreRefused) {
  std::string obj = "v 0 0 0\n", dxf;
  for (int i = 0; i <= kMaxImportedTriangles; ++i) {
    obj += "f 1 1 1\n";
    dxf += "0\n3DFACE\n";
  }
  PartFileContent content;
  std::string error;
  EXPECT_FALSE(
      ParseObjPart(reinterpret_cast<const std::uint8_t*>(obj.data()), obj.size(), content, error));
  EXPECT_EQ(error, kPartFileTooManyFaces);
  EXPECT_TRUE(content.triangles.empty());
  EXPECT_FALSE(
      ParseDxfPart(reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size(), content, error));
  EXPECT_EQ(error, kPartFileTooManyFaces);
  // One face fewer is a part.
  obj.resize(obj.size() - 8);
  EXPECT_TRUE(
      ParseObjPart(reinterpret_cast<const std::uint8_t*>(obj.data()), obj.size(), content, error));
  EXPECT_EQ(content.triangles.size(), static_cast<std::size_t>(kMaxImportedTriangles));
}

// [SECTION] Every prefix of a good file

TEST(Readers, EveryPrefixOfAGoodFileParsesIntoAHoldablePart) {
  const CarModel model = MakeModel({BodyPart()});
  for (PartFormat format : {PartFormat::Obj, PartFormat::Dxf}) {
    const std::vector<std::uint8_t> bytes = WritePart(model, 0, format);
    std::size_t lastCount = 0;
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
      // A copy of exactly n bytes, so reading past them is caught by the sanitizers.
      std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + n);
      PartFileContent content;
      std::string error;
      const bool ok = format == PartFormat::Obj
                          ? ParseObjPart(prefix.data(), prefix.size(), content, error)
                          : ParseDxfPart(prefix.data(), prefix.size(), content, error);
      if (!ok) {
        // A file cut in its last line may end in a face of fewer corners or half a number.
        if (error != kPartFileNoFaces) {
          const long last = static_cast<long>(std::count(prefix.begin(), prefix.end(), '\n')) + 1;
          EXPECT_TRUE(error == PartFileLineError(last, kLineFaceTooSmall) ||
                      error == PartFileLineError(last, kLineNotANumber))
              << error;
        }
        continue;
      }
      // A DXF cut within a face's fourth corner may hold a quad there for the moment.
      if (format == PartFormat::Obj) {
        EXPECT_GE(content.triangles.size(), lastCount);
      }
      EXPECT_LE(content.triangles.size(), 4u);
      lastCount = content.triangles.size();
      EXPECT_LE(content.vertices.size(), 3 * content.triangles.size());
      for (const Triangle& t : content.triangles) {
        for (std::int32_t corner : t.Corners) {
          EXPECT_GE(corner, 0);
          EXPECT_LT(static_cast<std::size_t>(corner),
                    std::max<std::size_t>(content.vertices.size(), 1));
        }
      }
    }
    EXPECT_EQ(lastCount, 3u);
  }
}

// UTF-16 text (as some editors save by default), in both byte orders, with and without a
// byte order mark.
std::string Utf16(const std::string& text, bool bigEndian, bool mark) {
  std::string out;
  if (mark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : text) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

TEST(PartFileMessages, SayWhatIsNotReadAndWhatToDo) {
  const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const std::string face =
      "0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n"
      "13\n0\n23\n1\n33\n0\n";
  const std::string dxf = "0\nSECTION\n2\nENTITIES\n" + face + "0\nENDSEC\n0\nEOF\n";
  for (const bool big : {false, true})
    for (const bool mark : {false, true}) {
      EXPECT_EQ(ParseObjError(Utf16(obj, big, mark)), "UTF-16 text: save the part file as UTF-8");
      EXPECT_EQ(ParseDxfError(Utf16(dxf, big, mark)), "UTF-16 text: save the part file as UTF-8");
    }
  const std::string mesh = "0\nSECTION\n2\nENTITIES\n0\nMESH\n8\n0\n92\n3\n10\n0\n20\n0\n30\n0\n"
                           "0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(ParseDxfError(mesh), "DXF MESH entities are not read; export 3DFACE or POLYFACE");
  // A polygon mesh is a POLYLINE of flag 16, its VERTEX records plain points.
  const std::string polymesh =
      "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n70\n16\n71\n2\n72\n2\n"
      "0\nVERTEX\n8\n0\n10\n0\n20\n0\n30\n0\n70\n64\n0\nVERTEX\n8\n0\n10\n1\n20\n0\n30\n0\n70\n64\n"
      "0\nVERTEX\n8\n0\n10\n0\n20\n1\n30\n0\n70\n64\n0\nVERTEX\n8\n0\n10\n1\n20\n1\n30\n0\n70\n64\n"
      "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
  EXPECT_EQ(ParseDxfError(polymesh), "DXF MESH entities are not read; export 3DFACE or POLYFACE");
  const std::string insert =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n" + face + "0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
  EXPECT_NE(ParseDxfError(insert).find("DXF INSERT entities (block references) are not read"),
            std::string::npos);

  // Values aligned with blanks before them read as the plain ones.
  std::string aligned;
  bool code = true;
  for (std::size_t at = 0, end; at < dxf.size(); at = end + 1, code = !code) {
    end = dxf.find('\n', at);
    const std::string line = dxf.substr(at, end - at);
    aligned += (code ? std::string(3 - std::min<std::size_t>(3, line.size()), ' ') : "  ") + line + "\n";
  }
  const PartFileContent plain = ParseDxf(dxf), spaced = ParseDxf(aligned);
  ASSERT_EQ(spaced.triangles.size(), 1u);
  EXPECT_EQ(spaced.vertices.size(), plain.vertices.size());
  for (std::size_t i = 0; i < plain.vertices.size(); ++i) {
    EXPECT_EQ(spaced.vertices[i].x, plain.vertices[i].x);
    EXPECT_EQ(spaced.vertices[i].y, plain.vertices[i].y);
    EXPECT_EQ(spaced.vertices[i].z, plain.vertices[i].z);
  }
}

}  // namespace
}  // namespace vornelle
