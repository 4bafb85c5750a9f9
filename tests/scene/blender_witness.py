# Run by the scene witness test inside Blender (headless):
#   blender -b --factory-startup --python-expr "import numpy; numpy.bool = bool; exec(...)" --
#       EXPECT.json OUT_FOLDER CAR.glb [CAR.glb ...]
# For each car it imports the .glb into an empty scene, compares the parts with what
# EXPECT.json (written by the test) says about that car, and exports the scene back to
# OUT_FOLDER/<name>.blender.glb. Prints "CAR <name> OK" or "CAR <name> PROBLEM <text>" lines.
import bpy, json, os, sys

args = sys.argv[sys.argv.index('--') + 1:]
expect = json.load(open(args[0]))
out_folder = args[1]


def gltf_of_blender(v):  # Blender is Z-up, glTF Y-up: glTF (x, y, z) = Blender (x, z, -y)
    return (v[0], v[2], -v[1])


for car in args[2:]:
    name = os.path.basename(car)
    want = expect[name]
    problems = []
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=car)
    objects = {o.name: o for o in bpy.context.scene.objects}
    for part in want['parts']:
        o = objects.get(part['name'])
        if o is None or o.type != 'MESH':
            problems.append('no mesh object %r' % part['name'])
            continue
        at = gltf_of_blender(o.matrix_world.translation)
        if max(abs(at[i] - part['translation'][i]) for i in range(3)) > 1e-5:
            problems.append('%s at %r, not %r' % (part['name'], at, part['translation']))
        mesh = o.data
        print('CAR %s VERTICES %s %d' % (name, part['name'], len(mesh.vertices)))
        if len(mesh.vertices) > part['max_vertices']:
            problems.append('%s has %d vertices, more than %d' % (part['name'], len(mesh.vertices), part['max_vertices']))
        if len(mesh.polygons) != part['triangles'] or any(len(p.vertices) != 3 for p in mesh.polygons):
            problems.append('%s has %d faces, not %d triangles' % (part['name'], len(mesh.polygons), part['triangles']))
            continue
        uv = mesh.uv_layers.active
        got = sorted((round(d.uv[0], 5), round(1.0 - d.uv[1], 5)) for d in uv.data) if uv else []
        ref = sorted((round(s, 5), round(t, 5)) for s, t in part['texcoords'])
        if len(got) != len(ref) or any(abs(a[0] - b[0]) > 1e-4 or abs(a[1] - b[1]) > 1e-4 for a, b in zip(got, ref)):
            problems.append('%s texture coordinates differ' % part['name'])
        # The face normal must point the way the vertex normals of its corners do.
        mesh.calc_normals_split()
        against = 0
        for poly in mesh.polygons:
            if poly.area < 1e-12:
                continue
            d = sum(poly.normal.dot(mesh.loops[i].normal) for i in poly.loop_indices)
            if d <= 0:
                against += 1
        if against > part['sharp_allowance']:
            problems.append('%s: %d faces turned against their vertex normals' % (part['name'], against))
    empties = sorted(tuple(round(c, 4) for c in gltf_of_blender(o.matrix_world.translation))
                     for o in bpy.context.scene.objects if o.type == 'EMPTY')
    dummies = sorted(tuple(round(c, 4) for c in d) for d in want['dummies'])
    if empties != dummies:
        problems.append('dummies differ: %r against %r' % (empties[:4], dummies[:4]))
    bpy.ops.export_scene.gltf(filepath=os.path.join(out_folder, name[:-4] + '.blender.glb'),
                              export_format='GLB')
    if problems:
        for p in problems:
            print('CAR %s PROBLEM %s' % (name, p))
    else:
        print('CAR %s OK' % name)
