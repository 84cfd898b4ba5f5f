// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The language the user reads, found as each platform finds it: on Linux by
// gettext's rules (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG; the C and POSIX
// locales stop the search), on Windows from the user's display language.
// Italian is the program's own language: it needs no catalogue, and so is
// what the C locale, an Italian user and a language without a catalogue get.

#include "host/user_text.h"

#include <memory>
#include <string>

namespace fettarola {

// The language of the catalogue the user's settings choose, as gettext
// names it ("en"), or "" for the program's own Italian. On Linux this sets
// the program's LC_MESSAGES from the environment and nothing else, so that
// numbers and names are read and written as before.
std::string ChooseUserLanguage();

// The catalogue ChooseUserLanguage names, or nullptr for Italian.
std::unique_ptr<Catalogue> FindUserCatalogue();

} // namespace fettarola
