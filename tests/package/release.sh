# The source release: scripts/release makes velmora-X.Y.Z.tar.xz of the committed tree, the same
# bytes twice, holding exactly the committed files under velmora-X.Y.Z/ and the commit's time in
# resources/commit-time. Unpacked into two folders, one under umask 022 and one under umask 002,
# each configures as a Debian package build does, with SOURCE_DATE_EPOCH unset: the first builds
# everything and passes its unit tests, both make the same .deb bit for bit, dated by the commit.
# A tree that is no git checkout (an unpacked release among them) has nothing to release: skipped.
set -euo pipefail
SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(dirname "$(readlink -f "$1")")
WORK=$(mktemp -d /tmp/velmora-release.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
top=$(git -C "$SOURCE_DIR" rev-parse --show-toplevel 2>/dev/null || true)
if [ -z "$top" ] || [ "$(readlink -f "$top")" != "$SOURCE_DIR" ]; then
  echo "release: $SOURCE_DIR is no git checkout of its own; nothing to release"
  exit 77
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
committed=$(git -C "$SOURCE_DIR" show HEAD:CMakeLists.txt | sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p')
[ "$committed" = "$version" ] || fail "the build is of $version, the committed tree of $committed"
name=velmora-$version
epoch=$(git -C "$SOURCE_DIR" log -1 --format=%ct)

"$SOURCE_DIR/scripts/release" "$WORK/first" >"$WORK/release.log" 2>&1 || fail "scripts/release: $(cat "$WORK/release.log")"
(umask 002 && "$SOURCE_DIR/scripts/release" "$WORK/second" >/dev/null 2>&1) || fail "scripts/release under umask 002"
tarball=$WORK/first/$name.tar.xz
[ -f "$tarball" ] || fail "no $name.tar.xz: $(cat "$WORK/release.log")"
cmp -s "$tarball" "$WORK/second/$name.tar.xz" || fail "two releases of one commit differ"

# Exactly the committed files, each under the release's folder: no build folder, no usr/.
tar -tJf "$tarball" | grep -v '/$' | sort >"$WORK/listed"
git -C "$SOURCE_DIR" ls-tree -r -z --name-only HEAD | tr '\0' '\n' | sed "s|^|$name/|" | sort >"$WORK/committed"
diff "$WORK/committed" "$WORK/listed" >"$WORK/listing.diff" || fail "the tarball is not the committed tree: $(cat "$WORK/listing.diff")"
! tar -tJf "$tarball" | grep -v "^$name/" || fail "entries outside $name/"

# Two clean trees, as a packager's builds, under the two umasks; the first builds and runs the
# unit tests too.
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
package_tree() {
  local where=$1 mask=$2 targets=$3
  (
    umask "$mask"
    mkdir -p "$where"
    tar -xJf "$tarball" -C "$where"
    cd "$where/$name"
    [ "$(cat resources/commit-time)" = "$epoch" ] || fail "resources/commit-time says $(cat resources/commit-time), not $epoch"
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
      cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
      -DCMAKE_INSTALL_DATADIR=share/games -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >../configure.log 2>&1 ||
      fail "configure in $where: $(tail -n 20 ../configure.log)"
    # shellcheck disable=SC2086
    cmake --build build -j"$jobs" --target $targets >../build.log 2>&1 || fail "build in $where: $(tail -n 30 ../build.log)"
    if [ "$targets" = all ]; then
      (cd build && ctest -L unit -j"$jobs" --output-on-failure >../../unit.log 2>&1) ||
        fail "unit tests in the unpacked tree: $(grep -A 30 -F '***Failed' ../unit.log | head -n 60)"
    fi
    (cd build && env -u SOURCE_DATE_EPOCH cpack -G DEB -B ../../deb >../../cpack.log 2>&1) ||
      fail "cpack in $where: $(cat ../cpack.log)"
  )
}
package_tree "$WORK/a" 022 all
package_tree "$WORK/b/second tree" 002 velmora
deb_a=$(echo "$WORK"/a/deb/velmora_*.deb)
deb_b=$(echo "$WORK/b/second tree/deb"/velmora_*.deb)
[ -f "$deb_a" ] && [ -f "$deb_b" ] || fail "no .deb in one of the trees: $deb_a, $deb_b"
sum_a=$(sha256sum "$deb_a" | cut -d' ' -f1)
sum_b=$(sha256sum "$deb_b" | cut -d' ' -f1)
[ "$sum_a" = "$sum_b" ] || fail "the .deb differs between the trees: $sum_a (umask 022), $sum_b (umask 002)"
# Dated by the commit, the files inside as the archives around them.
stamps=$(dpkg-deb --fsys-tarfile "$deb_a" | tar -tv --full-time | awk '{print $4 "T" $5}' | sort -u)
[ "$stamps" = "$(date -u -d "@$epoch" +%Y-%m-%dT%H:%M:%S)" ] || fail "the package's files are dated $stamps, not by the commit ($epoch)"
units=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$WORK/a/unit.log")
echo "release: $name.tar.xz $(sha256sum "$tarball" | cut -d' ' -f1), $(wc -l <"$WORK/listed") files; unpacked: $units unit tests passed; the .deb under umask 022 and 002: $sum_a"
