# Blender as a witness for the part files, in one run of Blender:
#   blender -b --factory-startup --python-expr "exec(open(THIS).read())" -- FOLDER [OURS.obj ...]
# 1. Builds a cube, a UV sphere, a cylinder with 12-cornered caps and a smooth torus, and
#    exports each as FOLDER/<name>.obj with the exporter's defaults (quads and n-gons kept)
#    and as FOLDER/<name>-triangles.obj with triangulation on. What Blender knows of each
#    mesh goes to FOLDER/meshes.txt, one record per line:
#      mesh NAME TRIANGLES            triangles of Blender's own triangulation
#      vertex NAME X Y Z              each vertex, in the OBJ file's axes
#      corner NAME X Y Z U V          each face corner's position and texture coordinates
# 2. Imports each OURS.obj and writes to FOLDER/ours.txt:
#      ours PATH VERTICES FACES VOLUME   (VOLUME: the mesh's signed volume)
import sys

import bmesh
import bpy

arguments = sys.argv[sys.argv.index("--") + 1:]
folder, ours = arguments[0], arguments[1:]


def to_obj_axes(co):
    # The exporter's default axes: forward -Z, up Y, so OBJ (x, y, z) = Blender (x, z, -y).
    return (co.x, co.z, -co.y)


def build(name):
    bpy.ops.wm.read_factory_settings(use_empty=True)
    if name == "cube":
        bpy.ops.mesh.primitive_cube_add(size=2.0)
    elif name == "sphere":
        bpy.ops.mesh.primitive_uv_sphere_add(segments=16, ring_count=8, radius=1.0)
    elif name == "cylinder":
        bpy.ops.mesh.primitive_cylinder_add(vertices=12, end_fill_type="NGON", radius=1.0,
                                            depth=2.0)
    elif name == "torus":
        bpy.ops.mesh.primitive_torus_add(major_segments=12, minor_segments=6,
                                         generate_uvs=True)
        bpy.ops.object.shade_smooth()
    return bpy.context.active_object


with open(folder + "/meshes.txt", "w") as out:
    for name in ("cube", "sphere", "cylinder", "torus"):
        obj = build(name)
        mesh = obj.data
        mesh.calc_loop_triangles()
        out.write("mesh %s %d\n" % (name, len(mesh.loop_triangles)))
        for v in mesh.vertices:
            out.write("vertex %s %.6f %.6f %.6f\n" % ((name,) + to_obj_axes(v.co)))
        uv = mesh.uv_layers.active.data
        for loop in mesh.loops:
            p = to_obj_axes(mesh.vertices[loop.vertex_index].co)
            t = uv[loop.index].uv
            out.write("corner %s %.6f %.6f %.6f %.6f %.6f\n" % ((name,) + p + (t.x, t.y)))
        bpy.ops.wm.obj_export(filepath="%s/%s.obj" % (folder, name))
        bpy.ops.wm.obj_export(filepath="%s/%s-triangles.obj" % (folder, name),
                              export_triangulated_mesh=True)

with open(folder + "/ours.txt", "w") as out:
    for path in ours:
        bpy.ops.wm.read_factory_settings(use_empty=True)
        bpy.ops.wm.obj_import(filepath=path)
        mesh = bpy.context.selected_objects[0].data
        bm = bmesh.new()
        bm.from_mesh(mesh)
        volume = bm.calc_volume(signed=True)
        bm.free()
        out.write("ours %s %d %d %.6f\n" % (path, len(mesh.vertices), len(mesh.polygons), volume))
