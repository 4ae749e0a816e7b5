# The windowed game opens at the largest whole factor that fits the desktop (2 x on 1600 x 1200)
# and follows the player's resizing: the scene at 1 x, at 2 x again, and at the fraction that
# fits a window smaller than the picture, centred on black each time.
E2E_SCREEN=1600x1200x24
E2E_WINDOWED=1
source "$(dirname "$0")/../common.bash"

xdotool mousemove 800 600
dir=$(make_install resize)
start_game "$dir"
[ "$WIN_W $WIN_H" = "1280 960" ] || fail "the window opened at ${WIN_W}x$WIN_H, not 2 x"
presentation_line "$dir" 1280x960 2
shot opened >/dev/null

# Waits for the window to be $1 x $2 with a drawn scene at scale $3.
resized_to() {
  layout && [ "$WIN_W $WIN_H" = "$1 $2" ] && [ "$SCALE" = "$3" ] &&
    gt "$(fraction "$(shot "at-$1")" "$(game_box 200 150 220 165)" "r+g+b > 0.15")" 0.1
}
results=""
for size in "640 480 1" "1280 960 2" "400 300 0.625" "900 700 1"; do
  set -- $size
  xdotool windowsize "$GAME_WINDOW" "$1" "$2"
  wait_until 10 resized_to "$1" "$2" "$3" || fail "no scene at scale $3 in a ${1}x$2 window (now ${WIN_W}x$WIN_H, scale $SCALE)"
  # Black around the picture, where there is room for any.
  for bar in $(bar_boxes); do
    gt "$(fraction "$(shot "bars-$1")" "$bar" "r+g+b > 0.05")" 0.01 && fail "the bar $bar of a ${1}x$2 window is not black"
  done
  results="$results ${1}x$2 at $SCALE,"
done
f12_ends_at_once
echo "resize: opened at 1280x960 (2 x);$results"
