# Switching away from the full-screen game (another window takes the focus, or it is minimised)
# stops its frames and leaves its last picture on the screen, never one flat colour; once it is
# back its frames run again and the first pictures are drawn scenes.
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

# Screenshots from the moment the game is back until its frames run again, then one more: none
# may show a flat colour other than the black of a window not presented into yet, and the last
# (frames running) must be a drawn scene. $1 names them, $2 is the time limit in seconds.
watch_return() {
  local deadline=$((SECONDS + $2)) n=0
  while :; do
    check_not_flat "$1-$n" black-ok
    n=$((n + 1))
    frames_run_pointing "$dir" 1 && break
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: frames did not come back within $2 s"
  done
  check_not_flat "$1-running"
  RETURN_SHOTS=$n
}

# The ways away and back: another window given the focus (the window manager will not raise
# one over a full-screen window, so it gets the focus directly), or a minimise.
away_focus() { xdotool windowfocus --sync "$OTHER_WINDOW"; }
back_focus() { xdotool windowfocus --sync "$GAME_WINDOW"; }
away_minimise() { xdotool windowminimize --sync "$GAME_WINDOW"; }
back_minimise() { xdotool windowactivate --sync "$GAME_WINDOW"; }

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
frames_run_pointing "$dir" 10 || fail "frames do not run after the start"

xclock 2>/dev/null &
OTHER_PID=$!
OTHER_WINDOW=$(xdotool search --sync --onlyvisible --class xclock | head -n 1)
report=""
# A window that lost the focus stays on the screen; a minimised one is not there to look at.
for way in focus minimise; do
  "away_$way"
  [ "$way" = focus ] && check_not_flat "$way-away-at-once"
  frames_stop "$dir" 10 || fail "$way: frames did not stop"
  away=none
  [ "$way" = focus ] && check_not_flat "$way-away" && away=$LAST_SHARE
  # The pointer in the middle, so that the view does not scroll off into the fog on return (the
  # window manager leaves it at the top edge after a minimise).
  move_to 320 240
  "back_$way"
  watch_return "$way-back" 10
  report+=" $way: largest colour away $away, $RETURN_SHOTS pictures before frames ran again;"
done
kill "$OTHER_PID" 2>/dev/null || true

xdotool key F12
wait_exit 3
[ "$EXIT_CODE" = 0 ] || fail "the game did not end cleanly ($EXIT_CODE)"
echo "switch:$report"
