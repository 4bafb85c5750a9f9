// glTF export of the whole car.
//
// [SECTION] Binary buffer and accessors
// [SECTION] Extras
// [SECTION] Materials and texture
// [SECTION] Parts and dummies
// [SECTION] Writing
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string_view>

#include "model/text.h"
#include "model/texture.h"
#include "scene/base64.h"
#include "scene/image_codec.h"
#include "scene/scene.h"
#include "scene/scene_extras.h"

namespace vornelle {

namespace {

// [SECTION] Binary buffer and accessors ------------------------------------------------------

constexpr int kArrayBuffer = 34962;
// With kArrayBuffer, the two targets glTF has for a buffer view: this one for vertex indices, the
// other for vertex attributes.
constexpr int kElementArrayBuffer = 34963;

struct Builder {
  tinygltf::Model gltf;
  std::vector<std::uint8_t> bin;
  // Set: the extras' base64 texts are kept here and the extras hold a short stand-in, "\x01"
  // and the text's number, that the JSON writer turns into "\u0001<number>"; the texts are
  // put in its place in the finished JSON (see SpliceBlobs). The JSON library then never
  // copies or scans megabytes of text that need no escaping.
  bool keepBlobs = false;
  std::vector<std::string> blobs;

  // A buffer view over `size` new bytes, 4-byte aligned; target 0 for none.
  int AddView(const void* data, std::size_t size, int target) {
    while (bin.size() % 4 != 0) bin.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    // Taken after the padding and before the insert: with 6 bytes already in `bin`, two zeros are
    // added and the view starts at 8.
    view.byteOffset = bin.size();
    view.byteLength = size;
    view.target = target;
    const auto* p = static_cast<const std::uint8_t*>(data);
    bin.insert(bin.end(), p, p + size);
    gltf.bufferViews.push_back(std::move(view));
    return static_cast<int>(gltf.bufferViews.size()) - 1;
  }

  // The accessor starts at byte 0 of its view and sets no stride, so the view must hold exactly
  // `count` tightly packed elements.
  int AddAccessor(int view, int componentType, int type, std::size_t count) {
    tinygltf::Accessor a;
    a.bufferView = view;
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    gltf.accessors.push_back(std::move(a));
    return static_cast<int>(gltf.accessors.size()) - 1;
  }

  // glTF demands minimum and maximum for a POSITION accessor, so positions are added with `bounds`
  // set and normals without.
  int AddVectors(const std::vector<Vector3>& v, bool bounds) {
    const int view = AddView(v.data(), v.size() * sizeof(Vector3), kArrayBuffer);
    const int a = AddAccessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, v.size());
    if (bounds && !v.empty()) {
      Vector3 lo = v[0], hi = v[0];
      for (const Vector3& p : v) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
      gltf.accessors[a].minValues = {lo.x, lo.y, lo.z};
      gltf.accessors[a].maxValues = {hi.x, hi.y, hi.z};
    }
    return a;
  }
};

// AddVectors and Blob write vectors as raw memory, and the import counts 12 bytes for each;
// padding inside the struct would shift the elements after the first.
static_assert(sizeof(Vector3) == 12, "Vector3 is three packed floats");

// An output stream that appends to a byte array: the library writes the file straight into
// the bytes that are handed on, with room made ahead, instead of into a string stream whose
// text is copied twice more.
class ByteSink final : public std::streambuf {
 public:
  explicit ByteSink(std::vector<std::uint8_t>& out) : out_(out) {}

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      out_.push_back(static_cast<std::uint8_t>(traits_type::to_char_type(c)));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    out_.insert(out_.end(), reinterpret_cast<const std::uint8_t*>(s),
                reinterpret_cast<const std::uint8_t*>(s) + n);
    return n;
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// [SECTION] Extras ---------------------------------------------------------------------------

tinygltf::Value Number(double v) { return tinygltf::Value(v); }

template <typename T>
tinygltf::Value Blob(Builder& b, const T* data, std::size_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::string text = EncodeBase64(reinterpret_cast<const std::uint8_t*>(data), count * sizeof(T));
  if (!b.keepBlobs) return tinygltf::Value(std::move(text));
  b.blobs.push_back(std::move(text));
  return tinygltf::Value("\x01" + std::to_string(b.blobs.size() - 1));
}

tinygltf::Value PartExtras(Builder& b, const CarModel& model, int p) {
  const FceHeader& h = model.Header;
  const int slot = model.FirstSlot(p), nv = h.PartVertexCount[p], first = h.PartFirstTriangle[p],
            nt = h.PartTriangleCount[p];
  tinygltf::Value::Object o;
  o[kExtrasKind] = tinygltf::Value(std::string(kKindPart));
  o["partFlags"] = Number(model.PartFlags[p] & ~kPartEditorMarks);
  tinygltf::Value::Array groups;
  for (int g = 0; g < model.GroupCount[p] && g < kMaxSmoothingGroups; ++g) {
    groups.push_back(
        tinygltf::Value(tinygltf::Value::Array{Number(model.SmoothingGroups[p][g].GroupId),
                                               Number(model.SmoothingGroups[p][g].AngleLimit)}));
  }
  o["groups"] = tinygltf::Value(std::move(groups));
  o["vertexCount"] = Number(nv);
  const Vector3* vertices = model.Vertices.data() + slot;
  const Vector3* normals = model.Normals.data() + slot;
  const Vector3* damaged = model.DamagedVertices.data() + slot;
  const Vector3* damagedNormals = model.DamagedNormals.data() + slot;
  const std::int32_t* animation = model.VertexAnimFlags.data() + slot;
  o["vertices"] = Blob(b, vertices, nv);
  o["normals"] = Blob(b, normals, nv);
  // Arrays that are what the import would assume anyway are left out.
  if (std::memcmp(damaged, vertices, sizeof(Vector3) * nv) != 0)
    o["damagedVertices"] = Blob(b, damaged, nv);
  if (std::memcmp(damagedNormals, normals, sizeof(Vector3) * nv) != 0)
    o["damagedNormals"] = Blob(b, damagedNormals, nv);
  bool anyAnimation = false;
  for (int k = 0; k < nv; ++k) anyAnimation |= animation[k] != 0;
  if (anyAnimation) o["animation"] = Blob(b, animation, nv);

  std::vector<std::int32_t> corners(3 * static_cast<std::size_t>(nt));
  std::vector<float> texcoords(6 * static_cast<std::size_t>(nt));
  std::vector<std::uint32_t> flags(nt);
  std::vector<std::uint16_t> smoothing(nt);
  bool anyFlags = false, anySmoothing = false;
  for (int i = 0; i < nt; ++i) {
    const Triangle& t = model.Triangles[first + i];
    for (int c = 0; c < 3; ++c) {
      corners[3 * i + c] = t.Corners[c];
      texcoords[6 * i + c] = t.U[c];
      texcoords[6 * i + 3 + c] = t.V[c];
    }
    flags[i] = t.Flags;
    smoothing[i] = t.SmoothingWord;
    anyFlags |= t.Flags != 0;
    anySmoothing |= t.SmoothingWord != 0;
  }
  o["corners"] = Blob(b, corners.data(), corners.size());
  o["texcoords"] = Blob(b, texcoords.data(), texcoords.size());
  if (anyFlags) o["flags"] = Blob(b, flags.data(), flags.size());
  if (anySmoothing) o["smoothing"] = Blob(b, smoothing.data(), smoothing.size());
  tinygltf::Value::Object outer;
  outer[kExtrasKey] = tinygltf::Value(std::move(o));
  return tinygltf::Value(std::move(outer));
}

tinygltf::Value SceneExtras(Builder& b, const CarModel& model) {
  const FceHeader& h = model.Header;
  tinygltf::Value::Object o;
  o["format"] =
      tinygltf::Value(std::string(model.SourceFormat == FceFormat::Fce3 ? "FCE3" : "FCE4"));
  o["version"] = Number(h.Version);
  o["marker"] = Blob(b, h.Marker.data(), 4);
  o["word10"] = Number(h.Word10);
  o["halfSize"] = tinygltf::Value(
      tinygltf::Value::Array{Number(h.HalfSize.x), Number(h.HalfSize.y), Number(h.HalfSize.z)});
  o["colorCount"] = Number(h.ColorCount);
  tinygltf::Value::Object colors;
  for (int t = 0; t < 4; ++t) {
    tinygltf::Value::Array table;
    for (const HsbtColor& c : h.ColorTable(t)) {
      table.push_back(tinygltf::Value(tinygltf::Value::Array{
          Number(c.hue), Number(c.saturation), Number(c.brightness), Number(c.transparency)}));
    }
    colors[kColorTableNames[t]] = tinygltf::Value(std::move(table));
  }
  o["colors"] = tinygltf::Value(std::move(colors));
  std::vector<std::uint8_t> header(kFceHeaderSize);
  WriteFceHeader(h, header.data());
  o["header"] = Blob(b, header.data(), header.size());
  tinygltf::Value::Object outer;
  outer[kExtrasKey] = tinygltf::Value(std::move(o));
  return tinygltf::Value(std::move(outer));
}

// ReadCarGltf recognises a dummy by its missing mesh and the form of its name, so the name has to
// survive in the node as well.
tinygltf::Value DummyExtras() {
  tinygltf::Value::Object o;
  o[kExtrasKind] = tinygltf::Value(std::string(kKindDummy));
  tinygltf::Value::Object outer;
  outer[kExtrasKey] = tinygltf::Value(std::move(o));
  return tinygltf::Value(std::move(outer));
}

// [SECTION] Materials and texture ------------------------------------------------------------

// Material classes of the triangle flags: bit 0 semi-transparent, bit 1 no-cull.
int MaterialClass(std::uint32_t flags) {
  // Gives 0 to 3, the index into kMaterialNames, the made materials and the index lists of
  // AddPart; both flags set give 1 | 2 = 3. MaterialFlags is the way back on import.
  return ((flags & kTriangleSemiTransparent) ? 1 : 0) | ((flags & kTriangleNoCull) ? 2 : 0);
}

const char* const kMaterialNames[4] = {
    "Opaque",
    "Semi Transparent (flag 0x008)",
    "No Cull (flag 0x004)",
    "Semi Transparent, No Cull (flags 0x008, 0x004)",
};

// Makes a material on first use and remembers its index in `made`, which is shared by the parts of
// the car; -1 means not made yet. Each material gets the same texture, so ReadTexture finds it in
// material 0 whichever class came first.
int MaterialFor(Builder& b, std::array<int, 4>& made, int cls, int texture) {
  if (made[cls] >= 0) return made[cls];
  tinygltf::Material m;
  m.name = kMaterialNames[cls];
  m.pbrMetallicRoughness.metallicFactor = 0.0;
  m.pbrMetallicRoughness.roughnessFactor = 0.8;
  if (texture >= 0) {
    m.pbrMetallicRoughness.baseColorTexture.index = texture;
  } else {
    m.pbrMetallicRoughness.baseColorFactor = {0.6, 0.6, 0.6, 1.0};
  }
  if (cls & 1) {
    // The import knows semi-transparent triangles by this mode alone, not by the alpha factor.
    m.alphaMode = "BLEND";
    std::vector<double>& f = m.pbrMetallicRoughness.baseColorFactor;
    // The factor has four entries here, either the library's default of ones or the grey set
    // above, so only the alpha changes.
    f[3] = 0.5;
  }
  m.doubleSided = (cls & 2) != 0;
  b.gltf.materials.push_back(std::move(m));
  made[cls] = static_cast<int>(b.gltf.materials.size()) - 1;
  return made[cls];
}

// [SECTION] Parts and dummies ----------------------------------------------------------------

// False, with `out` untouched, for a vector too short or not finite.
bool Unit(const Vector3& v, Vector3& out) {
  const double x = v.x, y = v.y, z = v.z, n = std::sqrt(x * x + y * y + z * z);
  if (!(n > 1e-12) || !std::isfinite(n)) return false;
  out = {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
  return true;
}

Vector3 UnitOr(const Vector3& v, const Vector3& fallback) {
  Vector3 out = fallback;
  Unit(v, out);
  return out;
}

std::vector<double> Translation(const Vector3& memory) {
  const Vector3 g = ToGltf(memory);
  return {g.x, g.y, g.z};
}

// One glTF vertex: the bits of its position, normal and texture coordinate.
struct CornerKey {
  Vector3 position, normal;
  float s = 0.0f, t = 0.0f;
  bool operator==(const CornerKey& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
static_assert(sizeof(CornerKey) == 32, "CornerKey has no padding");

// Only where a key sits in the table depends on it, never which vertex a corner gets: four
// independent products (no chain of eight multiplications), folded and mixed once.
std::uint64_t CornerHash(const CornerKey& k) {
  std::uint64_t w[4];
  std::memcpy(w, &k, sizeof w);
  std::uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full) ^
                    (w[2] * 0x165667B19E3779F9ull) ^ (w[3] * 0xD6E8FEB86659FD93ull);
  h ^= h >> 32;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 29);
}

// The glTF vertices of one part, numbered in the order their corners first come: an
// open-addressing table (at most half full) over the keys kept in that order.
// The table starts at about twice the part's own vertices (most corners share those) and
// doubles when half full, so it stays small enough for the cache.
class CornerTable {
 public:
  explicit CornerTable(std::size_t expected) {
    std::size_t size = 16;
    while (size < 2 * expected) size *= 2;
    slots_.assign(size, 0);
    mask_ = size - 1;
    keys_.reserve(expected);
  }
  // The number of the vertex of `key`, a new one when no corner before had it.
  std::uint32_t Find(const CornerKey& key) {
    std::size_t i = static_cast<std::size_t>(CornerHash(key)) & mask_;
    while (slots_[i] != 0) {
      const std::uint32_t v = slots_[i] - 1;
      if (keys_[v] == key) return v;
      i = (i + 1) & mask_;
    }
    const auto v = static_cast<std::uint32_t>(keys_.size());
    keys_.push_back(key);
    slots_[i] = v + 1;
    if (2 * keys_.size() > slots_.size()) Grow();
    return v;
  }
  const std::vector<CornerKey>& Keys() const { return keys_; }

 private:
  void Grow() {
    slots_.assign(2 * slots_.size(), 0);
    mask_ = slots_.size() - 1;
    for (std::size_t v = 0; v < keys_.size(); ++v) {
      std::size_t i = static_cast<std::size_t>(CornerHash(keys_[v])) & mask_;
      while (slots_[i] != 0) i = (i + 1) & mask_;
      slots_[i] = static_cast<std::uint32_t>(v + 1);
    }
  }

  std::vector<std::uint32_t> slots_;  // vertex + 1, 0 for none
  std::vector<CornerKey> keys_;
  std::size_t mask_ = 0;
};

void AddPart(Builder& b, std::array<int, 4>& materials, int texture, const CarModel& model, int p) {
  const FceHeader& h = model.Header;
  const int slot = model.FirstSlot(p), nv = h.PartVertexCount[p], first = h.PartFirstTriangle[p],
            nt = h.PartTriangleCount[p];
  tinygltf::Node node;
  node.name = Windows1252ToUtf8(NameText(h.PartNames[p]));
  node.translation = Translation(h.PartPositions[p]);
  node.extras = PartExtras(b, model, p);
  if (nt > 0) {
    // Corners with the same position, normal and texture coordinate share one glTF vertex,
    // so that a modelling program sees a connected surface (split only where the texture
    // has a seam or the normals differ).
    std::array<std::vector<std::uint32_t>, 4> indices;
    for (auto& list : indices) list.reserve(3 * static_cast<std::size_t>(nt));
    CornerTable shared(static_cast<std::size_t>(nv) + 16);
    // Each vertex's unit normal once; a vertex whose normal has no direction takes its
    // triangle's outward face normal, per corner.
    struct VertexNormal {
      Vector3 unit;
      bool has;
    };
    std::vector<VertexNormal> vertexNormals(static_cast<std::size_t>(nv));
    for (int v = 0; v < nv; ++v) {
      VertexNormal& n = vertexNormals[static_cast<std::size_t>(v)];
      n.unit = Vector3{};
      n.has = Unit(ToGltf(model.Normals[slot + v]), n.unit);
    }
    for (int i = 0; i < nt; ++i) {
      const Triangle& t = model.Triangles[first + i];
      auto outward = [&t] {
        const Vector3 inward = ToGltf(t.FaceNormal);
        return UnitOr({-inward.x, -inward.y, -inward.z}, {0.0f, 1.0f, 0.0f});
      };
      for (int j = 0; j < 3; ++j) {
        const int c = kGltfCornerOfMemoryCorner[j];
        int v = t.Corners[c];
        if (v < 0 || v >= nv) v = 0;  // a loaded model has none; a part without vertices neither
        CornerKey key;
        key.position = nv > 0 ? ToGltf(model.Vertices[slot + v]) : Vector3{};
        if (nv > 0 && vertexNormals[static_cast<std::size_t>(v)].has)
          key.normal = vertexNormals[static_cast<std::size_t>(v)].unit;
        else
          key.normal = outward();
        key.s = ToGltfTexcoord(t.U[c]);
        key.t = ToGltfTexcoord(t.V[c]);
        indices[MaterialClass(t.Flags)].push_back(shared.Find(key));
      }
    }
    const std::vector<CornerKey>& keys = shared.Keys();
    const std::size_t n = keys.size();
    std::vector<Vector3> positions(n), normals(n);
    std::vector<float> texcoords(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
      positions[k] = keys[k].position;
      normals[k] = keys[k].normal;
      texcoords[2 * k] = keys[k].s;
      texcoords[2 * k + 1] = keys[k].t;
    }
    tinygltf::Mesh mesh;
    mesh.name = node.name;
    const int position = b.AddVectors(positions, true);
    const int normal = b.AddVectors(normals, false);
    const int texcoord =
        b.AddAccessor(b.AddView(texcoords.data(), texcoords.size() * 4, kArrayBuffer),
                      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
    for (int cls = 0; cls < 4; ++cls) {
      if (indices[cls].empty()) continue;
      tinygltf::Primitive prim;
      prim.attributes["POSITION"] = position;
      prim.attributes["NORMAL"] = normal;
      prim.attributes["TEXCOORD_0"] = texcoord;
      prim.mode = TINYGLTF_MODE_TRIANGLES;
      prim.material = MaterialFor(b, materials, cls, texture);
      const std::vector<std::uint32_t>& list = indices[cls];
      if (n <= 65535) {
        std::vector<std::uint16_t> small(list.begin(), list.end());
        prim.indices = b.AddAccessor(b.AddView(small.data(), small.size() * 2, kElementArrayBuffer),
                                     TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR,
                                     small.size());
      } else {
        prim.indices =
            b.AddAccessor(b.AddView(list.data(), list.size() * 4, kElementArrayBuffer),
                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, list.size());
      }
      mesh.primitives.push_back(std::move(prim));
    }
    b.gltf.meshes.push_back(std::move(mesh));
    node.mesh = static_cast<int>(b.gltf.meshes.size()) - 1;
  }
  b.gltf.nodes.push_back(std::move(node));
}

void AddDummy(Builder& b, const CarModel& model, int d) {
  tinygltf::Node node;
  node.name = Windows1252ToUtf8(NameText(model.Header.DummyNames[d]));
  node.translation = Translation(model.Header.DummyPositions[d]);
  node.extras = DummyExtras();
  b.gltf.nodes.push_back(std::move(node));
}

}  // namespace

// [SECTION] Writing --------------------------------------------------------------------------

std::vector<std::uint8_t> TexturePng(const CarModel& model) {
  if (!model.TextureLoaded || model.TexturePixels.size() < 2 * kTexelsPerCopy) return {};
  // A 256 texture goes out at its own size: the even texels of the enlarged copy.
  const int side = model.TextureSide == 256 ? 256 : kTextureSize;
  std::vector<std::uint32_t> small;
  const std::uint32_t* source = model.TexturePixels.data() + kTexelsPerCopy;
  if (side == 256) {
    ShrinkTexture(source, small);
    source = small.data();
  }
  const std::size_t texels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  std::vector<std::uint8_t> rgba(texels * 4);
  for (std::size_t i = 0; i < texels; ++i) {
    rgba[4 * i] = static_cast<std::uint8_t>(source[i] >> 16);
    rgba[4 * i + 1] = static_cast<std::uint8_t>(source[i] >> 8);
    rgba[4 * i + 2] = static_cast<std::uint8_t>(source[i]);
    rgba[4 * i + 3] = static_cast<std::uint8_t>(source[i] >> 24);
  }
  return EncodePngRgba(rgba.data(), side, side);
}

namespace {

// Where the stand-ins of `b.blobs` stand in a JSON text, and the text's size with the
// base64 texts in their place.
struct Splice {
  struct Piece {
    std::size_t from, to;  // the stand-in, from its backslash to the end of its digits
    std::size_t blob;
  };
  std::vector<Piece> pieces;
  std::size_t bytes = 0;
};

// False unless the JSON text [json, json + n) holds exactly one stand-in per kept text and
// nothing else that reads like one (a name with a control character 1 in it would): the
// caller then writes the file without stand-ins.
bool PlanSplice(const Builder& b, const char* json, std::size_t n, Splice& plan) {
  static constexpr char kMark[] = "\\u0001";  // what the writer makes of character 1
  constexpr std::size_t kMarkSize = sizeof kMark - 1;
  plan.pieces.clear();
  plan.pieces.reserve(b.blobs.size());
  plan.bytes = n;
  std::vector<bool> seen(b.blobs.size(), false);
  const std::string_view text(json, n);
  for (std::size_t i = text.find(kMark); i != std::string_view::npos;
       i = text.find(kMark, i + kMarkSize)) {
    if (i == 0 || text[i - 1] != '"') return false;
    std::size_t j = i + kMarkSize, index = 0;
    const std::size_t digits = j;
    while (j < n && j - digits < 9 && text[j] >= '0' && text[j] <= '9')
      index = 10 * index + static_cast<std::size_t>(text[j++] - '0');
    if (j == digits || j >= n || text[j] != '"' || index >= seen.size() || seen[index])
      return false;
    seen[index] = true;
    plan.pieces.push_back({i, j, index});
    plan.bytes = plan.bytes - (j - i) + b.blobs[index].size();
  }
  return plan.pieces.size() == b.blobs.size();
}

// The JSON text with the base64 texts in place of their stand-ins, appended to `out`.
void WriteSplice(const Builder& b, const Splice& plan, const char* json, std::size_t n,
                 std::vector<std::uint8_t>& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(json);
  std::size_t at = 0;
  for (const Splice::Piece& piece : plan.pieces) {
    out.insert(out.end(), p + at, p + piece.from);
    const std::string& blob = b.blobs[piece.blob];
    const auto* text = reinterpret_cast<const std::uint8_t*>(blob.data());
    out.insert(out.end(), text, text + blob.size());
    at = piece.to;
  }
  out.insert(out.end(), p + at, p + n);
}

bool SpliceBlobs(const Builder& b, const char* json, std::size_t n, std::vector<std::uint8_t>& out) {
  Splice plan;
  if (!PlanSplice(b, json, n, plan)) return false;
  out.reserve(out.size() + plan.bytes);
  WriteSplice(b, plan, json, n, out);
  return true;
}

void PutLittle32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

std::uint32_t GetLittle32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A .glb made with stand-ins, made again with the texts in its JSON chunk: the same header,
// padding and binary chunk as the writer makes for the whole JSON. False when the stand-ins
// do not check out (see PlanSplice).
bool SpliceGlb(const Builder& b, const std::vector<std::uint8_t>& glb,
               std::vector<std::uint8_t>& out) {
  if (glb.size() < 20) return false;
  const std::size_t chunk = GetLittle32(glb.data() + 12);
  if (chunk > glb.size() - 20) return false;
  // The writer pads the JSON chunk with spaces; the JSON itself ends in a brace.
  std::size_t json = chunk;
  while (json > 0 && glb[20 + json - 1] == ' ') --json;
  const std::size_t rest = glb.size() - 20 - chunk;  // the binary chunk, its header and all
  const char* text = reinterpret_cast<const char*>(glb.data()) + 20;
  Splice plan;
  if (!PlanSplice(b, text, json, plan)) return false;
  const std::size_t padding = (4 - plan.bytes % 4) % 4;
  const std::size_t total = 20 + plan.bytes + padding + rest;
  if (total > 0xFFFFFFFFu) return false;
  out.clear();
  out.reserve(total);
  out.insert(out.end(), glb.begin(), glb.begin() + 8);  // magic and version
  PutLittle32(out, static_cast<std::uint32_t>(total));
  PutLittle32(out, static_cast<std::uint32_t>(plan.bytes + padding));
  out.insert(out.end(), glb.begin() + 16, glb.begin() + 20);  // the chunk type
  WriteSplice(b, plan, text, json, out);
  out.insert(out.end(), padding, ' ');
  out.insert(out.end(), glb.end() - static_cast<std::ptrdiff_t>(rest), glb.end());
  return true;
}

bool BuildCarGltfOnce(const CarModel& model, bool binary, const std::string& baseName,
                      bool keepBlobs, std::vector<SceneFile>& files, std::string& error,
                      bool& spliceFailed) {
  spliceFailed = false;
  files.clear();
  Builder b;
  b.keepBlobs = keepBlobs;
  b.gltf.asset.version = "2.0";
  b.gltf.asset.generator = "Vornelle";

  int texture = -1;
  std::vector<std::uint8_t> png = TexturePng(model);
  if (!png.empty()) {
    tinygltf::Image image;
    image.name = baseName;
    image.mimeType = "image/png";
    if (binary) {
      image.bufferView = b.AddView(png.data(), png.size(), 0);
    } else {
      image.uri = baseName + ".png";
    }
    b.gltf.images.push_back(std::move(image));
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    b.gltf.samplers.push_back(sampler);
    tinygltf::Texture t;
    t.source = 0;
    t.sampler = 0;
    b.gltf.textures.push_back(t);
    texture = 0;
  }

  std::array<int, 4> materials = {-1, -1, -1, -1};
  tinygltf::Scene scene;
  scene.name = "Car";
  for (int p = 0; p < model.PartCount(); ++p) {
    AddPart(b, materials, texture, model, p);
    scene.nodes.push_back(static_cast<int>(b.gltf.nodes.size()) - 1);
  }
  const int dummies =
      static_cast<int>(std::min<std::uint32_t>(model.Header.DummyCount, kMaxDummies));
  for (int d = 0; d < dummies; ++d) {
    AddDummy(b, model, d);
    scene.nodes.push_back(static_cast<int>(b.gltf.nodes.size()) - 1);
  }
  scene.extras = SceneExtras(b, model);
  b.gltf.scenes.push_back(std::move(scene));
  b.gltf.defaultScene = 0;

  while (b.bin.size() % 4 != 0) b.bin.push_back(0);
  tinygltf::Buffer buffer;
  const std::size_t binSize = b.bin.size();
  if (binary) buffer.data = std::move(b.bin);
  if (binSize > 0) b.gltf.buffers.push_back(std::move(buffer));

  tinygltf::TinyGLTF writer;
  std::vector<std::uint8_t> bytes;
  // The binary chunk and the extras' text (a third larger than their bytes) make most of it,
  // unless the texts are put in afterwards; room that is not used is never touched.
  bytes.reserve((keepBlobs ? binSize : 3 * binSize) + (std::size_t{1} << 20));
  ByteSink sink(bytes);
  std::ostream out(&sink);
  if (!writer.WriteGltfSceneToStream(&b.gltf, out, !binary, binary)) {
    error = "The glTF library could not write the car.";
    return false;
  }
  if (!binary && binSize > 0) {
    // The library embeds every buffer of a JSON file; ours lies beside it instead.
    nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded() || !json.contains("buffers")) {
      error = "The glTF library could not write the car.";
      return false;
    }
    json["buffers"][0] = {{"uri", baseName + ".bin"}, {"byteLength", binSize}};
    const std::string text = json.dump(2) + "\n";
    bytes.assign(text.begin(), text.end());
  }
  if (keepBlobs) {
    std::vector<std::uint8_t> whole;
    const bool spliced =
        binary ? SpliceGlb(b, bytes, whole)
               : SpliceBlobs(b, reinterpret_cast<const char*>(bytes.data()), bytes.size(), whole);
    if (!spliced) {
      spliceFailed = true;
      return false;
    }
    bytes = std::move(whole);
  }
  files.push_back({"", std::move(bytes)});
  if (!binary) {
    if (binSize > 0) files.push_back({baseName + ".bin", std::move(b.bin)});
    if (!png.empty()) files.push_back({baseName + ".png", std::move(png)});
  }
  return true;
}

}  // namespace

bool BuildCarGltf(const CarModel& model, bool binary, const std::string& baseName,
                  std::vector<SceneFile>& files, std::string& error) {
  bool spliceFailed = false;
  if (BuildCarGltfOnce(model, binary, baseName, true, files, error, spliceFailed)) return true;
  if (!spliceFailed) return false;
  return BuildCarGltfOnce(model, binary, baseName, false, files, error, spliceFailed);
}

}  // namespace vornelle
