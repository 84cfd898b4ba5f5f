#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream metainfo as the desktop and the
# software centres read them, each language's keys included: both
# validators pass them, and the metainfo starts the entry that is
# installed.
#   desktop_files.sh DESKTOP_ENTRY METAINFO
set -euo pipefail
entry=$1 metainfo=$2
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: the checks need $tool (Debian packages desktop-file-utils and appstream)"
    exit 77
  fi
done
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = "$(basename "$entry")" ] ||
  fail "$metainfo starts '$launchable', the entry is $(basename "$entry")"
[ "$failed" = 0 ] && echo "PASS: the desktop entry and the metainfo"
exit "$failed"
