// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A catalogue read from gettext's compiled form (what msgfmt writes, a
// ".mo" file), for a program that carries its catalogues inside itself
// rather than asking the C library for them: fettarola.exe and
// fettarola-cli.exe on Windows.

#include "host/user_text.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fettarola {

class MoCatalogue final : public Catalogue {
public:
    // The catalogue held in Bytes, of either byte order, which it keeps a
    // copy of; nullptr when Bytes are not one whole: a wrong magic number
    // or revision, a table or a text past the end, a text without the zero
    // byte that ends it. Every text is checked here, so that Find never
    // reads past the bytes.
    static std::unique_ptr<MoCatalogue> Read(std::string_view Bytes);
    // Its texts point into its own copy of the bytes.
    MoCatalogue(const MoCatalogue&) = delete;
    MoCatalogue& operator=(const MoCatalogue&) = delete;

    // The first form of Id's translation (a context's key is the context,
    // 0x04 and the text); empty when the catalogue has none. The header
    // (the empty text's entry) is no translation: Find("") is empty too.
    std::string_view Find(std::string_view Id) const override;
    // The header's "Language:", empty when it has none.
    std::string_view Language() const override;

private:
    MoCatalogue() = default;

    std::string m_Bytes;
    std::unordered_map<std::string_view, std::string_view> m_Translations;
    std::string_view m_Language;
};

} // namespace fettarola
