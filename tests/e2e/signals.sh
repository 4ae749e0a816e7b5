# SIGINT and SIGTERM end a walking game at once through the normal teardown, with code 0.
source "$(dirname "$0")/common.bash"

dir=$(make_install signals)
for signal in INT TERM; do
  start_game "$dir"
  # Five cells on in x: a walk of about half a second. (A move to where the pointer already is
  # tells the game nothing, so it starts from elsewhere.)
  move_to 320 200
  move_to $((330 + 5 * 30)) $((241 - 5 * 14))
  before=$(shot "$signal-before")
  xdotool click 3
  deadline=$((SECONDS + 5))
  until [ "$(changed "$before" "$(shot "$signal-walking")" "$(game_box 200 150 220 165)" | cut -d' ' -f1)" -gt 30000 ]; do
    [ $SECONDS -lt $deadline ] || fail "the person did not start walking"
  done
  kill -"$signal" "$GAME_PID"
  sent=$(date +%s%N)
  wait_exit 1
  elapsed=$((($(date +%s%N) - sent) / 1000000))
  [ "$EXIT_CODE" = 0 ] || fail "SIG$signal during a walk: exit $EXIT_CODE after $elapsed ms: $(cat "$dir/out.log")"
  grep -q "ERROR: \|runtime error" "$dir/out.log" && fail "SIG$signal: $(cat "$dir/out.log")"
  echo "SIG$signal during a walk: code 0 after $elapsed ms"
done
