# Shared by the checks that meet the game's message box: finding it on the screen, reading its
# picture and pressing its OK button. Sourced after common.bash.

# Dark text strokes on the box's light background, and its blue OK button, as fx tests.
BOX_INK="r + g + b < 1.6"
BOX_BUTTON="b > 0.6 && r < 0.3 && g < 0.5"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Client area of window $1 in screen pixels: sets BOX_X BOX_Y BOX_W BOX_H; false unless mapped.
box_geometry() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  echo "$info" | grep -q "Map State: IsViewable" || return 1
  BOX_X=$(echo "$info" | awk '/Absolute upper-left X:/ {print $4}')
  BOX_Y=$(echo "$info" | awk '/Absolute upper-left Y:/ {print $4}')
  BOX_W=$(echo "$info" | awk '/^ *Width:/ {print $2}')
  BOX_H=$(echo "$info" | awk '/^ *Height:/ {print $2}')
}

# A picture of the screen with the box's client area cut out of it, as file $1.
box_shot() {
  import -window root "$WORK/screen.png"
  convert "$WORK/screen.png" -crop "${BOX_W}x${BOX_H}+${BOX_X}+${BOX_Y}" +repage "$1"
}

# Waits up to $1 seconds for the box (a window titled "Velmora") to be mapped and drawn, its
# button on the screen; sets BOX and its geometry.
wait_box() {
  local deadline=$(($(now_ms) + $1 * 1000)) id
  BOX=""
  while [ "$(now_ms)" -lt "$deadline" ]; do
    id=$(xwininfo -root -tree | awk '/"Velmora"/ && !found {print $1; found = 1}')
    if [ -n "$id" ] && box_geometry "$id"; then
      box_shot "$WORK/box-wait.png"
      if gt "$(fraction "$WORK/box-wait.png" "${BOX_W}x${BOX_H}+0+0" "$BOX_BUTTON")" 0.01; then
        BOX=$id
        return 0
      fi
    fi
    sleep 0.1
  done
  return 1
}

# Screen position "x y" of the middle of the OK button in box picture $1, found by its colour.
button_centre() {
  local box
  box=$(convert "$1" -fx "$BOX_BUTTON ? 1 : 0" -trim -format "%w %h %X %Y" info:)
  set -- $box
  echo "$((BOX_X + ${3#+} + $1 / 2)) $((BOX_Y + ${4#+} + $2 / 2))"
}

# Clicks the OK button of the box seen in picture $1.
press_ok() {
  local at
  at=$(button_centre "$1")
  xdotool mousemove ${at% *} ${at#* } click 1
}

# Fails unless the box's client area and its window frame lie wholly on the screen.
box_on_screen() {
  local extents left=0 right=0 top=0 bottom=0 screen_w screen_h
  read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
  extents=$(xprop -id "$BOX" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] && IFS=, read -r left right top bottom <<<"$extents"
  [ $((BOX_X - left)) -ge 0 ] && [ $((BOX_Y - top)) -ge 0 ] &&
    [ $((BOX_X + BOX_W + right)) -le "$screen_w" ] && [ $((BOX_Y + BOX_H + bottom)) -le "$screen_h" ] ||
    fail "the box ${BOX_W}x${BOX_H}+${BOX_X}+${BOX_Y} (frame $left,$right,$top,$bottom) is not wholly on the screen"
}

# Dark pixels in each band the layout file $1 names ("line x y w h"), in box picture $2.
check_lines() {
  local layout=$1 picture=$2 what=$3 n=0 tag x y w h lit ink
  while read -r tag x y w h; do
    [ "$tag" = line ] || continue
    n=$((n + 1))
    lit=$(fraction "$picture" "${w}x${h}+${x}+${y}" "$BOX_INK")
    ink=$(awk -v f="$lit" -v a=$((w * h)) 'BEGIN { printf "%d", f * a }')
    [ "$ink" -gt 20 ] || fail "$what: line $n has no text ($ink dark pixels in ${w}x${h}+${x}+${y})"
  done <"$layout"
  [ "$n" -gt 0 ] || fail "$what: no lines in the layout: $(cat "$layout")"
  echo "$n"
}

# The layout the box gives message $1 on this screen, printed by the unit test program (in the
# build folder BUILD_DIR).
layout_of() {
  env -u SDL_VIDEODRIVER VELMORA_SHOW_BOX="$1" VELMORA_BOX_LAYOUT_ONLY=1 \
    "$BUILD_DIR/message_box_test" --gtest_filter='MessageBoxOnScreen.*' | grep -E '^(box|button|line) '
}
