// The settings file: one 344-byte little-endian record kept in the program directory.
//
// Offsets: 0 version (0x00010000), 4 size (344), 8 last folder (256 bytes), 264 ViewFlags,
// 268 LightFollowsCamera, 272 OrbitAboutPart, 276 CameraSubMode, 280 AxisEnabled X, Y, Z and
// the background (283: 0 black, 1 grey, 2 white), 284 MoveOriginOnly, 288 WeldTolerance (float), 292 the Light record (Elevation
// i32, Azimuth i32, Direction three doubles, Diffuse double, Ambient double, IntensitiesValid
// i32).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

constexpr std::size_t kSettingsSize = 344;
constexpr std::uint32_t kSettingsVersion = 0x00010000;
constexpr std::size_t kSettingsFolderOffset = 8;
constexpr std::size_t kSettingsFolderSize = 256;
constexpr std::size_t kSettingsViewFlagsOffset = 264;
constexpr std::size_t kSettingsLightFollowsOffset = 268;
constexpr std::size_t kSettingsOrbitOffset = 272;
constexpr std::size_t kSettingsSubModeOffset = 276;
constexpr std::size_t kSettingsAxisOffset = 280;
constexpr std::size_t kSettingsMoveOriginOffset = 284;
constexpr std::size_t kSettingsWeldOffset = 288;
constexpr std::size_t kSettingsLightOffset = 292;

// The values the file keeps, with their start-up values. The window layer copies them from
// and to the records that own them (camera, light, mouse editing, welding, dialogs).
struct SettingsValues {
  std::string ModelPath;  // file-name buffer of the FCE dialogs, '/' paths
  std::uint32_t ViewFlags = 0xC2;
  int LightFollowsCamera = 0;  // 0/1
  int OrbitAboutPart = 0;      // 0/1
  int CameraSubMode = 1;       // 0 pan, 1 turn the camera, 2 turn the light
  std::array<std::uint8_t, 4> AxisEnabled = {1, 1, 1, 0};  // X, Y, Z, spare (not written)
  int Background = 0;                                      // 0 black, 1 grey, 2 white
  int MoveOriginOnly = 0;                                  // 0/1
  float WeldTolerance = 0.002f;
  vornelle::Light Light;
};

// The record as it goes to and comes from the file. The window layer keeps one for the life
// of the program, so a last folder read at start-up is written back when no model was opened.
struct SettingsRecord {
  std::array<std::uint8_t, kSettingsSize> bytes{};
};

// "<programDirectory>/Vornelle.cfg".
std::string SettingsPath(const std::string& programDirectory);

// Fills the record from `values`. The last folder is the model path up to and including its
// last '/'; a path without '/' or a folder longer than 255 characters leaves the field as it
// was. The folder text is terminated and the rest of the field cleared.
void FillSettingsRecord(SettingsRecord& record, const SettingsValues& values);

// Applies a record: the last folder (up to its first zero byte) becomes the model path and,
// when it is a folder that exists, the current directory; flags are masked (sub-mode AND 3,
// the others AND 1). Values a program could not use are left as they were: a weld tolerance
// or light share that is not a finite number in 0..1 (tolerance: finite, not negative), a
// light direction that is not finite; light angles are wrapped into 0..1439.
void ApplySettingsRecord(const SettingsRecord& record, SettingsValues& values, FileSystem& files);

// FillSettingsRecord, then reads at most 344 bytes of the settings file over the start of the
// record and applies it; a missing, unreadable or short-read file changes nothing. A file
// shorter than 344 bytes is applied as far as it goes. Shows no message. True when applied.
bool ReadSettings(SettingsRecord& record, SettingsValues& values, FileSystem& files,
                  const std::string& programDirectory);

// FillSettingsRecord, then writes the 344 bytes. Shows no message. True when written.
bool WriteSettings(SettingsRecord& record, const SettingsValues& values, FileSystem& files,
                   const std::string& programDirectory);

}  // namespace vornelle
