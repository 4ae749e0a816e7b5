# Escape ends the game when the selected person is idle, and only cancels a walk in progress.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
start_game "$dir"
xdotool key Escape
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "Escape with the person idle did not end the game"

start_game "$dir"
# Detach the view from the person with a short push at the edge, so that its walk shows as its
# ring moving over the screen.
xdotool mousemove 0 500
sleep 0.1
xdotool mousemove 640 500
sleep 0.5
read -r x0 y0 <<<"$(ring_at "$(shot idle)")"
[ "$x0" != none ] || fail "no ring on the screen"
# Eight cells back in x, down and to the left of the person (the ring's middle is its cell's):
# a walk of about 0.8 s, cancelled after 0.3 s.
xdotool mousemove $((x0 + 37 - 8 * 60)) $((y0 + 7 + 8 * 28))
sleep 0.3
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
