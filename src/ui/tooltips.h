// The tooltip of every button: what it does and, where one exists, its key, named as the
// menus name keys ("Strg-O", "F5").
#pragma once

#include <string>

namespace vornelle {

// "" for an id that is no button.
std::string ButtonToolTip(int id);

}  // namespace vornelle
