// SPDX-License-Identifier: GPL-3.0-or-later

#include "system/catalogue.h"

#include "system/mo_catalogue.h"

#include <windows.h>

namespace fettarola {

namespace {

// The build puts each language's compiled catalogue into the program as an
// RCDATA resource named after it, in capitals: CATALOGUE_EN, CATALOGUE_PT_BR
// (resources/CMakeLists.txt).
std::wstring ResourceName(const std::string& Language)
{
    std::wstring Name = L"CATALOGUE_";
    for (const char Letter : Language)
        Name += wchar_t(Letter >= 'a' && Letter <= 'z' ? Letter - 'a' + 'A' : Letter);
    return Name;
}

HRSRC CatalogueResource(const std::string& Language)
{
    return ::FindResourceW(
        nullptr, ResourceName(Language).c_str(), reinterpret_cast<LPCWSTR>(RT_RCDATA));
}

// One of the display language's names (LOCALE_SISO639LANGNAME: "pt";
// LOCALE_SISO3166CTRYNAME: "BR"), or "" when the system has none.
std::string LocaleName(LANGID Language, LCTYPE Which)
{
    wchar_t Name[16] = {};
    if (::GetLocaleInfoW(MAKELCID(Language, SORT_DEFAULT), Which, Name, 16) == 0) return {};
    std::string Ascii;
    for (const wchar_t* At = Name; *At != L'\0'; ++At) {
        if (*At > 0x7f) return {};
        Ascii += char(*At);
    }
    return Ascii;
}

} // namespace

std::string ChooseUserLanguage()
{
    // The language Windows' own menus and dialogs are shown in, which the
    // user chooses in the Settings; not the format of dates and numbers.
    const LANGID Display = ::GetUserDefaultUILanguage();
    const std::string Language = LocaleName(Display, LOCALE_SISO639LANGNAME);
    if (Language.empty()) return {};
    // As gettext looks: the country's own catalogue first, then the
    // language's.
    const std::string Country = LocaleName(Display, LOCALE_SISO3166CTRYNAME);
    if (!Country.empty() && CatalogueResource(Language + "_" + Country) != nullptr)
        return Language + "_" + Country;
    if (CatalogueResource(Language) != nullptr) return Language;
    return {};
}

std::unique_ptr<Catalogue> FindUserCatalogue()
{
    const std::string Language = ChooseUserLanguage();
    if (Language.empty()) return nullptr;
    // Resources stay mapped as long as the program runs; the catalogue
    // keeps a copy all the same, as it would of a file's bytes.
    const HRSRC Found = CatalogueResource(Language);
    if (Found == nullptr) return nullptr;
    const HGLOBAL Loaded = ::LoadResource(nullptr, Found);
    if (Loaded == nullptr) return nullptr;
    const void* Bytes = ::LockResource(Loaded);
    const DWORD Size = ::SizeofResource(nullptr, Found);
    if (Bytes == nullptr || Size == 0) return nullptr;
    // A catalogue the build damaged leaves the program in Italian.
    return MoCatalogue::Read(std::string_view(static_cast<const char*>(Bytes), Size));
}

} // namespace fettarola
