#!/usr/bin/env bash
# The command line: --help and --version print and exit 0, an unknown option
# is one line on standard error and exit 2, a start without a reachable
# display is one line and exit 1 (not the toolkit's abort), and a picture
# still renders with no display at all. None of these touches the home folder
# except the picture run. Each text is in the user's language: Japanese, or
# English where the locale or LANGUAGE asks for it.
# usage: command_line.sh PATH_TO_TILORA
set -euo pipefail
program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home" && mkdir -m 700 "$work/runtime"

failures=0 passes=0
check() {  # DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then passes=$((passes + 1)); else
    echo "FAIL: $what"
    echo "  stdout: $(head -c 400 "$work/out")"
    echo "  stderr: $(head -c 400 "$work/err")"
    failures=$((failures + 1))
  fi
}
run() {  # ARGS... : runs the program isolated (in the locale of $locale, else C; without $unset), sets rc
  set +e
  # shellcheck disable=SC2086 # $unset and $locale are lists of words
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u LANGUAGE -u LC_ALL -u LC_MESSAGES ${unset:-} LANG=C.UTF-8 ${locale:-} \
    HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$program" "$@" >"$work/out" 2>"$work/err"
  rc=$?
  set -e
}
lines() { wc -l <"$1"; }

run --help
check "--help exits 0" [ "$rc" = 0 ]
for word in --background --render-png --screen-size --help --version layout.json com.corvanta.Tilora.plist \
  XDG_DATA_HOME XDG_CONFIG_HOME; do
  check "--help mentions $word" grep -qF -- "$word" "$work/out"
done
check "--help writes nothing on standard error" [ ! -s "$work/err" ]

run --version
check "--version exits 0" [ "$rc" = 0 ]
check "--version prints the version numbers" grep -qxE 'Tilora [0-9]+\.[0-9]+\.[0-9]+' "$work/out"

for bad in --bogus -x extra-argument; do
  run --background "$bad"
  check "$bad exits 2" [ "$rc" = 2 ]
  check "$bad: one line on standard error naming it" \
    bash -c "[ $(lines "$work/err") = 1 ] && grep -qF -- '$bad' '$work/err'"
  check "$bad: nothing on standard output" [ ! -s "$work/out" ]
done
run --render-png
check "--render-png without a file exits 2" [ "$rc" = 2 ]
check "nothing was written to the home folder" [ -z "$(ls -A "$home")" ]

# No display: DISPLAY unset, then pointing at a server that does not exist.
for display in "" ":93"; do
  set +e
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY \
    ${display:+DISPLAY=$display} HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$program" >"$work/out" 2>"$work/err"
  rc=$?
  set -e
  check "no display (DISPLAY='$display') exits 1, not a signal (got $rc)" [ "$rc" = 1 ]
  check "no display (DISPLAY='$display'): one clear line" \
    bash -c "[ $(lines "$work/err") = 1 ] && grep -qF 'DISPLAY=' '$work/err'"
done

# A picture needs no display.
set +e
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u DISPLAY HOME="$home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$work/none" "$program" --render-png "$work/shot.png" \
  --screen-size 800x600 >"$work/out" 2>"$work/err"
rc=$?
set -e
check "--render-png without a display exits 0 (got $rc)" [ "$rc" = 0 ]
check "--render-png writes a PNG" bash -c "head -c 8 '$work/shot.png' | od -An -c | grep -q 'P   N   G'"

# The command is a small front that starts the launcher from libexec/tilora/:
# it needs none of the toolkit's libraries, and says so when the launcher is missing.
check "the command loads none of the toolkit's libraries" bash -c "! ldd '$program' | grep -qi 'qt6\|icu\|xcb'"
mkdir -p "$work/alone/bin"
cp "$program" "$work/alone/bin/tilora"
set +e
env -u DISPLAY HOME="$home" XDG_RUNTIME_DIR="$work/runtime" "$work/alone/bin/tilora" --version >"$work/out" 2>"$work/err"
rc=$?
set -e
check "without the launcher beside it: exit 1 (got $rc)" [ "$rc" = 1 ]
check "without the launcher beside it: one line naming what is missing" \
  bash -c "[ $(lines "$work/err") = 1 ] && grep -qF 'libexec/tilora/tilora' '$work/err'"

# The language of each text: the locale's variables as gettext reads them
# (LANGUAGE first, LC_ALL before LANG; C and Japanese show the texts as
# written). Each case is run in each locale; in English it shows its English
# words and no Japanese at all, in Japanese some Japanese and not those words.
mkdir -p "$work/alone/share/locale/en/LC_MESSAGES"
cp "$(dirname "$program")/../share/locale/en/LC_MESSAGES/tilora.mo" "$work/alone/share/locale/en/LC_MESSAGES/"
japanese() { LC_ALL=C.UTF-8 grep -qP '[\x{3040}-\x{30ff}\x{4e00}-\x{9fff}]' "$1"; }
#        what                   status stream English words          how (a function of the arguments below)
cases=$(cat <<'EOF_CASES'
help                            0 out Usage:                         plain --help
unknown-option                  2 err unknown option --bogus         plain --background --bogus
unexpected-argument             2 err unexpected argument extra      plain extra
missing-value                   2 err needs a value                  plain --render-png
no-display                      1 err cannot connect to a display    headless
picture-cannot-be-drawn         1 err could not write the picture    plain --render-png /dev/null/no.png --screen-size 0x0
launcher-missing                1 err cannot start                   alone --version
EOF_CASES
)
plain() { run "$@"; }
headless() { unset="-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM" run "$@"; }
alone() {
  local saved=$program
  program="$work/alone/bin/tilora"
  run "$@"
  program=$saved
}
#        locale variables                             language
locales=$(cat <<'EOF_LOCALES'
LANG=ja_JP.UTF-8                                      ja
LANG=en_US.UTF-8                                      en
LANG=C                                                ja
LANG=ja_JP.UTF-8 LANGUAGE=en_GB:en                    en
LANG=en_US.UTF-8 LANGUAGE=ja                          ja
LANG=ja_JP.UTF-8 LC_ALL=en_US.UTF-8                   en
EOF_LOCALES
)
while read -r -a spec; do
  language=${spec[-1]}
  unset 'spec[-1]'
  while read -r what status stream rest; do
    words=${rest%%  *}
    how=${rest#"$words"}
    locale="${spec[*]}"
    # shellcheck disable=SC2086 # the function and its arguments
    $how
    out="$work/$stream"
    check "$what under ${spec[*]}: exit $status (got $rc)" [ "$rc" = "$status" ]
    if [ "$language" = en ]; then
      check "$what under ${spec[*]}: English ('$words')" grep -qF -- "$words" "$out"
      check "$what under ${spec[*]}: no Japanese" bash -c "! LC_ALL=C.UTF-8 grep -qP '[\x{3040}-\x{30ff}\x{4e00}-\x{9fff}]' '$out'"
    else
      check "$what under ${spec[*]}: Japanese" japanese "$out"
      check "$what under ${spec[*]}: not the English '$words'" bash -c "! grep -qF -- '$words' '$out'"
    fi
  done <<<"$cases"
  locale=
done <<<"$locales"

echo "e2e command line: $passes passed, $failures failed"
[ "$failures" = 0 ]
