#!/usr/bin/env bash
# Writes the template of every interface text (the Japanese keys) to standard
# output: the literals passed to localized() and translatable(), and the menu
# items' titles. Only texts with Japanese in them are keys (a desktop entry's
# own localized("Name", locale) is not one). Translators start a table from
# it: po/extract.sh | msginit -i - -l LANG.
set -euo pipefail
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
find src -name '*.cpp' -o -name '*.h' -o -name '*.mm' | LC_ALL=C sort |
  xgettext --from-code=UTF-8 --language=C++ --no-location --sort-output --no-wrap \
           --package-name=Tilora -k -klocalized -klocalizedQ -kmarkField:2 -ktranslatable -kitem -ksubmenuItem -f - -o - 2>/dev/null |
  msggrep --no-wrap --msgid -E -e '[^ -~]' -
