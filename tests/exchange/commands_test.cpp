/*
 * Runs the part export and import commands against a headless host whose dialogs, files and
 * messages are held in memory. A test queues the answer the file dialog will give, runs a command,
 * then checks the request the dialog received, the files now stored, the messages shown and the
 * state of the model. The remembered path and filter index live in the fixture, so a later command
 * in the same test starts from what the earlier one left there. The last test checks the extension
 * removal alone, without a host.
 */
#include <gtest/gtest.h>

#include "editing/editing_state.h"
#include "fixture.h"
#include "model/fce_io.h"
#include "model/text.h"

namespace vornelle {
namespace {

using namespace vornelle::testing;

// The wheel is part 0 and current, so a test that exports the body must set CurrentPart to 1
// first. The remembered path starts empty, which makes the first dialog fall back to the loaded
// model's path.
struct Commands : ::testing::Test {
  HeadlessPlatform host;
  CarModel model = MakeModel({WheelPart(), BodyPart()});
  Light light;
  std::string partFilePath;
  // Counts from 1: 1 picks filters[0], OBJ, and 2 picks filters[1], DXF. The commands store the
  // answered filter back here.
  int filterIndex = 1;
  const std::string loadedPath = "/cars/red.fce";

  // Must come before the command it is meant for. Each answer serves one dialog, and a dialog that
  // finds the queue empty counts as cancelled.
  void Answer(bool ok, const std::string& path, int filter) {
    host.dialogs.file_answers.push_back({ok, path, filter});
  }
  int Export() {
    return ExportPart(model, host.platform, partFilePath, filterIndex, loadedPath,
                      "/cars/red00.tga");
  }
  int Import() {
    return ImportPart(model, light, host.platform, kDefaultWeldTolerance, partFilePath, filterIndex,
                      loadedPath);
  }
};

TEST_F(Commands, ExportAsksWithTheModelPathAndWritesTheChosenFormat) {
  model.CurrentPart = 1;
  Answer(true, "/cars/body", 1);
  EXPECT_EQ(Export(), 1);
  ASSERT_EQ(host.dialogs.requests.size(), 1u);
  const FileDialogRequest& asked = host.dialogs.requests[0];
  EXPECT_EQ(asked.title, "Export part as:");
  EXPECT_EQ(asked.path, "/cars/red");
  EXPECT_EQ(asked.filter_index, 1);
  ASSERT_EQ(asked.filters.size(), 2u);
  EXPECT_EQ(asked.filters[0].description, "Wavefront OBJ");
  EXPECT_EQ(asked.filters[1].pattern, "*.dxf");
  EXPECT_EQ(asked.default_extension, "dxf");
  // OBJ: the extension becomes ".obj"; a path without one is not cut.
  EXPECT_EQ(partFilePath, "/cars/body.obj");
  ASSERT_EQ(host.files.files.count("/cars/body.obj"), 1u);
  EXPECT_EQ(Text(host.files.files["/cars/body.obj"]),
            Text(WritePart(model, 1, PartFormat::Obj, "/cars/red00.tga", "body.mtl")));
  // The MTL beside it names the texture in the OBJ's folder by its bare name.
  EXPECT_EQ(Text(host.files.files["/cars/body.mtl"]),
            "# Material of a part exported by Vornelle\r\nnewmtl red00.tga\r\nKa 0 0 0\r\n"
            "Kd 1 1 1\r\nKs 0 0 0\r\nd 1\r\nmap_Kd red00.tga\r\n");
  EXPECT_TRUE(host.messages.shown.empty());
  EXPECT_EQ(host.files.files.size(), 2u);  // no temporary file left

  // DXF keeps the path as chosen, even with another extension; the next dialog starts from
  // the last path without its extension and with the last filter.
  Answer(true, "/cars/body.dxf.obj", 2);
  EXPECT_EQ(Export(), 1);
  // The first export stored "/cars/body.obj", so cutting its extension gives this path.
  EXPECT_EQ(host.dialogs.requests[1].path, "/cars/body");
  EXPECT_EQ(filterIndex, 2);
  EXPECT_EQ(Text(host.files.files["/cars/body.dxf.obj"]),
            Text(WritePart(model, 1, PartFormat::Dxf)));
  Answer(true, "/cars/x.dxf", 2);
  EXPECT_EQ(Export(), 1);
  EXPECT_EQ(host.dialogs.requests[2].filter_index, 2);
  // Only the last extension goes: "/cars/body.dxf.obj" becomes "/cars/body.dxf".
  EXPECT_EQ(host.dialogs.requests[2].path, "/cars/body.dxf");
}

TEST_F(Commands, CancelledExportWritesNothing) {
  EXPECT_EQ(Export(), 0);  // no answer queued: cancelled
  EXPECT_TRUE(host.files.files.empty());
  EXPECT_TRUE(host.messages.shown.empty());
}

TEST_F(Commands, FailedExportKeepsTheOlderFile) {
  host.files.files["/cars/body.obj"] = Bytes("older file");
  host.files.fail_writes_after["/cars/body.obj"] = 100;
  Answer(true, "/cars/body.obj", 1);
  EXPECT_EQ(Export(), 0);
  EXPECT_EQ(Text(host.files.files["/cars/body.obj"]), "older file");
  // The one entry is the older OBJ, so neither a temporary file nor an MTL was left behind by the
  // failed export.
  EXPECT_EQ(host.files.files.size(), 1u);
  EXPECT_EQ(host.messages.shown,
            std::vector<std::string>{
                "Error: Error:28 (No space left on device) writing '/cars/body.obj'"});

  // Now creating the file fails instead of writing to it, which the message shows as error 13 in
  // place of 28.
  host.files.fail_create.insert("/cars/body.obj");
  Answer(true, "/cars/body.obj", 1);
  EXPECT_EQ(Export(), 0);
  EXPECT_EQ(host.messages.shown.back(),
            "Error: Error:13 (Permission denied) writing '/cars/body.obj'");
  EXPECT_EQ(Text(host.files.files["/cars/body.obj"]), "older file");
}

TEST_F(Commands, ImportTakesTheFormatFromTheFilterNotTheExtension) {
  const CarModel source = MakeModel({BodyPart()});
  host.files.files["/parts/spoiler.obj"] = WritePart(source, 0, PartFormat::Dxf);
  // Read as OBJ, the DXF text holds no faces: refused, nothing changes.
  Answer(true, "/parts/spoiler.obj", 1);
  EXPECT_EQ(Import(), 0);
  ASSERT_EQ(host.dialogs.requests.size(), 1u);
  EXPECT_EQ(host.dialogs.requests[0].title, "Import part:");
  EXPECT_EQ(host.dialogs.requests[0].path, "/cars/red");
  EXPECT_EQ(host.messages.shown,
            std::vector<std::string>{std::string("Error: ") + kPartFileNoFaces});
  EXPECT_EQ(model.PartCount(), 2);
  // Read as DXF it is the part.
  Answer(true, "/parts/spoiler.obj", 2);
  EXPECT_EQ(Import(), 1);
  // The refused import above still stored its path, so this dialog starts from "/parts/spoiler"
  // and no longer from the model's path.
  EXPECT_EQ(host.dialogs.requests[1].path, "/parts/spoiler");
  EXPECT_EQ(model.PartCount(), 3);
  // CurrentPart was 0 before the import too, so it is the name check on the next line that shows
  // the new part was put in front of the wheel.
  EXPECT_EQ(model.CurrentPart, 0);
  EXPECT_EQ(NameText(model.Header.PartNames[0]), "Body high-2");  // the car has a "Body high"
  EXPECT_EQ(filterIndex, 2);
}

TEST_F(Commands, ImportOfAMissingOrUnreadableFileChangesNothing) {
  Answer(true, "/parts/none.obj", 1);
  EXPECT_EQ(Import(), 0);
  EXPECT_EQ(host.messages.shown,
            std::vector<std::string>{
                "Error: Error:2 (No such file or directory) reading '/parts/none.obj'"});
  host.files.files["/parts/locked.obj"] = Bytes("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // The file exists here but cannot be opened, which must give error 13, while the absent file
  // above gives error 2.
  host.files.fail_open.insert("/parts/locked.obj");
  Answer(true, "/parts/locked.obj", 1);
  EXPECT_EQ(Import(), 0);
  EXPECT_EQ(host.messages.shown.back(),
            "Error: Error:13 (Permission denied) reading '/parts/locked.obj'");
  EXPECT_EQ(Import(), 0);  // cancelled
  EXPECT_EQ(model.PartCount(), 2);
}

// The results fit one rule: a dot in the fourth place from the end is cut together with what
// follows it. So ".fce" goes, ".gz" stays because it is one character short, and a dot in a folder
// name is left alone.
TEST(PartFilePath, ExtensionRemoval) {
  EXPECT_EQ(WithoutExtension("/cars/red.fce"), "/cars/red");
  EXPECT_EQ(WithoutExtension("/cars/red"), "/cars/red");
  EXPECT_EQ(WithoutExtension("/ca.rs/red"), "/ca.rs/red");
  EXPECT_EQ(WithoutExtension("abc"), "abc");
  EXPECT_EQ(WithoutExtension(".obj"), "");
  EXPECT_EQ(WithoutExtension("/a/b..obj"), "/a/b.");
  EXPECT_EQ(WithoutExtension("/a/b.tar.gz"), "/a/b.tar.gz");
}

}  // namespace
}  // namespace vornelle
