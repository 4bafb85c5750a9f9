// Little-endian numbers in byte buffers, as the FCE file, the undo records and the settings
// file hold them. Each function reads or writes exactly the bytes its type names at p; the
// caller makes sure they lie inside the buffer. Floats keep their bits (not-a-number too).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "model/car_model.h"

namespace vornelle {

inline std::uint16_t GetU16(const std::uint8_t* p) {  // 2 bytes
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline std::uint32_t GetU32(const std::uint8_t* p) {  // 4 bytes
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
  }
}

inline std::int32_t GetI32(const std::uint8_t* p) {  // 4 bytes, two's complement
  return static_cast<std::int32_t>(GetU32(p));
}
inline void PutI32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }

inline float GetF32(const std::uint8_t* p) {  // 4 bytes
  const std::uint32_t bits = GetU32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
inline void PutF32(std::uint8_t* p, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutU32(p, bits);
}

inline double GetF64(const std::uint8_t* p) {  // 8 bytes
  const std::uint64_t bits = GetU32(p) | static_cast<std::uint64_t>(GetU32(p + 4)) << 32;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
inline void PutF64(std::uint8_t* p, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, 8);
  PutU32(p, static_cast<std::uint32_t>(bits));
  PutU32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}

inline Vector3 GetVector(const std::uint8_t* p) {  // 12 bytes: x, y, z
  return {GetF32(p), GetF32(p + 4), GetF32(p + 8)};
}
inline void PutVector(std::uint8_t* p, const Vector3& v) {
  PutF32(p, v.x);
  PutF32(p + 4, v.y);
  PutF32(p + 8, v.z);
}

}  // namespace vornelle
