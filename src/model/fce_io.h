// FCE files: loading into the car model and saving from it.
//
// Loading reads the 8248-byte header and the fourteen tables, checks every count, range,
// corner index and the table sizes against the file's real size before it allocates, reads
// or rejects the smoothing data marked "VRNL", turns the model into memory orientation and
// computes the face normals. Saving writes file orientation with compact vertex numbering and
// the smoothing data, then restores the memory form with recomputed normals.
#pragma once

#include <cstdint>
#include <string>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// Bytes of the tables before the smoothing data (tables 0 to 11) for NV vertices and NT
// triangles: 136 NV + 56 NT.
std::uint64_t FceCoreTablesSize(std::uint64_t vertexCount, std::uint64_t triangleCount);

// From this many vertices table 12 has room for the four part tables after the head of the
// smoothing data; below it the writer leaves them out and fills table 12 with "VRNL" words,
// and the reader takes those words in their place, so a saved car of any size reopens with
// its smoothing groups, part flags and smoothing words.
constexpr std::uint32_t kSmoothingCopiesFrom = 260;

// Reads an open FCE file from its start into `model` and closes the file in every case.
// A file without the FCE4 version word that the FCE4 reading refuses is read as an NFS3 car
// (LoadFce3 in fce3_io.h) and the boxes of that reading alone are shown; SourceFormat tells
// which layout was read.
// The old model is released first (the texture too unless keepTexture). A file that breaks
// the format's conditions (counts, packed part ranges, vertex counts above three per triangle,
// corner indices, tables shorter than the header claims, numbers that are not finite or above
// kLargestModelNumber in magnitude in positions, normals and texture coordinates, or above
// twice that in the half size) is refused with
// an error box naming the fault, before anything is allocated for it. Header counts that
// disagree with the part table but stay within it give the "The file may be damaged!" boxes
// and loading goes on. Smoothing data that fail their tests are replaced by the defaults and
// Marker becomes 0 and SmoothingDataRejected true (no box here). On failure the model is empty
// (ModelLoaded false, header reset, no storage, no texture) and false is returned. Clears
// light.IntensitiesValid. `file` may be any File, a MemoryFile included.
bool LoadModel(CarModel& model, Light& light, Messages& messages, File& file, bool keepTexture);

// Writes the loaded model as an FCE file to the open `file` and closes it in every case.
// Leaves the model in memory form with VertexCount, HalfSize, Version, Marker ("VRNL"),
// TableOffsets and FaceNormal recomputed; positions and vertex normals (Normals and
// DamagedNormals) are written as they are and not touched. False when a write failed (the File
// showed the system error box); the model is restored all the same. Clears light.IntensitiesValid.
bool SaveModel(CarModel& model, Light& light, File& file);

// Saves to `path` through WriteFileSafely: the old file is replaced only after every write
// succeeded, keeps its mode and group, and a link to it stays a link. On any failure the error
// box names the file, the old file at `path` is left byte for byte as it was, and false is
// returned.
// Writes the format the car came from (model.SourceFormat).
bool SaveModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                   const std::string& path);
// Writes `format`; FCE3 first asks ConfirmFce3Save (fce3_io.h), and a refusal or a cancel
// returns false with nothing written. After a save SourceFormat is `format`.
bool SaveModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                   const std::string& path, FceFormat format);
// The same without asking ConfirmFce3Save: for a caller that has asked it already.
bool WriteModelFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                    const std::string& path, FceFormat format);

}  // namespace vornelle
