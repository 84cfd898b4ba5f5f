// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A user's locale for the choices the programs make at start, as the
// environment would give it: LC_ALL set, LANGUAGE unset, both put back as
// they were afterwards, with LC_MESSAGES. Header-only: for the Qt suites.

#include <QByteArray>
#include <QtGlobal>
#include <clocale>
#include <optional>

namespace fettarola::testing {

class UserLocale {
public:
    explicit UserLocale(const char* Name)
        : m_All(Saved("LC_ALL"))
        , m_Language(Saved("LANGUAGE"))
    {
        qputenv("LC_ALL", Name);
        qunsetenv("LANGUAGE");
    }
    ~UserLocale()
    {
        PutBack("LC_ALL", m_All);
        PutBack("LANGUAGE", m_Language);
        std::setlocale(LC_MESSAGES, "");
    }
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

    // Whether the machine has the locale Name (Debian's locales-all has
    // them all).
    static bool Installed(const char* Name)
    {
        const locale_t Locale = newlocale(LC_MESSAGES_MASK, Name, locale_t(0));
        if (Locale == locale_t(0)) return false;
        freelocale(Locale);
        return true;
    }

private:
    static std::optional<QByteArray> Saved(const char* Variable)
    {
        if (!qEnvironmentVariableIsSet(Variable)) return std::nullopt;
        return qgetenv(Variable);
    }
    static void PutBack(const char* Variable, const std::optional<QByteArray>& Value)
    {
        if (Value)
            qputenv(Variable, *Value);
        else
            qunsetenv(Variable);
    }

    std::optional<QByteArray> m_All;
    std::optional<QByteArray> m_Language;
};

} // namespace fettarola::testing
