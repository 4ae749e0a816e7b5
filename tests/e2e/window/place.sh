# The windowed game opens centred on the screen, frame included, and wholly on it; it carries
# our icon; the pointer out on the desktop does not scroll the view, the client area's outermost
# pixel does. F12 ends it with code 0. The screen is 1366 x 768 unless E2E_SCREEN says otherwise.
E2E_SCREEN=${E2E_SCREEN:-1366x768x24}
E2E_WINDOWED=1
source "$(dirname "$0")/../common.bash"

# Field $1 ("Width", "Absolute upper-left X", ...) of xwininfo's report on the window the other
# arguments name.
info() {
  local key=$1
  shift
  xwininfo "$@" | awk -F: -v key="$key" '$1 ~ "^ *" key "$" {print $2 + 0}'
}

# Left top right bottom of the selected person's green ring within the client area of picture
# $1, or "none" when it is not there.
ring_in_client() {
  convert "$1" -crop "${width}x${height}+${left}+${top}" +repage -fx "$RING ? 1 : 0" "$WORK/ring.png"
  local box
  box=$(convert "$WORK/ring.png" -trim -format "%w %h %X %Y" info: 2>/dev/null || echo "0 0 0 0")
  set -- $box
  if [ "$1" -le 1 ] || [ "$1" -gt 200 ]; then echo none; else echo "${3#+} ${4#+}"; fi
}

# The pointer waits on the desktop, left of and above where the window will open.
xdotool mousemove 100 100
E2E_POINTER_PLACED=1
dir=$(make_install game)
start_game "$dir"

screen_w=$(info Width -root)
screen_h=$(info Height -root)
left=$(info "Absolute upper-left X" -id "$GAME_WINDOW")
top=$(info "Absolute upper-left Y" -id "$GAME_WINDOW")
width=$(info Width -id "$GAME_WINDOW")
height=$(info Height -id "$GAME_WINDOW")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "client area ${width}x$height, not 640x480"
presentation_line "$dir" 640x480 1
# Frame extents: left, right, top, bottom.
read -r fl fr ft fb <<<"$(xprop -id "$GAME_WINDOW" -notype _NET_FRAME_EXTENTS | tr -c '0-9' ' ')"
frame="$((left - fl)),$((top - ft)) to $((left + width + fr)),$((top + height + fb))"
[ $((left - fl)) -ge 0 ] && [ $((top - ft)) -ge 0 ] && [ $((left + width + fr)) -le "$screen_w" ] &&
  [ $((top + height + fb)) -le "$screen_h" ] || fail "the window ($frame) is not wholly on the ${screen_w}x$screen_h screen"
# The frame's centre, doubled to stay in whole numbers, against the screen's.
dx=$((2 * left - fl + width + fr - screen_w))
dy=$((2 * top - ft + height + fb - screen_h))
[ "${dx#-}" -le 6 ] && [ "${dy#-}" -le 6 ] || fail "the window ($frame) is not centred on the ${screen_w}x$screen_h screen"

# Our 64 x 64 icon (openbox's stand-in is 48 x 48), with the adventurer's coat at its centre.
icon=$(xprop -id "$GAME_WINDOW" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON | tr -d ' ' | tr '=,' '\n\n')
set -- $(echo "$icon" | sed -n '2,3p;2084p')
[ "${1:-}" = 64 ] && [ "${2:-}" = 64 ] || fail "no 64 x 64 icon on the window: $(echo "$icon" | head -n 3 | tr '\n' ' ')"
[ "${3:-}" = $((0xFF9E7043)) ] || fail "the icon's centre pixel is ${3:-missing}, not the adventurer's coat"

# With the pointer out on the desktop the view stays on the selected person: from the start,
# and after the pointer has crossed the window and left it again.
first=$(ring_in_client "$(shot outside-1)")
[ "$first" != none ] || fail "no selected person's ring in the window at the start"
sleep 1
second=$(ring_in_client "$(shot outside-2)")
[ "$second" = "$first" ] || fail "the view scrolled with the pointer outside the window from the start (ring at $first, then $second)"
xdotool mousemove $((left + width / 2)) $((top + height / 4))
sleep 0.3
xdotool mousemove 100 100
sleep 1
outside=$(shot outside-3)
third=$(ring_in_client "$outside")
[ "$third" = "$first" ] || fail "the view scrolled with the pointer back out on the desktop (ring at $first, then $third)"

# On the client area's outermost left pixel it scrolls: the ring goes, the picture changes.
xdotool mousemove "$left" $((top + height / 2))
deadline=$(($(date +%s) + 5))
moved=0
while [ "$(date +%s)" -lt "$deadline" ]; do
  edge=$(shot edge)
  moved=$(changed "$outside" "$edge" "${width}x${height}+${left}+${top}")
  [ "${moved%% *}" -gt 20000 ] && [ "$(ring_in_client "$edge")" != "$first" ] && break
  sleep 0.2
done
[ "${moved%% *}" -gt 20000 ] || fail "the pointer on the window's left edge did not scroll ($moved pixels changed)"

xdotool key F12
wait_exit 3
[ "$EXIT_CODE" = 0 ] || fail "F12 ended the game with $EXIT_CODE"
echo "place: window $frame on ${screen_w}x$screen_h (centre off by $((dx / 2)),$((dy / 2))), icon 64 x 64, ring kept at $first with the pointer outside, edge push changed $moved pixels"
