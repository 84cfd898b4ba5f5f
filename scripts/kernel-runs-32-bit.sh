#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tells whether this machine's kernel starts 32-bit x86 programs, which
# 32-bit Wine needs: it assembles and links a static i386 program that only
# exits with 42 (binutils' as and ld, no C library needed) and runs it.
# Exits 0 when it ran; otherwise prints the reason and exits 1.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $(uname -m) in
  x86_64 | i?86) ;;
  *) echo "the machine is $(uname -m), not x86"; exit 1 ;;
esac
for tool in as ld; do
  command -v "$tool" >/dev/null || { echo "no $tool to make the probe (Debian package binutils)"; exit 1; }
done
cat >"$work/probe.s" <<'ASM'
.globl _start
_start:
  movl $1, %eax
  movl $42, %ebx
  int $0x80
ASM
as --32 -o "$work/probe.o" "$work/probe.s" 2>"$work/log" &&
  ld -m elf_i386 -o "$work/probe" "$work/probe.o" 2>>"$work/log" ||
  { echo "the 32-bit probe could not be made: $(tr '\n' ' ' <"$work/log")"; exit 1; }
status=0
"$work/probe" 2>"$work/log" || status=$?
if [ "$status" -ne 42 ]; then
  echo "the kernel does not start 32-bit programs (the probe gave status $status: $(tr '\n' ' ' <"$work/log"))"
  exit 1
fi
