// Names inside the "extras" our glTF export writes and our import reads back.
#pragma once

#include <cstdint>

namespace vornelle {

inline constexpr const char* kExtrasKey = "vornelle";  // the object inside every "extras"
inline constexpr const char* kExtrasKind = "kind";     // of a node: "part" or "dummy"
inline constexpr const char* kKindPart = "part";
inline constexpr const char* kKindDummy = "dummy";
// Keys of the four colour tables in the scene's extras, tables 0..3.
inline constexpr const char* kColorTableNames[4] = {"primary", "interior", "secondary", "driver"};

constexpr std::uint32_t kTriangleSemiTransparent = 0x008;  // surface flag "Semi Transparent"

}  // namespace vornelle
