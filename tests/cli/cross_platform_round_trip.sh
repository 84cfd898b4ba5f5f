#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets made on Linux join on Windows and the other way round, byte for byte:
# the Linux fettarola-cli against fettarola-cli.exe under wine64.
#
#   cross_platform_round_trip.sh LINUX_CLI WINDOWS_CLI [WINE64]
#
# An ASCII name gives the same pieces, byte for byte, on both sides. A name
# ending in an accented letter does not: Windows cuts characters and keeps
# the tail in its ANSI code page (1252 here), Linux cuts bytes and keeps
# them. Each side then joins the other's set under the name the header's
# bytes give there. Exits 77 (skipped) when a program or wine64 is missing,
# or when Wine's ANSI code page is not 1252.
set -euo pipefail

linux_cli=${1:?usage: $0 LINUX_CLI WINDOWS_CLI}
windows_cli=${2:?usage: $0 LINUX_CLI WINDOWS_CLI}

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ -x $linux_cli ]] || skip "needs the Linux fettarola-cli at $linux_cli (cmake --build build --target fettarola-cli)"
[[ -f $windows_cli ]] || skip "needs fettarola-cli.exe at $windows_cli"
# wine64 as CMake found it, else on PATH, else where Debian keeps it.
wine=${3:-}
if [[ -z $wine || ! -x $wine ]]; then
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
fi
[[ -x $wine ]] || skip "needs wine64 (Debian package wine64)"
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$windows_cli")" && pwd)/wine-prefix}
export WINEDEBUG=-all
[[ -d $WINEPREFIX ]] || skip "needs the Wine prefix $WINEPREFIX (scripts/test-windows.sh makes it)"
# Absolute, as each side runs in a folder of its own.
linux_cli=$(cd "$(dirname "$linux_cli")" && pwd)/$(basename "$linux_cli")
windows_cli=$(cd "$(dirname "$windows_cli")" && pwd)/$(basename "$windows_cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each side works in a folder of its own, on names relative to it.
on_linux() { (cd "$work/$1" && shift && "$linux_cli" "$@" </dev/null >/dev/null); }
on_windows() { (cd "$work/$1" && shift && "$wine" "$windows_cli" "$@" </dev/null >/dev/null); }

# Folder holding Source (a copy of the source bytes under that name).
with_source() {
    mkdir -p "$work/$1"
    cp "$work/source" "$work/$1/$2"
}
# Copies the pieces named Base and three digits from folder From into a
# new folder To.
pieces_to() {
    mkdir -p "$work/$2"
    (cd "$work/$1" && cp -- "$3"[0-9][0-9][0-9] "$work/$2/")
}
same_bytes() { cmp -s "$work/source" "$1" || fail "$1 differs from the source"; }
# The 3 bytes of the header's name tail, in hexadecimal.
tail_bytes() { od -An -tx1 -j13 -N3 "$1" | tr -d ' \n'; }

head -c 25000 /dev/urandom >"$work/source"

# ASCII: the same pieces on both sides, and each joins the other's set.
with_source linux prova.zip
with_source windows prova.zip
on_linux linux split prova.zip --size 10K || fail "Linux split of prova.zip"
on_windows windows split prova.zip --size 10K || fail "Windows split of prova.zip"
[[ $(cd "$work/linux" && echo prova.0*) == "prova.000 prova.001 prova.002" ]] ||
    fail "Linux pieces: $(ls "$work/linux")"
[[ $(cd "$work/windows" && echo prova.0*) == "prova.000 prova.001 prova.002" ]] ||
    fail "Windows pieces: $(ls "$work/windows")"
for piece in prova.000 prova.001 prova.002; do
    cmp -s "$work/linux/$piece" "$work/windows/$piece" || fail "$piece differs between the sides"
done
pieces_to linux linux-on-windows prova.
pieces_to windows windows-on-linux prova.
on_windows linux-on-windows join prova.000 --yes || fail "Windows join of Linux's prova.000"
on_linux windows-on-linux join prova.000 --yes || fail "Linux join of Windows's prova.000"
same_bytes "$work/linux-on-windows/prova.zip"
same_bytes "$work/windows-on-linux/prova.zip"

# città made on Windows: pieces ci000..., the tail "ttà" in code page 1252
# (E0). Linux joins it under the header's bytes: "citt" and the byte E0.
with_source windows-accent "città"
on_windows windows-accent split "città" --size 10K || fail "Windows split of città"
[[ -f $work/windows-accent/ci000 ]] || fail "Windows pieces of città: $(ls "$work/windows-accent")"
tail=$(tail_bytes "$work/windows-accent/ci000")
[[ $tail == 7474e0 ]] || skip "Wine's ANSI code page is not 1252 (the tail of ttà reads $tail)"
pieces_to windows-accent windows-accent-on-linux ci
on_linux windows-accent-on-linux join ci000 --yes || fail "Linux join of Windows's ci000"
same_bytes "$work/windows-accent-on-linux/citt"$'\xe0'

# città made on Linux: pieces cit000..., the tail "t" C3 A0 (the last three
# bytes). Windows reads those bytes in 1252 as "tÃ" and a no-break space,
# and joins under that name.
with_source linux-accent "città"
on_linux linux-accent split "città" --size 10K || fail "Linux split of città"
[[ $(tail_bytes "$work/linux-accent/cit000") == 74c3a0 ]] || fail "Linux tail of città"
pieces_to linux-accent linux-accent-on-windows cit
on_windows linux-accent-on-windows join cit000 --yes || fail "Windows join of Linux's cit000"
same_bytes "$work/linux-accent-on-windows/cittÃ"$'\xc2\xa0'

echo "ok: ASCII and accented sets cross between Linux and Windows"
