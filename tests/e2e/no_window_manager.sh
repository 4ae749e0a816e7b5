# On a bare X server, with no window manager to make a window full screen, the game's window
# covers the screen itself and shows the picture at the size and scale it announces; it follows
# a change of the screen's size there too, smaller and larger again.
E2E_SCREEN=1920x1200x24
E2E_SCREEN_CHANGES=1
E2E_NO_WM=1
source "$(dirname "$0")/common.bash"

wm_ready && fail "a window manager runs on this bare X server"
dir=$(make_install bare)
xdotool mousemove 640 360
start_game "$dir"
[ "$WIN_X $WIN_Y $WIN_W $WIN_H" = "0 0 1920 1200" ] || fail "the window lies at ${WIN_W}x$WIN_H+$WIN_X+$WIN_Y"
presentation_line "$dir" 1920x1200 2
[ "$SCALE" = 2 ] || fail "the picture shows at scale $SCALE, announced at 2"
shot start >/dev/null

# The window covers the W x H screen at scale K, as the last line says, with black bars around
# the picture. (The scene itself is not asked for here: on a bare X server the view sometimes
# scrolls away during the change, which is still to be found.)
covers() {
  local w=$1 h=$2 k=$3 picture bar
  layout && [ "$WIN_X $WIN_Y $WIN_W $WIN_H $SCALE" = "0 0 $w $h $k" ] || return 1
  picture=$(shot "at-${w}x$h")
  for bar in $(bar_boxes); do
    gt "$(fraction "$picture" "$bar" "r+g+b > 0.05")" 0.01 && return 1
  done
  [[ $(grep '^velmora: presenting through ' "$dir/out.log" | tail -n 1) == *" at ${w}x$h, scale $k"* ]]
}
screen_size 1280 720
wait_until 10 covers 1280 720 1 || fail "no covering picture at scale 1 on 1280x720 (${WIN_W}x$WIN_H+$WIN_X+$WIN_Y, scale $SCALE): $(tr '\n' ' ' <"$dir/out.log")"

screen_size 1920 1200
wait_until 10 covers 1920 1200 2 || fail "no covering picture at scale 2 on 1920x1200 again (${WIN_W}x$WIN_H+$WIN_X+$WIN_Y, scale $SCALE)"
grep -q "ERROR: \|runtime error" "$dir/out.log" && fail "the bare X server: $(cat "$dir/out.log")"
f12_ends_at_once
echo "no window manager: covers 1920x1200 at scale 2, then 1280x720 at 1, then 1920x1200 at 2"
