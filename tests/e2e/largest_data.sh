# The largest footstep and tune the game accepts: a mono 16-bit 44.1 kHz wave of 16 MiB of
# samples (32 MiB once mixed in stereo) and a Title.Mid of 16 MB of notes, four million events.
# Both play, F12 ends the game at once, and the game's peak memory (VmHWM) stays under 200 MB.
# The time the window took is reported, not judged: a loaded machine stretches it (the load
# itself is timed by BM_LoadTheLargestTune).
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/data.bash"

dir=$(make_install largest)
largest_footstep "$dir/Walk.Wav"
largest_tune "$dir/Title.Mid"
[ "$(stat -c %s "$dir/Title.Mid")" -le $((16 << 20)) ] || fail "the tune is over the limit"

# Under AddressSanitizer freed blocks would stay held, counted as the game's own.
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=0"
started=$(date +%s%N)
WAIT_SCENE=0 start_game "$dir"
shown=$((($(date +%s%N) - started) / 1000000))
wait_scene 20 "$dir"

# Two seconds of sound: the tune's notes (the footstep plays only as the person walks).
wait_until 10 bash -c "[ \$(stat -c %s '$dir/audio.raw' 2>/dev/null || echo 0) -gt 352800 ]" ||
  fail "the sound did not run"
music=$(rms "$dir/audio.raw" 1)
gt "$music" 50 || fail "nothing heard (RMS $music)"
grep -q "stays silent" "$dir/out.log" && fail "a file was refused: $(cat "$dir/out.log")"

peak=$(awk '/VmHWM/ {print $2}' "/proc/$GAME_PID/status")
f12_ends_at_once
[ "$peak" -lt $((200 * 1024)) ] || fail "peak memory $((peak / 1024)) MB"
echo "largest data: window in $shown ms, F12 in $elapsed ms, peak memory $((peak / 1024)) MB, RMS $music"
