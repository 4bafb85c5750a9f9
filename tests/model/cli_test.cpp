// vornelle-cli info and resave, run as a program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "cli_fixture.h"
#include "model/fce_io.h"
#include "model_fixtures.h"

namespace vornelle {
namespace {

using test::CliRun;
using test::Slurp;

// Fixture for tests that start the real program: a test prepares files in a temporary folder, runs
// a shell command line through RunCli and then judges the exit status, the captured output and the
// files left in the folder.
class Cli : public testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a folder
  // that could not be made.
  void SetUp() override { ASSERT_TRUE(folder_.made()); }

  // `prefix` runs in the shell before the program (limits, traps).
  CliRun RunCli(const std::string& args, const std::string& prefix = "") {
    return test::RunCli(folder_, args, prefix);
  }
  std::string Path(const char* name) { return folder_.Path(name); }
  void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    test::WriteBytes(path, bytes);
  }
  std::string Sample() { return test::Repo("samples/demo.fce"); }

  // Must stay declared before dir_: members are initialised in the order of declaration, and dir_
  // is a reference into this object.
  test::TempFolder folder_{"vornelle-cli-test"};
  const std::string& dir_ = folder_.path();
};

// The first resave may still change the sample's bytes, but from then on the writer has to
// reproduce its own output, so b and c are equal.
TEST_F(Cli, ResavingThreeTimesGivesIdenticalSecondAndThirdFilesAndTheSameInfo) {
  // Paths stand in single quotes because the arguments pass through a shell.
  ASSERT_EQ(RunCli("resave '" + Sample() + "' '" + Path("a.fce") + "'").status, 0);
  ASSERT_EQ(RunCli("resave '" + Path("a.fce") + "' '" + Path("b.fce") + "'").status, 0);
  const CliRun c = RunCli("resave '" + Path("b.fce") + "' '" + Path("c.fce") + "'");
  ASSERT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(Slurp(Path("b.fce")), Slurp(Path("c.fce")));
  EXPECT_FALSE(std::ifstream(Path("c.fce.saving.tmp")).good());
  // The info text of the sample must match that of each copy, so the output can't contain the path
  // of the file it describes.
  const CliRun original = RunCli("info '" + Sample() + "'");
  ASSERT_EQ(original.status, 0);
  for (const char* name : {"a.fce", "b.fce", "c.fce"})
    EXPECT_EQ(RunCli(std::string("info '") + Path(name) + "'").out, original.out) << name;
}

// Each expected piece is searched for separately, so the order of the pieces and the text between
// them are free, while spacing and number format inside a piece are fixed.
TEST_F(Cli, InfoDescribesTheCarInFileOrientation) {
  const CliRun r = RunCli("info '" + Sample() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* expected :
       {"\"version\": 1052692", "\"marker\": \"VRNL\"", "\"triangles\": 842", "\"vertices\": 450",
        "{\"name\": \":HLFW\", \"position\": [-0.78, 0.33, 1.35], "
        "\"vertices\": 34, \"triangles\": 64, \"flags\": 1, \"groups\": [[0, 60]]}",
        "\"groups\": [[0, 60], [8, 30], [16, 45]]",
        "{\"name\": \":SMOKE\", \"position\": [-0.45, 0.26, -2.24]}",
        "{\"primary\": [0, 230, 200, 0], \"interior\": [0, 0, 70, 0], \"secondary\": [0, 0, 40, "
        "0], "
        "\"driver\": [150, 180, 170, 0]}",
        "\"messages\": []"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

// A car without smoothing data of ours is not damaged: no message, only the empty marker.
TEST_F(Cli, AFileWithZeroAtTheMarkerReportsAnEmptyMarkerAndNoSmoothingMessage) {
  auto file = test::ReadRepoFile("samples/demo.fce");
  test::PutU32At(file, 4, 0);
  Write(Path("plain.fce"), file);
  const CliRun r = RunCli("info '" + Path("plain.fce") + "'");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"marker\": \"\""), std::string::npos);
  EXPECT_NE(r.out.find("\"messages\": []"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  // Flags from the names: ":MB" and ":LB" hidden, ":OD" with the driver mark.
  EXPECT_NE(r.out.find("{\"name\": \":MB\", \"position\": [0, 0, 0], \"vertices\": 100, "
                       "\"triangles\": 196, \"flags\": 0"),
            std::string::npos);

  test::PutU32At(file, 4, 0x44434241);  // another tool's word: no message
  Write(Path("other.fce"), file);
  const CliRun o = RunCli("info '" + Path("other.fce") + "'");
  EXPECT_NE(o.out.find("\"marker\": \"\""), std::string::npos);
  EXPECT_NE(o.out.find("\"messages\": []"), std::string::npos);

  // The marker with smoothing data that fail their tests: those are damaged.
  auto broken = test::ReadRepoFile("samples/demo.fce");
  // The smoothing data start right behind the header and the core tables. 450 vertices and 842
  // triangles are the sample's own counts; with another sample this offset would point elsewhere,
  // which the assertion on 'V' catches before anything is changed.
  const std::size_t head = kFceHeaderSize + FceCoreTablesSize(450, 842);
  ASSERT_EQ(broken.at(head), 'V');
  // Only the start of the data block is spoiled. The marker word in the header stays, so the file
  // still promises smoothing data.
  broken[head] = 'X';
  Write(Path("broken.fce"), broken);
  const CliRun b = RunCli("info '" + Path("broken.fce") + "'");
  // Damaged smoothing data cost a message but not the car: the exit status stays 0.
  ASSERT_EQ(b.status, 0);
  EXPECT_EQ(b.err, "Message: Surface smoothing data are damaged or can't be loaded!\n");
}

TEST_F(Cli, NamesAreShownAsUtf8) {
  auto file = test::ReadRepoFile("samples/demo.fce");
  // Byte 0 of the name is the colon, so this replaces the H. 0x96 is the en dash in Windows-1252,
  // U+2013, which is E2 80 93 in UTF-8; 0xB0 is U+00B0 and becomes C2 B0.
  file[0xE28 + 1] = static_cast<std::uint8_t>(0x96);           // en dash in ":HB"
  file[0xA28 + 64 * 7 + 1] = static_cast<std::uint8_t>(0xB0);  // degree sign
  Write(Path("names.fce"), file);
  const CliRun r = RunCli("info '" + Path("names.fce") + "'");
  ASSERT_EQ(r.status, 0);
  // The literal is split because B is a hexadecimal digit: written together, the escape would read
  // on as \x93B and no longer be one byte.
  EXPECT_NE(r.out.find("\":\xE2\x80\x93"
                       "B\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\":\xC2\xB0"
                       "ICENSE\""),
            std::string::npos);
}

TEST_F(Cli, ExitStatusIsOneForFailuresAndTwoForWrongUsage) {
  EXPECT_EQ(RunCli("").status, 2);
  EXPECT_EQ(RunCli("frobnicate").status, 2);
  const CliRun usage = RunCli("info");
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("usage: vornelle-cli info FILE.fce"), std::string::npos);
  EXPECT_EQ(RunCli("resave only-one.fce").status, 2);

  const CliRun missing = RunCli("info '" + Path("missing.fce") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "Error: Error:2 (No such file or directory) reading '" + Path("missing.fce") + "'\n");
  EXPECT_EQ(missing.out, "");

  // 9000 bytes are more than a whole header, so the refusal comes from what the header says and
  // not from a short file.
  Write(Path("short.fce"), std::vector<std::uint8_t>(9000, 0xFF));
  const CliRun bad = RunCli("info '" + Path("short.fce") + "'");
  EXPECT_EQ(bad.status, 1);
  // rfind with position 0 can match only at the start, so this is a prefix test; the reason in the
  // parentheses is left open.
  EXPECT_EQ(bad.err.rfind("Error: The file is damaged and can't be loaded!\n(", 0), 0u) << bad.err;
}

// The message names the target as the user typed it, not the temporary file that a save writes
// beside it.
TEST_F(Cli, AResaveIntoAFolderThatDoesNotExistFailsAndLeavesNothing) {
  const CliRun r = RunCli("resave '" + Sample() + "' '" + Path("no/such/out.fce") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Error:2 (No such file or directory) writing '" +
                       Path("no/such/out.fce") + "'\nThe car is not saved!\n");
}

TEST_F(Cli, PlainlyForeignFilesAndPipesAreRefusedAtOnceNamingTheFile) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Padded well past the size of a header, so length can't be the reason for the refusal. tiny.fce
  // holds only 300 bytes and is still called a picture, so the signature has to be looked at
  // before the size.
  png.resize(20000, 0);
  Write(Path("picture.fce"), png);
  Write(Path("empty.fce"), {});
  Write(Path("tiny.fce"), std::vector<std::uint8_t>(png.begin(), png.begin() + 300));
  ASSERT_EQ(mkfifo(Path("pipe.fce").c_str(), 0644), 0);
  const struct {
    const char* name;
    std::string err;
  } cases[] = {
      {"picture.fce",
       "Error: '" + Path("picture.fce") + "' is not an FCE car file: it is a PNG picture!\n"},
      {"tiny.fce",
       "Error: '" + Path("tiny.fce") + "' is not an FCE car file: it is a PNG picture!\n"},
      {"empty.fce",
       "Error: '" + Path("empty.fce") + "' is not an FCE car file: it is too short (0 bytes)!\n"},
      {"pipe.fce",
       "Error: '" + Path("pipe.fce") + "' is not a regular file (a pipe, a device or a socket)!\n"},
  };
  for (const auto& c : cases) {
    // A pipe with no writer would hold the program forever in open: the timeout ends it.
    const CliRun r = RunCli("info '" + Path(c.name) + "'", "timeout 20 ");
    // The timeout command ends with status 124 when it has to stop the program, so a status of 1
    // also shows that the program gave up by itself.
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, c.err);
  }
  Write(Path("damaged.fce"), std::vector<std::uint8_t>(9000, 0xFF));
  const CliRun d = RunCli("info '" + Path("damaged.fce") + "'");
  EXPECT_EQ(
      d.err,
      "Error: The file is damaged and can't be loaded!\n(Invalid number of parts\nin header)\n'" +
          Path("damaged.fce") + "'\n");
}

// A resave goes through a file named after the target with .saving.tmp added. Here that name is
// already taken by a link to victim.txt, and a writer that opened it as it stands would put the
// car into that file.
TEST_F(Cli, ALinkPlantedBesideTheTargetRedirectsNothingAndTheTargetKeepsItsMode) {
  ASSERT_EQ(mkdir(Path("work").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(Path("other").c_str(), 0755), 0);
  Write(Path("other/victim.txt"), {'v'});
  // A relative link is resolved from the folder it lies in, so ../other leads from work to
  // other/victim.txt.
  ASSERT_EQ(symlink("../other/victim.txt", Path("work/car.fce.saving.tmp").c_str()), 0);
  Write(Path("work/car.fce"), {1, 2, 3});
  ASSERT_EQ(chmod(Path("work/car.fce").c_str(), 0600), 0);
  const CliRun r = RunCli("resave '" + Sample() + "' '" + Path("work/car.fce") + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(Path("other/victim.txt")), "v");
  struct stat st;
  // lstat and not stat: stat would follow a link and report a regular file even if the target had
  // become one.
  ASSERT_EQ(lstat(Path("work/car.fce").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Slurp(Path("work/car.fce")), Slurp(Sample()));
}

TEST_F(Cli, AFailedResaveKeepsTheOldTargetByteForByte) {
  // A file size limit of 4 KiB makes the writes fail on the real file system for any user,
  // the superuser too, as a full disk does; the old target stays as it was.
  Write(Path("out.fce"), std::vector<std::uint8_t>(10, 7));
  // Crossing the limit raises SIGXFSZ, which by default ends the process. The shell ignores it,
  // the program inherits that, and so its write fails with error 27 instead.
  const CliRun r =
      RunCli("resave '" + Sample() + "' '" + Path("out.fce") + "'", "trap '' XFSZ; ulimit -f 4; ");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: Error:27 (File too large) writing '" + Path("out.fce") + "'\n");
  EXPECT_EQ(Slurp(Path("out.fce")), std::string(10, '\x07'));
  // Lists the folder, drops out.fce and names that start with std, and succeeds only if nothing
  // remains, so a leftover under any other name is found too.
  EXPECT_EQ(std::system(
                ("test -z \"$(ls -A '" + dir_ + "' | grep -v -e '^out.fce$' -e '^std')\"").c_str()),
            0)
      << "no temporary file is left";
}

// convert: both directions, the refusal of parts without a place and the list of what FCE3
// drops.
TEST_F(Cli, ConvertTakesTheNfs3SampleToFce4AndBackToTheSameBytes) {
  // A full circle, FCE3 to FCE4 and back. Equal bytes at the end mean that neither direction loses
  // or reorders anything this sample holds.
  const std::string sample3 = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo3.fce";
  const CliRun to4 = RunCli("convert '" + sample3 + "' '" + Path("four.fce") + "' --to fce4");
  ASSERT_EQ(to4.status, 0) << to4.err;
  EXPECT_EQ(to4.err, "");
  const CliRun info3 = RunCli("info '" + sample3 + "'"),
               info4 = RunCli("info '" + Path("four.fce") + "'");
  EXPECT_NE(info3.out.find("\"format\": \"FCE3\""), std::string::npos) << info3.out;
  EXPECT_NE(info4.out.find("\"format\": \"FCE4\""), std::string::npos) << info4.out;
  EXPECT_EQ(info3.err, "");  // no damaged-data message for a car without smoothing data
  for (const char* part : {"\":HB\"", "\":MRFW\"", "\":LB\""})
    EXPECT_NE(info4.out.find(part), std::string::npos) << part;
  const CliRun to3 =
      RunCli("convert '" + Path("four.fce") + "' '" + Path("three.fce") + "' --to fce3");
  ASSERT_EQ(to3.status, 0) << to3.err;
  EXPECT_EQ(Slurp(Path("three.fce")), Slurp(sample3));
}

// Two different outcomes: a part without a place in FCE3 stops the conversion with status 1 and no
// file, while data that FCE3 can't hold are listed on stderr and the file is still written with
// status 0.
TEST_F(Cli, ConvertToFce3RefusesPartsWithoutAPlaceAndListsWhatItDrops) {
  const CliRun refused = RunCli("convert '" + Sample() + "' '" + Path("x.fce") + "' --to fce3");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(":OD"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find(":HS"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::ifstream(Path("x.fce")).good());

  auto model = test::MakeModel({{":HB", 20, 30}, {":HLFW", 10, 12}});  // damage, animation, groups
  Write(Path("in.fce"), test::SaveToBytes(*model));
  const CliRun lossy = RunCli("convert '" + Path("in.fce") + "' '" + Path("y.fce") + "' --to fce3");
  EXPECT_EQ(lossy.status, 0) << lossy.err;
  for (const char* lost : {"Question: An NFS3 car", "damaged shape", "animation", "smoothing"})
    EXPECT_NE(lossy.err.find(lost), std::string::npos) << lost << " in " << lossy.err;
  EXPECT_NE(RunCli("info '" + Path("y.fce") + "'").out.find("\"format\": \"FCE3\""),
            std::string::npos);
  // A format the program doesn't know and a missing --to both count as wrong usage, hence 2 and
  // not 1.
  EXPECT_EQ(RunCli("convert '" + Sample() + "' '" + Path("z.fce") + "' --to fce5").status, 2);
  EXPECT_EQ(RunCli("convert '" + Sample() + "' '" + Path("z.fce") + "'").status, 2);
}

}  // namespace
}  // namespace vornelle
