// The edit panels' own state (owned by the panels' code). Placeholder until the panels
// code fills it in; the Editor aggregate holds one.
#pragma once

namespace vornelle {

struct PanelState {};

}  // namespace vornelle
