// vornelle-cli render end to end: exit codes and the PNG it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kCli = VORNELLE_CLI;
const std::string kSample = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce";

// The arguments go through the shell unquoted, so a path with a space would be split in two.
// Messages are discarded; RenderMessages is the variant that keeps them.
int RunRender(const std::string& arguments) {
  const std::string command = kCli + " render " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code itself. -1 stands for a shell that did
  // not end normally, and it matches none of the codes expected below.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the command and hands back what it wrote on stderr.
std::string RenderMessages(const std::string& arguments, int& code) {
  // One file per test and process, as the tests may run at the same time (in other
  // checkouts too: the temporary folder is the machine's).
  const std::string errors = ::testing::TempDir() + "vornelle_render_stderr_" +
                             std::to_string(getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The redirection empties the file first, so several calls within one test do not see each
  // other's messages.
  const std::string command = kCli + " render " + arguments + " 2>" + errors;
  const int status = std::system(command.c_str());
  code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file that cannot be opened gives an empty vector, not an error. Two missing pictures would
// compare equal, so callers check the exit code first.
std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
}

std::string Temp(const std::string& name) {
  return ::testing::TempDir() + "vornelle_render_" + std::to_string(getpid()) + "_" + name;
}

// PNG stores its numbers with the high byte first. The casts matter for the top byte: 0x80 or more
// shifted by 24 would not fit a signed int.
unsigned Be32(const std::vector<unsigned char>& b, std::size_t at) {
  return unsigned(b[at]) << 24 | unsigned(b[at + 1]) << 16 | unsigned(b[at + 2]) << 8 | b[at + 3];
}

TEST(CliRenderTest, WritesAPngOfTheViewSize) {
  const std::string out = Temp("size.png");
  // A picture left by an earlier run must not pass for the one written now.
  std::remove(out.c_str());
  ASSERT_EQ(RunRender(kSample + " " + out + " --size 320x200"), 0);
  const std::vector<unsigned char> png = ReadFile(out);
  // 33 bytes are the 8-byte signature and the complete IHDR chunk: 4 for the length, 4 for the
  // type, 13 of data and 4 for the checksum. The type is thus at 12, the width at 16 and the
  // height at 20.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(Be32(png, 16), 320u);
  EXPECT_EQ(Be32(png, 20), 200u);
  // Without --size the picture is 800x600, and the existing file is overwritten.
  ASSERT_EQ(RunRender(kSample + " " + out), 0);
  const std::vector<unsigned char> standard = ReadFile(out);
  EXPECT_EQ(Be32(standard, 16), 800u);
  EXPECT_EQ(Be32(standard, 20), 600u);
}

TEST(CliRenderTest, ViewsFlagsAndModesGiveDifferentPictures) {
  std::vector<std::vector<unsigned char>> pictures;
  // The order matters: the repeat check at the end uses pictures[3], the one for "--view 3". The
  // plain command and "--flags 0xC2" must differ too, so 0xC2 cannot be the default flags here.
  const std::vector<std::string> variants = {"",
                                             "--view 1",
                                             "--view 2",
                                             "--view 3",
                                             "--view 4",
                                             "--view 5",
                                             "--view 6",
                                             "--flags 0x01",
                                             "--mode 3",
                                             "--mode 2",
                                             "--mode 4",
                                             "--azimuth 300",
                                             "--light-azimuth 900",
                                             "--flags 0xC2"};
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const std::string out = Temp("variant" + std::to_string(i) + ".png");
    ASSERT_EQ(RunRender(kSample + " " + out + " --size 200x150 " + variants[i]), 0) << variants[i];
    pictures.push_back(ReadFile(out));
  }
  // Each pair is compared once, 14 * 13 / 2 = 91 pairs, so an option that is accepted but has no
  // effect is noticed.
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i], pictures[j]) << variants[i] << " vs " << variants[j];
  // The same command twice gives the same bytes.
  const std::string again = Temp("again.png");
  ASSERT_EQ(RunRender(kSample + " " + again + " --size 200x150 --view 3"), 0);
  EXPECT_EQ(ReadFile(again), pictures[3]);
}

TEST(CliRenderTest, EveryThreadCountWritesTheSameBytes) {
  const char* looks[] = {"--flags 0x05", "--mode 2 --flags 0xC3", "--view 3 --flags 0xCB"};
  for (const char* look : looks) {
    const std::string one = Temp("threads_one.png"), many = Temp("threads_many.png");
    // The picture drawn by one thread is the reference. Splitting the work must not change a
    // pixel, whichever thread finishes first.
    ASSERT_EQ(RunRender(kSample + " " + one + " --size 300x220 --threads 1 " + look), 0);
    const std::vector<unsigned char> reference = ReadFile(one);
    // Guards against comparing empty or nearly empty files.
    EXPECT_GT(reference.size(), 1000u);
    for (const char* threads : {"2", "3", "16"}) {
      ASSERT_EQ(
          RunRender(kSample + " " + many + " --size 300x220 --threads " + threads + " " + look), 0);
      EXPECT_EQ(ReadFile(many), reference) << threads << " " << look;
    }
  }
  const std::string out = Temp("threads_bad.png");
  // Zero, a negative number, a word and a count that is too large are usage errors, reported with
  // code 2.
  for (const char* bad : {"0", "-1", "x", "257"})
    EXPECT_EQ(RunRender(kSample + " " + out + " --threads " + bad), 2) << bad;
}

TEST(CliRenderTest, WrongUsageAndMissingFiles) {
  const std::string out = Temp("bad.png");
  // Code 2 means that the command line itself is wrong: missing arguments, an unknown option, an
  // option without its value or a value out of range. View 7 and mode 5 lie just past the highest
  // values accepted above.
  EXPECT_EQ(RunRender(""), 2);
  EXPECT_EQ(RunRender(kSample), 2);
  EXPECT_EQ(RunRender(kSample + " " + out + " --size 0x10"), 2);
  EXPECT_EQ(RunRender(kSample + " " + out + " --size 20000x10"), 2);
  EXPECT_EQ(RunRender(kSample + " " + out + " --view 7"), 2);
  EXPECT_EQ(RunRender(kSample + " " + out + " --mode 5"), 2);
  EXPECT_EQ(RunRender(kSample + " " + out + " --flags zz"), 2);
  EXPECT_EQ(RunRender(kSample + " " + out + " --bogus 1"), 2);
  EXPECT_EQ(RunRender(kSample + " " + out + " --size"), 2);
  // Code 1 means that the command line was fine but a file could not be read or written. This
  // covers the model, the texture and the output picture.
  EXPECT_EQ(RunRender("/nonexistent/car.fce " + out), 1);
  EXPECT_EQ(RunRender(kSample + " " + out + " --texture /nonexistent/t.tga"), 1);
  EXPECT_EQ(RunRender(kSample + " /nonexistent/dir/out.png"), 1);
}

TEST(CliRenderTest, ModesAreEnteredAsInTheEditor) {
  // Starts at a value that no successful run gives, so the checks depend on RenderMessages setting
  // it.
  int code = -1;
  // Colors: shown on the texture only; without 0x04 the texture is switched on after the
  // message, so both commands draw the same tinted car.
  const std::string colours = Temp("colours.png"), forced = Temp("forced.png");
  // No message appears because the default flags already include 0x04. 0xC2 in the next command
  // lacks that bit, and there the message is printed.
  EXPECT_EQ(RenderMessages(kSample + " " + colours + " --size 200x150 --mode 4", code), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RenderMessages(kSample + " " + forced + " --size 200x150 --mode 4 --flags 0xC2", code),
            "Message: Colors can only be displayed on textures.\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(colours), ReadFile(forced));
  // Surfaces: the sample's current part has no initialised normals, so they are made first.
  EXPECT_EQ(RenderMessages(kSample + " " + Temp("surfaces.png") + " --size 200x150 --mode 2", code),
            "Question: The normals of the selected part have to be initalized.\n");
  // The question does not stop the command: the normals are made and the render still ends with
  // success.
  EXPECT_EQ(code, 0);
}

TEST(CliRenderTest, AMissingTextureIsReported) {
  int code = -1;
  const std::string shown =
      RenderMessages(kSample + " " + Temp("t.png") + " --texture /nonexistent/t.tga", code);
  // A texture named on the command line must be readable; the render does not carry on without it.
  EXPECT_EQ(code, 1);
  // The comparison covers the complete stderr text, so no second message may follow. 2 is the
  // system's error number for a missing file.
  EXPECT_EQ(shown, "Error: Error:2 (No such file or directory) reading '/nonexistent/t.tga'\n");
}

TEST(CliRenderTest, AnEmptyOrShortTextureIsReportedAsTooShort) {
  // Both sizes are below the 18 bytes of a TGA header. The empty file can be opened, so it must be
  // reported as too short, not as a read error.
  for (std::size_t n : {0, 10}) {
    const std::string tga = Temp("short" + std::to_string(n) + ".tga");
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the command reads them.
    std::ofstream(tga, std::ios::binary) << std::string(n, '\x02');
    int code = -1;
    EXPECT_EQ(
        RenderMessages(kSample + " " + Temp("too-short-texture.png") + " --texture " + tga, code),
        "Error: Texture file is too short!\n");
    EXPECT_EQ(code, 1);
  }
}

TEST(CliRenderTest, TheTextureIsFoundAsTheEditorFindsIt) {
  // A model path of three characters is replaced whole: "d.f" looks for "00.tga".
  const std::string dir = Temp("short_dir");
  // The sample shows the usual rule: "demo.fce" loses its last four characters and gains "00.tga",
  // which gives "demo00.tga".
  const std::string source = std::string(VORNELLE_SOURCE_DIR) + "/samples/";
  // The folder is rebuilt from nothing, so it holds just the model as d.f and the texture as
  // 00.tga.
  ASSERT_EQ(
      std::system(("rm -rf " + dir + " && mkdir -p " + dir + " && cp " + source + "demo.fce " +
                   dir + "/d.f && cp " + source + "demo00.tga " + dir + "/00.tga")
                      .c_str()),
      0);
  const std::string beside = Temp("beside.png"), shortPath = Temp("short.png");
  ASSERT_EQ(RunRender(kSample + " " + beside + " --size 200x150"), 0);
  // The command changes into the folder so that the model path is exactly three characters long; a
  // full path would take the usual rule. The program and the output must therefore have paths that
  // do not depend on the current folder.
  const std::string command =
      "cd " + dir + " && " + kCli + " render d.f " + shortPath + " --size 200x150 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // The same model and texture under other names must give the same bytes, which shows that 00.tga
  // was found.
  EXPECT_EQ(ReadFile(shortPath), ReadFile(beside));
}

}  // namespace
