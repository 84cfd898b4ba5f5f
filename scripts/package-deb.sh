#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks it with lintian, installs it, checks the
# installed files and runs fettarola-cli, then removes and purges it.
# Needs root (or sudo) for apt-get. Not part of the tests: it changes the
# machine's installed packages. The package stays in build-deb/ (or
# $FETTAROLA_DEB_BUILD_DIR). The tools it uses are installed when missing
# and stay; the fettarola package it installs is purged again on every way
# out, a failed check or an interruption included.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FETTAROLA_DEB_BUILD_DIR:-$top/build-deb}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
step() { printf '\n==> %s\n' "$*"; }
fail() {
  echo "package-deb: $*" >&2
  exit 1
}
# Whether dpkg has fettarola in any state but "not installed": unpacked,
# half installed or configured, or removed with its configuration file left.
present() {
  local state
  state=$(dpkg-query -W -f='${db:Status-Status}' fettarola 2>/dev/null) &&
    [ -n "$state" ] && [ "$state" != not-installed ]
}

# Set once apt-get is asked to install the package: from then on, whatever
# happens, the package goes again.
put_in=0
work=""
clean_up() {
  local status=$?
  trap - EXIT INT TERM
  [ -z "$work" ] || rm -rf "$work"
  if [ "$put_in" = 1 ] && present; then
    echo "package-deb: purging the fettarola package it installed" >&2
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y fettarola >/dev/null ||
      { echo "package-deb: the purge failed: run apt-get purge fettarola" >&2; status=1; }
  fi
  exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# An installed fettarola is someone's own: the checks below would replace
# it and then remove it.
if present; then
  fail "fettarola is installed already: remove it first (apt-get purge fettarola); \
this script installs its own package and removes it again"
fi

step "Packages for building and checking"
"$top/scripts/setup.sh"
# bash-completion for the completion's check below, man-db for man -w.
"$top/scripts/install-packages.sh" dpkg-dev lintian desktop-file-utils appstream man-db \
  bash-completion

step "Build for /usr with Debian's hardening flags in $build"
# CMake reads the flags from the environment only when it first configures,
# so the folder starts afresh; it has no CPPFLAGS, hence the merge.
rm -rf "$build"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="${CPPFLAGS-} $CXXFLAGS"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DFETTAROLA_TESTS=OFF
cmake --build "$build"

step "cpack -G DEB"
(cd "$build" && cpack -G DEB)
debs=("$build"/fettarola_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "expected one package, found: ${debs[*]}"
fi
deb=${debs[0]}
dpkg-deb --info "$deb"

step "lintian $(basename "$deb")"
# Exits non-zero on any error (E:); warnings and notes are printed.
lintian --pedantic --display-info "$deb"
echo "lintian: no errors"

step "apt-get install ./$(basename "$deb")"
put_in=1
(cd "$build" && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "./$(basename "$deb")")

step "Installed files"
registry=/etc/fettarola/registry.reg
installed=(
  /usr/bin/fettarola
  /usr/bin/fettarola-cli
  /usr/share/man/man1/fettarola.1.gz
  /usr/share/man/man1/fettarola-cli.1.gz
  /usr/share/man/it/man1/fettarola.1.gz
  /usr/share/man/it/man1/fettarola-cli.1.gz
  /usr/share/bash-completion/completions/fettarola-cli
  /usr/share/applications/fettarola.desktop
  /usr/share/metainfo/org.example.Fettarola.metainfo.xml
  /usr/share/pixmaps/fettarola.xpm
  /usr/share/icons/hicolor/32x32/apps/fettarola.xpm
  /usr/share/doc/fettarola/copyright
  /usr/share/doc/fettarola/changelog.gz
  "$registry"
)
for size in 16 32 48 64 128 256; do
  installed+=("/usr/share/icons/hicolor/${size}x${size}/apps/fettarola.png")
done
for file in "${installed[@]}"; do
  [ -f "$file" ] || fail "missing: $file"
  printf '%s %s\n' "$(stat -c '%A' "$file")" "$file"
done
[ -x /usr/bin/fettarola ] || fail "/usr/bin/fettarola is not executable"
[ -x /usr/bin/fettarola-cli ] || fail "/usr/bin/fettarola-cli is not executable"
[ "$(stat -c '%a' "$registry")" = 444 ] || fail "$registry is not read-only"
if ldd /usr/bin/fettarola /usr/bin/fettarola-cli | grep 'not found'; then
  fail "libraries missing"
fi
# man finds the English pages in the C locale and the Italian ones for an
# Italian user (-L it, as an Italian locale asks, generated here or not).
# All that man finds is listed, since a copy under /usr/local may come
# first, and read whole: grep -q would leave man writing into a closed pipe.
for page in fettarola fettarola-cli; do
  found=$(LC_ALL=C man -aw "$page")
  grep -qx "/usr/share/man/man1/$page.1.gz" <<<"$found" ||
    fail "man does not find the English $page page: $found"
  found=$(LC_ALL=C man -L it -aw "$page")
  grep -qx "/usr/share/man/it/man1/$page.1.gz" <<<"$found" ||
    fail "man -L it does not find the Italian $page page: $found"
done
echo "man: the English pages, and the Italian ones with -L it"
desktop-file-validate /usr/share/applications/fettarola.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.example.Fettarola.metainfo.xml
bash -c 'source /usr/share/bash-completion/bash_completion
  __load_completion fettarola-cli && complete -p fettarola-cli' \
  || fail "bash-completion does not load the completion"
grep -qx "$registry" /var/lib/dpkg/info/fettarola.conffiles || fail "$registry is not a conffile"
echo "conffile: $registry"

step "fettarola-cli"
if fettarola-cli --version; then
  :
else
  echo "(fettarola-cli --version not available yet: fettarola-cli --help instead)"
  fettarola-cli --help >/dev/null || fail "fettarola-cli --help failed"
  echo "fettarola-cli --help: exit 0"
fi
work=$(mktemp -d)
head -c 300000 /dev/urandom >"$work/prova.bin"
cp "$work/prova.bin" "$work/originale"
fettarola-cli split "$work/prova.bin" --size 100
fettarola-cli check "$work/prova.000"
rm "$work/prova.bin"
fettarola-cli join "$work/prova.000" --yes
cmp "$work/prova.bin" "$work/originale" || fail "the joined file differs from the original"
echo "split, check and join: the joined file is the original"

# Every file the package ships, from its own listing.
mapfile -t shipped < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|')

step "apt-get remove -y fettarola"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y fettarola
left=()
for file in "${shipped[@]}"; do
  if [ -e "$file" ]; then left+=("$file"); fi
done
[ "${left[*]}" = "$registry" ] || fail "after removal expected only $registry, found: ${left[*]}"
dpkg-query -W -f='${Status}\n' fettarola
echo "only the conffile remains: $registry"

step "apt-get purge -y fettarola"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y fettarola
for file in "${shipped[@]}" /etc/fettarola; do
  if [ -e "$file" ]; then fail "left after purge: $file"; fi
done
if dpkg-query -W fettarola >/dev/null 2>&1; then fail "dpkg still knows fettarola"; fi
echo "nothing remains"

step "Done: $deb"
