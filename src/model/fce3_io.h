// NFS3 car files (FCE3): reading them into the car model and writing the car model as one.
//
// An FCE3 file has no version word; its 0x1F04-byte header is followed by vertex, normal and
// triangle tables laid out as in FCE4 and three reserved per-vertex tables of zeros. There
// are no damage, animation or smoothing tables, the triangle flags have four bits (matte,
// high chrome, no cull, semi-transparent), and a part's role comes from its place in the
// order, not from its name. In memory an FCE3 car is an ordinary car: each part carries the
// FCE4 name of its role, and writing maps parts back to their places by those names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/car_model.h"
#include "model/light.h"
#include "platform/platform.h"

namespace vornelle {

constexpr std::size_t kFce3HeaderSize = 0x1F04;
constexpr int kFce3RoleCount = 13;                 // places with a meaning in the part order
constexpr std::uint32_t kFce3TriangleFlags = 0xF;  // the only triangle flag bits FCE3 has

// The FCE4 name of the part at place `order` (0..12) of an FCE3 file: ":HB", ":HLFW", ...
const char* Fce3RoleName(int order);
// The place of the part named `name` in an FCE3 file, -1 when FCE3 has no place for it.
int Fce3RoleOf(const std::string& name);

// Whether bytes that start this way may be an FCE3 file: a whole header and no FCE4
// version word. Only a file that also fails the FCE4 reading is read as FCE3.
bool MayBeFce3(const std::uint8_t* data, std::size_t size);

// Reads the FCE3 file image data[0..size) into `model`, which must hold no geometry
// (ReleaseModelStorage first), and leaves it as an FCE4 load does: memory orientation, face
// normals, default part flags and smoothing groups, SourceFormat Fce3. Counts above 64 parts,
// 16 dummies or 16 colours, part ranges that are not packed in order or leave their tables,
// tables that reach beyond the file, corner indices outside their part and numbers that are
// not finite or above kLargestModelNumber are refused with an error box before anything is
// allocated for them; false is returned and the caller empties the model. Header totals
// that disagree with the parts give the "The file may be damaged!" boxes; only the parts'
// own triangles and vertices are kept. Parts with an empty name get their role's name;
// damaged vertices and normals are copies of the plain ones, animation words 0, triangle
// flags their four FCE3 bits, V the file's 1 - V, Word10 the file's texture page count (1 for
// 0 or 1, which the game and other tools expect); the primary colours fill the primary and driver
// tables, the secondary ones the secondary and interior tables, each number clamped to 0..255.
bool LoadFce3(CarModel& model, Messages& messages, const std::uint8_t* data, std::size_t size);

// Reads the header from the start of `file`, then only the bytes its tables reach, and loads
// them with LoadFce3. Does not close the file.
bool LoadFce3File(CarModel& model, Messages& messages, File& file);

// What writing `model` as FCE3 needs the user to know, in one box each. Parts whose name has
// no place in FCE3 (or whose place another part already takes) refuse the save: an error
// box lists them and false is returned. Otherwise, when the car holds what FCE3 cannot
// (interior and driver colours of their own, flags above the low four bits, damage,
// animation, smoothing data), one question box lists it; false when the user cancels.
bool ConfirmFce3Save(const CarModel& model, Messages& messages);

// Writes the loaded model as an FCE3 file to `file` and closes it in every case: parts in the
// places of their names, empty parts in the free places before the last one used, the
// triangle flags' low four bits, the primary and secondary colours, V as 1 - V (FCE3 keeps the
// texture upside down from the model's FCE4 meaning; the reader turns it back), the texture
// page count of Word10 (1 for 0). Leaves the model in memory form with VertexCount and
// HalfSize set and FaceNormal recomputed; the vertex normals are written as held and kept, as
// SaveModel does. False when a part has no place (nothing is written then) or a write failed.
bool SaveFce3(CarModel& model, Light& light, File& file);

// Boxes held back while a reading is tried whose outcome decides whether they are shown:
// errors and messages are kept in order and shown by Replay; questions go through at once.
class HeldMessages final : public Messages {
 public:
  explicit HeldMessages(Messages& target) : target_(target) {}
  void Error(const std::string& text) override { held_.push_back({true, text}); }
  void Message(const std::string& text) override { held_.push_back({false, text}); }
  bool Question(const std::string& text) override { return target_.Question(text); }
  Answer ThreeWay(const std::string& text) override { return target_.ThreeWay(text); }
  void Replay();
  // True when a held box says "The file may be damaged!".
  bool HoldsDamageWarning() const;

 private:
  struct Box {
    bool error;
    std::string text;
  };
  Messages& target_;
  std::vector<Box> held_;
};

}  // namespace vornelle
