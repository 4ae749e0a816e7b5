# Ctrl+S keeps the edited map: it lands in $XDG_DATA_HOME/velmora/Map.Dat while "Map saved" shows
# at the bottom left for two seconds, and the next start plays it. --shipped-map plays the shipped
# map for once and keeps the save; --map FILE plays and saves FILE. A saved map that is not whole
# stops the start as a damaged shipped map does, and stays as it was.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/save.bash"

dir=$(make_install game)
rm "$dir/Title.Mid"
GAME_DIR=$dir
data="$WORK/data"
saved="$data/velmora/Map.Dat"
shipped="$SOURCE_DIR/resources/Map.Dat"

# Edit, save, end.
start_game "$dir" XDG_DATA_HOME="$data"
edit_at 240 260 5
save_with_keys saved
[ "$(stat -c %s "$saved")" = 50000 ] || fail "the saved map holds $(stat -c %s "$saved") bytes"
cmp -s <(ground "$saved") <(ground "$shipped") && fail "the saved map has the shipped map's ground: the edits were not kept"
xdotool key F12
wait_exit 5
[ "$EXIT_CODE" = 0 ] || fail "the game did not end cleanly after saving ($EXIT_CODE)"
cp "$saved" "$WORK/first-save.dat"

# The next start plays the saved map: saved again at once, its ground is the edited one.
start_game "$dir" XDG_DATA_HOME="$data"
save_with_keys again
cmp -s <(ground "$saved") <(ground "$WORK/first-save.dat") || fail "the second start did not play the saved map"
xdotool key F12
wait_exit 5
cp "$saved" "$WORK/second-save.dat"

# --shipped-map: the shipped map for once; the save stays until Ctrl+S writes over it.
GAME_ARGS=(--shipped-map)
start_game "$dir" XDG_DATA_HOME="$data"
GAME_ARGS=()
cmp -s "$saved" "$WORK/second-save.dat" || fail "--shipped-map touched the save before any Ctrl+S"
save_with_keys shipped
cmp -s <(ground "$saved") <(ground "$shipped") || fail "--shipped-map did not play the shipped map"
xdotool key F12
wait_exit 5

# --map FILE: a file that is not there yet starts a random map, which Ctrl+S writes there.
other="$WORK/maps/other.dat"
GAME_ARGS=(--map "$other")
start_game "$dir" XDG_DATA_HOME="$data"
GAME_ARGS=()
save_with_keys other
[ "$(stat -c %s "$other")" = 50000 ] || fail "--map: Ctrl+S did not write $other"
cmp -s <(ground "$saved") <(ground "$shipped") || fail "--map: the usual save was touched"
xdotool key F12
wait_exit 5

# A damaged save: the message names it (stderr and the box), the game ends with 1, the file
# stays as it was. With no display to show the box on, the message goes to stderr alone.
damaged() {
  local what=$1 expected=$2
  (cd "$dir" && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$data" ./velmora >"$dir/damaged.log" 2>&1) &
  GAME_PID=$!
  wait_exit 20
  [ "$EXIT_CODE" = 1 ] || fail "$what: the start ended with $EXIT_CODE, not 1: $(cat "$dir/damaged.log")"
  grep -q "$expected" "$dir/damaged.log" || fail "$what: stderr does not say \"$expected\": $(cat "$dir/damaged.log")"
  grep -qF "$saved" "$dir/damaged.log" || fail "$what: stderr does not name the file: $(cat "$dir/damaged.log")"
}
head -c 1000 "$WORK/first-save.dat" >"$saved"
damaged "cut short" "is damaged: it holds 1000 bytes where 50000 are needed"
cmp -s "$saved" <(head -c 1000 "$WORK/first-save.dat") || fail "the damaged save was changed"
WAIT_SCENE=0 start_game "$dir" XDG_DATA_HOME="$data"
source "$(dirname "$0")/box.bash"
wait_box 20 || fail "no error box for the damaged save"
xdotool key Return
wait_exit 10
[ "$EXIT_CODE" = 1 ] || fail "the box for the damaged save did not end the game with 1 ($EXIT_CODE)"
rm "$saved"
mkdir "$saved"
damaged "a folder" "is not a regular file."
[ -d "$saved" ] || fail "the folder at the save's place went"
echo "save: saved, played again, shipped and other maps, damaged saves refused"
