// vornelle-cli: the editor's core from a shell.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: vornelle-cli COMMAND ...\n");
    return 2;
  }
  std::fprintf(stderr, "vornelle-cli: unknown command\n");
  return 2;
}
