// The pictures the program carries inside itself (button pictures, cursors, icon) as PNG
// bytes. resource_data.cpp is written into the build folder by cmake/embed_pictures.cmake from
// the files under resources/ (drawn by tools/make_resources.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace vornelle {

struct EmbeddedResource {
  const char* name;  // "button_1200.png", "cursor_1400.png", "view3d_icon_64.png", ...
  const unsigned char* data;
  std::size_t size;
};

// The resource of that file name, nullptr when there is none.
const EmbeddedResource* FindEmbeddedResource(const char* name);

}  // namespace vornelle
