// vornelle-cli viv and the car commands on archives, run as a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive_fixture.h"
#include "cli_fixture.h"

namespace vornelle {
namespace {

using test::List;
using test::Entry;

using Bytes = std::vector<std::uint8_t>;

using test::kSanitized;

using test::CliRun;
using test::Repo;
using test::Slurp;
using test::SlurpBytes;

// Each test builds archives in its own temporary folder, runs the program on them through the
// shell, and then reads the resulting files back. List and Entry parse an archive inside the test
// process, so what the program wrote is judged by entry names and bytes and not only by its
// messages. Refusals are checked from two sides: the status and message, and the files, which must
// be unchanged or absent. Expected bytes come from the samples or from a second run on a plain
// file, so most tests need no stored results.
class CliViv : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.made()); }

  // `shell` goes before the command, in the same shell ("ulimit -v N; ").
  CliRun Run(const std::string& args, const std::string& shell = {}) {
    return test::RunCli(folder_, args, shell);
  }
  std::string Path(const std::string& name) { return folder_.Path(name); }
  // For command lines, where the shell takes the quotes off again; Path is for files the test
  // opens itself.
  std::string Quoted(const std::string& name) { return "'" + Path(name) + "'"; }
  void Write(const std::string& name, const Bytes& bytes) { test::WriteBytes(Path(name), bytes); }

  test::TempFolder folder_{"vornelle-viv-test"};
  const std::string& dir_ = folder_.path();
};

TEST_F(CliViv, PackListExtractAndReplaceKeepEntriesAndTheirOrder) {
  // The sizes 5, 1000 and 0 differ, so a mixed-up entry shows, and the last one covers an entry
  // without any bytes.
  const Bytes a = {'h', 'e', 'l', 'l', 'o'}, b(1000, 0x5A), c = {};
  Write("carp.txt", a);
  Write("car.bnk", b);
  Write("empty.dat", c);
  ASSERT_EQ(Run("viv pack " + Quoted("x.viv") + " " + Quoted("carp.txt") + " " + Quoted("car.bnk") +
                " " + Quoted("empty.dat"))
                .status,
            0);
  const Bytes packed = SlurpBytes(Path("x.viv"));
  const ArchiveListing listing = List(packed);
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.entries[0].name, "carp.txt");
  EXPECT_EQ(Entry(packed, listing, 1), b);

  const CliRun text = Run("viv list " + Quoted("x.viv"));
  ASSERT_EQ(text.status, 0) << text.err;
  // Only the first line is compared in full. The offset comes from the parsed archive, but the
  // spaces before it are fixed, so the expected line also depends on how many digits the offset
  // has. Changing the names or number of packed files can change that.
  const std::string firstLine = text.out.substr(0, text.out.find('\n'));
  EXPECT_EQ(firstLine, "carp.txt                 " + std::string(8, ' ') +
                           std::to_string(listing.entries[0].offset) + "          5");
  const CliRun json = Run("viv list " + Quoted("x.viv") + " --json");
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("{\"name\": \"car.bnk\", \"offset\": " +
                          std::to_string(listing.entries[1].offset) + ", \"size\": 1000}"),
            std::string::npos)
      << json.out;

  ASSERT_EQ(std::system(("mkdir '" + Path("out") + "'").c_str()), 0);
  ASSERT_EQ(Run("viv extract " + Quoted("x.viv") + " " + Quoted("out")).status, 0);
  EXPECT_EQ(SlurpBytes(Path("out/carp.txt")), a);
  EXPECT_EQ(SlurpBytes(Path("out/car.bnk")), b);
  ASSERT_EQ(std::system(("mkdir '" + Path("one") + "'").c_str()), 0);
  // The entry is asked for in capitals and still found, and the file gets the spelling stored in
  // the archive. The folder is a new one so that carp.txt, which was not asked for, can be shown
  // to be absent.
  ASSERT_EQ(Run("viv extract " + Quoted("x.viv") + " " + Quoted("one") + " CAR.BNK").status, 0);
  EXPECT_EQ(SlurpBytes(Path("one/car.bnk")), b);
  EXPECT_EQ(access(Path("one/carp.txt").c_str(), F_OK), -1);

  Write("new.txt", Bytes(77, 'n'));
  // The new content has 77 bytes where the old had 5, so it cannot simply take the old place. The
  // entries after it must still read back correctly through the offsets in the new listing.
  ASSERT_EQ(Run("viv replace " + Quoted("x.viv") + " carp.txt " + Quoted("new.txt")).status, 0);
  const Bytes replaced = SlurpBytes(Path("x.viv"));
  const ArchiveListing after = List(replaced);
  ASSERT_EQ(after.entries.size(), 3u);
  EXPECT_EQ(after.entries[0].name, "carp.txt");
  EXPECT_EQ(Entry(replaced, after, 0), Bytes(77, 'n'));
  EXPECT_EQ(Entry(replaced, after, 1), b);
  EXPECT_EQ(after.entries[2].name, "empty.dat");

  // A name the archive lacks is an error and adds no entry: the file stays the same byte for byte.
  EXPECT_EQ(Run("viv replace " + Quoted("x.viv") + " nothing.txt " + Quoted("new.txt")).status, 1);
  EXPECT_EQ(SlurpBytes(Path("x.viv")), replaced);
}

TEST_F(CliViv, ExtractWritesNoEntryWhoseNameLeavesTheFolder) {
  const Bytes data = {1, 2, 3};
  Bytes file;
  std::string fault;
  // The archive writer accepts a name with a path in it, so the refusal has to come from extract.
  ASSERT_TRUE(
      WriteArchive({{"good.txt", data.data(), 3}, {"../evil.txt", data.data(), 3}}, file, fault));
  Write("evil.viv", file);
  ASSERT_EQ(std::system(("mkdir '" + Path("out") + "'").c_str()), 0);
  const CliRun r = Run("viv extract " + Quoted("evil.viv") + " " + Quoted("out"));
  EXPECT_EQ(r.status, 1);
  // Entries are counted from 1 in messages, so this is the one at index 1.
  EXPECT_NE(r.err.find("entry 2"), std::string::npos) << r.err;
  // From the folder out, ../evil.txt would land here, directly in the test's folder.
  EXPECT_EQ(access(Path("evil.txt").c_str(), F_OK), -1);
  EXPECT_EQ(access(Path("out/good.txt").c_str(), F_OK), -1);  // nothing written at all
}

TEST_F(CliViv, ADamagedArchiveIsRefusedWithItsFault) {
  Bytes bytes = SlurpBytes(Repo("samples/demo.viv"));
  // The count takes bytes 8 to 11, high byte first, so setting the last one to 200 makes the
  // header claim at least 200 entries.
  bytes[11] = 200;  // the count
  Write("bad.viv", bytes);
  // Listing an archive and opening a car from it must both report the damage with the same opening
  // words.
  for (const std::string& args : {"viv list " + Quoted("bad.viv"), "info " + Quoted("bad.viv")}) {
    const CliRun r = Run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.err.find("Error: Car archive 'bad.viv' is damaged: "), std::string::npos) << r.err;
  }
}

TEST_F(CliViv, CarCommandsReadTheModelAndTextureInsideAnArchive) {
  const std::string viv = "'" + Repo("samples/demo.viv") + "'";
  const CliRun plain = Run("info '" + Repo("samples/demo.fce") + "'");
  ASSERT_EQ(plain.status, 0);
  // The model is found with no entry named, and also by a name in other capitals. Equal output to
  // the plain file means the text cannot depend on where the car came from.
  for (const std::string& car : {viv, "'" + Repo("samples/demo.viv") + ":CAR.fce'"}) {
    const CliRun r = Run("info " + car);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out) << car;
  }
  const CliRun missing = Run("info '" + Repo("samples/demo.viv") + ":dash.fce'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("has no entry 'dash.fce' (its FCE models: car.fce)"),
            std::string::npos)
      << missing.err;

  // The archive copied where no texture lies beside it still renders with its texture.
  Write("alone.viv", SlurpBytes(Repo("samples/demo.viv")));
  ASSERT_EQ(Run("render " + Quoted("alone.viv") + " " + Quoted("a.png") + " --size 160x120").status,
            0);
  // The reference picture: here the texture is the file demo00.tga beside the sample car.
  ASSERT_EQ(Run("render '" + Repo("samples/demo.fce") + "' " + Quoted("b.png") + " --size 160x120")
                .status,
            0);
  EXPECT_EQ(SlurpBytes(Path("a.png")), SlurpBytes(Path("b.png")));
  // A counter-check. Two pictures that both lacked the texture would be equal as well, so a third
  // one with other flags has to differ.
  ASSERT_EQ(Run("render '" + Repo("samples/demo.fce") + "' " + Quoted("c.png") +
                " --size 160x120 --flags 3")
                .status,
            0);
  EXPECT_NE(SlurpBytes(Path("a.png")), SlurpBytes(Path("c.png")));  // the texture shows

  const CliRun exported = Run("export " + Quoted("alone.viv") + " :HB " + Quoted("hb.obj"));
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(Slurp(Path("hb.obj")).find("car00.tga"), std::string::npos);

  const CliRun car = Run("export-car " + Quoted("alone.viv") + " " + Quoted("car.glb"));
  EXPECT_EQ(car.status, 0) << car.err;
  EXPECT_NE(car.out.find("with its texture"), std::string::npos) << car.out;
}

TEST_F(CliViv, NoCommandWritesAPlainModelUnderAnArchiveName) {
  const Bytes demo = SlurpBytes(Repo("samples/demo.viv"));
  Write("car.viv", demo);
  // The output name is that of an existing archive, so the model must go into its entry instead of
  // replacing the whole file.
  ASSERT_EQ(
      Run("convert '" + Repo("samples/demo.fce") + "' " + Quoted("car.viv") + " --to fce4").status,
      0);
  const Bytes after = SlurpBytes(Path("car.viv"));
  const ArchiveListing listing = List(after), before = List(demo);
  ASSERT_EQ(listing.entries.size(), before.entries.size());
  // Converting this sample to fce4 gives back the very same bytes, which is why the original can
  // serve as the expected entry.
  EXPECT_EQ(Entry(after, listing, 0), SlurpBytes(Repo("samples/demo.fce")));
  EXPECT_EQ(Entry(after, listing, 1), Entry(demo, before, 1));
}

TEST_F(CliViv, ResaveIntoAnArchiveReplacesOnlyTheModel) {
  const Bytes demo = SlurpBytes(Repo("samples/demo.viv"));
  Write("car.viv", demo);
  ASSERT_EQ(Run("resave " + Quoted("car.viv") + " " + Quoted("copy.viv")).status, 0);
  // Saving may write other bytes than the sample had, so the expected model is made by the same
  // command on the plain car.
  ASSERT_EQ(Run("resave '" + Repo("samples/demo.fce") + "' " + Quoted("plain.fce")).status, 0);
  const Bytes copy = SlurpBytes(Path("copy.viv"));
  const ArchiveListing before = List(demo), after = List(copy);
  ASSERT_EQ(after.entries.size(), before.entries.size());
  EXPECT_EQ(Entry(copy, after, 0), SlurpBytes(Path("plain.fce")));
  // Starts at 1 because entry 0 is the model, the one entry that is allowed to change.
  for (std::size_t i = 1; i < after.entries.size(); ++i) {
    EXPECT_EQ(after.entries[i].name, before.entries[i].name);
    EXPECT_EQ(Entry(copy, after, i), Entry(demo, before, i)) << after.entries[i].name;
  }
  EXPECT_EQ(SlurpBytes(Path("car.viv")), demo);

  // A plain car resaved into an existing archive goes into its car.fce.
  ASSERT_EQ(Run("resave " + Quoted("plain.fce") + " " + Quoted("car.viv")).status, 0);
  // Both routes, archive to archive and plain file into archive, must end in the same bytes.
  EXPECT_EQ(SlurpBytes(Path("car.viv")), copy);
}

TEST_F(CliViv, ExtractWritesOnlyInsideItsFolderAndNeverThroughALink) {
  Write("little.viv", SlurpBytes(Repo("samples/demo.viv")));
  const ArchiveListing listing = List(SlurpBytes(Path("little.viv")));
  ASSERT_EQ(std::system(("mkdir '" + Path("out") + "' '" + Path("outside") + "'").c_str()), 0);
  Write("outside/victim.txt", Bytes{'v'});
  // A link's target is taken from the folder the link is in, so ../outside leads from out to its
  // neighbour. This link points to an existing file, the next one to a file that does not exist.
  // Looking through the second link would find nothing there, yet writing through it would create
  // newfile outside the folder.
  ASSERT_EQ(symlink("../outside/victim.txt", Path("out/car.fce").c_str()), 0);
  ASSERT_EQ(symlink("../outside/newfile", Path("out/car00.tga").c_str()), 0);

  const CliRun refused = Run("viv extract " + Quoted("little.viv") + " " + Quoted("out"));
  EXPECT_EQ(refused.status, 1);
  // Both links are named, the dangling one too, so a link counts as existing whatever it points
  // to.
  EXPECT_NE(refused.err.find("'" + Path("out/car.fce") + "', '" + Path("out/car00.tga") +
                             "' already exist"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  // carp.txt has nothing in its way, so its absence shows that all names are checked before the
  // first is written.
  EXPECT_EQ(access(Path("out/carp.txt").c_str(), F_OK), -1);  // nothing extracted

  const CliRun forced = Run("viv extract " + Quoted("little.viv") + " " + Quoted("out") + " --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  // With --force the links themselves are replaced: the file behind the first keeps its content,
  // and nothing appears behind the second.
  EXPECT_EQ(SlurpBytes(Path("outside/victim.txt")), Bytes{'v'});
  EXPECT_EQ(access(Path("outside/newfile").c_str(), F_OK), -1);
  struct stat st;
  // lstat looks at the name itself. stat would follow a link and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat(Path("out/car.fce").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  const Bytes demo = SlurpBytes(Path("little.viv"));
  EXPECT_EQ(SlurpBytes(Path("out/car.fce")), Entry(demo, listing, 0));
  EXPECT_EQ(SlurpBytes(Path("out/car00.tga")), Entry(demo, listing, 1));

  // A missing folder is made, with the folders above it.
  const CliRun made = Run("viv extract " + Quoted("little.viv") + " " + Quoted("new/deep") + " carp.txt");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(SlurpBytes(Path("new/deep/carp.txt")), Entry(demo, listing, 2));
  // A file standing where the folder should be is no folder.
  const CliRun file = Run("viv extract " + Quoted("little.viv") + " " + Quoted("little.viv"));
  EXPECT_EQ(file.status, 1);
  EXPECT_NE(file.err.find("is not a folder"), std::string::npos) << file.err;
  // The archive was also given as the target folder, so this shows that the refusal did not
  // overwrite it.
  EXPECT_EQ(SlurpBytes(Path("little.viv")), demo);
}

TEST_F(CliViv, DuplicateNamesAreListedAndExtractedOnlyOneByOneByNumber) {
  const Bytes first = {'1'}, second = {'2', '2'}, other = {'o'};
  Bytes file;
  std::string fault;
  ASSERT_TRUE(WriteArchive({{"car.fce", first.data(), first.size()},
                            {"carp.txt", other.data(), other.size()},
                            {"CAR.FCE", second.data(), second.size()}},
                           file, fault));
  Write("dup.viv", file);
  const CliRun list = Run("viv list " + Quoted("dup.viv"));
  ASSERT_EQ(list.status, 0) << list.err;
  // The number counts entries that share a name when case is ignored, not places in the archive:
  // CAR.FCE is the third entry but #2.
  EXPECT_NE(list.out.find("duplicate 1 of 2: car.fce#1\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("duplicate 2 of 2: CAR.FCE#2\n"), std::string::npos) << list.out;
  // Fails if carp.txt is not listed: find then gives npos, and npos + 1 wraps round to 0. The next
  // check needs the name to be there, as it searches onward from it.
  EXPECT_EQ(list.out.find("carp.txt") + 1, list.out.find("arp.txt"));
  EXPECT_EQ(list.out.find("duplicate", list.out.find("carp.txt")),
            list.out.find("duplicate 2 of 2"));  // carp.txt is not marked
  const CliRun json = Run("viv list " + Quoted("dup.viv") + " --json");
  EXPECT_NE(json.out.find("\"size\": 2, \"duplicate\": 2, \"of\": 2}"), std::string::npos)
      << json.out;

  for (const std::string& names : {std::string(), std::string(" car.fce"),
                                   std::string(" car.fce#1 car.fce#2")}) {
    // Three requests that would take both duplicates or leave the choice open: everything, the
    // bare name, and both numbers at once. Each is refused as a whole, so not even carp.txt is
    // written.
    const CliRun r = Run("viv extract " + Quoted("dup.viv") + " " + Quoted("out") + names);
    EXPECT_EQ(r.status, 1) << names;
    EXPECT_NE(r.err.find("car.fce"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("#2"), std::string::npos) << names << ": " << r.err;
    EXPECT_EQ(access(Path("out/car.fce").c_str(), F_OK), -1) << names;
    EXPECT_EQ(access(Path("out/carp.txt").c_str(), F_OK), -1) << names;
  }
  // The number picks the entry and the name before it may be in any case; the file written takes
  // the entry's own spelling, here CAR.FCE.
  ASSERT_EQ(Run("viv extract " + Quoted("dup.viv") + " " + Quoted("two") + " car.fce#2").status, 0);
  EXPECT_EQ(SlurpBytes(Path("two/CAR.FCE")), second);
  ASSERT_EQ(Run("viv extract " + Quoted("dup.viv") + " " + Quoted("one") + " CAR.fce#1").status, 0);
  EXPECT_EQ(SlurpBytes(Path("one/car.fce")), first);
  EXPECT_EQ(Run("viv extract " + Quoted("dup.viv") + " " + Quoted("one") + " car.fce#3").status, 1);

  // pack makes no such archive: names compare without case, as the archive compares them.
  ASSERT_EQ(std::system(("mkdir '" + Path("a") + "' '" + Path("b") + "'").c_str()), 0);
  Write("a/car.fce", first);
  Write("b/Car.Fce", second);
  // The two files need separate folders only so that they can exist side by side. An entry is
  // named by the file name without its folder, so both would end up under the same name.
  const CliRun pack =
      Run("viv pack " + Quoted("o.viv") + " " + Quoted("a/car.fce") + " " + Quoted("b/Car.Fce"));
  EXPECT_EQ(pack.status, 1);
  EXPECT_NE(pack.err.find("would both be entry 'Car.Fce'"), std::string::npos) << pack.err;
  EXPECT_EQ(access(Path("o.viv").c_str(), F_OK), -1);
}

TEST_F(CliViv, PackRefusesWhatListWouldNotReadBackBeforeReadingAnyFile) {
  // Sparse files: 300 MB each on paper, nothing on the disk. Under a memory limit of 256 MB
  // the pack can succeed only by not reading them.
  for (const char* name : {"a.bin", "b.bin"})
    ASSERT_EQ(truncate((Write(name, {}), Path(name)).c_str(), 300 << 20), 0);
  // The same pack is run twice, without and with a memory limit. ulimit -v counts in units of 1024
  // bytes, so 262144 is 256 MB, less than a single one of the two files.
  const CliRun pack = Run("viv pack " + Quoted("big.viv") + " " + Quoted("a.bin") + " " +
                          Quoted("b.bin"));
  // The sanitizers reserve terabytes of address space: there the limit is left out.
  const CliRun limited = Run("viv pack " + Quoted("big.viv") + " " + Quoted("a.bin") + " " +
                                 Quoted("b.bin"),
                             kSanitized ? "" : "ulimit -v 262144; ");
  for (const CliRun& r : {pack, limited}) {
    EXPECT_EQ(r.status, 1);
    // The two files make 2 × 314572800 = 629145600 bytes. The other 44 are the archive's own: a
    // header of 16, and for each entry 8 bytes for offset and size plus 6 for a name such as a.bin
    // with its closing zero, 16 + 2 × 14 = 44.
    EXPECT_NE(r.err.find("the archive would be 629145644 bytes, more than the 512 MiB "
                         "(536870912 bytes) that an archive is read up to"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(access(Path("big.viv").c_str(), F_OK), -1);

  // What is too large to read is refused naming the limit.
  Bytes head = {'B', 'I', 'G', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
  Write("huge.viv", head);
  ASSERT_EQ(truncate(Path("huge.viv").c_str(), 600 << 20), 0);
  // The header is that of an archive with no entries, and 600 << 20 = 629145600 is the size of the
  // file itself. The refusal must therefore come from the size and not from a fault in the
  // content.
  const CliRun list = Run("viv list " + Quoted("huge.viv"));
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.err.find("Car archive 'huge.viv' is too large to be read: 629145600 bytes, "
                          "more than the 512 MiB (536870912 bytes) that an archive is read up to!"),
            std::string::npos)
      << list.err;
}

TEST_F(CliViv, AModelIsWrittenOnlyIntoAnFceEntry) {
  const Bytes demo = SlurpBytes(Repo("samples/demo.viv"));
  Write("car.viv", demo);
  // The first two entries exist and new.bin does not. All are refused alike, because the ending of
  // the name decides and not whether the entry is there.
  for (const char* entry : {"car00.tga", "carp.txt", "new.bin"}) {
    const CliRun r = Run("resave " + Quoted("car.viv") + " " + Quoted(std::string("car.viv:") + entry));
    EXPECT_EQ(r.status, 1) << entry;
    EXPECT_NE(r.err.find("the entry '" + std::string(entry) +
                         "' is no FCE model (a car is saved only into an entry named *.fce); "
                         "the car is not saved!"),
              std::string::npos)
        << r.err;
    // Checked in every round, so each name is tried on the untouched archive.
    EXPECT_EQ(SlurpBytes(Path("car.viv")), demo) << entry;
  }
  // Another .fce entry is a model's place.
  ASSERT_EQ(Run("resave " + Quoted("car.viv") + " " + Quoted("car.viv:dash.fce")).status, 0);
  // The archive had no dash.fce, so a new entry is added after the others.
  EXPECT_EQ(List(SlurpBytes(Path("car.viv"))).entries.back().name, "dash.fce");
}

TEST_F(CliViv, NamesInListingsAndMessagesAreCutAndShowTheirControlCharacters) {
  const Bytes data = {1};
  const std::string longName(70000, 'n');
  Bytes file;
  std::string fault;
  ASSERT_TRUE(WriteArchive({{"bad\nname\x1b[31m", data.data(), 1},
                            {longName + "/x", data.data(), 1}},
                           file, fault));
  Write("names.viv", file);
  const CliRun list = Run("viv list " + Quoted("names.viv"));
  ASSERT_EQ(list.status, 0) << list.err;
  // One line for each of the two entries. The line break inside the first name would make a third
  // if it were printed as it is.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2) << list.out;
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
  EXPECT_NE(list.out.find("bad\\x0Aname\\x1B[31m"), std::string::npos) << list.out;
  // Long names are cut to 64 characters and three dots, which keeps the whole listing below 200
  // bytes although one name has 70002.
  EXPECT_NE(list.out.find(std::string(64, 'n') + "..."), std::string::npos);
  EXPECT_LT(list.out.size(), 200u);
  const CliRun extract = Run("viv extract " + Quoted("names.viv") + " " + Quoted("out"));
  EXPECT_EQ(extract.status, 1);
  // The slash makes the second name unfit as a file name. It stands after the cut, so the message
  // has to say what is wrong in words.
  EXPECT_NE(extract.err.find("entry 2 '" + std::string(64, 'n') + "...' has a name that is no file name"),
            std::string::npos)
      << extract.err.substr(0, 300);
  EXPECT_LT(extract.err.size(), 300u);

  // An archive of many models names a few of them, each cut.
  std::vector<std::string> names;
  std::vector<ArchiveBlock> blocks;
  for (int i = 0; i < 20; ++i) names.push_back(std::to_string(i) + std::string(200, 'm') + ".fce");
  for (const std::string& name : names) blocks.push_back({name, data.data(), 1});
  ASSERT_TRUE(WriteArchive(blocks, file, fault));
  Write("models.viv", file);
  const CliRun info = Run("info " + Quoted("models.viv:" + std::string(500, 'q') + ".fce"));
  EXPECT_EQ(info.status, 1);
  // Of the 20 models 8 are named and 12 only counted. Eight uncut names of at least 205 characters
  // would take 1640, so the limit of 1000 below also proves that each is cut.
  EXPECT_NE(info.err.find("and 12 more)!"), std::string::npos) << info.err.substr(0, 300);
  EXPECT_LT(info.err.size(), 1000u);
}

// The command line finds what the editor finds: the texture named after the archive beside
// it, the only model of an archive, and it refuses a choice it cannot make, naming the models.
TEST_F(CliViv, CarCommandsFindTheTextureAndTheModelAsTheEditorDoes) {
  const Bytes fce = SlurpBytes(Repo("samples/demo.fce")), tga = SlurpBytes(Repo("samples/demo00.tga"));
  std::vector<ArchiveBlock> blocks = {{"car.fce", fce.data(), fce.size()}};
  Bytes bare;
  std::string fault;
  ASSERT_TRUE(WriteArchive(blocks, bare, fault)) << fault;
  Write("bare.viv", bare);
  Write("bare00.tga", tga);  // named after the archive, not after car.fce
  // The archive holds no texture, so the one beside it must be found for this picture to equal
  // that of the plain car.
  ASSERT_EQ(Run("render " + Quoted("bare.viv") + " " + Quoted("a.png") + " --size 160x120").status,
            0);
  ASSERT_EQ(Run("render '" + Repo("samples/demo.fce") + "' " + Quoted("b.png") + " --size 160x120")
                .status,
            0);
  EXPECT_EQ(SlurpBytes(Path("a.png")), SlurpBytes(Path("b.png")));
  const CliRun car = Run("export-car " + Quoted("bare.viv") + " " + Quoted("car.glb"));
  EXPECT_EQ(car.status, 0) << car.err;
  EXPECT_NE(car.out.find("with its texture"), std::string::npos) << car.out;

  const CliRun plain = Run("info '" + Repo("samples/demo.fce") + "'");
  ASSERT_EQ(plain.status, 0);
  // No entry is called car.fce here, but there is just one model, so it is taken without being
  // named. carp.txt is mere filler, for which the first four bytes of the texture will do.
  blocks = {{"carp.txt", tga.data(), 4}, {"mine.fce", fce.data(), fce.size()}};
  Bytes only;
  ASSERT_TRUE(WriteArchive(blocks, only, fault)) << fault;
  Write("only.viv", only);
  const CliRun one = Run("info " + Quoted("only.viv"));
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, plain.out);

  // Two models and neither is car.fce: nothing decides between them, so the command must refuse
  // and list both.
  blocks = {{"a.fce", fce.data(), fce.size()}, {"b.fce", fce.data(), fce.size()}};
  Bytes two;
  ASSERT_TRUE(WriteArchive(blocks, two, fault)) << fault;
  Write("two.viv", two);
  const CliRun refused = Run("info " + Quoted("two.viv"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Error: Car archive 'two.viv' has no entry 'car.fce' (its FCE "
                             "models: a.fce, b.fce)!"),
            std::string::npos)
      << refused.err;
  // The suffix stands outside the quotes; the shell joins it to the quoted path, so the program
  // sees a single argument. Naming the entry settles the choice that was refused above.
  const CliRun named = Run("info " + Quoted("two.viv") + ":b.fce");
  EXPECT_EQ(named.status, 0) << named.err;
}

// import-car into an archive keeps the texture inside it: no OUT00.tga beside the archive.
TEST_F(CliViv, ImportCarIntoAnArchivePutsTheTextureIntoIt) {
  ASSERT_EQ(Run("export-car '" + Repo("samples/demo.fce") + "' " + Quoted("demo.glb")).status, 0);
  const CliRun r = Run("import-car " + Quoted("demo.glb") + " " + Quoted("new.viv"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("texture written"), std::string::npos) << r.out;
  // For a plain car the texture would be written under this name, made from the output's name and
  // 00.
  EXPECT_FALSE(std::ifstream(Path("new00.tga")).good());
  const Bytes archive = SlurpBytes(Path("new.viv"));
  const ArchiveListing listing = List(archive);
  // Exactly two entries with the fixed names car.fce and car00.tga, which do not follow the
  // archive's own name.
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[0].name, "car.fce");
  EXPECT_EQ(listing.entries[1].name, "car00.tga");
  // The texture in the archive is the one a plain import writes beside its file.
  ASSERT_EQ(Run("import-car " + Quoted("demo.glb") + " " + Quoted("plain.fce")).status, 0);
  EXPECT_EQ(Entry(archive, listing, 1), SlurpBytes(Path("plain00.tga")));
  EXPECT_EQ(Entry(archive, listing, 0), SlurpBytes(Path("plain.fce")));
}

}  // namespace
}  // namespace vornelle
