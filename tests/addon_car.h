// A car shaped like the add-on cars modders trade, written byte by byte here the way another
// tool lays out an FCE4 file (none of our writer's code, no smoothing data of ours): five
// parts, 159 vertices, 236 triangles, authored smooth normals on a welded body, flag words with
// bits the editor does not name, and two-sided triangles that face both ways.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vornelle::test {

struct AddOnVertex {
  float x, y, z;     // part coordinates, file orientation
  float nx, ny, nz;  // authored unit normal
};

struct AddOnTriangle {
  std::array<int, 3> corners;  // relative to the part's first vertex, file order
  std::uint32_t flags;
  std::array<float, 3> u, v;  // FCE4 meaning of V
};

struct AddOnPart {
  std::string name;
  std::array<float, 3> position;
  std::vector<AddOnVertex> vertices;
  std::vector<AddOnTriangle> triangles;
};

// The parts, named for the five places a car of both games has (so that it converts to FCE3):
// a welded roof of 11 x 12 vertices (220 triangles) with a sharp ridge as the body; three loose
// two-sided triangles, one facing the other way; and three wheel fans (the last with a loose
// triangle beside it). The three body triangles 5, 50 and 100 carry bit 0x200, so that a click on
// that flag selects exactly them; 50 also has bits 0x80000800 that no panel names.
inline std::vector<AddOnPart> AddOnParts() {
  std::vector<AddOnPart> parts;
  auto orient = [](AddOnPart& part) {
    // Each authored normal points against the face normals around it, as the game has it.
    std::vector<std::array<double, 3>> sum(part.vertices.size(), {0, 0, 0});
    for (const AddOnTriangle& t : part.triangles) {
      const AddOnVertex &a = part.vertices[t.corners[0]], &b = part.vertices[t.corners[1]],
                        &c = part.vertices[t.corners[2]];
      const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
      const double e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
      const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
      for (int k : t.corners)
        for (int i = 0; i < 3; ++i) sum[k][i] += n[i];
    }
    for (std::size_t k = 0; k < part.vertices.size(); ++k) {
      AddOnVertex& v = part.vertices[k];
      if (v.nx * sum[k][0] + v.ny * sum[k][1] + v.nz * sum[k][2] > 0)
        v.nx = -v.nx, v.ny = -v.ny, v.nz = -v.nz;
    }
  };

  AddOnPart body{":HB", {0.0f, 0.1f, 0.0f}, {}, {}};
  // A roof: a ridge along z at x = 0 whose two sides meet at some 70 degrees in the middle,
  // flattening towards the ends, with normals smoothed across the ridge as modelling programs
  // give them.
  const int columns = 11, rows = 12;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const float x = -2.0f + 4.0f * static_cast<float>(c) / (columns - 1);
      const float z = -1.0f + 2.0f * static_cast<float>(r) / (rows - 1);
      const float ax = std::fabs(x) / 2.2f, az = z / 1.3f;
      const float y = 0.2f + 1.54f * (1 - ax) * (1 - az * az);
      // The surface's own normal: (-dy/dx, 1, -dy/dz), normalised; across the ridge the mean
      // of the two sides' (dy/dx taken as 0).
      const float sx = x > 0 ? 1.0f : x < 0 ? -1.0f : 0.0f;
      const float dx = -1.54f * sx / 2.2f * (1 - az * az);
      const float dz = 1.54f * (1 - ax) * (-2 * az / 1.3f);
      const float length = std::sqrt(dx * dx + 1 + dz * dz);
      body.vertices.push_back({x, y, z, -dx / length, 1 / length, -dz / length});
    }
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < columns; ++c) {
      const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
      auto uv = [&](int k) {
        const AddOnVertex& v = body.vertices[k];
        return std::array<float, 2>{(v.x + 2.0f) / 4.0f, 0.04f + 0.9f * (v.z + 1.0f) / 2.0f};
      };
      for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, e}, {a, e, d}}) {
        const int i = static_cast<int>(body.triangles.size());
        std::uint32_t flags = i % 7 == 0 ? 0x803u : i % 11 == 0 ? 0x80000002u : i % 3 == 0;
        if (i == 5 || i == 50 || i == 100) flags |= 0x200;
        if (i == 50) flags |= 0x80000800u;  // bits no panel names, on a triangle the user edits
        body.triangles.push_back({t,
                                  flags,
                                  {uv(t[0])[0], uv(t[1])[0], uv(t[2])[0]},
                                  {uv(t[0])[1], uv(t[1])[1], uv(t[2])[1]}});
      }
    }
  orient(body);
  parts.push_back(body);

  AddOnPart glass{":HRRW", {0.0f, 0.9f, 0.0f}, {}, {}};
  for (int k = 0; k < 3; ++k) {
    const float x = -1.0f + static_cast<float>(k), s = k == 1 ? -1.0f : 1.0f;
    const int first = static_cast<int>(glass.vertices.size());
    glass.vertices.push_back({x, 0.0f, 0.0f, 0, 0, s});
    glass.vertices.push_back({x + 0.5f, 0.4f * s, 0.0f, 0, 0, s});
    glass.vertices.push_back({x + 0.8f, 0.0f, 0.0f, 0, 0, s});
    glass.triangles.push_back(
        {{first, first + 1, first + 2}, 0x004u | 0x100u, {0.1f, 0.2f, 0.3f}, {0.6f, 0.7f, 0.8f}});
  }
  orient(glass);
  parts.push_back(glass);

  const char* wheels[3] = {":HLFW", ":HRFW", ":HLRW"};
  const int spokes[3] = {4, 5, 3};
  for (int w = 0; w < 3; ++w) {
    AddOnPart wheel{wheels[w], {w == 1 ? 1.5f : -1.5f, 0.3f, w == 2 ? -1.0f : 1.0f}, {}, {}};
    const int k = spokes[w];
    wheel.vertices.push_back({0, 0, 0, 1, 0, 0});
    for (int i = 0; i < k; ++i) {
      const double a = 2 * 3.14159265358979 * i / k;
      wheel.vertices.push_back({0.0f, 0.3f * static_cast<float>(std::cos(a)),
                                0.3f * static_cast<float>(std::sin(a)), 1, 0, 0});
    }
    for (int i = 0; i < k; ++i)
      wheel.triangles.push_back(
          {{0, 1 + i, 1 + (i + 1) % k}, 0x010u, {0.9f, 0.95f, 0.99f}, {0.1f, 0.15f, 0.2f}});
    if (w == 2) {
      const int first = static_cast<int>(wheel.vertices.size());
      wheel.vertices.push_back({0.1f, 0.0f, 0.0f, 1, 0, 0});
      wheel.vertices.push_back({0.1f, 0.1f, 0.0f, 1, 0, 0});
      wheel.vertices.push_back({0.1f, 0.0f, 0.1f, 1, 0, 0});
      wheel.triangles.push_back({{first, first + 1, first + 2}, 0x001u, {0, 0, 0}, {0, 0, 0}});
    }
    orient(wheel);
    parts.push_back(wheel);
  }
  // Four parts of loose and fan vertices to 159 in all: 132 + 9 + 5 + 6 + 7.
  return parts;
}

// The parts as an FCE4 file of another tool: version 0x00101014, no marker, every table at
// the offset the format gives, tables 6 and 7 copies of 0 and 1, the damaged shape equal to
// the car, tables 12 and 13 zero. Triangle word 0 is 0 and words 4..6 the face normal.
inline std::vector<std::uint8_t> AddOnCarFce4(const std::vector<AddOnPart>& parts = AddOnParts()) {
  std::uint32_t nv = 0, nt = 0;
  for (const AddOnPart& p : parts) {
    nv += static_cast<std::uint32_t>(p.vertices.size());
    nt += static_cast<std::uint32_t>(p.triangles.size());
  }
  std::vector<std::uint8_t> out(8248, 0);
  auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  auto putf = [&](std::size_t at, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(at, bits);
  };
  put32(0x000, 0x00101014);
  put32(0x008, nt);
  put32(0x00C, nv);
  const std::uint32_t sizes[14] = {12 * nv, 12 * nv, 56 * nt, 32 * nv, 12 * nv, 12 * nv, 12 * nv,
                                   12 * nv, 12 * nv, 12 * nv, 4 * nv,  4 * nv,  4 * nv,  12 * nt};
  std::uint32_t offset = 0;
  for (int t = 0; t < 14; ++t) {
    put32(0x014 + 4 * t, offset);
    offset += sizes[t];
  }
  put32(0x11C, static_cast<std::uint32_t>(parts.size()));
  std::uint32_t firstVertex = 0, firstTriangle = 0;
  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (std::size_t p = 0; p < parts.size(); ++p) {
    for (int i = 0; i < 3; ++i) putf(0x120 + 12 * p + 4 * i, parts[p].position[i]);
    put32(0x420 + 4 * p, firstVertex);
    put32(0x520 + 4 * p, static_cast<std::uint32_t>(parts[p].vertices.size()));
    put32(0x620 + 4 * p, firstTriangle);
    put32(0x720 + 4 * p, static_cast<std::uint32_t>(parts[p].triangles.size()));
    std::memcpy(&out[0xE28 + 64 * p], parts[p].name.c_str(), parts[p].name.size());
    firstVertex += static_cast<std::uint32_t>(parts[p].vertices.size());
    firstTriangle += static_cast<std::uint32_t>(parts[p].triangles.size());
    for (const AddOnVertex& v : parts[p].vertices) {
      const float at[3] = {v.x + parts[p].position[0], v.y + parts[p].position[1],
                           v.z + parts[p].position[2]};
      for (int i = 0; i < 3; ++i)
        low[i] = std::min(low[i], at[i]), high[i] = std::max(high[i], at[i]);
    }
  }
  for (int i = 0; i < 3; ++i) putf(0x04C + 4 * i, (high[i] - low[i]) / 2);
  put32(0x820, 2);  // two colours, different in every table
  for (int table = 0; table < 4; ++table)
    for (int c = 0; c < 2; ++c)
      for (int b = 0; b < 4; ++b)
        out[0x824 + 64 * table + 4 * c + b] = static_cast<std::uint8_t>(40 * table + 16 * c + b);

  auto vectors = [&](bool normals) {
    for (const AddOnPart& p : parts)
      for (const AddOnVertex& v : p.vertices) {
        const std::size_t at = out.size();
        out.resize(at + 12);
        putf(at, normals ? v.nx : v.x);
        putf(at + 4, normals ? v.ny : v.y);
        putf(at + 8, normals ? v.nz : v.z);
      }
  };
  vectors(false);                   // table 0
  vectors(true);                    // 1
  for (const AddOnPart& p : parts)  // 2
    for (const AddOnTriangle& t : p.triangles) {
      const std::size_t at = out.size();
      out.resize(at + 56, 0);
      for (int c = 0; c < 3; ++c) put32(at + 4 + 4 * c, static_cast<std::uint32_t>(t.corners[c]));
      const AddOnVertex &a = p.vertices[t.corners[0]], &b = p.vertices[t.corners[1]],
                        &c = p.vertices[t.corners[2]];
      const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z},
                   e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
      double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                     e1[0] * e2[1] - e1[1] * e2[0]};
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      for (int i = 0; i < 3; ++i) putf(at + 16 + 4 * i, static_cast<float>(n[i] / length));
      put32(at + 28, t.flags);
      for (int i = 0; i < 3; ++i) putf(at + 32 + 4 * i, t.u[i]);
      for (int i = 0; i < 3; ++i) putf(at + 44 + 4 * i, t.v[i]);
    }
  out.resize(out.size() + 56 * nv, 0);           // tables 3 to 5
  vectors(false);                                // 6
  vectors(true);                                 // 7
  vectors(false);                                // 8, the damaged shape
  vectors(true);                                 // 9
  out.resize(out.size() + 4 * nv, 0);            // 10
  out.resize(out.size() + 4 * nv, 0);            // 11, no animation
  out.resize(out.size() + 4 * nv + 12 * nt, 0);  // 12 and 13
  return out;
}

// The 32-bit word at `at` of a file image.
inline std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The flag word of triangle t of an FCE4 file image.
inline std::uint32_t FlagWordAt(const std::vector<std::uint8_t>& bytes, std::uint32_t t) {
  return WordAt(bytes, 8248 + WordAt(bytes, 0x014 + 4 * 2) + 56 * t + 28);
}

}  // namespace vornelle::test
