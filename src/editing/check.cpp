// The game check and its fixes.
//
// [SECTION] Helpers
// [SECTION] Rules of the model
// [SECTION] Rules of the texture
// [SECTION] Reports
// [SECTION] Fixes
#include "editing/check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "editing/parts.h"
#include "model/text.h"

namespace vornelle {

namespace {

// [SECTION] Helpers --------------------------------------------------------------------------

int PartsLookedAt(const CarModel& model) { return std::min(model.PartCount(), kMaxParts); }

// Limited while still unsigned: a damaged count such as 0xFFFFFFFF gives kMaxDummies and not -1.
// CheckCounts reports the excess, and the other rules stay within the name table.
int DummiesLookedAt(const CarModel& model) {
  return static_cast<int>(std::min<std::uint32_t>(model.Header.DummyCount, kMaxDummies));
}

// Leaves the place (Part, Triangle, Dummy, Texture) at its defaults; a rule that knows the place
// sets it before adding the problem. Text and advice go without a full stop, because ProblemLine
// adds one to each.
CheckProblem Problem(CheckSeverity severity, const char* rule, std::string text,
                     std::string advice) {
  CheckProblem p;
  p.Severity = severity;
  p.Rule = rule;
  p.Text = std::move(text);
  p.Advice = std::move(advice);
  return p;
}

std::string Number(double value) { return GeneralNumberText(value, 4); }

// The triangles and vertex slots of part p lie inside the model's arrays.
bool PartInStorage(const CarModel& model, int p) {
  // Every function that walks a part's triangles or vertices has to pass this test first, as the
  // header's numbers come from the file. `p` itself must already be a valid part index.
  const FceHeader& h = model.Header;
  // Held in 64 bits so that the sums below cannot wrap: a first index and a count of 2,000,000,000
  // each add up to more than a signed 32-bit number holds, and could otherwise pass as a small or
  // negative end.
  const std::int64_t first = h.PartFirstTriangle[p], count = h.PartTriangleCount[p];
  const std::int64_t slot = h.PartFirstVertex[p], vertices = h.PartVertexCount[p];
  return first >= 0 && count >= 0 &&
         first + count <= static_cast<std::int64_t>(model.Triangles.size()) && slot >= 0 &&
         vertices >= 0 && slot + vertices <= static_cast<std::int64_t>(model.Vertices.size());
}

// [SECTION] Rules of the model ---------------------------------------------------------------

void CheckCounts(const CarModel& model, std::vector<CheckProblem>& out) {
  // Reads the raw header counts, not the limited ones the other rules use, since the excess is
  // just what is to be found here. Each count over its limit makes a problem of its own.
  const FceHeader& h = model.Header;
  const struct {
    std::uint32_t count, limit;
    const char* what;
  } counts[] = {{h.PartCount, kMaxParts, "parts"},
                {h.DummyCount, kMaxDummies, "dummies"},
                {h.ColorCount, kMaxColors, "colours"}};
  for (const auto& c : counts)
    if (c.count > c.limit)
      out.push_back(Problem(
          CheckSeverity::Error, "counts",
          "The car has " + std::to_string(c.count) + " " + c.what + "; the game takes at most " +
              std::to_string(c.limit) + " and may crash",
          std::string("Delete ") + c.what + " until " + std::to_string(c.limit) + " are left"));
}

void CheckArts(const CarModel& model, std::vector<CheckProblem>& out) {
  // An NFS3 car keeps its page count in a field of its own layout, which the model does not
  // hold; the FCE3 writer puts 1 there.
  if (model.SourceFormat == FceFormat::Fce3) return;
  // Word10 is the field SetTexturePageCount puts right; test and fix must agree on the value 1.
  if (model.Header.Word10 != 1)
    out.push_back(Problem(CheckSeverity::Error, "arts",
                          "The texture page count is " + std::to_string(model.Header.Word10) +
                              "; the game needs 1 and may crash",
                          "Edit > \"Set texture page count to 1\" (vornelle-cli fix --arts)"));
}

// Returns half the extent on each axis. Parts whose numbers point outside the arrays are skipped,
// and a car without any vertex gives 0 x 0 x 0, which CheckHalfSize then reports.
Vector3 HalfSizeAsSaved(const CarModel& model) {
  // As saving computes it: half the box of every used vertex in car coordinates.
  bool any = false;
  Vector3 low{}, high{};
  for (int p = 0; p < PartsLookedAt(model); ++p) {
    if (!PartInStorage(model, p)) continue;
    const FceHeader& h = model.Header;
    // Vertices are stored relative to their part, so the part's position is added before the boxes
    // of different parts can be compared.
    const Vector3 o = h.PartPositions[p];
    const std::size_t slot = static_cast<std::size_t>(h.PartFirstVertex[p]);
    for (int i = 0; i < h.PartVertexCount[p]; ++i) {
      const Vector3& v = model.Vertices[slot + static_cast<std::size_t>(i)];
      const float x = v.x + o.x, y = v.y + o.y, z = v.z + o.z;
      if (!any) {
        // The box starts at the first vertex and not at the origin. Otherwise a car lying wholly
        // at x from 2 to 4 would get a box from 0 to 4, and a half size of 2 instead of 1.
        low = high = {x, y, z};
        any = true;
      }
      low = {std::min(low.x, x), std::min(low.y, y), std::min(low.z, z)};
      high = {std::max(high.x, x), std::max(high.y, y), std::max(high.z, z)};
    }
  }
  return {static_cast<float>((static_cast<double>(high.x) - low.x) / 2.0),
          static_cast<float>((static_cast<double>(high.y) - low.y) / 2.0),
          static_cast<float>((static_cast<double>(high.z) - low.z) / 2.0)};
}

// With `asSaved` the size is worked out from the parts, which shows what a saved file would hold;
// without it the header's present value is judged.
void CheckHalfSize(const CarModel& model, bool asSaved, std::vector<CheckProblem>& out) {
  const Vector3 s = asSaved ? HalfSizeAsSaved(model) : model.Header.HalfSize;
  // Multiplied as double so that rounding in float does not decide a borderline case. Both sides
  // may pass their own test and the area still fail: 0.2 x 0.4 is 0.08, below 0.1.
  const double area = static_cast<double>(s.x) * s.z;
  // Written so that not-a-number fails every test.
  if (!(s.x >= 0.001f) || !(s.z >= 0.001f) || !(area >= 0.1) || !(s.y >= 0.0f))
    out.push_back(Problem(CheckSeverity::Error, "half-size",
                          "The car's half size is " + Number(s.x) + " x " + Number(s.y) + " x " +
                              Number(s.z) +
                              "; the game needs x and z at least 0.001, x times z at least 0.1 "
                              "and y not below 0, and may crash",
                          "Give the car its full size (a car of a few metres); saving computes "
                          "the half size from the parts"));
}

// An exact comparison that respects case: ":hb" does not play the role of ":HB".
bool NameIs(const CarModel& model, int p, std::string_view name) {
  return NameText(model.Header.PartNames[p]) == name;
}

// Every missing role gives an error of its own, without a part as its place, because there is no
// part to point to.
void CheckRoles(const CarModel& model, std::vector<CheckProblem>& out) {
  static const struct {
    const char* name;
    const char* what;
  } kNeeded[] = {{":HB", "the high-detail body; without it the game drops every high-detail part"},
                 {":HLFW", "the left front wheel"},
                 {":HRFW", "the right front wheel"},
                 {":HLRW", "the left rear wheel"},
                 {":HRRW", "the right rear wheel"}};
  for (const auto& role : kNeeded) {
    bool found = false;
    for (int p = 0; p < PartsLookedAt(model) && !found; ++p) found = NameIs(model, p, role.name);
    if (!found)
      out.push_back(Problem(CheckSeverity::Error, "roles",
                            std::string("No part is named \"") + role.name + "\", " + role.what,
                            std::string("Name the part that plays this role \"") + role.name +
                                "\" (Parts mode, the name box)"));
  }
}

// Tests each part in three steps, and each step makes the next one possible: the ranges lie inside
// the arrays, there are enough vertices for a triangle, and each corner names a vertex of the
// part. The first failure ends the part, so a part appears at most once under this rule.
void CheckPartGeometry(const CarModel& model, std::vector<CheckProblem>& out) {
  const FceHeader& h = model.Header;
  for (int p = 0; p < PartsLookedAt(model); ++p) {
    if (!PartInStorage(model, p)) {
      CheckProblem problem = Problem(CheckSeverity::Error, "part-geometry",
                                     "The part's triangles or vertices lie outside the car's",
                                     "Delete the part and import it again");
      problem.Part = p;
      out.push_back(std::move(problem));
      continue;
    }
    const int triangles = h.PartTriangleCount[p], vertices = h.PartVertexCount[p];
    // A part without triangles passes with any number of vertices; only a part that has something
    // to draw needs three.
    if (triangles > 0 && vertices < 3) {
      CheckProblem problem =
          Problem(CheckSeverity::Error, "part-geometry",
                  "The part has " + std::to_string(triangles) + " triangles but only " +
                      std::to_string(vertices) + " vertices; the game may crash",
                  "Delete the part or import a whole shape for it");
      problem.Part = p;
      out.push_back(std::move(problem));
      continue;
    }
    // The pointer is formed only after the range test above, so it cannot point outside the array.
    const Triangle* t = model.Triangles.data() + h.PartFirstTriangle[p];
    for (int i = 0; i < triangles; ++i) {
      const auto& c = t[i].Corners;
      // Corners count from the part's own first vertex, not from the start of the model's array.
      // In a part of 8 vertices the valid corners are 0 to 7, wherever the part is stored.
      if (c[0] >= 0 && c[0] < vertices && c[1] >= 0 && c[1] < vertices && c[2] >= 0 &&
          c[2] < vertices)
        continue;
      CheckProblem problem = Problem(
          CheckSeverity::Error, "part-geometry",
          "A corner of the triangle is not a vertex of its part (corners " + std::to_string(c[0]) +
              ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + " of " +
              std::to_string(vertices) + "); the game may crash",
          "Delete the triangle (Surfaces mode) or import the part again");
      problem.Part = p;
      // The index is counted within the part, as ProblemPlace shows it, not within the whole
      // model.
      problem.Triangle = i;
      out.push_back(std::move(problem));
      break;  // one per part is enough to act on
    }
  }
}

// The damaged arrays have to match the plain ones entry for entry. The text gives only the numbers
// of vertices, so it can show two equal numbers when it is the normals that differ.
void CheckDamage(const CarModel& model, std::vector<CheckProblem>& out) {
  // The file's layout gives the damaged shape a table of the plain shape's length; a model
  // whose damaged arrays do not cover the plain ones was made wrongly in memory.
  if (model.DamagedVertices.size() != model.Vertices.size() ||
      model.DamagedNormals.size() != model.Normals.size())
    out.push_back(Problem(CheckSeverity::Error, "damage",
                          "The damaged shape has " + std::to_string(model.DamagedVertices.size()) +
                              " vertices, the plain one " + std::to_string(model.Vertices.size()),
                          "Import the car again"));
}

// Gives one warning per part, however many triangles are concerned: it counts them, points to the
// first and joins their unknown bits. Unknown bits 0x1000 on one triangle and 0x4000 on another
// are shown as 0x5000.
void CheckFlags(const CarModel& model, std::vector<CheckProblem>& out) {
  const FceHeader& h = model.Header;
  for (int p = 0; p < PartsLookedAt(model); ++p) {
    if (!PartInStorage(model, p)) continue;
    const Triangle* t = model.Triangles.data() + h.PartFirstTriangle[p];
    int first = -1, count = 0;
    std::uint32_t bits = 0;
    for (int i = 0; i < h.PartTriangleCount[p]; ++i) {
      const std::uint32_t unknown = t[i].Flags & ~kKnownTriangleFlags;
      if (!unknown) continue;
      if (first < 0) first = i;
      ++count;
      bits |= unknown;
    }
    if (first < 0) continue;
    // The longest text is "0xFFFFFFFF", 10 characters and the NUL.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", bits);
    CheckProblem problem = Problem(
        CheckSeverity::Warning, "flags",
        std::to_string(count) + " triangles carry flag bits the game does not know (" + hex + ")",
        "Set the triangles' surface flags again in Surfaces mode");
    problem.Part = p;
    problem.Triangle = first;
    out.push_back(std::move(problem));
  }
}

// Looks for a solid triangle after a semi-transparent one in the part's stored order. With solid,
// semi-transparent, solid it names triangles 1 and 2 and goes on to the next part. Parts are
// judged singly, so the order between parts does not matter here.
void CheckTransparentLast(const CarModel& model, std::vector<CheckProblem>& out) {
  for (int p = 0; p < PartsLookedAt(model); ++p) {
    if (!PartInStorage(model, p)) continue;
    const Triangle* t = model.Triangles.data() + model.Header.PartFirstTriangle[p];
    int firstSemi = -1;
    for (int i = 0; i < model.Header.PartTriangleCount[p]; ++i) {
      const bool semi = (t[i].Flags & kTriangleSemiTransparent) != 0;
      if (semi && firstSemi < 0) firstSemi = i;
      if (!semi && firstSemi >= 0) {
        CheckProblem problem = Problem(
            CheckSeverity::Warning, "transparent-last",
            "Semi-transparent triangle " + std::to_string(firstSemi) + " comes before triangle " +
                std::to_string(i) +
                ", which is not; the game draws nothing of it behind the semi-transparent one",
            "Edit > \"Move semi-transparent triangles last\" (vornelle-cli fix "
            "--transparent-last)");
        problem.Part = p;
        // Points to the semi-transparent triangle, the one that has to move, and not to the solid
        // one that gave it away.
        problem.Triangle = firstSemi;
        out.push_back(std::move(problem));
        break;
      }
    }
  }
}

// Compares whole names with their colon and capitals; ":SMOKE2" or ":smoke" is no effect.
bool IsEffectDummy(std::string_view name) {
  static const char* const kEffects[] = {":WATER",        ":SMOKE",  ":SNOW",  ":LICENSE",
                                         ":LICENSE_EURO", ":LICMED", ":LICLOW"};
  for (const char* e : kEffects)
    if (name == e) return true;
  return false;
}

// A light code: kind, colour, breakable, flashing, then up to three digits (intensity, time,
// delay), at least the intensity.
bool IsLightCode(std::string_view name) {
  // Four letters and one to three digits make 5 to 7 characters. The test also guards the fixed
  // positions read below. HWYN900 passes as H, W, Y, N and 900; HWYN fails for want of a digit.
  if (name.size() < 5 || name.size() > 7) return false;
  if (std::string_view("HTBRPS").find(name[0]) == std::string_view::npos) return false;
  if (std::string_view("WROB").find(name[1]) == std::string_view::npos) return false;
  if (std::string_view("YN").find(name[2]) == std::string_view::npos) return false;
  if (std::string_view("NOE").find(name[3]) == std::string_view::npos) return false;
  for (std::size_t i = 4; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// A dummy with an empty name is reported as well, as it is neither a code nor an effect.
void CheckLightDummies(const CarModel& model, std::vector<CheckProblem>& out) {
  for (int d = 0; d < DummiesLookedAt(model); ++d) {
    const std::string name = NameText(model.Header.DummyNames[d]);
    if (IsEffectDummy(name) || IsLightCode(name)) continue;
    CheckProblem problem = Problem(
        CheckSeverity::Warning, "light-dummies",
        "The dummy's name is neither a light code nor an effect the game knows, so it does "
        "nothing in the game",
        "Name it by a light code (kind H, T, B, R, P or S; colour W, R, O or B; breakable Y or "
        "N; flashing N, O or E; then intensity, time and delay digits, as HWYN900) or an "
        "effect (:WATER, :SMOKE, :SNOW, :LICENSE, :LICENSE_EURO, :LICMED, :LICLOW)");
    problem.Dummy = d;
    out.push_back(std::move(problem));
  }
}

}  // namespace

// The rules are independent and only read the model, so their order decides nothing but the order
// of the report. No rule stops the others: each guards itself against counts and ranges that an
// earlier one has already reported.
std::vector<CheckProblem> CheckCar(const CarModel& model, bool halfSizeAsSaved) {
  std::vector<CheckProblem> out;
  CheckCounts(model, out);
  CheckArts(model, out);
  CheckHalfSize(model, halfSizeAsSaved, out);
  CheckRoles(model, out);
  CheckPartGeometry(model, out);
  CheckDamage(model, out);
  CheckFlags(model, out);
  CheckTransparentLast(model, out);
  CheckLightDummies(model, out);
  return out;
}

// [SECTION] Rules of the texture -------------------------------------------------------------

std::vector<CheckProblem> CheckTextureFile(const std::uint8_t* bytes, std::size_t size) {
  // The header is tested step by step and the first error ends the check, because the later steps
  // rely on the earlier ones. The alpha levels are looked at only in a texture of the right type,
  // size and length.
  std::vector<CheckProblem> out;
  // Adds the error and returns the list, so that a failed test can leave the function in one
  // statement.
  auto error = [&](std::string text) {
    CheckProblem p = Problem(CheckSeverity::Error, "texture", std::move(text),
                             "Save the texture as an uncompressed 32-bit TGA of 256 x 256 "
                             "(or 512 x 512) texels with an alpha channel");
    p.Texture = true;
    out.push_back(std::move(p));
    return out;
  };
  if (size < 18) return error("The texture file is shorter than a TGA header");
  const unsigned type = bytes[2], depth = bytes[16];
  // Both numbers are stored low byte first: the bytes 0 and 1 give 256, the bytes 0 and 2 give
  // 512.
  const unsigned width = bytes[12] | (bytes[13] << 8), height = bytes[14] | (bytes[15] << 8);
  // Tested before the general type test, so that a compressed texture gets the more helpful text.
  if (type == 10) return error("The texture is compressed (run-length TGA); the game reads none");
  if (type != 2 || depth != 32)
    return error("The texture is not a 32-bit true-colour TGA (type " + std::to_string(type) +
                 ", " + std::to_string(depth) + " bits); the game reads none other");
  if (width != height || (width != 256 && width != 512))
    return error("The texture is " + std::to_string(width) + " x " + std::to_string(height) +
                 " texels; the game reads 256 x 256 (and 512 x 512)");
  // A colour map may be present even in a true-colour file and must be skipped to find the texels.
  // Its entry size is given in bits and rounded up to whole bytes, so 15 bits take 2 bytes.
  const std::size_t mapEntries = bytes[1] ? (bytes[5] | (bytes[6] << 8)) : 0;
  const std::size_t mapBytes = mapEntries * ((bytes[7] + 7u) / 8u);
  // The texels follow the 18-byte header, the image's free text (its length is in byte 0) and the
  // colour map.
  const std::size_t start = 18 + static_cast<std::size_t>(bytes[0]) + mapBytes;
  const std::size_t texels = static_cast<std::size_t>(width) * height;
  // Dividing what is left by 4 counts whole texels. A 256 x 256 texture without text or map needs
  // 18 + 65,536 x 4 = 262,162 bytes; one byte less leaves 65,535 texels and fails. More bytes
  // after the texels are accepted.
  if (start > size || (size - start) / 4 < texels)
    return error("The texture file is too short for its " + std::to_string(width) + " x " +
                 std::to_string(height) + " texels");
  // Levels the editor tints by a colour table, plus 0 (transparent) and 255 (solid).
  std::array<std::size_t, 256> levels{};
  // The alpha is the last of a texel's four bytes, so it is found at 3, 7, 11 and so on from the
  // start.
  const std::uint8_t* alpha = bytes + start + 3;
  for (std::size_t i = 0; i < texels; ++i) ++levels[alpha[4 * i]];
  std::size_t odd = 0;
  int firstOdd = -1;
  // Starts at 1 because level 0 is allowed. Counting the levels first lets one warning cover the
  // whole texture: 10 texels of level 5 and 2 of level 250 give 12 texels, with 5 as the first
  // level.
  for (int a = 1; a < 256; ++a) {
    const bool known = a == 255 || (a >= 16 && a <= 240);
    if (known || !levels[static_cast<std::size_t>(a)]) continue;
    odd += levels[static_cast<std::size_t>(a)];
    if (firstOdd < 0) firstOdd = a;
  }
  if (odd) {
    CheckProblem p = Problem(
        CheckSeverity::Warning, "texture-alpha",
        std::to_string(odd) +
            " texels have alpha levels outside the colour classes (1..15 or "
            "241..254, the first " +
            std::to_string(firstOdd) + "); the game may tint them or let them show through",
        "Give them alpha 255 (solid) or the level of their colour class: about 224 body, 160 "
        "interior, 96 second colour, 32 driver hair, 0 transparent");
    p.Texture = true;
    out.push_back(std::move(p));
  }
  return out;
}

// Only a warning, so it does not add to CountErrors, unlike a texture that was found but that the
// game cannot read.
CheckProblem MissingTextureProblem(const std::string& name) {
  CheckProblem p = Problem(CheckSeverity::Warning, "texture",
                           "No texture file " + name + " was found beside the car",
                           "Put the car's texture beside it (car00.tga in an archive)");
  p.Texture = true;
  return p;
}

int CountErrors(const std::vector<CheckProblem>& problems) {
  return static_cast<int>(
      std::count_if(problems.begin(), problems.end(),
                    [](const CheckProblem& p) { return p.Severity == CheckSeverity::Error; }));
}

// [SECTION] Reports --------------------------------------------------------------------------

std::string ProblemPlace(const CarModel& model, const CheckProblem& problem, bool utf8) {
  // Names are kept in the car's own code page. They are converted only on request, so a caller
  // that wants the raw bytes gets them.
  auto name = [utf8](const std::string& raw) { return utf8 ? Windows1252ToUtf8(raw) : raw; };
  std::string place;
  // A part comes before a dummy and a dummy before the texture; a problem with none of them
  // belongs to the car as a whole. The upper limits keep an index from reading past the name
  // tables.
  if (problem.Part >= 0 && problem.Part < kMaxParts) {
    place = "part " + std::to_string(problem.Part) + " \"" +
            name(NameText(model.Header.PartNames[problem.Part])) + "\"";
    // A triangle is named only together with its part, since its index means nothing alone.
    if (problem.Triangle >= 0) place += ", triangle " + std::to_string(problem.Triangle);
  } else if (problem.Dummy >= 0 && problem.Dummy < kMaxDummies) {
    place = "dummy " + std::to_string(problem.Dummy) + " \"" +
            name(NameText(model.Header.DummyNames[problem.Dummy])) + "\"";
  } else if (problem.Texture) {
    place = "texture";
  } else {
    place = "car";
  }
  return place;
}

// Puts a problem on one line: "error [roles] car: ", then the text and the advice, each closed by
// a full stop.
std::string ProblemLine(const CarModel& model, const CheckProblem& problem, bool utf8) {
  return std::string(problem.Severity == CheckSeverity::Error ? "error" : "warning") + " [" +
         problem.Rule + "] " + ProblemPlace(model, problem, utf8) + ": " + problem.Text + ". " +
         problem.Advice + ".";
}

namespace {

// Writes a quoted JSON string. Quotes, backslashes and control characters are escaped; bytes from
// 0x80 up pass unchanged, so the text must already be UTF-8.
void AppendJson(std::string& out, const std::string& utf8) {
  out += '"';
  for (const char ch : utf8) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // characters in the test below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += ch;
    }
  }
  out += '"';
}

}  // namespace

std::string ProblemsJson(const CarModel& model, const std::vector<CheckProblem>& problems) {
  const int errors = CountErrors(problems);
  std::string out = "{\"errors\": " + std::to_string(errors) + ", \"warnings\": " +
                    std::to_string(problems.size() - static_cast<std::size_t>(errors)) +
                    ", \"problems\": [";
  for (std::size_t i = 0; i < problems.size(); ++i) {
    const CheckProblem& p = problems[i];
    // The comma goes before each problem but the first, so none is left hanging after the last.
    out += i ? ",\n  {" : "\n  {";
    out += "\"severity\": ";
    out += p.Severity == CheckSeverity::Error ? "\"error\"" : "\"warning\"";
    out += ", \"rule\": ";
    AppendJson(out, p.Rule);
    out += ", \"place\": ";
    AppendJson(out, ProblemPlace(model, p));
    // The indices are written only when they are set; a reader has to expect the keys "part",
    // "triangle" and "dummy" to be absent.
    if (p.Part >= 0) out += ", \"part\": " + std::to_string(p.Part);
    if (p.Triangle >= 0) out += ", \"triangle\": " + std::to_string(p.Triangle);
    if (p.Dummy >= 0) out += ", \"dummy\": " + std::to_string(p.Dummy);
    out += ", \"text\": ";
    AppendJson(out, p.Text);
    out += ", \"advice\": ";
    AppendJson(out, p.Advice);
    out += '}';
  }
  out += problems.empty() ? "]}\n" : "\n]}\n";
  return out;
}

// [SECTION] Fixes ----------------------------------------------------------------------------

bool TransparentOutOfOrder(const CarModel& model, int p) {
  // Accepts any index: one out of range, or a part whose triangles lie outside the arrays, counts
  // as in order, so MoveTransparentLast leaves it alone.
  if (p < 0 || p >= PartsLookedAt(model) || !PartInStorage(model, p)) return false;
  const Triangle* t = model.Triangles.data() + model.Header.PartFirstTriangle[p];
  bool seenSemi = false;
  for (int i = 0; i < model.Header.PartTriangleCount[p]; ++i) {
    const bool semi = (t[i].Flags & kTriangleSemiTransparent) != 0;
    // One solid triangle after a semi-transparent one is enough. Solid, semi-transparent,
    // semi-transparent is in order; semi-transparent, solid is not.
    if (!semi && seenSemi) return true;
    seenSemi = seenSemi || semi;
  }
  return false;
}

bool MoveTransparentLast(CarModel& model, int p) {
  // Also does the range tests for the pointer below, and keeps a part already in order from
  // marking the model as modified.
  if (!TransparentOutOfOrder(model, p)) return false;
  Triangle* first = model.Triangles.data() + model.Header.PartFirstTriangle[p];
  // The stable form keeps the order within the solid and within the semi-transparent triangles:
  // S1, O1, S2, O2 becomes O1, O2, S1, S2. Triangle indices noted before the call may afterwards
  // mean other triangles.
  std::stable_partition(first, first + model.Header.PartTriangleCount[p], [](const Triangle& t) {
    return (t.Flags & kTriangleSemiTransparent) == 0;
  });
  model.Modified = true;
  return true;
}

bool MoveTransparentLastAll(CarModel& model) {
  bool moved = false;
  // The call stands before `|| moved` on purpose. The other way round, the first part moved would
  // keep all later parts from being handled.
  for (int p = 0; p < PartsLookedAt(model); ++p) moved = MoveTransparentLast(model, p) || moved;
  return moved;
}

// Returns true only when the part's position has changed. The steps have to run in this order:
// into part coordinates, centre, measure the radius, then back into car coordinates if the part
// was in them.
bool CentrePartOrigin(CarModel& model, int p) {
  if (p < 0 || p >= PartsLookedAt(model) || !PartInStorage(model, p)) return false;
  // Without vertices there is no shape to take a centre from.
  if (model.Header.PartVertexCount[p] <= 0) return false;
  const bool inCar = (model.PartFlags[p] & kPartInCarCoordinates) != 0;
  if (inCar) ToPartCoordinates(model, p);
  const Vector3 before = model.Header.PartPositions[p];
  CenterPart(model, p, 1);
  const Vector3 after = model.Header.PartPositions[p];
  // Measured after centring and before the part goes back to car coordinates, so the radius
  // belongs to the new origin.
  model.PartRadius[p] = ComputePartRadius(model, p);
  if (inCar) ToCarCoordinates(model, p);
  // An exact comparison, so that centring a part already centred does not mark the model as
  // modified when its position comes out the same.
  const bool moved = before.x != after.x || before.y != after.y || before.z != after.z;
  if (moved) model.Modified = true;
  return moved;
}

bool CentreAllPartOrigins(CarModel& model) {
  bool moved = false;
  // As in MoveTransparentLastAll, the call comes first so that no part is skipped after one has
  // moved.
  for (int p = 0; p < PartsLookedAt(model); ++p) moved = CentrePartOrigin(model, p) || moved;
  return moved;
}

bool SetTexturePageCount(CarModel& model) {
  // Returns false when there is nothing to do, so the model is not marked as modified without a
  // change.
  if (model.Header.Word10 == 1) return false;
  model.Header.Word10 = 1;
  model.Modified = true;
  return true;
}

}  // namespace vornelle
