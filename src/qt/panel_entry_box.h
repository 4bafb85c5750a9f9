// The two in-place entry boxes: a borderless modal box laid exactly over a panel control,
// holding one line of text. Enter or closing the box takes the text; Escape does nothing.
#pragma once

#include <QWidget>
#include <string>

#include "platform/platform.h"

namespace vornelle {

// Runs entry box `dialogId` (3000 for a number, 3001 for a name) modally over the rectangle
// `over` given in the client coordinates of `client`, starting with `text` (Windows-1252).
// Returns the text as it was when the box ended, at most 63 characters.
std::string RunEntryBox(QWidget* client, int dialogId, const Rect& over, const std::string& text);

}  // namespace vornelle
