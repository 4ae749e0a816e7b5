# The screen changes size under a walking full-screen game, as a player's change of resolution
# does: smaller, then larger again. Each time the picture follows at once: the scale the game
# announces anew for the new size, the scene lit at the centre, black bars around it, and the
# pointer free to reach the new screen's far corner and no further.
E2E_SCREEN=1920x1200x24
E2E_SCREEN_CHANGES=1
source "$(dirname "$0")/common.bash"

dir=$(make_install screens)
# A point inside the picture at every size here, away from the edges that scroll the view.
xdotool mousemove 640 360
start_game "$dir"
[ "$SCALE" = 2 ] || fail "full screen on 1920x1200 at scale $SCALE"
presentation_line "$dir" 1920x1200 2
shot start >/dev/null
# A walk under way while the screen changes.
move_to 330 241
move_to $((330 + 5 * 30)) $((241 + 5 * 14))
xdotool click 3
xdotool mousemove 640 360

# The picture on a W x H screen at scale K: the window covers the screen, the scene is lit at the
# centre, the bars are black, and the game said so in its last presentation line.
follows() {
  local w=$1 h=$2 k=$3 picture
  give_focus
  layout && [ "$SCALE" = "$k" ] || return 1
  picture=$(shot "at-${w}x$h")
  gt "$(fraction "$picture" "$(game_box 200 150 220 165)" "r+g+b > 0.15")" 0.1 || return 1
  local bar
  for bar in $(bar_boxes); do
    gt "$(fraction "$picture" "$bar" "r+g+b > 0.05")" 0.01 && return 1
  done
  [[ $(grep '^velmora: presenting through ' "$dir/out.log" | tail -n 1) == *" at ${w}x$h, scale $k"* ]]
}

results=""
lines=1
for change in "1280 720 1" "1600 1200 2" "1920 1200 2"; do
  set -- $change
  frames=$(frames_shown "$dir")
  screen_size "$1" "$2"
  wait_until 10 follows "$1" "$2" "$3" ||
    fail "no picture at scale $3 on the ${1}x$2 screen (window ${WIN_W}x$WIN_H, scale $SCALE): $(tr '\n' ' ' <"$dir/out.log")"
  [ "$(frames_shown "$dir")" -gt "$frames" ] || fail "no frame shown on the ${1}x$2 screen"
  lines=$((lines + 1))
  said=$(grep -c '^velmora: presenting through ' "$dir/out.log" || true)
  [ "$said" = "$lines" ] || fail "$said presentation lines after $lines screens: $(cat "$dir/out.log")"
  # The pointer stays confined to the game's window, which covers the new screen.
  xdotool mousemove $(($1 + 50)) $(($2 + 50))
  wait_until 5 test "$(xdotool getmouselocation | awk '{print $1, $2}')" = "x:$(($1 - 1)) y:$(($2 - 1))" ||
    fail "the pointer on the ${1}x$2 screen stops at $(xdotool getmouselocation)"
  xdotool mousemove 640 360
  results="$results ${1}x$2 at $SCALE,"
done
grep -q "ERROR: \|runtime error" "$dir/out.log" && fail "the changes: $(cat "$dir/out.log")"
f12_ends_at_once
echo "screen change, full screen: 1920x1200 at 2;$results each announced once"
