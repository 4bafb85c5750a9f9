// The nine panel header images (ids 1300..1308) as PNG bytes inside the program;
// panel_header_data.cpp is written into the build folder by cmake/embed_pictures.cmake from
// resources/header_13xx.png (drawn by tools/make_headers.cpp).
#pragma once

#include <cstddef>

namespace vornelle {

// The PNG bytes of header image `id`; false for an id outside 1300..1308.
bool HeaderImagePng(int id, const unsigned char** data, std::size_t* size);

}  // namespace vornelle
