# The Debian package of a Release build: cpack makes it into a scratch folder; its file list is a
# packager's (launcher in the bin folder, the game under libexec, nothing built for the machine
# under share, every icon size, metainfo, desktop entry, man page); lintian, appstreamcli,
# appstream-util's strict check, desktop-file-validate and mandoc's lint pass it, the manual
# ending in SEE ALSO; the page's npm manifest names the project's licence; its files equal a
# DESTDIR install of the same build; and the launcher in that DESTDIR root passes its arguments
# to the game, which answers --version and --help (every option named), refuses anything else
# with 2, and starts from a folder that is not the data folder. Icon sizes come in
# VELMORA_ICON_SIZES. The build needs Debian's layout (as scripts/test configures it), or
# lintian and cpack object.
source "$(dirname "$0")/../e2e/common.bash"

build=$(dirname "$GAME_BIN")
[ -n "${VELMORA_ICON_SIZES:-}" ] || fail "VELMORA_ICON_SIZES is not set"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 || fail "cpack: $(cat "$WORK/cpack.log")"
! grep -q Warning "$WORK/cpack.log" || fail "cpack: $(cat "$WORK/cpack.log")"
debs=("$WORK"/pkg/*.deb)
[ "${#debs[@]}" = 1 ] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "velmora_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libc6 timgm6mb-soundfont fonts-liberation2 fonts-dejavu-core; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
# Without the Hangul face the game speaks English to a Korean player: it is only recommended.
[[ ", $depends," != *", fonts-nanum"[\ ,]* ]] || fail "Depends holds fonts-nanum: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = fonts-nanum ] || fail "Recommends is \"$(dpkg-deb -f "$deb" Recommends)\", not fonts-nanum"

# The package's files, and a DESTDIR install of the same build: the same list.
dpkg-deb -x "$deb" "$WORK/deb"
DESTDIR="$WORK/root" cmake --install "$build" >"$WORK/install.log" 2>&1 || fail "install: $(cat "$WORK/install.log")"
listing() { (cd "$1" && find . \( -type f -o -type l \) | sort); }
diff <(listing "$WORK/deb") <(listing "$WORK/root") >"$WORK/lists.diff" ||
  fail "the package and the DESTDIR install differ: $(cat "$WORK/lists.diff")"
files=$(listing "$WORK/deb")

is_elf() { [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]; }
game="" launcher=""
while read -r path; do
  file="$WORK/deb/$path"
  [ -L "$file" ] && continue
  if is_elf "$file"; then
    [[ $path == ./usr/libexec/* || $path == ./usr/bin/* || $path == ./usr/games/* ]] || fail "machine code outside bin and libexec: $path"
    [ "$(basename "$path")" = velmora ] && game=$path
  fi
  [[ $path == ./usr/share/* ]] && is_elf "$file" && fail "machine code under share: $path"
  if [[ $path == ./usr/bin/velmora || $path == ./usr/games/velmora ]] && ! is_elf "$file"; then launcher=$path; fi
done <<<"$files"
[ -n "$game" ] || fail "no game executable in bin or libexec: $files"
[ -n "$launcher" ] || fail "no launcher velmora in bin or games: $files"
[ -x "$WORK/deb/$launcher" ] || fail "the launcher is not executable"

# The data the game reads beside itself leads to the read-only data folder.
for data in Map.Dat Title.Mid Walk.Wav; do
  link="$WORK/deb/$(dirname "$game")/$data"
  [ -L "$link" ] || fail "$data beside the game is not a link"
  target=$(readlink -f "$link")
  [[ $target == "$WORK/deb/usr/share/"*/velmora/$data && -f $target ]] || fail "$data leads to $target"
done

id=io.github.velmora.Velmora
for size in $VELMORA_ICON_SIZES; do
  icon="$WORK/deb/usr/share/icons/hicolor/${size}x$size/apps/$id.png"
  [ -f "$icon" ] || fail "no $size-pixel icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "the $size-pixel icon is $(identify -format '%wx%h' "$icon")"
done
icons=$(grep -c '^\./usr/share/icons/' <<<"$files")
[ "$icons" = "$(wc -w <<<"$VELMORA_ICON_SIZES")" ] || fail "$icons icons for the sizes $VELMORA_ICON_SIZES"
# The catalogs of the game's texts where gettext looks for them, beside the usual files.
for path in usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml usr/share/man/man6/velmora.6.gz \
  usr/share/doc/velmora/copyright usr/share/locale/en/LC_MESSAGES/velmora.mo usr/share/locale/ko/LC_MESSAGES/velmora.mo; do
  [ -f "$WORK/deb/$path" ] || fail "no $path"
done

desktop-file-validate "$WORK/deb/usr/share/applications/$id.desktop" >"$WORK/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
[ ! -s "$WORK/desktop.log" ] || fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
appstreamcli validate --no-net "$WORK/deb/usr/share/metainfo/$id.metainfo.xml" >"$WORK/appstream.log" 2>&1 ||
  fail "appstreamcli: $(cat "$WORK/appstream.log")"
appstream-util validate-strict --nonet "$WORK/deb/usr/share/metainfo/$id.metainfo.xml" >"$WORK/appstream-util.log" 2>&1 ||
  fail "appstream-util: $(cat "$WORK/appstream-util.log")"
grep -q "<release version=\"$version\"" "$WORK/deb/usr/share/metainfo/$id.metainfo.xml" || fail "no release $version in the metainfo"
gunzip -c "$WORK/deb/usr/share/man/man6/velmora.6.gz" >"$WORK/velmora.6"
mandoc -Tlint "$WORK/velmora.6" >"$WORK/mandoc.log" 2>&1 || fail "mandoc: $(cat "$WORK/mandoc.log")"
grep -q '^\.SH SEE ALSO$' "$WORK/velmora.6" || fail "the manual has no SEE ALSO"
# The licence the project's files carry, named the same in the page's npm manifest.
[ "$(head -n 1 "$SOURCE_DIR/LICENSE")" = "MIT License" ] || fail "LICENSE is not the MIT licence"
grep -q '^  "license": "MIT",$' "$SOURCE_DIR/web/package.json" || fail "web/package.json does not name the MIT licence"
lintian --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1 || fail "lintian: $(cat "$WORK/lintian.log")"

# The launcher in the DESTDIR root.
run="$WORK/root/$launcher"
[ "$("$run" --version)" = "velmora $version" ] || fail "--version says $("$run" --version)"
"$run" --help >"$WORK/help.log" || fail "--help failed"
grep -q F12 "$WORK/help.log" || fail "--help does not say how to end the game: $(cat "$WORK/help.log")"
for option in --fullscreen --window --map --shipped-map --help --version velmora/settings; do
  grep -q -- "$option" "$WORK/help.log" || fail "--help does not name $option: $(cat "$WORK/help.log")"
done
mkdir "$WORK/elsewhere"
for args in "--bogus" "--version extra" "--window --fullscreen" '$(touch made) `touch made`'; do
  code=0
  # shellcheck disable=SC2086
  # Without a display: a game started by mistake would end with 1.
  (cd "$WORK/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$run" $args >"$WORK/args.log" 2>&1) || code=$?
  [ "$code" = 2 ] || fail "'$args' gave $code, not 2: $(cat "$WORK/args.log")"
done
[ ! -e "$WORK/elsewhere/made" ] || fail "an argument ran as a command"

# A short game from a folder of the player's own: it stays there, finds its map and tune, shows
# its scene, plays, and F12 ends it with code 0.
(cd "$WORK/elsewhere" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/elsewhere/audio.raw" "$run" \
  >"$WORK/game.log" 2>&1) &
GAME_PID=$!
window_shown() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended at once: $(cat "$WORK/game.log")"
  GAME_WINDOW=$(xdotool search --onlyvisible --class velmora 2>/dev/null | head -n 1 || true)
  [ -n "$GAME_WINDOW" ]
}
wait_until 20 window_shown || fail "no game window appeared"
wait_scene 20
[ "$(readlink "/proc/$GAME_PID/cwd")" = "$WORK/elsewhere" ] || fail "the game runs in $(readlink "/proc/$GAME_PID/cwd")"
[[ $(readlink "/proc/$GAME_PID/exe") == "$WORK/root/usr/libexec/"* ]] || fail "the game started is $(readlink "/proc/$GAME_PID/exe")"
music_heard() { music=$(rms "$WORK/elsewhere/audio.raw" 1) && gt "$music" 50; }
wait_until 10 music_heard || fail "no music in the capture (RMS $music)"
f12_ends_at_once
echo "deb: $(basename "$deb"), $(wc -l <<<"$files") files, game $game, launcher $launcher; music RMS $music, F12 after $elapsed ms"
