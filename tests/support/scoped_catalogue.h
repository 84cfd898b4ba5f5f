// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A catalogue of the test's own, in use for as long as it lives: it turns
// the texts it is given and leaves every other as written. It shows that a
// text goes through the catalogue where the program's own catalogues could
// not, their translation being the Italian itself (" Kb").

#include "host/user_text.h"

#include <initializer_list>
#include <map>
#include <string>

namespace fettarola::testing {

class ScopedCatalogue : public Catalogue {
public:
    // Each pair: the Italian, and what the catalogue turns it into.
    ScopedCatalogue(std::initializer_list<std::pair<const std::string, std::string>> Texts)
        : m_Texts(Texts)
    {
        UseCatalogue(this);
    }
    ~ScopedCatalogue() override { UseCatalogue(nullptr); }
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;

    std::string_view Find(std::string_view Id) const override
    {
        const auto Found = m_Texts.find(Id);
        return Found == m_Texts.end() ? std::string_view() : std::string_view(Found->second);
    }
    std::string_view Language() const override { return "en"; }

private:
    std::map<std::string, std::string, std::less<>> m_Texts;
};

} // namespace fettarola::testing
