// The car document: where a car came from and where it goes. Opening a car from a path (a
// plain FCE file, an archive, or a named entry of one), finding its texture, finishing the
// load, and saving it to its source or a new target with the texture going where the target
// keeps textures. The editor (any desktop layer) and the command line call these and add
// only their own dialogs.
//
// [SECTION] The record
// [SECTION] Opening
// [SECTION] The texture
// [SECTION] Saving
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/car_archive.h"
#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// [SECTION] The record -----------------------------------------------------------------------

// Where the car's texture is kept.
enum class TextureHome {
  None,     // no texture read (texturePath: where the texture dialog starts)
  File,     // a TGA file (texturePath: that file)
  Entry,    // an entry of the car's archive (textureEntry; texturePath: the name it has beside)
  Pending,  // in memory only, as an imported car's: the first save writes it
};

// Where a car came from. `file` is "" for a car that has no file yet (an imported one).
struct CarSource {
  std::string file;   // the plain FCE file or the archive, '/' paths
  std::string entry;  // the model's entry as the archive stores its name; "" for a plain file
  FceFormat format = FceFormat::Fce4;
  TextureHome texture = TextureHome::None;
  std::string texturePath;
  std::string textureEntry;
  // The FCE3 "cannot hold" question this car's user has said yes to: the same question is
  // not asked again on the next save of this car.
  std::string fce3Accepted;
};

// "A.viv:car.fce" for an archive's entry, the file itself for a plain file: the path that
// opens the same car again without a question.
std::string CarPathText(const CarSource& car);
// "car.viv: car.fce" for an archive's entry, "car.fce" for a plain file.
std::string CarTitle(const CarSource& car);
// The same for a path and an entry ("" for a plain file).
std::string CarTitle(const std::string& file, const std::string& entry);
// A path given relative to `folder` (the shell's folder when the program started) made
// absolute; an absolute path, or one with `folder` empty, stays as it is.
std::string ResolveCarPath(const std::string& path, const std::string& folder);
// The file a car path names on disk: the archive of "A.viv:NAME.fce", else the path.
std::string CarFileOf(const std::string& path);

// [SECTION] Opening --------------------------------------------------------------------------

// Picks one of the archive's FCE entries (`models`, directory order) when the archive does
// not make the choice plain; `preselected` is car.fce's place, else 0. Returns an index into
// `models`, or -1 to refuse (after showing why, if the chooser shows anything).
using ModelChooser = std::function<int(const std::string& archiveTitle,
                                       const std::vector<std::string>& models, int preselected)>;

// The command line's chooser: car.fce, or the only model, else "Car archive 'A.viv' has no
// entry 'car.fce' (its FCE models: a.fce, b.fce)!".
ModelChooser CommandLineChooser(Messages& messages);

// An opened car: its record and, for a car from an archive, the archive as read (so the
// texture entry is read from the same bytes).
struct OpenedCar {
  CarSource source;
  LoadedArchive archive;
};

// Loads the car that `path` names into `model` (a fresh one; CurrentPart is kept when the car
// has that part). "A.viv" opens its only FCE entry, else asks `choose`; "A.viv:NAME.fce" opens that entry without asking. The boxes are those of
// LoadModelFile and ReadCarArchive, "Car archive 'A.viv' holds no FCE model!" and "Car
// archive 'A.viv' has no entry 'NAME' (its FCE models: ...)!". False when nothing was
// loaded; `opened` then holds nothing of use.
bool OpenCar(const std::string& path, CarModel& model, Light& light, FileSystem& files,
             Messages& messages, const ModelChooser& choose, OpenedCar& opened);

// After a load: "Surface smoothing data are damaged or can't be loaded!" when data of ours
// were refused; otherwise, for a car without any, `status` (when given) gets "No smoothing
// groups stored: default groups made". The working colours are built from the header.
void FinishCarLoad(CarModel& model, Messages& messages,
                   const std::function<void(const std::string&)>& status);

// [SECTION] The texture ----------------------------------------------------------------------

enum class TextureFound { Read, Damaged, Missing };

// Reads the car's texture: for a car from an archive the entry named after the model
// (car.fce: car00.tga), else that name beside the archive, else the one named after the
// archive (demo.viv: demo00.tga); for a plain file the one beside it (car.fce: car00.tga).
// Read: the texture home is set. Damaged: a file was found and its boxes shown. Missing:
// nothing found, nothing shown (TextureNotFoundText says so). For the last two the home is
// None and texturePath is where the texture dialog starts.
TextureFound ReadCarTexture(CarModel& model, Messages& messages, FileSystem& files,
                            OpenedCar& opened);
// The bytes of the texture ReadCarTexture would read, as they are stored (not read as a
// picture), at most `limit` of them; `name` is the found entry's or file's name, else the
// first name looked for. False when none is found or it cannot be read.
bool CarTextureBytes(const OpenedCar& opened, FileSystem& files, Messages& messages,
                     std::vector<std::uint8_t>& bytes, std::string& name, std::size_t limit);
// "Texture file 'car00.tga' not found!" for the texture ReadCarTexture looked for first.
std::string TextureNotFoundText(const CarSource& car);
// Reads the texture file `path` the user chose; its home becomes that file. False after the
// boxes (the system error box for a file that cannot be opened).
bool ReadChosenTexture(CarModel& model, Messages& messages, FileSystem& files, CarSource& car,
                       const std::string& path);
// The texture file named beside the car on disk (for a part's material file): texturePath.
std::string DefaultTexturePath(const std::string& carPath);

// [SECTION] Saving ---------------------------------------------------------------------------

struct SaveOptions {
  // Save as: the texture goes where the target keeps textures (beside a plain file, into an
  // archive that has none) when it lives elsewhere. A pending texture always goes.
  bool takeTextureAlong = false;
};

// Saves the car to `target` ("B.fce", "B.viv", "B.viv:NAME.fce") in `format`.
//   * A plain target is written as SaveModelFile writes it.
//   * An archive target is a copy of the archive the car came from, else of the target itself
//     when it exists, else a new archive, with the model's entry (the named one, else the
//     car's own entry, else car.fce) in place and every other entry kept.
//   * FCE3 asks ConfirmFce3Save once per car and question: a question already said yes to
//     for this car is not asked again.
//   * The texture: a pending one is written beside a plain target (asking before an existing
//     file is replaced) or into the archive as the model's texture entry; with
//     takeTextureAlong a texture from a file or an entry goes along the same way.
// On success `car` names the target, the entry and the format, and the texture's new home.
// False, with the boxes shown and `car` as it was, when the save was refused or failed; the
// model's file is then unchanged. The model's texture is never touched.
bool SaveCar(CarModel& model, Light& light, FileSystem& files, Messages& messages,
             CarSource& car, const std::string& target, FceFormat format,
             const SaveOptions& options = {});

}  // namespace vornelle
