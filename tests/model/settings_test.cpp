// The settings file: the record's layout, short and long files, masks, the last folder.
#include "model/settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model_fixtures.h"

namespace vornelle {
namespace {

using test::PutU32At;
using test::U32At;

// Drives the settings code against a file system in memory. Values go through FillSettingsRecord
// into a fixed record and through WriteSettings into /prog/Vornelle.cfg; ReadSettings brings them
// back, and the tests look at or patch the stored bytes in between. The record matters by itself:
// a field that a fill leaves alone keeps its earlier bytes, which is how a folder outlives a
// session without a model. Tests that patch bytes fill a record first, so the fields they don't
// touch are valid.
class SettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    files_.directories.insert("/prog");
    // The settings hold a folder with its trailing slash and the tests expect it as current
    // directory in that form, so both spellings are entered.
    files_.directories.insert("/cars/");
    files_.directories.insert("/cars");
  }
  // The subscript creates an empty entry when the file is missing, so a test about a missing file
  // must not call this before its read.
  std::vector<std::uint8_t>& Stored() { return files_.files["/prog/Vornelle.cfg"]; }
  // Reads up to the first zero byte, so the field must hold a terminated string.
  std::string Folder(const SettingsRecord& r) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data() + kSettingsFolderOffset));
  }

  // Declared before files_, which takes it in its initializer; members are built in this order.
  RecordingMessages messages_;
  MemoryFileSystem files_{messages_};
  SettingsRecord record_;
  SettingsValues values_;
};

TEST_F(SettingsFile, WritesTheRecordWithEveryFieldAtItsOffset) {
  values_.ModelPath = "/cars/red/car.fce";
  values_.ViewFlags = 0x45;
  values_.LightFollowsCamera = 1;
  values_.CameraSubMode = 2;
  values_.AxisEnabled = {1, 0, 1, 0};
  values_.MoveOriginOnly = 1;
  values_.WeldTolerance = 0.5f;
  values_.Light.Elevation = 1000;
  values_.Light.Azimuth = 20;
  values_.Light.Direction = {0.0, -1.0, 0.0};
  values_.Light.Diffuse = 0.5;
  values_.Light.Ambient = 0.5;
  ASSERT_TRUE(WriteSettings(record_, values_, files_, "/prog"));
  const auto& b = Stored();
  ASSERT_EQ(b.size(), kSettingsSize);
  EXPECT_EQ(U32At(b, 0), 0x00010000u);
  EXPECT_EQ(U32At(b, 4), 344u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[8]), "/cars/red/");
  EXPECT_EQ(U32At(b, 264), 0x45u);
  EXPECT_EQ(U32At(b, 268), 1u);
  // OrbitAboutPart, which this test leaves unset, has its word here.
  EXPECT_EQ(U32At(b, 272), 0u);
  EXPECT_EQ(U32At(b, 276), 2u);
  // The four axis bytes 1, 0, 1, 0 read as one word, lowest byte first: 1 + (1 << 16) =
  // 0x00010001.
  EXPECT_EQ(U32At(b, 280), 0x00010001u);
  EXPECT_EQ(U32At(b, 284), 1u);
  float weld;
  std::memcpy(&weld, &b[288], 4);
  EXPECT_EQ(weld, 0.5f);
  EXPECT_EQ(U32At(b, 292), 1000u);
  EXPECT_EQ(U32At(b, 296), 20u);
  double d;
  // The direction is three doubles from offset 300, so y is at 308 and the diffuse value follows z
  // at 324.
  std::memcpy(&d, &b[300 + 8], 8);
  EXPECT_EQ(d, -1.0);
  std::memcpy(&d, &b[324], 8);
  EXPECT_EQ(d, 0.5);
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SettingsFile, AWrittenFileReadsBackIntoTheSameValuesAndTheFolderBecomesCurrent) {
  values_.ModelPath = "/cars/car.fce";
  values_.OrbitAboutPart = 1;
  values_.WeldTolerance = 0.01f;
  values_.Light.Elevation = 77;
  ASSERT_TRUE(WriteSettings(record_, values_, files_, "/prog"));
  // A new record and new values, so what is read can't be left over from the write.
  SettingsRecord record;
  SettingsValues read;
  ASSERT_TRUE(ReadSettings(record, read, files_, "/prog"));
  EXPECT_EQ(read.ModelPath, "/cars/");
  EXPECT_EQ(files_.CurrentDirectory(), "/cars/");
  EXPECT_EQ(read.OrbitAboutPart, 1);
  EXPECT_EQ(read.WeldTolerance, 0.01f);
  EXPECT_EQ(read.Light.Elevation, 77);
  // This and ViewFlags were never set here: the defaults must pass through the file unchanged.
  EXPECT_EQ(read.CameraSubMode, 1);
  EXPECT_EQ(read.ViewFlags, 0xC2u);
}

TEST_F(SettingsFile, TheLastFolderIsThePathThroughItsLastSlash) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/cars/car.fce", "/cars/"},
      {"/car.fce", "/"},  // short paths keep their folder too
      {"/home/me/nfs/cars/a/b.fce", "/home/me/nfs/cars/a/"},
      {"car.fce", "kept"},  // no folder: the field keeps what it held
      {"", "kept"},
  };
  for (const Case& c : cases) {
    SettingsRecord record;
    // Five bytes, so the terminating zero is copied with the word.
    std::memcpy(record.bytes.data() + kSettingsFolderOffset, "kept", 5);
    values_.ModelPath = c.path;
    FillSettingsRecord(record, values_);
    EXPECT_EQ(Folder(record), c.folder) << c.path;
  }
}

TEST_F(SettingsFile, AFolderThatDoesNotFitKeepsTheOldField) {
  SettingsRecord record;
  std::memcpy(record.bytes.data() + kSettingsFolderOffset, "/old/", 6);
  // The field runs from offset 8 to the view flags at 264, which is 256 bytes with the terminating
  // zero. A slash, 254 letters and a slash make 256 characters, one too many; with 253 letters the
  // zero lands on the last byte.
  values_.ModelPath = "/" + std::string(254, 'a') + "/car.fce";  // folder of 256 characters
  FillSettingsRecord(record, values_);
  EXPECT_EQ(Folder(record), "/old/");
  values_.ModelPath = "/" + std::string(253, 'a') + "/car.fce";  // 255 characters fit
  FillSettingsRecord(record, values_);
  EXPECT_EQ(Folder(record).size(), 255u);
  EXPECT_EQ(record.bytes[kSettingsFolderOffset + 255], 0);
}

TEST_F(SettingsFile, AHundredByteFileSetsTheFolderAndNothingElse) {
  // A hundred bytes end inside the folder field, so the fields from offset 264 on are absent and
  // must keep what the caller had.
  std::vector<std::uint8_t> file(100, 0);
  std::memcpy(&file[8], "/cars/", 7);
  PutU32At(file, 0, 0x00010000u);
  Stored() = file;
  values_.ModelPath = "/prog/x.fce";
  // This and the weld tolerance differ from their defaults, so a reset to defaults would be
  // noticed.
  values_.CameraSubMode = 2;
  values_.WeldTolerance = 0.25f;
  values_.Light.Azimuth = 5;
  ASSERT_TRUE(ReadSettings(record_, values_, files_, "/prog"));
  EXPECT_EQ(values_.ModelPath, "/cars/");
  EXPECT_EQ(files_.CurrentDirectory(), "/cars/");
  EXPECT_EQ(values_.CameraSubMode, 2);
  EXPECT_EQ(values_.WeldTolerance, 0.25f);
  EXPECT_EQ(values_.Light.Azimuth, 5);
}

TEST_F(SettingsFile, ALongerFileIsReadForItsFirst344Bytes) {
  SettingsValues written;
  written.ModelPath = "/cars/a.fce";
  written.MoveOriginOnly = 1;
  SettingsRecord r;
  FillSettingsRecord(r, written);
  std::vector<std::uint8_t> file(r.bytes.begin(), r.bytes.end());
  // The tail is filled with 0xFF, so bytes taken from beyond the record would not pass for zeros.
  file.resize(1000, 0xFF);
  Stored() = file;
  ASSERT_TRUE(ReadSettings(record_, values_, files_, "/prog"));
  EXPECT_EQ(values_.MoveOriginOnly, 1);
  EXPECT_EQ(values_.Light.Diffuse, 0.75);
}

TEST_F(SettingsFile, FlagsAreMaskedAndSubModeSevenIsReadAsThree) {
  SettingsRecord r;
  FillSettingsRecord(r, values_);
  std::vector<std::uint8_t> file(r.bytes.begin(), r.bytes.end());
  // All bits but the lowest are set, and the flag must still read as 0; the 3 in the next word
  // must read as 1.
  PutU32At(file, 268, 0xFFFFFFFEu);
  PutU32At(file, 272, 3);
  PutU32At(file, 276, 7);
  // Lowest byte first these are 03, 02, FF, 02, whose lowest bits are 1, 0, 1, 0.
  PutU32At(file, 280, 0x02FF0203u);
  PutU32At(file, 284, 0x11);
  Stored() = file;
  ASSERT_TRUE(ReadSettings(record_, values_, files_, "/prog"));
  EXPECT_EQ(values_.LightFollowsCamera, 0);
  EXPECT_EQ(values_.OrbitAboutPart, 1);
  EXPECT_EQ(values_.CameraSubMode, 3);
  EXPECT_EQ(values_.AxisEnabled, (std::array<std::uint8_t, 4>{1, 0, 1, 0}));
  EXPECT_EQ(values_.MoveOriginOnly, 1);
}

TEST_F(SettingsFile, ValuesNoProgramCouldUseKeepTheirCurrentValue) {
  SettingsRecord r;
  FillSettingsRecord(r, values_);
  std::vector<std::uint8_t> file(r.bytes.begin(), r.bytes.end());
  PutU32At(file, 288, 0x7FC00000u);                     // weld tolerance not a number
  PutU32At(file, 292, static_cast<std::uint32_t>(-1));  // elevation -1
  PutU32At(file, 296, 1440 * 3 + 5);                    // azimuth beyond a turn
  // The exponent of a little-endian double is in its upper word, four bytes in. The light starts
  // at 292 and its direction at 300, so the word to patch is at 304.
  PutU32At(file, 292 + 8 + 4, 0x7FF00000u);             // direction x infinite
  PutU32At(file, 292 + 32 + 4, 0x40000000u);            // diffuse 2.0
  Stored() = file;
  // Set after the record was filled, so the z expected below is the one held before the read.
  values_.Light.Direction = {0.0, 0.0, 1.0};
  ASSERT_TRUE(ReadSettings(record_, values_, files_, "/prog"));
  EXPECT_EQ(values_.WeldTolerance, 0.002f);
  // Angles wrap within a turn of 1440 steps instead of being refused: -1 becomes 1439, and 4325
  // becomes 4325 - 3 * 1440 = 5.
  EXPECT_EQ(values_.Light.Elevation, 1439);
  EXPECT_EQ(values_.Light.Azimuth, 5);
  EXPECT_EQ(values_.Light.Direction[2], 1.0);
  EXPECT_EQ(values_.Light.Diffuse, 0.75);
}

TEST_F(SettingsFile, AMissingFileOrAMissingFolderChangesNothing) {
  values_.ModelPath = "/prog/x.fce";
  values_.CameraSubMode = 0;
  EXPECT_FALSE(ReadSettings(record_, values_, files_, "/prog"));
  EXPECT_EQ(values_.ModelPath, "/prog/x.fce");
  EXPECT_EQ(values_.CameraSubMode, 0);

  SettingsValues other;
  other.ModelPath = "/gone/car.fce";
  SettingsRecord r;
  FillSettingsRecord(r, other);
  Stored() = std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.end());
  files_.current_directory = "/prog";
  // A folder that is gone does not fail the read: the path is still taken from the file, and the
  // current directory stays.
  ASSERT_TRUE(ReadSettings(record_, values_, files_, "/prog"));
  EXPECT_EQ(values_.ModelPath, "/gone/");
  EXPECT_EQ(files_.CurrentDirectory(), "/prog");
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SettingsFile, AFolderReadAtStartUpIsWrittenBackWhenNoModelWasOpened) {
  values_.ModelPath = "/cars/a.fce";
  ASSERT_TRUE(WriteSettings(record_, values_, files_, "/prog"));
  SettingsRecord kept;
  SettingsValues start;
  ASSERT_TRUE(ReadSettings(kept, start, files_, "/prog"));
  start.ModelPath.clear();  // the window layer's path before any file was opened
  // The record that was read must be the one written back. The empty path leaves its folder field
  // alone, so the old folder survives.
  ASSERT_TRUE(WriteSettings(kept, start, files_, "/prog"));
  EXPECT_STREQ(reinterpret_cast<const char*>(&Stored()[8]), "/cars/");
}

TEST_F(SettingsFile, AFileThatCannotBeCreatedIsNotWritten) {
  files_.fail_create.insert("/prog/Vornelle.cfg");
  EXPECT_FALSE(WriteSettings(record_, values_, files_, "/prog"));
  EXPECT_FALSE(files_.Exists("/prog/Vornelle.cfg"));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(SettingsPath("/prog"), "/prog/Vornelle.cfg");
}

TEST_F(SettingsFile, AWriteThatFailsShowsNothing) {
  // The limit is below the record's 344 bytes, so the write breaks off part way.
  files_.fail_writes_after["/prog/Vornelle.cfg"] = 100;  // the disk fills up
  EXPECT_FALSE(WriteSettings(record_, values_, files_, "/prog"));
  EXPECT_TRUE(messages_.shown.empty());
}

}  // namespace
}  // namespace vornelle
