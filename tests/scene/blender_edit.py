# Run by the exchange tests inside Blender (headless) to edit a car as a modeller would:
#   blender -b --factory-startup --python-expr "import numpy; numpy.bool = bool; exec(...)" --
#       IN.glb OUT.glb [EDIT ...]
# Imports IN.glb with the default glTF import, applies the edits in order and exports the scene
# with the default glTF export (no custom properties, so none of our extras). Edits:
#   move:OBJECT:DX:DY:DZ         moves the object (Blender's axes)
#   vertex:OBJECT:INDEX:DX:DY:DZ moves one vertex of the object's mesh (mesh coordinates)
#   subdivide:OBJECT             subdivides every edge of the object's mesh once
# Prints "EDITED <count of edits>" when every edit found its object.
import bpy, bmesh, sys

args = sys.argv[sys.argv.index('--') + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=args[0])
objects = {o.name: o for o in bpy.context.scene.objects}
done = 0
for edit in args[2:]:
    words = edit.split(':')
    # Part names start with ':', so the object name is rebuilt from the words between.
    kind = words[0]
    if kind == 'move':
        name, d = ':'.join(words[1:-3]), [float(w) for w in words[-3:]]
        o = objects[name]
        o.location = (o.location[0] + d[0], o.location[1] + d[1], o.location[2] + d[2])
    elif kind == 'vertex':
        name, index, d = ':'.join(words[1:-4]), int(words[-4]), [float(w) for w in words[-3:]]
        v = objects[name].data.vertices[index]
        v.co = (v.co[0] + d[0], v.co[1] + d[1], v.co[2] + d[2])
    elif kind == 'subdivide':
        name = ':'.join(words[1:])
        mesh = objects[name].data
        bm = bmesh.new()
        bm.from_mesh(mesh)
        bmesh.ops.subdivide_edges(bm, edges=bm.edges[:], cuts=1, use_grid_fill=True)
        bmesh.ops.triangulate(bm, faces=bm.faces[:])
        bm.to_mesh(mesh)
        bm.free()
    else:
        raise SystemExit('unknown edit ' + edit)
    done += 1
bpy.context.view_layer.update()
bpy.ops.export_scene.gltf(filepath=args[1], export_format='GLB')
print('EDITED %d' % done)
