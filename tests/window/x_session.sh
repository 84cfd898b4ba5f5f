# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the window tests of this folder share to drive a real window on an X
# display of their own through xdotool, with no window manager unless the
# test starts one (close_under_openbox.sh). Sourcing it only defines its
# functions; a test calls x_session once it has checked that Xvfb and
# xdotool are there.
#
# x_session sets:
#   work     a new temporary folder, removed when the test ends
#   pids     processes killed when the test ends: add the test's own
#   DISPLAY  a display of Xvfb's own, on the first free number
# and traps EXIT with x_cleanup (a test that has more to stop traps EXIT
# itself and calls x_cleanup last).
#
# The test may set, before the calls that use them:
#   fail_log     a command whose output fail shows, e.g. the program's log
#   window_wait  seconds window waits for a title (30)
#   key_delay    milliseconds between the keys of keys (40)
#   type_delay   milliseconds between the characters of typed (10)
#   give_focus   1: focused gives the window the focus at each try, as a
#                user's click would; otherwise it only waits (0)
#
# It gives: fail, window, focused, keys, typed, answer and appears; and,
# for fettarola.exe's tests, choose_wine.

# choose_wine GIVEN: sets wine to the Wine the test runs the program under:
# GIVEN (the build's, as CTest gives it; 32-bit Wine for the 32-bit build),
# else wine64 where Debian keeps it or on PATH. Skips the test (77) when
# there is none. Needs no X display: call it before x_session.
choose_wine() {
  wine=""
  local candidate
  for candidate in "$1" /usr/lib/wine/wine64 "$(command -v wine64 || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      # shellcheck disable=SC2034 # read by the test that sources this file
      wine=$candidate
      return
    fi
  done
  echo "SKIP: this test needs ${1:-wine64} (Debian package wine64, or wine32:i386 for the 32-bit build)"
  exit 77
}

x_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Xvfb removes its socket as it goes: one still going when the next test's
  # server takes the same display number would remove that server's socket.
  wait "${pids[0]:-}" 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  echo "Windows shown:" >&2
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "  $id $(xdotool getwindowname "$id" 2>/dev/null)" >&2
  done
  echo "Focus: $(xdotool getwindowfocus 2>/dev/null)" >&2
  kill -0 "${pids[0]:-}" 2>/dev/null || echo "Xvfb is no longer running" >&2
  if [ -s "$work/xvfb.log" ]; then
    echo "Xvfb said:" >&2
    cat "$work/xvfb.log" >&2
  fi
  if [ -n "${fail_log+set}" ]; then
    "${fail_log[@]}" >&2 2>/dev/null || true
  fi
  exit 1
}

x_session() {
  work=$(mktemp -d)
  pids=()
  trap x_cleanup EXIT
  # -noreset: a server that resets when its last client leaves refuses
  # whoever connects meanwhile, and a window may start just as one of
  # xdotool's short visits ends.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  for _ in $(seq 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return
    sleep 0.1
  done
  fail "Xvfb took display $DISPLAY, which takes no connection"
}

# The id of the shown window whose title matches $1, waiting up to
# window_wait seconds.
window() {
  local id
  for _ in $(seq $((${window_wait:-30} * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return
    fi
    sleep 0.1
  done
  fail "no window titled '$1'"
}

# Waits up to 30 s until window $1 has the keyboard focus (given at each try
# if give_focus is 1): keys typed earlier would go to whatever window had it.
focused() {
  for _ in $(seq 300); do
    if [ "${give_focus:-0}" = 1 ]; then
      xdotool windowfocus "$1" 2>/dev/null || true
    fi
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return
    sleep 0.1
  done
  fail "window $1 never got the focus"
}

keys() { xdotool key --delay "${key_delay:-40}" "$@"; }
typed() { xdotool type --delay "${type_delay:-10}" "$1"; }

# Answers the next box titled $1 with the keys that follow.
answer() {
  local box
  box=$(window "$1")
  focused "$box"
  shift
  keys "$@"
}

# Waits up to 60 s for file $1 to be there with something in it.
appears() {
  for _ in $(seq 600); do
    [ -s "$1" ] && return
    sleep 0.1
  done
  fail "$1 never appeared"
}
