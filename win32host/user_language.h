// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's texts in the user's display language: the catalogue that
// language has among those the program carries, handed to Translated() for
// as long as this lives. Made first in the program's main, before any
// window or thread.

#include "host/user_text.h"

#include <memory>

namespace fettarola::win32 {

class UserLanguage {
public:
    UserLanguage();
    // Back to Italian: nothing may translate through a catalogue gone.
    ~UserLanguage();
    UserLanguage(const UserLanguage&) = delete;
    UserLanguage& operator=(const UserLanguage&) = delete;

private:
    std::unique_ptr<Catalogue> m_Catalogue;
};

} // namespace fettarola::win32
