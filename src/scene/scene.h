// Whole-car exchange with modelling programs: glTF 2.0 (.glb and .gltf) out and in, and a
// whole-car OBJ with its MTL out.
//
// [SECTION] Coordinates
// [SECTION] Limits and messages
// [SECTION] Files of a whole car
// [SECTION] glTF export
// [SECTION] glTF import
// [SECTION] Updating a car from an edited glTF
// [SECTION] OBJ and MTL export
// [SECTION] Commands
//
// glTF is read and written through tinygltf. Every part becomes a node named by the part with
// its position as translation and its mesh in part coordinates (one primitive per material:
// opaque, semi-transparent, no-cull, both); every dummy a node without a mesh. What glTF has
// no place for (flags, smoothing data, the damaged shape, animation words, exact texture
// coordinates, the colour tables and the rest of the header) goes into "extras" under the key
// "vornelle", so that our own import gives back the car exactly: saving it writes the bytes
// that saving the exported car writes.
//
// Reading never touches the editor's model: a file is read, checked and built into a fresh
// CarModel, which the caller swaps in only when everything succeeded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// [SECTION] Coordinates ----------------------------------------------------------------------

// glTF is right-handed with +Y up, +Z forward and -X to the right. The model in memory
// holds the file's z negated (MirrorZ), so glTF (x, y, z) = memory (-x, y, -z): a half turn
// about the up axis, which keeps the handedness. A triangle's FaceNormal points into the
// model, while glTF's front faces turn their counter-clockwise side outward, so a triangle's
// glTF corners are its memory corners 0, 2, 1. Every conversion goes through these functions.
inline Vector3 ToGltf(const Vector3& v) { return {-v.x, v.y, -v.z}; }
inline Vector3 FromGltf(const Vector3& v) { return {-v.x, v.y, -v.z}; }
constexpr int kGltfCornerOfMemoryCorner[3] = {0, 2, 1};  // glTF corner j takes memory corner [j]
// The renderer samples texel (trunc(U * 511), trunc(V * 511)) of the 512 x 512 texture, row 0
// at the top; glTF samples texel (floor(s * 512), floor(t * 512)), origin at the top left.
inline float ToGltfTexcoord(float u) { return u * 511.0f / 512.0f; }
inline float FromGltfTexcoord(float s) { return s * 512.0f / 511.0f; }

// [SECTION] Limits and messages --------------------------------------------------------------

constexpr std::size_t kMaxCarFileSize = 1u << 30;             // bytes of a .glb/.gltf
constexpr std::size_t kMaxCarResourceBytes = 1u << 30;        // all buffers and images together
constexpr int kMaxTextureSide = 8192;                         // texels of an imported texture
constexpr std::uint32_t kMaxImportedCarTriangles = 1u << 21;  // triangles of a whole car

inline constexpr const char* kCarFileTooLarge = "The car file is too large to be read!";
inline constexpr const char* kCarTooManyParts =
    "The car file holds more than 64 parts; a car takes at most 64!";
inline constexpr const char* kCarTooManyDummies =
    "The car file holds more than 16 dummies; a car takes at most 16!";
inline constexpr const char* kCarTooManyTriangles =
    "The car file holds more triangles than a car can take!";
inline constexpr const char* kCarNoParts = "The car file holds no part with triangles!";
inline constexpr const char* kGltf1NotRead = "glTF 1.0 files are not read; export glTF 2.0";

// [SECTION] Files of a whole car -------------------------------------------------------------

// One file of an export: its name beside the main file ("" for the main file itself).
struct SceneFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Reads a file beside the car file by its plain name; false when there is none. The
// reader must not return more than `limit` bytes (a larger file: false).
using SiblingReader =
    std::function<bool(const std::string& name, std::size_t limit, std::vector<std::uint8_t>&)>;

// [SECTION] glTF export ----------------------------------------------------------------------

// Builds the glTF of the loaded `model`. binary: one .glb (files[0], the texture embedded);
// otherwise files[0] is the .gltf JSON, then "<baseName>.bin" and, with a texture,
// "<baseName>.png". False with `error` set when the library fails.
bool BuildCarGltf(const CarModel& model, bool binary, const std::string& baseName,
                  std::vector<SceneFile>& files, std::string& error);

// The PNG of the texture's source copy (RGBA, alpha as stored) at the texture's side (256 or
// 512); empty without a texture.
std::vector<std::uint8_t> TexturePng(const CarModel& model);

// [SECTION] glTF import ----------------------------------------------------------------------

// What an import gives besides the model.
struct ImportedCarInfo {
  int exactParts = 0;       // parts restored from our own extras
  int rebuiltParts = 0;     // parts built from the mesh (welded)
  bool texture = false;     // model.TexturePixels holds the first material's texture
  std::string textureNote;  // why a texture named by the file was not taken, "" otherwise
  bool sceneExtras = false; // the file carried our header data (colours, arts, version)
};

// What the file did not carry, for the user: "" when every part came back exactly, else
// one line naming what the import made up ("no colours: the default preset", ...).
std::string NotCarriedText(const ImportedCarInfo& info);

// Reads a .glb (binary) or .gltf (JSON; buffers and images beside it only through
// `siblings`, never by an absolute path or one with a folder in it) into the fresh `model`.
// Every accessor, buffer view, index and number is checked before use. Nodes with a mesh
// become parts (world translation = part position, rotation and scale baked in; TRIANGLES,
// TRIANGLE_STRIP and TRIANGLE_FAN); mesh-less nodes with dummy-like names become dummies;
// BLEND materials give Semi Transparent, doubleSided No Cull. Parts whose extras match their
// mesh are restored exactly; the others are welded with `tolerance`. The first material's
// base colour texture becomes the 512 x 512 texture. False with `error` set (and the model
// left empty) when the file cannot become a car.
bool ReadCarGltf(const std::uint8_t* bytes, std::size_t size, bool binary,
                 const SiblingReader& siblings, float tolerance, CarModel& model,
                 ImportedCarInfo& info, std::string& error);

// The 32-bit TGA of the texture's source copy at the texture's side (256 or 512), stored
// bottom to top as the game's files are (descriptor 0x08).
std::vector<std::uint8_t> TextureTga(const CarModel& model);

// Whether a mesh-less node of this name is taken as a dummy: a light code (kind letter
// H T B R P S, colour letter W R B O, then, as far as the name goes, any third letter, a
// flashing letter N O E and three digits) or a special name starting with ':'.
bool LooksLikeDummyName(const std::string& name);

// [SECTION] Updating a car from an edited glTF ------------------------------------------------

// What an update matched, made anew and lost, in numbers.
struct CarUpdateSummary {
  int matchedParts = 0, movedParts = 0, reshapedParts = 0;
  std::vector<std::string> newParts, lostParts;  // names, Windows-1252
  int matchedTriangles = 0, nearestTriangles = 0, texcoordsChanged = 0;
  int movedVertices = 0, damagedMoved = 0, damagedNew = 0;
  bool dummiesFromFile = false, textureFromFile = false;
  int newDummies = 0, lostDummies = 0;
  // "Updated the car: 5 parts matched (1 moved, 0 reshaped), 0 new, 0 lost; ..."
  std::string Text() const;
};

// Builds in `result` the car `edited` (as ReadCarGltf read the edited file) on top of
// `original`: the geometry from the file; from the original the header (colours, texture
// page count, version and uninterpreted fields), the parts' flags and smoothing tables, and
// per triangle the flags and smoothing word. Parts are matched by name (the original's
// order, then the file's new parts; a part only in the original is left out and counted).
// Within a part, triangles match by their corners' positions (within `tolerance` per axis,
// the same turning order; one corner may have moved). When every triangle matches, the part
// is the original with the moved vertices moved (their damaged shape with them) and the
// texture coordinates the file changed; otherwise the part takes the file's shape, each
// unmatched triangle the flags of the nearest original triangle, each vertex the damaged
// shape of the original vertex at its place (moved with it) or the shape itself. Positions
// within the tolerance of the original's keep the original's numbers. Dummies come from the
// file when it has any, else from the original; the texture from the file when it has one.
// False with `error` set (result empty) when no part is left or memory ran out.
bool UpdateCarFromImport(const CarModel& original, const CarModel& edited, float tolerance,
                         CarModel& result, CarUpdateSummary& summary, std::string& error);

// The tolerance of a modelling program's round trip of our numbers, per axis.
constexpr float kUpdateTolerance = 1e-4f;

// [SECTION] OBJ and MTL export ---------------------------------------------------------------

// The whole car as OBJ text in car coordinates turned as the glTF export turns them (+Y up,
// the front towards +Z; a half turn of the memory orientation, so the winding stays):
// "mtllib <baseName>.mtl", one "o" group per part with its "v", "vt", "vn" and "f"
// lines (corners 0, 2, 1, so that front faces turn outward; "vt" with the origin at the
// bottom left, as OBJ has it), "usemtl" per material; files[1] the MTL naming
// "<baseName>.png" in map_Kd; files[2] that PNG when the car has a texture.
bool BuildCarObj(const CarModel& model, const std::string& baseName, std::vector<SceneFile>& files,
                 std::string& error);

// [SECTION] Commands -------------------------------------------------------------------------

enum class CarFormat { Glb, Gltf, Obj };

// The format named by the extension (".glb", ".gltf", ".obj", any case); false for others.
bool CarFormatOfPath(const std::string& path, CarFormat& format);

// Writes the whole car to `path` (and the files beside it) in `format`. Every file is
// written to a temporary file beside its target and renamed over it only when complete;
// a failure shows the system error box or the library's message and leaves no temporary
// file behind. Result 1 written, 0 not.
int WriteCarFile(FileSystem& files, Messages& messages, const std::string& path, CarFormat format,
                 const CarModel& model);
// Told, before anything is written, the files of the export that already stand at their
// names (a link counts, the main file first when it is one); false: nothing is written.
using ExistingFilesCheck = std::function<bool(const std::vector<std::string>& existing)>;
// The same, asking `check` first when any file of the export exists; a refusal returns 0
// without a box (the check tells the user what it decided).
int WriteCarFile(FileSystem& files, Messages& messages, const std::string& path, CarFormat format,
                 const CarModel& model, const ExistingFilesCheck& check);

// Reads the car file at `path` (.glb or .gltf) into the fresh `model` (released first):
// failures show one error box (the system error, kCarFileTooLarge, or the reader's
// message) and leave `model` empty. Result 1 read, 0 not.
int ReadCarFile(FileSystem& files, Messages& messages, const std::string& path, float tolerance,
                CarModel& model, ImportedCarInfo& info);

// Writes TextureTga of the model to `path` as WriteCarFile writes its files. 1 or 0.
int WriteTextureTga(FileSystem& files, Messages& messages, const std::string& path,
                    const CarModel& model);

}  // namespace vornelle
