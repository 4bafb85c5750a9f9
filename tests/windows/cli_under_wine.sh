#!/usr/bin/env bash
# vornelle-cli.exe under Wine against vornelle-cli on Linux: the same commands on the same
# inputs, in folders whose names have spaces and letters of other scripts; every file either
# writes must be the same bytes, and what they print the same text (Windows ends its lines
# with CR LF, which is the only difference allowed).
#   tests/windows/cli_under_wine.sh LINUX_CLI WINDOWS_CLI WINE MAKE_BENCH_CAR
# Prints "cli under wine: N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(realpath "$1") windows=$(realpath "$2") wine=$3 make_bench_car=$(realpath "$4")
work=$(mktemp -d "${TMPDIR:-/tmp}/vornelle-cli-wine.XXXXXX")
trap 'rm -rf "$work"' EXIT
# "Łódź car files/автомобиль" for both sides.
sub=$'\xc5\x81\xc3\xb3d\xc5\xba car files/\xd0\xb0\xd0\xb2\xd1\x82\xd0\xbe\xd0\xbc\xd0\xbe\xd0\xb1\xd0\xb8\xd0\xbb\xd1\x8c'
mkdir -p "$work/linux/$sub" "$work/windows/$sub" "$work/in"
cp "$root"/samples/demo.fce "$root"/samples/demo3.fce "$root"/samples/demo00.tga \
   "$root"/samples/demo.viv "$work/in/"
"$make_bench_car" 100000 "$work/in/big car.fce" || exit 1
for side in linux windows; do cp "$work"/in/* "$work/$side/$sub/"; done

passed=0 failed=0
# run NAME ARGS...: runs the command on both sides in their folder and compares the output
# and the exit code.
run() {
  local name=$1
  shift
  (cd "$work/linux/$sub" && "$linux" "$@" >"$work/$name.linux.out" 2>&1; echo "exit $?" >>"$work/$name.linux.out")
  (cd "$work/windows/$sub" && "$wine" "$windows" "$@" 2>&1 | tr -d '\r' >"$work/$name.windows.out"; echo "exit ${PIPESTATUS[0]}" >>"$work/$name.windows.out")
  if cmp -s "$work/$name.linux.out" "$work/$name.windows.out"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name prints differently"
    diff "$work/$name.linux.out" "$work/$name.windows.out" | head -n 20
  fi
}
# same FILES...: the files must be there on both sides, byte for byte.
same() {
  local f
  for f in "$@"; do
    if [ -f "$work/linux/$sub/$f" ] && cmp -s "$work/linux/$sub/$f" "$work/windows/$sub/$f"; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAILED: '$f' differs or is missing"
      cmp "$work/linux/$sub/$f" "$work/windows/$sub/$f" 2>&1 | head -n 3
    fi
  done
}

run info4 info demo.fce
run info3 info demo3.fce
run info-big info "big car.fce"
run resave resave demo.fce "re saved.fce"
run resave-big resave "big car.fce" "big re saved.fce"
same "re saved.fce" "big re saved.fce"
run to3-refused convert demo.fce "as fce3.fce" --to fce3
run to4 convert demo3.fce "as fce4.fce" --to fce4
run to3 convert "as fce4.fce" "as fce3.fce" --to fce3
same "as fce3.fce" "as fce4.fce"
run export-obj export demo.fce :HB "body part.obj"
run export-dxf export demo.fce 0 "body part.dxf"
run export-big export "big car.fce" 0 "big part.obj"
same "body part.obj" "body part.dxf" "big part.obj"
run import-obj import demo.fce "body part.obj" "with obj.fce"
run import-dxf import demo.fce "body part.dxf" "with dxf.fce" --at 2
same "with obj.fce" "with dxf.fce"
for mode in 0 1 2 3 4; do
  run "render$mode" render demo.fce "view $mode.png" --size 640x400 --mode "$mode" --texture demo00.tga
  same "view $mode.png"
done
run render-angles render demo.fce "angles.png" --size 320x240 --azimuth 3000 --elevation 700 --distance 6
run render-big render "big car.fce" "big view.png" --size 1280x720 --threads 4
run render-big1 render "big car.fce" "big view 1.png" --size 1280x720 --threads 1
same angles.png "big view.png" "big view 1.png"
run viv-list viv list demo.viv
run viv-json viv list demo.viv --json
run viv-extract viv extract demo.viv "out of viv"
for f in "$work/linux/$sub/out of viv"/*; do same "out of viv/$(basename "$f")"; done
run viv-pack viv pack "packed.viv" demo.fce demo00.tga
run viv-replace viv replace packed.viv demo.fce "re saved.fce"
same packed.viv
run export-glb export-car demo.fce "whole car.glb"
run export-gltf export-car demo.fce "whole car.gltf"
run export-mtl export-car demo.fce "whole car.obj"
for f in "$work/linux/$sub/whole car"*; do same "$(basename "$f")"; done
run export-big-glb export-car "big car.fce" "big whole.glb"
same "big whole.glb"
run import-glb import-car "whole car.glb" "from glb.fce"
run import-gltf import-car "whole car.gltf" "from gltf.fce"
run import-big-glb import-car "big whole.glb" "big from glb.fce"
same "from glb.fce" "from gltf.fce" "big from glb.fce"
# Refusals: a missing file, an existing export without --force.
run missing info "no such car.fce"
run exists export-car demo.fce "whole car.glb"
# A read-only target (the superuser writes any file on Linux, so Windows alone): refused with
# the message, the old file as it was.
cp "$work/windows/$sub/re saved.fce" "$work/before.fce"
(cd "$work/windows/$sub" && "$wine" cmd /c attrib +r "re saved.fce" >/dev/null 2>&1)
text=$(cd "$work/windows/$sub" && "$wine" "$windows" resave "big car.fce" "re saved.fce" 2>&1 | tr -d '\r')
if [ "$(echo "$text" | head -n 1)" = "Error: Error:13 (Permission denied) writing 're saved.fce'" ] &&
   cmp -s "$work/before.fce" "$work/windows/$sub/re saved.fce"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
  echo "FAILED: a read-only target: '$text'"
fi
echo "cli under wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
