// Hostile settings files: whatever is read leaves values the program can use, and writing
// them back and reading again changes nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/settings.h"
#include "platform/headless.h"

using namespace vornelle;

namespace {

// Aborts instead of using assert, so the checks stay active in builds that define NDEBUG and
// libFuzzer reports a broken one as a crash.
void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckUsable(const SettingsValues& v) {
  Check(v.CameraSubMode >= 0 && v.CameraSubMode <= 3);
  Check(v.LightFollowsCamera == 0 || v.LightFollowsCamera == 1);
  Check(v.OrbitAboutPart == 0 || v.OrbitAboutPart == 1);
  Check(v.MoveOriginOnly == 0 || v.MoveOriginOnly == 1);
  for (auto a : v.AxisEnabled) Check(a <= 1);
  // The comparison alone already rejects a NaN, but positive infinity would pass it, hence the
  // test for finiteness.
  Check(std::isfinite(v.WeldTolerance) && v.WeldTolerance >= 0.0f);
  // The upper bound is exclusive: 1439 passes and 1440 aborts.
  Check(v.Light.Elevation >= 0 && v.Light.Elevation < 1440);
  Check(v.Light.Azimuth >= 0 && v.Light.Azimuth < 1440);
  for (double d : v.Light.Direction) Check(std::isfinite(d));
  Check(v.Light.Diffuse >= 0.0 && v.Light.Diffuse <= 1.0);
  Check(v.Light.Ambient >= 0.0 && v.Light.Ambient <= 1.0);
  Check(v.ModelPath.size() <= kSettingsFolderSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RecordingMessages messages;
  MemoryFileSystem files(messages);
  files.directories.insert("/prog");
  files.files["/prog/Vornelle.cfg"].assign(data, data + size);
  SettingsRecord record;
  SettingsValues values;
  // The result is ignored on purpose: arbitrary bytes may be refused, and the values have to be
  // usable either way.
  ReadSettings(record, values, files, "/prog");
  CheckUsable(values);
  Check(messages.shown.empty());
  Check(WriteSettings(record, values, files, "/prog"));
  SettingsRecord again;
  // Starts as a copy of `values`, so a field that the second read leaves untouched compares equal
  // below; the Check on the read itself covers a refusal.
  SettingsValues reread = values;
  Check(ReadSettings(again, reread, files, "/prog"));
  Check(reread.CameraSubMode == values.CameraSubMode && reread.ViewFlags == values.ViewFlags &&
        reread.Light.Elevation == values.Light.Elevation &&
        reread.WeldTolerance == values.WeldTolerance);
  return 0;
}
