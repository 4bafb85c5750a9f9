// The editor's part in opening a car from an archive of several models.
#include "ui/archive_files.h"

namespace vornelle {

ModelChooser ArchiveModelChooser(Editor& editor) {
  return [&editor](const std::string& title, const std::vector<std::string>& models,
                   int preselected) {
    int chosen = preselected;
    if (!editor.platform.dialogs->ChooseFromList(
            "Open car archive", "Models in '" + title + "': which one shall be opened?", models,
            chosen))
      return -1;
    return chosen;
  };
}

}  // namespace vornelle
