# A game in a window (--window) whose screen shrinks below the window: the window is fitted to
# the new screen at the largest whole factor that fits, centred, with the scene drawn whole and
# the new size announced; when the screen grows again the window, which fits, stays as it is.
E2E_SCREEN=1920x1200x24
E2E_SCREEN_CHANGES=1
E2E_WINDOWED=1
source "$(dirname "$0")/common.bash"

GAME_ARGS=(--window)
dir=$(make_install window-screens)
xdotool mousemove 640 360
start_game "$dir"
[ "$WIN_W $WIN_H" = "1280 960" ] || fail "the window opened at ${WIN_W}x$WIN_H, not 2 x"
presentation_line "$dir" 1280x960 2

# The window is W x H at scale K, wholly on the screen, with a lit scene, as last announced.
window_is() {
  local w=$1 h=$2 k=$3 sw sh
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  layout && [ "$WIN_W $WIN_H $SCALE" = "$w $h $k" ] || return 1
  [ "$WIN_X" -ge 0 ] && [ "$WIN_Y" -ge 0 ] && [ $((WIN_X + WIN_W)) -le "$sw" ] && [ $((WIN_Y + WIN_H)) -le "$sh" ] || return 1
  gt "$(fraction "$(shot "window-$sw")" "$(game_box 200 150 220 165)" "r+g+b > 0.15")" 0.1 || return 1
  [[ $(grep '^velmora: presenting through ' "$dir/out.log" | tail -n 1) == *" at ${w}x$h, scale $k"* ]]
}
screen_size 1280 720
wait_until 10 window_is 640 480 1 || fail "no 640x480 window on the 1280x720 screen (${WIN_W}x$WIN_H+$WIN_X+$WIN_Y, scale $SCALE)"
small_at="${WIN_W}x$WIN_H+$WIN_X+$WIN_Y"
screen_size 1920 1200
wait_until 10 window_is 640 480 1 || fail "the window did not stay at 640x480 on the larger screen"
[ "${WIN_W}x$WIN_H+$WIN_X+$WIN_Y" = "$small_at" ] || fail "the window moved from $small_at to ${WIN_W}x$WIN_H+$WIN_X+$WIN_Y"
said=$(grep -c '^velmora: presenting through ' "$dir/out.log" || true)
[ "$said" = 2 ] || fail "$said presentation lines for two pictures: $(cat "$dir/out.log")"
grep -q "ERROR: \|runtime error" "$dir/out.log" && fail "the changes: $(cat "$dir/out.log")"
f12_ends_at_once
echo "screen change, window: 1280x960 at 2 on 1920x1200; $small_at at 1 on 1280x720, kept on 1920x1200"
