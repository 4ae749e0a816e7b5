# Escape ends the game when the selected person is idle, and only cancels a walk in progress.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
start_game "$dir"
xdotool key Escape
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "Escape with the person idle did not end the game"

start_game "$dir"
# Twelve cells on in x: (330 + 12 * 30, 241 - 12 * 14), clamped to the screen by the pointer.
move_to 600 100
sleep 0.3
xdotool click 3
sleep 0.4
xdotool key Escape
sleep 1
wait_exit 1; [ "$EXIT_CODE" = running ] || fail "Escape during a walk ended the game"
still=$(shot cancelled)
sleep 0.5
later=$(shot later)
moved=$(changed "$still" "$later" 400x300+440+362)
[ "${moved%% *}" -lt 15000 ] || fail "the walk went on after Escape ($moved pixels changed)"
xdotool key Escape
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "a second Escape did not end the game"
echo "stop: Escape ends when idle, cancels a walk otherwise"
