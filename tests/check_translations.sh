#!/usr/bin/env bash
# Every shown text has an entry in each translation table, and every entry
# is a text still shown: the texts are found in the sources by po/extract.sh.
# No text is shown without being looked up (a Japanese literal outside the
# lookup, words the command line writes as they are): po/extract.sh --outside.
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "$0")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$root/po/extract.sh" > "$scratch/tilora.pot"
grep -q '^msgid "[^"]' "$scratch/tilora.pot" || { echo "no texts found in the sources"; exit 1; }
status=0
outside="$("$root/po/extract.sh" --outside)"
if [ -n "$outside" ]; then
  echo "texts shown without being looked up in the table (make each a whole Japanese text passed to localized()):"
  echo "$outside"
  status=1
fi
for po in "$root"/po/*.po; do
  # Missing or empty entries (msgcmp names each).
  msgcmp "$po" "$scratch/tilora.pot" || status=1
  # Entries no source shows any more become obsolete in a merge.
  msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$scratch/merged.po" "$po" "$scratch/tilora.pot"
  unused="$(msgattrib --only-obsolete --no-wrap "$scratch/merged.po" | grep '^#~ msgid' || true)"
  if [ -n "$unused" ]; then
    echo "$po: entries for texts no longer shown:"; echo "$unused"; status=1
  fi
  fuzzy="$(msgattrib --only-fuzzy --no-wrap "$po" | grep '^msgid "[^"]' || true)"
  if [ -n "$fuzzy" ]; then echo "$po: fuzzy entries:"; echo "$fuzzy"; status=1; fi
  msgfmt --check -o /dev/null "$po" || status=1
done
exit $status
