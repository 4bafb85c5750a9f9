// Writes the program's about picture, as the view draws it, to resources/about.tga (or to
// the path given as the only argument).
#include <cstdio>
#include <string>

#include "view3d/render.h"

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "resources/about.tga";
  const std::vector<std::uint8_t> tga = vornelle::MakeAboutImage();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return 1;
  }
  const bool ok = std::fwrite(tga.data(), 1, tga.size(), f) == tga.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(path.c_str());
    return 1;
  }
  return 0;
}
