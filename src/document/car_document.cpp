// The car document.
//
// [SECTION] The record
// [SECTION] Opening
// [SECTION] The texture
// [SECTION] Saving
#include "document/car_document.h"

#include <cerrno>
#include <memory>
#include <new>

#include "editing/colors.h"
#include "model/fce3_io.h"
#include "model/fce_io.h"
#include "model/open_file.h"
#include "model/texture.h"
#include "platform/paths.h"
#include "scene/scene.h"

namespace vornelle {

namespace {

// The largest texture file copied along with a car (a car's TGA is about 1 MB).
constexpr std::size_t kLargestTextureFile = std::size_t{64} << 20;

// Names at most eight models, then gives the number of the rest: ten models give eight names and "
// and 2 more". The result is empty when the archive holds no model, and NoEntryText chooses its
// wording by that.
std::string ModelEntryNames(const LoadedArchive& archive) {
  std::string names;
  const std::vector<int> models = ModelEntries(archive.listing);
  constexpr std::size_t kShown = 8;  // a message names a few; an archive may hold thousands
  for (std::size_t k = 0; k < models.size() && k < kShown; ++k)
    names += (names.empty() ? "" : ", ") +
             ShownName(archive.listing.entries[static_cast<std::size_t>(models[k])].name);
  if (models.size() > kShown) names += " and " + std::to_string(models.size() - kShown) + " more";
  return names;
}

// The name asked for goes through ShownName like the names in the list, so a long name or one with
// control characters cannot spoil the message.
std::string NoEntryText(const LoadedArchive& archive, const std::string& name) {
  const std::string models = ModelEntryNames(archive);
  return "Car archive '" + PathBaseName(archive.path) + "' has no entry '" + ShownName(name) + "'" +
         (models.empty() ? std::string(" and no FCE model!") : " (its FCE models: " + models + ")!");
}

}  // namespace

// [SECTION] The record -----------------------------------------------------------------------

std::string CarPathText(const CarSource& car) {
  // Both fields are tested, so a car that has an entry name but no file yet gives "" and not
  // ":car.fce", which would read as a path.
  return car.entry.empty() || car.file.empty() ? car.file : car.file + ":" + car.entry;
}

std::string CarTitle(const std::string& file, const std::string& entry) {
  return entry.empty() ? PathBaseName(file) : PathBaseName(file) + ": " + entry;
}

std::string CarTitle(const CarSource& car) { return CarTitle(car.file, car.entry); }

// Only joins the two texts: "." and ".." stay as they are, so "../a.fce" with the folder "/home/u"
// becomes "/home/u/../a.fce". The test of the last character keeps a folder such as "/" from
// giving "//a.fce". As only the front is extended, an entry after the colon passes through
// unchanged.
std::string ResolveCarPath(const std::string& path, const std::string& folder) {
  if (path.empty() || path[0] == '/' || folder.empty()) return path;
  return folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::string CarFileOf(const std::string& path) {
  std::string archive, entry;
  return SplitArchivePath(path, archive, entry) ? archive : path;
}

// [SECTION] Opening --------------------------------------------------------------------------

ModelChooser CommandLineChooser(Messages& messages) {
  // The chooser keeps a reference to `messages`, which therefore has to outlive every copy of the
  // returned function.
  return [&messages](const std::string& title, const std::vector<std::string>& models,
                     int preselected) {
    if (models.size() == 1) return 0;
    // The name is compared again because `preselected` is 0 both when the first model is car.fce
    // and when no model has that name. Without the test the command line would silently open the
    // first of several models.
    if (preselected >= 0 && static_cast<std::size_t>(preselected) < models.size() &&
        SameArchiveName(models[static_cast<std::size_t>(preselected)], kArchiveModelName))
      return preselected;
    std::string names;
    for (const std::string& name : models) names += (names.empty() ? "" : ", ") + name;
    messages.Error("Car archive '" + title + "' has no entry '" + kArchiveModelName +
                   "' (its FCE models: " + names + ")!");
    return -1;
  };
}

namespace {

// The model entry to open: the one named, car.fce when the archive makes the choice plain,
// else the chooser's pick. -1 (after any message) when there is none.
int ChooseModelEntry(const LoadedArchive& archive, const std::string& named, Messages& messages,
                     const ModelChooser& choose) {
  const std::string title = PathBaseName(archive.path);
  if (!named.empty()) {
    // The index counts all entries of the archive, not just its models, and so do the other
    // results of this function. Nothing here checks that the named entry is a model.
    const int index = FindArchiveEntry(archive.listing, named);
    if (index < 0) messages.Error(NoEntryText(archive, named));
    return index;
  }
  // A plain choice ends here, before any chooser is called; a negative result means that the
  // models have to be looked at one by one.
  const int plain = DefaultModelEntry(archive.listing);
  if (plain >= 0) return plain;
  const std::vector<int> models = ModelEntries(archive.listing);
  if (models.empty()) {
    messages.Error("Car archive '" + title + "' holds no FCE model!");
    return -1;
  }
  if (models.size() == 1) return models[0];  // the only model, whatever its name
  // The chooser sees names only. Its answer is an index into this list, which runs parallel to
  // `models`; with models at entries 2 and 5, an answer of 1 means entry 5.
  std::vector<std::string> names;
  int preselected = 0;
  for (std::size_t i = 0; i < models.size(); ++i) {
    names.push_back(archive.listing.entries[static_cast<std::size_t>(models[i])].name);
    // When several entries bear the name, the last of them is the one preselected.
    if (SameArchiveName(names.back(), kArchiveModelName)) preselected = static_cast<int>(i);
  }
  // Without a chooser the choice counts as refused. An index out of range is treated the same way
  // and shows no message, since a chooser is expected to have said why.
  const int chosen = choose ? choose(title, names, preselected) : -1;
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= models.size()) return -1;
  return models[static_cast<std::size_t>(chosen)];
}

}  // namespace

// Splits the path first: a plain file goes straight to the model loader, an archive is read whole,
// one entry is chosen and the model is loaded from the bytes in memory. The source record is
// filled in only after the load has succeeded.
bool OpenCar(const std::string& path, CarModel& model, Light& light, FileSystem& files,
             Messages& messages, const ModelChooser& choose, OpenedCar& opened) {
  try {
    // Clears what an earlier car left, so a plain file does not end up with the archive or the
    // entry name of the car before it.
    opened = OpenedCar{};
    std::string archivePath, named;
    if (!SplitArchivePath(path, archivePath, named)) {
      if (!LoadModelFile(model, light, files, messages, path)) return false;
      opened.source.file = path;
      // The format is known only after the load, which is why it is taken from the model here.
      opened.source.format = model.SourceFormat;
      opened.source.texturePath = TexturePathBeside(path);
      return true;
    }
    // The archive is read into `opened` and not into a local, because ReadCarTexture and
    // CarTextureBytes later take the texture from the same bytes.
    if (!ReadCarArchive(files, messages, archivePath, opened.archive)) return false;
    const int entry = ChooseModelEntry(opened.archive, named, messages, choose);
    if (entry < 0) return false;
    if (!LoadModelEntry(model, light, messages, opened.archive, entry, false)) return false;
    opened.source.file = archivePath;
    // Records the name as stored, not as typed. Names match without regard to case, so
    // "A.viv:CAR.FCE" may open an entry stored as "car.fce", and titles and later saves then use
    // the stored spelling.
    opened.source.entry = opened.archive.listing.entries[static_cast<std::size_t>(entry)].name;
    opened.source.format = model.SourceFormat;
    // A first guess only, the place beside the archive; ReadCarTexture sets the path anew once it
    // has looked.
    opened.source.texturePath = PathFolder(archivePath) + TextureNameFor(opened.source.entry);
    return true;
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
}

// Call it after a successful OpenCar. Refused smoothing data come first, so a damaged car gets the
// message box and not also the status line; `status` may be an empty function.
void FinishCarLoad(CarModel& model, Messages& messages,
                   const std::function<void(const std::string&)>& status) {
  // Only data that were there and refused are damaged; a car made by another program has
  // none of ours and simply gets the default groups.
  if (model.SmoothingDataRejected)
    messages.Message("Surface smoothing data are damaged or can't be loaded!");
  else if (!model.Header.HasVrnlMarker() && status)
    status("No smoothing groups stored: default groups made");
  // Runs in every case, also after refused smoothing data, as the colours do not depend on them.
  BuildWorkingColors(model);
}

// [SECTION] The texture ----------------------------------------------------------------------

namespace {

// Where the car's texture is looked for, in order: the archive's entry named after the model
// (entry >= 0), then the files.
struct TexturePlaces {
  // Index into the archive's listing; -1 for a plain file or when the archive has no such entry.
  int entry = -1;
  std::vector<std::string> files;
};

// The one place that decides the search order, shared by ReadCarTexture and CarTextureBytes so
// that both find the same texture. `files` holds at least one path in either case, and the callers
// rely on that when they take its front. For car.fce in /cars/demo.viv the files are
// /cars/car00.tga, then /cars/demo00.tga.
TexturePlaces TexturePlacesOf(const OpenedCar& opened) {
  const CarSource& car = opened.source;
  TexturePlaces places;
  if (car.entry.empty()) {
    places.files = {TexturePathBeside(car.file)};
    return places;
  }
  const std::string name = TextureNameFor(car.entry);
  places.entry = FindArchiveEntry(opened.archive.listing, name);
  places.files = {PathFolder(car.file) + name, TexturePathBeside(car.file)};
  return places;
}

}  // namespace

// Needs the archive that OpenCar left in `opened`, since a texture entry is read from those bytes
// and not from disk.
TextureFound ReadCarTexture(CarModel& model, Messages& messages, FileSystem& files,
                            OpenedCar& opened) {
  CarSource& car = opened.source;
  const TexturePlaces places = TexturePlacesOf(opened);
  // The record is reset before the search, so each early return below leaves no home and the first
  // place looked at as the path.
  car.texture = TextureHome::None;
  car.textureEntry.clear();
  car.texturePath = places.files.front();
  if (places.entry >= 0) {
    // An entry that cannot be read ends the search. The files beside the archive are not tried in
    // its stead, so the user hears of the damage and does not get another picture unawares.
    if (!ReadTextureEntry(model, messages, opened.archive, places.entry))
      return TextureFound::Damaged;
    car.texture = TextureHome::Entry;
    car.textureEntry = opened.archive.listing.entries[static_cast<std::size_t>(places.entry)].name;
    return TextureFound::Read;
  }
  for (const std::string& path : places.files) {
    std::unique_ptr<File> texture = files.OpenForReading(path);
    // A file that cannot be opened counts as absent, whatever the reason, and the next place is
    // tried.
    if (!texture) continue;
    if (!ReadTexture(model, messages, *texture)) return TextureFound::Damaged;
    car.texture = TextureHome::File;
    car.texturePath = path;
    return TextureFound::Read;
  }
  // Otherwise a texture loaded before would still count as this car's.
  model.TextureLoaded = false;
  return TextureFound::Missing;
}

// Follows the same places as ReadCarTexture but leaves the model and the car's record alone.
bool CarTextureBytes(const OpenedCar& opened, FileSystem& files, Messages& messages,
                     std::vector<std::uint8_t>& bytes, std::string& name, std::size_t limit) {
  const TexturePlaces places = TexturePlacesOf(opened);
  // Set before the search, so the caller has a name to show when nothing is found.
  name = PathBaseName(places.files.front());
  if (places.entry >= 0) {
    const ArchiveEntry& e = opened.archive.listing.entries[static_cast<std::size_t>(places.entry)];
    // The offset is compared first, so the subtraction cannot go below zero. With 100 bytes in the
    // archive, an entry of 20 bytes at offset 90 is refused because only 10 are left.
    if (e.offset > opened.archive.bytes.size() || e.size > opened.archive.bytes.size() - e.offset)
      return false;
    name = e.name;
    bytes.assign(opened.archive.bytes.begin() + static_cast<std::ptrdiff_t>(e.offset),
                 opened.archive.bytes.begin() + static_cast<std::ptrdiff_t>(e.offset + e.size));
    return true;
  }
  for (const std::string& path : places.files) {
    if (!files.Exists(path)) continue;
    name = PathBaseName(path);
    // The first file that exists decides: when reading it fails, the next place is not tried.
    return ReadWholeFile(files, messages, path, bytes, limit);
  }
  return false;
}

std::string TextureNotFoundText(const CarSource& car) {
  return "Texture file '" + PathBaseName(car.texturePath) + "' not found!";
}

// The car's record changes only after the picture has been read, so a refused file leaves the old
// path and home in place.
bool ReadChosenTexture(CarModel& model, Messages& messages, FileSystem& files, CarSource& car,
                       const std::string& path) {
  // Cleared first, so that an error left over from an earlier call is not shown as the reason.
  // When opening fails without setting errno, the box falls back to "no such file".
  errno = 0;
  std::unique_ptr<File> chosen = files.OpenForReading(path);
  if (!chosen) {
    messages.SystemError(errno ? errno : ENOENT, "reading", path);
    model.TextureLoaded = false;
    return false;
  }
  if (!ReadTexture(model, messages, *chosen)) return false;
  car.texture = TextureHome::File;
  car.texturePath = path;
  car.textureEntry.clear();
  return true;
}

// Works from the text of the path alone and never looks at the disk or into the archive. When an
// archive path names no entry, car.fce is assumed.
std::string DefaultTexturePath(const std::string& carPath) {
  std::string archive, entry;
  if (!SplitArchivePath(carPath, archive, entry)) return TexturePathBeside(carPath);
  return PathFolder(archive) + TextureNameFor(entry.empty() ? kArchiveModelName : entry);
}

// [SECTION] Saving ---------------------------------------------------------------------------

namespace {

// The boxes of a save, with the FCE3 question this car has had a yes to answered at once.
class Fce3Answers final : public Messages {
 public:
  // `yes` is the question accepted in an earlier save, "" when there was none. SaveCar reads
  // `accepted` back afterwards and stores it in the car's record.
  Fce3Answers(Messages& inner, const std::string& yes) : inner_(inner), accepted(yes) {}
  void Error(const std::string& text) override { inner_.Error(text); }
  void Message(const std::string& text) override { inner_.Message(text); }
  bool Question(const std::string& text) override {
    // The whole text is compared, so a yes holds for that very wording only: as soon as the
    // question reads differently, the user is asked again.
    if (!accepted.empty() && text == accepted) return true;
    const bool yes = inner_.Question(text);
    // Only a yes is remembered; a no leaves the earlier accepted text as it was.
    if (yes) accepted = text;
    return yes;
  }
  Answer ThreeWay(const std::string& text) override { return inner_.ThreeWay(text); }

 private:
  Messages& inner_;

 public:
  std::string accepted;
};

// The bytes of the car's texture as its home keeps them: the TGA file, the archive's entry,
// or the texture in memory. False (after any box) when they cannot be had.
bool TextureBytes(const CarModel& model, const CarSource& car, FileSystem& files,
                  Messages& messages, const LoadedArchive* sourceArchive,
                  std::vector<std::uint8_t>& bytes) {
  switch (car.texture) {
    case TextureHome::Pending:
      bytes = TextureTga(model);
      // An empty result means that no TGA could be made from the model's texture.
      return !bytes.empty();
    case TextureHome::File:
      return ReadWholeFile(files, messages, car.texturePath, bytes, kLargestTextureFile);
    case TextureHome::Entry: {
      // Declared outside the test below because `archive` may point to it until the bytes have
      // been copied.
      LoadedArchive own;
      const LoadedArchive* archive = sourceArchive;
      // A caller that has already read the car's archive passes it in, which saves a second read;
      // SaveIntoFile has none and lets it be read here from car.file.
      if (!archive) {
        if (!ReadCarArchive(files, messages, car.file, own)) return false;
        archive = &own;
      }
      const int index = FindArchiveEntry(archive->listing, car.textureEntry);
      if (index < 0) return false;
      const ArchiveEntry& e = archive->listing.entries[static_cast<std::size_t>(index)];
      bytes.assign(archive->bytes.begin() + static_cast<std::ptrdiff_t>(e.offset),
                   archive->bytes.begin() + static_cast<std::ptrdiff_t>(e.offset + e.size));
      return true;
    }
    case TextureHome::None:
    default:
      return false;
  }
}

// The boxes of a save's own steps: each error ends by saying that the car is not saved, and
// why a save reads at all when it was reading that failed.
class NotSavedMessages final : public Messages {
 public:
  // Keeps the pointer, not a copy of the text, so `why` must outlive the object; the two constants
  // below do.
  NotSavedMessages(Messages& target, const char* why) : target_(target), why_(why) {}
  void Error(const std::string& text) override {
    // A text that already says "not saved" is passed on unchanged, so the user does not read it
    // twice.
    target_.Error(text.find("not saved") != std::string::npos ? text : text + why_);
  }
  void Message(const std::string& text) override { target_.Message(text); }
  bool Question(const std::string& text) override { return target_.Question(text); }
  Answer ThreeWay(const std::string& text) override { return target_.ThreeWay(text); }

 private:
  Messages& target_;
  const char* why_;
};

constexpr const char* kNotSaved = "\nThe car is not saved!";
constexpr const char* kReadForSaving =
    "\nSaving reads the archive again, to keep its other entries: the car is not saved!";

// Builds the new archive in memory from a base archive, then hands the model and, when it goes
// along, the texture to one store call. `car` is changed only after that call has succeeded.
bool SaveIntoArchive(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                     CarSource& car, const std::string& archivePath, std::string entry,
                     FceFormat format, const SaveOptions& options) {
  // The copy starts from the archive the car came from, else from the archive being written
  // to when there is one, else from nothing.
  const bool fromArchive = !car.entry.empty();
  if (entry.empty()) entry = fromArchive ? car.entry : std::string(kArchiveModelName);
  // The car's own archive wins even when the target exists: a car opened from A.viv and saved to
  // B.viv takes along the other entries of A.viv, not those of B.viv.
  std::string base;
  if (fromArchive)
    base = car.file;
  else if (files.Exists(archivePath))
    base = archivePath;
  LoadedArchive archive;
  // Two wrappers, because an error while reading the base needs the explanation that saving reads
  // at all, and an error while writing does not.
  NotSavedMessages reading(messages, kReadForSaving), writing(messages, kNotSaved);
  if (!base.empty() && !ReadCarArchive(files, reading, base, archive)) return false;

  // The texture goes into the archive as the model's texture entry: always when it is
  // pending, on Save as when it lives elsewhere and the archive has none of its own.
  const std::string textureName = TextureNameFor(entry);
  const bool hasTexture = FindArchiveEntry(archive.listing, textureName) >= 0;
  // The texture counts as already there only when the base is the car's own archive and the
  // texture entry bears the name that belongs to the model's new entry. Saving car.fce under
  // another entry name may therefore call for a second texture entry.
  const bool alreadyThere = car.texture == TextureHome::Entry && base == car.file &&
                            SameArchiveName(car.textureEntry, textureName);
  const bool carry =
      model.TextureLoaded && !alreadyThere &&
      (car.texture == TextureHome::Pending ||
       (options.takeTextureAlong && car.texture != TextureHome::None && !hasTexture));
  // The block in `also` points into this buffer, so the buffer must stay alive and unchanged until
  // StoreModelInArchive returns.
  std::vector<std::uint8_t> texture;
  std::vector<ArchiveBlock> also;
  // Uses the plain `messages`: when the texture cannot be had, the car is still saved without it,
  // and "The car is not saved!" would be untrue.
  if (carry && TextureBytes(model, car, files, messages, fromArchive ? &archive : nullptr, texture))
    also.push_back(ArchiveBlock{textureName, texture.data(), texture.size()});

  if (!StoreModelInArchive(model, light, files, writing, archive, entry, archivePath, format, also))
    return false;
  car.file = archivePath;
  car.entry = entry;
  // The archive's own entry name, as it is stored, when the model took an existing one.
  const int stored = FindArchiveEntry(archive.listing, entry);
  if (stored >= 0) car.entry = archive.listing.entries[static_cast<std::size_t>(stored)].name;
  // `also` is empty when the texture was not carried or its bytes could not be had; the texture
  // then keeps its old home.
  if (!also.empty()) {
    car.texture = TextureHome::Entry;
    car.textureEntry = textureName;
    car.texturePath = PathFolder(archivePath) + textureName;
  }
  return true;
}

bool SaveIntoFile(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                  CarSource& car, const std::string& path, FceFormat format,
                  const SaveOptions& options) {
  NotSavedMessages writing(messages, kNotSaved);
  // The model is written first. What follows concerns only the texture, and none of the returns
  // below reports a failed save.
  if (!WriteModelFile(model, light, files, writing, path, format)) return false;
  // The old record is kept because car.file and car.entry are overwritten next, while a texture
  // entry must still be looked up in the archive the car came from.
  const CarSource before = car;
  car.file = path;
  car.entry.clear();

  // The texture goes beside the file as its texture file (NEW00.tga for NEW.fce).
  const std::string to = TexturePathBeside(path);
  // A texture file that already is the target's own is left out, since it would be copied onto
  // itself. A pending texture goes without regard to the option.
  const bool carry = model.TextureLoaded &&
                     (before.texture == TextureHome::Pending ||
                      (options.takeTextureAlong &&
                       (before.texture == TextureHome::Entry ||
                        (before.texture == TextureHome::File && before.texturePath != to))));
  if (!carry) {
    if (car.texture == TextureHome::Entry) {
      // The archive's texture stays there: the new file has none of its own.
      car.texture = TextureHome::None;
      car.textureEntry.clear();
      car.texturePath = to;
    }
    return true;
  }
  if (files.Exists(to) &&
      !messages.Question("Texture file '" + PathBaseName(to) +
                         "' exists already.\nReplace it with the car's texture?")) {
    if (car.texture == TextureHome::Pending) car.texture = TextureHome::None;
    return true;
  }
  std::vector<std::uint8_t> bytes;
  if (!TextureBytes(model, before, files, messages, nullptr, bytes)) return true;
  if (!WriteFileSafely(files, messages, to, bytes.data(), bytes.size())) return true;
  car.texture = TextureHome::File;
  car.texturePath = to;
  car.textureEntry.clear();
  return true;
}

}  // namespace

// Settles the FCE3 question, then saves into an archive or a plain file according to how the
// target path splits. The model's SourceFormat changes only when the save has worked.
bool SaveCar(CarModel& model, Light& light, FileSystem& files, Messages& messages, CarSource& car,
             const std::string& target, FceFormat format, const SaveOptions& options) {
  try {
    Fce3Answers answers(messages, car.fce3Accepted);
    // Asked before anything is read or written, so a no leaves the disk untouched.
    if (format == FceFormat::Fce3 && !ConfirmFce3Save(model, answers)) return false;
    // Both ways of saving work on this copy, which replaces `car` only at the end. A failure
    // halfway, even a lack of memory, therefore leaves the caller's record as it was.
    CarSource saved = car;
    std::string archive, entry;
    const bool ok =
        SplitArchivePath(target, archive, entry)
            ? SaveIntoArchive(model, light, files, messages, saved, archive, entry, format, options)
            : SaveIntoFile(model, light, files, messages, saved, target, format, options);
    if (!ok) return false;
    model.SourceFormat = format;
    saved.format = format;
    // An accepted question is kept only when the save succeeds; after a failed save it is asked
    // again.
    saved.fce3Accepted = answers.accepted;
    car = std::move(saved);
    return true;
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
}

}  // namespace vornelle
