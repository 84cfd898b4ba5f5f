# SPDX-License-Identifier: GPL-3.0-or-later
# What the packages say of themselves, the same for the Debian package and
# the Windows installer: who makes them, where to find them, what they hold.
set(CPACK_PACKAGE_VENDOR "gli sviluppatori di Fettarola")
set(CPACK_PACKAGE_CONTACT "gli sviluppatori di Fettarola <info@example.org>")
set(FETTAROLA_HOMEPAGE "https://example.org/")
set(CPACK_PACKAGE_HOMEPAGE_URL ${FETTAROLA_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "suddivide un file in pezzi numerati e li ricompone")
set(CPACK_PACKAGE_DESCRIPTION [[
Fettarola taglia un file qualsiasi in pezzi numerati della grandezza scelta,
ciascuno con un'intestazione di 16 byte, e ricompone una serie di pezzi nel
file, byte per byte, a partire dal primo pezzo, quello il cui nome termina
con 000.

Il pacchetto contiene la finestra, fettarola, e il compagno per la riga di
comando, fettarola-cli, che suddivide, ricompone e controlla le serie dagli
script. Tutti i testi del programma sono in italiano, la sua lingua, e in
inglese.]])
