# Set-up errors come up in a box the player can read: a long English message about a damaged
# map in a folder with a long name wraps inside a box that stays on the screen, every line
# inked, and Return closes it and ends the game; a Korean message draws its Hangul, and the
# window manager's close button closes the box.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/box.bash"

BUILD_DIR=$(dirname "$GAME_BIN")

# A damaged map in a folder whose name alone is wider than the box.
long=$(printf 'a-folder-with-a-name-far-too-long-for-one-line-%.0s' 1 2 3 4)
long=${long:0:150}
dir=$(make_install "$long")
head -c 1000 "$SOURCE_DIR/resources/Map.Dat" >"$dir/Map.Dat"

# The message itself, from a run where nobody could see a box: it goes to stderr instead.
(cd "$dir" && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./velmora >"$dir/dummy.log" 2>&1) &
GAME_PID=$!
wait_exit 20
[ "$EXIT_CODE" = 1 ] || fail "the game did not end with 1 after the error no one could see ($EXIT_CODE)"
# (The beep before the box is a bell character on the same line.)
message=$(tr -d '\a' <"$dir/dummy.log" | sed -n 's/^Velmora: //p')
case "$message" in *"$long/Map.Dat"*damaged*) ;; *) fail "no damaged-map message on stderr: $(cat "$dir/dummy.log")" ;; esac
layout_of "$message" >"$WORK/english.layout"

WAIT_SCENE=0 start_game "$dir"
wait_box 20 || fail "no error box for the damaged map"
read -r _ width height <"$WORK/english.layout"
[ "$BOX_W" = "$width" ] && [ "$BOX_H" = "$height" ] ||
  fail "the box is ${BOX_W}x${BOX_H}, its layout ${width}x${height}"
[ "$BOX_W" -le 560 ] || fail "the box is $BOX_W pixels wide"
box_on_screen
box_shot "$WORK/english.png"
lines=$(check_lines "$WORK/english.layout" "$WORK/english.png" "English")
[ "$lines" -ge 3 ] || fail "the long message took only $lines lines"
# The box has the keyboard as it comes up: no focusing by hand.
xdotool key Return
wait_exit 10
[ "$EXIT_CODE" = 1 ] || fail "the game did not end with 1 after Return closed the box ($EXIT_CODE)"
english="$lines lines in ${BOX_W}x${BOX_H}, ended with $EXIT_CODE"

# Korean, shown by the unit test program (nothing outside the game makes it fail in Korean).
korean="640 x 480 모드 실패 : 590"
layout_of "$korean" >"$WORK/korean.layout"
(exec env -u SDL_VIDEODRIVER VELMORA_SHOW_BOX="$korean" "$BUILD_DIR/message_box_test" \
  --gtest_filter='MessageBoxOnScreen.*' >"$WORK/korean.log" 2>&1) &
GAME_PID=$!
wait_box 20 || fail "no box for the Korean message: $(cat "$WORK/korean.log")"
box_on_screen
box_shot "$WORK/korean.png"
lines=$(check_lines "$WORK/korean.layout" "$WORK/korean.png" "Korean")
[ "$lines" = 1 ] || fail "the Korean message took $lines lines"
# The window manager's own close: Alt+F4 in openbox.
xdotool key alt+F4
wait_exit 10
[ "$EXIT_CODE" = 0 ] || fail "the box did not close from the window manager ($EXIT_CODE): $(cat "$WORK/korean.log")"
echo "errorbox: English $english; Korean $lines line in ${BOX_W}x${BOX_H}"
