// SPDX-License-Identifier: GPL-3.0-or-later

#include "win32host/user_language.h"

#include "system/catalogue.h"

namespace fettarola::win32 {

UserLanguage::UserLanguage()
    : m_Catalogue(FindUserCatalogue())
{
    UseCatalogue(m_Catalogue.get());
}

UserLanguage::~UserLanguage() { UseCatalogue(nullptr); }

} // namespace fettarola::win32
