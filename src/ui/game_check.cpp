// The game check in the editor: the list, the fixes, what Save tells.
#include "ui/game_check.h"

#include <vector>

#include "editing/check.h"
#include "document/car_document.h"
#include "model/car_archive.h"
#include "platform/headless.h"
#include "ui/main_window.h"
#include "ui/panels.h"
#include "ui/window_host.h"

namespace vornelle {

namespace {

// 16u << 20 is 16,777,216 bytes, the limit handed to ReadWholeFile for a texture that lies in its
// own file. A texture inside an archive is not held to it.
constexpr std::size_t kLargestTextureFile = 16u << 20;

// Without a host window there is no status line, and the text is dropped.
void Status(Editor& e, const std::string& text) {
  if (e.host) e.host->ShowStatus(text);
}

// The texture file's problems: the file the texture was read from, or the archive's entry.
// A car without a texture gets the missing-texture warning.
void AddTextureProblems(Editor& e, std::vector<CheckProblem>& problems) {
  // The readers report to this local object instead of the platform's message boxes, so a file
  // that cannot be read does not interrupt the check.
  RecordingMessages quiet;
  std::vector<std::uint8_t> bytes;
  bool found = false;
  const CarSource& car = e.car;
  if (car.texture == TextureHome::Entry) {
    LoadedArchive archive;
    if (ReadCarArchive(*e.platform.files, quiet, car.file, archive)) {
      const int index = FindArchiveEntry(archive.listing, car.textureEntry);
      if (index >= 0) {
        const ArchiveEntry& entry = archive.listing.entries[static_cast<std::size_t>(index)];
        // The size is compared with what is left after the offset, so offset and size are never
        // added and cannot overflow. In an archive of 100 bytes an entry at offset 90 with size 20
        // fails, since 20 is more than 10, and found stays false.
        if (entry.offset <= archive.bytes.size() &&
            entry.size <= archive.bytes.size() - entry.offset) {
          bytes.assign(archive.bytes.begin() + entry.offset,
                       archive.bytes.begin() + entry.offset + entry.size);
          found = true;
        }
      }
    }
  } else if (car.texture == TextureHome::File && e.platform.files->Exists(car.texturePath)) {
    found = ReadWholeFile(*e.platform.files, quiet, car.texturePath, bytes, kLargestTextureFile);
  }
  if (found) {
    const auto more = CheckTextureFile(bytes.data(), bytes.size());
    problems.insert(problems.end(), more.begin(), more.end());
  } else if (car.texture == TextureHome::None) {
    problems.push_back(MissingTextureProblem(car.texturePath));
  }
  // A texture only in memory (an imported car's, not yet written) has no file to check, and
  // one whose file went away since it was read is judged by what was read.
}

// CommandCheckCar wants the texture's problems as well; ConfirmSaveForTheGame passes false, so its
// question reads no texture file.
std::vector<CheckProblem> CheckOnScreen(Editor& e, bool withTexture) {
  std::vector<CheckProblem> problems = CheckCar(e.model, true);
  if (withTexture) AddTextureProblems(e, problems);
  return problems;
}

// Counted(1, ...) gives "1 error"; 0 and 2 take the plural, "0 errors" and "2 errors".
std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void EnableGameCheckItems(Editor& editor, bool enabled) {
  // The ids are listed by hand: a new fix needs its place here, in the switch of CommandFix and in
  // that of MenuCommand.
  for (int id : {kCmdCheckCar, kCmdFixTransparentLast, kCmdFixCentrePart, kCmdFixCentreAllParts,
                 kCmdFixTexturePages})
    EnableMenuItem(editor, id, enabled);
}

void CommandCheckCar(Editor& e) {
  if (!e.model.ModelLoaded) return;
  // The driver test holds a part swung out of its place. Stopping it puts the part back, so the
  // check sees the car at rest.
  StopAnimation(e);
  const std::vector<CheckProblem> problems = CheckOnScreen(e, true);
  const int errors = CountErrors(problems);
  const int warnings = static_cast<int>(problems.size()) - errors;
  if (problems.empty()) {
    Status(e, "Check: no problems for the game");
    e.platform.messages->Message("The game will take this car: the check found no problems.");
    return;
  }
  Status(e, "Check: " + Counted(errors, "error", "errors") + ", " +
                Counted(warnings, "warning", "warnings"));
  std::vector<std::string> items;
  items.reserve(problems.size());
  // One line per problem in the same order, so the index chosen from the list is also the index
  // into problems.
  for (const CheckProblem& p : problems) items.push_back(ProblemLine(e.model, p, false));
  int chosen = 0;
  if (!e.platform.dialogs->ChooseFromList(
          "Check car for the game",
          Counted(errors, "error", "errors") + " (the game may crash or drop parts), " +
              Counted(warnings, "warning", "warnings") +
              " (it may look wrong). Choose a problem to go to its part.",
          items, chosen))
    return;
  // The index comes from the dialog, so it is tested before problems is read with it.
  if (chosen < 0 || chosen >= static_cast<int>(problems.size())) return;
  const CheckProblem& p = problems[static_cast<std::size_t>(chosen)];
  // A problem whose Part is no valid index has no part to go to, so the command ends with the mode
  // and the current part as they were.
  if (p.Part < 0 || p.Part >= e.model.PartCount()) return;
  // The problem's part becomes the current part of the Parts mode.
  if (e.view.EditMode != kModeParts) OnCommand(e, kCmdModeFirst + kModeParts, 0, false);
  // The mode change can be cancelled at the normals question, which leaves the old mode in place;
  // the part is then not selected.
  if (e.view.EditMode != kModeParts) return;
  // The flag is cleared on every part first, so that one part alone is current. The chosen part
  // also gets kPartShown, or a hidden part would be selected without being seen.
  for (int q = 0; q < e.model.PartCount(); ++q) e.model.PartFlags[q] &= ~kPartCurrent;
  e.model.PartFlags[p.Part] |= kPartCurrent | kPartShown;
  e.model.CurrentPart = p.Part;
  FillPartsPanel(e);
  RefillPartList(e);
  TransformAndRender(e);
  RedrawView(e);
}

void CommandFix(Editor& e, int id) {
  if (!e.model.ModelLoaded) return;
  StopAnimation(e);
  // Entering the mode ends the old undo history, begins one for the Parts mode and, if that
  // succeeds, takes its first snapshot. This comes before the fix, so that snapshot holds the car
  // unchanged.
  if (e.view.EditMode != kModeParts) OnCommand(e, kCmdModeFirst + kModeParts, 0, false);
  if (e.view.EditMode != kModeParts) return;
  bool changed = false;
  std::string done, nothing;
  switch (id) {
    case kCmdFixTransparentLast:
      changed = MoveTransparentLastAll(e.model);
      done = "Moved the semi-transparent triangles to the end of their parts";
      nothing = "Every part has its semi-transparent triangles last already";
      break;
    case kCmdFixCentrePart:
      changed = CentrePartOrigin(e.model, e.model.CurrentPart);
      done = "Moved the part's origin to the centre of its box";
      nothing = "The part's origin is at the centre of its box already";
      break;
    case kCmdFixCentreAllParts:
      changed = CentreAllPartOrigins(e.model);
      done = "Moved every part's origin to the centre of its box";
      nothing = "Every part's origin is at the centre of its box already";
      break;
    case kCmdFixTexturePages:
      changed = SetTexturePageCount(e.model);
      done = "Set the texture page count to 1";
      nothing = "The texture page count is 1 already";
      break;
    default:
      return;
  }
  // A fix that changed nothing marks no snapshot, so Undo gets no empty step.
  if (!changed) {
    Status(e, nothing);
    return;
  }
  // The snapshot is not taken here: OnCommand calls SnapshotIfPending once MenuCommand has
  // returned.
  e.editing.SnapshotPending = true;
  // The stored light intensities belong to the model before the fix, so they are marked stale
  // before TransformAndRender runs.
  e.light.IntensitiesValid = false;
  FillPartsPanel(e);
  RefillPartList(e);
  TransformAndRender(e);
  RedrawView(e);
  Status(e, done);
}

bool ConfirmSaveForTheGame(Editor& e) {
  const std::vector<CheckProblem> problems = CheckOnScreen(e, false);
  if (CountErrors(problems) == 0) return true;
  std::string text = "The game may not take this car:\n";
  int listed = 0;
  for (const CheckProblem& p : problems) {
    if (p.Severity != CheckSeverity::Error) continue;
    // With ten errors the first eight are listed; the ninth raises listed to 9 and adds "... and 2
    // more errors" in place of its own line.
    if (++listed > 8) {
      text += "... and " + Counted(CountErrors(problems) - 8, "more error", "more errors") + "\n";
      break;
    }
    text += "- " + ProblemPlace(e.model, p, false) + ": " + p.Text + ".\n";
  }
  text += "\nSave anyway?";
  return e.platform.messages->Question(text);
}

std::string GameWarningsNote(const Editor& e) {
  const std::vector<CheckProblem> problems = CheckCar(e.model, true);
  const int errors = CountErrors(problems);
  const int warnings = static_cast<int>(problems.size()) - errors;
  if (problems.empty()) return "";
  // Two errors and one warning give "2 errors, 1 warning for the game ..."; without errors the
  // text starts at the warnings.
  std::string note = errors ? Counted(errors, "error", "errors") + ", " : "";
  return note + Counted(warnings, "warning", "warnings") +
         " for the game (File > Check car for the game...)";
}

}  // namespace vornelle
