// Shared parts of vornelle-cli: the command table and the helpers every command uses.
#pragma once

#include <string>
#include <vector>

#include "document/car_document.h"
#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// One command: `run` gets argv[0] = the command name and returns the exit status
// (0 success, 1 the operation failed, 2 wrong usage).
struct CliCommand {
  const char* name;
  const char* usage;  // arguments after the command name, for the usage text
  int (*run)(int argc, char** argv);
};

// The commands, each in its own cli_<name>.cpp, called as CliCommand::run says.
int RunInfo(int argc, char** argv);
int RunResave(int argc, char** argv);
int RunRender(int argc, char** argv);
int RunExport(int argc, char** argv);
int RunImport(int argc, char** argv);
int RunViv(int argc, char** argv);        // cli_viv.cpp
int RunConvert(int argc, char** argv);    // cli_convert.cpp
int RunExportCar(int argc, char** argv);  // cli_scene.cpp
int RunImportCar(int argc, char** argv);
int RunCheck(int argc, char** argv);  // cli_check.cpp
int RunFix(int argc, char** argv);

// Appends `utf8` to `out` as a JSON string: quotes, backslashes and control characters escaped.
void AppendJsonString(std::string& out, const std::string& utf8);

// Prints "usage: vornelle-cli NAME USAGE" to stderr and returns 2.
int UsageError(const CliCommand& command);
// The table entry of `name`, nullptr when there is none.
const CliCommand* FindCommand(const std::string& name);

// Message boxes for a shell: every box goes to stderr as "Caption: text" (and is kept in
// `shown`); questions answer OK and Yes.
class StderrMessages final : public Messages {
 public:
  void Error(const std::string& text) override { Show("Error: " + text); }
  void Message(const std::string& text) override { Show("Message: " + text); }
  bool Question(const std::string& text) override {
    Show("Question: " + text);
    return true;
  }
  Answer ThreeWay(const std::string& text) override {
    Show("Question: " + text);
    return Answer::Yes;
  }
  std::vector<std::string> shown;

 private:
  void Show(const std::string& line);
};

// A car loaded from a path, with its record (document/car_document.h).
struct LoadedCar {
  CarModel model;
  Light light;
  OpenedCar opened;
};

// Opens the car `path` names as the editor's Open does (the texture is not read), with the
// command line's chooser for an archive of several models: "A.viv" is its car.fce or its
// only model, "A.viv:NAME.fce" the named entry. Shows the boxes of the load and the
// smoothing message only when the file carried smoothing data that were rejected. False when
// no model was loaded.
bool LoadCarFile(const std::string& path, LoadedCar& car, FileSystem& files, Messages& messages);

// Saves the car to `output` as the editor's Save does (SaveCar), in the format it came from.
bool SaveCarFile(const std::string& output, LoadedCar& car, FileSystem& files, Messages& messages);
// The same in `format`.
bool SaveCarFile(const std::string& output, LoadedCar& car, FileSystem& files, Messages& messages,
                 FceFormat format);

}  // namespace vornelle
