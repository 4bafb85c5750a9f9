// Vertex welding and smoothing groups of one part.
//
// A part owns three vertex slots per triangle. InitializeNormals rebuilds the part's vertex
// list from its triangles' corners: coincident corners (each axis within WeldTolerance)
// become one vertex where the smoothing rules (CanShareVertex) allow. Smoothing data live in
// each triangle's SmoothingWord (GroupId = word AND 0xFFF8, EdgePainted 0x2, SmoothAcross
// 0x4) and in the part's table of up to 64 {GroupId, AngleLimit} rows, row 0 being "Base".
//
// The group operations work on the model's CurrentPart and its selected triangles (bit 31
// of Flags). None of them sets SnapshotPending; the caller does after a change.
#pragma once

#include <cstdint>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// AngleLimit of the current part's row whose GroupId equals `key` exactly (so a key with
// flag bits set finds nothing), 100 when no row of the first GroupCount matches.
int GroupAngle(const CarModel& model, int part, std::uint16_t key);
// Index of the row whose GroupId equals key AND 0xFFF8, 0 when none does.
int GroupIndexOfId(const CarModel& model, int part, std::uint16_t key);
// Starting at 8, the first multiple of 8 that no triangle of the part has as GroupId;
// 0x8000 when every smaller id is taken.
std::uint16_t FreeGroupId(const CarModel& model, int part);

// True when triangles a and b of `part` may use one vertex: same group (both ungrouped
// included) under the group's angle limit looked up with a's whole word; across groups
// only with SmoothAcross on the grouped side(s).
bool CanShareVertex(const CarModel& model, int part, const Triangle& a, const Triangle& b);

// Welds the part's vertices with the scan order of the editor (triangles in order, corners
// 0..2, candidates the first 32 coincident new vertices in ascending order, the third
// corner never joining the triangle's own first two) using a spatial hash, so the time
// grows linearly with the part. Then PartVertexCount is the number of new vertices, the
// positions, damaged positions and animation words are packed from the part's first slot,
// the vertex normals are rebuilt from the existing face normals, NormalsInitialised is set
// and light.IntensitiesValid cleared. `tolerance` is WeldTolerance (NaN or negative: no two
// corners are coincident). Returns false, with the part unchanged, only when the part's
// range does not fit the storage or the scratch memory (bounded by three slots per
// triangle) cannot be had.
bool InitializeNormals(CarModel& model, Light& light, int part, float tolerance);

// Whether the part's smoothing is as a car without smoothing data of ours has it: one row
// ("Base") and no triangle in a group or carrying a smoothing mark.
bool HasDefaultSmoothing(const CarModel& model, int part);

// Smoothing groups that say what the part's own vertices already say, for a car whose
// smoothing was never set here (a game car, a converted one, one from a modelling program):
// the triangles that share vertices, directly or through others, form a patch; patches with
// coincident corners that the file keeps apart get different groups, others may share one;
// every group has no angle limit ("no"), so that a later weld joins each patch where the file
// joined it and keeps the patches apart where the file did. Vertices, corners and normals are
// not touched, so the car looks as it did; NormalsInitialised is set. At most 63 groups (a
// part needing more gets its last ones merged). `tolerance` is WeldTolerance, as for
// InitializeNormals. False, with the part unchanged, when the part's range does not fit the
// storage or scratch memory (a few words per vertex and per triangle) cannot be had.
bool DeriveSmoothingGroups(CarModel& model, int part, float tolerance);

// Results of the three group commands below.
constexpr int kNothingSelected = -1;

// Gives the selected triangles of the current part a fresh group (flags cleared), inheriting
// the angle of the group of the last selected triangle (100 when it has no row). With 64
// rows in use shows "Maximal number of smoothing groups is 64!" and changes nothing
// (result 0). Result -1 when nothing is selected, 1 when groups were purged after the
// weld, else 0.
int NewSmoothingGroup(CarModel& model, Light& light, Messages& messages, float tolerance);
// Puts the selected triangles into row k's group with the flags of the group's unpainted
// triangles (bits 0x7). Results as NewSmoothingGroup.
int AddToSmoothingGroup(CarModel& model, Light& light, int k, float tolerance);
// Ungroups the selected triangles (SmoothingWord 0). Results as NewSmoothingGroup.
int RemoveFromSmoothingGroup(CarModel& model, Light& light, float tolerance);
// Ungroups row k's triangles and removes row k (k >= 1); the previous row becomes current
// when k was the last. Result 0. The caller rebuilds the GroupList.
int DeleteSmoothingGroup(CarModel& model, Light& light, int k, float tolerance);
// Removes rows 1.. whose id no triangle of the current part has; true when one was removed.
// CurrentGroup stays on its group when earlier rows go; when its own row goes, the row that
// follows (or the new last row) takes its place.
bool PurgeEmptyGroups(CarModel& model);
// The current group's triangles get SmoothAcross set and EdgePainted cleared (Smooth) or
// both cleared (Harden), then the part is welded again. Nothing while CurrentGroup is 0
// (the panel answers "No group selected!").
void SmoothGroupBorders(CarModel& model, Light& light, float tolerance);
void HardenGroupBorders(CarModel& model, Light& light, float tolerance);

// Cosine of an angle limit in whole degrees (0..90) from the view's sine table.
double AngleLimitCosine(int degrees);

}  // namespace vornelle
