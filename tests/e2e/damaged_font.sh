# A face that fontconfig still names but whose file has since been damaged: the message box
# passes over it for the next match and draws its every line. Here fontconfig sees two faces,
# DejaVu Sans (first for "sans-serif") and Liberation Sans; DejaVu's file is overwritten after
# fontconfig has cached it, as an interrupted upgrade would leave it.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/box.bash"

BUILD_DIR=$(dirname "$GAME_BIN")
fonts="$WORK/fonts"
mkdir -p "$fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf "$fonts/"
conf="$WORK/fonts.conf"
cat >"$conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir>$WORK/fontconfig</cachedir>
</fontconfig>
CONF
FONTCONFIG_FILE="$conf" fc-cache "$fonts"
# Overwritten in place: the folder's time stays, so fontconfig's cache still holds the face.
size=$(stat -c %s "$fonts/DejaVuSans.ttf")
head -c "$size" /dev/zero | tr '\0' Z | dd of="$fonts/DejaVuSans.ttf" conv=notrunc status=none
named=$(FONTCONFIG_FILE="$conf" fc-match -f '%{file}' sans-serif)
[ "$named" = "$fonts/DejaVuSans.ttf" ] || fail "fontconfig names $named first, not the damaged face"

dir=$(make_install damaged-font)
head -c 1000 "$SOURCE_DIR/resources/Map.Dat" >"$dir/Map.Dat"
WAIT_SCENE=0 start_game "$dir" LC_ALL=C FONTCONFIG_FILE="$conf"
wait_box 20 || fail "no error box for the damaged map: $(cat "$dir/out.log")"
box_shot "$WORK/box.png"
message=$(sed -n 's/^Velmora: //p' "$dir/out.log")
FONTCONFIG_FILE="$conf" bash -c "$(declare -f layout_of); BUILD_DIR='$BUILD_DIR' layout_of \"\$1\"" _ "$message" \
  >"$WORK/box.layout"
read -r _ width height <"$WORK/box.layout"
[ "$BOX_W" = "$width" ] && [ "$BOX_H" = "$height" ] || fail "the box is ${BOX_W}x${BOX_H}, its layout ${width}x${height}"
lines=$(check_lines "$WORK/box.layout" "$WORK/box.png" damaged-font)
xdotool key Return
wait_exit 10
[ "$EXIT_CODE" = 1 ] || fail "the game did not end with 1 after the box ($EXIT_CODE)"
echo "damaged font: DejaVu Sans passed over, $lines lines drawn in ${BOX_W}x${BOX_H}"
