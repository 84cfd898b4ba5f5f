#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages as man shows them and as the program is: every page in
# every language is plain ASCII (accents as roff escapes, so no encoding can
# garble them), formats without a warning and gives a whatis line; each
# translation has the same pages, sections, tagged paragraphs and examples
# as the English one; and fettarola-cli's pages name exactly the options
# that its --help names.
#   manual_pages.sh PACKAGING_FOLDER FETTAROLA_CLI
set -euo pipefail
packaging=$1 cli=$2
for tool in groff lexgrog; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: the checks need $tool (Debian packages groff-base and man-db)"
    exit 77
  fi
done
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The options of a page: "-b, --bytes" for each pair it lists, and every
# long option it names anywhere.
page_options() {
  sed -n 's/^\.BR \\-\([A-Za-z]\) ", " \\-\\-\([a-z][a-z-]*\).*/-\1, --\2/p' "$1"
  grep -o '\\-\\-[a-z][a-z-]*' "$1" | sed 's/\\//g'
}
help_options() {
  grep -o -- '-[A-Za-z], --[a-z][a-z-]*' <<<"$1"
  grep -o -- '--[a-z][a-z-]*' <<<"$1"
}
# The macros that give a page its shape, in order; the text between them
# is the language's own.
shape() {
  grep -o -E '^\.(SH|SS|TP|IP|EX)\b' "$1"
}

help=$(LC_ALL=C "$cli" --help) || fail "$cli --help failed"
mapfile -t english < <(cd "$packaging" && ls -- *.1.in)
[ "${#english[@]}" -gt 0 ] || fail "no manual pages in $packaging"
for translation in "$packaging"/*/; do
  mapfile -t pages < <(cd "$translation" && ls -- *.1.in 2>/dev/null)
  [ "${#pages[@]}" -gt 0 ] || continue
  [ "${pages[*]}" = "${english[*]}" ] ||
    fail "$translation has the pages ${pages[*]}, the English ones are ${english[*]}"
done

for page in "$packaging"/*.1.in "$packaging"/*/*.1.in; do
  if grep -n -P '[^\x00-\x7f]' "$page" | grep -v -P '^\d+:\.\\"'; then
    fail "$page has the characters above outside comments: write them as roff escapes"
  fi
  warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns on $page: $warnings"
  lexgrog "$page" >/dev/null || fail "$page gives man no whatis line (lexgrog)"
  name=$(basename "$page")
  if [ "$page" != "$packaging/$name" ] && [ -f "$packaging/$name" ]; then
    differences=$(diff <(shape "$packaging/$name") <(shape "$page")) ||
      fail "$page has not the sections, tagged paragraphs and examples of the English one:
$differences"
  fi
  if [ "$name" = fettarola-cli.1.in ]; then
    differences=$(diff <(help_options "$help" | sort -u) <(page_options "$page" | sort -u)) ||
      fail "the options of $page (>) differ from --help's (<):
$differences"
  fi
done
[ "$failed" = 0 ] && echo "PASS: the manual pages"
exit "$failed"
