// The editor's side of car archives: opening the model inside an archive (with the list
// dialog when the archive does not make the choice plain), its texture, its title, and saving
// the model back into the archive.
#pragma once

#include <string>

#include "ui/editor.h"

namespace vornelle {

// Opens editor.ModelPath when it names a car archive ("A.viv", or "A.viv:NAME.fce" for a
// named entry), as OpenModelFile opens a plain file: 1 loaded, 0 not.
//   * The model is car.fce when it is the archive's only FCE entry; when there is no car.fce
//     or there are several FCE entries, a list of the FCE entries asks which one.
//   * It is loaded into a fresh model that replaces the editor's only when it loaded: an
//     archive that cannot be read, is damaged, holds no FCE entry, whose list is cancelled or
//     whose entry is refused leaves the car on screen.
//   * The texture is the entry named after the model with "00.tga" (car00.tga); without one
//     the texture of that name beside the archive, else the one named after the archive
//     (demo.viv: demo00.tga); without either the texture dialog asks.
//   * On success ModelPath is the archive, ArchiveEntry the entry's name as stored, FileTitle
//     "car.viv: car.fce" and the title "Vornelle: car.viv: car.fce".
// On failure LoadedPath and FileTitle are empty and the title is "Vornelle", as for a plain
// file (File > Open puts back what a car still on screen had).
int OpenArchiveModelFile(Editor& editor);

// Saves the model into the archive `target` as Save writes a plain file: a copy of the
// archive the car came from (the file at ModelPath, read again now), else of `target` itself
// when it exists, else a new archive, with the model's entry (ArchiveEntry, else car.fce)
// replaced and every other entry and its place kept.
// `format` is the layout the model is written in.
bool WriteModelIntoArchive(Editor& editor, const std::string& target, FceFormat format);

// The entry the model is in after it was saved to `path`: the same entry (or car.fce) for an
// archive, "" for a plain file.
std::string ArchiveEntryAfterSave(const Editor& editor, const std::string& path);

// "car.viv: car.fce" for an entry of an archive, the file's name for a plain file.
std::string ModelFileTitle(const std::string& path, const std::string& entry);

}  // namespace vornelle
