#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer, made from this build by cpack, run silently under Wine as a
# user would run it from a script: it must put the programs, the copyright
# note and the licence into Program Files (the 64-bit one for the 64-bit
# installer, which must not write into Program Files (x86)), make the
# Start-menu entries, register its uninstaller among the installed programs
# and give a fettarola-cli.exe that runs; its uninstaller, also silent, must then
# take all of that away again. The installer speaks the user's display
# language, which Wine takes from the locale: Italian under the test's own
# (CTest gives it it_IT.UTF-8) and under German, English under English, as
# the uninstaller's Start-menu entry shows; the uninstaller takes it away
# whatever language it speaks itself.
#
#   windows_installer.sh CPACK BUILD_DIR WINE BITS HAS_WINDOW VERSION
#
# WINE is the Wine the build's tests run under (wine64 for the 64-bit
# build, 32-bit Wine for the 32-bit one) and BITS the build's 64 or 32. It
# installs into the Wine prefix of the run (WINEPREFIX, which
# scripts/test-windows.sh sets; else BUILD_DIR/wine-prefix), where the other
# tests run too: they write nothing under Program Files or the Start menu.
set -euo pipefail
cpack=$1
build=$2
wine=$3
bits=$4
has_window=$5
version=$6

if ! command -v makensis >/dev/null; then
  echo "SKIP: this test needs makensis (Debian package nsis)"
  exit 77
fi
if [ -z "$wine" ] || [ ! -x "$wine" ]; then
  echo "SKIP: this test needs the Wine the $bits-bit tests run under (Debian package wine64, or wine32:i386 for the 32-bit build)"
  exit 77
fi

# Wine falls back to English for a locale that is not installed.
installed=$(locale -a 2>/dev/null || true)
for locale in it_IT en_US de_DE; do
  if ! grep -qix "$locale\.utf-\?8" <<<"$installed"; then
    echo "SKIP: this test needs the locale $locale.UTF-8 (Debian package locales-all)"
    exit 77
  fi
done

export WINEPREFIX=${WINEPREFIX:-$build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
mkdir -p "$WINEPREFIX"

drive_c=$WINEPREFIX/drive_c
folder="$drive_c/Program Files/Fettarola"
folder_x86="$drive_c/Program Files (x86)/Fettarola"
# A 32-bit program's Program Files is the (x86) one where Windows is 64-bit.
if [ "$bits" = 32 ] && [ -d "$drive_c/Program Files (x86)" ]; then
  folder=$folder_x86
fi
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Fettarola"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Fettarola'
vendor_key='HKLM\Software\gli sviluppatori di Fettarola'

split_verb_key='HKLM\Software\Classes\*\shell\FettarolaSuddividi'
join_verb_key='HKLM\Software\Classes\SystemFileAssociations\.000\shell\FettarolaRicomponi'

has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
# Takes an installation away without its uninstaller, so that a failed run
# leaves nothing for the next one to trip over.
forget_installation() {
  rm -rf "$folder" "$folder_x86" "$start_menu"
  "$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
  "$wine" reg delete "$vendor_key" /f >/dev/null 2>&1 || true
  "$wine" reg delete "$split_verb_key" /f >/dev/null 2>&1 || true
  "$wine" reg delete "$join_verb_key" /f >/dev/null 2>&1 || true
}

work=$(mktemp -d)
finished=""
cleanup() {
  [ -n "$finished" ] || forget_installation
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A run stopped half-way (by its time limit) may have left an installation.
if [ -e "$folder" ] || [ -e "$start_menu" ] || has_key "$uninstall_key"; then
  echo "Removing what an earlier run left in $WINEPREFIX"
  forget_installation
fi

echo "cpack -G NSIS into $work"
"$cpack" -G NSIS --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not make the installer"; }
installer=$work/Fettarola-$version-win$bits.exe
[ -f "$installer" ] || fail "no $(basename "$installer") in: $(ls "$work")"

echo "Installing silently: $(basename "$installer") /S"
"$wine" "$installer" /S || fail "the installer ended with status $?"

# listing FOLDER: its files, one a line, sorted.
listing() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
expect_files() { # folder what expected...
  local where=$1 what=$2
  shift 2
  [ -d "$where" ] || fail "no $what: $where"
  local want got
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  got=$(listing "$where")
  [ "$got" = "$want" ] || fail "$what holds"$'\n'"$got"$'\n'"instead of"$'\n'"$want"
}

programs=(copyright.txt Disinstalla.exe fettarola-cli.exe LICENZA.txt)
entries=("Disinstalla Fettarola.lnk")
if [ "$has_window" = 1 ]; then
  programs+=(fettarola.exe)
  entries+=(Fettarola.lnk)
fi
expect_files "$folder" "the $bits-bit Program Files folder" "${programs[@]}"
if [ "$bits" = 64 ]; then
  [ ! -e "$folder_x86" ] || fail "the 64-bit installer wrote into Program Files (x86)"
fi
expect_files "$start_menu" "the Start-menu folder" "${entries[@]}"
# The GPL's own text, with the line ends Notepad shows.
grep -q "Version 3, 29 June 2007" "$folder/LICENZA.txt" ||
  fail "LICENZA.txt is not the GPL, version 3"
[ "$(grep -c $'\r$' "$folder/LICENZA.txt")" = "$(wc -l <"$folder/LICENZA.txt")" ] ||
  fail "LICENZA.txt has lines without CRLF"

registered=$("$wine" reg query "$uninstall_key" 2>&1) ||
  fail "the uninstaller is not registered under $uninstall_key"
for value in "DisplayName.*Fettarola" "DisplayVersion.*$version" \
  "Publisher.*gli sviluppatori di Fettarola" 'UninstallString.*Fettarola\\Disinstalla\.exe'; do
  grep -q "$value" <<<"$registered" ||
    fail "the uninstall entry lacks $value:"$'\n'"$registered"
done

# The first line names the program and its version; the licence follows.
shown=$("$wine" "$folder/fettarola-cli.exe" --version | tr -d '\r' | head -n 1) ||
  fail "the installed fettarola-cli.exe --version failed"
[ "$shown" = "fettarola-cli (Fettarola) $version" ] ||
  fail "the installed fettarola-cli.exe --version printed: $shown"

# check_verb_names SPLIT JOIN: both verbs are registered under these names,
# with the program's icon, and start it with the file.
check_verb_names() {
  # The installed program as Windows names it, in whichever Program Files.
  local program="C:${folder#"$drive_c"}/fettarola.exe"
  program=${program//\//\\}
  local command="\"$program\" \"%1\""
  local key text values
  for key in "$split_verb_key:$1" "$join_verb_key:$2"; do
    text=${key#*:}
    key=${key%%:*}
    values=$("$wine" reg query "$key" /s 2>&1 | tr -d '\r') || fail "no $key"
    # reg's lines: the value's name, its type and its data, four spaces apart.
    grep -qF "REG_SZ    $text" <<<"$values" || fail "$key is not named $text:"$'\n'"$values"
    grep -qF "Icon    REG_SZ    $program" <<<"$values" ||
      fail "$key has not the program's icon:"$'\n'"$values"
    grep -qF "REG_SZ    $command" <<<"$values" ||
      fail "$key\\command is not $command:"$'\n'"$values"
  done
}

# Explorer's verbs: registered for every file and for first pieces, each
# starting the installed window with the file, as Explorer starts them (the
# probe, tests/packaging/explorer_verb.cpp, reads the command from the
# registry, puts the file in place of %1, and reads what the window shows).
check_explorer_verbs() {
  if [ "$has_window" != 1 ]; then
    if has_key "$split_verb_key" || has_key "$join_verb_key"; then
      fail "a build without the window registered Explorer's verbs"
    fi
    return
  fi
  check_verb_names "Suddividi con Fettarola" "Ricomponi con Fettarola"

  local probe=${FETTAROLA_EXPLORER_VERB:-}
  if [ -z "$probe" ] || [ ! -f "$probe" ]; then
    echo "The verbs' windows are not checked: no probe (FETTAROLA_EXPLORER_VERB)"
    return
  fi
  local files=$work/verbi
  mkdir -p "$files"
  head -c 50000 /dev/urandom >"$files/dati.zip"
  local plain first
  plain="Z:${files//\//\\}\\dati.zip"
  first="Z:${files//\//\\}\\dati.000"
  "$wine" "$folder/fettarola-cli.exe" split -n 2 "$plain" >"$work/cli.log" 2>&1 ||
    { cat "$work/cli.log" >&2; fail "the installed fettarola-cli.exe did not split $plain"; }
  [ -f "$files/dati.000" ] || fail "the installed fettarola-cli.exe made no dati.000"

  local shown
  echo "Explorer's verb on a file: Suddividi con Fettarola"
  shown=$("$wine" "$probe" '*\shell\FettarolaSuddividi' "$plain" none | tr -d '\r') ||
    fail "the split verb on $plain:"$'\n'"$shown"
  printf '  %s\n' "${shown//$'\n'/$'\n'  }"
  grep -qxF "box: $plain" <<<"$shown" ||
    fail "the split verb's window does not show $plain:"$'\n'"$shown"
  echo "Explorer's verb on a first piece: Ricomponi con Fettarola"
  shown=$("$wine" "$probe" 'SystemFileAssociations\.000\shell\FettarolaRicomponi' "$first" \
    question | tr -d '\r') || fail "the join verb on $first:"$'\n'"$shown"
  printf '  %s\n' "${shown//$'\n'/$'\n'  }"
  grep -qxF "box: $first" <<<"$shown" ||
    fail "the join verb's window does not show $first:"$'\n'"$shown"
  grep -qxF "question: Ricompongo il file?" <<<"$shown" ||
    fail "the join verb's window does not ask to join:"$'\n'"$shown"
}
check_explorer_verbs

echo "Uninstalling silently: Disinstalla.exe /S"
"$wine" "$folder/Disinstalla.exe" /S || fail "the uninstaller ended with status $?"
# The uninstaller runs a copy of itself from the temporary folder and
# returns at once, so the test waits for that copy's work to show.
left() {
  local what=()
  [ ! -e "$folder" ] || what+=("$folder: $(listing "$folder" | tr '\n' ' ')")
  [ ! -e "$start_menu" ] || what+=("$start_menu")
  ! has_key "$uninstall_key" || what+=("$uninstall_key")
  ! has_key "$vendor_key" || what+=("$vendor_key")
  ! has_key "$split_verb_key" || what+=("$split_verb_key")
  ! has_key "$join_verb_key" || what+=("$join_verb_key")
  printf '%s\n' "${what[@]}"
}
wait_for_removal() {
  for ((i = 0; i < 120; ++i)); do
    [ -n "$(left)" ] || break
    sleep 1
  done
  [ -z "$(left)" ] || fail "the uninstaller left:"$'\n'"$(left)"
}
wait_for_removal
finished=1
echo "Installed, checked and removed."

# The installer's own language: for English users in English, for any
# language other than Italian and English in Italian.
for case in "en_US.UTF-8:Uninstall Fettarola.lnk:Split with Fettarola:Join with Fettarola" \
  "de_DE.UTF-8:Disinstalla Fettarola.lnk:Suddividi con Fettarola:Ricomponi con Fettarola"; do
  IFS=: read -r locale link split join <<<"$case"
  entries=("$link")
  verbs=("$split" "$join")
  [ "$has_window" = 1 ] && entries+=(Fettarola.lnk)
  finished=""
  echo "Installing silently under $locale"
  LC_ALL=$locale "$wine" "$installer" /S || fail "the installer ended with status $?"
  expect_files "$start_menu" "the Start-menu folder under $locale" "${entries[@]}"
  [ "$has_window" != 1 ] || check_verb_names "${verbs[@]}"
  "$wine" "$folder/Disinstalla.exe" /S || fail "the uninstaller ended with status $?"
  wait_for_removal
  finished=1
done
echo "Installed in English and in Italian by the user's language, and removed."
