// vornelle-cli export-car and import-car end to end on the sample car.
#include "scene_fixture.h"

namespace vornelle {
namespace {

using namespace scene_test;

// The program and the sample folder are both given by the build as macros.
const std::string kCli = VORNELLE_CLI;
const std::string kSample = std::string(VORNELLE_SOURCE_DIR) + "/samples/demo.fce";

TEST(SceneCli, SampleCarGoesOutAndComesBackByteForByte) {
  for (const char* extension : {".glb", ".gltf"}) {
    SCOPED_TRACE(extension);
    const std::string folder = TempFolder();
    const std::string car = folder + "car" + extension;
    const Output out = RunShell(kCli + " export-car " + Quoted(kSample) + " " + Quoted(car));
    ASSERT_EQ(out.status, 0) << out.text;
    // The exit status alone would not show that the texture was found and exported with the car.
    EXPECT_NE(out.text.find("with its texture"), std::string::npos) << out.text;
    const Output in =
        RunShell(kCli + " import-car " + Quoted(car) + " " + Quoted(folder + "back.fce"));
    ASSERT_EQ(in.status, 0) << in.text;
    EXPECT_TRUE(ReadFile(folder + "back.fce") == ReadFile(kSample));
    // The texture comes back as the 32-bit TGA beside the new car, texel for texel.
    const std::vector<std::uint8_t> tga = ReadFile(folder + "back00.tga");
    // An 18-byte TGA header plus four bytes for each of 512 x 512 texels gives 1048594 bytes.
    ASSERT_EQ(tga.size(), 18u + 512 * 512 * 4);
    RecordingMessages messages;
    CarModel a, b;
    // Both textures are decoded and their pixels compared, so the two TGA files themselves need
    // not match byte for byte.
    MemoryFile original(messages,
                        ReadFile(std::string(VORNELLE_SOURCE_DIR) + "/samples/demo00.tga"));
    MemoryFile written(messages, tga);
    ASSERT_TRUE(ReadTexture(a, messages, original));
    ASSERT_TRUE(ReadTexture(b, messages, written));
    EXPECT_TRUE(a.TexturePixels == b.TexturePixels);
  }
}

// The add-on shaped car's 256 x 256 texture, stored bottom-up, goes out in the .glb at its own
// size and comes back as the same file: same pixels (alpha included), size, depth and
// descriptor.
TEST(SceneCli, TheGamesOwnTextureComesBackAsItWas) {
  const std::string folder = TempFolder();
  const AddonCarFiles addon = AddonShapedCar();
  WriteFile(folder + "car.fce", addon.fce);
  WriteFile(folder + "car00.tga", addon.tga);
  const Output out = RunShell(kCli + " export-car " + Quoted(folder + "car.fce") + " " +
                              Quoted(folder + "car.glb"));
  ASSERT_EQ(out.status, 0) << out.text;
  const Output in = RunShell(kCli + " import-car " + Quoted(folder + "car.glb") + " " +
                             Quoted(folder + "back.fce"));
  ASSERT_EQ(in.status, 0) << in.text;
  const std::vector<std::uint8_t> back = ReadFile(folder + "back00.tga");
  ASSERT_EQ(back.size(), addon.tga.size());
  EXPECT_TRUE(back == addon.tga);
  EXPECT_EQ(back[17], 0x08);
}

// Into an archive, the texture becomes the archive's texture entry (a new one, or in place of
// the old one), and nothing is written beside the archive.
TEST(SceneCli, IntoAnArchiveTheTextureIsItsTextureEntry) {
  const std::string folder = TempFolder();
  const AddonCarFiles addon = AddonShapedCar();
  WriteFile(folder + "car.fce", addon.fce);
  WriteFile(folder + "car00.tga", addon.tga);
  ASSERT_EQ(RunShell(kCli + " export-car " + Quoted(folder + "car.fce") + " " +
                     Quoted(folder + "car.glb"))
                .status,
            0);
  const std::string work = folder + "work/";
  ASSERT_EQ(RunShell("mkdir " + Quoted(work)).status, 0);
  // An existing archive whose texture is another one.
  WriteFile(work + "car.fce", addon.fce);
  WriteFile(work + "car00.tga", ReadFile(std::string(VORNELLE_SOURCE_DIR) + "/samples/demo00.tga"));
  ASSERT_EQ(RunShell("cd " + Quoted(work) + " && " + kCli + " viv pack " +
                     Quoted(folder + "old.viv") + " car.fce car00.tga && rm car.fce car00.tga")
                .status,
            0);
  for (const std::string& command :
       {" import-car " + Quoted(folder + "car.glb") + " " + Quoted(folder + "new.viv"),
        " import-car " + Quoted(folder + "car.glb") + " " + Quoted(folder + "old.viv") +
            " --onto " + Quoted(folder + "old.viv")}) {
    SCOPED_TRACE(command);
    const std::string archive = command.find("new.viv") != std::string::npos ? "new.viv" : "old.viv";
    const Output in = RunShell(kCli + command);
    ASSERT_EQ(in.status, 0) << in.text;
    const Output list = RunShell(kCli + " viv list " + Quoted(folder + archive));
    EXPECT_NE(list.text.find("car.fce "), std::string::npos) << list.text;
    EXPECT_NE(list.text.find("car00.tga "), std::string::npos) << list.text;
    const std::string out = folder + "out-" + archive + "/";
    ASSERT_EQ(RunShell(kCli + " viv extract " + Quoted(folder + archive) + " " + Quoted(out)).status,
              0);
    EXPECT_TRUE(ReadFile(out + "car00.tga") == addon.tga);
    // Nothing beside the archive: the folder holds what it held and the archives.
    const Output ls = RunShell("ls " + Quoted(folder));
    for (const char* name : {"new00.tga", "old00.tga"})
      EXPECT_EQ(ls.text.find(name), std::string::npos) << ls.text;
    RunShell("rm -r " + Quoted(out));
  }
}

TEST(SceneCli, RefusedFileWritesNothing) {
  const std::string folder = TempFolder();
  // The magic and version 2 are right, but the little-endian length field claims 200 bytes while
  // the file ends after 12.
  WriteFile(folder + "bad.glb", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 200, 0, 0, 0});
  const Output in = RunShell(kCli + " import-car " + Quoted(folder + "bad.glb") + " " +
                             Quoted(folder + "out.fce"));
  EXPECT_EQ(in.status, 1);
  EXPECT_NE(in.text.find("Error: The file is not a glTF 2.0 binary file"), std::string::npos)
      << in.text;
  // After the refusal neither the car nor the texture beside it may hold data.
  EXPECT_TRUE(ReadFile(folder + "out.fce").empty());
  EXPECT_TRUE(ReadFile(folder + "out00.tga").empty());
  const Output usage =
      RunShell(kCli + " export-car " + Quoted(kSample) + " " + Quoted(folder + "x.stl"));
  // An unsupported extension counts as wrong usage and gives status 2, apart from the 1 for a file
  // that was refused.
  EXPECT_EQ(usage.status, 2);
}

TEST(SceneCli, ExportCarReplacesNoFileBesideItsOutputWithoutForce) {
  struct Case {
    const char* output;
    std::vector<const char*> beside;  // files that stand there before, all of which it writes
  };
  for (const Case& c : {Case{"my.gltf", {"my.bin", "my.png"}}, Case{"my.obj", {"my.mtl", "my.png"}},
                        Case{"my.glb", {"my.glb"}}, Case{"my.gltf", {"my.gltf"}}}) {
    SCOPED_TRACE(c.output);
    const std::string folder = TempFolder();
    for (const char* name : c.beside) WriteFile(folder + name, {'o', 'l', 'd'});
    const std::string command = kCli + " export-car " + Quoted(kSample) + " " + Quoted(folder + c.output);
    const Output refused = RunShell(command);
    EXPECT_EQ(refused.status, 1);
    for (const char* name : c.beside) {
      EXPECT_NE(refused.text.find("'" + folder + name + "'"), std::string::npos) << refused.text;
      EXPECT_EQ(ReadFile(folder + name), (std::vector<std::uint8_t>{'o', 'l', 'd'})) << name;
    }
    EXPECT_NE(refused.text.find("nothing is written; --force replaces"), std::string::npos)
        << refused.text;
    EXPECT_TRUE(ReadFile(folder + c.output).size() <= 3);  // the output is not written either
    const Output forced = RunShell(command + " --force");
    EXPECT_EQ(forced.status, 0) << forced.text;
    for (const char* name : c.beside) EXPECT_GT(ReadFile(folder + name).size(), 3u) << name;
  }
}

}  // namespace
}  // namespace vornelle
