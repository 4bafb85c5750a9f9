// What the two programs are built from: neither holds the cars made in code (the samples
// library is for tools, tests and benchmarks only).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vornelle {
namespace {

// The names of the functions a program defines, as nm lists them.
std::string DefinedNames(const std::string& program) {
  const std::string command = "nm -C --defined-only '" + program + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(Programs, NeitherProgramHoldsTheSampleCars) {
  std::vector<std::string> programs = {VORNELLE_CLI};
#ifdef VORNELLE_EDITOR
  programs.push_back(VORNELLE_EDITOR);
#endif
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const std::string names = DefinedNames(program);
    ASSERT_NE(names.find("vornelle::LoadModel"), std::string::npos)
        << "nm listed nothing of ours";
    for (const char* sample : {"BuildSampleCar", "BuildSampleTexture", "BuildDemoArchive",
                               "BuildGridCar"})
      EXPECT_EQ(names.find(sample), std::string::npos) << sample;
  }
}

}  // namespace
}  // namespace vornelle
