# Data files from the wild: FIFOs in the place of all three data files, or a folder named
# Map.Dat and a 17 MB footstep, still give a game that draws (on a random map) and ends on F12,
# never a wait in open() or a damaged-map box.
source "$(dirname "$0")/common.bash"
LIT=""

# Draws on the screen and ends on F12; $1 names the case.
plays_and_ends() {
  local picture lit
  picture=$(shot "$1")
  lit=$(fraction "$picture" "$(game_box 200 150 220 165)" "r+g+b > 0.15")
  gt "$lit" 0.1 || fail "$1: the game does not draw ($lit)"
  LIT="$LIT $1 $lit"
  xdotool key F12
  wait_exit 5; [ "$EXIT_CODE" = 0 ] || fail "$1: the game did not end on F12 ($EXIT_CODE)"
}

dir=$(make_install fifos)
for data in Map.Dat Title.Mid Walk.Wav; do
  rm "$dir/$data"
  mkfifo "$dir/$data"
done
start_game "$dir"
plays_and_ends fifos

# A mono 16-bit wave header whose data chunk holds 17 MB, as a hole.
dir=$(make_install oversized)
rm "$dir/Map.Dat"
mkdir "$dir/Map.Dat"
printf 'RIFF\x24\x00\x10\x01WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x00\x00\x10\x01' >"$dir/Walk.Wav"
truncate -s $((44 + (17 << 20))) "$dir/Walk.Wav"
start_game "$dir"
grep -q "17825792 sample bytes stays silent" "$dir/out.log" || fail "no word on the oversized footstep: $(cat "$dir/out.log")"
plays_and_ends oversized
echo "wild data: FIFOs, a folder named Map.Dat and a 17 MB footstep all play and end (lit:$LIT)"
