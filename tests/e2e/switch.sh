# Switching away from the full-screen game (another window takes the focus, or it is minimised)
# leaves its last picture on the screen, never one flat colour, and the first pictures after it
# is back are drawn scenes.
source "$(dirname "$0")/common.bash"

# Share (0..1) of the game area taken by its most common colour, and that colour.
dominant() {
  convert "$1" -crop "$GAME_AREA" +repage -format %c histogram:info:- |
    sort -rn | head -n 1 | awk -v all=$((AREA_W * AREA_H)) '{print $1 / all, $3}'
}

# Fails when the game area of a fresh screenshot is (nearly) one flat colour; $1 names it. With
# $2 = black-ok, plain black passes: a window shown again stays black until its first frame.
check_not_flat() {
  local picture share colour
  picture=$(shot "$1")
  read -r share colour < <(dominant "$picture")
  LAST_SHARE=$share
  gt 0.95 "$share" && return
  [ "${2:-}" = black-ok ] && [ "$colour" = "#000000" ] && return
  fail "$1: the game area is one flat colour $colour ($share of it)"
}

# Frames are running when the game's main thread used CPU over the last second: a frame costs it
# little, so a shorter watch could miss them; stopped, it waits for events and takes none.
frames_running() { [ "$(cpu_over 1)" -ge 2 ]; }

# Waits up to $1 seconds for the frames to stop.
wait_frames_stopped() {
  local deadline=$((SECONDS + $1))
  while frames_running; do
    [ "$SECONDS" -lt "$deadline" ] || fail "frames did not stop: $2"
  done
}

# Screenshots from the moment the game is back until its frames run again, then one more: none
# may show a flat colour other than the black of a window not presented into yet, and the last
# (frames running) must be a drawn scene. $1 names them, $2 is the time limit in seconds.
watch_return() {
  local deadline=$((SECONDS + $2)) n=0
  while :; do
    check_not_flat "$1-$n" black-ok
    n=$((n + 1))
    frames_running && break
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: frames did not come back"
  done
  check_not_flat "$1-running"
  RETURN_SHOTS=$n
}

dir=$(make_install switch)
start_game "$dir"
# The first drawn scene, not the black of a window not yet presented into (start_game waits for
# lit land at the centre; this is the whole picture).
deadline=$((SECONDS + 15))
while :; do
  picture=$(shot start)
  read -r share _ < <(dominant "$picture")
  gt 0.95 "$share" && break
  [ "$SECONDS" -lt "$deadline" ] || fail "the game never drew its scene ($share in $GAME_AREA)"
  sleep 0.1
done
frames_running || fail "frames do not run after the start"

# Another window takes the focus: the game stops, its last frame stays.
xclock 2>/dev/null &
other=$!
clock=$(xdotool search --sync --onlyvisible --class xclock | head -n 1)
# The window manager will not raise another window over a full-screen one; give it the focus directly.
xdotool windowfocus --sync "$clock"
check_not_flat away-at-once
wait_frames_stopped 5 "without the focus"
check_not_flat away
away=$LAST_SHARE

# The pointer in the middle, so that the view does not scroll off into the fog on return.
move_to 320 240
xdotool windowfocus --sync "$GAME_WINDOW"
watch_return refocused 5
refocused=$RETURN_SHOTS
kill "$other" 2>/dev/null || true

# Minimised and brought back.
xdotool windowminimize --sync "$GAME_WINDOW"
wait_frames_stopped 5 "while minimised"
# The window manager leaves the pointer at the top edge after the minimise.
move_to 320 240
xdotool windowactivate --sync "$GAME_WINDOW"
watch_return restored 5
restored=$RETURN_SHOTS

xdotool key F12
wait_exit 3
[ "$EXIT_CODE" = 0 ] || fail "the game did not end cleanly ($EXIT_CODE)"
echo "switch: away keeps a drawn picture (largest colour $away), $refocused and $restored pictures before frames ran again"
