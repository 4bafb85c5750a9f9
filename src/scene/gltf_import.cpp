// glTF import of a whole car.
//
// [SECTION] Container and JSON checks
// [SECTION] Bounded file access for the library
// [SECTION] Accessors
// [SECTION] Nodes and transforms
// [SECTION] Primitives
// [SECTION] Our own extras
// [SECTION] Texture
// [SECTION] Building the model
//
// The library parses the JSON and the buffers; everything it hands back is checked here
// before use: every index into the arrays of the file, every accessor against its buffer
// view and every view against its buffer, every vertex index against the vertex count,
// component types, counts and numbers (finite, within kLargestModelNumber).
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "editing/geometry.h"
#include "model/bytes.h"
#include "model/text.h"
#include "model/texture.h"
#include "scene/base64.h"
#include "scene/image_codec.h"
#include "scene/scene.h"
#include "scene/scene_extras.h"

namespace vornelle {

namespace {

// Brackets may nest 64 deep in the JSON text; the next one refuses the file.
constexpr int kMaxJsonDepth = 64;
constexpr int kMaxNodeDepth = 64;
// A plain triangle list takes three indices per triangle, so a longer accessor could only belong
// to a car over the triangle limit.
constexpr std::size_t kMaxAccessorCount = 3 * static_cast<std::size_t>(kMaxImportedCarTriangles);

// [SECTION] Container and JSON checks --------------------------------------------------------

// The tree the library builds from the JSON text costs up to about 250 bytes per value (its
// own node and the copy it makes of extras), while a value may take 2 bytes of text ("0,").
// So the values are counted before it sees the text: a fixed number, and one more for every
// 32 bytes of text, which keeps the tree within 8 times the text plus about 64 MB.
constexpr std::uint64_t kJsonValuesFixed = 1u << 18;
constexpr std::uint64_t kJsonTextPerValue = 64;

// The shape of a JSON text, strings skipped: its nesting depth (the library's conversion of
// extras recurses once per level) and about how many values and keys it holds (each comma
// and colon starts one, each bracket opens one). False when either passes its limit.
enum class JsonShape { Fits, TooDeep, TooManyValues };
JsonShape JsonShapeOf(const std::uint8_t* text, std::size_t size, int depthLimit) {
  const std::uint64_t valueLimit = kJsonValuesFixed + size / kJsonTextPerValue;
  std::uint64_t values = 1;
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t c = text[i];
    if (inString) {
      // To the next quote that is not escaped (behind an even run of backslashes) in one
      // search: the strings are most of the text.
      const void* q = std::memchr(text + i, '"', size - i);
      if (!q) break;
      std::size_t j = static_cast<std::size_t>(static_cast<const std::uint8_t*>(q) - text);
      std::size_t b = j;
      while (b > i && text[b - 1] == '\\') --b;
      if ((j - b) % 2 == 0) inString = false;
      i = j;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > depthLimit) return JsonShape::TooDeep;
      ++values;
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == ',' || c == ':') {
      ++values;
    } else {
      continue;
    }
    if (values > valueLimit) return JsonShape::TooManyValues;
  }
  return JsonShape::Fits;
}

// The .glb container: header, a JSON chunk first, at most a BIN chunk after it, each inside
// the file. Sets the JSON chunk's place for the depth check.
bool CheckGlb(const std::uint8_t* b, std::size_t size, std::size_t& jsonAt, std::size_t& jsonSize,
              std::string& error) {
  error = "The file is not a glTF 2.0 binary file (.glb).";
  if (size >= 8 && std::memcmp(b, "glTF", 4) == 0 && GetU32(b + 4) == 1) error = kGltf1NotRead;
  if (size < 20 || std::memcmp(b, "glTF", 4) != 0 || GetU32(b + 4) != 2) return false;
  const std::uint64_t length = GetU32(b + 8);
  if (length > size || length < 20) return false;
  const std::uint64_t l0 = GetU32(b + 12);
  if (GetU32(b + 16) != 0x4E4F534Au || 20 + l0 > length) return false;
  jsonAt = 20;
  jsonSize = static_cast<std::size_t>(l0);
  std::uint64_t at = 20 + l0;
  if (at + 8 <= length) {
    const std::uint64_t l1 = GetU32(b + at);
    if (at + 8 + l1 > length) return false;
  }
  error.clear();
  return true;
}

// [SECTION] Bounded file access for the library ----------------------------------------------

struct Resources {
  // Points at the caller's reader, which must outlive the load. ReadCallback and ImageCallback
  // both receive this struct as their user pointer and draw on the same budget.
  const SiblingReader* siblings = nullptr;
  std::size_t budget = kMaxCarResourceBytes;  // bytes still to be had from files and images
};

// A URI the library may follow: a plain file name beside the car file (after the library's
// "./" prefix), never a path with a folder, an absolute path, "." or "..".
bool PlainName(std::string path, std::string& name) {
  // Only one prefix is removed: "./body.png" becomes "body.png", while "./../body.png" still has a
  // slash and is refused below.
  if (path.rfind("./", 0) == 0) path = path.substr(2);
  if (path.empty() || path == "." || path == ".." || path.size() > 255) return false;
  // The colon rules out drive letters and schemes. The zero character is tested because a
  // std::string can hold one, while a file call taking a C string would stop there.
  for (char c : path)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  name = path;
  return true;
}

// Answers by the form of the name only and touches no disk; a file that is not there is reported
// by ReadCallback.
bool FileExistsCallback(const std::string& path, void*) {
  std::string name;
  return PlainName(path, name);
}

// Returns the path unchanged, so home folders and environment variables are not expanded.
std::string ExpandCallback(const std::string& path, void*) { return path; }

bool ReadCallback(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                  void* user) {
  auto* r = static_cast<Resources*>(user);
  std::string name;
  if (!PlainName(path, name) || !r->siblings || !*r->siblings) {
    if (err) *err = "only files beside the car file are read";
    return false;
  }
  // The size is compared again after the read, whatever the reader did with the limit it was
  // given; otherwise the subtraction below could wrap to a huge budget.
  if (!(*r->siblings)(name, r->budget, *out) || out->size() > r->budget) {
    if (err) *err = "missing or too large";
    // Leaves no partial data behind for the library to use.
    out->clear();
    return false;
  }
  r->budget -= out->size();
  return true;
}

// The library's set of callbacks includes one for writing; this one refuses, since an import has
// nothing to write.
bool WriteCallback(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err = "no writing while reading";
  return false;
}

// Images are kept as the bytes they came as; the one texture the car takes is decoded later.
// Images in buffer views are read from the checked view afterwards, not here (the library
// does not check the view against its buffer before it calls this).
bool ImageCallback(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                   const unsigned char* bytes, int size, void* user) {
  auto* r = static_cast<Resources*>(user);
  // Nothing is copied or charged here, since those bytes already lie in a loaded buffer;
  // ReadTexture fetches them through ViewBytes.
  if (image->bufferView >= 0) return true;
  if (size < 0 || static_cast<std::size_t>(size) > r->budget) {
    if (err) *err = "image too large";
    return false;
  }
  // Images embedded as data URIs do not pass through ReadCallback, so this is where they are
  // charged.
  r->budget -= static_cast<std::size_t>(size);
  image->image.assign(bytes, bytes + size);
  // The bytes are still undecoded, so there is no width or height to give yet.
  image->width = image->height = 0;
  return true;
}

// [SECTION] Accessors ------------------------------------------------------------------------

struct AccessorData {
  // Points into a buffer of the loaded model and owns nothing, so it is valid only while that
  // model lives. FloatAt and IndexAt do not check the element number; the caller must keep it
  // below `count`.
  const std::uint8_t* base = nullptr;
  std::size_t stride = 0, count = 0;
  int componentType = 0, components = 0;
  bool normalized = false;
};

// Gives 0 for a type the import does not take, which GetAccessor treats as a refusal.
int ComponentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// The bytes of buffer view `index`, checked against its buffer.
bool ViewBytes(const tinygltf::Model& g, int index, const std::uint8_t*& data, std::size_t& size) {
  // The sign is tested before the cast, since -1, the library's value for "none", would turn into
  // a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= g.bufferViews.size()) return false;
  const tinygltf::BufferView& v = g.bufferViews[index];
  if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= g.buffers.size()) return false;
  const std::vector<unsigned char>& buffer = g.buffers[v.buffer].data;
  // Compares with what is left after the offset instead of adding the two, as that sum could wrap.
  // In a buffer of 100 bytes a view at 40 may have 60 bytes but not 61.
  if (v.byteOffset > buffer.size() || v.byteLength > buffer.size() - v.byteOffset) return false;
  data = buffer.data() + v.byteOffset;
  size = v.byteLength;
  return true;
}

// Accessor `index` with `components` per element; false with `error` set when it does not
// lie inside its view, is sparse, or has another shape.
bool GetAccessor(const tinygltf::Model& g, int index, int components, AccessorData& out,
                 std::string& error) {
  error = "The car file holds an accessor that does not fit its data.";
  if (index < 0 || static_cast<std::size_t>(index) >= g.accessors.size()) return false;
  const tinygltf::Accessor& a = g.accessors[index];
  if (a.sparse.isSparse) {
    error = "The car file holds sparse accessors, which are not read.";
    return false;
  }
  const int typeComponents = a.type == TINYGLTF_TYPE_SCALAR ? 1
                             : a.type == TINYGLTF_TYPE_VEC2 ? 2
                             : a.type == TINYGLTF_TYPE_VEC3 ? 3
                             : a.type == TINYGLTF_TYPE_VEC4 ? 4
                                                            : 0;
  const int cs = ComponentSize(a.componentType);
  // Matrix types count as 0 components above and therefore match none of the callers, which ask
  // for 1, 2 or 3.
  if (typeComponents != components || cs == 0) return false;
  if (a.count > kMaxAccessorCount) {
    error = kCarTooManyTriangles;
    return false;
  }
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  // An accessor without a buffer view has index -1 and is refused here too.
  if (!ViewBytes(g, a.bufferView, data, size)) return false;
  const std::size_t element = static_cast<std::size_t>(cs) * components;
  // A stride of 0 means that the elements lie directly behind one another.
  const std::size_t stride =
      g.bufferViews[a.bufferView].byteStride ? g.bufferViews[a.bufferView].byteStride : element;
  // glTF allows strides up to 252 bytes. One smaller than the element would make neighbours
  // overlap.
  if (stride < element || stride > 252) return false;
  if (a.byteOffset > size) return false;
  // The last element needs only its own size, not a full stride. With size 100, offset 4, element
  // 12 and stride 16, (100 - 4 - 12) / 16 = 5 allows a count of 6, and the last element ends at
  // byte 96. The first test keeps the subtraction in the second from wrapping.
  if (a.count > 0 &&
      (size - a.byteOffset < element || (a.count - 1) > (size - a.byteOffset - element) / stride))
    return false;
  out.base = data + a.byteOffset;
  out.stride = stride;
  out.count = a.count;
  out.componentType = a.componentType;
  out.components = components;
  out.normalized = a.normalized;
  error.clear();
  return true;
}

// Integer types are scaled to the range 0 to 1, so 255 in a byte gives 1.0. ReadPrimitive lets
// only these three types through, and the integers only when they are marked as normalized.
float FloatAt(const AccessorData& a, std::size_t i, int c) {
  const std::uint8_t* p = a.base + i * a.stride;
  switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return GetF32(p + 4 * c);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return p[c] / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return GetU16(p + 2 * c) / 65535.0f;
    default:
      return 0.0f;
  }
}

// Widens each of the three index types to 32 bits. ReadPrimitive has refused other types before it
// calls this.
std::uint32_t IndexAt(const AccessorData& a, std::size_t i) {
  const std::uint8_t* p = a.base + i * a.stride;
  switch (a.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return p[0];
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return GetU16(p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      return GetU32(p);
    default:
      return std::numeric_limits<std::uint32_t>::max();
  }
}

// Takes a double so that a value can be tested before it is narrowed to float. The limit itself
// still passes; NaN and infinity do not.
bool Sane(double v) { return std::isfinite(v) && std::fabs(v) <= kLargestModelNumber; }

// [SECTION] Nodes and transforms -------------------------------------------------------------

using Matrix = std::array<double, 16>;  // column-major, as glTF writes it
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Returns a times b, so b acts on a point first; CollectNodes therefore passes the parent on the
// left. The element at (row, col) is stored at col * 4 + row.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = s;
    }
  return r;
}

bool LocalMatrix(const tinygltf::Node& n, Matrix& m, bool& plainTranslation) {
  // Goes by which members the node has, not by their values, so even an identity matrix makes it
  // not plain. ReadExactPart accepts only plain nodes.
  plainTranslation = n.matrix.empty() && n.rotation.empty() && n.scale.empty();
  if (!n.matrix.empty()) {
    if (n.matrix.size() != 16) return false;
    for (int i = 0; i < 16; ++i) {
      // Entries need only be finite here; ReadCarGltf tests the translation and the transformed
      // vertices against the size limit.
      if (!std::isfinite(n.matrix[i])) return false;
      m[i] = n.matrix[i];
    }
    return true;
  }
  // The defaults glTF gives for missing members: no shift, no rotation (quaternion order x, y, z,
  // w) and a scale of 1.
  double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
  if (!n.translation.empty()) {
    if (n.translation.size() != 3) return false;
    for (int i = 0; i < 3; ++i) t[i] = n.translation[i];
  }
  if (!n.rotation.empty()) {
    if (n.rotation.size() != 4) return false;
    for (int i = 0; i < 4; ++i) q[i] = n.rotation[i];
  }
  if (!n.scale.empty()) {
    if (n.scale.size() != 3) return false;
    for (int i = 0; i < 3; ++i) s[i] = n.scale[i];
  }
  for (double v : t)
    if (!Sane(v)) return false;
  for (double v : s)
    if (!Sane(v)) return false;
  // The components of a unit quaternion lie within 1; a limit of 2 leaves room for inexact files
  // and keeps the length below finite.
  for (double v : q)
    if (!std::isfinite(v) || std::fabs(v) > 2.0) return false;
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  // A quaternion of almost no length gives no direction and would lead to a division by nearly
  // zero.
  if (len < 1e-9) return false;
  const double x = q[0] / len, y = q[1] / len, z = q[2] / len, w = q[3] / len;
  // The rotation matrix column by column, r[0] to r[2] being where the x axis goes. A quarter turn
  // about z has z = w = 0.7071, which gives r[0] = 0 and r[1] = 1, so x turns into y.
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                       2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                       2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
  // Each column is multiplied by its own scale, so a point is scaled first, then rotated, then
  // moved. The translation lands in entries 12 to 14, where ReadCarGltf looks for it.
  m = {r[0] * s[0], r[1] * s[0], r[2] * s[0], 0, r[3] * s[1], r[4] * s[1], r[5] * s[1], 0,
       r[6] * s[2], r[7] * s[2], r[8] * s[2], 0, t[0],        t[1],        t[2],        1};
  return true;
}

struct SceneNode {
  int node = 0;
  Matrix world = kIdentity;
  bool plainTranslation = true;  // the node and its parents only translate
};

// The scene's nodes in depth-first order with their world matrices. A node reached twice
// (a cycle or a shared child) or nested deeper than kMaxNodeDepth refuses the file.
bool CollectNodes(const tinygltf::Model& g, std::vector<SceneNode>& out, std::string& error) {
  error = "The car file holds a node tree that is not a tree.";
  std::vector<int> roots;
  if (!g.scenes.empty()) {
    // A missing or invalid default scene falls back to the first one. ReadCarGltf chooses the
    // scene for the extras by the same rule; the two must agree, or extras and nodes would come
    // from different scenes.
    const int s = g.defaultScene >= 0 && static_cast<std::size_t>(g.defaultScene) < g.scenes.size()
                      ? g.defaultScene
                      : 0;
    roots = g.scenes[s].nodes;
  } else {
    // Without a scene, the roots are the nodes that no other node lists as a child. Child indices
    // out of range are ignored here and refused when the walk reaches them.
    std::vector<bool> child(g.nodes.size(), false);
    for (const tinygltf::Node& n : g.nodes)
      for (int c : n.children)
        if (c >= 0 && static_cast<std::size_t>(c) < g.nodes.size()) child[c] = true;
    for (std::size_t i = 0; i < g.nodes.size(); ++i)
      if (!child[i]) roots.push_back(static_cast<int>(i));
  }
  std::vector<bool> seen(g.nodes.size(), false);
  struct Item {
    int node, depth;
    Matrix parent;
    bool plain;
  };
  // An explicit stack takes the place of recursion. Roots and children are pushed in reverse so
  // that they are popped in file order, which decides the order of parts and dummies in the car.
  std::vector<Item> stack;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    stack.push_back({*it, 0, kIdentity, true});
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    // The range test must come first, as it guards the look-up in `seen`.
    if (item.node < 0 || static_cast<std::size_t>(item.node) >= g.nodes.size() || seen[item.node] ||
        item.depth > kMaxNodeDepth)
      return false;
    seen[item.node] = true;
    const tinygltf::Node& n = g.nodes[item.node];
    Matrix local;
    // True only if this node itself just translates; the parent's state is combined with it below.
    bool plain = true;
    if (!LocalMatrix(n, local, plain)) {
      error = "The car file holds a node transform that is not a number or too large for a car.";
      return false;
    }
    // A root keeps its own numbers, signed zeros included (a product would turn -0 into 0).
    SceneNode sn{item.node, item.parent == kIdentity ? local : Multiply(item.parent, local),
                 item.plain && plain};
    out.push_back(sn);
    for (auto c = n.children.rbegin(); c != n.children.rend(); ++c)
      stack.push_back({*c, item.depth + 1, sn.world, sn.plainTranslation});
  }
  error.clear();
  return true;
}

// [SECTION] Primitives -----------------------------------------------------------------------

// One triangle as read: corners in glTF order, in the node's own coordinates.
struct ReadTriangle {
  // Kept without the node's transform so that ReadExactPart can compare them bit by bit with what
  // the export would have written.
  std::array<Vector3, 3> position;
  std::array<float, 3> s{}, t{};
  std::array<std::uint32_t, 3> vertex{};  // indices into the primitive's POSITION accessor
  std::uint32_t flags = 0;                // from the material
  int positionAccessor = -1;
};

// One future part of the car, gathered before the model is allocated. Its triangles come from the
// primitives of its mesh in file order, and `node` leads back to the extras.
struct ReadPart {
  std::string name;  // UTF-8
  int node = -1;
  SceneNode where;
  std::vector<ReadTriangle> triangles;
};

// Turns a material back into the two flags that MaterialClass put into it. Only "BLEND" counts as
// semi-transparent, and a primitive without a valid material gets 0.
std::uint32_t MaterialFlags(const tinygltf::Model& g, int material) {
  if (material < 0 || static_cast<std::size_t>(material) >= g.materials.size()) return 0;
  const tinygltf::Material& m = g.materials[material];
  return (m.alphaMode == "BLEND" ? kTriangleSemiTransparent : 0) |
         (m.doubleSided ? kTriangleNoCull : 0);
}

// Appends the triangles of one primitive to `part`. A primitive that has no surface to offer is
// skipped with true; false refuses the whole file. `total` runs on over the parts of the car, so
// the triangle limit applies to their sum.
bool ReadPrimitive(const tinygltf::Model& g, const tinygltf::Primitive& prim, ReadPart& part,
                   std::uint64_t& total, std::string& error) {
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
      prim.mode != TINYGLTF_MODE_TRIANGLE_FAN)
    return true;  // points and lines carry no surface
  const auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) return true;
  AccessorData positions, texcoords, indices;
  if (!GetAccessor(g, pos->second, 3, positions, error)) return false;
  if (positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
    error = "The car file holds positions that are not floating-point numbers.";
    return false;
  }
  bool haveTexcoords = false;
  const auto tex = prim.attributes.find("TEXCOORD_0");
  if (tex != prim.attributes.end()) {
    if (!GetAccessor(g, tex->second, 2, texcoords, error)) return false;
    // Integers pass only when marked as normalized, because FloatAt divides them by their largest
    // value in any case.
    const bool ok = texcoords.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                    (texcoords.normalized &&
                     (texcoords.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                      texcoords.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT));
    // The same vertex index reads both accessors but is checked only against the positions, so the
    // counts must be equal.
    if (!ok || texcoords.count != positions.count) {
      error = "The car file holds texture coordinates that do not fit their positions.";
      return false;
    }
    haveTexcoords = true;
  }
  const bool indexed = prim.indices >= 0;
  if (indexed) {
    if (!GetAccessor(g, prim.indices, 1, indices, error)) return false;
    if (indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
      error = "The car file holds indices that are not unsigned integers.";
      return false;
    }
  }
  const std::size_t n = indexed ? indices.count : positions.count;
  // Seven corners make 2 triangles as a list, with one left over, but 5 as a strip or fan. The
  // test for 3 keeps n - 2 from wrapping.
  const std::size_t triangles = prim.mode == TINYGLTF_MODE_TRIANGLES ? n / 3 : (n >= 3 ? n - 2 : 0);
  total += triangles;
  // Tested before the reserve and the loop, so a small file that claims a huge count costs neither
  // memory nor time.
  if (total > kMaxImportedCarTriangles) {
    error = kCarTooManyTriangles;
    return false;
  }
  const std::uint32_t flags = MaterialFlags(g, prim.material);
  // Finds the vertex for corner k and reports whether it exists; this has to hold before FloatAt
  // may read that vertex.
  auto corner = [&](std::size_t k, std::uint32_t& v) {
    v = indexed ? IndexAt(indices, k) : static_cast<std::uint32_t>(k);
    return v < positions.count;
  };
  part.triangles.reserve(part.triangles.size() + triangles);
  for (std::size_t i = 0; i < triangles; ++i) {
    std::size_t k[3];
    if (prim.mode == TINYGLTF_MODE_TRIANGLES) {
      k[0] = 3 * i, k[1] = 3 * i + 1, k[2] = 3 * i + 2;
    } else if (prim.mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
      // In a strip each odd triangle runs the other way round, so its first two corners are
      // swapped to keep the winding. Triangle 1 uses the corners 2, 1, 3.
      k[0] = i % 2 ? i + 1 : i, k[1] = i % 2 ? i : i + 1, k[2] = i + 2;
    } else {
      // The triangles of a fan share corner 0.
      k[0] = 0, k[1] = i + 1, k[2] = i + 2;
    }
    ReadTriangle t;
    t.flags = flags;
    t.positionAccessor = pos->second;
    for (int j = 0; j < 3; ++j) {
      std::uint32_t v;
      if (!corner(k[j], v)) {
        error = "The car file holds a vertex index beyond its vertices.";
        return false;
      }
      t.vertex[j] = v;
      t.position[j] = {FloatAt(positions, v, 0), FloatAt(positions, v, 1),
                       FloatAt(positions, v, 2)};
      if (!Sane(t.position[j].x) || !Sane(t.position[j].y) || !Sane(t.position[j].z)) {
        error = "The car file holds a position that is not a number or too large for a car.";
        return false;
      }
      // Without texture coordinates, s and t stay at 0.
      if (haveTexcoords) {
        t.s[j] = FloatAt(texcoords, v, 0);
        t.t[j] = FloatAt(texcoords, v, 1);
        // Tests the converted value, since that is the one stored in the model.
        if (!Sane(FromGltfTexcoord(t.s[j])) || !Sane(FromGltfTexcoord(t.t[j]))) {
          error = "The car file holds a texture coordinate that is not a number or too large.";
          return false;
        }
      }
    }
    part.triangles.push_back(t);
  }
  return true;
}

// [SECTION] Our own extras -------------------------------------------------------------------

const tinygltf::Value* OurExtras(const tinygltf::Value& extras) {
  // The pointer returned leads into `extras` and is valid only as long as that value lives. Null
  // stands for extras without our key or with something other than an object under it.
  if (!extras.IsObject() || !extras.Has(kExtrasKey)) return nullptr;
  const tinygltf::Value& v = extras.Get(kExtrasKey);
  return v.IsObject() ? &v : nullptr;
}

// Accepts whole numbers from `lo` to `hi`, both included, so a caller whose bounds fit an integer
// type can cast the result without loss. `out` may be overwritten even when the answer is false.
bool NumberIn(const tinygltf::Value& o, const char* key, double lo, double hi, double& out) {
  if (!o.Has(key)) return false;
  const tinygltf::Value& v = o.Get(key);
  if (!v.IsNumber()) return false;
  out = v.GetNumberAsDouble();
  return std::isfinite(out) && out >= lo && out <= hi && out == std::floor(out);
}

// Unlike NumberIn this takes fractions. The limit is twice kLargestModelNumber, and `out` stays
// untouched on failure.
bool FloatOf(const tinygltf::Value& v, float& out) {
  if (!v.IsNumber()) return false;
  const double d = v.GetNumberAsDouble();
  if (!std::isfinite(d) || std::fabs(d) > 2.0 * kLargestModelNumber) return false;
  out = static_cast<float>(d);
  return true;
}

// The long base64 texts of the extras, taken out of the JSON before the library reads it:
// the library lexes, copies and keeps every character of a string one by one, and these
// texts are most of the file. Each one's place in the text is given to the library as
// "\u0001" and the text's number (a string of character 1 and digits); BlobOf decodes the
// text from where it stands. Used only when the file's JSON holds no "\u0001" of its own,
// so every such string is one of ours.
struct TakenTexts {
  const char* json = nullptr;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // offset and length in `json`
};

// The members of our extras that hold base64.
bool IsBlobKey(std::string_view key) {
  for (const char* k : {"vertices", "normals", "damagedVertices", "damagedNormals", "animation",
                        "corners", "texcoords", "flags", "smoothing", "header", "marker"})
    if (key == k) return true;
  return false;
}

// The JSON text with the string values of our base64 members of at least kShortestTaken
// printable characters replaced by stand-ins, their places in `taken`. False (nothing taken) when the
// text already holds "\u0001" or is not shaped as expected.
constexpr std::size_t kShortestTaken = 64;
bool TakeTexts(const char* json, std::size_t n, std::string& out, TakenTexts& taken) {
  const std::string_view text(json, n);
  if (text.find("\\u0001") != std::string_view::npos) return false;
  taken.json = json;
  taken.ranges.clear();
  out.clear();
  out.reserve(n / 8 + 1024);
  std::string_view lastString;  // the string just closed, when nothing but space followed yet
  bool afterKeyOf = false;      // a colon followed a string that is one of our keys
  std::size_t copied = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = json[i];
    if (c == '"') {
      // The closing quote: the next one not escaped (behind an even run of backslashes).
      std::size_t j = i + 1;
      for (;;) {
        const void* q = j < n ? std::memchr(json + j, '"', n - j) : nullptr;
        if (!q) return false;
        j = static_cast<std::size_t>(static_cast<const char*>(q) - json);
        std::size_t b = j;
        while (b > i + 1 && json[b - 1] == '\\') --b;
        if ((j - b) % 2 == 0) break;
        ++j;
      }
      const std::size_t length = j - i - 1;
      if (afterKeyOf && length >= kShortestTaken) {
        // Printable ASCII without escapes: the library would read the text as it stands (and
        // decoding it later refuses anything but base64, as it would have).
        unsigned bad = 0;
        const auto* t = reinterpret_cast<const std::uint8_t*>(json) + i + 1;
        for (std::size_t k = 0; k < length; ++k)
          bad |= static_cast<unsigned>(t[k] < 0x20) | static_cast<unsigned>(t[k] >= 0x80) |
                 static_cast<unsigned>(t[k] == '\\');
        if (bad == 0) {
          out.append(json + copied, i + 1 - copied);
          out += "\\u0001";
          out += std::to_string(taken.ranges.size());
          taken.ranges.emplace_back(i + 1, length);
          copied = j;
        }
      }
      lastString = std::string_view(json + i + 1, length);
      afterKeyOf = false;
      i = j;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    afterKeyOf = c == ':' && lastString.data() != nullptr && IsBlobKey(lastString);
    lastString = std::string_view();
  }
  out.append(json + copied, n - copied);
  return true;
}

// The bytes of base64 member `key`, exactly `size` of them; a missing member gives false
// unless `optional` (then `bytes` is empty).
bool BlobOf(const tinygltf::Value& o, const char* key, std::size_t size, bool optional,
            const TakenTexts& taken, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (!o.Has(key)) return optional;
  const tinygltf::Value& v = o.Get(key);
  if (!v.IsString()) return false;
  const std::string& s = v.Get<std::string>();
  std::string_view text = s;
  if (!s.empty() && s[0] == '\x01' && taken.json) {
    std::size_t index = 0;
    if (s.size() < 2 || s.size() > 10) return false;
    for (std::size_t k = 1; k < s.size(); ++k) {
      if (s[k] < '0' || s[k] > '9') return false;
      index = 10 * index + static_cast<std::size_t>(s[k] - '0');
    }
    if (index >= taken.ranges.size()) return false;
    text = std::string_view(taken.json + taken.ranges[index].first, taken.ranges[index].second);
  }
  return DecodeBase64(text, size, bytes) && bytes.size() == size;
}

// A part restored from our extras, all arrays in memory form.
struct ExactPart {
  // ReadExactPart may stop half way and leave this partly filled, so an ExactPart counts only when
  // that call returned true.
  std::uint32_t partFlags = 0;
  std::vector<SmoothingGroupRow> groups;
  int vertexCount = 0;
  std::vector<Vector3> vertices, normals, damaged, damagedNormals;
  std::vector<std::int32_t> animation;
  std::vector<Triangle> triangles;  // VertexBase 0, FaceNormal unset
};

// The target must already have room for the bytes. Callers size it from the same count that BlobOf
// has enforced. The empty case is left out because memcpy must not be given a null pointer, even
// for zero bytes.
void CopyOut(const std::vector<std::uint8_t>& bytes, void* out) {
  if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
}

// Reads the part extras of a node and checks them against the mesh as read: the same
// triangles at the places our export puts them, the same positions, texture coordinates and
// material flags. False when anything differs (the mesh was changed elsewhere) or the extras
// are malformed; the part is then rebuilt from the mesh.
bool ReadExactPart(const tinygltf::Value& extras, const ReadPart& read, const TakenTexts& taken,
                   ExactPart& part) {
  const tinygltf::Value* o = OurExtras(extras);
  if (!o || !o->Has(kExtrasKind) || !o->Get(kExtrasKind).IsString() ||
      o->Get(kExtrasKind).Get<std::string>() != kKindPart || !read.where.plainTranslation)
    return false;
  const std::size_t nt = read.triangles.size();
  double value = 0;
  if (!NumberIn(*o, "vertexCount", 0, 3.0 * static_cast<double>(nt), value)) return false;
  const int nv = static_cast<int>(value);
  part.vertexCount = nv;
  if (!NumberIn(*o, "partFlags", 0, 4294967295.0, value)) return false;
  part.partFlags = static_cast<std::uint32_t>(value);
  if (!o->Has("groups") || !o->Get("groups").IsArray()) return false;
  const tinygltf::Value& groups = o->Get("groups");
  if (groups.ArrayLen() < 1 || groups.ArrayLen() > kMaxSmoothingGroups) return false;
  for (std::size_t g = 0; g < groups.ArrayLen(); ++g) {
    const tinygltf::Value& row = groups.Get(static_cast<int>(g));
    if (!row.IsArray() || row.ArrayLen() != 2) return false;
    double id = 0, angle = 0;
    tinygltf::Value::Object pair{{"id", row.Get(0)}, {"angle", row.Get(1)}};
    const tinygltf::Value pv(pair);
    if (!NumberIn(pv, "id", 0, 65535, id) || !NumberIn(pv, "angle", 0, 65535, angle)) return false;
    part.groups.push_back({static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(angle)});
  }
  std::vector<std::uint8_t> b;
  const std::size_t v12 = 12 * static_cast<std::size_t>(nv);
  part.vertices.resize(nv);
  part.normals.resize(nv);
  part.damaged.resize(nv);
  part.damagedNormals.resize(nv);
  part.animation.assign(nv, 0);
  if (!BlobOf(*o, "vertices", v12, false, taken, b)) return false;
  CopyOut(b, part.vertices.data());
  if (!BlobOf(*o, "normals", v12, false, taken, b)) return false;
  CopyOut(b, part.normals.data());
  if (!BlobOf(*o, "damagedVertices", v12, true, taken, b)) return false;
  if (b.empty())
    part.damaged = part.vertices;
  else
    CopyOut(b, part.damaged.data());
  if (!BlobOf(*o, "damagedNormals", v12, true, taken, b)) return false;
  if (b.empty())
    part.damagedNormals = part.normals;
  else
    CopyOut(b, part.damagedNormals.data());
  if (!BlobOf(*o, "animation", 4 * static_cast<std::size_t>(nv), true, taken, b)) return false;
  CopyOut(b, part.animation.data());
  for (int k = 0; k < nv; ++k) {
    for (const Vector3* v :
         {&part.vertices[k], &part.normals[k], &part.damaged[k], &part.damagedNormals[k]})
      if (!Sane(v->x) || !Sane(v->y) || !Sane(v->z)) return false;
  }

  std::vector<std::uint8_t> corners, texcoords, flags, smoothing;
  if (!BlobOf(*o, "corners", 12 * nt, false, taken, corners) ||
      !BlobOf(*o, "texcoords", 24 * nt, false, taken, texcoords) ||
      !BlobOf(*o, "flags", 4 * nt, true, taken, flags) ||
      !BlobOf(*o, "smoothing", 2 * nt, true, taken, smoothing))
    return false;
  part.triangles.assign(nt, Triangle{});
  for (std::size_t i = 0; i < nt; ++i) {
    Triangle& t = part.triangles[i];
    for (int c = 0; c < 3; ++c) {
      t.Corners[c] = GetI32(&corners[12 * i + 4 * c]);
      if (t.Corners[c] < 0 || t.Corners[c] >= nv) return false;
      t.U[c] = GetF32(&texcoords[24 * i + 4 * c]);
      t.V[c] = GetF32(&texcoords[24 * i + 12 + 4 * c]);
      if (!Sane(t.U[c]) || !Sane(t.V[c])) return false;
    }
    if (!flags.empty()) t.Flags = GetU32(&flags[4 * i]);
    if (!smoothing.empty()) t.SmoothingWord = GetU16(&smoothing[2 * i]);
  }
  // The mesh must be the one our export made of these arrays: the triangles of each material
  // class in their order, the classes one after the other, with the same positions and
  // texture coordinates (which glTF vertices the corners share does not matter).
  if (read.triangles.size() != nt) return false;
  std::size_t k = 0;
  for (std::uint32_t cls : {0u, kTriangleSemiTransparent, kTriangleNoCull,
                            kTriangleSemiTransparent | kTriangleNoCull}) {
    for (std::size_t i = 0; i < nt; ++i) {
      const Triangle& t = part.triangles[i];
      if ((t.Flags & (kTriangleSemiTransparent | kTriangleNoCull)) != cls) continue;
      const ReadTriangle& r = read.triangles[k++];
      if (r.flags != cls) return false;
      for (int j = 0; j < 3; ++j) {
        const int c = kGltfCornerOfMemoryCorner[j];
        const Vector3 expected = ToGltf(part.vertices[t.Corners[c]]);
        if (std::memcmp(&expected, &r.position[j], sizeof expected) != 0) return false;
        const float s = ToGltfTexcoord(t.U[c]), tt = ToGltfTexcoord(t.V[c]);
        if (s != r.s[j] || tt != r.t[j]) return false;
      }
    }
  }
  return true;
}

// Scene extras applied onto `header` (which starts as the default) and the file layout the
// car came from. False (both as they were) when they are missing or malformed.
bool ReadSceneExtras(const tinygltf::Value& extras, const TakenTexts& taken, FceHeader& header,
                     FceFormat& format) {
  const tinygltf::Value* o = OurExtras(extras);
  if (!o) return false;
  if (!o->Has("format") || !o->Get("format").IsString()) return false;
  const std::string layout = o->Get("format").Get<std::string>();
  if (layout != "FCE4" && layout != "FCE3") return false;
  FceHeader h;
  std::vector<std::uint8_t> b;
  if (!BlobOf(*o, "header", kFceHeaderSize, false, taken, b)) return false;
  ReadFceHeader(b.data(), h);
  double v = 0;
  if (!NumberIn(*o, "version", 0, 4294967295.0, v)) return false;
  h.Version = static_cast<std::uint32_t>(v);
  if (!NumberIn(*o, "word10", 0, 4294967295.0, v)) return false;
  h.Word10 = static_cast<std::uint32_t>(v);
  if (!BlobOf(*o, "marker", 4, false, taken, b)) return false;
  std::memcpy(h.Marker.data(), b.data(), 4);
  if (!NumberIn(*o, "colorCount", 0, kMaxColors, v)) return false;
  h.ColorCount = static_cast<std::uint32_t>(v);
  if (!o->Has("halfSize") || !o->Get("halfSize").IsArray() || o->Get("halfSize").ArrayLen() != 3)
    return false;
  const tinygltf::Value& hs = o->Get("halfSize");
  if (!FloatOf(hs.Get(0), h.HalfSize.x) || !FloatOf(hs.Get(1), h.HalfSize.y) ||
      !FloatOf(hs.Get(2), h.HalfSize.z))
    return false;
  if (!o->Has("colors") || !o->Get("colors").IsObject()) return false;
  const tinygltf::Value& colors = o->Get("colors");
  for (int t = 0; t < 4; ++t) {
    if (!colors.Has(kColorTableNames[t])) return false;
    const tinygltf::Value& table = colors.Get(kColorTableNames[t]);
    if (!table.IsArray() || table.ArrayLen() != kMaxColors) return false;
    for (int i = 0; i < kMaxColors; ++i) {
      const tinygltf::Value& c = table.Get(i);
      if (!c.IsArray() || c.ArrayLen() != 4) return false;
      std::uint8_t bytes[4];
      for (int k = 0; k < 4; ++k) {
        const tinygltf::Value& e = c.Get(k);
        const double d = e.IsNumber() ? e.GetNumberAsDouble() : -1.0;
        if (!(d >= 0 && d <= 255) || d != std::floor(d)) return false;
        bytes[k] = static_cast<std::uint8_t>(d);
      }
      h.ColorTable(t)[i] = {bytes[0], bytes[1], bytes[2], bytes[3]};
    }
  }
  header = h;
  format = layout == "FCE3" ? FceFormat::Fce3 : FceFormat::Fce4;
  return true;
}

// [SECTION] Texture --------------------------------------------------------------------------

// The first material's base colour texture into the model's two copies; a note when the
// file names one that cannot be taken (missing, not a PNG). A PNG that claims more texels
// than kMaxTextureSide squared refuses the whole file (false, `error` set).
bool ReadTexture(const tinygltf::Model& g, CarModel& model, ImportedCarInfo& info,
                 std::string& error) {
  if (g.materials.empty()) return true;
  const int ti = g.materials[0].pbrMetallicRoughness.baseColorTexture.index;
  if (ti < 0) return true;
  info.textureNote = "The texture named by the car file could not be found.";
  if (static_cast<std::size_t>(ti) >= g.textures.size()) return true;
  const int si = g.textures[ti].source;
  if (si < 0 || static_cast<std::size_t>(si) >= g.images.size()) return true;
  const tinygltf::Image& image = g.images[si];
  const std::uint8_t* data = image.image.data();
  std::size_t size = image.image.size();
  if (image.bufferView >= 0 && !ViewBytes(g, image.bufferView, data, size)) return true;
  if (size == 0) return true;
  RgbaImage decoded, resized;
  bool tooLarge = false;
  if (!DecodePngRgba(data, size, kMaxTextureSide, decoded, info.textureNote, &tooLarge)) {
    if (tooLarge) error = info.textureNote;
    return !tooLarge;
  }
  // A texture of 256 or 512 texels square keeps its size; any other goes to the nearer of the
  // two (by its larger side), as the game takes no other.
  const int larger = std::max(decoded.width, decoded.height);
  const int side = larger <= 384 ? 256 : kTextureSize;
  if (decoded.width == side && decoded.height == side) {
    resized = std::move(decoded);
  } else if (!ResizeRgba(decoded, side, side, resized)) {
    info.textureNote = "The texture could not be resized.";
    return true;
  }
  const std::size_t texels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
  std::vector<std::uint32_t> texelsRead(texels);
  for (std::size_t i = 0; i < texels; ++i) {
    const std::uint8_t* p = &resized.pixels[4 * i];
    texelsRead[i] = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
               static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  }
  model.TexturePixels.assign(2 * kTexelsPerCopy, 0);
  if (side == kTextureSize)
    std::copy(texelsRead.begin(), texelsRead.end(), model.TexturePixels.begin());
  else
    EnlargeTexture(texelsRead, model.TexturePixels.data());
  model.TextureSide = side;
  std::copy(model.TexturePixels.begin(), model.TexturePixels.begin() + kTexelsPerCopy,
            model.TexturePixels.begin() + kTexelsPerCopy);
  model.TextureLoaded = true;
  info.texture = true;
  info.textureNote.clear();
  return true;
}

// [SECTION] Building the model ---------------------------------------------------------------

// A name from UTF-8 into a 64-byte field: back to Windows-1252 (characters it lacks become
// '?'), cut to 63 bytes.
void SetName(std::array<char, kNameLength>& field, const std::string& utf8) {
  std::string out;
  // Stops at 63 characters so that one byte is left for the terminator. Each pass adds one byte to
  // the name, however many UTF-8 bytes it used up.
  for (std::size_t i = 0; i < utf8.size() && out.size() < kNameLength - 1;) {
    const std::uint8_t c = static_cast<std::uint8_t>(utf8[i]);
    std::uint32_t cp = 0;
    // The sequence length comes from the top bits of the lead byte: 0xE2 >> 4 is 14, so three
    // bytes. A stray continuation byte matches nothing and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A bad lead byte or a sequence cut off by the end turns into one '?', and reading goes on
    // with the next byte.
    if (len == 0 || i + len > utf8.size()) {
      out += '?';
      ++i;
      continue;
    }
    // The mask keeps the data bits of the lead byte: 0x1F for two bytes, 0x0F for three and 0x07
    // for four.
    cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<std::uint8_t>(utf8[i + k]) & 0x3F);
    i += len;
    char byte = '?';
    // In these ranges Windows-1252 and Unicode have the same numbers.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      byte = static_cast<char>(cp);
    } else {
      // The bytes 0x80 to 0x9F are looked up by converting each one forwards and comparing, so
      // both directions follow one table. The euro sign U+20AC is found at byte 0x80.
      for (int b = 0x80; b < 0xA0; ++b) {
        const std::string u = Windows1252ToUtf8(std::string(1, static_cast<char>(b)));
        std::uint32_t ucp = 0;
        if (u.size() == 3)
          ucp = (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
        else if (u.size() == 2)
          ucp = (u[0] & 0x1F) << 6 | (u[1] & 0x3F);
        if (ucp == cp && cp != 0xFFFD) byte = static_cast<char>(b);
      }
    }
    // A zero byte inside the name would end it early when it is read back.
    if (byte == '\0') byte = '?';
    out += byte;
  }
  field.fill('\0');
  std::memcpy(field.data(), out.data(), out.size());
}

// Keeps the bytes of `field` (the exported header's, with whatever follows the terminator)
// when they name the same text; otherwise writes `utf8` afresh.
void KeepOrSetName(std::array<char, kNameLength>& field, const std::string& utf8) {
  // `field` must already hold the restored header's name for this index. If parts were added,
  // removed or reordered, the old bytes name something else, and the comparison makes sure they
  // are replaced.
  if (Windows1252ToUtf8(NameText(field)) == utf8) return;
  SetName(field, utf8);
}

std::uint32_t DefaultPartFlags(const std::string& name) { return InitialPartFlags(name); }

// Handed to AllocateModelStorage so that its messages end up in the import's error text. Only the
// last one is kept, and questions are answered with no or cancel.
class CollectingMessages final : public Messages {
 public:
  void Error(const std::string& text) override { last = text; }
  void Message(const std::string& text) override { last = text; }
  bool Question(const std::string&) override { return false; }
  Answer ThreeWay(const std::string&) override { return Answer::Cancel; }
  std::string last;
};

}  // namespace

std::string NotCarriedText(const ImportedCarInfo& info) {
  std::string out;
  if (!info.sceneExtras)
    out = "The car file carries none of the car's own data: no colours: the default preset; no "
          "texture page count, version or other header data: the defaults";
  if (info.rebuiltParts > 0) {
    out += out.empty() ? "" : "; ";
    out += std::to_string(info.rebuiltParts) + (info.rebuiltParts == 1 ? " part" : " parts") +
           " rebuilt from the mesh: no triangle flags but the materials' (0x004, 0x008), "
           "default smoothing groups, the damaged shape equal to the shape, no animation words";
  }
  if (!out.empty()) out += ". Update the original car with --onto to keep them.";
  return out;
}

// Two forms pass: a colon with at least one character after it, or a name of coded letters. In the
// second, the third character is free and characters five to seven must be digits where present.
// "HWYN01" passes, while "Body" fails on its second letter.
bool LooksLikeDummyName(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == ':') return name.size() > 1;
  // strchr also finds the terminator of the set, so a zero character has to be ruled out
  // separately.
  auto in = [](char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; };
  if (name.size() < 2 || !in(name[0], "HTBRPS") || !in(name[1], "WRBO")) return false;
  if (name.size() >= 4 && !in(name[3], "NOE")) return false;
  for (std::size_t k = 4; k < 7 && k < name.size(); ++k)
    if (name[k] < '0' || name[k] > '9') return false;
  return true;
}

bool ReadCarGltf(const std::uint8_t* bytes, std::size_t size, bool binary,
                 const SiblingReader& siblings, float tolerance, CarModel& model,
                 ImportedCarInfo& info, std::string& error) {
  ReleaseModelStorage(model, false);
  model = CarModel{};
  info = ImportedCarInfo{};
  if (size > kMaxCarFileSize) {
    error = kCarFileTooLarge;
    return false;
  }
  std::size_t jsonAt = 0, jsonSize = size;
  if (binary && !CheckGlb(bytes, size, jsonAt, jsonSize, error)) return false;
  const JsonShape shape = JsonShapeOf(bytes + jsonAt, jsonSize, kMaxJsonDepth);
  if (shape == JsonShape::TooDeep) {
    error = "The car file nests its data too deeply.";
    return false;
  }
  if (shape == JsonShape::TooManyValues) {
    error = kCarFileTooLarge;
    return false;
  }

  // The long base64 texts of our extras are left out of what the library reads (see
  // TakenTexts); a .glb is made again around the shorter JSON, with the same binary chunk.
  TakenTexts taken;
  std::string json;
  std::vector<std::uint8_t> glb;
  const std::uint8_t* parsed = bytes;
  std::size_t parsedSize = size;
  if (TakeTexts(reinterpret_cast<const char*>(bytes) + jsonAt, jsonSize, json, taken) &&
      !taken.ranges.empty()) {
    if (binary) {
      const std::size_t padding = (4 - json.size() % 4) % 4;
      const std::size_t rest = size - jsonAt - jsonSize;
      const std::size_t total = 20 + json.size() + padding + rest;
      auto put = [&glb](std::size_t v) {
        for (int k = 0; k < 4; ++k) glb.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
      };
      glb.reserve(total);
      glb.insert(glb.end(), bytes, bytes + 8);  // magic and version
      put(total);
      put(json.size() + padding);
      glb.insert(glb.end(), bytes + 16, bytes + 20);  // the chunk type
      glb.insert(glb.end(), reinterpret_cast<const std::uint8_t*>(json.data()),
                 reinterpret_cast<const std::uint8_t*>(json.data()) + json.size());
      glb.insert(glb.end(), padding, ' ');
      glb.insert(glb.end(), bytes + jsonAt + jsonSize, bytes + size);
      parsed = glb.data();
      parsedSize = glb.size();
    } else {
      parsed = reinterpret_cast<const std::uint8_t*>(json.data());
      parsedSize = json.size();
    }
  } else {
    taken = TakenTexts{};
  }

  Resources resources;
  resources.siblings = &siblings;
  tinygltf::TinyGLTF loader;
  loader.SetFsCallbacks(
      {FileExistsCallback, ExpandCallback, ReadCallback, WriteCallback, &resources});
  loader.SetImageLoader(ImageCallback, &resources);
  auto g = std::make_unique<tinygltf::Model>();
  std::string err, warn;
  bool ok = false;
  try {
    ok = binary ? loader.LoadBinaryFromMemory(g.get(), &err, &warn, parsed,
                                              static_cast<unsigned>(parsedSize), "")
                : loader.LoadASCIIFromString(g.get(), &err, &warn,
                                             reinterpret_cast<const char*>(parsed),
                                             static_cast<unsigned>(parsedSize), "");
  } catch (const std::bad_alloc&) {
    error = "Out of memory!";
    return false;
  } catch (const std::exception&) {
    ok = false;
    err = "the data could not be read";
  }
  if (!ok) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    error = "The car file is not a readable glTF 2.0 file" +
            (err.empty() ? std::string(".") : " (" + err.substr(0, 200) + ").");
    return false;
  }

  if (!g->asset.version.empty() && g->asset.version[0] == '1') {
    error = kGltf1NotRead;
    return false;
  }
  std::vector<SceneNode> nodes;
  if (!CollectNodes(*g, nodes, error)) return false;

  std::vector<ReadPart> parts;
  struct ReadDummy {
    std::string name;
    Vector3 position;
  };
  std::vector<ReadDummy> dummies;
  std::uint64_t total = 0;
  for (const SceneNode& sn : nodes) {
    const tinygltf::Node& n = g->nodes[sn.node];
    const Vector3 translation = {static_cast<float>(sn.world[12]), static_cast<float>(sn.world[13]),
                                 static_cast<float>(sn.world[14])};
    if (!Sane(translation.x) || !Sane(translation.y) || !Sane(translation.z)) {
      error = "The car file holds a node transform that is not a number or too large for a car.";
      return false;
    }
    const tinygltf::Value* ours = OurExtras(n.extras);
    const bool markedPart = n.mesh < 0 && ours && ours->Has(kExtrasKind) &&
                            ours->Get(kExtrasKind).IsString() &&
                            ours->Get(kExtrasKind).Get<std::string>() == kKindPart;
    if (n.mesh < 0 && !markedPart) {
      if (!LooksLikeDummyName(n.name)) continue;
      if (dummies.size() >= kMaxDummies) {
        error = kCarTooManyDummies;
        return false;
      }
      dummies.push_back({n.name, FromGltf(translation)});
      continue;
    }
    if (parts.size() >= kMaxParts) {
      error = kCarTooManyParts;
      return false;
    }
    ReadPart part;
    part.name = n.name;
    part.node = sn.node;
    part.where = sn;
    if (n.mesh >= 0) {
      if (static_cast<std::size_t>(n.mesh) >= g->meshes.size()) {
        error = "The car file names a mesh it does not hold.";
        return false;
      }
      for (const tinygltf::Primitive& prim : g->meshes[n.mesh].primitives)
        if (!ReadPrimitive(*g, prim, part, total, error)) return false;
    }
    parts.push_back(std::move(part));
  }
  if (parts.empty() || total == 0) {  // meshes of points or lines only make no car
    error = kCarNoParts;
    return false;
  }

  // Restore what can be restored exactly, then size the model.
  FceHeader header;
  header.Marker = kVrnlMarker;
  header.Word10 =
      1;  // a scene of another program makes a car of one texture page, as the game needs
  FceFormat format = FceFormat::Fce4;
  const bool sceneExtras =
      !g->scenes.empty() &&
      ReadSceneExtras(g->scenes[g->defaultScene >= 0 &&
                                        static_cast<std::size_t>(g->defaultScene) < g->scenes.size()
                                    ? g->defaultScene
                                    : 0]
                          .extras,
                      taken, header, format);
  info.sceneExtras = sceneExtras;
  std::vector<ExactPart> exact(parts.size());
  std::vector<bool> isExact(parts.size(), false);
  for (std::size_t p = 0; p < parts.size(); ++p)
    isExact[p] = sceneExtras && ReadExactPart(g->nodes[parts[p].node].extras, parts[p], taken, exact[p]);

  CollectingMessages messages;
  if (!AllocateModelStorage(model, messages, static_cast<std::uint32_t>(total))) {
    error = messages.last.empty() ? "Out of memory!" : messages.last;
    return false;
  }
  model.Header = header;
  model.SourceFormat = format;
  FceHeader& h = model.Header;
  h.PartCount = static_cast<std::uint32_t>(parts.size());
  std::int32_t first = 0, vertexTotal = 0;
  for (std::size_t pi = 0; pi < parts.size(); ++pi) {
    const int p = static_cast<int>(pi);
    const ReadPart& r = parts[pi];
    const int nt = static_cast<int>(r.triangles.size()), slot = 3 * first;
    const Vector3 gpos = {static_cast<float>(r.where.world[12]),
                          static_cast<float>(r.where.world[13]),
                          static_cast<float>(r.where.world[14])};
    h.PartPositions[p] = FromGltf(gpos);
    KeepOrSetName(h.PartNames[p], r.name);
    h.PartFirstTriangle[p] = first;
    h.PartFirstVertex[p] = slot;
    h.PartTriangleCount[p] = nt;
    Triangle* tris = model.Triangles.data() + first;
    if (isExact[pi]) {
      const ExactPart& e = exact[pi];
      h.PartVertexCount[p] = e.vertexCount;
      std::copy(e.vertices.begin(), e.vertices.end(), model.Vertices.begin() + slot);
      std::copy(e.normals.begin(), e.normals.end(), model.Normals.begin() + slot);
      std::copy(e.damaged.begin(), e.damaged.end(), model.DamagedVertices.begin() + slot);
      std::copy(e.damagedNormals.begin(), e.damagedNormals.end(),
                model.DamagedNormals.begin() + slot);
      std::copy(e.animation.begin(), e.animation.end(), model.VertexAnimFlags.begin() + slot);
      for (int i = 0; i < nt; ++i) {
        tris[i] = e.triangles[i];
        tris[i].VertexBase = static_cast<std::uint32_t>(slot);
      }
      model.PartFlags[p] = e.partFlags;
      model.GroupCount[p] = static_cast<std::uint16_t>(e.groups.size());
      for (std::size_t k = 0; k < e.groups.size(); ++k) model.SmoothingGroups[p][k] = e.groups[k];
      ComputeFaceNormals(model.Vertices.data() + slot, tris, nt);
      ++info.exactParts;
    } else {
      // Rotation and scale go into the vertices; a mirroring transform turns the winding.
      const Matrix& m = r.where.world;
      const double det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                         m[8] * (m[1] * m[6] - m[5] * m[2]);
      const bool mirrored = det < 0;
      for (int i = 0; i < nt; ++i) {
        const ReadTriangle& t = r.triangles[i];
        Triangle& out = tris[i];
        out.VertexBase = static_cast<std::uint32_t>(slot);
        out.Flags = t.flags;
        for (int j = 0; j < 3; ++j) {
          const int c = mirrored ? j : kGltfCornerOfMemoryCorner[j];
          const Vector3& q = t.position[j];
          const Vector3 world = {static_cast<float>(m[0] * q.x + m[4] * q.y + m[8] * q.z),
                                 static_cast<float>(m[1] * q.x + m[5] * q.y + m[9] * q.z),
                                 static_cast<float>(m[2] * q.x + m[6] * q.y + m[10] * q.z)};
          if (!Sane(world.x) || !Sane(world.y) || !Sane(world.z)) {
            ReleaseModelStorage(model, false);
            model = CarModel{};
            error = "The car file holds a position that is not a number or too large for a car.";
            return false;
          }
          const int v = 3 * i + c;
          model.Vertices[slot + v] = FromGltf(world);
          out.Corners[c] = v;
          out.U[c] = FromGltfTexcoord(t.s[j]);
          out.V[c] = FromGltfTexcoord(t.t[j]);
        }
      }
      h.PartVertexCount[p] = 3 * nt;
      std::copy(model.Vertices.begin() + slot, model.Vertices.begin() + slot + 3 * nt,
                model.DamagedVertices.begin() + slot);
      std::string name = NameText(h.PartNames[p]);
      model.PartFlags[p] = DefaultPartFlags(name);
      model.GroupCount[p] = 1;
      for (SmoothingGroupRow& row : model.SmoothingGroups[p]) row = {0, 60};
      ComputeFaceNormals(model.Vertices.data() + slot, tris, nt);
      Light light;
      if (nt > 0 && !InitializeNormals(model, light, p, tolerance)) {
        ReleaseModelStorage(model, false);
        model = CarModel{};
        error = "Out of memory!";
        return false;
      }
      std::copy(model.Normals.begin() + slot, model.Normals.begin() + slot + h.PartVertexCount[p],
                model.DamagedNormals.begin() + slot);
      ++info.rebuiltParts;
    }
    model.PartFlags[p] &= ~(kPartCurrent | kPartInCarCoordinates);
    model.PartRadius[p] = ComputePartRadius(model, p);
    first += nt;
    vertexTotal += h.PartVertexCount[p];
  }
  h.TriangleCount = static_cast<std::uint32_t>(first);
  h.VertexCount = static_cast<std::uint32_t>(vertexTotal);
  h.DummyCount = static_cast<std::uint32_t>(dummies.size());
  for (std::size_t d = 0; d < dummies.size(); ++d) {
    h.DummyPositions[d] = dummies[d].position;
    KeepOrSetName(h.DummyNames[d], dummies[d].name);
  }
  // A rebuilt car, or one without our extras, gets the half size of its own box (the one a
  // save writes), so the view frames it as it frames an opened car.
  if (!sceneExtras || info.rebuiltParts > 0) {
    Vector3 low{}, high{};
    bool any = false;
    for (int p = 0; p < model.PartCount(); ++p) {
      const Vector3 o = h.PartPositions[p];
      const int slot = model.FirstSlot(p);
      for (int k = 0; k < h.PartVertexCount[p]; ++k) {
        const Vector3& v = model.Vertices[slot + k];
        const Vector3 w = {v.x + o.x, v.y + o.y, v.z + o.z};
        if (!any) low = high = w;
        any = true;
        low = {std::min(low.x, w.x), std::min(low.y, w.y), std::min(low.z, w.z)};
        high = {std::max(high.x, w.x), std::max(high.y, w.y), std::max(high.z, w.z)};
      }
    }
    h.HalfSize = {(high.x - low.x) / 2.0f, (high.y - low.y) / 2.0f, (high.z - low.z) / 2.0f};
  }
  if (!ReadTexture(*g, model, info, error)) {
    ReleaseModelStorage(model, false);
    model = CarModel{};
    return false;
  }
  model.CurrentPart = 0;
  model.PartFlags[0] |= kPartCurrent;
  model.ModelLoaded = true;
  return true;
}

std::vector<std::uint8_t> TextureTga(const CarModel& model) {
  if (!model.TextureLoaded || model.TexturePixels.size() < 2 * kTexelsPerCopy) return {};
  if (model.TextureSide == 256) {
    std::vector<std::uint32_t> small;
    ShrinkTexture(model.TexturePixels.data() + kTexelsPerCopy, small);
    return EncodeTga32(small.data(), 256);
  }
  return EncodeTga32(model.TexturePixels.data() + kTexelsPerCopy, kTextureSize);
}

}  // namespace vornelle
