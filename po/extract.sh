#!/usr/bin/env bash
# Writes the template of every interface text (the Japanese keys) to standard
# output: the literals passed to localized() and translatable(), and the menu
# items' titles. Only texts with Japanese in them are keys (a desktop entry's
# own localized("Name", locale) is not one). Translators start a table from
# it: po/extract.sh | msginit -i - -l LANG.
#
# po/extract.sh --outside lists instead, as "file:line: text", each literal
# shown without being looked up: a Japanese literal outside the calls above,
# and, in the sources that write to the terminal (the command line), any
# literal of words. Log, debug and timing lines are no interface texts: they
# stay Japanese and are the literals passed to a log's log(), the first of
# tell()'s, and those of debugLine(), debugLog() and mark().
set -euo pipefail
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
lookups=(-k -klocalized -klocalizedQ -kmarkField:2 -ktranslatable -kitem -ksubmenuItem)
log_lines=(-k -klog -ktell:1 -kdebugLine -kdebugLog -kmark)

sources() { find src -name '*.cpp' -o -name '*.h' -o -name '*.mm' | LC_ALL=C sort; }
literals() {  # XGETTEXT_OPTIONS...: a template of the literals they select
  sources | xgettext --from-code=UTF-8 --language=C++ --sort-output --no-wrap --package-name=Tilora "$@" \
    -f - -o - 2>/dev/null
}

if [ "${1:-}" != --outside ]; then
  literals --no-location "${lookups[@]}" | msggrep --no-wrap --msgid -E -e '[^ -~]' -
  exit
fi

# "file:line<TAB>text", one line for each place a literal is, the text as
# the template writes it (escapes kept, a text of many lines joined).
places() {
  awk '
    /^#: / { for (i = 2; i <= NF; i++) where[++n] = $i; next }
    /^msgid "/ { text = substr($0, 8, length($0) - 8); inText = 1; next }
    inText && /^"/ { text = text substr($0, 2, length($0) - 2); next }
    /^msgstr/ {
      if (text != "") for (i = 1; i <= n; i++) print where[i] "\t" text
      n = 0; inText = 0; text = ""
    }' | LC_ALL=C sort -u
}
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
literals "${lookups[@]}" | places >"$scratch/looked-up"
literals "${log_lines[@]}" | places >"$scratch/log-lines"
literals -a | places >"$scratch/all"
LC_ALL=C sort -u "$scratch/looked-up" "$scratch/log-lines" >"$scratch/accounted"
LC_ALL=C comm -23 "$scratch/all" "$scratch/accounted" >"$scratch/outside"

# The sources that write to the terminal: those that include the console or
# the command line, or whose own header does.
terminal="$(sources | xargs grep -lE '#include "(formats/base/Console|app/CommandLine)\.h"' | sed 's/\.[^.]*$//' | LC_ALL=C sort -u)"
{
  # Japanese anywhere: kana, kanji and their punctuation and full-width
  # forms (U+3000-9FFF, U+FF00-FFEF), not signs such as an arrow or a dash.
  LC_ALL=C grep -aE $'\t.*([\xe3-\xe9]|\xef[\xbc-\xbf])' "$scratch/outside" || true
  # Words (two or more) where the command line is.
  for stem in $terminal; do
    grep -E "^$stem\.[a-z]+:[0-9]+"$'\t'".*[A-Za-z]{2,} +[A-Za-z]{2,}" "$scratch/outside" || true
  done
} | LC_ALL=C sort -u -t: -k1,1 -k2,2n | sed $'s/\t/: /'
