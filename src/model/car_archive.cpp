// A car inside its game archive.
//
// [SECTION] Archive paths
// [SECTION] Reading
// [SECTION] Writing
// [SECTION] Extraction
#include "model/car_archive.h"

#include <cerrno>
#include <memory>
#include <new>

#include "model/fce3_io.h"
#include "model/fce_io.h"
#include "model/texture.h"

namespace vornelle {

namespace {

// The length test comes first: without it the subtraction would wrap for a text shorter than `end`
// and substr would throw. A text equal to `end` passes, so ".viv" alone counts as an archive path.
bool EndsWithNoCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         SameArchiveName(std::string_view(text).substr(text.size() - end.size()), end);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The model as SaveModel (or SaveFce3) writes it, in memory.
bool SaveModelBytes(CarModel& model, Light& light, Messages& messages,
                    std::vector<std::uint8_t>& bytes, FceFormat format = FceFormat::Fce4) {
  // The savers write to a File, so a memory-backed one lets them serve the archive unchanged.
  // `bytes` is replaced only after a successful save.
  MemoryFile file(messages);
  if (!(format == FceFormat::Fce3 ? SaveFce3(model, light, file) : SaveModel(model, light, file)))
    return false;
  bytes = file.TakeBytes();
  return true;
}

// A model goes only where a model is kept: an entry named *.fce. False after the box.
bool IsModelEntry(Messages& messages, const std::string& entry, const std::string& target) {
  if (IsFceName(entry)) return true;
  messages.Error("Car archive '" + BaseName(target) + "': the entry '" + ShownName(entry) +
                 "' is no FCE model (a car is saved only into an entry named *.fce); the "
                 "car is not saved!");
  return false;
}

}  // namespace

// [SECTION] Archive paths --------------------------------------------------------------------

bool IsArchivePath(const std::string& path) { return EndsWithNoCase(path, ".viv"); }

// Tries the colons from right to left until the text before one ends in ".viv". "a.viv:x:y.fce"
// fails at the second colon, since "a.viv:x" is no archive path, and splits at the first into
// "a.viv" and "x:y.fce".
bool SplitArchivePath(const std::string& text, std::string& archive, std::string& entry) {
  // The whole text is tested before any colon, so "a.viv:b.viv" is one archive path with a colon
  // in it, not entry "b.viv" of "a.viv".
  if (IsArchivePath(text)) {
    archive = text;
    entry.clear();
    return true;
  }
  // The last ".viv:" after which no folder separator follows.
  for (std::size_t colon = text.rfind(':'); colon != std::string::npos && colon > 0;
       colon = text.rfind(':', colon - 1)) {
    // A slash behind this colon also lies behind every colon further left, so the search can end
    // here. "C:/cars/x.fce" stops this way.
    if (text.find('/', colon) != std::string::npos) return false;
    // The colon needs something after it: "a.viv:" names no entry and is not split here.
    if (IsArchivePath(text.substr(0, colon)) && colon + 1 < text.size()) {
      archive = text.substr(0, colon);
      entry = text.substr(colon + 1);
      return true;
    }
  }
  return false;
}

bool IsFceName(const std::string& name) { return EndsWithNoCase(name, ".fce"); }

std::string TextureNameFor(const std::string& modelName) {
  // Only the last dot counts: "a.b.fce" gives "a.b00.tga". A name without a dot keeps all its text
  // before the "00.tga".
  const std::size_t dot = modelName.find_last_of('.');
  return (dot == std::string::npos ? modelName : modelName.substr(0, dot)) + "00.tga";
}

// [SECTION] Reading --------------------------------------------------------------------------

bool ReadCarArchive(FileSystem& files, Messages& messages, const std::string& path,
                    LoadedArchive& archive) {
  // Emptied first and filled only at the very end, so that every failure in between leaves the
  // caller an empty archive.
  archive = LoadedArchive{};
  // Cleared so that an old error is not reported for this open; if the open fails without setting
  // errno, ENOENT stands in.
  errno = 0;
  std::unique_ptr<File> file = files.OpenForReading(path);
  if (!file) {
    messages.SystemError(errno ? errno : ENOENT, "reading", path);
    return false;
  }
  const std::int64_t size = file->Size();
  // Checked before the buffer is allocated. Exactly 536870912 bytes (512 MiB) still pass, one more
  // is refused; a negative size gets the message without a byte count.
  if (size < 0 || static_cast<std::uint64_t>(size) > kLargestArchiveFile) {
    messages.Error("Car archive '" + BaseName(path) + "' is too large to be read" +
                   (size < 0 ? std::string()
                             : ": " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(kLargestArchiveFile >> 20) + " MiB (" +
                                   std::to_string(kLargestArchiveFile) +
                                   " bytes) that an archive is read up to") +
                   "!");
    return false;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  const bool read = file->Read(bytes.data(), bytes.size());
  // Closed before the result is looked at, so a failed read closes the file too.
  file->Close();
  if (!read) return false;
  std::string fault;
  ArchiveListing listing;
  if (!ListArchive(bytes.data(), bytes.size(), listing, fault)) {
    messages.Error("Car archive '" + BaseName(path) + "' is damaged: " + fault + "!");
    return false;
  }
  archive.path = path;
  // The listing's offsets count from the start of these bytes, so the two must be stored and
  // replaced together.
  archive.bytes = std::move(bytes);
  archive.listing = std::move(listing);
  return true;
}

std::vector<int> ModelEntries(const ArchiveListing& listing) {
  std::vector<int> found;
  for (std::size_t i = 0; i < listing.entries.size(); ++i)
    if (IsFceName(listing.entries[i].name)) found.push_back(static_cast<int>(i));
  return found;
}

int DefaultModelEntry(const ArchiveListing& listing) {
  const std::vector<int> models = ModelEntries(listing);
  // A lone "truck.fce" gives -1 as well: being the only model is not enough, it must also carry
  // the default name.
  if (models.size() != 1) return -1;
  return SameArchiveName(listing.entries[models[0]].name, kArchiveModelName) ? models[0] : -1;
}

bool LoadModelEntry(CarModel& model, Light& light, Messages& messages, const LoadedArchive& archive,
                    int entry, bool keepTexture) {
  // at() throws std::out_of_range for a bad index. The -1 of DefaultModelEntry becomes a huge
  // unsigned number here and throws too, so callers must test for it first.
  const ArchiveEntry& e = archive.listing.entries.at(static_cast<std::size_t>(entry));
  const auto first = archive.bytes.begin() + e.offset;
  // The loader gets its own copy of the entry's bytes, so the loaded archive stays as it was and
  // can be used for a later save.
  MemoryFile file(messages, std::vector<std::uint8_t>(first, first + e.size));
  return LoadModel(model, light, messages, file, keepTexture);
}

bool ReadTextureEntry(CarModel& model, Messages& messages, const LoadedArchive& archive,
                      int entry) {
  const ArchiveEntry& e = archive.listing.entries.at(static_cast<std::size_t>(entry));
  const auto first = archive.bytes.begin() + e.offset;
  MemoryFile file(messages, std::vector<std::uint8_t>(first, first + e.size));
  return ReadTexture(model, messages, file);
}

// [SECTION] Writing --------------------------------------------------------------------------

bool SaveModelIntoArchive(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                          const std::string& source, const std::string& entry,
                          const std::string& target) {
  return SaveModelIntoArchive(model, light, files, messages, source, entry, target,
                              model.SourceFormat);
}

bool SaveModelIntoArchive(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                          const std::string& source, const std::string& entry,
                          const std::string& target, FceFormat format) {
  // Asked before the source is read, so a wrong entry name costs no read and no question.
  // StoreModelInArchive asks again because it can be called directly.
  if (!IsModelEntry(messages, entry, target)) return false;
  LoadedArchive archive;
  try {
    // With no source the archive stays empty, and the store step then builds one that holds just
    // the model.
    if (!source.empty() && !ReadCarArchive(files, messages, source, archive)) return false;
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
  // The question comes only once the source has been read, so the user is not asked about a save
  // that could not go ahead.
  if (format == FceFormat::Fce3 && !ConfirmFce3Save(model, messages)) return false;
  return StoreModelInArchive(model, light, files, messages, archive, entry, target, format, {});
}

bool StoreModelInArchive(CarModel& model, Light& light, FileSystem& files, Messages& messages,
                         const LoadedArchive& archive, const std::string& entry,
                         const std::string& target, FceFormat format,
                         const std::vector<ArchiveBlock>& also) {
  if (!IsModelEntry(messages, entry, target)) return false;
  try {
    std::vector<std::uint8_t> fce;
    if (!SaveModelBytes(model, light, messages, fce, format)) return false;

    // Blocks stand in the order of the listing's entries; `put` relies on this when it uses an
    // index from the listing on `blocks`. Additions therefore go only to the end.
    std::vector<ArchiveBlock> blocks = ArchiveBlocks(archive.bytes.data(), archive.listing);
    auto put = [&](const ArchiveBlock& block) {
      const int index = FindArchiveEntry(archive.listing, block.name);
      if (index >= 0) {
        // Only the data and size change, so the entry keeps its place and its name as the archive
        // spells it. The block refers to the caller's bytes, which must live until WriteArchive
        // has run.
        blocks[static_cast<std::size_t>(index)].data = block.data;
        blocks[static_cast<std::size_t>(index)].size = block.size;
      } else {
        blocks.push_back(block);
      }
    };
    put(ArchiveBlock{entry, fce.data(), fce.size()});
    for (const ArchiveBlock& block : also)
      if (!SameArchiveName(block.name, entry)) put(block);
    std::vector<std::uint8_t> bytes;
    std::string fault;
    // The limit is the one ReadCarArchive applies, so an archive it would refuse to open again is
    // not written. A failure of WriteArchive and an excess size both end in `fault`, tested once
    // below.
    if (WriteArchive(blocks, bytes, fault) && bytes.size() > kLargestArchiveFile)
      fault = "it would be " + std::to_string(bytes.size()) + " bytes, more than an archive is " +
              "read up to (" + std::to_string(kLargestArchiveFile >> 20) + " MiB)";
    if (!fault.empty()) {
      messages.Error("Car archive '" + BaseName(target) + "' cannot be written: " + fault + "!");
      return false;
    }
    // The new archive is complete in memory by now, which is why `target` may be the file the
    // source was read from.
    if (!WriteFileSafely(files, messages, target, bytes.data(), bytes.size())) return false;
    // Set only after the write: a failed save leaves the old format in force for the next one.
    model.SourceFormat = format;
    return true;
  } catch (const std::bad_alloc&) {
    messages.Error("Out of memory!");
    return false;
  }
}

// [SECTION] Extraction -----------------------------------------------------------------------

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// Works in stages: choose entries, check their names, make the folder, look for names already
// taken, then write. An empty `fault` with a false result means that the error went to `messages`
// or was shown by the file itself.
bool ExtractArchiveEntries(FileSystem& files, Messages& messages, const LoadedArchive& archive,
                           const std::string& folder, const std::vector<std::string>& selectors,
                           bool force, std::vector<std::string>& written, std::string& fault) {
  written.clear();
  fault.clear();
  const auto Fail = [&](std::string text) {
    fault = std::move(text);
    return false;
  };
  const ArchiveListing& listing = archive.listing;
  const std::vector<NameOccurrence> occurrences = ArchiveNameOccurrences(listing);
  std::vector<int> chosen;
  std::vector<std::string> asked;  // as the user named them, beside `chosen`
  for (std::size_t a = 0; a < selectors.size(); ++a) {
    int count = 0;
    const int index = SelectArchiveEntry(listing, selectors[a], count);
    const std::string shown = "'" + ShownName(selectors[a]) + "'";
    // Tested apart from the other failures because its message needs `count`: for 2 entries named
    // x it offers x#1 to x#2.
    if (index == kSharedName)
      return Fail("the archive holds " + std::to_string(count) + " entries named " +
                           shown + ": name one of them as " + ShownName(selectors[a]) + "#1 to " +
                           ShownName(selectors[a]) + "#" + std::to_string(count));
    if (index < 0) return Fail("the archive has no entry " + shown);
    chosen.push_back(index);
    asked.push_back(selectors[a]);
  }
  if (selectors.empty()) {
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
      // Selectors could tell such entries apart, but a full extraction would give them the same
      // file name, so it is refused as a whole.
      if (occurrences[i].of > 1) {
        const std::string& name = listing.entries[i].name;
        return Fail("the archive holds " + std::to_string(occurrences[i].of) +
                             " entries named '" + ShownName(name) +
                             "', which would be written over one another: nothing is "
                             "extracted; extract them one by one as " + ShownName(name) +
                             "#1 to " + ShownName(name) + "#" + std::to_string(occurrences[i].of));
      }
      chosen.push_back(static_cast<int>(i));
      asked.push_back(listing.entries[i].name);
    }
  }
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    const std::string& name = listing.entries[static_cast<std::size_t>(chosen[k])].name;
    if (!IsPlainFileName(name))
      return Fail("entry " + std::to_string(chosen[k] + 1) + " '" + ShownName(name) +
                           "' has a name that is no file name");
    // Compares each name with those chosen before it. Selecting x#1 and x#2, or the same entry
    // twice, would write one file over another; the message quotes the selectors as they were
    // typed.
    for (std::size_t j = 0; j < k; ++j)
      if (SameArchiveName(listing.entries[static_cast<std::size_t>(chosen[j])].name, name))
        return Fail("'" + ShownName(asked[j]) + "' and '" + ShownName(asked[k]) +
                             "' would both be written to '" + ShownName(name) +
                             "': extract them one at a time");
  }

  // Reached only after all checks on the selection, so a refused request leaves no new folder
  // behind.
  if (!files.IsDirectory(folder)) {
    if (files.NameTaken(folder)) return Fail("'" + folder + "' is not a folder");
    errno = 0;
    if (!files.MakeFolders(folder)) {
      messages.SystemError(errno ? errno : EIO, "making the folder", folder);
      return false;
    }
  }
  // "out" becomes "out/", and "out/" stays. An empty folder stays empty, since adding a slash
  // would point the files at the root.
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  if (!force) {
    std::string taken;
    int count = 0;
    for (int index : chosen) {
      const std::string path = prefix + listing.entries[static_cast<std::size_t>(index)].name;
      if (!files.NameTaken(path)) continue;
      // Every taken name is counted but only three are listed: five of them give three names "and
      // 2 more".
      if (++count <= 3) taken += (taken.empty() ? "'" : ", '") + ShownName(path) + "'";
    }
    if (count > 3) taken += " and " + std::to_string(count - 3) + " more";
    if (count > 0)
      return Fail(taken + (count == 1 ? " already exists" : " already exist") +
                           " (a file, a folder or a link): nothing is extracted; --force "
                           "replaces them (a link itself, never the file it points to)");
  }
  WriteOptions options;
  options.followLinks = false;
  // Without `force` this also covers a file that turns up after the check above: it shows as
  // EEXIST, either here at the start or at Commit.
  options.replaceExisting = force;
  for (int index : chosen) {
    const ArchiveEntry& e = listing.entries[static_cast<std::size_t>(index)];
    const std::string path = prefix + e.name;
    const std::uint8_t* data = archive.bytes.data() + e.offset;
    errno = 0;
    std::unique_ptr<ReplacementFile> file = files.BeginReplacing(path, options);
    if (!file) {
      if (errno == EEXIST)
        return Fail("'" + ShownName(path) + "' appeared while extracting: it is left "
                             "as it is");
      messages.SystemError(errno ? errno : EIO, "writing", path);
      return false;
    }
    // Returns without Commit for this entry; the files committed before it stay, and `written`
    // names them.
    if (!file->Write(data, e.size)) return false;  // the file showed its error
    errno = 0;
    if (!file->Commit()) {
      if (errno == EEXIST)
        return Fail("'" + ShownName(path) + "' appeared while extracting: it is left "
                             "as it is");
      messages.SystemError(errno ? errno : EIO, "writing", path);
      return false;
    }
    // Added only after Commit, so the list holds no entry whose file is not in place.
    written.push_back(e.name);
  }
  return true;
}



}  // namespace vornelle
