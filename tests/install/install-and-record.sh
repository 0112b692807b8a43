#!/usr/bin/env bash
# The Debian package as a user gets it: packed with cpack from a full build, unpacked with
# dpkg -x into a scratch root, its layout and desktop entry checked, then a recording made by the
# unpacked quorvane-record from an unrelated folder (no --stub: it must find the installed stub)
# and read back by the unpacked quorvane-play.
#   install-and-record.sh BUILD_DIR XVFB_RUNNER
set -euo pipefail
build=$(realpath "$1")
xvfb=$(realpath "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The package, packed into the scratch folder so that the build folder stays as it is.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$scratch"/pkg/quorvane_*.deb)
[ -f "${debs[0]}" ] || fail "no quorvane_*.deb in $scratch/pkg"
deb=${debs[0]}
echo "package: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = quorvane ] || fail "the package is not named quorvane"
[ "$(dpkg-deb -f "$deb" Section)" = video ] || fail "the package's section is not video"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6widgets6 libx11-6 libpulse0 zlib1g; do
  grep -Eq "(^|, )$lib( |,|\$)" <<<"$depends" || fail "Depends lacks $lib"
done

root=$scratch/root
dpkg -x "$deb" "$root"
usr=$root/usr
for program in quorvane quorvane-record quorvane-edit; do
  [ -f "$usr/bin/$program" ] && [ -x "$usr/bin/$program" ] || fail "usr/bin/$program is missing"
done
[ -f "$usr/lib/quorvane/HeadFile.hdf" ] && [ -x "$usr/lib/quorvane/HeadFile.hdf" ] ||
  fail "usr/lib/quorvane/HeadFile.hdf is missing"
[ -L "$usr/bin/quorvane-play" ] || fail "usr/bin/quorvane-play is no link"
[ "$(realpath "$usr/bin/quorvane-play")" = "$(realpath "$usr/lib/quorvane/HeadFile.hdf")" ] ||
  fail "usr/bin/quorvane-play does not lead to the stub"
[ ! -e "$usr/bin/HeadFile.hdf" ] || fail "the stub lies in usr/bin, so the installed place goes untested"
for file in share/applications/quorvane.desktop \
  share/icons/hicolor/scalable/apps/{quorvane,quorvane-idle,quorvane-recording,quorvane-paused}.svg \
  share/man/man1/{quorvane,quorvane-record,quorvane-play,quorvane-edit}.1; do
  [ -s "$usr/$file" ] || fail "usr/$file is missing"
done
desktop-file-validate "$usr/share/applications/quorvane.desktop" || fail "the desktop entry does not validate"

# Every program answers --help, without a display.
for program in quorvane quorvane-record quorvane-play quorvane-edit; do
  help=$(env -u DISPLAY "$usr/bin/$program" --help) || fail "$program --help failed"
  grep -q "usage: $program" <<<"$help" || fail "$program --help gives no usage"
done

# Recording from an unrelated folder, as from a desktop menu started in the home folder.
elsewhere=$scratch/elsewhere
mkdir "$elsewhere"
cd "$elsewhere"
"$xvfb" "$usr/bin/quorvane-record" --seconds 2 --fps 5 out.exe || fail "quorvane-record failed"
[ -x out.exe ] || fail "no executable out.exe"
cmp -s -n "$(stat -c %s "$usr/lib/quorvane/HeadFile.hdf")" "$usr/lib/quorvane/HeadFile.hdf" out.exe ||
  fail "out.exe does not start with the installed stub"
info=$("$usr/bin/quorvane-play" --info out.exe) || { echo "$info" >&2; fail "quorvane-play --info out.exe failed"; }
echo "$info"
frames=$(sed -n 's/^FramesFound: //p' <<<"$info")
[ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "the recording holds no frames"
grep -qx 'Finished: yes' <<<"$info" || fail "the recording is not finished"
# The web player's files, which the installed exporter takes for its page, when they were built.
if [ -f "$build/bin/quorvane-player.js" ]; then
  for file in share/quorvane/web/quorvane-player.js share/quorvane/web/quorvane-page.html; do
    [ -s "$usr/$file" ] || fail "usr/$file is missing"
  done
  page=$("$usr/bin/quorvane-export" out.exe out.html) || { echo "$page" >&2; fail "quorvane-export out.exe out.html failed"; }
  grep -q '<quorvane-player' out.html || fail "out.html holds no player"
fi
echo "PASS: installed from $(basename "$deb"), recorded $frames frames"
