#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogues against the code: every text in the texts headers has its
# translation in every language, none is fuzzy, printf's directives, numbers
# and quotes come through, and the template in po/ is the code's.
# Usage: check_catalogues.sh SOURCE_DIR HEADER... [--in-context HEADER...]
# (the headers after --in-context hold texts written InContext("context",
# "text"), read by that keyword alone, as po/CMakeLists.txt reads them).
set -eu
Source=$1
shift
Headers=""
while [ $# -gt 0 ] && [ "$1" != --in-context ]; do
    Headers="$Headers $1"
    shift
done
[ $# -eq 0 ] || shift
Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
Failed=0

cd "$Source"
# shellcheck disable=SC2086 # paths without spaces, one a word
xgettext --from-code=UTF-8 --language=C++ --extract-all --sort-output \
    -o "$Work/code.pot" $Headers
if [ $# -gt 0 ]; then
    xgettext --from-code=UTF-8 --language=C++ --keyword --keyword=InContext:1c,2 \
        --join-existing --sort-output -o "$Work/code.pot" "$@"
fi

# The committed template: the same message ids as the code's.
if ! msgcmp --use-untranslated po/fettarola.pot "$Work/code.pot" 2>"$Work/stale" ||
    ! msgcmp --use-untranslated "$Work/code.pot" po/fettarola.pot 2>>"$Work/stale"; then
    cat "$Work/stale" >&2
    echo "po/fettarola.pot is not the code's: run ninja -C build fettarola-pot" >&2
    Failed=1
fi

for Language in $(grep -v '^#' po/LINGUAS); do
    Po=po/$Language.po
    # msgcmp counts an untranslated or fuzzy entry as missing.
    if ! msgcmp "$Po" "$Work/code.pot"; then
        echo "$Po: a text above has no translation" >&2
        Failed=1
    fi
    if ! msgfmt --check --check-accelerators=\& -o /dev/null "$Po"; then
        echo "$Po: msgfmt --check refuses it" >&2
        Failed=1
    fi
    if [ -n "$(msgattrib --only-fuzzy --no-obsolete "$Po")" ]; then
        echo "$Po: fuzzy entries are left" >&2
        Failed=1
    fi
    if ! python3 "$(dirname "$0")/placeholders.py" "$Po"; then
        Failed=1
    fi
done
exit $Failed
