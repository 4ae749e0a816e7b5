# The switch-away checks with the frames going through SDL's OpenGL renderer, as on real
# hardware (here Mesa's software one, asked for): loss and restore work on both paths.
export SDL_FRAMEBUFFER_ACCELERATION=1
source "$(dirname "$0")/switch.sh"
grep -q '^velmora: presenting through opengl ' "$dir/out.log" || fail "not through OpenGL: $(cat "$dir/out.log")"
