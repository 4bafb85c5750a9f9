// The game check: what the game will not take in a car, or will show wrong, with where it is
// and what to do about it, and the fixes for the common faults.
//
// [SECTION] Problems
// [SECTION] The check
// [SECTION] Fixes
//
// Every rule has a short name the help pages list (help/check.html). The check reads the model
// as it is in memory (its flag words, counts and names) and, when the caller has it, the bytes
// of the texture file; it never changes either. Errors are what may crash the game or make it
// drop parts; warnings are what may look wrong in the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/car_model.h"

namespace vornelle {

// [SECTION] Problems -------------------------------------------------------------------------

enum class CheckSeverity : std::uint8_t { Error, Warning };

struct CheckProblem {
  CheckSeverity Severity = CheckSeverity::Error;
  const char* Rule = "";  // the rule's name: "counts", "arts", "half-size", ...
  int Part = -1;          // part index, -1 when the problem is not a part's
  int Triangle = -1;      // triangle index within Part, -1 when none
  int Dummy = -1;         // dummy index, -1 when none
  bool Texture = false;   // the problem is the texture file's
  std::string Text;       // what is wrong (UTF-8)
  std::string Advice;     // what to do (UTF-8)
};

// Names of the rules, in the order the check runs them and the help pages list them.
inline constexpr const char* kCheckRules[] = {
    "counts",        "arts",    "half-size",    "roles",
    "part-geometry", "damage",  "flags",        "transparent-last",
    "light-dummies", "texture", "texture-alpha"};

// The triangle flag bits the game knows (bits 0..10 less 0x10, which it does not use).
constexpr std::uint32_t kTriangleSemiTransparent = 0x008;
constexpr std::uint32_t kKnownTriangleFlags = 0x7EF;

// [SECTION] The check ------------------------------------------------------------------------

// Checks the loaded model. Counts above the header's arrays are reported and never indexed
// past: the check looks at no more than 64 parts and 16 dummies whatever the header says.
// Problems come rule by rule in kCheckRules order, within a rule part by part. The half size
// is the header's as read, or with `halfSizeAsSaved` the one saving will compute from the
// vertices (what a save of the edited car would give the game).
std::vector<CheckProblem> CheckCar(const CarModel& model, bool halfSizeAsSaved = false);

// Checks the bytes of the car's texture file (car00.tga): an uncompressed 32-bit TGA of 256 x 256
// or 512 x 512 texels, with alpha levels the editor and the game agree on (0, 255 and the four
// colour classes 16..63, 64..127, 128..191, 192..240). Reads nothing past `size`.
std::vector<CheckProblem> CheckTextureFile(const std::uint8_t* bytes, std::size_t size);

// The problem for a car that has no texture file beside it (a warning: the game shows it
// untextured or not at all).
CheckProblem MissingTextureProblem(const std::string& name);

int CountErrors(const std::vector<CheckProblem>& problems);

// Where a problem is, in words: "part 3 \":HB\", triangle 12", "dummy 2 \"HWYN900\"",
// "texture", or "car". Names in UTF-8, or with `utf8` false as the model holds them
// (Windows-1252, for the editor's lists).
std::string ProblemPlace(const CarModel& model, const CheckProblem& problem, bool utf8 = true);
// One line for a list: "error [rule] place: text. advice" (warning for warnings).
std::string ProblemLine(const CarModel& model, const CheckProblem& problem, bool utf8 = true);
// The problems as a JSON object {"errors": N, "warnings": N, "problems": [...]}, one line per
// problem, ending in a newline.
std::string ProblemsJson(const CarModel& model, const std::vector<CheckProblem>& problems);

// [SECTION] Fixes ----------------------------------------------------------------------------

// Moves the semi-transparent triangles of part p to its end, keeping the order within the
// semi-transparent ones and within the others. The vertices stay as they are. True when
// anything moved.
bool MoveTransparentLast(CarModel& model, int p);
// The same for every part; true when anything moved.
bool MoveTransparentLastAll(CarModel& model);
// Whether a part has a semi-transparent triangle before one that is not.
bool TransparentOutOfOrder(const CarModel& model, int p);

// Moves the origin of part p to the centre of its bounding box and its vertices (plain and
// damaged) against it, so nothing moves in the car. True when the origin moved.
bool CentrePartOrigin(CarModel& model, int p);
bool CentreAllPartOrigins(CarModel& model);

// Sets the texture page count to 1; true when it was not 1.
bool SetTexturePageCount(CarModel& model);

}  // namespace vornelle
