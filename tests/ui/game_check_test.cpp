// The game check in the editor: the list and its jump to a part, each fix as one undo step
// that gives back the file's bytes, and what Save tells.
#include "ui/game_check.h"

#include "editing/check.h"
#include "panel_fixture.h"
#include "ui/menu.h"

namespace vornelle {
namespace {

using paneltest::PanelLogic;

// Each test here acts through OnCommand, the way a menu choice does, while faults are written
// straight into the model, so they make no undo step of their own.
class GameCheck : public PanelLogic {
 protected:
  void Command(int id) { OnCommand(*editor, id, 0, false); }
  // Saves over the opened file and returns a copy of its bytes, so a later save cannot alter a
  // result held by the test. A fault in the model at that moment ends up in the file too.
  std::vector<std::uint8_t> SavedFile() {
    Command(kCmdSave);
    return hp.files.files["/cars/demo.fce"];
  }
  // Runs the check afresh on the car in memory, so edits not yet saved count.
  bool HasRule(const char* rule) {
    for (const CheckProblem& p : CheckCar(model(), true))
      if (std::string(p.Rule) == rule) return true;
    return false;
  }
  // Matches only the start of each message and looks through all of them since the list was last
  // cleared; clear it before expecting false.
  bool AskedAboutTheGame() const {
    for (const auto& s : hp.messages.shown)
      if (s.rfind("Question: The game may not take this car:", 0) == 0) return true;
    return false;
  }
};

TEST_F(GameCheck, TheItemsAreInTheMenusAndNeedACar) {
  std::vector<int> ids;
  for (const MenuPopup& popup : MainMenu())
    for (const MenuEntry& entry : popup.entries) ids.push_back(entry.id);
  for (int id : {kCmdCheckCar, kCmdFixTransparentLast, kCmdFixCentrePart, kCmdFixCentreAllParts,
                 kCmdFixTexturePages}) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
    EXPECT_FALSE(MenuGrayed(*editor, id)) << id;
  }
  // Pins the place as well as the text: an entry put above it in the first menu breaks this line.
  EXPECT_STREQ(MainMenu()[0].entries[4].text, "Check car for the game...");
  // A file that is no car leaves no car, and the items gray.
  hp.files.files["/cars/junk.fce"] = std::vector<std::uint8_t>(100, 1);
  hp.dialogs.file_answers.push_back({true, "/cars/junk.fce", 1});
  Command(kCmdOpen);
  if (!model().ModelLoaded) {
    EXPECT_TRUE(MenuGrayed(*editor, kCmdCheckCar));
    EXPECT_TRUE(MenuGrayed(*editor, kCmdFixCentreAllParts));
  }
}

TEST_F(GameCheck, TheListShowsEachProblemAndTakesTheUserToItsPart) {
  Command(kCmdCheckCar);
  EXPECT_EQ(hp.messages.shown,
            std::vector<std::string>{
                "Message: The game will take this car: the check found no problems."});
  EXPECT_TRUE(hp.dialogs.list_requests.empty());

  model().Header.Word10 = 3;
  const int wheel = 4;
  // Points at the wheel's first triangle, so t[2] is the part's own triangle 2, the number the
  // warning quotes, not an index into the whole car.
  Triangle* t = &model().Triangles[model().Header.PartFirstTriangle[wheel]];
  t[2].Flags |= kTriangleSemiTransparent;
  hp.files.files.erase("/cars/demo00.tga");  // the texture is read already; its file is gone
  // Answers count from 0, so 1 takes the second item, the warning on part 4. It must be queued
  // before the command that shows the list.
  hp.dialogs.list_answers.push_back(1);
  Command(kCmdCheckCar);
  ASSERT_EQ(hp.dialogs.list_requests.size(), 1u);
  const auto& request = hp.dialogs.list_requests[0];
  EXPECT_EQ(request.caption, "Check car for the game");
  // The error comes before the warning, and the answer queued above relies on that order.
  ASSERT_EQ(request.items.size(), 2u);
  EXPECT_EQ(request.items[0].rfind("error [arts] car: The texture page count is 3", 0), 0u)
      << request.items[0];
  EXPECT_EQ(request.items[1].rfind("warning [transparent-last] part 4 \":HRRW\", triangle 2:", 0),
            0u)
      << request.items[1];
  EXPECT_EQ(request.text.rfind("1 error (the game may crash or drop parts), 1 warning", 0), 0u);
  // Taking the second problem goes to its part in the Parts mode.
  EXPECT_EQ(editor->view.EditMode, kModeParts);
  EXPECT_EQ(model().CurrentPart, wheel);
  EXPECT_EQ(C(kNameBox).text, ":HRRW");
}

TEST_F(GameCheck, EachFixClearsItsProblemAndUndoGivesBackTheFileByteForByte) {
  const int body = 0;
  const struct {
    int id;
    const char* rule;  // the problem the fault makes, "" for none
  } fixes[] = {{kCmdFixTransparentLast, "transparent-last"},
               {kCmdFixTexturePages, "arts"},
               {kCmdFixCentrePart, ""},
               {kCmdFixCentreAllParts, ""}};
  // Every round reopens the file the round before saved, so faults pile up: the centring rounds
  // still carry the mixed triangles and page count 0. Each round therefore looks only at its own
  // rule.
  for (const auto& fix : fixes) {
    SCOPED_TRACE(fix.id);
    hp.dialogs.file_answers.push_back({true, "/cars/demo.fce", 1});
    // The texture page round ends with a fix made after its last save, so the next Open meets a
    // modified car; No is the answer for that.
    hp.messages.three_way_answers.push_back(Answer::No);
    Command(kCmdOpen);
    ASSERT_TRUE(model().ModelLoaded);
    // Marks body triangles 0, 3, 6 and 9, leaving unmarked ones between them for the fix to
    // reorder.
    if (fix.id == kCmdFixTransparentLast)
      for (int i = 0; i < 12; i += 3)
        model().Triangles[model().Header.PartFirstTriangle[body] + i].Flags |=
            kTriangleSemiTransparent;
    if (fix.id == kCmdFixTexturePages) model().Header.Word10 = 0;
    model().Modified = true;
    // Taken with the fault in place, since one Undo must lead back to exactly this state.
    const std::vector<std::uint8_t> before = SavedFile();
    if (*fix.rule) {
      EXPECT_TRUE(HasRule(fix.rule));
    }
    Mode(kModeDummies);  // the fix enters the Parts mode itself
    const Vector3 origin = model().Header.PartPositions[body];

    Command(fix.id);
    EXPECT_EQ(editor->view.EditMode, kModeParts);
    EXPECT_TRUE(model().Modified);
    if (*fix.rule) {
      EXPECT_FALSE(HasRule(fix.rule));
    } else {
      // Centring has no rule to clear, so a changed height of the body's position is the proof
      // that it ran.
      EXPECT_NE(model().Header.PartPositions[body].y, origin.y);
      EXPECT_EQ(C(kValueBoxY).text.empty(), false);
    }
    EXPECT_FALSE(MenuGrayed(*editor, kCmdUndo));
    EXPECT_FALSE(host.statusTexts.empty());

    Command(kCmdUndo);
    if (*fix.rule) {
      EXPECT_TRUE(HasRule(fix.rule));
    }
    EXPECT_EQ(model().Header.PartPositions[body].y, origin.y);
    // The whole file is compared because a rule or one coordinate could match while triangles or
    // vertices stayed altered.
    EXPECT_EQ(SavedFile(), before);
    // Nothing to do says so and is no step.
    if (fix.id == kCmdFixTexturePages) {
      // Undo brought the count back to 0, so the first run sets it to 1 and the second finds
      // nothing to do.
      Command(fix.id);
      Command(fix.id);
      EXPECT_EQ(host.statusTexts.back(), "The texture page count is 1 already");
    }
  }
}

TEST_F(GameCheck, SaveAsksOnceAboutErrorsAndOnlyNotesWarnings) {
  const std::vector<std::uint8_t> original = hp.files.files["/cars/demo.fce"];
  // Two separate errors, the page count and the missing ":HB", so the question must list both and
  // the later status line counts 2.
  model().Header.Word10 = 0;
  model().Header.PartNames[0][1] = 'X';  // ":HB" becomes ":XB"
  model().Modified = true;
  hp.messages.question_answers.push_back(false);
  Command(kCmdSave);
  ASSERT_TRUE(AskedAboutTheGame());
  const std::string& asked = hp.messages.shown.back();
  EXPECT_NE(asked.find("- car: The texture page count is 0"), std::string::npos) << asked;
  EXPECT_NE(asked.find("No part is named \":HB\""), std::string::npos) << asked;
  EXPECT_NE(asked.find("\nSave anyway?"), std::string::npos);
  EXPECT_EQ(hp.files.files["/cars/demo.fce"], original);  // not saved
  EXPECT_TRUE(model().Modified);

  // Saving anyway writes the file and the status line still counts the errors.
  hp.messages.question_answers.push_back(true);
  // The refused save left the car modified with both faults, so the same question comes again and
  // takes the Yes.
  Command(kCmdSave);
  EXPECT_NE(hp.files.files["/cars/demo.fce"], original);
  EXPECT_EQ(host.statusTexts.back(),
            "Saved demo.fce; 2 errors, 0 warnings for the game (File > Check car for the game...)");

  // Warnings alone ask nothing.
  model().Header.Word10 = 1;
  model().Header.PartNames[0][1] = 'H';
  // With both errors repaired, this dummy name is the one thing left to warn about.
  std::snprintf(model().Header.DummyNames[0].data(), kNameLength, "%s", "lamp");
  model().Modified = true;
  // The earlier questions are still in the list and would make AskedAboutTheGame true.
  hp.messages.shown.clear();
  Command(kCmdSave);
  EXPECT_FALSE(AskedAboutTheGame());
  EXPECT_EQ(host.statusTexts.back(),
            "Saved demo.fce; 1 warning for the game (File > Check car for the game...)");
}

}  // namespace
}  // namespace vornelle
