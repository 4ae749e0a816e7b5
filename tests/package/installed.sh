# The installed game, started as its menu entry starts it (the entry's command, found on PATH,
# from the player's home folder, which holds no Walk.Wav): it plays the footstep it was installed
# with, its window's class is the entry's id, and the window carries the game's icon.
source "$(dirname "$0")/../e2e/common.bash"

build=$(dirname "$GAME_BIN")
DESTDIR="$WORK/root" cmake --install "$build" >"$WORK/install.log" 2>&1 || fail "install: $(cat "$WORK/install.log")"
id=io.github.velmora.Velmora
entry=$(find "$WORK/root" -path "*/share/applications/$id.desktop")
[ -f "$entry" ] || fail "no desktop entry $id.desktop"
launcher=$(find "$WORK/root" -type f -name velmora ! -path '*/libexec/*')
[ -x "$launcher" ] || fail "no launcher: $launcher"
game=$(find "$WORK/root" -type f -path '*/libexec/velmora/velmora')
[ -f "$game" ] || fail "no game under libexec"
# Footsteps only in the capture: the tune's link is taken from this scratch install.
rm "$(dirname "$game")/Title.Mid"

home="$WORK/home"
mkdir "$home"
command=$(sed -n 's/^Exec=//p' "$entry")
[ "$command" = velmora ] || fail "the entry runs '$command'"
(cd "$home" && exec env HOME="$home" PATH="$(dirname "$launcher"):$PATH" SDL_AUDIODRIVER=disk \
  SDL_DISKAUDIOFILE="$WORK/audio.raw" $command >"$WORK/out.log" 2>&1) &
GAME_PID=$!
window_shown() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at once: $(cat "$WORK/out.log")"
  GAME_WINDOW=$(xdotool search --onlyvisible --class velmora 2>/dev/null | head -n 1 || true)
  [ -n "$GAME_WINDOW" ]
}
wait_until 20 window_shown || fail "no game window appeared"
wait_scene 20 "$WORK"
[ "$(readlink "/proc/$GAME_PID/cwd")" = "$home" ] || fail "the game runs in $(readlink "/proc/$GAME_PID/cwd")"
[ ! -e "$home/Walk.Wav" ] || fail "a Walk.Wav appeared in the home folder"

# Both halves of WM_CLASS are the id (xdotool above found it by the part "velmora"), as the
# entry's StartupWMClass says.
class=$(xprop -id "$GAME_WINDOW" WM_CLASS)
[ "$class" = "WM_CLASS(STRING) = \"$id\", \"$id\"" ] || fail "the window's class: $class"
[ "$(sed -n 's/^StartupWMClass=//p' "$entry")" = "$id" ] || fail "the entry's StartupWMClass is not $id"
icon=$(xprop -id "$GAME_WINDOW" _NET_WM_ICON)
icon=${icon%%$'\n'*}
[[ $icon == *"Icon (64 x 64):"* ]] || fail "the window carries no 64-pixel icon: $icon"

# A walk of three steps, as in the end-to-end play check: a footstep at each, all within the 2 s
# of capture after the click.
move_to 420 227
offset=$(audio_bytes "$WORK")
xdotool click 3
window=$((44100 * 4 / 40))
wait_until 10 audio_past "$WORK" $((offset + 80 * window)) || fail "the capture stalled"
onsets=$(footsteps "$WORK" "$offset" 80)
loudest=$(rms "$WORK/audio.raw" 1 "$offset" $((80 * window)))
[ "$onsets" -ge 3 ] || fail "only $onsets footsteps during a three-step walk (RMS $loudest): $(cat "$WORK/out.log")"
f12_ends_at_once
echo "installed: started from $home by the entry's '$command'; $onsets footsteps in 2 s, left RMS $loudest; class $id; icon 64 x 64; F12 after $elapsed ms"
