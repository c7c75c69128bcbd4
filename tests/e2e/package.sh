#!/usr/bin/env bash
# The Debian package as a distribution would check it: built by CPack from the
# build tree, lintian reports no error, the desktop entry and the metainfo
# validate, the manual page renders without warnings. Unpacked into a scratch
# root, its command answers --version, draws a picture (in English under an
# English locale, with the table it installed), and at a start under Xvfb
# mends a login entry whose program is gone, naming the unpacked command,
# and shows at a second start.
# usage: package.sh PATH_TO_TILORA BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/xvfb_common.sh"
build="$2"
work=$(mktemp -d)
home="$work/home"
xvfb_pid=""
trap stop_program_and_xvfb EXIT
export LC_ALL=C.UTF-8

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/pkg/tilora_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6dbus6 libicu libmecab2 libxcb1 libqt6svg6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in fonts-noto-cjk fonts-material-design-icons-iconfont mecab-ipadic-utf8; do
  [[ "$recommends" == *"$p"* ]] || fail "Recommends lacks $p: $recommends"
done
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
if grep -q '^E:' "$work/lintian.log"; then cat "$work/lintian.log"; fail "lintian reports errors"; fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/tilora usr/libexec/tilora/tilora usr/share/applications/tilora.desktop \
  usr/share/icons/hicolor/scalable/apps/tilora.svg usr/share/icons/hicolor/48x48/apps/tilora.png \
  usr/share/metainfo/com.corvanta.Tilora.metainfo.xml usr/share/man/man1/tilora.1.gz \
  usr/share/locale/en/LC_MESSAGES/tilora.mo usr/share/doc/tilora/copyright; do
  [ -f "$root/$f" ] || fail "not in the package: $f"
done
desktop-file-validate "$root/usr/share/applications/tilora.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.corvanta.Tilora.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "metainfo"; }
man --warnings -l "$root/usr/share/man/man1/tilora.1.gz" >"$work/man.txt" 2>"$work/man.err" || fail "man page"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man page warnings"; }
grep -q -- "--render-png" "$work/man.txt" || fail "man page text"

command="$root/usr/bin/tilora"
python3 "$(dirname "$0")/../fixtures/make_home.py" "$home" >/dev/null
mkdir -p "$work/empty" && mkdir -m 700 "$work/runtime"
run() { env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u LANGUAGE -u LC_ALL -u LC_MESSAGES HOME="$home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/empty" "$@"; }
[[ "$(run "$command" --version)" == "Tilora "* ]] || fail "--version"
run env LANG=ja_JP.UTF-8 "$command" --render-png "$work/ja.png" --screen-size 1366x768 2>"$work/stderr" || fail "picture (ja)"
run env LANG=en_US.UTF-8 "$command" --render-png "$work/en.png" --screen-size 1366x768 2>"$work/stderr" || fail "picture (en)"
run env LANG=C "$command" --render-png "$work/c.png" --screen-size 1366x768 2>"$work/stderr" || fail "picture (C)"
[ "$(head -c 8 "$work/en.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "not a PNG"
cmp -s "$work/ja.png" "$work/c.png" || fail "the C locale's picture is not the Japanese one"
! cmp -s "$work/ja.png" "$work/en.png" || fail "the English picture is the Japanese one: the installed table was not used"

# A login entry left by a build folder that is gone: mended at the start.
autostart="$home/.config/autostart/tilora.desktop"
mkdir -p "$(dirname "$autostart")"
printf '[Desktop Entry]\nType=Application\nName=Tilora\nExec=%s --background\n' "$work/gone/bin/tilora" >"$autostart"
start_xvfb 1280x800
run env QT_QPA_PLATFORM=xcb "$command" --background 2>"$work/stderr" &
pid=$!
wait_for 20 grep -q "^TryExec=$command$" "$autostart" || fail "entry not mended: $(cat "$autostart")"
grep -q "^Exec=$command --background$" "$autostart" || fail "Exec: $(cat "$autostart")"
[ "$(grep -c "$work/gone/bin/tilora" "$work/stderr")" = 1 ] || fail "not one log line for the mended entry"
! grep -q "ビルドフォルダ" "$work/stderr" || fail "an installed tree taken for a build folder"
# A second start of the unpacked command shows the running launcher.
run "$command" 2>>"$work/stderr" || fail "second start"
wait_for 20 shown || fail "the unpacked launcher did not show"
echo "package: all checks passed"
