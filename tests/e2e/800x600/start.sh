# The 800 x 600 game starts full screen: on the 1280 x 1024 desktop its screen is shown unscaled
# with black bars all round, the lit land around the selected person and its ring at the centre,
# the fog elsewhere; F12 ends it at once with code 0.
GAME_SIZE=800x600
source "$(dirname "$0")/../common.bash"
box() { game_box "$@"; }

dir=$(make_install game)
start_game "$dir"
# 800 x 600 fits the desktop only at a factor of 1, centred.
[ "$SCALE" = 1 ] || fail "the picture is scaled by $SCALE, not shown unscaled"
left=$AREA_X
top=$AREA_Y

deadline=$((SECONDS + 20))
until xdotool getwindowgeometry "$GAME_WINDOW" | grep -q "Geometry: 1280x1024"; do
  [ "$SECONDS" -lt "$deadline" ] || fail "not full screen: $(xdotool getwindowgeometry "$GAME_WINDOW")"
  sleep 0.1
done

# The selected person stands on the origin cell, whose anchor is (390, 322); its ring lies just
# above, around (391, 292).
lit_box=$(box 200 150 300 225)
ring_box=$(box 100 60 340 265)
until
  picture=$(shot start)
  lit=$(fraction "$picture" "$lit_box" "r+g+b > 0.15")
  ring=$(fraction "$picture" "$ring_box" "$RING")
  gt "$lit" 0.5 && gt "$ring" 0.005
do
  [ "$SECONDS" -lt "$deadline" ] || fail "no lit land ($lit) or no ring ($ring) at the centre"
  sleep 0.2
done

# Where the ring is, exactly: the game's screen is not scaled, only moved by the bars. Searched
# for in the middle of the game's screen, where any ring of a scaled picture would also fall.
search=(200 160 290 220)
convert "$picture" -crop "$(box "${search[@]}")" +repage -fx "$RING ? 1 : 0" "$WORK/ring.png"
read -r ring_w ring_h ring_x ring_y <<<"$(convert "$WORK/ring.png" -trim -format "%w %h %X %Y" info:)"
ring_x=$((${ring_x#+} + search[2]))
ring_y=$((${ring_y#+} + search[3]))
ring_at="${ring_w}x$ring_h at ($ring_x, $ring_y)"
if [ "$ring_w" -gt 40 ] || [ "$ring_h" -gt 16 ]; then fail "the ring is not one unscaled ring: $ring_at"; fi
if [ "$ring_x" -lt 370 ] || [ "$ring_x" -gt 376 ] || [ "$ring_y" -lt 283 ] || [ "$ring_y" -gt 289 ]; then
  fail "the ring is $ring_at on the game's screen, not around (373, 286)"
fi

fog=$(fraction "$picture" "$(box 120 120 0 0)" "r+g+b > 0.02")
gt 0.05 "$fog" || fail "the far corner is not dark ($fog)"
for bar in $(bar_boxes); do
  brightest=$(convert "$picture" -crop "$bar" +repage -format "%[max]" info:)
  [ "$brightest" = 0 ] || fail "the bar $bar is not black (brightest $brightest)"
done

f12_ends_at_once
echo "800x600 start: lit $lit ring $ring ($ring_at) fog $fog, F12 after $elapsed ms"
