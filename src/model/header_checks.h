// The checks both car file layouts (FCE4 and FCE3) make of a header before anything is read
// from the tables. Each layout adds its own check of the file's size between the two.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/car_model.h"

namespace vornelle {

// What the checks look at, as each layout's header holds it.
struct HeaderView {
  std::uint32_t parts = 0, dummies = 0, triangles = 0, vertices = 0;
  bool colorsFit = true;  // every colour count within kMaxColors
  const std::array<std::int32_t, kMaxParts>* firstTriangle = nullptr;
  const std::array<std::int32_t, kMaxParts>* triangleCount = nullptr;
  const std::array<std::int32_t, kMaxParts>* vertexCount = nullptr;
  // The parts' first vertices when the loader reads the vertices from there (FCE3); nullptr
  // when it packs them itself and never reads the field (FCE4).
  const std::array<std::int32_t, kMaxParts>* firstVertex = nullptr;
  const Vector3* halfSize = nullptr;
  const std::array<Vector3, kMaxParts>* partPositions = nullptr;
  const std::array<Vector3, kMaxDummies>* dummyPositions = nullptr;
};

// "The file is damaged and can't be loaded!\n(REASON)".
std::string HeaderRefusal(const char* reason);

// The counts and the parts' ranges: the refusal of the first that fails, else "".
std::string CheckHeaderCounts(const HeaderView& h);
// The half size, part and dummy positions finite and within the model's limits: the refusal
// "Invalid number\nin header", else "".
std::string CheckHeaderNumbers(const HeaderView& h);

}  // namespace vornelle
