// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/catalogue.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <libintl.h>
#include <unistd.h>

namespace fettarola {

namespace {

constexpr char Domain[] = "fettarola";

// Beside the program in a build tree (build/locale), or under share/locale
// of the prefix it is installed in (/usr/bin/../share/locale).
std::string CatalogueFolder()
{
    char Buffer[PATH_MAX];
    const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof Buffer - 1);
    if (Length <= 0) return "/usr/share/locale";
    std::string Program(Buffer, static_cast<std::size_t>(Length));
    const std::string Folder = Program.substr(0, Program.rfind('/') + 1);
    const std::string BuildTree = Folder + "locale";
    if (access((BuildTree + "/en/LC_MESSAGES/fettarola.mo").c_str(), R_OK) == 0) return BuildTree;
    return Folder + "../share/locale";
}

// gettext answers the empty text with the header of the catalogue it
// found, whose "Language:" line says which one: the only sure way to learn
// what LANGUAGE and the locale chose together.
std::string LanguageFound()
{
    const char* Header = dgettext(Domain, "");
    if (Header == nullptr || *Header == '\0') return {};
    const char* Line = std::strstr(Header, "\nLanguage: ");
    if (Line == nullptr) return {};
    Line += std::strlen("\nLanguage: ");
    return std::string(Line, std::strcspn(Line, "\n"));
}

class GettextCatalogue final : public Catalogue {
public:
    explicit GettextCatalogue(std::string Language)
        : m_Language(std::move(Language))
    {
    }

    std::string_view Find(std::string_view Id) const override
    {
        const std::string Key(Id);
        const char* Found = dgettext(Domain, Key.c_str());
        // gettext hands back its argument when it has no translation.
        if (Found == Key.c_str()) return {};
        return Found;
    }

    std::string_view Language() const override { return m_Language; }

private:
    std::string m_Language;
};

} // namespace

std::string ChooseUserLanguage()
{
    // LC_MESSAGES only: numbers and names keep the C locale's rules.
    if (std::setlocale(LC_MESSAGES, "") == nullptr) return {};
    if (bindtextdomain(Domain, CatalogueFolder().c_str()) == nullptr) return {};
    if (bind_textdomain_codeset(Domain, "UTF-8") == nullptr) return {};
    return LanguageFound();
}

std::unique_ptr<Catalogue> FindUserCatalogue()
{
    std::string Language = ChooseUserLanguage();
    if (Language.empty()) return nullptr;
    return std::make_unique<GettextCatalogue>(std::move(Language));
}

} // namespace fettarola
