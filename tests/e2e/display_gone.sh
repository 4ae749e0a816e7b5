# The X server ends under a walking game, and under an open error box; another client kills the
# game's window: each time the game is gone within a second, with code 1 and one line on stderr.
# SIGTERM ends an open error box within a second too. The games run on X servers of their own,
# which the check ends.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/box.bash"

PRIVATE_X="" PRIVATE_WM=""
end_private_x() {
  [ -n "$PRIVATE_WM" ] && kill "$PRIVATE_WM" 2>/dev/null || true
  [ -n "$PRIVATE_X" ] && kill "$PRIVATE_X" 2>/dev/null || true
  PRIVATE_X="" PRIVATE_WM=""
}
trap 'end_private_x; cleanup' EXIT

# An X server with its window manager for one game; DISPLAY names it from now on.
private_x() {
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  PRIVATE_X=$!
  wait_until 10 test -s "$WORK/display" || fail "no X server of our own"
  export DISPLAY=":$(head -n 1 "$WORK/display")"
  openbox >/dev/null 2>&1 &
  PRIVATE_WM=$!
}

# Ends the game's display the way $1 says and checks how the game in folder $2 ended; sets took (ms).
display_goes() {
  local how=$1 dir=$2 started lines
  started=$(date +%s%N)
  case $how in
    server) kill "$PRIVATE_X" ;;
    windowkill) xdotool windowkill "$GAME_WINDOW" ;;
  esac
  wait_exit 3
  took=$((($(date +%s%N) - started) / 1000000))
  [ "$EXIT_CODE" != running ] || fail "$how: the game still runs after its display went"
  [ "$took" -lt 1000 ] || fail "$how: the game took $took ms to end"
  [ "$EXIT_CODE" = 1 ] || fail "$how: the game ended with $EXIT_CODE, not 1: $(cat "$dir/out.log")"
  # Beside the start's own lines (the disk audio driver's, the presentation, an error box's message).
  lines=$(tr -d '\a' <"$dir/out.log" | grep -Ev '^(velmora: presenting through |CRITICAL: |Velmora: )' | grep -c . || true)
  [ "$lines" = 1 ] || fail "$how: $lines lines on stderr for the display's end: $(cat "$dir/out.log")"
  grep -q '^velmora: the display went away' "$dir/out.log" || fail "$how: no line saying so: $(cat "$dir/out.log")"
  end_private_x
}

walking_game() {
  private_x
  xdotool mousemove 640 512
  start_game "$1"
  move_to 320 200
  move_to $((330 + 5 * 30)) $((241 - 5 * 14))
  xdotool click 3
  frames_run "$1" 5 5 || fail "no frames after the walk order"
}

dir=$(make_install walking)
walking_game "$dir"
display_goes server "$dir"
walking=$took
walking_game "$dir"
display_goes windowkill "$dir"
killed=$took

boxed=$(make_install boxed)
head -c 1000 "$SOURCE_DIR/resources/Map.Dat" >"$boxed/Map.Dat"
private_x
WAIT_SCENE=0 start_game "$boxed"
wait_box 20 || fail "no error box for the damaged map"
display_goes server "$boxed"
box=$took

# SIGTERM while the box waits for the player.
private_x
WAIT_SCENE=0 start_game "$boxed"
wait_box 20 || fail "no error box for the damaged map"
started=$(date +%s%N)
kill -TERM "$GAME_PID"
wait_exit 3
term=$((($(date +%s%N) - started) / 1000000))
[ "$EXIT_CODE" != running ] && [ "$term" -lt 1000 ] || fail "SIGTERM during the box: still running after $term ms"
[ "$EXIT_CODE" = 1 ] || fail "SIGTERM during the box of an error ended with $EXIT_CODE, not 1"
end_private_x
echo "display gone: walking game ended $walking ms after its X server, $killed ms after its window was killed, $box ms with an error box open; SIGTERM closed the box in $term ms"
