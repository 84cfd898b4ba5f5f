#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the project states its licence: scripts/add-spdx.sh
# --check over the whole checkout fails naming each file without the line.
# Then the script itself on a few files of each kind in a folder of its own:
# the line lands where that kind of file takes it, a second run changes
# nothing, and the check names only the file still without it.
#   spdx_test.sh TOP
set -euo pipefail
top=$1
script=$top/scripts/add-spdx.sh
if ! git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "SKIPPED: $top is not a git checkout, so its files cannot be listed"
  exit 77
fi
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

"$script" --check || fail "source files above have no licence line"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sub"
printf '#!/usr/bin/env bash\n# Says hello.\necho ciao\n' >"$work/run.sh"
chmod 755 "$work/run.sh"
printf '#pragma once\n\nint Pieces();\n' >"$work/sub/pieces.h"
printf 'add_library(pieces pieces.cpp)\n' >"$work/sub/CMakeLists.txt"
printf '// SPDX-License-Identifier: GPL-3.0-or-later\n\nint Pieces() { return 3; }\n' \
  >"$work/sub/pieces.cpp"
printf 'x = 1\n' >"$work/untouched.py"
printf '#!/bin/sh\nexec true\n' >"$work/tool"
printf '<?xml version="1.0"?>\n<page/>\n' >"$work/sub/page.xml"
printf 'mystery\n' >"$work/notes.xyz"

"$script" "$work/run.sh" "$work/sub/pieces.h" "$work/sub/CMakeLists.txt" "$work/sub/pieces.cpp" \
  >/dev/null
"$script" "$work/tool" "$work/sub/page.xml" >/dev/null
expect_text() {
  local file=$1 expected=$2
  [ "$(cat "$file")" = "$(printf '%b' "$expected")" ] || fail "$file reads:
$(cat "$file")"
}
expect_text "$work/run.sh" \
  '#!/usr/bin/env bash\n# SPDX-License-Identifier: GPL-3.0-or-later\n# Says hello.\necho ciao'
expect_text "$work/sub/pieces.h" \
  '// SPDX-License-Identifier: GPL-3.0-or-later\n\n#pragma once\n\nint Pieces();'
expect_text "$work/sub/CMakeLists.txt" \
  '# SPDX-License-Identifier: GPL-3.0-or-later\nadd_library(pieces pieces.cpp)'
expect_text "$work/sub/pieces.cpp" \
  '// SPDX-License-Identifier: GPL-3.0-or-later\n\nint Pieces() { return 3; }'
expect_text "$work/tool" '#!/bin/sh\n# SPDX-License-Identifier: GPL-3.0-or-later\nexec true'
expect_text "$work/sub/page.xml" \
  '<?xml version="1.0"?>\n<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n<page/>'
[ "$(stat -c %a "$work/run.sh")" = 755 ] || fail "run.sh lost its mode: $(stat -c %a "$work/run.sh")"

before=$(cat "$work/run.sh" "$work/sub/"*)
again=$("$script" "$work/run.sh" "$work/sub/pieces.h" "$work/sub/CMakeLists.txt")
[ -z "$again" ] || fail "a second run changed: $again"
[ "$(cat "$work/run.sh" "$work/sub/"*)" = "$before" ] || fail "a second run changed the files"
[ "$(find "$work" -type f | wc -l)" -eq 8 ] || fail "files left beside them: $(ls -A "$work" "$work/sub")"

status=0
report=$("$script" --check "$work/run.sh" "$work/untouched.py" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "the check of a file without the line exits $status"
grep -q "untouched.py: no 'SPDX-License-Identifier: GPL-3.0-or-later' line" <<<"$report" \
  || fail "the check does not name untouched.py: $report"
if grep -q "run.sh" <<<"$report"; then fail "the check names run.sh, which has the line"; fi

# A file of no known kind is named too, not passed over.
status=0
report=$("$script" --check "$work/notes.xyz" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "the check of a file of no known kind exits $status"
grep -q "notes.xyz: no kind of file known" <<<"$report" \
  || fail "the check does not name notes.xyz: $report"

exit "$failed"
