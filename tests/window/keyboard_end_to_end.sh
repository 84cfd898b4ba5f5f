#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real fettarola on an X display of its own, driven through the
# keyboard as a new user would: type a path, Tab to a button, Enter, and
# answer every box with the keyboard. It splits a file and joins it back,
# then closes the window in the middle of a long split; and joins again as
# an English user.
#
# No window manager runs: its close button and Alt+F4 both come down to
# one WM_DELETE_WINDOW message to the window, which fettarola-test-close
# sends as a window manager would, and nothing else of a window manager
# (placement, focus rules, key bindings) becomes part of the test; the
# close through a real one, openbox, is close_under_openbox.sh's. Where a
# window manager would hand the focus back to the main window after a box
# closes, the test gives it back as a user's click would.
#
#   keyboard_end_to_end.sh FETTAROLA SEND_CLOSE
set -euo pipefail
fettarola=$1
send_close=$2

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: this test needs $tool (Debian packages xvfb and xdotool)"
    exit 77
  fi
done

# shellcheck source=SCRIPTDIR/x_session.sh
. "$(dirname "$0")/x_session.sh"
x_session
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
fail_log=(cat "$work/fettarola.log")

# Back to the main window, as the user's click on it.
back_to() {
  xdotool windowfocus --sync "$1"
  focused "$1"
}

# Starts fettarola with the arguments after $1; its exit status goes to the
# file $1 when it ends.
run() {
  local status=$1
  shift
  (
    set +e
    "$fettarola" "$@" 2>>"$work/fettarola.log"
    echo $? >"$work/$status"
  ) &
  pids+=($!)
}

# Waits up to 60 s for the fettarola of status file $1 to end, and prints
# its exit status.
ended() {
  appears "$work/$1"
  cat "$work/$1"
}

size() { stat -c %s "$1"; }

# Split and join, every step from the keyboard.
head -c 3000000 /dev/urandom >"$work/dati.bin"
run first.status
main=$(window '^Fettarola$')
back_to "$main"
typed "$work/dati.bin"
keys Tab Tab Return # name box, "CERCA", "Suddividi"
answer '^Fettarola 2\.0$' Return
[ "$(size "$work/dati.000")" = $((16 + 1945600)) ] || fail "dati.000 is not a whole piece"
[ "$(size "$work/dati.001")" = $((16 + 3000000 - 1945600)) ] || fail "dati.001 is not the rest"
mv "$work/dati.bin" "$work/dati.orig"

back_to "$main"
keys shift+Tab shift+Tab ctrl+a # from "Suddividi" back to the name box
typed "$work/dati.000"
keys Tab Tab Tab Return # "CERCA", "Suddividi", "Unisci"
answer '^Ricomponi$' shift+Tab Return # No is the default: Yes is before it
answer '^Fettarola 2\.0$' Return
cmp -s "$work/dati.orig" "$work/dati.bin" || fail "the joined file differs from the source"

# Closed while no command runs: the program ends at once.
back_to "$main"
"$send_close" "$main"
[ "$(ended first.status)" = 0 ] || fail "fettarola did not exit 0 after its close"

# Closed during a split: the split ends, its message is answered, then the
# window goes and the program exits 0. A gigabyte takes seconds to split;
# the source is sparse and costs no disk.
truncate -s 1G "$work/grande.bin"
run second.status "$work/grande.bin"
main=$(window '^Fettarola$')
back_to "$main"
keys Tab Tab Return # the name box holds the file given: "CERCA", "Suddividi"
window '^Splitta file' >/dev/null
"$send_close" "$main"
case $(xdotool getwindowname "$main") in
Splitta*) ;;
*) fail "the split ended before the close was sent: make it longer" ;;
esac
answer '^Fettarola 2\.0$' Return
[ "$(ended second.status)" = 0 ] || fail "fettarola did not exit 0 after a close during a split"
xdotool getwindowname "$main" >/dev/null 2>&1 && fail "the main window is still there"

pieces=$(( (1073741824 + 1945600 - 1) / 1945600 ))
[ "$(find "$work" -name 'grande.[0-9][0-9][0-9]' | wc -l)" = "$pieces" ] || fail "not $pieces pieces"
for n in 000 $(printf '%03d' $((pieces - 2))); do
  [ "$(size "$work/grande.$n")" = $((16 + 1945600)) ] || fail "grande.$n is not a whole piece"
done
last=$(printf '%03d' $((pieces - 1)))
[ "$(size "$work/grande.$last")" = $((16 + 1073741824 - (pieces - 1) * 1945600)) ] \
  || fail "grande.$last is not the rest"
[ "$(head -c 16 "$work/grande.000")" = "SPLITIT000${pieces}bin" ] || fail "wrong first header"

# The same program for an English user: the chooser, the question and the
# captions come from the catalogue beside it, the pieces split above are
# joined back.
# (All of locale's list read: grep -q would stop it midway, and pipefail
# takes that for a failure.)
if ! locale -a | grep -ix 'en_US\.utf-\?8' >/dev/null; then
  echo "SKIP: the English run needs the en_US.UTF-8 locale (Debian package locales-all)"
  exit 77
fi
export LC_ALL=en_US.UTF-8
unset LANGUAGE
rm "$work/dati.bin"
run third.status
main=$(window '^Fettarola$')
back_to "$main"
keys Tab Return # "BROWSE"
answer '^Select a file$' Escape
back_to "$main"
keys shift+Tab # back to the name box
typed "$work/dati.000"
keys Tab Tab Tab Return # "BROWSE", "Split", "Join"
answer '^Join$' shift+Tab Return # Yes, before the default No
answer '^Fettarola 2\.0$' Return
window '^Done$' >/dev/null
cmp -s "$work/dati.orig" "$work/dati.bin" || fail "the English join differs from the source"
"$send_close" "$main"
[ "$(ended third.status)" = 0 ] || fail "the English fettarola did not exit 0 after its close"

echo "PASS: split, join and a close during a split, all from the keyboard; a join in English"
