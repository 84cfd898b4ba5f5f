// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The ids of the programs' Windows resources, for the resource file and for
// the code that loads them. Plain defines: the resource compiler reads this
// file too.

// The program's icon, one 32 × 32 picture in 16 colours: the program file's,
// both windows' and the About box's. The lowest id, so it is the file's.
#define IDI_FETTAROLA 1
// The logo in the About box, 78 × 24 pixels.
#define IDB_EXAMPLE_LOGO 2
