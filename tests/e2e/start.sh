# The game starts full screen, shows the lit land around the selected person with its ring at
# the centre and the fog elsewhere, plays its tune, and F12 ends it at once with code 0.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
start_game "$dir"

geometry=$(xdotool getwindowgeometry "$GAME_WINDOW")
echo "$geometry" | grep -q "Geometry: 1280x1024" || fail "not full screen: $geometry"

picture=$(shot start)
lit=$(fraction "$picture" 400x300+440+362 "r+g+b > 0.15")
gt "$lit" 0.5 || fail "too little lit land around the centre ($lit)"
ring=$(fraction "$picture" 100x60+590+500 "$RING")
gt "$ring" 0.005 || fail "no green ring at the centre ($ring)"
fog=$(fraction "$picture" 120x120+0+40 "r+g+b > 0.02")
gt 0.05 "$fog" || fail "the far corner is not dark ($fog)"
bars=$(fraction "$picture" 1280x30+0+0 "r+g+b > 0")
[ "$bars" = 0 ] || fail "the bar above the screen is not black ($bars)"

music=$(rms "$dir/audio.raw" 1)
gt "$music" 50 || fail "no music in the capture (RMS $music)"

started=$(date +%s%N)
xdotool key F12
wait_exit 3
code=$EXIT_CODE
elapsed=$((($(date +%s%N) - started) / 1000000))
[ "$code" = 0 ] || fail "F12 ended the game with $code"
[ "$elapsed" -lt 1500 ] || fail "F12 took $elapsed ms"
echo "start: lit $lit ring $ring fog $fog music RMS $music, F12 after $elapsed ms"
