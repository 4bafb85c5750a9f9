#include <gtest/gtest.h>

#include "editing/editing_state.h"
#include "fixture.h"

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

std::vector<std::string> ReadLines(const std::string& text) {
  LineReader reader(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) lines.emplace_back(line);
  return lines;
}

// [SECTION] Line reader

TEST(LineReader, LineEndsEndMarkAndLastLine) {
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
      {"a\nlast", {"a"}},             // no line end: not read
      {"a\n# mail x@y\nb\n", {"a"}},  // the end mark cuts the file
      {"@a\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.text), c.lines) << c.text;
}

TEST(LineReader, LongLinesAreCutAndTheirRestSkipped) {
  const std::string longLine = "# " + std::string(400, 'x') + "f 1 2 3";
  const std::vector<std::string> lines = ReadLines(longLine + "\nv 1 2 3\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), kPartFileLineLength);
  EXPECT_EQ(lines[1], "v 1 2 3");
  // An end mark in the skipped rest still ends the file.
  EXPECT_EQ(ReadLines(std::string(300, 'x') + "@\nv 1 2 3\n").size(), 0u);
}

// [SECTION] OBJ

const char* kTriangleVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";

TEST(ObjReader, PlainCornersGiveZeroTextureCoordinates) {
  const PartFileContent c = ParseObj(std::string(kTriangleVertices) + "vt 0.5 0.5\nf 1 2 3\n");
  ASSERT_EQ(c.triangles.size(), 1u);
  EXPECT_EQ(c.triangles[0].Corners, (std::array<std::int32_t, 3>{0, 1, 2}));
  EXPECT_EQ(c.triangles[0].U, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(c.triangles[0].V, (std::array<float, 3>{0, 0, 0}));
}

// The corner forms other programs write, with their habits: comments, o/g/s/mtllib lines,
// "vn" before or after "vt", two blanks after "f", CR LF or LF.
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
           "usemtl Paint\ns off\nf 1/1/3 2/2/2 3/3/1\n",
       true},
      {"two blanks",
       "# made elsewhere\ng body\n" + std::string(kTriangleVertices) + vt + vn +
           "f  1/1/1 2/2/1 3/3/1\n",
       true},
      {"quad", std::string(kTriangleVertices) + vt + "f 1/1 2/2 3/3 4/1\n", true},
      {"CR LF",
       "o x\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0.25 0.5\r\nvt 0.75 0.5\r\n"
       "vt 0.25 1\r\nf 1/1 2/2 3/3\r\n",
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const PartFileContent c = ParseObj(k.text);
    ASSERT_EQ(c.triangles.size(), 1u);
    const Triangle& t = c.triangles[0];
    EXPECT_EQ(t.Corners, (std::array<std::int32_t, 3>{0, 1, 2}));
    ExpectSameVector(c.vertices[1], {1, 0, 0});
    ExpectSameVector(c.vertices[2], {0, 1, 0});
    if (k.textured) {
      EXPECT_EQ(t.U, (std::array<float, 3>{0.25f, 0.75f, 0.25f}));
      EXPECT_EQ(t.V, (std::array<float, 3>{0.5f, 0.5f, 1.0f}));
    } else {
      EXPECT_EQ(t.U, (std::array<float, 3>{0, 0, 0}));
    }
  }
}

TEST(ObjReader, TextureLinesDropSignsAndLeadingPoints) {
  const PartFileContent c =
      ParseObj(std::string(kTriangleVertices) + "vt 0.5 -0.25\nvt .5 +1\nf 1/1 2/2 3/1\n");
  EXPECT_EQ(c.triangles[0].U, (std::array<float, 3>{0.5f, 5.0f, 0.5f}));
  EXPECT_EQ(c.triangles[0].V, (std::array<float, 3>{0.25f, 1.0f, 0.25f}));
  // Exponents as other writers print them stay with their number.
  const PartFileContent d =
      ParseObj(std::string(kTriangleVertices) + "vt 3.5e-05 0.5 0\nvt 2E+1 1e\nf 1/1 2/2 3/1\n");
  EXPECT_EQ(d.triangles[0].U, (std::array<float, 3>{3.5e-05f, 20.0f, 3.5e-05f}));
  EXPECT_EQ(d.triangles[0].V, (std::array<float, 3>{0.5f, 1.0f, 0.5f}));
}

TEST(ObjReader, BadIndicesEndTheFaceAndKeepEarlierCorners) {
  struct Case {
    const char* face;
    std::array<std::int32_t, 3> corners;
    std::array<float, 3> u;
  } cases[] = {
      {"f 2/1 3/9 5/1", {1, 2, 0}, {0.5f, 0, 0}},   // vertex 5 not read yet; vt 9 unknown
      {"f 2/1 0/1 3/1", {1, 0, 0}, {0.5f, 0, 0}},   // index 0
      {"f 2/1 -1/1 3/1", {1, 0, 0}, {0.5f, 0, 0}},  // relative indices are not read
      {"f 99999999999999999999999 1 2", {0, 0, 0}, {0, 0, 0}},
      {"f", {0, 0, 0}, {0, 0, 0}},
      {"f 3/-2 2/0 1/", {2, 1, 0}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.face);
    const PartFileContent c =
        ParseObj(std::string(kTriangleVertices) + "vt 0.5 0.5\n" + k.face + " \nf 1 2 3\n");
    ASSERT_EQ(c.triangles.size(), 2u);  // "f" alone is no face line; "f " is
    EXPECT_EQ(c.triangles[0].Corners, k.corners);
    EXPECT_EQ(c.triangles[0].U, k.u);
    EXPECT_EQ(c.triangles[1].Corners, (std::array<std::int32_t, 3>{0, 1, 2}));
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
  // Numbers that are not finite or do not fit a float give 0.
  const PartFileContent d = ParseObj("v inf nan 1e60\nv 1e-3 -2E2 +.5\nv 0 0 0\nf 1 2 3\n");
  ExpectSameVector(d.vertices[0], {0, 0, 0});
  ExpectSameVector(d.vertices[1], {0.001f, -200.0f, 0.5f});
}

TEST(ObjReader, MoreVerticesThanCornersKeepsOnlyTheUsedOnes) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "v " + std::to_string(i) + " 0 0\n";
  text += "f 500 7 999\nf 999 3 7\n";
  const PartFileContent c = ParseObj(text);
  ASSERT_LE(c.vertices.size(), 6u);
  ASSERT_EQ(c.vertices.size(), 4u);
  const float expected[2][3] = {{499, 6, 998}, {998, 2, 6}};
  for (int f = 0; f < 2; ++f) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c.vertices[c.triangles[f].Corners[k]].x, expected[f][k]);
    }
  }
}

TEST(ObjReader, FileWithoutFacesIsRefused) {
  PartFileContent content;
  std::string error;
  const std::string text = "v 1 2 3\nvt 1 1\n# Flags = 3\n";
  EXPECT_FALSE(ParseObjPart(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            content, error));
  EXPECT_EQ(error, kPartFileNoFaces);
}

TEST(ObjReader, LongFaceLinesAreCutSafely) {
  // A polygon of 500 corners on one line of several thousand characters: the first three
  // corners make the triangle.
  std::string text = kTriangleVertices;
  text += "f 1 2 3";
  for (int i = 0; i < 500; ++i) text += " 4";
  text += "\n# " + std::string(300, '#') + "f 1 2 3\n";  // one long comment line
  const PartFileContent c = ParseObj(text);
  ASSERT_EQ(c.triangles.size(), 1u);
  EXPECT_EQ(c.triangles[0].Corners, (std::array<std::int32_t, 3>{0, 1, 2}));
}

// [SECTION] DXF

std::string Face(const std::string& body) { return "  0\n3DFACE\n  8\n0\n" + body; }

TEST(DxfReader, CoordinatesAreTurnedBack) {
  const PartFileContent c = ParseDxf(Face(" 10\n1.0\n 20\n-3.0\n 30\n2.0\n11\n4\n21\n-6\n31\n5\n"
                                          "12\n7\n22\n-9\n32\n8\n13\n0\n23\n0\n33\n0\n") +
                                     "0\nEOF\n");
  ASSERT_EQ(c.triangles.size(), 1u);
  ASSERT_EQ(c.vertices.size(), 3u);
  ExpectSameVector(c.vertices[0], {1, 2, 3});
  ExpectSameVector(c.vertices[1], {4, 5, 6});
  ExpectSameVector(c.vertices[2], {7, 8, 9});
  EXPECT_EQ(c.triangles[0].Corners, (std::array<std::int32_t, 3>{0, 1, 2}));
}

TEST(DxfReader, CoordinatesOutsideFacesAreIgnored) {
  const std::string header =
      "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n-100\n20\n-100\n30\n-100\n9\n$EXTMAX\n10\n100\n"
      "20\n100\n30\n100\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  const std::string line = "0\nLINE\n8\n0\n10\n50\n20\n50\n30\n50\n11\n60\n21\n60\n31\n60\n";
  const std::string face1 =
      Face("10\n1\n20\n0\n30\n0\n11\n0\n21\n0\n31\n1\n12\n0\n22\n-1\n32\n0\n");
  const std::string face2 =
      Face("10\n2\n20\n0\n30\n0\n11\n0\n21\n0\n31\n2\n12\n0\n22\n-2\n32\n0\n");
  const PartFileContent c =
      ParseDxf(header + line + face1 + line + face2 + line + "0\nENDSEC\n0\nEOF\n10\n99\n");
  ASSERT_EQ(c.triangles.size(), 2u);
  ASSERT_EQ(c.vertices.size(), 6u);
  for (int f = 0; f < 2; ++f) {
    const float s = static_cast<float>(f + 1);
    EXPECT_EQ(c.triangles[f].Corners, (std::array<std::int32_t, 3>{3 * f, 3 * f + 1, 3 * f + 2}));
    ExpectSameVector(c.vertices[3 * f], {s, 0, 0});
    ExpectSameVector(c.vertices[3 * f + 1], {0, s, 0});
    ExpectSameVector(c.vertices[3 * f + 2], {0, 0, s});
  }
}

TEST(DxfReader, CommentRecords) {
  const std::string text =
      "999\nPartname = Spoiler\n999\nPosition = 1.5 -2 0.25\n999\nGroups = 2\n"
      "999\nSmoothing = 0 60\n999\nSmoothing = 8 20\n" +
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
  ASSERT_EQ(c.triangles.size(), 2u);  // " 3DFACE" does not start in the first column
  const Triangle& t = c.triangles[0];
  EXPECT_EQ(t.SmoothingWord, 12);
  EXPECT_EQ(t.Flags, 0x80000001u);
  // The second UV record had four numbers: V of corners 1 and 2 stay as the first set them.
  EXPECT_EQ(t.U, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(t.V, (std::array<float, 3>{4, 0.5f, 0.6f}));
  EXPECT_EQ(c.triangles[1].U, (std::array<float, 3>{7, 0, 0}));
  EXPECT_EQ(c.triangles[1].SmoothingWord, 0);
}

TEST(DxfReader, FileWithoutFacesIsRefused) {
  PartFileContent content;
  std::string error;
  const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n2\n30\n3\n0\nENDSEC\n";
  EXPECT_FALSE(ParseDxfPart(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            content, error));
  EXPECT_EQ(error, kPartFileNoFaces);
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
        EXPECT_EQ(error, kPartFileNoFaces);
        continue;
      }
      EXPECT_GE(content.triangles.size(), lastCount);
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

}  // namespace
}  // namespace vornelle
