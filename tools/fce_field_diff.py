"""Lists, field by field, what differs between two FCE4 files of the same car: the header's
fields, each table, and inside the triangle table each word group. For reading what a round
trip changed.

    python3 tools/fce_field_diff.py BEFORE.fce AFTER.fce
"""
import struct
import sys

HEADER = [(0x000, 4, "Version"), (0x004, 4, "Marker"), (0x008, 4, "TriangleCount"),
          (0x00C, 4, "VertexCount"), (0x010, 4, "Word10 (texture pages)"),
          (0x014, 56, "TableOffsets"), (0x04C, 12, "HalfSize"), (0x058, 4, "DummyCount"),
          (0x05C, 192, "DummyPositions"), (0x11C, 4, "PartCount"), (0x120, 768, "PartPositions"),
          (0x420, 256, "PartFirstVertex"), (0x520, 256, "PartVertexCount"),
          (0x620, 256, "PartFirstTriangle"), (0x720, 256, "PartTriangleCount"),
          (0x820, 4, "ColorCount"), (0x824, 256, "colour tables"), (0x924, 260, "0x924 (unused)"),
          (0xA28, 1024, "DummyNames"), (0xE28, 4096, "PartNames"), (0x1E28, 528, "0x1E28 (unused)")]
TABLES = ["0 positions", "1 normals", "2 triangles", "3 zero", "4 zero", "5 zero", "6 positions",
          "7 normals", "8 damaged positions", "9 damaged normals", "10 zero", "11 animation",
          "12 smoothing head", "13 smoothing rest"]
WORDS = [(0, 1, "word 0 (page/smoothing)"), (1, 3, "corners"), (4, 3, "words 4..6 (face normal)"),
         (7, 1, "flags"), (8, 3, "U"), (11, 3, "V")]


def main(a_path, b_path):
    a, b = open(a_path, "rb").read(), open(b_path, "rb").read()
    print(f"sizes: {len(a)} -> {len(b)}")
    for at, n, name in HEADER:
        if a[at:at + n] != b[at:at + n]:
            print(f"header {name}: differs")
    offsets = struct.unpack_from("<14I", a, 0x14)
    ends = list(offsets[1:]) + [len(a) - 8248]
    other = struct.unpack_from("<14I", b, 0x14)
    other_ends = list(other[1:]) + [len(b) - 8248]
    nt = struct.unpack_from("<I", a, 8)[0]
    for t in range(14):
        x = a[8248 + offsets[t]:8248 + ends[t]]
        y = b[8248 + other[t]:8248 + other_ends[t]]
        if x == y:
            continue
        if t == 2 and len(x) == len(y) == 56 * nt:
            for first, count, name in WORDS:
                changed = sum(x[56 * i + 4 * first:56 * i + 4 * (first + count)] !=
                              y[56 * i + 4 * first:56 * i + 4 * (first + count)] for i in range(nt))
                if changed:
                    print(f"table 2 {name}: {changed} of {nt} triangles differ")
            continue
        words = sum(x[k:k + 4] != y[k:k + 4] for k in range(0, min(len(x), len(y)), 4))
        print(f"table {TABLES[t]}: {len(x)} -> {len(y)} bytes, {words} words differ")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
