// File > Export car... and File > Import car...: the whole car to and from modelling
// programs (glTF 2.0, and OBJ with MTL out).
#pragma once

#include <string>

#include "ui/editor.h"

namespace vornelle {

// The file-dialog set-ups of the two commands (called with the others at start).
void FillCarDialogSetups(Editor& editor);

// Export car as: the save dialog starts at the car's name with ".glb"; the chosen filter
// decides the format (1 .glb, 2 .gltf, 3 .obj with .mtl) and the extension. The car is
// written with its texture through the safe writer; the status line tells the result.
void CommandExportCar(Editor& editor);

// Import car: the open dialog for .glb and .gltf; the file is read into a fresh model that
// replaces the car on screen only when it was read (a refused file shows its message and
// changes nothing). The imported car is new and unsaved: its title is its suggested file
// name with "(imported)", Save asks for the name, and the first save writes its texture as
// NAME00.tga beside it (or into the archive it is saved into). The caller asked the save
// question before.
void CommandImportCar(Editor& editor);

// Update car from: with a car open, the open dialog for .glb and .gltf ("Update car from:");
// the file's geometry goes onto the open car (UpdateCarFromImport), which keeps its file and
// everything the file cannot carry; the car is modified (Save writes it where it came from,
// with the file's texture where the car keeps textures). The status line gives the summary.
// A refused file shows its message and changes nothing.
void CommandUpdateCar(Editor& editor);

}  // namespace vornelle
