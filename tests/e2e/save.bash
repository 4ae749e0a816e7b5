# Shared by the checks of saving: the map's layers read from a file, the line the game shows at
# the bottom left, and a save made with the real keys.

# Terrain and height of every cell of map file $1, a cell a line.
ground() { od -An -v -tu1 -w5 "$1" | awk '{print $1, $2}'; }

# The heads-up brush behind the save line, at the bottom left of the game's picture.
SAVE_BRUSH="b > 0.6 && r > 0.25 && r < 0.45 && g < 0.25"
save_line_shown() {
  LINE_SHOT=$(shot "${1:-line}")
  gt "$(fraction "$LINE_SHOT" "$(game_box 56 10 2 463)" "$SAVE_BRUSH")" 0.5
}
save_line_gone() { ! save_line_shown "${1:-gone}"; }

# Ctrl+S through the keyboard; then the line must show within 10 s and go again within 5 s
# after its two seconds. $1 names the shot kept of it; $2 is the line the game must have said
# on stderr for a failure (none for a success).
save_with_keys() {
  local name=$1 said=${2:-}
  xdotool key ctrl+s
  wait_until 10 save_line_shown "$name" || fail "$name: no save line came up at the bottom left"
  cp "$LINE_SHOT" "$WORK/$name-line.png"
  if [ -n "$said" ]; then
    wait_until 5 grep -qF "velmora: $said" "$GAME_DIR/out.log" || fail "$name: stderr does not say \"$said\": $(cat "$GAME_DIR/out.log")"
  elif grep -q "velmora: Not saved" "$GAME_DIR/out.log"; then
    fail "$name: the save failed: $(cat "$GAME_DIR/out.log")"
  fi
  wait_until 8 save_line_gone "$name-gone" || fail "$name: the save line stayed on the screen"
}

# Paints the cell under game pixel ($1, $2) (the pointer on another cell before, a land of
# another kind than digit $3's) with digit $3, held until the game in $GAME_DIR shows it, then
# raises it a level with keypad plus. Each step waits for the frame that shows its change: the
# diamonds come to the cell, its colour changes, it rises.
edit_at() {
  local shown
  shown=$(frames_shown "$GAME_DIR")
  move_to "$1" "$2"
  frames_after "$GAME_DIR" 5 "$shown" || fail "no frame showed the pointer at the cell"
  shown=$(frames_shown "$GAME_DIR")
  xdotool keydown "$3"
  frames_after "$GAME_DIR" 5 "$shown" || fail "no frame showed the cell painted while $3 was held"
  xdotool keyup "$3"
  shown=$(frames_shown "$GAME_DIR")
  xdotool key KP_Add
  frames_after "$GAME_DIR" 5 "$shown" || fail "no frame showed the cell raised"
}
