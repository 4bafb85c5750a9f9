// The car commands of the File menu: Open, Save, Save as, Load texture and the recent files.
// They go through the car document (document/car_document.h) and add the editor's dialogs,
// menus, title and undo history.
#pragma once

#include <string>

#include "document/car_document.h"
#include "ui/editor.h"

namespace vornelle {

// File > Open: the save question, the dialog, then the chosen file opened.
void CommandOpen(Editor& e);
// File > Load texture...: the texture dialog; a texture that was read becomes the car's and
// is shown; one that could not be read leaves the car with the texture it had.
void CommandLoadTexture(Editor& e);
// A recent file: one that is gone leaves the list with a message; any other opens after the
// save question.
void CommandRecentFile(Editor& e, int index);
// Saves the car to `target` (SaveCar), then the status line, the recent files and a fresh
// undo history. False, with everything as it was, when the save failed.
bool SaveTo(Editor& e, const std::string& target, FceFormat format,
            const SaveOptions& options = {});
// File > Save as: the dialog, whose filter chooses the format; the texture goes along.
void CommandSaveAs(Editor& e);

}  // namespace vornelle
