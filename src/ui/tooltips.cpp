// The buttons' tooltips.
#include "ui/tooltips.h"

#include "ui/editor.h"

namespace vornelle {

namespace {

// One button's tooltip. The pointers refer to string literals, so nothing is owned or freed.
struct Tip {
  int id;
  const char* text;
  // An empty string, not null, when the button has no key, since ButtonToolTip reads the first
  // character without a null test.
  const char* key;
};

// Searched by id, so the order of the rows does not matter, and ids may have gaps such as 1226 to
// 1229. If an id appeared twice, the first row would win. A new button needs a row here or its
// tooltip stays empty. The key is display text only: changing it here alters the tooltip and binds
// nothing, and several buttons may name the same key, as the view buttons 1239 to 1245 do with
// Tab.
constexpr Tip kTips[] = {
    {1200, "Open an FCE file", "Strg-O"},
    {1201, "Save", "Strg-S"},
    {1202, "Save as", "Strg-Shift-S"},
    {1203, "Undo", "Strg-Z"},
    {1204, "Redo", "Strg-Y"},
    {1205, "Reset the camera", ""},
    {1206, "Reset the light", ""},
    {1207, "New smoothing group from the selection", ""},
    {1208, "Add the selection to the current group", ""},
    {1209, "Delete the current group", ""},
    {1210, "Remove the selection from its group", ""},
    {1211, "Deselect all triangles", ""},
    {1212, "Smooth across the current group's borders", ""},
    {1213, "Hard borders for the current group", ""},
    {1214, "Import a part (OBJ or DXF)", ""},
    {1215, "Export the current part (OBJ or DXF)", ""},
    {1216, "Duplicate the current part, dummy or colour", ""},
    {1217, "Delete the current part, dummy or colour", "Delete"},
    {1218, "Mirror the current part along X", ""},
    {1219, "Mirror the current part along Y", ""},
    {1220, "Mirror the current part along Z", ""},
    {1221, "Centre the part's shape on its origin", ""},
    {1222, "Move the part's origin to the centre of its shape", ""},
    {1223, "Add a dummy with the chosen special name", ""},
    {1224, "Add a light dummy from the code lists", ""},
    {1225, "Help", "F1"},
    {1230, "Camera/Light", "F5"},
    {1231, "Parts", "F6"},
    {1232, "Surfaces", "F7"},
    {1233, "Dummies", "F8"},
    {1234, "Colors", "F9"},
    {1235, "Wireframes", "Strg-W"},
    {1236, "Solid", "Strg-L"},
    {1237, "Textures", "Strg-T"},
    {1238, "Normals", "Strg-N"},
    {1239, "Free camera", "Tab"},
    {1240, "Front view", "Tab"},
    {1241, "Side view", "Tab"},
    {1242, "Top view", "Tab"},
    {1243, "Back view", "Tab"},
    {1244, "Other side view", "Tab"},
    {1245, "Bottom view", "Tab"},
    {1246, "Orbit about the current part", ""},
    {1247, "Camera orbit animation", ""},
    {1248, "The mouse pans the camera", ""},
    {1249, "The mouse turns the camera", ""},
    {1250, "The light follows the camera", ""},
    {1251, "Light orbit animation", ""},
    {1252, "The mouse turns the light", ""},
    {1253, "Move along X", ""},
    {1254, "Move along Y", ""},
    {1255, "Move along Z", ""},
    {1256, "Moving moves the part", ""},
    {1257, "Moving moves only the part's origin", ""},
    {1258, "Pick triangles", ""},
    {1259, "Select triangles wholly inside a rectangle", ""},
    {1260, "Select triangles touching a rectangle", ""},
    {1261, "Paint smooth edges", ""},
    {1262, "Paint hard edges", ""},
    {1263, "Body colours", ""},
    {1264, "Interior colours", ""},
    {1265, "Second body colours", ""},
    {1266, "Driver colours", ""},
};

}  // namespace

std::string ButtonToolTip(int id) {
  // A linear search over the table. The key is appended in brackets only when it is not empty:
  // 1200 gives "Open an FCE file (Strg-O)", while 1205 gives just "Reset the camera". Because one
  // branch is a std::string, the plain text of the other is converted to one as well.
  for (const Tip& t : kTips)
    if (t.id == id) return t.key[0] ? std::string(t.text) + " (" + t.key + ")" : t.text;
  return "";
}

}  // namespace vornelle
