"""An FCE3 encoder of its own, from the two layouts as documented, for the tests: reads an FCE4
car and writes it as an FCE3 car the way the modders' other tools do, with V stored as 1 - V
and the texture page count given on the command line.

    peer_fce3.py IN.fce4 OUT.fce3 ARTS
"""
import struct
import sys

ROLES = [":HB", ":HLFW", ":HRFW", ":HLRW", ":HRRW", ":MB", ":MRFW", ":MLFW", ":MRRW", ":MLRW",
         ":LB", ":TB", ":OL"]


def main(source, target, arts):
    data = open(source, "rb").read()
    u32 = lambda at: struct.unpack_from("<I", data, at)[0]
    nt, nv = u32(0x008), u32(0x00C)
    offsets = struct.unpack_from("<14I", data, 0x014)
    parts = u32(0x11C)
    table = lambda t: 8248 + offsets[t]
    found = {}
    for p in range(parts):
        name = data[0xE28 + 64 * p:0xE28 + 64 * p + 64].split(b"\0")[0].decode("latin-1")
        found[ROLES.index(name)] = p
    places = max(found) + 1

    header = bytearray(0x1F04)
    out_vertices, out_normals, out_triangles = bytearray(), bytearray(), bytearray()
    vertex_total = triangle_total = 0
    for r in range(places):
        header[0xE04 + 64 * r:0xE04 + 64 * r + len(ROLES[r])] = ROLES[r].encode()
        struct.pack_into("<i", header, 0x3FC + 4 * r, vertex_total)
        struct.pack_into("<i", header, 0x5FC + 4 * r, triangle_total)
        if r not in found:
            continue
        p = found[r]
        first_vertex = struct.unpack_from("<i", data, 0x420 + 4 * p)[0]
        vertices = struct.unpack_from("<i", data, 0x520 + 4 * p)[0]
        first_triangle = struct.unpack_from("<i", data, 0x620 + 4 * p)[0]
        triangles = struct.unpack_from("<i", data, 0x720 + 4 * p)[0]
        header[0xFC + 12 * r:0xFC + 12 * r + 12] = data[0x120 + 12 * p:0x120 + 12 * p + 12]
        struct.pack_into("<i", header, 0x4FC + 4 * r, vertices)
        struct.pack_into("<i", header, 0x6FC + 4 * r, triangles)
        out_vertices += data[table(0) + 12 * first_vertex:table(0) + 12 * (first_vertex + vertices)]
        out_normals += data[table(1) + 12 * first_vertex:table(1) + 12 * (first_vertex + vertices)]
        for t in range(first_triangle, first_triangle + triangles):
            record = bytearray(data[table(2) + 56 * t:table(2) + 56 * t + 56])
            struct.pack_into("<I", record, 0, 0)  # texture page 0
            flags = struct.unpack_from("<I", record, 28)[0]
            struct.pack_into("<I", record, 28, flags & 0xF)
            for c in range(3):
                v = struct.unpack_from("<f", record, 44 + 4 * c)[0]
                struct.pack_into("<f", record, 44 + 4 * c, 1.0 - v)
            out_triangles += record
        vertex_total += vertices
        triangle_total += triangles

    struct.pack_into("<III", header, 0x004, triangle_total, vertex_total, arts)
    sizes = [12 * vertex_total, 12 * vertex_total, 56 * triangle_total, 32 * vertex_total,
             12 * vertex_total, 12 * vertex_total]
    at = 0
    for t, size in enumerate(sizes):
        struct.pack_into("<I", header, 0x010 + 4 * t, at)
        at += size
    header[0x028:0x034] = data[0x04C:0x058]  # half size
    header[0x034:0x038] = data[0x058:0x05C]  # dummies
    header[0x038:0x0F8] = data[0x05C:0x11C]
    header[0xA04:0xE04] = data[0xA28:0xE28]
    struct.pack_into("<I", header, 0x0F8, places)
    colors = u32(0x820)
    struct.pack_into("<I", header, 0x7FC, colors)
    struct.pack_into("<I", header, 0x900, colors)
    for c in range(colors):
        for k in range(4):
            struct.pack_into("<i", header, 0x800 + 16 * c + 4 * k, data[0x824 + 4 * c + k])
            struct.pack_into("<i", header, 0x904 + 16 * c + 4 * k, data[0x8A4 + 4 * c + k])
    with open(target, "wb") as f:
        f.write(header + out_vertices + out_normals + out_triangles +
                bytes(56 * vertex_total))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
