# With no display to open, the game says so and ends with code 1 instead of running unseen.
source "$(dirname "$0")/common.bash"

dir=$(make_install game)
# A runtime folder as a login session has one, without a Wayland socket in it: otherwise the
# Wayland client library complains on stderr of its own.
mkdir -m 700 "$WORK/run"
(cd "$dir" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$WORK/run" \
  SDL_AUDIODRIVER=dummy ./velmora >"$dir/out.log" 2>"$dir/err.log") &
GAME_PID=$!
wait_exit 10
[ "$EXIT_CODE" != running ] || fail "the game kept running without a display"
[ "$EXIT_CODE" = 1 ] || fail "exit code $EXIT_CODE, not 1, without a display"
[ ! -s "$dir/out.log" ] || fail "it printed on stdout: $(cat "$dir/out.log")"
lines=$(grep -c . "$dir/err.log" || true)
[ "$lines" = 1 ] || fail "$lines lines on stderr, not one: $(cat "$dir/err.log")"
grep -q '^velmora: No display:' "$dir/err.log" || fail "no 'No display' message: $(cat "$dir/err.log")"
echo "nodisplay: $(cat "$dir/err.log")"
