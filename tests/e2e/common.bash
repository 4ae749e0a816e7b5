# Shared by the end-to-end checks: each runs the real game under Xvfb with openbox, with SDL's
# disk audio driver capturing what it plays. Sourced with the game's path as $1; a script that
# needs another screen sets E2E_SCREEN (WxHxDepth) before sourcing.

if [ -z "${VELMORA_E2E_INNER:-}" ]; then
  exec env VELMORA_E2E_INNER=1 xvfb-run -a -s "-screen 0 ${E2E_SCREEN:-1280x1024x24}" bash "$0" "$@"
fi
set -euo pipefail

GAME_BIN=$(readlink -f "$1")
# Mesa's and D-Bus's exit-time leaks sit in modules already unloaded, where no suppression can
# name them; leaks of our own are the unit tests' to find.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
GAME_PID=""
openbox >/dev/null 2>&1 &
WM_PID=$!

cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null || true
  kill "$WM_PID" 2>/dev/null || true
  if [ "${KEEP_E2E:-0}" = 1 ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A folder holding the game and its data, as the build lays them out: $1 names the folder,
# further arguments are data files to leave out or replace (see the callers).
make_install() {
  local dir="$WORK/$1"
  mkdir -p "$dir"
  cp "$GAME_BIN" "$dir/velmora"
  local data
  for data in Map.Dat Title.Mid Walk.Wav; do cp "$SOURCE_DIR/resources/$data" "$dir/"; done
  echo "$dir"
}

# Starts the game in folder $1 (its working directory too) and waits for its window.
start_game() {
  local dir=$1
  shift
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$@" ./velmora >"$dir/out.log" 2>&1) &
  GAME_PID=$!
  local i
  for i in $(seq 1 100); do
    GAME_WINDOW=$(xdotool search --onlyvisible --class velmora 2>/dev/null | head -n 1 || true)
    [ -n "$GAME_WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before showing its window: $(cat "$dir/out.log")"
    sleep 0.1
  done
  [ -n "$GAME_WINDOW" ] || fail "no game window appeared"
  sleep "${SETTLE:-2}"
}

# Waits up to $1 seconds for the game to end; sets EXIT_CODE to its exit code (or "running").
wait_exit() {
  local limit=$1 i
  EXIT_CODE=running
  for i in $(seq 1 $((limit * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      EXIT_CODE=0
      wait "$GAME_PID" || EXIT_CODE=$?
      GAME_PID=""
      return
    fi
    sleep 0.1
  done
}

shot() { import -window root "$WORK/$1.png"; echo "$WORK/$1.png"; }

# Fraction (0..1) of the pixels in the box W x H + X + Y of a picture that pass an fx test.
fraction() {
  local picture=$1 box=$2 test=$3
  convert "$picture" -crop "$box" +repage -fx "$test ? 1 : 0" -format "%[fx:mean]" info:
}

# The game's screen is 640 x 480 scaled by 2 into the 1280 x 1024 desktop, 32 px bars above and below.
screen_x() { echo $(($1 * 2 + 1)); }
screen_y() { echo $(($2 * 2 + 33)); }
move_to() { xdotool mousemove "$(screen_x "$1")" "$(screen_y 0 "$2")"; }

# RMS of one channel (1 left, 2 right) of a raw capture, from byte $2 on, $3 bytes long.
rms() {
  local file=$1 channel=$2 skip=${3:-0} count=${4:-}
  local part="$WORK/part.raw"
  if [ -n "$count" ]; then
    tail -c +$((skip + 1)) "$file" | head -c "$count" >"$part"
  else
    tail -c +$((skip + 1)) "$file" >"$part"
  fi
  [ -s "$part" ] || { echo 0; return; }
  sox -t raw -r 44100 -e signed -b 16 -c 2 "$part" -n remix "$channel" stat 2>&1 | awk '/RMS +amplitude/ {print $3 * 32768}'
}

# Bigger-than for decimals.
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# CPU ticks (user + system) the game has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
# CPU ticks used over $1 seconds.
cpu_over() {
  local before after
  before=$(cpu_ticks)
  sleep "$1"
  after=$(cpu_ticks)
  echo $((after - before))
}
# Bytes of audio captured so far.
audio_bytes() { stat -c %s "$1/audio.raw"; }
# Pixels that differ between two pictures inside a box.
changed() {
  convert "$1" -crop "$3" +repage "$WORK/a.png"
  convert "$2" -crop "$3" +repage "$WORK/b.png"
  compare -metric AE -fuzz 2% "$WORK/a.png" "$WORK/b.png" null: 2>&1 || true
}

# Footsteps in the capture of folder $1 from byte $2 on, over $3 windows of 25 ms: each one is a
# jump of the level from the quieter of the two windows before, whatever the frame rate.
footsteps() {
  local dir=$1 offset=$2 count=$3 window=$((44100 * 4 / 40))
  local levels=(0 0) onsets=0 counted=0 k level n low
  for k in $(seq 0 $((count - 1))); do
    level=$(rms "$dir/audio.raw" 1 $((offset + k * window)) "$window")
    levels+=("${level%.*}")
    n=${#levels[@]}
    low=$((levels[n - 2] < levels[n - 3] ? levels[n - 2] : levels[n - 3]))
    if [ $((levels[n - 1] - low)) -gt 2500 ] && [ "$counted" = 0 ]; then
      onsets=$((onsets + 1))
      counted=1
    else
      counted=0
    fi
  done
  echo "$onsets"
}

# The bright green of the selected person's ring, which no terrain has.
RING="g > 0.78 && r < 0.4 && b < 0.4"

# Screen position "x y" of the top-left of the selected person's green ring in a picture, or "none".
ring_at() {
  convert "$1" -crop 1280x960+0+32 +repage -fx "$RING ? 1 : 0" "$WORK/ring.png"
  local box
  box=$(convert "$WORK/ring.png" -trim -format "%w %h %X %Y" info: 2>/dev/null || echo "0 0 0 0")
  set -- $box
  if [ "$1" -le 1 ] || [ "$1" -gt 200 ]; then echo none; else echo "${3#+} $((${4#+} + 32))"; fi
}
