# A damaged default-GM.sf2 beside a sound TimGM6mb.sf2 in the system's soundfont folder: the game
# passes over the damaged one with one line on stderr and plays its tune with the other. The
# folder is replaced by a bind mount in a mount namespace of the game's own, which needs root;
# without it the check says so and passes.
source "$(dirname "$0")/common.bash"

sound=/usr/share/sounds/sf2/TimGM6mb.sf2
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
  echo "soundfont fallback: not root, so no private mount: not checked"
  exit 0
fi
[ -f "$sound" ] || fail "$sound is not installed"

fonts="$WORK/sf2"
mkdir -p "$fonts"
# Its first 64 KiB: the header promises samples that are not there.
head -c 65536 "$sound" >"$fonts/default-GM.sf2"
cp "$sound" "$fonts/TimGM6mb.sf2"

dir=$(make_install fallback)
# The game goes on under its own name, in a namespace where the folder is ours; the same process
# all the way (each step execs the next), so the checks end it as they end any game.
mv "$dir/velmora" "$dir/velmora.bin"
cat >"$dir/velmora" <<SCRIPT
#!/bin/sh
exec unshare -m sh -c 'mount --bind "$fonts" /usr/share/sounds/sf2 && exec "\$0" "\$@"' "$dir/velmora.bin" "\$@"
SCRIPT
chmod +x "$dir/velmora"
start_game "$dir"

music_heard() { music=$(rms "$dir/audio.raw" 1) && gt "$music" 50; }
wait_until 10 music_heard || fail "no music in the capture (RMS $music): $(cat "$dir/out.log")"
f12_ends_at_once
lines=$(grep -E '^velmora|fluidsynth' "$dir/out.log" | grep -v '^velmora: presenting' || true)
expected="velmora: the soundfont /usr/share/sounds/sf2/default-GM.sf2 does not load; the next one is tried."
[ "$lines" = "$expected" ] || fail "stderr said: $lines"
echo "soundfont fallback: music RMS $music with one line: $lines"
