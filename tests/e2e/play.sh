# A right click sends the selected person walking with a footstep at every step while the view
# glides; keypad plus raises the cell under the pointer, a digit paints it, an edge push scrolls.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
rm "$dir/Title.Mid"  # footsteps only in the capture
start_game "$dir"

CENTRE=$(game_box 200 150 220 165)
CELL=$(game_box 100 80 190 194)

# More than $3 pixels differ between picture $1 and a fresh shot named $2 inside box $4 while
# the wait goes on; sets LATEST to the shot.
differs() {
  LATEST=$(shot "$2")
  [ "$(changed "$1" "$LATEST" "$4" | cut -d' ' -f1)" -gt "$3" ]
}

# The person's cell has its box centre at (330, 241); two cells on in x and one in y lies at
# (330 + 90, 241 - 14).
before=$(shot before-walk)
move_to 420 227
offset=$(audio_bytes "$dir")
xdotool click 3
# Three steps: three footsteps, in the 1.2 s of capture after the click.
window=$((44100 * 4 / 40))
wait_until 10 audio_past "$dir" $((offset + 48 * window)) || fail "the capture stalled"
wait_until 5 differs "$before" after-walk 30000 "$CENTRE" ||
  fail "the view did not glide with the walking person ($(changed "$before" "$LATEST" "$CENTRE") pixels changed)"
ring=$(fraction "$LATEST" "$(game_box 50 30 295 234)" "$RING")
gt "$ring" 0.005 || fail "the walking person is not kept at the centre ($ring)"
onsets=$(footsteps "$dir" "$offset" 48)
[ "$onsets" -ge 3 ] || fail "only $onsets footsteps during a three-step walk"

# Keypad plus over a lit cell a little to the left: the cell's column grows. The pointer's
# diamonds show on the cell first, so that only the raise tells the next pictures apart.
empty=$(shot empty)
move_to 240 260
wait_until 5 differs "$empty" flat 50 "$CELL" || fail "the pointer's diamonds did not come to the cell"
flat=$LATEST
xdotool key KP_Add
wait_until 5 differs "$flat" raised 200 "$CELL" ||
  fail "keypad plus did not raise the cell ($(changed "$flat" "$LATEST" "$CELL") pixels changed)"
raised=$LATEST

# Digit 5, held until the cell shows it, paints the same cell with the fifth kind.
xdotool keydown 5
painted_ok=0
wait_until 5 differs "$raised" painted 200 "$CELL" && painted_ok=1
xdotool keyup 5
[ "$painted_ok" = 1 ] || fail "digit 5 did not paint the cell ($(changed "$raised" "$LATEST" "$CELL") pixels changed)"

# Pushing at the left edge scrolls the view.
still=$(shot still)
xdotool mousemove "$AREA_X" $((AREA_Y + AREA_H / 2))
wait_until 5 differs "$still" scrolled 20000 "$GAME_AREA" ||
  fail "an edge push did not scroll ($(changed "$still" "$LATEST" "$GAME_AREA") pixels changed)"

xdotool key F12
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "the game did not end cleanly"
echo "play: walk with $onsets footsteps, raise, paint and scroll seen"
