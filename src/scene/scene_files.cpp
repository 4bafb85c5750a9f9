// Writing and reading the files of a whole car through the file layer.
#include <cerrno>

#include "scene/scene.h"

namespace vornelle {

namespace {

// Only the ASCII letters A to Z change, whatever the locale; the other bytes of the path pass
// through untouched.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The slash stays at the end, so folder plus plain name is again a path: "cars/a.glb" gives
// "cars/". A path without a slash gives "", and the name then stands alone.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file name without folder and extension: the base of the files beside it.
std::string BaseNameOf(const std::string& path) {
  std::string name = path.substr(FolderOf(path).size());
  const std::size_t dot = name.find_last_of('.');
  // Only the last extension goes: "my.car.glb" gives "my.car". A dot in first place is kept as
  // part of the name, so ".glb" stays ".glb".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "car" : name;
}

// Writes every file through the safe writer: all of them are written to their temporary
// files first, and only when every one is complete are they put in place, the main file
// last. A failure before that leaves every target as it was and no temporary file behind.
int WriteAll(FileSystem& files, Messages& messages, const std::string& path,
             const std::vector<SceneFile>& content) {
  std::vector<std::pair<std::unique_ptr<ReplacementFile>, std::string>> pending;
  // Entry 0 is the main file. Counting down puts it at the end of `pending`, and the second loop
  // commits in that order, so a new .gltf or .obj appears only after the files it names.
  for (std::size_t i = content.size(); i-- > 0;) {
    const std::string target = content[i].name.empty() ? path : FolderOf(path) + content[i].name;
    // Cleared so that an error left by an earlier call is not reported as this one's; if it is
    // still 0 after a failure, EIO stands in.
    errno = 0;
    std::unique_ptr<ReplacementFile> file = files.BeginReplacing(target, WriteOptions{});
    if (!file) {
      messages.SystemError(errno ? errno : EIO, "writing", target);
      return 0;
    }
    if (!file->Write(content[i].bytes.data(), content[i].bytes.size())) return 0;
    pending.push_back({std::move(file), target});
  }
  // Files committed before a failing one stay replaced, while the main file, being last, is then
  // still the old one.
  for (auto& [file, target] : pending) {
    errno = 0;
    if (!file->Commit()) {
      messages.SystemError(errno ? errno : EIO, "writing", target);
      return 0;
    }
  }
  return 1;
}

bool ReadLimited(FileSystem& files, const std::string& path, std::size_t limit,
                 std::vector<std::uint8_t>& bytes, bool& tooLarge) {
  tooLarge = false;
  std::unique_ptr<File> file = files.OpenForReading(path);
  if (!file) return false;
  file->Quiet();
  const std::int64_t size = file->Size();
  if (size < 0) return false;
  // Checked before the buffer is sized, so an oversized file costs no memory. A file of exactly
  // `limit` bytes is accepted, and the cast is sound because negative sizes have already returned.
  if (static_cast<std::uint64_t>(size) > limit) {
    tooLarge = true;
    file->Close();
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  // An empty file counts as read, without asking for a read into an empty vector's pointer.
  const bool ok = size == 0 || file->Read(bytes.data(), bytes.size());
  file->Close();
  return ok;
}

}  // namespace

bool CarFormatOfPath(const std::string& path, CarFormat& format) {
  const std::string p = Lower(path);
  auto ends = [&](const char* e) {
    const std::string s(e);
    // The longer-than test keeps the subtraction from wrapping below zero and refuses a path that
    // is nothing but the extension.
    return p.size() > s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".glb"))
    format = CarFormat::Glb;
  else if (ends(".gltf"))
    format = CarFormat::Gltf;
  else if (ends(".obj"))
    format = CarFormat::Obj;
  else
    return false;
  return true;
}

int WriteCarFile(FileSystem& files, Messages& messages, const std::string& path, CarFormat format,
                 const CarModel& model) {
  // An empty std::function tests false, so the other overload skips its question.
  return WriteCarFile(files, messages, path, format, model, ExistingFilesCheck());
}

int WriteCarFile(FileSystem& files, Messages& messages, const std::string& path, CarFormat format,
                 const CarModel& model, const ExistingFilesCheck& check) {
  std::vector<SceneFile> content;
  std::string error;
  const std::string base = BaseNameOf(path);
  bool built = false;
  try {
    // The whole export is built in memory before any target is touched, so a failure here leaves
    // the disk as it was.
    built = format == CarFormat::Obj
                ? BuildCarObj(model, base, content, error)
                : BuildCarGltf(model, format == CarFormat::Glb, base, content, error);
  } catch (const std::bad_alloc&) {
    error = "Out of memory!";
  }
  if (!built) {
    messages.Error(error);
    return 0;
  }
  // The names to look for are known only from the built content, since the files beside the main
  // one depend on the format and the texture.
  if (check) {
    std::vector<std::string> existing;
    for (const SceneFile& file : content) {
      const std::string target = file.name.empty() ? path : FolderOf(path) + file.name;
      if (files.NameTaken(target)) existing.push_back(target);
    }
    if (!existing.empty() && !check(existing)) return 0;
  }
  return WriteAll(files, messages, path, content);
}

int WriteTextureTga(FileSystem& files, Messages& messages, const std::string& path,
                    const CarModel& model) {
  // The empty name makes WriteAll use `path` itself as the target.
  std::vector<SceneFile> content{{"", TextureTga(model)}};
  if (content[0].bytes.empty()) return 0;
  return WriteAll(files, messages, path, content);
}

int ReadCarFile(FileSystem& files, Messages& messages, const std::string& path, float tolerance,
                CarModel& model, ImportedCarInfo& info) {
  CarFormat format;
  // `format` has no value until CarFormatOfPath returns true; the order of the two tests keeps it
  // from being read before that.
  if (!CarFormatOfPath(path, format) || format == CarFormat::Obj) {
    messages.Error("Only glTF files (.glb, .gltf) can be imported as a car.");
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  bool tooLarge = false;
  errno = 0;
  if (!ReadLimited(files, path, kMaxCarFileSize, bytes, tooLarge)) {
    if (tooLarge)
      messages.Error(kCarFileTooLarge);
    else
      messages.SystemError(errno ? errno : EIO);
    return 0;
  }
  const std::string folder = FolderOf(path);
  // It holds `files` and `folder` by reference, so it must not outlive this call. A sibling that
  // is too large looks the same to the reader as a missing one, because `large` is dropped.
  SiblingReader siblings = [&](const std::string& name, std::size_t limit,
                               std::vector<std::uint8_t>& out) {
    bool large = false;
    return ReadLimited(files, folder + name, limit, out, large);
  };
  std::string error;
  bool ok = false;
  try {
    ok = ReadCarGltf(bytes.data(), bytes.size(), format == CarFormat::Glb, siblings, tolerance,
                     model, info, error);
  } catch (const std::bad_alloc&) {
    // An exception leaves ReadCarGltf midway, so the partly built model is released and reset here
    // to keep the promise that a failure leaves it empty.
    ReleaseModelStorage(model, false);
    model = CarModel{};
    error = "Out of memory!";
  }
  if (!ok) {
    messages.Error(error);
    return 0;
  }
  return 1;
}

}  // namespace vornelle
