// The settings record and its file.
#include "model/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/bytes.h"

namespace vornelle {

namespace {

// In C++ the remainder takes the sign of the dividend, so a negative one is lifted by a full turn:
// 1450 gives 10, -10 gives 1430.
int WrapAngle(std::int32_t a) {
  const int r = static_cast<int>(a % 1440);
  return r < 0 ? r + 1440 : r;
}

bool UnitShare(double d) { return std::isfinite(d) && d >= 0.0 && d <= 1.0; }

}  // namespace

std::string SettingsPath(const std::string& programDirectory) {
  return programDirectory + "/Vornelle.cfg";
}

// Writes each value at its fixed offset instead of copying structs, so padding and member order
// never reach the file. The record is updated in place, which is how an earlier folder survives
// when the path offers none.
void FillSettingsRecord(SettingsRecord& record, const SettingsValues& values) {
  std::uint8_t* b = record.bytes.data();
  PutU32(b + 0, kSettingsVersion);
  PutU32(b + 4, kSettingsSize);
  // The folder of the model path, through its last '/'. The field keeps its old text when
  // there is no folder to take or the folder would not fit with its terminator.
  const std::size_t slash = values.ModelPath.rfind('/');
  // For "/cars/a.fce" slash is 5 and the six bytes "/cars/" are stored. The strict comparison
  // keeps at least one byte for the terminator.
  if (slash != std::string::npos && slash + 1 < kSettingsFolderSize) {
    std::uint8_t* folder = b + kSettingsFolderOffset;
    // Clearing first terminates the text and removes the tail of a longer folder stored before.
    std::memset(folder, 0, kSettingsFolderSize);
    std::memcpy(folder, values.ModelPath.data(), slash + 1);
  }
  PutU32(b + kSettingsViewFlagsOffset, values.ViewFlags);
  PutU32(b + kSettingsLightFollowsOffset, static_cast<std::uint32_t>(values.LightFollowsCamera));
  PutU32(b + kSettingsOrbitOffset, static_cast<std::uint32_t>(values.OrbitAboutPart));
  PutU32(b + kSettingsSubModeOffset, static_cast<std::uint32_t>(values.CameraSubMode));
  // Three bytes only: the fourth byte of this group holds the background, not AxisEnabled[3].
  std::memcpy(b + kSettingsAxisOffset, values.AxisEnabled.data(), 3);
  b[kSettingsAxisOffset + 3] = static_cast<std::uint8_t>(
      values.Background >= 0 && values.Background <= 2 ? values.Background : 0);
  PutU32(b + kSettingsMoveOriginOffset, static_cast<std::uint32_t>(values.MoveOriginOnly));
  PutF32(b + kSettingsWeldOffset, values.WeldTolerance);
  std::uint8_t* light = b + kSettingsLightOffset;
  PutU32(light + 0, static_cast<std::uint32_t>(values.Light.Elevation));
  PutU32(light + 4, static_cast<std::uint32_t>(values.Light.Azimuth));
  for (int i = 0; i < 3; ++i) PutF64(light + 8 + 8 * i, values.Light.Direction[i]);
  PutF64(light + 32, values.Light.Diffuse);
  PutF64(light + 40, values.Light.Ambient);
  PutU32(light + 48, values.Light.IntensitiesValid ? 1u : 0u);
}

void ApplySettingsRecord(const SettingsRecord& record, SettingsValues& values, FileSystem& files) {
  const std::uint8_t* b = record.bytes.data();
  const char* folder = reinterpret_cast<const char*>(b + kSettingsFolderOffset);
  // The length is bounded by the field, so a record without a zero byte there can't make the read
  // run on into the view flags.
  values.ModelPath.assign(folder, strnlen(folder, kSettingsFolderSize));
  if (!values.ModelPath.empty() && files.IsDirectory(values.ModelPath))
    files.SetCurrentDirectory(values.ModelPath);
  values.ViewFlags = GetU32(b + kSettingsViewFlagsOffset);
  values.LightFollowsCamera = static_cast<int>(GetU32(b + kSettingsLightFollowsOffset) & 1);
  values.OrbitAboutPart = static_cast<int>(GetU32(b + kSettingsOrbitOffset) & 1);
  values.CameraSubMode = static_cast<int>(GetU32(b + kSettingsSubModeOffset) & 3);
  for (int i = 0; i < 3; ++i) values.AxisEnabled[i] = b[kSettingsAxisOffset + i] & 1;
  values.AxisEnabled[3] = 0;
  // An older file has 0 there (black); a value no background has keeps the one in use.
  if (b[kSettingsAxisOffset + 3] <= 2) values.Background = b[kSettingsAxisOffset + 3];
  values.MoveOriginOnly = static_cast<int>(GetU32(b + kSettingsMoveOriginOffset) & 1);
  const float weld = GetF32(b + kSettingsWeldOffset);
  if (std::isfinite(weld) && weld >= 0.0f) values.WeldTolerance = weld;
  const std::uint8_t* light = b + kSettingsLightOffset;
  values.Light.Elevation = WrapAngle(static_cast<std::int32_t>(GetU32(light + 0)));
  values.Light.Azimuth = WrapAngle(static_cast<std::int32_t>(GetU32(light + 4)));
  // Gathered in a local array so that one bad component leaves the whole old direction in place,
  // not a mix of old and new.
  std::array<double, 3> direction;
  bool finite = true;
  for (int i = 0; i < 3; ++i) {
    direction[i] = GetF64(light + 8 + 8 * i);
    finite = finite && std::isfinite(direction[i]);
  }
  if (finite) values.Light.Direction = direction;
  const double diffuse = GetF64(light + 32), ambient = GetF64(light + 40);
  if (UnitShare(diffuse)) values.Light.Diffuse = diffuse;
  if (UnitShare(ambient)) values.Light.Ambient = ambient;
  values.Light.IntensitiesValid = GetU32(light + 48) != 0;
}

// Current values go into the record first and the file is laid over them. Bytes a short file lacks
// therefore carry the current settings: a 292-byte file replaces everything up to the weld
// tolerance and leaves the light as it was. When the file can't be used, the record still holds
// those current values.
bool ReadSettings(SettingsRecord& record, SettingsValues& values, FileSystem& files,
                  const std::string& programDirectory) {
  FillSettingsRecord(record, values);
  std::unique_ptr<File> file = files.OpenForReading(SettingsPath(programDirectory));
  if (!file) return false;
  file->Quiet();  // a settings file that cannot be read is never reported
  const std::int64_t size = file->Size();
  if (size < 0) return false;
  // Anything past the record's size in a longer file is ignored.
  const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(size, kSettingsSize));
  // Read into a copy, because a failed read may already have overwritten part of the buffer.
  SettingsRecord read = record;
  // An empty file skips the read and counts as success; the record just filled from the current
  // values is then applied.
  const bool ok = n == 0 || file->Read(read.bytes.data(), n);
  file->Close();
  if (!ok) return false;
  record = read;
  ApplySettingsRecord(record, values, files);
  return true;
}

// The caller should pass the same record that ReadSettings filled, since its folder field is the
// fallback when ModelPath has no '/'. After a successful read ModelPath is the folder with its
// final '/', so writing it again stores the same folder.
bool WriteSettings(SettingsRecord& record, const SettingsValues& values, FileSystem& files,
                   const std::string& programDirectory) {
  FillSettingsRecord(record, values);
  WriteOptions quiet;
  quiet.quiet = true;  // nor one that cannot be written
  NoMessages none;
  return WriteFileSafely(files, none, SettingsPath(programDirectory), record.bytes.data(),
                         record.bytes.size(), quiet);
}

}  // namespace vornelle
