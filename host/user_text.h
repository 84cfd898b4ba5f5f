// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every text the user sees is written in Italian, the program's own
// language, and that text is also the key of its translation. A program
// that finds a catalogue for the user's language hands it over once at
// start, before it shows anything or starts a thread; without one, every
// text stands as written, which is what the C locale and the tests see.

#include <string>
#include <string_view>

namespace fettarola {

class Catalogue {
public:
    virtual ~Catalogue() = default;
    // The translation of Id, or an empty view when the catalogue has none.
    // A view it returns lives as long as the catalogue.
    virtual std::string_view Find(std::string_view Id) const = 0;
    // The catalogue's language as gettext names it ("en").
    virtual std::string_view Language() const = 0;
};

// Hands over the catalogue the program chose; nullptr goes back to Italian.
void UseCatalogue(const Catalogue* Chosen);
const Catalogue* ChosenCatalogue();

// Id in the chosen language, or Id itself.
std::string_view Translated(std::string_view Id);
// A text whose translation depends on where it is used ("," as the decimal
// separator): the catalogue's key is Context, a 0x04 byte and Id, as gettext
// stores a context.
std::string_view TranslatedIn(std::string_view Context, std::string_view Id);

// A text as the code writes it, which turns into the user's language
// wherever it is used as a string.
class UserText {
public:
    constexpr UserText(const char* Id)
        : m_Id(Id)
    {
    }
    constexpr std::string_view Id() const { return m_Id; }
    operator std::string_view() const { return Translated(m_Id); }

private:
    std::string_view m_Id;
};

inline std::string operator+(std::string Left, UserText Right)
{
    return Left.append(std::string_view(Right));
}

inline std::string operator+(UserText Left, std::string_view Right)
{
    return std::string(std::string_view(Left)).append(Right);
}

} // namespace fettarola
