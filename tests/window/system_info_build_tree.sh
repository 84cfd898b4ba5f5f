#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window as start.sh starts it, from the top of the build tree where
# nothing is installed: "&?" > "&Informazioni su..", then "&System Info...",
# all from the keyboard, must start the tool the build tree's registry file
# names (hardinfo, which the set-up installs) as the window's own child.
#
#   system_info_build_tree.sh FETTAROLA
set -euo pipefail
fettarola=$1

for tool in Xvfb xdotool hardinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: this test needs $tool (Debian packages xvfb, xdotool and hardinfo)"
    exit 77
  fi
done

# shellcheck source=SCRIPTDIR/x_session.sh
. "$(dirname "$0")/x_session.sh"
x_session
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
fail_log=(cat "$work/fettarola.log")
give_focus=1

"$fettarola" 2>"$work/fettarola.log" &
window_pid=$!
pids+=("$window_pid")
main=$(window '^Fettarola$')
focused "$main"
keys alt+question i
about=$(window '^Fettarola 2\.0$')
focused "$about"
keys alt+s

tool=""
for _ in $(seq 300); do
  tool=$(pgrep -P "$window_pid" -x hardinfo || true)
  [ -n "$tool" ] && break
  sleep 0.1
done
# Without it the window says "Informazioni sul sistema non disponibili".
[ -n "$tool" ] || fail "the window started no hardinfo"
pids+=("$tool")
echo "PASS: System Info started hardinfo (process $tool) from the build tree"
