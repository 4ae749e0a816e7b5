# Under an address-space limit the game never hangs, whatever it runs short of: with the largest
# footstep and tune, at limits from 1 GB down, each start either plays and ends on F12 (code 0),
# or shows its error box drawn, which Return closes (code 1), or, where no box can be shown, says
# why on stderr and ends (code 1), all within a deadline. AddressSanitizer reserves far more
# address space than any of these limits, so a sanitized game is not checked.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/box.bash"
source "$(dirname "$0")/data.bash"

if grep -q __asan_init "$GAME_BIN"; then
  echo "low memory: the game is built with AddressSanitizer, which cannot run under ulimit -v: not checked"
  exit 0
fi

dir=$(make_install low-memory)
largest_footstep "$dir/Walk.Wav"
largest_tune "$dir/Title.Mid"
mv "$dir/velmora" "$dir/velmora.bin"

screen_w=$(xdotool getdisplaygeometry | cut -d' ' -f1)
summary=""
for limit in 1000000 260000 230000 215000 200000 180000; do
  # The limit is set by the game's own start, which then becomes the game: the same process.
  printf '#!/bin/sh\nulimit -v %s\nexec ./velmora.bin "$@"\n' "$limit" >"$dir/velmora"
  chmod +x "$dir/velmora"
  (cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" LC_ALL=C ./velmora >"$dir/out.log" 2>&1) &
  GAME_PID=$!
  outcome=""
  deadline=$((SECONDS + 30))
  while [ -z "$outcome" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "limit $limit: neither a window, a box nor an end within 30 s: $(cat "$dir/out.log")"
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      EXIT_CODE=0
      wait "$GAME_PID" || EXIT_CODE=$?
      GAME_PID=""
      [ "$EXIT_CODE" = 1 ] || fail "limit $limit: the game ended by itself with $EXIT_CODE: $(cat "$dir/out.log")"
      said=$(grep -c . "$dir/out.log" || true)
      [ "$said" -gt 0 ] || fail "limit $limit: the game ended without a word"
      outcome="ended by itself, saying \"$(grep -v -e CRITICAL -e '^$' "$dir/out.log" | tail -n 1)\""
      break
    fi
    # The game's window may be there unmapped when the box comes up: the one on the screen counts.
    id=""
    for candidate in $(xwininfo -root -tree | awk '/"Velmora"/ {print $1}'); do
      box_geometry "$candidate" && { id=$candidate; break; }
    done
    if [ -n "$id" ]; then
      if [ "$BOX_W" -lt "$screen_w" ]; then
        # The error box: its message and its button drawn, and Return closes it.
        box_shot "$WORK/box-$limit.png"
        ink=$(fraction "$WORK/box-$limit.png" "$((BOX_W - 20))x20+10+10" "$BOX_INK")
        button=$(fraction "$WORK/box-$limit.png" "${BOX_W}x${BOX_H}+0+0" "$BOX_BUTTON")
        if ! gt "$ink" 0.01 || ! gt "$button" 0.01; then
          sleep 0.1
          continue
        fi
        xdotool key Return
        wait_exit 10
        [ "$EXIT_CODE" = 1 ] || fail "limit $limit: Return did not end the game with 1 ($EXIT_CODE)"
        said=$(sed -n 's/^Velmora: //p' "$dir/out.log")
        case "$said" in *bad_alloc*) fail "limit $limit: the box says \"$said\"" ;; esac
        outcome="a box saying \"$said\", closed by Return"
      elif grep -q "presenting through" "$dir/out.log"; then
        GAME_WINDOW=$id
        f12_ends_at_once
        outcome="played; F12 ended it in $elapsed ms"
      fi
    fi
    sleep 0.1
  done
  summary+="$limit kB: $outcome; "
done
echo "low memory: $summary"
