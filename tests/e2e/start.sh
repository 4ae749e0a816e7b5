# The game starts full screen, shows the lit land around the selected person with its ring at
# the centre and the fog elsewhere, with black bars round its scaled picture, plays its tune, and
# F12 ends it at once with code 0; it says once how its frames reach the screen: here, with
# OpenGL only in software, through the window surface, and through OpenGL when the user asks.
# The screen is 1280 x 1024 unless E2E_SCREEN says otherwise.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
start_game "$dir"

geometry=$(xdotool getwindowgeometry "$GAME_WINDOW")
echo "$geometry" | grep -q "Geometry: $(xdotool getdisplaygeometry | tr ' ' x)" || fail "not full screen: $geometry"
# The largest whole factor that fits, the picture centred.
[ "${EXPECT_SCALE:-2}" = "$SCALE" ] || fail "the picture is scaled by $SCALE, not ${EXPECT_SCALE:-2}"

screen=$(xdotool getdisplaygeometry | tr ' ' x)
presentation_line "$dir" "$screen" "$SCALE"
[ "$PRESENT_PATH" = "window surface" ] || fail "presenting through $PRESENT_PATH where OpenGL is software"

# The scene, scaled into black bars; $1 names the shot.
check_picture() {
  picture=$(shot "$1")
  lit=$(fraction "$picture" "$(game_box 200 150 220 165)" "r+g+b > 0.15")
  gt "$lit" 0.5 || fail "$1: too little lit land around the centre ($lit)"
  ring=$(fraction "$picture" "$(game_box 50 30 295 234)" "$RING")
  gt "$ring" 0.005 || fail "$1: no green ring at the centre ($ring)"
  fog=$(fraction "$picture" "$(game_box 60 60 0 4)" "r+g+b > 0.02")
  gt 0.05 "$fog" || fail "$1: the far corner is not dark ($fog)"
  bars=0
  for bar in $(bar_boxes); do
    bars=$((bars + 1))
    brightest=$(convert "$picture" -crop "$bar" +repage -format "%[max]" info:)
    [ "$brightest" = 0 ] || fail "$1: the bar $bar round the picture $GAME_AREA is not black (brightest $brightest)"
  done
  [ "$bars" -gt 0 ] || fail "$1: no bars round the picture $GAME_AREA"
}
check_picture start

# The tune, in what has been captured so far.
music_heard() { music=$(rms "$dir/audio.raw" 1) && gt "$music" 50; }
wait_until 10 music_heard || fail "no music in the capture (RMS $music)"

f12_ends_at_once

# Asked for, the renderer shows the same layout.
gl_dir=$(make_install gl)
start_game "$gl_dir" SDL_FRAMEBUFFER_ACCELERATION=1
presentation_line "$gl_dir" "$screen" "$SCALE"
[ "$PRESENT_PATH" = opengl ] || fail "asked for OpenGL, presenting through $PRESENT_PATH"
check_picture start-opengl
f12_ends_at_once
echo "start: picture $GAME_AREA at scale $SCALE ($bars bars), lit $lit ring $ring fog $fog music RMS $music, F12 after $elapsed ms"
