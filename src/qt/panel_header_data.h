// The nine panel header images (ids 1300..1308) as PNG bytes inside the program;
// panel_header_data.cpp is written by tools/make_headers.cpp together with
// resources/header_13xx.png.
#pragma once

#include <cstddef>

namespace vornelle {

// The PNG bytes of header image `id`; false for an id outside 1300..1308.
bool HeaderImagePng(int id, const unsigned char** data, std::size_t* size);

}  // namespace vornelle
