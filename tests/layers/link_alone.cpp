// SPDX-License-Identifier: GPL-3.0-or-later

// Linked with the whole of the engine and the commands and nothing of any
// platform: a symbol they need from the system's files, console or windows
// is left unresolved, and the build fails here. It is never run.

int main() { return 0; }
