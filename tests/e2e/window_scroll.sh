# A view that scrolls, following the selected person as it walks or pushed at an edge, is moved
# on the screen by the X server, and the game sends only what moved in and what else changed:
# the screen then shows, pixel for pixel, what the same frame shows when it is drawn whole.
source "$(dirname "$0")/common.bash"

BUILD_DIR=$(dirname "$GAME_BIN")
# The presenter itself on this X server: moved pictures against pictures sent whole, and a
# window that another one covers in part.
(exec env -u SDL_VIDEODRIVER "$BUILD_DIR/window_scroll_test" --gtest_filter='WindowScrollOnScreen.*' >"$WORK/unit.log" 2>&1) ||
  fail "the moved picture on an X server: $(cat "$WORK/unit.log")"
grep -q '^\[       OK \] WindowScrollOnScreen' "$WORK/unit.log" || fail "the scroll test did not run on the X server: $(cat "$WORK/unit.log")"

dir=$(make_install scroll)
start_game "$dir"

# Pixels of the game's picture that differ between two shots, exactly.
differing() {
  convert "$1" -crop "$GAME_AREA" +repage "$WORK/a.png"
  convert "$2" -crop "$GAME_AREA" +repage "$WORK/b.png"
  local ae
  ae=$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true)
  echo "${ae%% *}"
}

# Scrolls the view by the command in the arguments, then, once the game stands still, compares
# the screen with what the game draws whole when xrefresh has made it draw everything again.
# A person wandering off between the two shots tells apart as well, so that is tried again.
scrolled_as_whole() {
  local why=$1 try moves before moved whole ae=none
  shift
  for try in 1 2 3; do
    moves=$(moves_made "$dir")
    "$@"
    wait_until 10 moved_since "$moves" || fail "$why: no picture was moved by the X server"
    frames_stop "$dir" 30 || fail "$why: the game never stood still"
    moved=$(shot "$why-moved-$try")
    before=$(frames_shown "$dir")
    xrefresh
    frames_after "$dir" 10 "$before" || fail "$why: nothing drawn after the screen was refreshed"
    whole=$(shot "$why-whole-$try")
    ae=$(differing "$moved" "$whole")
    [ "$ae" = 0 ] && return 0
  done
  fail "$why: the moved picture differs from the one drawn whole in $ae pixels (shots in $WORK)"
}
moved_since() { [ "$(moves_made "$dir")" -gt "$1" ]; }

# The selected person walks five cells up and to the right, then back, and the view glides with
# it (the view is centred on the person, whose cell is then at the picture's middle).
WALKS=0
walk_far() {
  local side=$((WALKS % 2 ? -1 : 1))
  WALKS=$((WALKS + 1))
  move_to 320 200
  move_to $((330 + side * 5 * 30)) $((241 - side * 5 * 14))
  xdotool click 3
}
# The pointer at the right edge for a few frames, then back in the middle.
pan_right() {
  local shown
  shown=$(frames_shown "$dir")
  xdotool mousemove $((WIN_X + WIN_W - 1)) $((AREA_Y + AREA_H / 2))
  frames_after "$dir" 5 $((shown + 8)) || true
  move_to 320 200
}

scrolled_as_whole walking walk_far
scrolled_as_whole panning pan_right
end_game "$GAME_PID"
