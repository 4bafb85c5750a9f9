// The menu "VIEW3DMENU" and the accelerator table "VIEW3DACCEL".
#include "ui/menu.h"

namespace vornelle {

// Holds the main menu and the keyboard accelerators as two constant tables, each built on the
// first call and handed out by reference, so callers share one copy that lasts until the program
// ends. A menu item and an accelerator meet through their command id: Ctrl + O reaches "Open..."
// because both carry 1000. The shortcut text in the menu is display only, so a changed shortcut
// has to be changed in both tables. The grayed column is the state the menu starts with.
const std::vector<MenuPopup>& MainMenu() {
  static const std::vector<MenuPopup> kMenu = {
      {"&File",
       {{1000, "Open...", "Strg-O", false},
        {1050, "Load texture...", "", true},
        {1001, "Save", "Strg-S", true},
        {1002, "Save as...", "", true},
        {1040, "Check car for the game...", "", true},
        {0, "", "", false},
        {1030, "Export car...", "", true},
        {1031, "Import car...", "", false},
        {1032, "Update car from...", "", true},
        {0, "", "", false},
        {1004, "Quit", "Strg-Q", false}}},
      {"&Edit",
       {{1005, "Undo", "Strg-Z", true},
        {1006, "Redo", "Strg-Y", true},
        {0, "", "", false},
        {1008, "Camera/Light", "F5", true},
        {1009, "Parts", "F6", true},
        {1010, "Surfaces", "F7", true},
        {1011, "Dummies", "F8", true},
        {1012, "Colors", "F9", true},
        {0, "", "", false},
        {1041, "Move semi-transparent triangles last", "", true},
        {1042, "Centre part", "", true},
        {1043, "Centre all parts", "", true},
        {1044, "Set texture page count to 1", "", true}}},
      {"&View",
       {{1013, "Wireframes", "Strg-W", true},
        {1014, "Solid", "Strg-L", true},
        {1015, "Textures", "Strg-T", true},
        {1016, "Normals", "Strg-N", true},
        {0, "", "", false},
        {1018, "Transparent Windows", "", true},
        {1019, "Solid Windows", "", true},
        {1020, "Hide Windows", "", true},
        {0, "", "", false},
        {1045, "Black background", "", false},
        {1046, "Grey background", "", false},
        {1047, "White background", "", false}}},
      {"&Info",
       {{1021, "About Vornelle...", "Strg-I", false},
        {0, "", "", false},
        {1022, "Help", "F1", false},
        {0, "", "", false},
        {1023, "Karodesk on the internet", "", false}}},
  };
  return kMenu;
}

const std::vector<Accelerator>& Accelerators() {
  using K = AccelKey;
  // A character entry has K::F1 in its key field only as a filler, since the key counts just where
  // the first field is false: {true, 'O', K::F1, 1000} is Ctrl + O, while {false, 0, K::F1, 1022}
  // is the F1 key itself. Commands 1100 and 1110 to 1116 have no item in MainMenu, so no grayed
  // state can hold them back.
  static const std::vector<Accelerator> kTable = {
      {true, 'O', K::F1, 1000},   {true, 'S', K::F1, 1001},    {true, 'Q', K::F1, 1004},
      {true, 'Z', K::F1, 1005},   {true, 'Y', K::F1, 1006},    {false, 0, K::F5, 1008},
      {false, 0, K::F6, 1009},    {false, 0, K::F7, 1010},     {false, 0, K::F8, 1011},
      {false, 0, K::F9, 1012},    {false, 0, K::PageUp, 1114}, {false, 0, K::PageDown, 1115},
      {true, 'W', K::F1, 1013},   {true, 'L', K::F1, 1014},    {true, 'T', K::F1, 1015},
      {true, 'N', K::F1, 1016},   {true, 'I', K::F1, 1021},    {false, 0, K::F1, 1022},
      {false, 0, K::Right, 1110}, {false, 0, K::Left, 1111},   {false, 0, K::Down, 1112},
      {false, 0, K::Up, 1113},    {false, 0, K::End, 1116},    {false, 0, K::Tab, 1100},
  };
  return kTable;
}

}  // namespace vornelle
