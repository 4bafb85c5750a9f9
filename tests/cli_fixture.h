// Shared pieces of the tests that work on real files: a temporary folder that goes away with
// the test, reading and writing whole files, and running vornelle-cli as a program.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vornelle::test {

using Bytes = std::vector<std::uint8_t>;

// The sanitizers reserve terabytes of address space: a limit on it says nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline Bytes SlurpBytes(const std::string& path) {
  const std::string s = Slurp(path);
  return Bytes(s.begin(), s.end());
}
inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}
// A file of the source tree, "samples/demo.fce".
inline std::string Repo(const char* relative) {
  return std::string(VORNELLE_SOURCE_DIR) + "/" + relative;
}

// A fresh folder under /tmp, removed with everything in it when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const char* name = "vornelle-test") {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct CliRun {
  bool exited = false;
  int status = -1;
  std::string out, err;
};

// Runs vornelle-cli with `args` (quoted by the caller) through the shell, its output kept in
// files of `folder`; `prefix` comes first on the shell's line ("ulimit -v N; exec ",
// "timeout 20 ").
inline CliRun RunCli(const TempFolder& folder, const std::string& args,
                     const std::string& prefix = "") {
  const std::string out = folder.Path("stdout"), err = folder.Path("stderr");
  const std::string command =
      prefix + "'" + VORNELLE_CLI + "' " + args + " >'" + out + "' 2>'" + err + "'";
  CliRun r;
  const int raw = std::system(command.c_str());
  r.exited = WIFEXITED(raw);
  r.status = r.exited ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

}  // namespace vornelle::test
