# On a screen smaller than the game the picture is scaled down to fit, whole and centred, and
# every edge still scrolls the view.
E2E_SCREEN=320x240x24
source "$(dirname "$0")/common.bash"

dir=$(make_install small)
LIT_BOX=""

# A fresh game with the pointer in the middle, waited on until it shows the ring of the selected
# person at the centre, lit land around it; sets PICTURE to that shot.
start_centred() {
  start_game "$dir"
  move_to 320 240
  LIT_BOX=$(game_box 400 300 120 90)
  local deadline=$((SECONDS + 10))
  until PICTURE=$(shot small) && gt "$(fraction "$PICTURE" "$(game_box 100 60 270 220)" "$RING")" 0.005 &&
    lit=$(fraction "$PICTURE" "$LIT_BOX" "r+g+b > 0.15") && gt "$lit" 0.5; do
    [ $SECONDS -lt $deadline ] || fail "no ring at the centre of the scaled-down screen, or too little lit land around it (${lit:-none})"
    sleep 0.2
  done
}

start_centred
presentation_line "$dir" 320x240 0.5
[ "$SCALE" = 0.5 ] || fail "scaled by $SCALE, not 0.5"

# Each edge, at the screen's outermost pixel, moves the view: the picture changes a lot. Each
# starts from a fresh game, with lit land to move: how far a view travels over a few polls
# depends on how loaded the machine is, and a view that drifted into the fog shows no change.
mid_x=$((AREA_X + AREA_W / 2)) mid_y=$((AREA_Y + AREA_H / 2))
first=1
for edge in "$AREA_X $mid_y" "$((AREA_X + AREA_W - 1)) $mid_y" "$mid_x $AREA_Y" "$mid_x $((AREA_Y + AREA_H - 1))"; do
  if [ "$first" = 0 ]; then
    xdotool key F12
    wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "F12 ended the game with $EXIT_CODE"
    start_centred
  fi
  first=0
  set -- $edge
  xdotool mousemove "$1" "$2"
  deadline=$((SECONDS + 10))
  until after=$(shot after) && [ "$(changed "$PICTURE" "$after" "$GAME_AREA" | cut -d' ' -f1)" -gt 8000 ]; do
    [ $SECONDS -lt $deadline ] || fail "the pointer at ($edge) does not scroll the view"
    sleep 0.2
  done
done

xdotool key F12
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "F12 ended the game with $EXIT_CODE"
echo "small screen: scaled down with the ring at the centre, lit $lit, all four edges scroll"
