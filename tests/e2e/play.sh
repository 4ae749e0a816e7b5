# A right click sends the selected person walking with a footstep at every step while the view
# glides; keypad plus raises the cell under the pointer, a digit paints it, an edge push scrolls.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
rm "$dir/Title.Mid"  # footsteps only in the capture
start_game "$dir"

# The person's cell has its box centre at (330, 241); two cells on in x and one in y lies at
# (330 + 90, 241 - 14).
before=$(shot before-walk)
move_to 420 227
sleep 0.3
offset=$(audio_bytes "$dir")
xdotool click 3
sleep 1.5
after=$(shot after-walk)
moved=$(changed "$before" "$after" 400x300+440+362)
[ "${moved%% *}" -gt 30000 ] || fail "the view did not glide with the walking person ($moved pixels changed)"
ring=$(fraction "$after" 100x60+590+500 "$RING")
gt "$ring" 0.005 || fail "the walking person is not kept at the centre ($ring)"
# Three steps: three footsteps.
onsets=$(footsteps "$dir" "$offset" 48)
[ "$onsets" -ge 3 ] || fail "only $onsets footsteps during a three-step walk"

# Keypad plus over a lit cell a little to the left: the cell's column grows.
move_to 240 260
sleep 0.3
flat=$(shot flat)
xdotool key KP_Add
sleep 0.3
raised=$(shot raised)
grown=$(changed "$flat" "$raised" 200x160+380+420)
[ "${grown%% *}" -gt 200 ] || fail "keypad plus did not raise the cell ($grown pixels changed)"

# Digit 5 paints the same cell with the fifth kind.
xdotool keydown 5
sleep 0.3
xdotool keyup 5
sleep 0.3
painted=$(shot painted)
repainted=$(changed "$raised" "$painted" 200x160+380+420)
[ "${repainted%% *}" -gt 200 ] || fail "digit 5 did not paint the cell ($repainted pixels changed)"

# Pushing at the left edge scrolls the view.
still=$(shot still)
xdotool mousemove 0 500
sleep 1
scrolled=$(shot scrolled)
moved=$(changed "$still" "$scrolled" 1280x960+0+32)
[ "${moved%% *}" -gt 20000 ] || fail "an edge push did not scroll ($moved pixels changed)"

xdotool key F12
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "the game did not end cleanly"
echo "play: walk with $onsets footsteps, raise, paint and scroll seen"
