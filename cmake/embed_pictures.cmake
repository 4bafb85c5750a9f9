# Turns the pictures under resources/ into the C++ sources the desktop layers compile in, so
# the program needs no files beside it. Run as a script at build time:
#
#   cmake -DRESOURCES=<resources folder> -DOUT=<folder for the sources> -P embed_pictures.cmake
#
# Writes <OUT>/resource_data.cpp (the buttons, cursors and icon, looked up by file name through
# FindEmbeddedResource) and <OUT>/panel_header_data.cpp (the panel headers 1300..1308 through
# HeaderImagePng). Only the host's CMake runs, so a cross build needs no host compiler.

if(NOT RESOURCES OR NOT OUT)
  message(FATAL_ERROR "embed_pictures: RESOURCES and OUT must be given")
endif()

# The bytes of `file` as the body of a C array, sixteen to a line.
function(png_array file out_var)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" n)
  if(n EQUAL 0)
    message(FATAL_ERROR "embed_pictures: ${file} is empty")
  endif()
  if(NOT hex MATCHES "^89504e470d0a1a0a")
    message(FATAL_ERROR "embed_pictures: ${file} is not a PNG file")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])"
         "\\1\n   " hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" " 0x\\1," body "${hex}")
  set(${out_var} "   ${body}" PARENT_SCOPE)
endfunction()

# Writes `text` to `path` only when it differs, so an unchanged picture set rebuilds nothing.
function(write_if_changed path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

# The buttons, cursors and icon.
file(GLOB buttons "${RESOURCES}/buttons/button_*.png")
file(GLOB cursors "${RESOURCES}/cursor_*.png")
file(GLOB icons "${RESOURCES}/view3d_icon_*.png")
list(SORT buttons)
list(SORT cursors)
list(SORT icons)
set(cpp "// Written at build time by cmake/embed_pictures.cmake from the PNG files under resources/.\n")
string(APPEND cpp "#include \"qt/resource_data.h\"\n\nnamespace vornelle {\n\nnamespace {\n\n")
set(table "")
set(i 0)
foreach(file IN LISTS buttons cursors icons)
  png_array("${file}" body)
  get_filename_component(name "${file}" NAME)
  string(APPEND cpp "const unsigned char kData${i}[] = {\n${body}\n};\n")
  string(APPEND table "    {\"${name}\", kData${i}, sizeof kData${i}},\n")
  math(EXPR i "${i} + 1")
endforeach()
if(i EQUAL 0)
  message(FATAL_ERROR "embed_pictures: no pictures under ${RESOURCES}")
endif()
string(APPEND cpp "\nconst EmbeddedResource kResources[] = {\n${table}};\n\n}  // namespace\n\n")
string(APPEND cpp "const EmbeddedResource* FindEmbeddedResource(const char* name) {\n")
string(APPEND cpp "  for (const EmbeddedResource& r : kResources)\n")
string(APPEND cpp "    if (std::string_view(r.name) == name) return &r;\n")
string(APPEND cpp "  return nullptr;\n}\n\n}  // namespace vornelle\n")
write_if_changed("${OUT}/resource_data.cpp" "${cpp}")

# The panel headers: every id 1300..1308 must have its file.
set(cpp "// Written at build time by cmake/embed_pictures.cmake from resources/header_13xx.png.\n")
string(APPEND cpp "#include \"qt/panel_header_data.h\"\n\nnamespace vornelle {\n\nnamespace {\n\n")
set(cases "")
foreach(id RANGE 1300 1308)
  set(file "${RESOURCES}/header_${id}.png")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "embed_pictures: ${file} is missing")
  endif()
  png_array("${file}" body)
  string(APPEND cpp "const unsigned char kHeader${id}[] = {\n${body}\n};\n\n")
  string(APPEND cases "    case ${id}:\n      *data = kHeader${id};\n      *size = sizeof kHeader${id};\n      return true;\n")
endforeach()
string(APPEND cpp "}  // namespace\n\n")
string(APPEND cpp "bool HeaderImagePng(int id, const unsigned char** data, std::size_t* size) {\n")
string(APPEND cpp "  switch (id) {\n${cases}    default:\n      return false;\n  }\n}\n\n}  // namespace vornelle\n")
write_if_changed("${OUT}/panel_header_data.cpp" "${cpp}")
