// vornelle-cli check and fix, run as a program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vornelle {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The tests put car files into a fresh folder, run the program on them through the shell, and get
// its exit status and both output streams back in this struct. A faulty car is made by patching
// four-byte numbers in the bytes of a sample, so every fault the program should report is known
// beforehand. Status -1 stands for a run that did not exit normally, which no expected status
// equals.
struct CliResult {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::string& path) {
  // A file that cannot be opened gives an empty string, not a failure, so a missing file shows up
  // only in the comparisons that follow.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes Repo(const char* relative) {
  const std::string s = Slurp(std::string(VORNELLE_SOURCE_DIR) + "/" + relative);
  return Bytes(s.begin(), s.end());
}

class CliCheck : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vornelle-check-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // The arguments are pasted into a shell command as they are, so file names in them must come
  // quoted, as Path gives them. Every run overwrites the same two output files; they are read into
  // the result before the next run can replace them.
  CliResult Cli(const std::string& args) {
    const std::string out = dir_ + "/stdout", err = dir_ + "/stderr";
    const int raw = std::system(
        (std::string("'") + VORNELLE_CLI + "' " + args + " >'" + out + "' 2>'" + err + "'")
            .c_str());
    CliResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }
  // Quoted for the shell. Code that opens the file itself must use dir_ + "/" + name instead,
  // since the quotes would become part of the name.
  std::string Path(const std::string& name) { return "'" + dir_ + "/" + name + "'"; }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string dir_;
};

// Low byte first: 0x12345678 is stored as 78 56 34 12. The four bytes must already exist, as
// nothing here grows the vector.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(const Bytes& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST_F(CliCheck, TheSampleCarsPassInEveryForm) {
  for (const char* car : {"samples/demo.fce", "samples/demo3.fce", "samples/demo.viv"}) {
    SCOPED_TRACE(car);
    const CliResult r = Cli(std::string("check '") + VORNELLE_SOURCE_DIR + "/" + car + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "0 errors, 0 warnings\n");
  }
}

TEST_F(CliCheck, ErrorsGiveStatusOneAndFixMendsThemByteForByte) {
  Bytes car = Repo("samples/demo.fce");
  const Bytes good = car;
  PutU32(car, 0x010, 0);  // no texture page
  // The first triangle of the first part becomes semi-transparent (flags at byte 28 of a record).
  const std::size_t triangles = 8248 + GetU32(car, 0x014 + 4 * 2);
  // The start of the triangles is 8248 plus the number stored at 0x014 + 8 = 0x01C. OR sets the
  // one bit and keeps the other flags of the triangle.
  PutU32(car, triangles + 28, GetU32(car, triangles + 28) | 0x8);
  Write("car.fce", car);
  // One copy for each car file checked below, named after it with 00 added. Without them a texture
  // warning would join the list and upset the exact counts.
  for (const char* texture : {"car00.tga", "arts00.tga", "all00.tga"})
    Write(texture, Repo("samples/demo00.tga"));

  CliResult r = Cli("check " + Path("car.fce"));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error [arts] car: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("warning [transparent-last] part 0 \":HB\", triangle 0: "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("1 error, 1 warning\n"), std::string::npos) << r.out;
  r = Cli("check " + Path("car.fce") + " --json");
  EXPECT_EQ(r.status, 1);
  // rfind from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(r.out.rfind("{\"errors\": 1, \"warnings\": 1, \"problems\": [", 0), 0u) << r.out;
  EXPECT_NE(
      r.out.find("\"rule\": \"transparent-last\", \"place\": \"part 0 \\\":HB\\\", triangle 0\", "
                 "\"part\": 0, \"triangle\": 0"),
      std::string::npos)
      << r.out;

  // The fix goes to a new file, so car.fce keeps both faults for the later runs. With --arts alone
  // the transparent triangle stays, and a warning by itself leaves the status at 0.
  EXPECT_EQ(Cli("fix " + Path("car.fce") + " " + Path("arts.fce") + " --arts").status, 0);
  r = Cli("check " + Path("arts.fce"));
  EXPECT_EQ(r.status, 0) << r.out;  // one warning is left
  EXPECT_NE(r.out.find("0 errors, 1 warning\n"), std::string::npos) << r.out;

  // Only the page count differs from the faulty file.
  Bytes fixedArts;
  {
    const std::string s = Slurp(dir_ + "/arts.fce");
    fixedArts.assign(s.begin(), s.end());
  }
  // Equal sizes first, as the loop below indexes both vectors by the size of one.
  ASSERT_EQ(fixedArts.size(), car.size());
  for (std::size_t i = 0; i < car.size(); ++i)
    if (i < 0x010 || i >= 0x014) {
      ASSERT_EQ(fixedArts[i], car[i]) << "byte " << i;
    }

  EXPECT_EQ(Cli("fix " + Path("car.fce") + " " + Path("all.fce") +
                " --arts --transparent-last --centre-parts")
                .status,
            0);
  r = Cli("check " + Path("all.fce"));
  EXPECT_EQ(r.out, "0 errors, 0 warnings\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(CliCheck, AMissingTextureIsAWarningAndWrongUseIsStatusTwo) {
  Write("lone.fce", Repo("samples/demo.fce"));
  // No 00.tga was written beside lone.fce, so its texture cannot be found.
  CliResult r = Cli("check " + Path("lone.fce"));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("warning [texture] texture: No texture file"), std::string::npos) << r.out;
  // Four kinds of wrong use: no file, one file too many, a fix that names nothing to mend, and an
  // unknown option. The car itself is one that check accepts, so the 2 comes from the arguments.
  EXPECT_EQ(Cli("check").status, 2);
  EXPECT_EQ(Cli("check " + Path("lone.fce") + " " + Path("lone.fce")).status, 2);
  EXPECT_EQ(Cli("fix " + Path("lone.fce") + " " + Path("out.fce")).status, 2);
  EXPECT_EQ(Cli("fix " + Path("lone.fce") + " " + Path("out.fce") + " --colour").status, 2);
  // A file that is no car is refused with the loader's message and status 1.
  Write("junk.fce", Bytes(100, 7));
  r = Cli("check " + Path("junk.fce"));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace vornelle
