// The car document: which model an archive opens, where the texture is found, where a save
// puts the texture, and the FCE3 question once per car. Files live in memory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "archive/archive.h"
#include "archive_fixture.h"
#include "document/car_document.h"
#include "model/texture.h"
#include "platform/headless.h"
#include "scene/scene.h"

namespace vornelle {
namespace {

using test::Entry;
using test::Pack;

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty vector and no error, which is why SetUp checks the
// two samples it loads.
Bytes Sample(const char* name) {
  std::ifstream in(std::string(VORNELLE_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entry `name` of the archive `bytes`, empty when there is none.
Bytes EntryOf(const Bytes& bytes, const std::string& name) {
  ArchiveListing listing;
  std::string fault;
  // An archive that cannot be listed, a missing entry and an entry of no bytes all come back
  // empty, so only a non-empty result shows that the entry is there.
  if (!ListArchive(bytes.data(), bytes.size(), listing, fault)) return {};
  const int i = FindArchiveEntry(listing, name);
  if (i < 0) return {};
  const ArchiveEntry& e = listing.entries[static_cast<std::size_t>(i)];
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(e.offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(e.offset + e.size));
}

// Each test gets its own fixture object, and with it its own files and messages in memory. The
// usual order is to put files into `hp.files`, call Open, perhaps ReadCarTexture, then SaveCar,
// and look at the files and messages left behind. `model` is null until the first Open.
class CarDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    hp.files.directories.insert("/viv");
    hp.files.directories.insert("/cars");
    fce = Sample("demo.fce");
    tga = Sample("demo00.tga");
    // A fatal failure here keeps the test body from running, so a missing sample is reported as
    // such and not as a car that fails to open.
    ASSERT_FALSE(fce.empty());
    ASSERT_FALSE(tga.empty());
  }
  // Opens `path` with the command line's chooser into a fresh model.
  bool Open(const std::string& path) {
    // The tests open several cars in turn; a new model keeps triangles or a texture of the last
    // one out of the next.
    model = std::make_unique<CarModel>();
    return OpenCar(path, *model, light, hp.files, hp.messages, CommandLineChooser(hp.messages),
                   opened);
  }
  // Counts the boxes that start with "Question: ", since rfind from position 0 can match only at
  // the start. The count runs over everything in `shown`, so it adds up across saves until a test
  // clears the list.
  int Questions() const {
    int n = 0;
    for (const std::string& s : hp.messages.shown) n += s.rfind("Question: ", 0) == 0;
    return n;
  }

  // Shared by all the steps of one test: what a save writes is what a later Open reads.
  HeadlessPlatform hp;
  Bytes fce, tga;
  std::unique_ptr<CarModel> model;
  Light light;
  // Filled by Open and passed on to ReadCarTexture. Its `source` says which file and entry the car
  // came from and where its texture lives; saves take it, or a copy of it.
  OpenedCar opened;
};

// Each case packs an archive, opens it, and expects either the entry chosen or exactly one error
// box. A named entry is found without regard to case, but `opened` must carry the archive's own
// spelling: asking for dash.fce gives DASH.FCE.
TEST_F(CarDocument, TheCommandLineChoosesCarFceOrTheOnlyModelElseNamesTheModels) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    const char* path;
    const char* entry;  // "" for a refusal
    const char* error;  // the refusal's box
  } cases[] = {
      {"car.fce among two", {"car.fce", "DASH.FCE"}, "/viv/a.viv", "car.fce", ""},
      {"the only model", {"carp.txt", "mine.fce"}, "/viv/a.viv", "mine.fce", ""},
      {"a named entry", {"car.fce", "DASH.FCE"}, "/viv/a.viv:dash.fce", "DASH.FCE", ""},
      {"two without car.fce",
       {"a.fce", "b.fce"},
       "/viv/a.viv",
       "",
       "Error: Car archive 'a.viv' has no entry 'car.fce' (its FCE models: a.fce, b.fce)!"},
      {"a missing named entry",
       {"car.fce"},
       "/viv/a.viv:dash.fce",
       "",
       "Error: Car archive 'a.viv' has no entry 'dash.fce' (its FCE models: car.fce)!"},
      {"no model", {"carp.txt"}, "/viv/a.viv", "", "Error: Car archive 'a.viv' holds no FCE model!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, Bytes>> entries;
    // Only names that count as FCE names get a real model; the rest get three bytes that would
    // fail if the chooser picked them.
    for (const std::string& name : c.names)
      entries.push_back({name, IsFceName(name) ? fce : Bytes{1, 2, 3}});
    hp.files.files["/viv/a.viv"] = Pack(entries);
    // The whole list is compared below, so boxes from the case before must be gone.
    hp.messages.shown.clear();
    const bool loaded = Open(c.path);
    // An empty `entry` in the table marks a refusal, so its first character being non-zero means
    // the car should load.
    EXPECT_EQ(loaded, *c.entry != 0);
    if (loaded) {
      EXPECT_EQ(opened.source.file, "/viv/a.viv");
      EXPECT_EQ(opened.source.entry, c.entry);
      EXPECT_EQ(CarPathText(opened.source), std::string("/viv/a.viv:") + c.entry);
      EXPECT_TRUE(hp.messages.shown.empty());
    } else {
      EXPECT_EQ(hp.messages.shown, std::vector<std::string>{c.error});
    }
  }
}

// The search order is the entry car00.tga, then car00.tga beside the archive, named after the
// model, then demo00.tga beside it, named after the archive. The first case also puts a file
// beside the archive, to show that the entry wins.
TEST_F(CarDocument, TheTextureIsTheEntryElseBesideUnderBothNames) {
  struct Case {
    const char* what;
    bool entry;
    const char* beside;  // "" for none
    TextureFound found;
    TextureHome home;
    const char* path;
  } cases[] = {
      {"the entry", true, "/viv/demo00.tga", TextureFound::Read, TextureHome::Entry,
       "/viv/car00.tga"},
      {"the model's name beside", false, "/viv/car00.tga", TextureFound::Read, TextureHome::File,
       "/viv/car00.tga"},
      {"the archive's name beside", false, "/viv/demo00.tga", TextureFound::Read,
       TextureHome::File, "/viv/demo00.tga"},
      {"none", false, "", TextureFound::Missing, TextureHome::None, "/viv/car00.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files stay from case to case, so a texture left beside the archive would be found by the
    // next one.
    hp.files.files.erase("/viv/car00.tga");
    hp.files.files.erase("/viv/demo00.tga");
    if (c.entry)
      hp.files.files["/viv/demo.viv"] = Pack({{"car.fce", fce}, {"car00.tga", tga}});
    else
      hp.files.files["/viv/demo.viv"] = Pack({{"car.fce", fce}});
    if (*c.beside) hp.files.files[c.beside] = tga;
    ASSERT_TRUE(Open("/viv/demo.viv"));
    EXPECT_EQ(ReadCarTexture(*model, hp.messages, hp.files, opened), c.found);
    EXPECT_EQ(model->TextureLoaded, c.found == TextureFound::Read);
    EXPECT_EQ(opened.source.texture, c.home);
    // With nothing found the path still names the first place beside the archive, so a message can
    // say which file was missed.
    EXPECT_EQ(opened.source.texturePath, c.path);
  }
  // Uses `opened` as the last case left it, so the case without a texture must stay at the end of
  // the table.
  EXPECT_EQ(TextureNotFoundText(opened.source), "Texture file 'car00.tga' not found!");
}

// A pending texture exists only in the model. Saving has to give it a home and record that in the
// CarSource passed in: Entry for an archive, File for a plain FCE.
TEST_F(CarDocument, APendingTextureGoesIntoTheArchiveOrBesideThePlainFile) {
  hp.files.files["/cars/demo.fce"] = fce;
  hp.files.files["/cars/demo00.tga"] = tga;
  ASSERT_TRUE(Open("/cars/demo.fce"));
  ASSERT_EQ(ReadCarTexture(*model, hp.messages, hp.files, opened), TextureFound::Read);
  // What the model's texture encodes to. Saves of a pending texture are compared with these bytes
  // and not with `tga`, as there is no file whose bytes could be copied.
  const Bytes written = TextureTga(*model);
  ASSERT_FALSE(written.empty());

  // As an imported car: no file, the texture in memory only.
  CarSource imported;
  imported.texture = TextureHome::Pending;
  // SaveCar changes the source it is given, so each save below starts from its own copy, still
  // pending.
  CarSource intoArchive = imported;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, intoArchive, "/viv/new.viv",
                      FceFormat::Fce4));
  const Bytes& archive = hp.files.files["/viv/new.viv"];
  EXPECT_EQ(EntryOf(archive, "car00.tga"), written);
  EXPECT_FALSE(EntryOf(archive, "car.fce").empty());
  // The texture must not be written beside the archive as well. count() is used because [] would
  // itself create the missing file.
  EXPECT_EQ(hp.files.files.count("/viv/new00.tga"), 0u);
  EXPECT_EQ(intoArchive.texture, TextureHome::Entry);
  EXPECT_EQ(CarPathText(intoArchive), "/viv/new.viv:car.fce");

  // An archive that has a texture gets the imported one in its place; the rest stays.
  const Bytes carp = {'m', 'a', 's', 's'};
  hp.files.files["/viv/old.viv"] = Pack({{"car.fce", fce}, {"car00.tga", tga}, {"carp.txt", carp}});
  CarSource intoOld = imported;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, intoOld, "/viv/old.viv",
                      FceFormat::Fce4));
  // The old entry held `tga`, so this compares contents and not just the name, while carp.txt
  // shows that the other entries are carried over.
  EXPECT_EQ(EntryOf(hp.files.files["/viv/old.viv"], "car00.tga"), written);
  EXPECT_EQ(EntryOf(hp.files.files["/viv/old.viv"], "carp.txt"), carp);

  CarSource intoFile = imported;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, intoFile, "/cars/new.fce",
                      FceFormat::Fce4));
  // The texture's name comes from the model's file: new.fce gives new00.tga in the same folder.
  EXPECT_EQ(hp.files.files["/cars/new00.tga"], written);
  EXPECT_EQ(intoFile.texture, TextureHome::File);
  EXPECT_EQ(intoFile.texturePath, "/cars/new00.tga");
}

// Three ways for a save to fail: the archive cannot be read again, the file cannot be created, the
// target entry is no model. Each must return false and show exactly one box, so the cause and its
// consequence have to share that box.
TEST_F(CarDocument, AFailedSaveSaysSavingAndThatTheCarIsNotSaved) {
  hp.files.files["/viv/car.viv"] = Pack({{"car.fce", fce}, {"carp.txt", {'m'}}});
  ASSERT_TRUE(Open("/viv/car.viv"));
  hp.messages.shown.clear();
  // The archive went away while the car was open: Save cannot keep its other entries.
  hp.files.files.erase("/viv/car.viv");
  // Each attempt works on a copy, so `opened.source` stays as Open left it for the next one.
  CarSource car = opened.source;
  EXPECT_FALSE(SaveCar(*model, light, hp.files, hp.messages, car, "/viv/car.viv", FceFormat::Fce4));
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  EXPECT_EQ(hp.messages.shown[0],
            "Error: Error:2 (No such file or directory) reading '/viv/car.viv'\nSaving reads the "
            "archive again, to keep its other entries: the car is not saved!");
  // The failed save must not leave a new archive holding just the model, since the other entries
  // would then seem to be lost.
  EXPECT_EQ(hp.files.files.count("/viv/car.viv"), 0u);

  // A plain file that cannot be written.
  hp.messages.shown.clear();
  // Makes the headless file system refuse to create this one path, which the message reports as
  // error 13.
  hp.files.fail_create.insert("/cars/locked.fce");
  CarSource plain = opened.source;
  EXPECT_FALSE(SaveCar(*model, light, hp.files, hp.messages, plain, "/cars/locked.fce",
                       FceFormat::Fce4));
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  EXPECT_EQ(hp.messages.shown[0],
            "Error: Error:13 (Permission denied) writing '/cars/locked.fce'\nThe car is not saved!");
  // A model into an entry that is no model says so once.
  hp.messages.shown.clear();
  // Puts the archive back, so this time reading it works and the entry named as the target is the
  // reason for the refusal.
  hp.files.files["/viv/car.viv"] = Pack({{"car.fce", fce}, {"carp.txt", {'m'}}});
  CarSource entry = opened.source;
  EXPECT_FALSE(SaveCar(*model, light, hp.files, hp.messages, entry, "/viv/car.viv:carp.txt",
                       FceFormat::Fce4));
  ASSERT_EQ(hp.messages.shown.size(), 1u);
  // The search is case-sensitive. The capital T belongs to the sentence added in the plain file
  // case above; here the message already says it in lower case, so that sentence must not follow.
  EXPECT_EQ(hp.messages.shown[0].find("The car is not saved"), std::string::npos);
  EXPECT_NE(hp.messages.shown[0].find("the car is not saved!"), std::string::npos);
}

TEST_F(CarDocument, SaveAsTakesATextureFileIntoAnArchiveThatHasNone) {
  hp.files.files["/cars/demo.fce"] = fce;
  hp.files.files["/cars/demo00.tga"] = tga;
  ASSERT_TRUE(Open("/cars/demo.fce"));
  ASSERT_EQ(ReadCarTexture(*model, hp.messages, hp.files, opened), TextureFound::Read);
  // Without options the texture stays where it is, as the next check shows: the new archive has no
  // car00.tga.
  CarSource plainSave = opened.source;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, plainSave, "/viv/plain.viv",
                      FceFormat::Fce4));
  EXPECT_TRUE(EntryOf(hp.files.files["/viv/plain.viv"], "car00.tga").empty());

  SaveOptions along;
  // Copies the texture to the new place even though it has a home already. The plain save above
  // differs only in this option.
  along.takeTextureAlong = true;
  CarSource saveAs = opened.source;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, saveAs, "/viv/along.viv",
                      FceFormat::Fce4, along));
  // Compared with `tga` and not with TextureTga: a texture that was not edited is copied as it is,
  // not encoded anew.
  EXPECT_EQ(EntryOf(hp.files.files["/viv/along.viv"], "car00.tga"), tga);  // the file's bytes
  EXPECT_EQ(saveAs.texture, TextureHome::Entry);

  // From the archive to a plain file: the entry's bytes go beside it.
  CarSource back = saveAs;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, back, "/cars/back.fce",
                      FceFormat::Fce4, along));
  EXPECT_EQ(hp.files.files["/cars/back00.tga"], tga);
  EXPECT_EQ(back.texturePath, "/cars/back00.tga");
}

// Asking again depends on what would be lost, not on the number of saves. The expected counts run
// 1, 1, 2, 4 and 5 after the accepted saves, with the refused one making it 3. `shown` is not
// cleared here, because Questions adds up over the whole test.
TEST_F(CarDocument, TheFce3QuestionIsAskedOncePerCarAndQuestion) {
  hp.files.files["/cars/demo3.fce"] = Sample("demo3.fce");
  ASSERT_TRUE(Open("/cars/demo3.fce"));
  model->Triangles[0].SmoothingWord = 8;  // smoothing data an NFS3 car cannot hold
  // A reference, where the other tests take copies: the next five saves all go through
  // opened.source, so whatever SaveCar keeps there carries over from one to the next.
  CarSource& car = opened.source;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, car, "/cars/demo3.fce",
                      FceFormat::Fce3));
  // No answer has been set up yet and the save succeeds, so an unanswered question counts as a yes
  // here.
  EXPECT_EQ(Questions(), 1);
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, car, "/cars/demo3.fce",
                      FceFormat::Fce3));
  EXPECT_EQ(Questions(), 1);  // the same answer stands

  // Something new the format cannot hold is a new question.
  model->Triangles[0].Flags |= 0x100;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, car, "/cars/demo3.fce",
                      FceFormat::Fce3));
  EXPECT_EQ(Questions(), 2);

  // A no is not remembered: the save is refused and the question comes again.
  model->DamagedVertices[static_cast<std::size_t>(model->FirstSlot(0))].x += 1.0f;
  // Taken in order: the save that must fail gets the no, and the repeat of it gets the yes.
  hp.messages.question_answers = {false, true};
  EXPECT_FALSE(SaveCar(*model, light, hp.files, hp.messages, car, "/cars/demo3.fce",
                       FceFormat::Fce3));
  EXPECT_EQ(Questions(), 3);
  EXPECT_TRUE(SaveCar(*model, light, hp.files, hp.messages, car, "/cars/demo3.fce",
                      FceFormat::Fce3));
  EXPECT_EQ(Questions(), 4);

  // Another car asks afresh.
  ASSERT_TRUE(Open("/cars/demo3.fce"));
  model->Triangles[0].SmoothingWord = 8;
  ASSERT_TRUE(SaveCar(*model, light, hp.files, hp.messages, opened.source, "/cars/demo3.fce",
                      FceFormat::Fce3));
  EXPECT_EQ(Questions(), 5);
}

TEST(CarPaths, RelativePathsAreTheShellsAndTitlesNameTheEntry) {
  EXPECT_EQ(ResolveCarPath("samples/demo.fce", "/home/me/project"),
            "/home/me/project/samples/demo.fce");
  // A folder that ends in a slash does not get a second one, and the entry after the colon stays
  // attached to the path.
  EXPECT_EQ(ResolveCarPath("demo.viv:car.fce", "/p/"), "/p/demo.viv:car.fce");
  EXPECT_EQ(ResolveCarPath("/abs/demo.fce", "/p"), "/abs/demo.fce");
  // With no folder known the path is left as it was given.
  EXPECT_EQ(ResolveCarPath("demo.fce", ""), "demo.fce");
  EXPECT_EQ(CarTitle("/a/car.viv", "car.fce"), "car.viv: car.fce");
  EXPECT_EQ(CarTitle("/a/demo.fce", ""), "demo.fce");
  EXPECT_EQ(CarFileOf("/a/car.viv:dash.fce"), "/a/car.viv");
  EXPECT_EQ(CarFileOf("/a/demo.fce"), "/a/demo.fce");
  // The texture is named after the model inside the archive, not after the archive: dash.fce in
  // car.viv gives dash00.tga, in the folder that holds car.viv.
  EXPECT_EQ(DefaultTexturePath("/a/car.viv:dash.fce"), "/a/dash00.tga");
  EXPECT_EQ(DefaultTexturePath("/a/demo.fce"), "/a/demo00.tga");
}

}  // namespace
}  // namespace vornelle
