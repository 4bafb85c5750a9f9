// A car inside its game archive (car.viv): finding the model and texture entries, loading
// them as the plain files are loaded, and saving the model back with every other entry kept.
//
// [SECTION] Archive paths
// [SECTION] Reading
// [SECTION] Writing
// [SECTION] Extraction
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// [SECTION] Archive paths --------------------------------------------------------------------

// Largest archive file read (a real car archive is about 3 MB).
constexpr std::size_t kLargestArchiveFile = std::size_t{512} << 20;
// The entry a car archive keeps its model in.
constexpr const char* kArchiveModelName = "car.fce";

// True when the path ends in ".viv" (any case).
bool IsArchivePath(const std::string& path);
// "A.viv:NAME.fce" gives "A.viv" and "NAME.fce"; "A.viv" gives "A.viv" and "". False (and
// nothing set) when the text names no archive.
bool SplitArchivePath(const std::string& text, std::string& archive, std::string& entry);
// True for a name ending in ".fce" (any case).
bool IsFceName(const std::string& name);
// The texture entry that belongs to a model entry: "car.fce" gives "car00.tga".
std::string TextureNameFor(const std::string& modelName);

// [SECTION] Reading --------------------------------------------------------------------------

struct LoadedArchive {
  std::string path;
  std::vector<std::uint8_t> bytes;
  ArchiveListing listing;
};

// Reads and lists the archive at `path`. A file that cannot be read shows the system error
// box; one that breaks the format shows "Car archive 'NAME' is damaged: FAULT!". False in
// either case, with `archive` empty.
bool ReadCarArchive(FileSystem& files, Messages& messages, const std::string& path,
                    LoadedArchive& archive);

// Indices of the entries named *.fce, in directory order.
std::vector<int> ModelEntries(const ArchiveListing& listing);
// The entry opened without asking: car.fce when it is the archive's only FCE entry; -1 when
// there is no car.fce or there are several FCE entries.
int DefaultModelEntry(const ArchiveListing& listing);

// Loads entry `entry` (an index into the listing) into `model` as LoadModel loads a file:
// the same checks, boxes and results.
bool LoadModelEntry(CarModel& model, Light& light, Messages& messages, const LoadedArchive& archive,
                    int entry, bool keepTexture);
// Reads entry `entry` as the texture, as ReadTexture reads a file.
bool ReadTextureEntry(CarModel& model, Messages& messages, const LoadedArchive& archive, int entry);

// [SECTION] Writing --------------------------------------------------------------------------

// Saves the model as entry `entry` into a copy of the archive `source`, read again now, and
// writes the copy to `target` (which may be `source`). Every other entry keeps its bytes and
// its place; an entry not in the archive is added at the end. With `source` empty the new
// archive holds the model alone. The model is written in the format it came from
// (SourceFormat): as SaveModel leaves it, an NFS3 car as SaveFce3 leaves it, after
// ConfirmFce3Save. False, with a box and the target unchanged, when the source cannot be
// read, the save is refused or the write fails (the archive goes through WriteFileSafely).
bool SaveModelIntoArchive(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                          const std::string& source, const std::string& entry,
                          const std::string& target);
// The same in `format`; FCE3 first asks ConfirmFce3Save, and a refusal returns false with
// nothing written. After a save SourceFormat is `format`.
bool SaveModelIntoArchive(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                          const std::string& source, const std::string& entry,
                          const std::string& target, FceFormat format);

// Writes the model as entry `entry` of a copy of `archive` (empty: a new archive) to `target`
// as SaveModelIntoArchive does, but without asking ConfirmFce3Save (the caller has asked), and
// with the entries of `also` written too, each in the place of the entry of its name or at
// the end. An entry of `also` named `entry` is left out.
bool StoreModelInArchive(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                         const LoadedArchive& archive, const std::string& entry,
                         const std::string& target, FceFormat format,
                         const std::vector<ArchiveBlock>& also);

// [SECTION] Extraction -----------------------------------------------------------------------

// A name that can be made as a file in a folder as it is: not empty, no folder separator (of
// either system), not "." or "..".
bool IsPlainFileName(const std::string& name);

// Writes entries of `archive` as files of their names in `folder` itself, made (with the folders
// above it) when missing. `selectors` name the entries ("NAME", or "NAME#K" for the K-th of a
// name several entries share); none: every entry, refused when two share a name. Nothing is
// ever written through a link: without `force` anything already at a name refuses the whole
// extraction before a file is written; with it, what stands there is replaced (a link itself,
// never the file it points to). False with `fault` set (in the user's words, for the caller to
// show) or after the system error box; `written` lists the entries put in place until then.
bool ExtractArchiveEntries(FileSystem& files, Messages& messages, const LoadedArchive& archive,
                           const std::string& folder, const std::vector<std::string>& selectors,
                           bool force, std::vector<std::string>& written, std::string& fault);

}  // namespace vornelle
