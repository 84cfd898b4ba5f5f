// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The open-file dialog and the text replacement it uses. No toolkit: the
// window services show the chooser, each window lends its own handle.

#include "host/host_services.h"
#include "windowhost/window_services.h"

#include <string>

namespace fettarola {

// Every occurrence of Search in Text replaced by Replacement, each search
// starting again from the beginning. Empty after an error: an occurrence
// beyond position 32767, or a Replacement that holds Search (it would never
// end).
std::string ReplaceAll(
    const std::string& Text, const std::string& Search, const std::string& Replacement);

// Text without the blanks before and after it.
std::string TrimBlanks(const std::string& Text);

// Shows the open-file chooser with Filter ("description|pattern|..."),
// Title and DefaultExtension, modal to Owner (the window as its toolkit
// knows it: a QWidget*, an HWND). Filter is rewritten in the chooser's
// NUL-separated form. Returns the chosen path without surrounding blanks,
// or "" on cancel or failure; an unexpected failure is shown as a warning
// titled "Errore <n>".
std::string ShowOpenDialog(HostServices& Host, WindowServices& Window, std::string& Filter,
    const std::string& Title, const std::string& DefaultExtension, void* Owner);

} // namespace fettarola
