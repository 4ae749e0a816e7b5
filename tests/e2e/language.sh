# The damaged-map box in the player's language: English under en_US.UTF-8 and C, Korean under
# ko_KR.UTF-8, each time on stderr as one line and in a box whose every line is inked, under a
# window caption in that language; and under ko_KR.UTF-8 on a machine whose fonts hold no
# Hangul, English again rather than empty boxes. Screenshots stay in $WORK with KEEP_E2E=1.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/box.bash"

BUILD_DIR=$(dirname "$GAME_BIN")

# Fonts without Hangul: fontconfig shown only DejaVu and Liberation, with the system's rules
# for which family stands for "sans-serif", for this script's runs.
no_hangul="$WORK/no-hangul.conf"
cat >"$no_hangul" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/liberation2</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$WORK/fontconfig</cachedir>
</fontconfig>
CONF

# The box carries the game's window class too, and on a slow machine it can be up by the time
# start_game looks for a window: the caption is read off the other one.
game_window_beside_box() {
  local id box=$((BOX))
  for id in $(xdotool search --onlyvisible --class velmora 2>/dev/null); do
    [ "$id" = "$box" ] && continue
    GAME_WINDOW=$id
    return 0
  done
  return 1
}

# One run: its name, the locale, the caption and stderr line (after "Velmora: ") it must give
# for a map file at $dir/Map.Dat, and a fontconfig file (empty for the machine's own).
check_language() {
  local name=$1 locale=$2 caption=$3 expected=$4 fonts=$5 message lines shown
  local fontenv=()
  [ -n "$fonts" ] && fontenv=(FONTCONFIG_FILE="$fonts")
  WAIT_SCENE=0 start_game "$dir" LC_ALL="$locale" "${fontenv[@]}"
  wait_box 20 || fail "$name: no error box for the damaged map: $(cat "$dir/out.log")"
  wait_until 10 game_window_beside_box || fail "$name: no game window beside the box"
  shown=$(xdotool getwindowname "$GAME_WINDOW")
  [ "$shown" = "$caption" ] || fail "$name: the window's caption is \"$shown\", not \"$caption\""
  box_shot "$WORK/$name.png"
  message=$(tr -d '\a' <"$dir/out.log" | sed -n 's/^Velmora: //p')
  [ "$message" = "$expected" ] || fail "$name: stderr says \"$message\", not \"$expected\": $(cat "$dir/out.log")"
  env "${fontenv[@]}" bash -c "$(declare -f layout_of); BUILD_DIR='$BUILD_DIR' layout_of \"\$1\"" _ "$message" \
    >"$WORK/$name.layout"
  read -r _ width height <"$WORK/$name.layout"
  [ "$BOX_W" = "$width" ] && [ "$BOX_H" = "$height" ] || fail "$name: the box is ${BOX_W}x${BOX_H}, its layout ${width}x${height}"
  lines=$(check_lines "$WORK/$name.layout" "$WORK/$name.png" "$name")
  xdotool key Return
  wait_exit 10
  [ "$EXIT_CODE" = 1 ] || fail "$name: the game did not end with 1 after the box ($EXIT_CODE)"
  summary+="$name: $lines lines in ${BOX_W}x${BOX_H}; "
}

dir=$(make_install damaged)
head -c 1000 "$SOURCE_DIR/resources/Map.Dat" >"$dir/Map.Dat"
english="The map file \"$dir/Map.Dat\" is damaged: it holds 1000 bytes where 50000 are needed."
korean="맵 파일 \"$dir/Map.Dat\" 이(가) 손상되었습니다: 50000 바이트가 필요한데 1000 바이트뿐입니다."
summary=""
check_language english en_US.UTF-8 Velmora "$english" ""
check_language c C Velmora "$english" ""
check_language korean ko_KR.UTF-8 "롤플레잉 예제" "$korean" ""
check_language korean-without-hangul ko_KR.UTF-8 Velmora "$english" "$no_hangul"
echo "language: $summary"
