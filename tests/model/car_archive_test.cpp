// A car inside its archive: the demonstration archive, finding the model and texture entries,
// and saving the model back with every other entry kept as it was.
#include "model/car_archive.h"

#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "model_fixtures.h"
#include "samples/demo_archive.h"
#include "samples/sample_car.h"

namespace vornelle {
namespace {

using test::List;
using test::Pack;

using Bytes = std::vector<std::uint8_t>;

// Checks the way of a car model out of an archive and back in. ReadCarArchive fills a
// LoadedArchive with the raw bytes and their listing, LoadModelEntry turns one entry into a
// CarModel, and SaveModelIntoArchive takes the other entries from a source archive and writes the
// result to a target path. Except for the committed samples, files live in a MemoryFileSystem and
// message boxes in RecordingMessages, so failures are judged by the recorded text and by what the
// file map still holds.
TEST(DemoArchive, TheCommittedFileIsWhatTheGeneratorWrites) {
#if defined(_WIN32)
  GTEST_SKIP() << "the generator's sines and cosines come from the system's maths library, whose "
                  "last bits differ on Windows; the committed files are made on Linux";
#endif
  RecordingMessages messages;
  Bytes built;
  ASSERT_TRUE(BuildDemoArchive(messages, built));
  // The comparison is byte for byte, so a change to the generator fails here until the committed
  // archive is written anew.
  EXPECT_EQ(built, test::ReadRepoFile("samples/demo.viv"));
}

TEST(DemoArchive, HoldsTheSampleCarItsTextureAndTheOtherEntriesOfAGameArchive) {
  RecordingMessages messages;
  MemoryFileSystem files{messages};
  files.files["/demo.viv"] = test::ReadRepoFile("samples/demo.viv");
  LoadedArchive archive;
  ASSERT_TRUE(ReadCarArchive(files, messages, "/demo.viv", archive));
  std::vector<std::string> names;
  for (const ArchiveEntry& e : archive.listing.entries) names.push_back(e.name);
  // The order counts as well as the names: the steps below address the model as entry 0 and the
  // texture as entry 1.
  EXPECT_EQ(names, (std::vector<std::string>{"car.fce", "car00.tga", "carp.txt", "fedata.eng",
                                             "fedata.fre", "fedata.ger", "car.bnk", "horn.bnk"}));
  ASSERT_EQ(DefaultModelEntry(archive.listing), 0);
  // The model in the archive must equal the separate sample file, so the two samples have to be
  // renewed together.
  EXPECT_EQ(test::Entry(archive.bytes, archive.listing, 0), test::ReadRepoFile("samples/demo.fce"));
  EXPECT_EQ(test::Entry(archive.bytes, archive.listing, 1), BuildSampleTexture());

  auto model = std::make_unique<CarModel>();
  Light light;
  ASSERT_TRUE(LoadModelEntry(*model, light, messages, archive, 0, false));
  ASSERT_TRUE(ReadTextureEntry(*model, messages, archive, 1));
  EXPECT_TRUE(model->TextureLoaded);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(ArchivePaths, SplitIntoTheArchiveAndTheEntry) {
  // A bare archive path gives an empty entry, but a colon with nothing after it is refused. In
  // "/a:b/car.viv:x.fce" the first colon belongs to the folder, and the split comes at the one
  // after ".viv". "/a.viv:b/car.fce" is refused although it contains ".viv:", as a further path
  // follows there.
  const struct {
    const char* text;
    bool archive;
    const char* path;
    const char* entry;
  } cases[] = {
      {"car.viv", true, "car.viv", ""},
      {"/a/b/CAR.VIV", true, "/a/b/CAR.VIV", ""},
      {"/a/car.viv:car.fce", true, "/a/car.viv", "car.fce"},
      {"/a/car.viv:other.FCE", true, "/a/car.viv", "other.FCE"},
      {"/a:b/car.viv:x.fce", true, "/a:b/car.viv", "x.fce"},
      {"/a/car.viv:", false, "", ""},
      {"/a/car.fce", false, "", ""},
      {"/a.viv:b/car.fce", false, "", ""},
      {"viv", false, "", ""},
  };
  for (const auto& c : cases) {
    // Starting from "unset" shows whether a successful split really writes both results, even an
    // empty entry. After a refusal the two are not checked.
    std::string path = "unset", entry = "unset";
    EXPECT_EQ(SplitArchivePath(c.text, path, entry), c.archive) << c.text;
    if (c.archive) {
      EXPECT_EQ(path, c.path) << c.text;
      EXPECT_EQ(entry, c.entry) << c.text;
    }
  }
  // The extension is replaced by "00.tga" and the stem keeps its case, so "Dash.FCE" gives
  // "Dash00.tga".
  EXPECT_EQ(TextureNameFor("car.fce"), "car00.tga");
  EXPECT_EQ(TextureNameFor("Dash.FCE"), "Dash00.tga");
}

TEST(ArchiveModels, OpensCarFceWithoutAskingOnlyWhenItIsTheOnlyModel) {
  const Bytes x = {1};
  const struct {
    std::vector<std::string> names;
    // The index in the listing, or -1 when there is no default. "CAR.FCE" behind "carp.txt" gives
    // 1, as case does not matter; a lone "dash.fce" gives -1, and so does a second model beside
    // "car.fce".
    int expected;
  } cases[] = {
      {{"car.fce", "car00.tga"}, 0},
      {{"carp.txt", "CAR.FCE"}, 1},
      {{"carp.txt"}, -1},
      {{"dash.fce"}, -1},
      {{"car.fce", "dash.fce"}, -1},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, Bytes>> entries;
    for (const std::string& n : c.names) entries.push_back({n, x});
    EXPECT_EQ(DefaultModelEntry(List(Pack(entries))), c.expected) << c.names.front();
  }
}

// Opens the demonstration archive and loads its model before each test. archive_ keeps the bytes
// as they were opened, which gives the tests something to compare a saved archive with.
class ArchiveSave : public testing::Test {
 protected:
  void SetUp() override {
    files_.files["/cars/car.viv"] = test::ReadRepoFile("samples/demo.viv");
    ASSERT_TRUE(ReadCarArchive(files_, messages_, "/cars/car.viv", archive_));
    ASSERT_TRUE(LoadModelEntry(*model_, light_, messages_, archive_, 0, false));
  }
  RecordingMessages messages_;
  // Built from messages_, so it must stay declared after it: members are initialised in the order
  // of declaration.
  MemoryFileSystem files_{messages_};
  LoadedArchive archive_;
  std::unique_ptr<CarModel> model_ = std::make_unique<CarModel>();
  Light light_;
};

TEST_F(ArchiveSave, ReplacesTheModelEntryAndKeepsEveryOtherEntryAndItsPlace) {
  // Without a change to the model, the check below that the entry differs from the old one would
  // prove nothing.
  model_->Header.PartPositions[1].y += 0.25f;
  // Source and target are the same path here, so the archive is replaced while it also supplies
  // the entries to keep.
  ASSERT_TRUE(SaveModelIntoArchive(*model_, light_, files_, messages_, "/cars/car.viv", "CAR.FCE",
                                   "/cars/car.viv"));
  const Bytes& after = files_.files["/cars/car.viv"];
  const ArchiveListing listing = List(after);
  ASSERT_EQ(listing.entries.size(), archive_.listing.entries.size());
  // Starts at 1 because entry 0 is the replaced model. Names and contents are compared, not
  // offsets.
  for (std::size_t i = 1; i < listing.entries.size(); ++i) {
    EXPECT_EQ(listing.entries[i].name, archive_.listing.entries[i].name);
    EXPECT_EQ(test::Entry(after, listing, i), test::Entry(archive_.bytes, archive_.listing, i));
  }
  EXPECT_EQ(listing.entries[0].name, "car.fce");  // the stored name, not the one asked for
  EXPECT_EQ(test::Entry(after, listing, 0), test::SaveToBytes(*model_));
  EXPECT_NE(test::Entry(after, listing, 0), test::Entry(archive_.bytes, archive_.listing, 0));
  EXPECT_EQ(files_.files.size(), 1u);  // no temporary file left
}

TEST_F(ArchiveSave, AModelNotInTheArchiveIsAddedAtTheEnd) {
  // No entry is called "dash.fce", so the eight entries become nine. The target differs from the
  // source, which must stay unchanged.
  ASSERT_TRUE(SaveModelIntoArchive(*model_, light_, files_, messages_, "/cars/car.viv", "dash.fce",
                                   "/cars/copy.viv"));
  const ArchiveListing listing = List(files_.files["/cars/copy.viv"]);
  ASSERT_EQ(listing.entries.size(), archive_.listing.entries.size() + 1);
  EXPECT_EQ(listing.entries.back().name, "dash.fce");
  EXPECT_EQ(files_.files["/cars/car.viv"], test::ReadRepoFile("samples/demo.viv"));
}

TEST_F(ArchiveSave, WithoutASourceTheArchiveHoldsTheModelAlone) {
  ASSERT_TRUE(
      SaveModelIntoArchive(*model_, light_, files_, messages_, "", "car.fce", "/cars/new.viv"));
  const Bytes& written = files_.files["/cars/new.viv"];
  const ArchiveListing listing = List(written);
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(test::Entry(written, listing, 0), test::SaveToBytes(*model_));
}

TEST_F(ArchiveSave, AFailureLeavesTheTargetAsItWas) {
  const Bytes original = files_.files["/cars/car.viv"];
  // The archive was damaged after it was opened: nothing is written.
  files_.files["/cars/other.viv"] = original;
  // One flipped bit leaves the length alone but makes the stored total size disagree with it. The
  // damage is in the source, while the target is the intact car.viv.
  files_.files["/cars/other.viv"][5] ^= 1;
  EXPECT_FALSE(SaveModelIntoArchive(*model_, light_, files_, messages_, "/cars/other.viv",
                                    "car.fce", "/cars/car.viv"));
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_NE(messages_.shown.back().find("Car archive 'other.viv' is damaged: the total size"),
            std::string::npos)
      << messages_.shown.back();
  // The disk fills up while the copy is written.
  files_.fail_writes_after["/cars/car.viv"] = 1000;
  // Writing to the target path breaks off after 1000 bytes. The old contents must still be there
  // in full, not a cut-off new archive.
  EXPECT_FALSE(SaveModelIntoArchive(*model_, light_, files_, messages_, "/cars/car.viv", "car.fce",
                                    "/cars/car.viv"));
  EXPECT_EQ(files_.files["/cars/car.viv"], original);
  EXPECT_EQ(files_.files.size(), 2u);  // car.viv and other.viv, no temporary file
}

TEST(ArchiveRead, ADamagedOrMissingArchiveIsRefusedWithABox) {
  RecordingMessages messages;
  MemoryFileSystem files{messages};
  Bytes bytes = test::ReadRepoFile("samples/demo.viv");
  // One byte short is enough for the archive to be refused.
  bytes.resize(bytes.size() - 1);
  files.files["/x/bad.viv"] = bytes;
  LoadedArchive archive;
  EXPECT_FALSE(ReadCarArchive(files, messages, "/x/bad.viv", archive));
  ASSERT_EQ(messages.shown.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test; the kind of
  // damage named after it is left open.
  EXPECT_EQ(messages.shown[0].rfind("Error: Car archive 'bad.viv' is damaged: ", 0), 0u)
      << messages.shown[0];
  EXPECT_TRUE(archive.bytes.empty());
  // A missing file adds one more box, from one to two; its wording is not checked.
  EXPECT_FALSE(ReadCarArchive(files, messages, "/x/none.viv", archive));
  EXPECT_EQ(messages.shown.size(), 2u);
}

}  // namespace
}  // namespace vornelle
