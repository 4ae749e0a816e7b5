# The browser build's toolchain and libraries: installs the Debian packages it needs, and builds
# SDL2, SDL2_mixer, FreeType and SDL2_ttf for WebAssembly from Debian's source packages into a
# cache outside the work tree, once per set of versions. Sourced by scripts/web.
# Needs scripts/deps.sh sourced first (velmora_install_missing).

velmora_web_packages=(emscripten chromium python3 dpkg-dev timgm6mb-soundfont fonts-liberation2)
velmora_web_sources=(libsdl2 libsdl2-mixer freetype libsdl2-ttf)
velmora_web_cache=${VELMORA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-web}

# Emscripten's optimiser runs on a node that does not see Debian's node modules otherwise.
export NODE_PATH=/usr/share/nodejs

velmora_sudo() {
  if [ "$(id -u)" -ne 0 ]; then sudo "$@"; else "$@"; fi
}

# Source packages need a deb-src entry for the suites the binaries come from.
velmora_web_enable_sources() {
  local list=/etc/apt/sources.list.d/velmora-src.sources
  if apt-get source --print-uris libsdl2 2>/dev/null | grep -q '\.dsc'; then return 0; fi
  echo "Adding Debian source entries: $list"
  velmora_sudo tee "$list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  velmora_sudo apt-get update -qq
}

velmora_web_install() {
  local packages=("${velmora_web_packages[@]}")
  # A node of another origin may already be there, with its own npm: Debian's would conflict.
  command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
  velmora_install_missing "${packages[@]}"
  velmora_web_enable_sources
}

# "name_version" of the source package apt would fetch, e.g. libsdl2_2.26.5+dfsg-1.
velmora_web_source_id() {
  apt-get source --print-uris "$1" 2>/dev/null | awk '$2 ~ /\.dsc$/ { sub(/\.dsc$/, "", $2); print $2; exit }'
}

# The prefix the libraries are installed in, named after the compiler and every source version:
# a new version of any of them builds a fresh set.
velmora_web_prefix() {
  local key
  key="emcc-$(emcc -dumpversion)"
  local pkg id
  for pkg in "${velmora_web_sources[@]}"; do
    id=$(velmora_web_source_id "$pkg")
    [ -n "$id" ] || { echo "no source package for $pkg" >&2; return 1; }
    key+="_${id}"
  done
  echo "$velmora_web_cache/$key"
}

velmora_web_unpack() {
  local pkg=$1 work=$2
  local id
  id=$(velmora_web_source_id "$pkg")
  # As root apt cannot hand the download to its sandbox user in our folder, and says so.
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
  (cd "$work" && apt-get source "${sandbox[@]}" --download-only -qq "$pkg" >/dev/null &&
     dpkg-source --no-check -x "$id.dsc" "src-$pkg" >/dev/null)
  echo "$work/src-$pkg"
}

velmora_web_cmake() {
  local src=$1 build=$2 prefix=$3
  shift 3
  emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 &&
    emmake make -C "$build" -j"${VELMORA_JOBS:-4}" install >>"$build.log" 2>&1 ||
    { echo "building $(basename "$src") failed; see $build.log" >&2; return 1; }
}

# Prints the prefix; builds into it first when it is not complete.
velmora_web_libraries() {
  local prefix
  prefix=$(velmora_web_prefix) || return 1
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; return 0; fi
  local work="$prefix.work"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  echo "Building the WebAssembly libraries into $prefix (a few minutes, once)" >&2
  local sdl mixer freetype ttf
  sdl=$(velmora_web_unpack libsdl2 "$work") &&
    mixer=$(velmora_web_unpack libsdl2-mixer "$work") &&
    freetype=$(velmora_web_unpack freetype "$work") &&
    ttf=$(velmora_web_unpack libsdl2-ttf "$work") || return 1
  velmora_web_cmake "$sdl" "$work/build-sdl2" "$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF || return 1
  # WAV for the footsteps; the tune is played by the page's synthesizer.
  velmora_web_cmake "$mixer" "$work/build-mixer" "$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_MIDI=OFF || return 1
  velmora_web_cmake "$freetype" "$work/build-freetype" "$prefix" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON || return 1
  velmora_web_cmake "$ttf" "$work/build-ttf" "$prefix" -DSDL2_DIR="$prefix/lib/cmake/SDL2" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF || return 1
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}
