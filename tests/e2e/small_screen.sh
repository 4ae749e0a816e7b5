# On a screen smaller than the game the picture is scaled down to fit, whole and centred, and
# every edge still scrolls the view.
E2E_SCREEN=320x240x24
source "$(dirname "$0")/common.bash"

dir=$(make_install small)
SETTLE=0.5 start_game "$dir"
xdotool mousemove 160 120

# Whole game at half size: the ring of the selected person at the centre, land around it.
deadline=$((SECONDS + 10))
until picture=$(shot small) && gt "$(fraction "$picture" 50x30+135+110 "$RING")" 0.005; do
  [ $SECONDS -lt $deadline ] || fail "no ring at the centre of the scaled-down screen"
  sleep 0.2
done
lit=$(fraction "$picture" 200x150+60+45 "r+g+b > 0.15")
gt "$lit" 0.5 || fail "too little lit land around the centre ($lit)"

# Each edge, at the screen's outermost pixel, moves the view: the picture changes a lot.
for edge in "0 120" "319 120" "160 0" "160 239"; do
  before=$(shot before)
  set -- $edge
  xdotool mousemove "$1" "$2"
  deadline=$((SECONDS + 5))
  until after=$(shot after) && [ "$(changed "$before" "$after" 320x240+0+0 | cut -d' ' -f1)" -gt 8000 ]; do
    [ $SECONDS -lt $deadline ] || fail "the pointer at ($edge) does not scroll the view"
    sleep 0.2
  done
  xdotool mousemove 160 120
done

xdotool key F12
wait_exit 3; [ "$EXIT_CODE" = 0 ] || fail "F12 ended the game with $EXIT_CODE"
echo "small screen: scaled down with the ring at the centre, lit $lit, all four edges scroll"
