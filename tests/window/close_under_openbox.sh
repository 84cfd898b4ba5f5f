#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window closed in the middle of a long split, the way a user closes it
# under a window manager: openbox runs on the test's X display, and the
# close comes once from Alt+F4, which openbox takes, and once from a click
# on the close button openbox draws on the title bar. Either way the window
# manager asks the program to close (WM_DELETE_WINDOW) while the split is
# still writing. The split must end, its message be answered, and then the
# window go and the program end on its own, leaving every piece whole.
#
# The same for fettarola (Qt) and for fettarola.exe under Wine, whose X11
# driver, unlike a test's own message, passes a window manager's close on
# only while the window is enabled: a close still waiting when the split's
# message box disables the window would be lost.
#
#   close_under_openbox.sh qt FETTAROLA
#   close_under_openbox.sh wine FETTAROLA_EXE WINE_PREFIX [WINE]
#
# WINE is the Wine the build's tests run under (32-bit Wine for the 32-bit
# build); wine64 when not given.
set -euo pipefail
kind=$1
program=$(realpath "$2")

tools=(Xvfb xdotool openbox xprop xwininfo)
[ "$kind" = wine ] && tools+=(wineserver)
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: this test needs $tool (Debian packages xvfb, xdotool, openbox, x11-utils" \
      "and, for fettarola.exe, wine)"
    exit 77
  fi
done
# shellcheck source=SCRIPTDIR/x_session.sh
. "$(dirname "$0")/x_session.sh"
if [ "$kind" = wine ]; then
  choose_wine "${4:-}"
  # Set before anything that may fail: the end stops this prefix's server,
  # and no other.
  WINEPREFIX=$(realpath -m "$3") # Wine takes only absolute paths
  export WINEPREFIX
  # The boxes are found by their Italian titles, which Wine gives the
  # program only under an installed Italian locale.
  if ! grep -qix 'it_IT\.utf-\?8' <<<"$(locale -a 2>/dev/null || true)"; then
    echo "SKIP: this test needs the locale it_IT.UTF-8 (Debian package locales-all)"
    exit 77
  fi
fi

# A split long enough for the close to come in its middle, on a memory
# disk: the source is sparse and costs nothing, the pieces take its size.
source_size=$((1800 * 1024 * 1024))
piece=1945600
shm_free=$(($(df --output=avail -k /dev/shm 2>/dev/null | tail -n1 || echo 0) * 1024))
if [ "$shm_free" -lt $((source_size + 256 * 1024 * 1024)) ]; then
  echo "SKIP: this test needs $((source_size / 1048576 + 256)) MiB free in /dev/shm" \
    "for the pieces of a long split; it has $((shm_free / 1048576)) MiB"
  exit 77
fi

x_session
big=$(mktemp -d /dev/shm/fettarola-close.XXXXXX)
cleanup() {
  [ "$kind" = wine ] && { wineserver -k 2>/dev/null || true; }
  rm -rf "$big"
  x_cleanup
}
trap cleanup EXIT
fail_log=(tail -n 20 "$work/program.log")

# The window manager, with its own settings (Alt+F4 closes, the close
# button is the title bar's last), not the user's.
XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
  || fail "openbox did not start: $(cat "$work/openbox.log")"

if [ "$kind" = wine ]; then
  export WINEDEBUG=-all LC_ALL=it_IT.UTF-8
  # Wine is slower than Qt to show a window.
  window_wait=60 key_delay=60
  mkdir -p "$WINEPREFIX"
  wineserver -p
  "$wine" wineboot --init >>"$work/program.log" 2>&1 </dev/null || fail "wineboot failed"
  # Linux files on drive Z:, with backslashes.
  given() { printf 'Z:%s' "${1//\//\\}"; }
  start() { "$wine" "$program" "$(given "$1")" >>"$work/program.log" 2>&1 </dev/null & }
else
  export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
  start() { "$program" "$1" >>"$work/program.log" 2>&1 </dev/null & }
fi

# Clicks the close button of window $1's frame. openbox's title bar is the
# frame's top extent, less its border, and ends in the close button, about
# as wide as the bar is high.
click_close_button() {
  local x y width extents right top
  eval "$(xwininfo -id "$1" | sed -n \
    -e 's/^ *Absolute upper-left X: *\(-\?[0-9]*\)$/x=\1/p' \
    -e 's/^ *Absolute upper-left Y: *\(-\?[0-9]*\)$/y=\1/p' \
    -e 's/^ *Width: *\([0-9]*\)$/width=\1/p')"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' ')
  [ -n "$extents" ] || fail "openbox gave window $1 no frame"
  IFS=, read -r _ right top _ <<<"$extents"
  xdotool mousemove $((x + width + right - top / 2)) $((y - top / 2)) click 1
}

# Waits up to 60 s for process $1 to end.
gone() {
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

pieces=$(((source_size + piece - 1) / piece))
size() { stat -c %s "$1"; }

for way in alt+F4 close-button; do
  rm -f "$big"/grande.*
  truncate -s "$source_size" "$big/grande.bin"
  start "$big/grande.bin"
  running=$!
  pids+=("$running")
  main=$(window '^Fettarola$')
  focused "$main"
  keys Tab Tab Return # the name box holds the file given: "CERCA", "Suddividi"
  window '^Splitta file' >/dev/null
  case $way in
  alt+F4) keys alt+F4 ;;
  close-button) click_close_button "$main" ;;
  esac
  case $(xdotool getwindowname "$main") in
  Splitta*) ;;
  *) fail "$way: the split ended before the close: make the source larger" ;;
  esac
  answer '^Fettarola 2\.0$' Return
  gone "$running" || fail "$way during a split: the program still runs after its message"
  xdotool getwindowname "$main" >/dev/null 2>&1 && fail "$way: the main window is still there"

  [ "$(find "$big" -name 'grande.[0-9][0-9][0-9]' | wc -l)" = "$pieces" ] \
    || fail "$way: not $pieces pieces"
  for n in 000 $(printf '%03d' $((pieces - 2))); do
    [ "$(size "$big/grande.$n")" = $((16 + piece)) ] || fail "$way: grande.$n is not whole"
  done
  last=$(printf '%03d' $((pieces - 1)))
  [ "$(size "$big/grande.$last")" = $((16 + source_size - (pieces - 1) * piece)) ] \
    || fail "$way: grande.$last is not the rest"
  [ "$(head -c 16 "$big/grande.000")" = "SPLITIT$(printf %06d "$pieces")bin" ] \
    || fail "$way: wrong first header"
  echo "$way during a split: the split ended whole, its message was answered and the program ended"
done

echo "PASS: closed by Alt+F4 and by the close button under openbox during a split, the program"
echo "finished the split, showed its message and then ended"
