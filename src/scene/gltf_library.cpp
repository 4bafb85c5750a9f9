// The one translation unit that compiles tinygltf. Images are neither decoded nor encoded by
// the library (the scene code hands it PNG bytes and decodes the one texture it takes with
// libpng), and it has no file access of its own: every file it may read comes through the
// callbacks the import installs. TINYGLTF_NO_STB_IMAGE, TINYGLTF_NO_STB_IMAGE_WRITE and
// TINYGLTF_NO_FS are set for every source of the library (CMakeLists.txt), as the class's
// members depend on them.
#include <fstream>  // the library writes files through streams it does not include itself

#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
