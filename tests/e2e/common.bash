# Shared by the end-to-end checks: each runs the real game under Xvfb with openbox, with SDL's
# disk audio driver capturing what it plays. Sourced with the game's path as $1; a script that
# needs another screen sets E2E_SCREEN (WxHxDepth) before sourcing, one for a game of another
# picture size GAME_SIZE (WxH), one for a windowed game E2E_WINDOWED=1, one for a bare X server
# with no window manager E2E_NO_WM=1, one whose screen changes size under the game
# E2E_SCREEN_CHANGES=1 (the screen then starts at its largest: see screen_size). Positions in the
# checks are game pixels, taken to the screen through the game window's real geometry (see layout).

if [ -z "${VELMORA_E2E_INNER:-}" ]; then
  # xvfb-run -a takes the first display number without a lock file, so two starting at once
  # elsewhere on the machine can pick the same one and one of them fails to start: then it is
  # tried again. The check itself leaves a mark once it runs, which tells the two failures apart.
  # Xvfb's screen never grows past its first size, and modes made by a short-lived xrandr would
  # go with a server reset when no other client holds on.
  server_args="-screen 0 ${E2E_SCREEN:-1280x1024x24}"
  [ "${E2E_SCREEN_CHANGES:-0}" = 1 ] && server_args="$server_args +extension RANDR -noreset"
  started=$(mktemp -u /tmp/velmora-e2e-started.XXXXXX)
  for try in 1 2 3; do
    status=0
    env VELMORA_E2E_INNER=1 VELMORA_E2E_STARTED="$started" \
      xvfb-run -a -s "$server_args" bash "$0" "$@" || status=$?
    if [ -e "$started" ]; then
      rm -f "$started"
      exit "$status"
    fi
    echo "the X server did not start (try $try of 3)" >&2
    sleep "$try"
  done
  exit 1
fi
set -euo pipefail
: >"${VELMORA_E2E_STARTED:-/dev/null}"

GAME_BIN=$(readlink -f "$1")
# Mesa's and D-Bus's exit-time leaks sit in modules already unloaded, where no suppression can
# name them; leaks of our own are the unit tests' to find.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
GAME_PID=""
# The games remember their window mode here, never in the home folder of whoever runs the checks.
export XDG_CONFIG_HOME="$WORK/config"
WM_PID=""
start_wm() {
  openbox >>"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
}
[ "${E2E_NO_WM:-0}" = 1 ] || start_wm

# ImageMagick's threads only add to the load that slows every check's polling down.
export MAGICK_THREAD_LIMIT=1

# Games this check started: every copy of the game runs from a folder under $WORK.
own_games() {
  local pid exe
  for pid in $(pgrep -x velmora 2>/dev/null); do
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    [[ $exe == "$WORK"/* ]] && echo "$pid"
  done
  return 0
}

# Ends game $1: asked first, then killed after a grace period; returns once it is gone.
end_game() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 1 30); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  for i in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
}

# Whatever way the check ends, no game it started outlives it: they go before the X server does.
cleanup() {
  local pid
  for pid in $GAME_PID $(own_games); do end_game "$pid"; done
  [ -z "$WM_PID" ] || kill "$WM_PID" 2>/dev/null || true
  if [ "${KEEP_E2E:-0}" = 1 ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A window made before the window manager runs is never made full screen (nothing does that on
# a bare X server), so nothing starts until it has said it is there.
# One that has not said so within 10 s, or has ended, is started again, twice at most.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wm_tries=1
wm_wait_deadline=$((SECONDS + 10))
until [ -z "$WM_PID" ] || wm_ready; do
  if [ "$SECONDS" -ge "$wm_wait_deadline" ] || ! kill -0 "$WM_PID" 2>/dev/null; then
    [ "$wm_tries" -lt 3 ] || fail "the window manager did not come up in 3 starts: $(tr '\n' ' ' <"$WORK/openbox.log")"
    kill "$WM_PID" 2>/dev/null || true
    wm_tries=$((wm_tries + 1))
    start_wm
    wm_wait_deadline=$((SECONDS + 10))
  fi
  sleep 0.05
done

# Changes the screen to $1 x $2 as a player's change of resolution does (xrandr: a mode of that
# size on Xvfb's one output, and the screen to match), and waits for the server to say so.
screen_size() {
  local mode="velmora-$1x$2"
  if ! xrandr | grep -q "^ *$mode "; then
    xrandr --newmode "$mode" 60 "$1" $(($1 + 8)) $(($1 + 16)) $(($1 + 24)) "$2" $(($2 + 1)) $(($2 + 2)) $(($2 + 3)) ||
      fail "xrandr made no $1x$2 mode"
    xrandr --addmode screen "$mode" || fail "xrandr took no $1x$2 mode"
  fi
  xrandr --output screen --mode "$mode" --fb "$1x$2" || fail "xrandr did not change the screen to $1x$2"
  wait_until 10 test "$(xdotool getdisplaygeometry)" = "$1 $2" || fail "the screen is not $1x$2: $(xdotool getdisplaygeometry)"
}

# A folder holding the game and its data, as the build lays them out: $1 names the folder,
# further arguments are data files to leave out or replace (see the callers).
make_install() {
  local dir="$WORK/$1"
  mkdir -p "$dir"
  cp "$GAME_BIN" "$dir/velmora"
  local data
  for data in Map.Dat Title.Mid Walk.Wav; do cp "$SOURCE_DIR/resources/$data" "$dir/"; done
  # The catalogs of its texts, which the build puts beside the game.
  cp -r "$(dirname "$GAME_BIN")/locale" "$dir/"
  echo "$dir"
}

# Starts the game in folder $1 (its working directory too), with the further arguments as
# environment settings and the array GAME_ARGS as its command line, and waits for its window, then
# (unless WAIT_SCENE=0, for games that only show an error box) for a drawn scene in it; sets the layout.
start_game() {
  local dir=$1
  shift
  # A game leaving full screen drops the pointer at an edge, where the next game's view would
  # drift off into the fog at once: each start has it in the middle of the screen, unless the
  # check placed it on purpose (E2E_POINTER_PLACED=1).
  [ "${E2E_POINTER_PLACED:-0}" = 1 ] || xdotool mousemove $(xdotool getdisplaygeometry | awk '{print int($1 / 2), int($2 / 2)}')
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" $(frame_count_env "$dir") "$@" ./velmora ${GAME_ARGS[@]+"${GAME_ARGS[@]}"} >"$dir/out.log" 2>&1) &
  GAME_PID=$!
  local i
  for i in $(seq 1 100); do
    GAME_WINDOW=$(xdotool search --onlyvisible --class velmora 2>/dev/null | head -n 1 || true)
    [ -n "$GAME_WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before showing its window: $(cat "$dir/out.log")"
    sleep 0.1
  done
  [ -n "$GAME_WINDOW" ] || fail "no game window appeared"
  GAME_SHOWN_AT=$SECONDS
  [ "${WAIT_SCENE:-1}" = 0 ] || wait_scene 20 "$dir"
}

# The game's picture size, GAME_SIZE (WxH, 640x480 unless a script says otherwise).
GAME_W=${GAME_SIZE:-640x480}
GAME_H=${GAME_W#*x}
GAME_W=${GAME_W%x*}

# Reads the game window's geometry and sets where the game's picture lies on the screen: SCALE
# (the largest whole factor that fits, or below 1 the factor that fits it whole), AREA_X AREA_Y
# AREA_W AREA_H (the picture's screen box) and GAME_AREA ("WxH+X+Y"). Full screen, the window
# covers the screen once the window manager has made it so: false until then.
layout() {
  local info wx wy ww wh
  # xwininfo gives the client area's own place, frame left out.
  info=$(xwininfo -id "$GAME_WINDOW" 2>/dev/null) || return 1
  read -r wx wy ww wh <<<"$(echo "$info" | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /^ *Width/ {w = $2} /^ *Height/ {h = $2} END {print x + 0, y + 0, w + 0, h + 0}')"
  [ -n "$wh" ] || return 1
  if [ "${E2E_WINDOWED:-0}" = 0 ]; then
    [ "$ww $wh" = "$(xdotool getdisplaygeometry)" ] || return 1
  fi
  read -r SCALE AREA_W AREA_H <<<"$(awk -v w="$ww" -v h="$wh" -v gw="$GAME_W" -v gh="$GAME_H" 'BEGIN {
    k = int(w / gw); if (int(h / gh) < k) k = int(h / gh)
    if (k < 1) { k = w / gw; if (h / gh < k) k = h / gh }
    printf "%s %d %d\n", k, gw * k + 0.5, gh * k + 0.5 }')"
  AREA_X=$((wx + (ww - AREA_W) / 2))
  AREA_Y=$((wy + (wh - AREA_H) / 2))
  GAME_AREA="${AREA_W}x$AREA_H+$AREA_X+$AREA_Y"
  WIN_X=$wx WIN_Y=$wy WIN_W=$ww WIN_H=$wh
}

# Checks that stderr in folder $1 holds exactly one line on how frames reach the screen, for
# the screen size $2 (WxH) and scale $3; sets PRESENT_PATH to the path it names.
presentation_line() {
  local log=$1/out.log lines line
  lines=$(grep -c '^velmora: presenting through ' "$log" || true)
  [ "$lines" = 1 ] || fail "the presentation is announced $lines times: $(cat "$log")"
  line=$(grep '^velmora: presenting through ' "$log")
  [[ $line =~ ^velmora:\ presenting\ through\ (.+)\ at\ $2,\ scale\ $3(\ \(.*\))?$ ]] ||
    fail "the presentation line is not for $2 at scale $3: $line"
  PRESENT_PATH=${BASH_REMATCH[1]}
}

# Waits up to $1 seconds for the window to show a drawn scene: lit land around the centre of
# the game's picture, where the fog never lies at the start. A failure quotes what the game in
# folder $2 said, its presentation line among it.
wait_scene() {
  local deadline=$((SECONDS + $1)) lit=none
  while :; do
    give_focus
    if layout; then
      lit=$(fraction "$(shot scene-wait)" "$(game_box 200 150 220 165)" "r+g+b > 0.15")
      gt "$lit" 0.1 && layout && return
    fi
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before drawing its scene"
    [ "$SECONDS" -lt "$deadline" ] || fail "no drawn scene in the window within $1 s (lit $lit, $(xdotool getwindowgeometry "$GAME_WINDOW" | tr '\n' ' ')); the game said: $(tr '\n' ' ' <"$2/out.log")"
    sleep 0.1
  done
}

# A full-screen game draws only while it has the focus, and on a loaded machine the window
# manager now and then leaves a new window without it, as a player would see who then clicks on
# it: the game's window is given the focus when, two seconds after it appeared, it has none.
give_focus() {
  [ -n "${GAME_WINDOW:-}" ] || return 0
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$GAME_WINDOW" ] && return 0
  [ $((SECONDS - ${GAME_SHOWN_AT:-SECONDS})) -ge 2 ] || return 0
  xdotool windowactivate "$GAME_WINDOW" 2>/dev/null || true
}

# Waits up to $1 seconds for the command in the other arguments to succeed; false if it never does.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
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

# F12 ends the game with code 0 well within a second and a half; sets elapsed (ms).
f12_ends_at_once() {
  local started
  started=$(date +%s%N)
  xdotool key F12
  wait_exit 3
  elapsed=$((($(date +%s%N) - started) / 1000000))
  [ "$EXIT_CODE" = 0 ] || fail "F12 ended the game with $EXIT_CODE"
  [ "$elapsed" -lt 1500 ] || fail "F12 took $elapsed ms"
}

shot() { import -window root "$WORK/$1.png"; echo "$WORK/$1.png"; }

# Fraction (0..1) of the pixels in the box W x H + X + Y of a picture that pass an fx test.
fraction() {
  local picture=$1 box=$2 test=$3
  convert "$picture" -crop "$box" +repage -fx "$test ? 1 : 0" -format "%[fx:mean]" info:
}

# Game pixels to screen pixels, by the layout: a point's screen pixel (the middle of the block a
# game pixel covers), a length, and a box given as game width, height, left and top.
screen_x() { awk -v x="$1" -v k="$SCALE" -v o="$AREA_X" 'BEGIN { printf "%d\n", o + (x + 0.5) * k }'; }
screen_y() { awk -v y="$2" -v k="$SCALE" -v o="$AREA_Y" 'BEGIN { printf "%d\n", o + (y + 0.5) * k }'; }
scaled() { awk -v n="$1" -v k="$SCALE" 'BEGIN { printf "%d\n", n * k + (n < 0 ? -0.5 : 0.5) }'; }
game_box() {
  awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" -v k="$SCALE" -v ox="$AREA_X" -v oy="$AREA_Y" \
    'BEGIN { printf "%dx%d+%d+%d\n", w * k + 0.5, h * k + 0.5, ox + x * k + 0.5, oy + y * k + 0.5 }'
}
move_to() { xdotool mousemove "$(screen_x "$1")" "$(screen_y 0 "$2")"; }

# The black bars around the game's picture, as boxes (none where the picture fills the window).
bar_boxes() {
  local right=$((WIN_X + WIN_W - AREA_X - AREA_W)) bottom=$((WIN_Y + WIN_H - AREA_Y - AREA_H))
  [ "$AREA_Y" -gt "$WIN_Y" ] && echo "${WIN_W}x$((AREA_Y - WIN_Y))+$WIN_X+$WIN_Y"
  [ "$bottom" -gt 0 ] && echo "${WIN_W}x$bottom+$WIN_X+$((AREA_Y + AREA_H))"
  [ "$AREA_X" -gt "$WIN_X" ] && echo "$((AREA_X - WIN_X))x$AREA_H+$WIN_X+$AREA_Y"
  [ "$right" -gt 0 ] && echo "${right}x$AREA_H+$((AREA_X + AREA_W))+$AREA_Y"
  return 0
}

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

# The game's frames are counted by a small library preloaded into it (tests/e2e/FrameCount.cpp,
# named by VELMORA_FRAME_COUNT_LIB), which adds one to a count in folder $1's frames.count at each
# picture handed to the screen. The environment that does so, for env; none where there is no
# such library (the package's checks).
frame_count_env() {
  [ -n "${VELMORA_FRAME_COUNT_LIB:-}" ] || return 0
  [ -f "$VELMORA_FRAME_COUNT_LIB" ] || fail "no frame counter at $VELMORA_FRAME_COUNT_LIB"
  # The counter comes before the sanitizers' runtime in the list of libraries, which is harmless.
  echo "LD_PRELOAD=$VELMORA_FRAME_COUNT_LIB VELMORA_FRAME_COUNT_FILE=$1/frames.count ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0"
}
# Frames the game started in folder $1 (the latest start) has handed to the screen so far.
frames_shown() {
  local count
  count=$(od -An -t u8 -N 8 "$1/frames.count" 2>/dev/null | tr -d ' ')
  echo "${count:-0}"
}
# Pictures the game in folder $1 has had the X server move so far (a scrolled view, moved on the
# screen rather than sent again).
moves_made() {
  local count
  count=$(od -An -t u8 -j 8 -N 8 "$1/frames.count" 2>/dev/null | tr -d ' ')
  echo "${count:-0}"
}
# Waits up to $2 seconds for the game in folder $1 to show at least ${3:-3} more frames.
frames_run() {
  local dir=$1 limit=$2 more=${3:-3} start deadline
  start=$(frames_shown "$dir")
  deadline=$((SECONDS + limit))
  until [ "$(frames_shown "$dir")" -ge $((start + more)) ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# A still game presents nothing (its arrow is the window's own X pointer), so frames that run
# are told by what they change: the pointer goes from cell to cell, between game pixels ($4, $5)
# and 60 to the right of it (the centre's, unless given), and the diamonds follow it. Waits up to
# $2 seconds for the game in folder $1 to show ${3:-3} more frames so; the pointer stays on one of
# the two cells.
frames_run_pointing() {
  local dir=$1 limit=$2 more=${3:-3} x=${4:-290} y=${5:-250} start deadline side=0 shown
  start=$(frames_shown "$dir")
  deadline=$((SECONDS + limit))
  until [ "$(frames_shown "$dir")" -ge $((start + more)) ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    # One frame for each move, counted from before it (the frame may come before the move
    # returns): two moves within a frame would come back to where it was.
    shown=$(frames_shown "$dir")
    move_to $((x + 60 * side)) "$y"
    side=$((1 - side))
    frames_after "$dir" 2 "$shown" || true
  done
}
# Waits up to $2 seconds for the game in folder $1 to show a frame after its $3-th: a count taken
# before the input whose frame is awaited, which a still game presents alone.
frames_after() { wait_until "$2" frames_beyond "$1" "$3"; }
frames_beyond() { [ "$(frames_shown "$1")" -gt "$2" ]; }
# Waits up to $2 seconds for the game in folder $1 to show no new frame for a whole second.
frames_stop() {
  local dir=$1 deadline=$((SECONDS + $2)) last now quiet_since
  last=$(frames_shown "$dir")
  quiet_since=$(date +%s%N)
  while :; do
    sleep 0.1
    now=$(frames_shown "$dir")
    if [ "$now" != "$last" ]; then
      last=$now
      quiet_since=$(date +%s%N)
    elif [ $(($(date +%s%N) - quiet_since)) -ge 1000000000 ]; then
      return 0
    fi
    [ "$SECONDS" -lt "$deadline" ] || return 1
  done
}
# Bytes of audio captured so far in folder $1 (0 before the capture exists), and whether at least $2.
audio_bytes() { stat -c %s "$1/audio.raw" 2>/dev/null || echo 0; }
audio_past() { [ "$(audio_bytes "$1")" -ge "$2" ]; }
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
  # The same test as $RING, by channel thresholds: -fx over the whole picture takes seconds.
  convert "$1" -crop "$GAME_AREA" +repage \( -clone 0 -channel G -separate +channel -threshold 78% \) \
    \( -clone 0 -channel R -separate +channel -negate -threshold 60% \) \( -clone 0 -channel B -separate +channel -negate -threshold 60% \) \
    -delete 0 -evaluate-sequence min "$WORK/ring.png"
  local box
  box=$(convert "$WORK/ring.png" -trim -format "%w %h %X %Y" info: 2>/dev/null || echo "0 0 0 0")
  set -- $box
  if [ "$1" -le 1 ] || [ "$1" -gt "$(scaled 100)" ]; then echo none; else echo "$((${3#+} + AREA_X)) $((${4#+} + AREA_Y))"; fi
}
