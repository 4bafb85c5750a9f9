// vornelle-cli check CAR [--json]: what the game will not take in a car, and
// vornelle-cli fix CAR OUT [--transparent-last] [--centre-parts] [--arts]: the fixes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/cli_common.h"
#include "editing/check.h"
#include "model/car_archive.h"
#include "model/texture.h"
#include "platform/headless.h"

namespace vornelle {

namespace {

// A texture file is far smaller than this; a larger one is refused without reading it.
constexpr std::size_t kLargestTextureFile = 16u << 20;

}  // namespace

// Gathers the model's problems first and the texture's after them in one list, then prints it as
// JSON or as lines with a closing count. Returns 2 for wrong usage, 1 when the car does not load,
// the output cannot be written or at least one problem is an error, and 0 otherwise, so warnings
// alone still pass.
int RunCheck(int argc, char** argv) {
  bool json = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0)
      json = true;
    else
      positional.push_back(argv[i]);
  }
  // An unknown option lands among the positional words, so beside a car's name it makes two and
  // ends in the usage text.
  if (positional.size() != 1) return UsageError(*FindCommand("check"));
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(positional[0], *car, *files, messages)) return 1;
  std::vector<CheckProblem> problems = CheckCar(car->model);
  std::vector<std::uint8_t> texture;
  std::string textureName;
  RecordingMessages quiet;  // a missing or unreadable texture becomes a problem of the report
  if (CarTextureBytes(car->opened, *files, quiet, texture, textureName, kLargestTextureFile)) {
    const auto more = CheckTextureFile(texture.data(), texture.size());
    problems.insert(problems.end(), more.begin(), more.end());
  } else {
    problems.push_back(MissingTextureProblem(textureName));
  }
  std::string text;
  if (json) {
    text = ProblemsJson(car->model, problems);
  } else {
    for (const CheckProblem& p : problems) text += ProblemLine(car->model, p) + "\n";
    const int errors = CountErrors(problems);
    // With three problems of which one is an error this reads "1 error, 2 warnings"; an empty list
    // reads "0 errors, 0 warnings".
    text +=
        std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
        std::to_string(problems.size() - static_cast<std::size_t>(errors)) +
        (problems.size() - static_cast<std::size_t>(errors) == 1 ? " warning\n" : " warnings\n");
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  // stdout is buffered, so a full disk or a closed pipe may show only at the flush; a report that
  // was cut short must not return 0.
  if (std::fflush(stdout) != 0) return 1;
  return CountErrors(problems) ? 1 : 0;
}

// The fixes change the loaded model in memory and run in the order below, whatever order the
// options came in. At least one must be asked for, and an unknown option is refused before the car
// is opened.
int RunFix(int argc, char** argv) {
  bool transparentLast = false, centre = false, arts = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--transparent-last")
      transparentLast = true;
    else if (arg == "--centre-parts")
      centre = true;
    else if (arg == "--arts")
      arts = true;
    else if (arg.compare(0, 2, "--") == 0)
      return UsageError(*FindCommand("fix"));
    else
      positional.push_back(arg);
  }
  if (positional.size() != 2 || !(transparentLast || centre || arts))
    return UsageError(*FindCommand("fix"));
  StderrMessages messages;
  auto files = MakePosixFileSystem(messages);
  auto car = std::make_unique<LoadedCar>();
  if (!LoadCarFile(positional[0], *car, *files, messages)) return 1;
  CarModel& model = car->model;
  // The && runs a fix only when it was asked for, and its result only decides whether a line is
  // printed: a car that needed no change is still saved to OUT.
  if (transparentLast && MoveTransparentLastAll(model))
    std::fprintf(stderr, "Moved the semi-transparent triangles to the end of their parts.\n");
  if (centre && CentreAllPartOrigins(model))
    std::fprintf(stderr, "Moved the parts' origins to the centres of their boxes.\n");
  if (arts && SetTexturePageCount(model))
    std::fprintf(stderr, "Set the texture page count to 1.\n");
  return SaveCarFile(positional[1], *car, *files, messages) ? 0 : 1;
}

}  // namespace vornelle
