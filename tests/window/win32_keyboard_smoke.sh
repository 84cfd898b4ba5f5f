#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# fettarola.exe under Wine on an X display of its own, driven through the
# keyboard as a new user would: type a path, Tab to a button, Enter, and
# answer every box with the keyboard. It splits a file and joins it back,
# opens the About box, closes the main window and then the box, and the
# program ends.
#
# Wine runs in a prefix of the window tests' own (made on the first run,
# which takes a while), with one Wine server for the whole test, stopped at
# the end so that no Wine process outlives it. No window manager runs: where
# one would hand the focus back to the main window after a box closes, the
# test gives it back as a user's click would. close_under_openbox.sh closes
# the window through a real window manager.
#
#   win32_keyboard_smoke.sh FETTAROLA_EXE WINE_PREFIX [WINE]
#
# WINE is the Wine the build's tests run under (32-bit Wine for the 32-bit
# build); wine64 when not given.
set -euo pipefail
fettarola=$(realpath "$1")
WINEPREFIX=$(realpath -m "$2") # Wine takes only absolute paths
export WINEPREFIX

# shellcheck source=SCRIPTDIR/x_session.sh
. "$(dirname "$0")/x_session.sh"
choose_wine "${3:-}"
for tool in Xvfb xdotool wineserver; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: this test needs $tool (Debian packages xvfb, xdotool and wine)"
    exit 77
  fi
done
# The boxes are found by their Italian titles: the program speaks Italian
# under the Italian locale, which Wine takes only when it is installed.
if ! grep -qix 'it_IT\.utf-\?8' <<<"$(locale -a 2>/dev/null || true)"; then
  echo "SKIP: this test needs the locale it_IT.UTF-8 (Debian package locales-all)"
  exit 77
fi

x_session
trap 'wineserver -k 2>/dev/null || true; x_cleanup' EXIT
export WINEDEBUG=-all LC_ALL=it_IT.UTF-8
fail_log=(tail -n 20 "$work/wine.log")
# Wine is slower than Qt to show a window and to take keys, and no window
# manager gives its windows the focus.
window_wait=60 key_delay=60 type_delay=20 give_focus=1

# One server for the prefix, made first if new. Wine's own processes write
# only to the log: a pipe they held open would keep CTest waiting.
mkdir -p "$WINEPREFIX"
wineserver -p
"$wine" wineboot --init >>"$work/wine.log" 2>&1 </dev/null || fail "wineboot failed"

size() { stat -c %s "$1"; }
# The path as Wine shows Linux files: on drive Z:, with backslashes.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

head -c 3000000 /dev/urandom >"$work/dati.bin"
"$wine" "$fettarola" >>"$work/wine.log" 2>&1 </dev/null &
pids+=($!)
main=$(window '^Fettarola$')

# Split: the caret starts in the name box; "CERCA", then "Suddividi".
focused "$main"
typed "$(windows_path "$work/dati.bin")"
keys Tab Tab Return
answer '^Fettarola 2\.0$' Return
appears "$work/dati.001"
[ "$(size "$work/dati.000")" = $((16 + 1945600)) ] || fail "dati.000 is not a whole piece"
[ "$(size "$work/dati.001")" = $((16 + 3000000 - 1945600)) ] || fail "dati.001 is not the rest"
[ "$(head -c 16 "$work/dati.000")" = "SPLITIT000002bin" ] || fail "wrong first header"
mv "$work/dati.bin" "$work/dati.orig"

# Join: back from "Suddividi" to the name box, whose text the dialog
# manager selects, then "CERCA", "Suddividi", "Unisci". The question's
# default is No: Yes is the button before it.
focused "$main"
keys shift+Tab shift+Tab
typed "$(windows_path "$work/dati.000")"
keys Tab Tab Tab Return
answer '^Ricomponi$' shift+Tab Return
answer '^Fettarola 2\.0$' Return
appears "$work/dati.bin"
cmp "$work/dati.orig" "$work/dati.bin" || fail "the joined file differs from the source"

# The About box outlives the main window: the program ends once both are
# closed. The menu bar from the keyboard: F10, then "?" and its only item;
# then Alt+F4 in the main window.
program=${pids[-1]}
focused "$main"
keys F10 Right Down Return
window '^Fettarola 2\.0$' >/dev/null
# Wine sends the keys to the window it holds active, the box: a click on
# an empty corner of the main window makes that one active, as a user's.
height=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p')
xdotool mousemove --window "$main" 3 $((height - 3)) click 1
focused "$main"
keys alt+F4
for _ in $(seq 100); do
  xdotool getwindowname "$main" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool getwindowname "$main" >/dev/null 2>&1 && fail "the main window did not close"
kill -0 "$program" 2>/dev/null || fail "the program ended with the About box open"
# The box, made active by a click on its frame as the main window was, and
# Esc, which is OK's (Enter would press "&System Info...", which has the
# focus).
box=$(window '^Fettarola 2\.0$')
height=$(xdotool getwindowgeometry --shell "$box" | sed -n 's/^HEIGHT=//p')
xdotool mousemove --window "$box" 5 $((height - 5)) click 1
focused "$box"
keys Escape
for _ in $(seq 300); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the program did not end once its last window closed"
[ -z "$(xdotool search --onlyvisible --name '^Fettarola' 2>/dev/null)" ] || fail "a window is left"

echo "PASS: fettarola.exe split a file and joined it back, all from the keyboard, and ended"
echo "once the main window and then the About box were closed"
