# Escape ends the game when the selected person is idle, and only cancels a walk in progress.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
start_game "$dir"
xdotool key Escape
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "Escape with the person idle did not end the game"

start_game "$dir"
# Detach the view from the person with a short push at the edge, so that its walk shows as its
# ring moving over the screen.
xdotool mousemove "$AREA_X" $((AREA_Y + AREA_H / 2))
sleep 0.1
move_to 320 234
# The view at rest: the ring found at one place in two pictures running.
ring_still() {
  local now
  now=$(ring_at "$(shot "$1")")
  [ "$now" != none ] && [ "$now" = "${RING_LAST:-}" ] && return
  RING_LAST=$now
  return 1
}
RING_LAST=""
wait_until 5 ring_still idle || fail "no ring at rest on the screen (last $RING_LAST)"
read -r x0 y0 <<<"$RING_LAST"
# Eight cells back in x, down and to the left of the person (the ring's middle is its cell's):
# a walk of about 0.8 s, cancelled after 0.3 s.
xdotool mousemove $((x0 + $(scaled 18.5) - $(scaled 240))) $((y0 + $(scaled 3.5) + $(scaled 112)))
xdotool click 3
sleep 0.3
xdotool key Escape
sleep 0.3
read -r x1 y1 <<<"$(ring_at "$(shot cancelled)")"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "Escape during a walk ended the game"
read -r x2 y2 <<<"$(ring_at "$(shot later)")"
[ "$x1 $y1" != "$x0 $y0" ] || fail "the person did not start walking"
[ "$x2 $y2" = "$x1 $y1" ] || fail "the walk went on after Escape (ring at $x1,$y1 then $x2,$y2)"
xdotool key Escape
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "a second Escape did not end the game"
echo "stop: Escape ends when idle, cancels a walk otherwise"
