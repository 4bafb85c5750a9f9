# Run by the exchange tests inside Blender (headless):
#   blender -b --factory-startup --python-expr "exec(open(THIS).read())" -- IN.obj NAME OUT.obj
# Imports IN.obj (one of our part files) with Blender's default OBJ import and prints
# "TEXTURED <image file name> <width>" when its material shows a texture that Blender could
# load; renames the object NAME and exports it with the default OBJ export to OUT.obj.
import os, sys

import bpy

args = sys.argv[sys.argv.index('--') + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
bpy.ops.wm.obj_import(filepath=args[0])
meshes = [o for o in bpy.context.scene.objects if o.type == 'MESH']
for o in meshes:
    for slot in o.material_slots:
        if slot.material and slot.material.use_nodes:
            for node in slot.material.node_tree.nodes:
                if node.type == 'TEX_IMAGE' and node.image and node.image.size[0] > 0:
                    print('TEXTURED %s %d' % (os.path.basename(node.image.filepath), node.image.size[0]))
meshes[0].name = args[1]
bpy.ops.wm.obj_export(filepath=args[2])
print('EXPORTED')
