# Alt+Enter switches a walking game from full screen to a window and back: each side shows the
# scene at its own scale, the walk goes on, the choice is written to the settings file, and the
# next start begins in it. --fullscreen wins over the file for one start; a damaged file is
# ignored with one line per entry.
source "$(dirname "$0")/common.bash"

settings="$XDG_CONFIG_HOME/velmora/settings"
dir=$(make_install switch)

# The window covers the screen (full screen) or not (windowed), with a drawn scene in it.
showing() {
  local want=$1
  give_focus
  E2E_WINDOWED=$([ "$want" = window ] && echo 1 || echo 0) layout || return 1
  if [ "$want" = window ]; then [ "$WIN_W $WIN_H" != "$(xdotool getdisplaygeometry)" ] || return 1; fi
  gt "$(fraction "$(shot "showing-$want")" "$(game_box 200 150 220 165)" "r+g+b > 0.15")" 0.1
}

start_game "$dir"
full_scale=$SCALE
shot full-1 >/dev/null
# A walk of a few cells, then the switch while the person is on the way.
move_to 320 200
move_to $((330 + 6 * 30)) $((241 - 6 * 14))
xdotool click 3
frames_run "$dir" 5 5 || fail "no frames after the walk order"
xdotool key alt+Return
wait_until 10 showing window || fail "Alt+Enter did not bring the game into a window: $(xwininfo -id "$GAME_WINDOW" | tr '\n' ' ')"
window_geometry="${WIN_W}x$WIN_H, scale $SCALE"
[ "$SCALE" = 1 ] || fail "the window on $(xdotool getdisplaygeometry) shows scale $SCALE, not 1"
frames_run_pointing "$dir" 5 10 || fail "no frames in the window"
shot window >/dev/null
grep -qx "fullscreen=no" "$settings" || fail "the window was not remembered: $(cat "$settings" 2>&1)"
xdotool key alt+Return
wait_until 10 showing full || fail "Alt+Enter did not bring the game back to full screen"
[ "$SCALE" = "$full_scale" ] || fail "full screen again at scale $SCALE, first at $full_scale"
frames_run_pointing "$dir" 5 10 || fail "no frames back in full screen"
shot full-2 >/dev/null
grep -qx "fullscreen=yes" "$settings" || fail "full screen was not remembered: $(cat "$settings")"
lines=$(grep -c '^velmora: presenting through ' "$dir/out.log" || true)
[ "$lines" = 3 ] || fail "$lines presentation lines for three displays: $(cat "$dir/out.log")"
grep -q "ERROR: \|runtime error" "$dir/out.log" && fail "the switches: $(cat "$dir/out.log")"
f12_ends_at_once

# The next start takes the remembered window; --fullscreen wins over it for one start.
printf 'fullscreen=no\n' >"$settings"
WAIT_SCENE=0 start_game "$dir"
wait_until 20 showing window || fail "the remembered window was not taken at the start"
f12_ends_at_once
GAME_ARGS=--fullscreen WAIT_SCENE=0 start_game "$dir"
wait_until 20 showing full || fail "--fullscreen did not win over the remembered window"
f12_ends_at_once
grep -qx "fullscreen=no" "$settings" || fail "a start alone rewrote the settings: $(cat "$settings")"

# A damaged file: each bad entry gives one line, and the built-in full screen stands.
printf 'fullscreen=maybe\n\x01\x02garbage\nfullscreen\n' >"$settings"
WAIT_SCENE=0 start_game "$dir"
wait_until 20 showing full || fail "a damaged settings file did not leave the built-in full screen"
f12_ends_at_once
ignored=$(grep -c '^velmora: settings line [0-9]* (.*): .*ignored$' "$dir/out.log" || true)
[ "$ignored" = 3 ] || fail "$ignored lines for three damaged entries: $(cat "$dir/out.log")"
echo "switch: full screen at scale $full_scale, window $window_geometry, back at scale $SCALE; remembered, overridden by --fullscreen, damaged file ignored in $ignored lines"
