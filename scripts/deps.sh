# The Debian packages the project needs, in two lists, and the installer of the missing ones.
# Sourced by scripts/play (building and playing) and scripts/test (both lists).
velmora_play_packages=(
  build-essential cmake pkg-config gettext
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libpng-dev libfluidsynth-dev libx11-dev libxcursor-dev
  fonts-liberation2 fonts-liberation fonts-dejavu-core fonts-nanum timgm6mb-soundfont
)
velmora_test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox xdotool imagemagick x11-apps x11-utils x11-xserver-utils libxfixes-dev sox
  lintian appstream appstream-util desktop-file-utils mandoc locales
)

# Installs those of the given packages that are missing: one apt-get update, one install.
velmora_install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The locales the checks of the player's language start the game in, made when missing.
velmora_make_locales() {
  local sudo="" locale
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  for locale in en_US ko_KR; do
    locale -a 2>/dev/null | grep -qx "$locale.utf8" || $sudo localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
  done
}
