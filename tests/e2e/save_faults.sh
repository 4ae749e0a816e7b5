# A save that cannot be made says why on the screen and on stderr, and leaves the old save whole:
# a full disk (a 64 KiB tmpfs), a read-only folder (a read-only bind mount), the save's path
# being a folder or a FIFO. The mounts need root: the check then runs in a mount namespace of its
# own, so they vanish with it; without root those two cases are skipped, said so on stdout.
if [ "$(id -u)" = 0 ] && [ -z "${VELMORA_SAVE_UNSHARED:-}" ]; then
  exec env VELMORA_SAVE_UNSHARED=1 unshare -m --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/save.bash"

dir=$(make_install game)
rm "$dir/Title.Mid"
GAME_DIR=$dir
shipped="$SOURCE_DIR/resources/Map.Dat"

# Starts the game saving into data folder $1 (its save a whole copy of the shipped map unless
# $3 says otherwise), edits a cell, presses Ctrl+S and checks the refusal $2.
refused() {
  local data=$1 line=$2 name=$3
  start_game "$dir" XDG_DATA_HOME="$data"
  edit_at 240 260 5
  save_with_keys "$name" "$line"
  xdotool key F12
  wait_exit 5
  [ "$EXIT_CODE" = 0 ] || fail "$name: the game did not end cleanly after the refused save ($EXIT_CODE)"
}

# The old save, whole, and nothing left beside it.
old_save_whole() {
  cmp -s "$1/velmora/Map.Dat" "$shipped" || fail "$2: the old save is not whole any more"
  [ "$(ls -A "$1/velmora")" = Map.Dat ] || fail "$2: files were left beside the save: $(ls -A "$1/velmora")"
}

if [ "$(id -u)" = 0 ]; then
  full="$WORK/full"
  mkdir -p "$full"
  mount -t tmpfs -o size=64k tmpfs "$full"
  mkdir "$full/velmora"
  cp "$shipped" "$full/velmora/Map.Dat"
  refused "$full" "Not saved: the disk is full" full
  old_save_whole "$full" "a full disk"
  umount "$full"

  ro="$WORK/ro"
  mkdir -p "$ro/velmora"
  cp "$shipped" "$ro/velmora/Map.Dat"
  mount --bind "$ro" "$ro"
  mount -o remount,bind,ro "$ro"
  refused "$ro" "Not saved: the folder is read-only" readonly
  old_save_whole "$ro" "a read-only folder"
  umount "$ro"
else
  echo "save_faults: not root, so no tmpfs or read-only mount: the full disk and the read-only folder are not checked"
fi

# A folder or a FIFO at the save's place is a damaged save for the start; with --shipped-map the
# game plays, and Ctrl+S leaves the thing as it was.
GAME_ARGS=(--shipped-map)
odd="$WORK/odd"
mkdir -p "$odd/velmora/Map.Dat"
touch "$odd/velmora/Map.Dat/kept"
refused "$odd" "Not saved: the path is not a regular file" folder
[ -d "$odd/velmora/Map.Dat" ] && [ -f "$odd/velmora/Map.Dat/kept" ] || fail "the folder at the save's place was changed"
rm -r "$odd/velmora/Map.Dat"
mkfifo "$odd/velmora/Map.Dat"
refused "$odd" "Not saved: the path is not a regular file" fifo
[ -p "$odd/velmora/Map.Dat" ] || fail "the FIFO at the save's place was changed"
[ "$(ls -A "$odd/velmora")" = Map.Dat ] || fail "files were left beside the FIFO: $(ls -A "$odd/velmora")"
GAME_ARGS=()
echo "save_faults: every refused save said why and left the old one whole"
