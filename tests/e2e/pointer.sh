# The arrow is the game window's own X pointer: the sheet's picture scaled as the game's picture
# is, its top-left where the frame would have drawn it; none while the view scrolls. So a still
# game with nobody walking changes no pixel, and presents no frame for whole seconds.
source "$(dirname "$0")/common.bash"

BUILD_DIR=$(dirname "$GAME_BIN")
[ -x "${VELMORA_CURSOR_IMAGE:-}" ] || fail "no pointer reader at '${VELMORA_CURSOR_IMAGE:-}' (VELMORA_CURSOR_IMAGE)"

# The window's pointer under the X server's cursor, without the game's making: its cache, its
# scales, and the system's pointer taking over for a box (the unit test, on this X server).
(exec env -u SDL_VIDEODRIVER "$BUILD_DIR/page_pointer_test" --gtest_filter='PagePointerOnScreen.*' >"$WORK/unit.log" 2>&1) ||
  fail "the pointer on an X server: $(cat "$WORK/unit.log")"
grep -q '^\[       OK \] PagePointerOnScreen' "$WORK/unit.log" || fail "the pointer test did not run on the X server: $(cat "$WORK/unit.log")"

# The pointer's picture on the screen now, as $WORK/$1.pam; sets CUR_W CUR_H CUR_X CUR_Y (its
# size and hot spot).
read_pointer() {
  local said
  said=$("$VELMORA_CURSOR_IMAGE" "$WORK/$1.pam") || fail "no pointer picture: $said"
  read -r CUR_W CUR_H CUR_X CUR_Y <<<"$said"
}
# The pointer shows something: not SDL's empty one, all see-through.
pointer_seen() {
  read_pointer "$1"
  gt "$(convert "$WORK/$1.pam" -alpha extract -format '%[fx:maxima]' info:)" 0
}
pointer_gone() { ! pointer_seen "$1"; }

# The sheet's arrow picture $1 (0 or 1), colour 0 see-through, each pixel SCALE x SCALE, with its
# top-left at ($2, $3) on a see-through picture of the pointer's size, as $WORK/arrow-$1.png.
arrow_picture() {
  local side=$((18 * SCALE))
  convert -size "${CUR_W}x$CUR_H" xc:none \
    \( "$SOURCE_DIR/resources/Vuro1.bmp" -crop "18x18+$((417 + 18 * $1))+16" +repage -alpha set -transparent '#000000' \
       -sample "${side}x$side" \) -geometry "+$2+$3" -composite "$WORK/arrow-$1.png"
}
# The pointer $1 is one of the arrow's two pictures at ($2, $3) of it: a 16-bit frame's colours
# are a little off the sheet's.
pointer_is_arrow() {
  local frame ae
  for frame in 0 1; do
    arrow_picture "$frame" "$2" "$3"
    ae=$(compare -metric AE -fuzz 3% "$WORK/$1.pam" "$WORK/arrow-$frame.png" null: 2>&1 || true)
    [ "${ae%% *}" = 0 ] && return 0
  done
  return 1
}

dir=$(make_install pointer)
start_game "$dir"
wait_until 10 pointer_seen first || fail "the game's window shows no pointer"
full_scale=$SCALE
side=$((18 * SCALE))
[ "$CUR_W $CUR_H $CUR_X $CUR_Y" = "$side $side 0 0" ] ||
  fail "the pointer is ${CUR_W}x$CUR_H with its hot spot at $CUR_X,$CUR_Y, not the arrow at scale $SCALE"
pointer_is_arrow first 0 0 || fail "the pointer is not the sheet's arrow at scale $SCALE (kept $WORK/first.pam)"
# Both pictures of the arrow take turns.
turns() {
  read_pointer turn
  ! cmp -s "$WORK/turn.pam" "$WORK/first.pam"
}
wait_until 5 turns || fail "the pointer's picture never changes"
pointer_is_arrow turn 0 0 || fail "the arrow's other picture is not the sheet's"

# Standing still with nobody walking, nothing on the picture changes: whole seconds without a
# present (the other persons' wandering steps come now and then).
frames_stop "$dir" 20 || fail "a still game went on presenting frames ($(frames_shown "$dir") so far)"

# Half a cell scrolled, the frame drew the arrow half a cell right of the pointer: so does the
# pointer. A push at the edge scrolls a half cell a frame, and a second one carries it into a
# whole cell: pushed until it stands at the half. How many frames a push lasts depends on how
# soon the pointer comes back, which may be the same every time: the pushes wait for one present
# at the edge, then for two, in turn.
half=$((30 * SCALE))
pushes=0
CUR_W=0
until [ "$CUR_W" = $((half + side)) ]; do
  [ "$pushes" -lt 10 ] || fail "ten edge pushes left the pointer ${CUR_W}x$CUR_H"
  shown=$(frames_shown "$dir")
  xdotool mousemove "$(screen_x 639)" "$(screen_y 0 240)"
  frames_after "$dir" 5 $((shown + pushes % 2)) || fail "no frame ran with the pointer at the edge"
  xdotool mousemove "$(screen_x 320)" "$(screen_y 0 240)"
  # Back inside, the pointer shows again once a frame has seen it there.
  wait_until 5 pointer_seen pushed || fail "no pointer back inside after a push"
  pushes=$((pushes + 1))
done
[ "$CUR_H $CUR_X $CUR_Y" = "$side 0 0" ] || fail "the scrolled pointer is ${CUR_W}x$CUR_H, hot spot at $CUR_X,$CUR_Y"
pointer_is_arrow pushed "$half" 0 || fail "the scrolled pointer is not the arrow half a cell right (kept $WORK/pushed.pam)"

# Held at the edge, the view scrolls and no pointer is shown; back inside, it is there again.
move_to 639 240
wait_until 10 pointer_gone scrolling || fail "the pointer stays while the view scrolls"
move_to 320 240
wait_until 10 pointer_seen back || fail "no pointer after the scroll"

# In a window the picture is at scale 1 here: the pointer is made anew at that scale. (The view
# may have stopped half a cell on: the arrow then stands at the pointer's right end.)
xdotool key alt+Return
in_window() {
  give_focus
  E2E_WINDOWED=1 layout && [ "$WIN_W $WIN_H" != "$(xdotool getdisplaygeometry)" ]
}
wait_until 10 in_window || fail "Alt+Enter did not bring the game into a window"
move_to 320 240
rescaled() {
  give_focus
  pointer_seen windowed && [ "$CUR_H" = $((18 * SCALE)) ]
}
wait_until 10 rescaled || fail "the pointer in the window at scale $SCALE is ${CUR_W}x$CUR_H"
pointer_is_arrow windowed $((CUR_W - 18 * SCALE)) 0 || fail "the pointer in the window is not the arrow at scale $SCALE (kept $WORK/windowed.pam)"
window_scale=$SCALE

xdotool key F12
wait_exit 3
[ "$EXIT_CODE" = 0 ] || fail "the game did not end cleanly ($EXIT_CODE)"
echo "pointer: the arrow at scale $full_scale as the X pointer, both pictures, half a cell off after $pushes pushes, none while scrolling, at scale $window_scale in a window; still frames not presented"
