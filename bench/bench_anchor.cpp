// One car-like OBJ mesh and a TGA texture drawn as the view draws a car (TransformScene and
// RenderFrame, the clear included), with the camera the reference OpenGL measurements use, so
// that its frame times can be set beside theirs:
//
//   bench_anchor MESH.obj TEXTURE.tga WxH MODE FRAMES [THREADS]
//
// MODE is textured (view flags 0x04), gouraud (0x02) or textured_wire (0x05); other modes
// print nothing. THREADS defaults to VORNELLE_THREADS or the cores. After 20 frames of
// warm-up it times FRAMES frames and prints one line
//   RESULT median_ms=... mean_ms=... min_ms=... max_ms=... threads=... coverage=... ...
// where coverage is the share of the view's pixels the car covers. The camera: c the middle
// of the mesh's bounding box, r half its diagonal; the eye at c + 2.1 r normalize(0.35, 0.30,
// 0.89), looking at c - 0.12 r in y, 30 degrees of vertical field of view. The file's faces
// are "f v/vt/vn"; its coordinates count as a car file's (z mirrored into memory).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editing/view_control.h"
#include "model/texture.h"
#include "platform/headless.h"
#include "view3d/view.h"

namespace vornelle {
namespace {

struct Mesh {
  std::vector<Vector3> positions, normals;
  std::vector<std::pair<float, float>> uvs;
  struct Corner {
    int v, vt, vn;
  };
  std::vector<std::array<Corner, 3>> faces;
};

bool ReadObj(const std::string& path, Mesh& mesh) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2) continue;
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "v") {
      Vector3 p;
      s >> p.x >> p.y >> p.z;
      mesh.positions.push_back(p);
    } else if (tag == "vn") {
      Vector3 n;
      s >> n.x >> n.y >> n.z;
      mesh.normals.push_back(n);
    } else if (tag == "vt") {
      float u = 0, v = 0;
      s >> u >> v;
      mesh.uvs.emplace_back(u, v);
    } else if (tag == "f") {
      std::array<Mesh::Corner, 3> f{};
      for (int k = 0; k < 3; ++k) {
        std::string c;
        s >> c;
        if (std::sscanf(c.c_str(), "%d/%d/%d", &f[k].v, &f[k].vt, &f[k].vn) != 3) return false;
        --f[k].v, --f[k].vt, --f[k].vn;
        if (f[k].v < 0 || f[k].vt < 0 || f[k].vn < 0) return false;
      }
      mesh.faces.push_back(f);
    }
  }
  for (const auto& f : mesh.faces)
    for (const auto& c : f)
      if (c.v >= static_cast<int>(mesh.positions.size()) ||
          c.vt >= static_cast<int>(mesh.uvs.size()) ||
          c.vn >= static_cast<int>(mesh.normals.size()))
        return false;
  return !mesh.faces.empty();
}

// One part holding the mesh: a vertex slot per distinct position and normal pair.
bool BuildModel(const Mesh& mesh, CarModel& model, Messages& messages) {
  const std::uint32_t nt = static_cast<std::uint32_t>(mesh.faces.size());
  if (!AllocateModelStorage(model, messages, nt)) return false;
  std::map<std::pair<int, int>, int> slots;
  int used = 0;
  for (std::uint32_t t = 0; t < nt; ++t) {
    Triangle& tri = model.Triangles[t];
    for (int k = 0; k < 3; ++k) {
      const Mesh::Corner& c = mesh.faces[t][k];
      auto [it, fresh] = slots.emplace(std::make_pair(c.v, c.vn), used);
      if (fresh) {
        model.Vertices[used] = mesh.positions[c.v];
        model.DamagedVertices[used] = mesh.positions[c.v];
        const Vector3 n = mesh.normals[c.vn];
        model.Normals[used] = n;  // the face normals below point into the car, these out
        ++used;
      }
      tri.Corners[k] = it->second;
      tri.U[k] = mesh.uvs[c.vt].first;
      tri.V[k] = 1.0f - mesh.uvs[c.vt].second;  // the texture's rows run top to bottom
    }
  }
  FceHeader& h = model.Header;
  h.PartCount = 1;
  h.TriangleCount = nt;
  h.VertexCount = static_cast<std::uint32_t>(used);
  h.PartFirstTriangle[0] = 0;
  h.PartFirstVertex[0] = 0;
  h.PartTriangleCount[0] = static_cast<std::int32_t>(nt);
  h.PartVertexCount[0] = used;
  model.PartFlags[0] = kPartShown | kPartCurrent;
  model.GroupCount[0] = 1;
  MirrorZ(model);
  ComputeFaceNormals(model.Vertices.data(), model.Triangles.data(), static_cast<int>(nt));
  model.PartRadius[0] = ComputePartRadius(model, 0);
  model.ModelLoaded = true;
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

int Run(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: bench_anchor MESH.obj TEXTURE.tga WxH MODE FRAMES [THREADS]\n");
    return 2;
  }
  const std::string mode = argv[4];
  std::uint32_t flags = 0;
  if (mode == "textured")
    flags = kViewTextures;
  else if (mode == "gouraud")
    flags = kViewSolid;
  else if (mode == "textured_wire")
    flags = kViewTextures | kViewWireframe;
  else
    return 0;  // not a mode this program draws
  int width = 0, height = 0;
  if (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) return 2;
  const int frames = std::max(1, std::atoi(argv[5]));
  const int threads = argc > 6 ? std::atoi(argv[6]) : DefaultRenderThreads();

  Mesh mesh;
  if (!ReadObj(argv[1], mesh)) {
    std::fprintf(stderr, "bench_anchor: cannot read %s\n", argv[1]);
    return 1;
  }
  RecordingMessages messages;
  auto model = std::make_unique<CarModel>();
  if (!BuildModel(mesh, *model, messages)) return 1;
  {
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<std::uint8_t> tga((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    MemoryFile file(messages, std::move(tga));
    if (!ReadTexture(*model, messages, file)) {
      std::fprintf(stderr, "bench_anchor: cannot read %s\n", argv[2]);
      return 1;
    }
  }

  auto view = std::make_unique<View3D>();
  InitView3D(*view, width + kViewLeft, height + kViewTop);
  view->RenderThreads = std::clamp(threads, 1, kMaxRenderThreads);
  if (!CreateView3DBuffers(*view, messages)) return 1;
  SetViewSize(view->Buffers, width + kViewLeft, height + kViewTop);
  PrepareSprites(view->Buffers);
  Light light;
  ResetLight(*view, light);
  view->ViewFlags = flags;

  // The camera, in file coordinates first (the mesh's own), then mirrored into memory.
  Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (const Vector3& p : mesh.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const double cx = (lo.x + hi.x) / 2.0, cy = (lo.y + hi.y) / 2.0, cz = (lo.z + hi.z) / 2.0;
  const double r =
      0.5 * std::sqrt(double(hi.x - lo.x) * (hi.x - lo.x) + double(hi.y - lo.y) * (hi.y - lo.y) +
                      double(hi.z - lo.z) * (hi.z - lo.z));
  const double dl = std::sqrt(0.35 * 0.35 + 0.30 * 0.30 + 0.89 * 0.89);
  const double ex = cx + 2.1 * r * 0.35 / dl, ey = cy + 2.1 * r * 0.30 / dl,
               ez = cz + 2.1 * r * 0.89 / dl;
  const double tx = cx, ty = cy - 0.12 * r, tz = cz;
  // The view turns about the origin: the car is moved so that the target lies there.
  model->Header.PartPositions[0] = {static_cast<float>(-tx), static_cast<float>(-ty),
                                    static_cast<float>(tz)};  // z mirrored
  const double dx = ex - tx, dy = ey - ty, dz = -(ez - tz);
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Direction = (ce sa L, -se L, ce ca L) with angles in quarter degrees.
  const double elevation = std::asin(-dy / length), azimuth = std::atan2(dx, dz);
  auto quarters = [](double a) {
    return WrapAngle(static_cast<int>(std::lround(a * 720.0 / 3.141592653589793)));
  };
  Camera& cam = view->Cam;
  cam.Elevation = quarters(elevation);
  cam.Azimuth = quarters(azimuth);
  cam.Distance = static_cast<float>(length);
  cam.PanX = cam.PanY = 0.0f;
  cam.FieldOfView = 30;
  cam.FocalFactor = ComputeFocalFactor(*view, cam.FieldOfView);
  cam.Direction = DirectionFromAngles(view->Sine, cam.Elevation, cam.Azimuth, cam.Distance);

  std::vector<double> times, transforms;
  for (int f = -20; f < frames; ++f) {
    const auto start = std::chrono::steady_clock::now();
    light.IntensitiesValid = false;  // the lighting is part of every frame, as in OpenGL
    TransformScene(*view, *model, light);
    const auto middle = std::chrono::steady_clock::now();
    RenderFrame(*view, *model);
    const auto end = std::chrono::steady_clock::now();
    if (f >= 0) {
      times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      transforms.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
    }
  }
  const ViewBuffers& b = view->Buffers;
  long long covered = 0;
  for (int y = 0; y < b.Rect.Height; ++y)
    for (int x = 0; x < b.Rect.Width; ++x)
      covered += b.Depth.Depths[b.RowOffsets[y] + x] != kFarDepth;
  double sum = 0;
  for (double t : times) sum += t;
  std::printf(
      "RESULT median_ms=%.3f mean_ms=%.3f min_ms=%.3f max_ms=%.3f threads=%d coverage=%.3f "
      "triangles=%u listed=%u transform_median_ms=%.3f\n",
      Median(times), sum / static_cast<double>(times.size()),
      *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
      view->RenderThreads,
      static_cast<double>(covered) / (static_cast<double>(b.Rect.Width) * b.Rect.Height),
      model->Header.TriangleCount, model->DrawListCount, Median(transforms));
  if (const char* ppm = std::getenv("VORNELLE_ANCHOR_PPM")) {
    std::FILE* out = std::fopen(ppm, "wb");
    if (out) {
      std::fprintf(out, "P6\n%d %d\n255\n", b.Rect.Width, b.Rect.Height);
      for (int y = 0; y < b.Rect.Height; ++y)
        for (int x = 0; x < b.Rect.Width; ++x) {
          const std::uint32_t p = b.Frame.Pixels[b.RowOffsets[y] + x];
          const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                        static_cast<unsigned char>(p >> 8),
                                        static_cast<unsigned char>(p)};
          std::fwrite(rgb, 1, 3, out);
        }
      std::fclose(out);
    }
  }
  return 0;
}

}  // namespace
}  // namespace vornelle

int main(int argc, char** argv) { return vornelle::Run(argc, argv); }
