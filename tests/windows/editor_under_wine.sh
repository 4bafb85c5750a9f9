#!/usr/bin/env bash
# vornelle.exe under Wine on an X server (Xvfb), driven with xdotool:
#   1. started with a car on its command line, its view shows the same pixels as the Linux
#      renderer draws for the same camera (vornelle-cli render with the editor's display);
#      the status line below the view tells what was opened and the car's counts (the counts of
#      vornelle-cli info; "No car loaded" before one is opened), and what the pointer is over
#      while it is over the car;
#   2. File > Open through the real dialog, Parts mode, a position typed into the X box,
#      File > Save, another change and File > Quit answered No to the save question: the
#      saved file has that part moved and not the second change, and it is byte for byte what
#      the Linux editor saves after the same steps (clicks at the same client places);
#   3. a read-only car and a car another program holds open are refused with the message,
#      and the old file stays.
#   tests/windows/editor_under_wine.sh EDITOR.exe LINUX_CLI WINE HOLD_FILE.exe STATUS_LINE.exe
#                                      [LINUX_EDITOR]
# With LINUX_EDITOR (the Qt editor) the steps of 2. run in it too, on the same X server.
# Needs DISPLAY, WINEPREFIX; prints "editor under wine: N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
editor=$(realpath "$1") cli=$(realpath "$2") wine=$3 hold=$(realpath "$4")
status_line=$(realpath "$5")
linux_editor=${6:+$(realpath "$6")}
convert=/usr/bin/convert compare=/usr/bin/compare import=/usr/bin/import
work=$(mktemp -d "${TMPDIR:-/tmp}/vornelle-editor-wine.XXXXXX")
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
passed=0 failed=0
pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1"; }

# The window's place through the editor's own settings file, so every run starts alike.
appdata=$("$wine" cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
settings=$(WINEDEBUG=-all winepath -u "$appdata" 2>/dev/null)/Vornelle
mkdir -p "$settings"
printf 'window=0 0 1000 700 0\r\n' >"$settings/settings.txt"
cp "$root/samples/demo.fce" "$root/samples/demo00.tga" "$work/"

# start ARGS...: starts the editor in $work and waits for its window; sets $pid and $window.
start() {
  (cd "$work" && exec "$wine" "$editor" "$@" >"$work/editor.log" 2>&1) &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^Vornelle" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  sleep 1.5  # the first paint
}
# stop: waits for the editor to end by itself (up to 10 s), else ends it.
stop() {
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
}
# read_status: the editor's status line into $work/status.txt ("height N", "part I: TEXT");
# sets $status_height (0 when it could not be read).
read_status() {
  status_height=0
  (cd "$work" && "$wine" "$status_line" >"$work/status.txt" 2>/dev/null) || return 1
  tr -d '\r' <"$work/status.txt" >"$work/status.lf" && mv "$work/status.lf" "$work/status.txt"
  status_height=$(sed -n 's/^height \([0-9]*\)$/\1/p' "$work/status.txt")
  status_height=${status_height:-0}
}
# status_part I: the text of part I of the status line last read.
status_part() { sed -n "s/^part $1: //p" "$work/status.txt"; }
# The client area's origin on the screen: the window's, below the menu bar, whose height is
# found by matching the view (the picture below, above the status line) to the Linux render.
find_client() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
  read_status
  "$import" -window root "$work/screen.png"
  for menu in $(seq 14 40); do
    vw=$((ww - 192)) vh=$((wh - menu - 48 - status_height))
    "$cli" render "$work/demo.fce" "$work/linux.png" --size "${vw}x${vh}" --flags C2 >/dev/null 2>&1 || continue
    "$convert" "$work/screen.png" -crop "${vw}x${vh}+$((wx + 192))+$((wy + menu + 48))" +repage "$work/view.png"
    differ=$("$compare" -metric AE "$work/linux.png" "$work/view.png" null: 2>&1)
    if [ "$differ" = "0" ]; then
      cx=$wx cy=$((wy + menu))
      return 0
    fi
  done
  return 1
}
click() { xdotool mousemove $((cx + $1)) $((cy + $2)) click 1; sleep 0.4; }
# wait_for NAME: until a window of that name shows (up to 20 s; slow machines take their time).
wait_for() {
  for _ in $(seq 80); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && { sleep 0.3; return 0; }
    sleep 0.25
  done
  echo "note: no window named '$1' appeared"
  return 1
}
keys() { xdotool key --delay 60 "$@"; sleep 0.4; }

# 1. The car on the command line; the view against the Linux renderer.
start demo.fce
if [ -z "$window" ]; then
  fail "no window appeared"
  echo "editor under wine: $passed passed, $((failed + 2)) failed"
  exit 1
fi
if find_client; then
  pass "the view of $vw x $vh pixels equals the Linux render pixel for pixel"
else
  fail "the view differs from the Linux render (status line height $status_height)"
fi
# The status line: the counts as vornelle-cli info gives them, the file opened.
"$cli" info "$work/demo.fce" >"$work/demo-info.txt" 2>&1
parts=$(sed -n '/"parts": \[/,/^  \]/p' "$work/demo-info.txt" | grep -c '"name"')
dummies=$(sed -n '/"dummies": \[/,/^  \]/p' "$work/demo-info.txt" | grep -c '"name"')
triangles=$(sed -n 's/^  "triangles": \([0-9]*\),$/\1/p' "$work/demo-info.txt")
vertices=$(sed -n 's/^  "vertices": \([0-9]*\),$/\1/p' "$work/demo-info.txt")
counts="$parts parts, $triangles triangles, $vertices vertices, $dummies dummies"
if [ "$status_height" -gt 0 ] && [ "$(status_part 2)" = "$counts" ] &&
   [ "$(status_part 0)" = "Opened demo.fce" ]; then
  pass "the status line below the view says 'Opened demo.fce' and '$counts'"
else
  fail "the status line is not 'Opened demo.fce' / '$counts': $(tr '\n' '|' <"$work/status.txt")"
fi
# The pointer's part: the part under the view's middle while the pointer is there, nothing once
# it is over the panel beside the view.
if [ -n "${cx:-}" ]; then
  xdotool mousemove $((cx + 192 + vw / 2)) $((cy + 48 + vh / 2)); sleep 0.6
  read_status; over=$(status_part 1)
  xdotool mousemove $((cx + 96)) $((cy + 48 + vh - 4)); sleep 0.6
  read_status; away=$(status_part 1)
  if [[ "$over" =~ ^Part\ [0-9]+\ :[A-Z]+$ ]] && [ -z "$away" ]; then
    pass "the pointer's part of the status line says '$over' over the car, nothing off the view"
  else
    fail "the pointer's part of the status line: '$over' over the car, '$away' off the view"
  fi
else
  fail "the pointer's part of the status line was not tried (no client area)"
fi
xdotool key --window "$window" ctrl+q 2>/dev/null; keys ctrl+q
stop

# 2. File > Open through the dialog, a part moved, Save, Quit with the question.
cp "$root/samples/demo.fce" "$work/opened car.fce"
cp "$root/samples/demo00.tga" "$work/opened car00.tga"
start
find_client >/dev/null || true
if [ "$(status_part 2)" = "No car loaded" ]; then
  pass "without a car the status line's counts say 'No car loaded'"
else
  fail "without a car the status line is not 'No car loaded': $(tr '\n' '|' <"$work/status.txt")"
fi
# The top strip's first button (grey before a car is loaded) at client (8, 8), to find the
# Linux editor's client area by.
"$import" -window root "$work/empty.png"
"$convert" "$work/empty.png" -crop "32x32+$((cx + 8))+$((cy + 8))" +repage "$work/button.png"
keys ctrl+o
wait_for "^Open NFS4 FCE file:"
xdotool type --delay 40 "opened car.fce"; keys Return
wait_for "^Vornelle: opened car.fce"
keys F6                                  # Parts mode
click 36 384                             # the X position box: the entry box opens
keys ctrl+a; xdotool type --delay 40 "0.5"; keys Return
keys ctrl+s                              # Save
sleep 1
click 36 384
keys ctrl+a; xdotool type --delay 40 "0.75"; keys Return
keys ctrl+q                              # Quit: "Save FCE file before closing?"
wait_for "^Question$"
keys n                                   # No
stop
if [ -f "$work/opened car.fce" ] && ! cmp -s "$root/samples/demo.fce" "$work/opened car.fce"; then
  "$cli" info "$work/opened car.fce" >"$work/info.txt" 2>&1
  if grep -q '"name": ":HB", "position": \[0.5, 0, 0\]' "$work/info.txt"; then
    pass "opened through the dialog, the body moved to x 0.5, saved; the second change was not"
  else
    fail "the saved car does not have the body at x 0.5: $(grep ':HB' "$work/info.txt")"
  fi
else
  fail "File > Open, move, Save did not change the file"
fi

# The same steps in the Linux editor (Qt on the same X server), in a folder of its own.
if [ -n "$linux_editor" ]; then
  mkdir -p "$work/linux"
  cp "$root/samples/demo.fce" "$work/linux/opened car.fce"
  cp "$root/samples/demo00.tga" "$work/linux/opened car00.tga"
  (cd "$work/linux" && XDG_CONFIG_HOME="$work/linux/config" QT_QPA_PLATFORM=xcb \
     exec "$linux_editor" >"$work/linux/editor.log" 2>&1) &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "^Vornelle" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  sleep 1.5
  xdotool windowmove "$window" 0 0 windowsize "$window" 1000 700
  sleep 1
  "$import" -window root "$work/linux.png"
  cx=""
  for oy in $(seq 0 60); do
    "$convert" "$work/linux.png" -crop "32x32+8+$((oy + 8))" +repage "$work/patch.png"
    if [ "$("$compare" -metric AE "$work/button.png" "$work/patch.png" null: 2>&1)" = "0" ]; then
      cx=0 cy=$oy
      break
    fi
  done
  if [ -n "$cx" ]; then
    xdotool windowfocus "$window"
    keys ctrl+o
    wait_for "Open NFS4 FCE file:"
    xdotool type --delay 40 "opened car.fce"; keys Return
    wait_for "^Vornelle: opened car.fce"
    keys F6
    click 36 384
    keys ctrl+a; xdotool type --delay 40 "0.5"; keys Return
    keys ctrl+s
    sleep 1
    click 36 384
    keys ctrl+a; xdotool type --delay 40 "0.75"; keys Return
    keys ctrl+q
    wait_for "^Question$"
    keys alt+n                           # No
  fi
  stop
  if [ -z "$cx" ]; then
    fail "the Linux editor's client area was not found"
  elif cmp -s "$work/linux/opened car.fce" "$work/opened car.fce"; then
    pass "the saved file is byte for byte what the Linux editor saves after the same steps"
  else
    fail "the saved file differs from what the Linux editor saves after the same steps"
  fi
fi

# 3. Refusals: a read-only car, a car another program holds open without sharing. The save
# shows the error box (a window named "Error"), and the file stays as it was.
refused() {
  local name=$1
  start "$name"
  find_client >/dev/null || true
  keys F6
  click 36 384
  keys ctrl+a; xdotool type --delay 40 "0.5"; keys Return
  keys ctrl+s
  box=""
  for _ in $(seq 40); do
    box=$(xdotool search --onlyvisible --name "^Error$" 2>/dev/null | head -n 1)
    [ -n "$box" ] && break
    sleep 0.25
  done
  keys Return                            # the error box's OK
  keys ctrl+q; sleep 0.5; keys n
  stop
  [ -n "$box" ]
}
cp "$root/samples/demo.fce" "$work/locked.fce"
cp "$root/samples/demo00.tga" "$work/locked00.tga"
(cd "$work" && "$wine" cmd /c attrib +r locked.fce >/dev/null 2>&1)
if refused locked.fce && cmp -s "$root/samples/demo.fce" "$work/locked.fce"; then
  pass "a read-only car is refused with the error box and stays as it was"
else
  fail "the read-only car was not refused with a box, or it changed"
fi
cp "$root/samples/demo.fce" "$work/held.fce"
cp "$root/samples/demo00.tga" "$work/held00.tga"
(cd "$work" && exec "$wine" "$hold" held.fce >"$work/hold.log" 2>&1) &
holder=$!
for _ in $(seq 50); do grep -q held "$work/hold.log" 2>/dev/null && break; sleep 0.2; done
if refused held.fce && cmp -s "$root/samples/demo.fce" "$work/held.fce"; then
  pass "a car held open by another program is refused with the error box and stays as it was"
else
  fail "the held car was not refused with a box, or it changed"
fi
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
echo "editor under wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
