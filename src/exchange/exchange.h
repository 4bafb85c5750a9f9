// Export and import of single parts as Wavefront OBJ and AutoCAD DXF text.
//
// [SECTION] Limits
// [SECTION] Line reader
// [SECTION] Writers
// [SECTION] Parsed part files
// [SECTION] Readers
// [SECTION] Commands (dialog steps)
//
// Both dialects carry what the formats have no place for (part name, position, smoothing
// table, each triangle's SmoothingWord and flag word, in DXF also the texture coordinates)
// in comment lines, so an exported part comes back whole. Coordinates are written in memory
// orientation and part coordinates; DXF turns them so that the model's up axis (y) is the
// DXF Z axis: DXF X = x, DXF Y = -z, DXF Z = y. Every line written ends with CR LF.
//
// Reading never touches the model until the whole file has been read and checked: the text
// is parsed into a PartFileContent first (bounded by the limits below), and only then is the
// new part inserted. A file the part cannot hold is refused with a message and nothing
// changes. Numbers are parsed without looking at the locale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

// [SECTION] Limits ---------------------------------------------------------------------------

constexpr std::size_t kPartFileLineLength = 255;      // longer lines are cut here (rest skipped)
constexpr std::size_t kMaxPartFileSize = 256u << 20;  // bytes; larger files are refused
constexpr int kMaxImportedTriangles = 1000000;        // faces of one imported part
// "v" lines, and "vt" lines, of one OBJ file: no part holds more vertices than its corners.
constexpr std::size_t kMaxImportedVertices = 3 * static_cast<std::size_t>(kMaxImportedTriangles);

// Messages of the readers (shown in the error box; the model is left unchanged).
inline constexpr const char* kPartFileTooLarge = "The part file is too large!";
inline constexpr const char* kPartFileNoFaces = "The part file holds no faces!";
inline constexpr const char* kPartFileTooManyFaces =
    "The part file holds more faces than a part can take!";
inline constexpr const char* kPartFileTooManyVertices =
    "The part file holds more vertices than a part can take!";
inline constexpr const char* kPartFileBadNumber =
    "The part file holds a number too large for a car!";

// [SECTION] Line reader ----------------------------------------------------------------------

// Walks a text buffer line by line, as both readers do. A line ends at CR or LF; a CR LF
// or LF CR pair is one line end (CR CR or LF LF give an empty line between). The byte '@'
// anywhere is the end mark: reading ends there and the line it cuts short is dropped; the
// end of the data ends reading the same way, so a last line without a line end is not
// read. A line longer than kPartFileLineLength characters is returned cut to that length;
// the rest of it is skipped (still watching for '@'). Never reads outside [data, data+size).
class LineReader {
 public:
  LineReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Next line without its line end; false at the end mark or the end of the data.
  bool Next(std::string_view& line);

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

// [SECTION] Writers --------------------------------------------------------------------------

// Writes part `part` of the model as OBJ: the header comments (name, position, group count,
// one "# Smoothing" line per row in use), an empty line, "g <name>", "usemtl" with the file
// name of `texturePath` (without its folder) or "Texture" when it is empty, one "v" line per
// used vertex slot, three "vt" lines per triangle (corners 0, 1, 2), and per triangle
// "# Group", "# Flags" (signed 32-bit, so Selected gives a negative number) and an
// "f v/vt v/vt v/vt" line with 1-based, part-relative indices. Needs a valid part index.
// The name and the texture file name go out as one line each: CR and LF in them are
// written as spaces and '@' (the readers' end mark) as '_'.
// Result 1 when every byte was written, 0 on the first failed write (the file showed the
// system error box; what was written stays). Closes `file` in every case.
int WriteObjPart(File& file, const CarModel& model, int part, const std::string& texturePath);

// Writes part `part` as DXF: 999 comment records (name, position, groups, smoothing rows),
// an ENTITIES section with one 3DFACE per triangle, each followed by its "Group", "Flags"
// (Selected removed) and "UV" comment records and its corners 0, 1, 2 and corner 0 again as
// the fourth, then ENDSEC and EOF. Results and closing as WriteObjPart.
int WriteDxfPart(File& file, const CarModel& model, int part);

// The six lines of one 3DFACE corner `digit` ('0'..'3'): codes 1d, 2d, 3d with x, -z, y,
// each "%.4f". Appends to `out` (the writers send such text to the file in chunks).
void WriteDxfPoint(std::string& out, char digit, const Vector3& vertex);

// "%.4f" without the locale: fixed-point, four decimals, '.' as the point.
void AppendFixed4(std::string& out, double value);

// [SECTION] Parsed part files ----------------------------------------------------------------

// What a part file holds, before it goes into the model. Every value the file does not set
// has its defined value: name empty (has_name false; the new part then keeps the name
// InsertPartSlot copied), position (0, 0, 0), one smoothing row (0, 60) and every other row
// (0, 60), triangles with SmoothingWord 0, flags 0, Corners 0, U and V 0.
struct PartFileContent {
  bool has_name = false;
  std::string name;  // at most 63 characters
  Vector3 position;
  std::uint16_t group_count = 1;  // 1..64
  std::array<SmoothingGroupRow, kMaxSmoothingGroups> groups{};
  std::vector<Vector3> vertices;    // part coordinates, memory orientation
  std::vector<Triangle> triangles;  // Corners index `vertices` (always < vertices.size()
                                    // or 0); VertexBase 0
};

// Parses OBJ text. Takes "v", "vt" and "f" lines and the comment lines of WriteObjPart;
// every other line ("vn", "o", "g", "s", "mtllib", "usemtl", comments) is skipped. Face
// corners are v, v/vt, v//vn or v/vt/vn, separated by blanks; only the first three corners
// count (a quad gives the triangle of its first three); the texture index is always the
// second number of a corner, whatever the order of the "vt" and "vn" lines. A corner whose
// vertex index is below 1 or beyond the "v" lines read so far ends the face, keeping the
// corners before it; a texture index beyond the "vt" lines read gives U = V = 0.
// Group and flags lines belong to the next face; those after the last face are dropped.
// Smoothing rows beyond 64 are dropped; a group count is clipped to 1..64. When there are
// more "v" lines than the faces have corners (3 per face), only the vertices the faces use
// are kept, renumbered in order of first use (the welding that follows rebuilds the vertex
// list from the corners anyway). Result true, or false with `error` set when the file
// cannot become a part (no faces, more than kMaxImportedTriangles, more than
// kMaxImportedVertices "v" or "vt" lines, a coordinate, position or
// texture coordinate above kLargestModelNumber in magnitude). Never reads outside
// [bytes, bytes + size).
bool ParseObjPart(const std::uint8_t* bytes, std::size_t size, PartFileContent& content,
                  std::string& error);

// Parses DXF text: records of a group-code line and a value line. Each 3DFACE entity gives
// one triangle with three vertices of its own (face f: vertices 3f .. 3f + 2, Corners 0, 1,
// 2 relative to them); codes 10/20/30, 11/21/31, 12/22/32 inside a 3DFACE entity (from its
// "0 3DFACE" record to the next code-0 record) set x, -z, y of its corners; coordinates
// anywhere else (HEADER extents, LINE entities) are ignored. The 999 comments of
// WriteDxfPart set name, position, smoothing table and each face's group, flags and UV
// (comments before the first 3DFACE set the first face; the ones of WriteDxfPart follow
// their 3DFACE). "0 EOF" ends the input. Results as ParseObjPart.
bool ParseDxfPart(const std::uint8_t* bytes, std::size_t size, PartFileContent& content,
                  std::string& error);

// [SECTION] Readers --------------------------------------------------------------------------

// Inserts `content` as a new part at index k (clamped to 0..PartCount) through
// InsertPartSlot: the new part is current and Shown, gets the content's name (or keeps the
// copied one), position, smoothing table, vertices (animation words 0) and triangles
// (VertexBase = the part's first slot); its CurrentGroup is the copy made by the insertion
// unless that is not below the new group count (then 0). Then face normals, welding
// (InitializeNormals with `tolerance`) and DamagedVertices = Vertices. Result 1; 0 when
// InsertPartSlot failed (after its message, model unchanged).
int InsertImportedPart(CarModel& model, Light& light, Messages& messages, float tolerance, int k,
                       const PartFileContent& content);

// Parse and insert at model.CurrentPart. Result 1 imported; 0 after a message (refused file
// or failed insertion), the model unchanged.
int ReadObjPart(CarModel& model, Light& light, Messages& messages, float tolerance,
                const std::uint8_t* bytes, std::size_t size);
int ReadDxfPart(CarModel& model, Light& light, Messages& messages, float tolerance,
                const std::uint8_t* bytes, std::size_t size);

// [SECTION] Commands (dialog steps) ----------------------------------------------------------

// The file dialog shared by export and import has the filters "Wavefront OBJ" (*.obj, index
// 1) and "AutoCAD DXF" (*.dxf, index 2) and the default extension "dxf". The caller keeps
// its path (the part file path, empty at start) and its last chosen filter index (1 at
// start); the commands read and update both.
std::vector<FileFilter> PartFileFilters();
inline constexpr const char* kPartFileDefaultExtension = "dxf";

// Removes a trailing extension of three characters (".obj", ".fce") from `path`; a path
// that does not end so is left as it is.
std::string WithoutExtension(const std::string& path);

enum class PartFormat { Obj, Dxf };

// Writes part `part` to `path` in `format` (texturePath as WriteObjPart takes it). The text
// goes to a temporary file beside the target, which is renamed over the target only when
// every byte was written, so a failed export never leaves a half file in place of an older
// one. A file that cannot be created or renamed shows the system error box (write failures
// show it from the file). Result 1 written, 0 not (the temporary file is removed).
int WritePartFile(FileSystem& files, Messages& messages, const std::string& path, PartFormat format,
                  const CarModel& model, int part, const std::string& texturePath);

// Reads the part file at `path` and imports it in `format` at model.CurrentPart. A file that
// cannot be opened or sized shows the system error box, one above kMaxPartFileSize gets
// kPartFileTooLarge; read failures show the system error box from the file. Result 1
// imported, 0 with the model unchanged.
int ReadPartFile(FileSystem& files, Messages& messages, const std::string& path, PartFormat format,
                 CarModel& model, Light& light, float tolerance);

// Export part as: title "Export part as:"; an empty part file path starts from `loadedPath`;
// the extension is removed before the save dialog is shown. Cancel: 0, nothing written.
// Filter 1 writes OBJ to the chosen path with its extension replaced by ".obj"; filter 2
// writes DXF to the path as chosen. The file is written beside the target under a temporary
// name and renamed over it only when complete, so a failed write never destroys an older
// file; creation, write or rename failures show the system error box. Result 1 written,
// 0 not. Needs a loaded model with a valid CurrentPart.
int ExportPart(const CarModel& model, const Platform& platform, std::string& partFilePath,
               int& filterIndex, const std::string& loadedPath, const std::string& texturePath);

// Import part: title "Import part:"; path preparation as ExportPart; the open dialog's
// chosen filter decides the format (1 OBJ, 2 DXF), not the extension. A file that cannot be
// opened or sized shows the system error box; a file above kMaxPartFileSize is refused
// with kPartFileTooLarge; then ReadObjPart or ReadDxfPart at CurrentPart. Result 1 imported
// (the caller refills the part list and sets SnapshotPending), 0 with the model unchanged.
int ImportPart(CarModel& model, Light& light, const Platform& platform, float tolerance,
               std::string& partFilePath, int& filterIndex, const std::string& loadedPath);

}  // namespace vornelle
