// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Texts too short to say what they are for alone: each is written with its
// context, as InContext("context", "text"), and the catalogue keys it by
// both (gettext's msgctxt). xgettext reads this header by that keyword
// alone: --extract-all, which reads the other texts headers, takes every
// string for a text of its own and knows no keyword.

#include "host/user_text.h"

namespace fettarola::texts::cli {

class TextInContext {
public:
    constexpr TextInContext(const char* Context, const char* Id)
        : m_Context(Context)
        , m_Id(Id)
    {
    }
    constexpr std::string_view Id() const { return m_Id; }
    operator std::string_view() const { return TranslatedIn(m_Context, m_Id); }

private:
    std::string_view m_Context;
    std::string_view m_Id;
};

constexpr TextInContext InContext(const char* Context, const char* Id) { return { Context, Id }; }

// TRANSLATORS: between the units and the decimals of the progress line's
// sizes and rate (1,75 GiB).
inline constexpr TextInContext DecimalSeparator = InContext("separatore decimale", ",");

} // namespace fettarola::texts::cli
