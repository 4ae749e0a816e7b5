# Escape ends the game when the selected person is idle, and only cancels a walk in progress.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
start_game "$dir"
xdotool key Escape
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "Escape with the person idle did not end the game"

start_game "$dir"
# Detach the view from the person with pushes at the edge, so that its walk shows as its ring
# moving over the screen. Each push is a visit to the edge and straight back in one go: the game
# runs a frame before each event it takes, so a push lasts a frame or two however loaded the
# machine is (a push held for a time would scroll the person off the screen). The first push
# only centres the view where the person stands; the next ones move it.
followed=$(ring_at "$(shot followed)")
[ "$followed" != none ] || fail "no ring on the screen at the start"
pushes=0
until [ "$pushes" -gt 0 ] && pushed=$(ring_at "$(shot pushed)") && [ "$pushed" != none ] && [ "$pushed" != "$followed" ]; do
  [ "$pushes" -lt 10 ] || fail "ten edge pushes did not move the view (ring at $followed, then ${pushed:-none})"
  xdotool mousemove "$AREA_X" $((AREA_Y + AREA_H / 2)) mousemove "$(screen_x 320)" "$(screen_y 0 234)"
  frames_run "$dir" 10 2 || fail "no frames ran after an edge push"
  pushes=$((pushes + 1))
done
# The view at rest: the ring found at one place in two pictures running.
ring_still() {
  local now
  now=$(ring_at "$(shot "$1")")
  [ "$now" != none ] && [ "$now" = "${RING_LAST:-}" ] && return
  RING_LAST=$now
  return 1
}
RING_LAST=""
wait_until 10 ring_still idle || fail "no ring at rest on the screen (last $RING_LAST)"
read -r x0 y0 <<<"$RING_LAST"
# Eight cells back in x, down and to the left of the person (the ring's middle is its cell's): a
# walk of 48 frames, cancelled after its first step, told by the frames themselves.
xdotool mousemove $((x0 + $(scaled 18.5) - $(scaled 240))) $((y0 + $(scaled 3.5) + $(scaled 112)))
xdotool click 3
frames_run "$dir" 10 6 || fail "no frames ran after the right click"
xdotool key Escape
RING_LAST=""
wait_until 10 ring_still cancelled || fail "the ring did not come to rest after Escape (last $RING_LAST)"
read -r x1 y1 <<<"$RING_LAST"
# The walk started, stopped short of its goal eight cells away, and stays stopped.
goal_x=$((x0 - $(scaled 240)))
[ "$x1 $y1" != "$x0 $y0" ] || fail "the person did not start walking (ring still at $x0,$y0)"
[ $((x1 - goal_x)) -gt "$(scaled 15)" ] || fail "the walk went on to its goal after Escape (ring at $x1,$y1, goal at x $goal_x)"
# Frames go on (the pointer moving well above the person): a walk that went on would show.
frames_run_pointing "$dir" 20 10 100 100 || fail "frames stopped after Escape"
kill -0 "$GAME_PID" 2>/dev/null || fail "Escape during a walk ended the game"
read -r x2 y2 <<<"$(ring_at "$(shot later)")"
[ "$x2 $y2" = "$x1 $y1" ] || fail "the walk went on after Escape (ring at $x1,$y1 then $x2,$y2)"
xdotool key Escape
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "a second Escape did not end the game"
echo "stop: Escape ends when idle, cancels a walk otherwise (stopped $(((x1 - goal_x) / $(scaled 30))) cells short)"
