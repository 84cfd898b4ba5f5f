// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The window's texts in the user's language, from the same catalogue as
// fettarola-cli's in the form Qt reads (msgfmt --qt): fettarola_<ll>.qm
// beside the program in a build tree (locale/), or under
// share/fettarola/translations of the prefix it is installed in.

#include "host/user_text.h"

#include <QByteArray>
#include <QString>
#include <QTranslator>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace fettarola {

class QtCatalogue final : public Catalogue {
public:
    // The catalogue in File for Language ("en"); nullptr, after a warning
    // that names File, when File is there but Qt cannot read it, and
    // quietly when it is not there.
    static std::unique_ptr<QtCatalogue> Load(const QString& File, std::string Language);

    // Safe from any thread: the engine asks from its worker too.
    std::string_view Find(std::string_view Id) const override;
    std::string_view Language() const override { return m_Language; }

private:
    explicit QtCatalogue(std::string Language);
    std::string LookUp(std::string_view Id) const;

    // The file as read: the translator reads from it as long as it lives.
    QByteArray m_Data;
    QTranslator m_Translator;
    std::string m_Language;
    mutable std::mutex m_Guard;
    // Every text asked for, found or not (then empty), as UTF-8: the views
    // Find returns point into it.
    mutable std::map<std::string, std::string, std::less<>> m_Asked;
};

// The catalogue of the language ChooseUserLanguage names, as fettarola-cli
// would speak it, looked for from ProgramFolder, the folder the program
// runs from; nullptr for Italian, and when no catalogue is found.
std::unique_ptr<Catalogue> FindUserQtCatalogue(const QString& ProgramFolder);

} // namespace fettarola
