// Operations on whole parts: make room for a new part, delete, duplicate, mirror, centre.
//
// After every operation that changes the triangle total the packed layout holds:
// PartFirstTriangle is the running sum of PartTriangleCount, PartFirstVertex = 3 x that,
// every triangle's VertexBase = its part's PartFirstVertex, TriangleCapacity =
// TriangleCount, VertexCount = sum of PartVertexCount. The new storage is obtained before
// the old is released, so a failed re-allocation ("Fatal memory error!...") leaves the model
// exactly as it was, still drawable and savable. Callers set SnapshotPending.
#pragma once

#include <cstdint>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

inline constexpr const char* kFatalMemoryError =
    "Fatal memory error!\nPlease save your work and\nrestart the program.";

// Inserts an empty part slot at index k (0..PartCount) for m triangles of which n vertex
// slots are in use (n <= 3m). Parts k.. move up one index; slot k keeps a copy of the
// per-part data part k had (name, position, flags...; the caller overwrites them), its
// m triangles and 3m vertex slots are zero. CurrentPart = k with Shown | Current; every
// other part loses Current. Vertex normals of the other parts are rebuilt;
// IntensitiesValid cleared. Result 1; 0 after "Maximal number of parts is 64!", "Out of
// memory!" or the fatal memory error, with the model unchanged.
int InsertPartSlot(CarModel& model, Light& light, Messages& messages, int k, int m, int n);
// Removes part k. CurrentPart stays (the following part becomes current) unless it is out
// of range; then the new last part. Deleting the only part leaves PartCount 0 and empty
// storage, CurrentPart 0. Result 1; 0 after a message with the model unchanged.
int DeletePart(CarModel& model, Light& light, Messages& messages, int k);
// Copies part k into a new slot at k (the source moves to k + 1): vertices, triangles,
// radius, smoothing table; the name becomes its first 58 characters + " Copy". The copy
// is current and lacks NormalsInitialised. Result 1, or 0 when the insertion failed.
int DuplicatePart(CarModel& model, Light& light, Messages& messages, int k);
// Mirrors part p at the car's plane through the origin normal to axis 0 (x), 1 (y), 2 (z),
// keeping the winding; face and vertex normals rebuilt, IntensitiesValid cleared.
void MirrorPart(CarModel& model, Light& light, int p, int axis);
// Mode 0: moves the geometry so its box centre lies on the part's origin. Mode 1: moves
// the origin to the box centre of the geometry in the car (geometry stays in place).
void CenterPart(CarModel& model, int p, int mode);

}  // namespace vornelle
