# Run by the scene witness test inside Blender (headless):
#   blender -b --factory-startup --python-expr "import numpy; numpy.bool = bool; exec(...)" --
#       CAR.glb CAR.obj
# Imports the .glb with Blender's default glTF import, then, in an empty scene, the .obj with
# its default OBJ import, and prints one line per file: "BOXES <json>", the world bounding
# box of every mesh object by name, in Blender's coordinates.
import bpy, json, sys

args = sys.argv[sys.argv.index('--') + 1:]


def boxes():
    out = {}
    for o in bpy.context.scene.objects:
        if o.type != 'MESH':
            continue
        points = [o.matrix_world @ v.co for v in o.data.vertices]
        if not points:
            continue
        lo = [min(p[i] for p in points) for i in range(3)]
        hi = [max(p[i] for p in points) for i in range(3)]
        out[o.name] = [lo, hi]
    return out


bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.import_scene.gltf(filepath=args[0])
print('BOXES ' + json.dumps(boxes()))
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.wm.obj_import(filepath=args[1])
print('BOXES ' + json.dumps(boxes()))
