#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The man page tells how to join a set and check its sums without
# Fettarola. Those commands, read from the page itself, are run on sets the
# real fettarola-cli makes: the join must give back the source byte for
# byte, and the checks must pass on a whole set and fail on a damaged one.
# Each language's page has its own section titles and its own example file,
# whose name its commands hold.
#   man_page_recipes.sh MAN_PAGE_SOURCE FETTAROLA_CLI EXAMPLE_FILE \
#     JOIN_SECTION CHECK_SECTION
set -euo pipefail
page=$1 cli=$2 source=$3 join_section=$4 check_section=$5
first_piece=${source%???}000
if ! command -v xxhsum >/dev/null; then
  echo "SKIPPED: the checks need xxhsum (Debian package xxhash)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# The example blocks (.EX to .EE) of the section titled $1, as shell lines,
# one file each: recipe.1, recipe.2, ...
examples() {
  awk -v title=".SH \"$1\"" -v out="$work/recipe" '
    /^\.SH/ { inside = ($0 == title); next }
    inside && /^\.EX/ { n++; taking = 1; next }
    inside && /^\.EE/ { taking = 0; next }
    inside && taking { gsub(/\\-/, "-"); print > (out "." n) }
  ' "$page"
}
examples "$join_section"
[ -f "$work/recipe.1" ] && [ ! -f "$work/recipe.2" ] ||
  { echo "FAIL: no single example under $join_section in $page"; exit 1; }
mv "$work/recipe.1" "$work/join.sh"
examples "$check_section"
[ -f "$work/recipe.2" ] || { echo "FAIL: not two examples under $check_section in $page"; exit 1; }
mv "$work/recipe.1" "$work/check-pieces.sh"
mv "$work/recipe.2" "$work/check-joined.sh"

# Three pieces, the last shorter; two whole pieces and one of header alone;
# past a hundred pieces, where the names' order must still be the numbers'.
for length in 25000 20480 1048576; do
  set_dir=$work/set-$length
  mkdir "$set_dir"
  head -c "$length" /dev/urandom >"$set_dir/$source"
  "$cli" split "$set_dir/$source" --size 10K >/dev/null 2>&1 || fail "$length bytes: the split failed"
  mv "$set_dir/$source" "$work/originale"
  (cd "$set_dir" && bash "$work/check-pieces.sh" >/dev/null) ||
    fail "$length bytes: the check of the pieces fails on a whole set"
  (cd "$set_dir" && bash "$work/join.sh") || fail "$length bytes: the join failed"
  cmp -s "$work/originale" "$set_dir/$source" || fail "$length bytes: the joined file differs"
  (cd "$set_dir" && bash "$work/check-joined.sh" >/dev/null) ||
    fail "$length bytes: the check of the joined file fails on the source's bytes"
  # One byte of the first piece's data changed, its bits flipped: writing
  # a fixed value would change nothing when the random data held it.
  byte=$(od -A n -t u1 -j 100 -N 1 "$set_dir/$first_piece")
  printf "\\$(printf '%03o' $((byte ^ 255)))" |
    dd of="$set_dir/$first_piece" bs=1 seek=100 conv=notrunc status=none
  if (cd "$set_dir" && bash "$work/check-pieces.sh" >/dev/null 2>&1); then
    fail "$length bytes: the check of the pieces passes a damaged piece"
  fi
  (cd "$set_dir" && rm "$source" && bash "$work/join.sh")
  if (cd "$set_dir" && bash "$work/check-joined.sh" >/dev/null 2>&1); then
    fail "$length bytes: the check of the joined file passes a file joined from a damaged piece"
  fi
done
[ "$failed" = 0 ] && echo "PASS: the join and checks of $page, on three sets"
exit "$failed"
