# On a screen smaller than the game the picture is scaled down to fit, whole and centred, and
# every edge still scrolls the view.
E2E_SCREEN=320x240x24
source "$(dirname "$0")/common.bash"

dir=$(make_install small)
start_game "$dir"
presentation_line "$dir" 320x240 0.5
move_to 320 240

# Whole game at half size: the ring of the selected person at the centre, land around it.
deadline=$((SECONDS + 10))
until picture=$(shot small) && gt "$(fraction "$picture" "$(game_box 100 60 270 220)" "$RING")" 0.005; do
  [ $SECONDS -lt $deadline ] || fail "no ring at the centre of the scaled-down screen"
  sleep 0.2
done
lit=$(fraction "$picture" "$(game_box 400 300 120 90)" "r+g+b > 0.15")
gt "$lit" 0.5 || fail "too little lit land around the centre ($lit)"

# Each edge, at the screen's outermost pixel, moves the view: the picture changes a lot.
mid_x=$((AREA_X + AREA_W / 2)) mid_y=$((AREA_Y + AREA_H / 2))
for edge in "$AREA_X $mid_y" "$((AREA_X + AREA_W - 1)) $mid_y" "$mid_x $AREA_Y" "$mid_x $((AREA_Y + AREA_H - 1))"; do
  before=$(shot before)
  set -- $edge
  xdotool mousemove "$1" "$2"
  deadline=$((SECONDS + 5))
  until after=$(shot after) && [ "$(changed "$before" "$after" "$GAME_AREA" | cut -d' ' -f1)" -gt 8000 ]; do
    [ $SECONDS -lt $deadline ] || fail "the pointer at ($edge) does not scroll the view"
    sleep 0.2
  done
  move_to 320 240
done

xdotool key F12
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "F12 ended the game with $EXIT_CODE"
[ "$SCALE" = 0.5 ] || fail "scaled by $SCALE, not 0.5"
echo "small screen: scaled down with the ring at the centre, lit $lit, all four edges scroll"
