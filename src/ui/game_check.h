// The game check in the editor: File > "Check car for the game...", the fixes under Edit (each
// one undoable step of the Parts mode), and what Save tells about the car before it writes.
#pragma once

#include "ui/editor.h"

namespace vornelle {

constexpr int kCmdCheckCar = 1040;            // File > Check car for the game...
constexpr int kCmdFixTransparentLast = 1041;  // Edit > Move semi-transparent triangles last
constexpr int kCmdFixCentrePart = 1042;       // Edit > Centre part
constexpr int kCmdFixCentreAllParts = 1043;   // Edit > Centre all parts
constexpr int kCmdFixTexturePages = 1044;     // Edit > Set texture page count to 1

// Enables or grays the check and the fixes (they need a car).
void EnableGameCheckItems(Editor& editor, bool enabled);

// The problems of the car on screen as Save would write it, with its texture file's when it
// has one: a list to look through, or a message that there are none.
void CommandCheckCar(Editor& editor);

// One fix: the Parts mode is entered first (so Undo takes the fix back whole), the fix is made
// and the snapshot marked pending. A fix with nothing to do says so on the status line.
void CommandFix(Editor& editor, int id);

// Before a save: when the check finds errors, one question lists them and asks whether to
// save anyway (false: do not save). Warnings alone ask nothing.
bool ConfirmSaveForTheGame(Editor& editor);
// After a save: the status line text for the warnings the check found ("" for none).
std::string GameWarningsNote(const Editor& editor);

}  // namespace vornelle
