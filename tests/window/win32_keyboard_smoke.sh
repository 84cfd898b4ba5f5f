#!/usr/bin/env bash
# fettarola.exe under Wine on an X display of its own, driven through the
# keyboard as a new user would: type a path, Tab to a button, Enter, and
# answer every box with the keyboard. It splits a file and joins it back.
#
# Wine runs in a prefix of the test's own (made on the first run, which
# takes a while), with one Wine server for the whole test, stopped at the
# end so that no Wine process outlives it. No window manager runs: where one
# would hand the focus back to the main window after a box closes, the test
# gives it back as a user's click would.
#
#   win32_keyboard_smoke.sh FETTAROLA_EXE WINE_PREFIX
set -euo pipefail
fettarola=$(realpath "$1")
export WINEPREFIX=$(realpath -m "$2") # Wine takes only absolute paths

wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wine=$candidate
    break
  fi
done
if [ -z "$wine" ]; then
  echo "SKIP: this test needs wine64 (Debian package wine64)"
  exit 77
fi
for tool in Xvfb xdotool wineserver; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: this test needs $tool (Debian packages xvfb, xdotool and wine)"
    exit 77
  fi
done

work=$(mktemp -d)
pids=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "Windows shown:" >&2
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  $id $(xdotool getwindowname "$id" 2>/dev/null)" >&2
  done
  echo "Focus: $(xdotool getwindowfocus 2>/dev/null)" >&2
  tail -n 20 "$work/wine.log" >&2 2>/dev/null || true
  exit 1
}

# A display of our own, on the first free number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export WINEDEBUG=-all LC_ALL=C.UTF-8

# One server for the prefix, made first if new. Wine's own processes write
# only to the log: a pipe they held open would keep CTest waiting.
mkdir -p "$WINEPREFIX"
wineserver -p
"$wine" wineboot --init >>"$work/wine.log" 2>&1 </dev/null || fail "wineboot failed"

# The id of the shown window whose title matches $1, waiting up to 60 s.
window() {
  local id
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  fail "no window titled '$1'"
}

# Gives window $1 the keyboard focus, as the user's click would, and waits
# until it has it: keys typed earlier would go elsewhere.
focus() {
  for _ in $(seq 300); do
    xdotool windowfocus "$1" 2>/dev/null || true
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return
    sleep 0.1
  done
  fail "window $1 never got the focus"
}

keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 20 "$1"; }

# Answers the next box titled $1 with the keys that follow.
answer() {
  local box
  box=$(window "$1")
  focus "$box"
  shift
  keys "$@"
}

# Waits up to 60 s for file $1 to exist.
appears() {
  for _ in $(seq 600); do
    [ -e "$1" ] && return
    sleep 0.1
  done
  fail "$1 never appeared"
}

size() { stat -c %s "$1"; }
# The path as Wine shows Linux files: on drive Z:, with backslashes.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

head -c 3000000 /dev/urandom >"$work/dati.bin"
"$wine" "$fettarola" >>"$work/wine.log" 2>&1 </dev/null &
pids+=($!)
main=$(window '^Fettarola$')

# Split: the caret starts in the name box; "CERCA", then "Suddividi".
focus "$main"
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
focus "$main"
keys shift+Tab shift+Tab
typed "$(windows_path "$work/dati.000")"
keys Tab Tab Tab Return
answer '^Ricomponi$' shift+Tab Return
answer '^Fettarola 2\.0$' Return
appears "$work/dati.bin"
cmp "$work/dati.orig" "$work/dati.bin" || fail "the joined file differs from the source"

echo "PASS: fettarola.exe split a file and joined it back, all from the keyboard"
