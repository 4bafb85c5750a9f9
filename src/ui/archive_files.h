// The editor's part in opening a car from an archive of several models: the list dialog.
#pragma once

#include "document/car_document.h"
#include "ui/editor.h"

namespace vornelle {

// The chooser OpenCar asks when an archive does not make the choice plain: "Open car archive",
// "Models in 'two.viv': which one shall be opened?", car.fce offered first. Cancelling
// refuses.
ModelChooser ArchiveModelChooser(Editor& editor);

}  // namespace vornelle
