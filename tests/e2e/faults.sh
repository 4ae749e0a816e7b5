# A damaged map is reported in a box and on stderr and ends the game with 1; no audio device leaves a working,
# silent game. (Frames stopping while away and coming back: switch.sh.)
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/box.bash"

# A Map.Dat shorter than 50,000 bytes.
dir=$(make_install damaged)
head -c 1000 "$SOURCE_DIR/resources/Map.Dat" >"$dir/Map.Dat"
WAIT_SCENE=0 start_game "$dir"
wait_box 10 || fail "no error box for the damaged map"
box_shot "$WORK/damaged.png"
# Its OK button, found by its colour, ends the game.
press_ok "$WORK/damaged.png"
wait_exit 5; [ "$EXIT_CODE" = 1 ] || fail "the game did not end with 1 after OK in the error box ($EXIT_CODE)"
# The box's message is on stderr too, as one line.
[ "$(tr -d '\a' <"$dir/out.log" | grep -c '^Velmora: The map file .* is damaged: it holds 1000 bytes where 50000 are needed\.$')" = 1 ] ||
  fail "the damaged map's message is not one line on stderr: $(cat "$dir/out.log")"

# No audio device at all.
dir=$(make_install silent)
start_game "$dir" SDL_AUDIODRIVER=nosuchdriver
picture=$(shot silent)
lit=$(fraction "$picture" "$(game_box 200 150 220 165)" "r+g+b > 0.15")
gt "$lit" 0.5 || fail "the game without sound does not draw ($lit)"
xdotool key F12
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "the silent game did not end cleanly"

echo "faults: damaged map box, silent game"
