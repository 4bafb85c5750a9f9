// The main window's menu "VIEW3DMENU" and its accelerator table "VIEW3DACCEL" as data, so
// the real window builds them and the tests check them.
#pragma once

#include <vector>

namespace vornelle {

struct MenuEntry {
  int id;                // 0 for a separator
  const char* text;      // item text
  const char* shortcut;  // shown after a tab, "" for none
  bool grayed;           // state in the resource
};

struct MenuPopup {
  const char* title;  // "&File", ...
  std::vector<MenuEntry> entries;
};

// The four popups in order: "&File", "&Edit", "&View", "&Info".
const std::vector<MenuPopup>& MainMenu();

// One accelerator. A character entry matches the typed control character (Ctrl + letter);
// a key entry matches the key itself with no modifier.
enum class AccelKey { F1, F5, F6, F7, F8, F9, Right, Left, Down, Up, PageUp, PageDown, End, Tab };
struct Accelerator {
  bool character;  // true: Ctrl + `letter`
  char letter;     // 'O', 'S', ... for character entries
  AccelKey key;    // for key entries
  int command;
};

// The 24 entries of "VIEW3DACCEL".
const std::vector<Accelerator>& Accelerators();

// True for the commands that arrive whatever the menu shows (1100, 1110..1116).
inline bool IsAcceleratorOnly(int command) {
  return command == 1100 || (command >= 1110 && command <= 1116);
}

}  // namespace vornelle
