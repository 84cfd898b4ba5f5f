// SPDX-License-Identifier: GPL-3.0-or-later

#include "qthost/qt_catalogue.h"

#include "system/catalogue.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace fettarola {

namespace {

// msgfmt --qt keeps each Italian text as ISO-8859-1 bytes and refuses a
// catalogue with a text beyond it; QTranslator compares the bytes it is
// given, up to their first NUL. A text that cannot be written so is in no
// catalogue.
std::optional<QByteArray> Latin1(std::string_view Utf8)
{
    const QString Text = QString::fromUtf8(Utf8.data(), qsizetype(Utf8.size()));
    for (const QChar Character : Text) {
        if (Character.unicode() == 0 || Character.unicode() > 0xFF) return std::nullopt;
    }
    return Text.toLatin1();
}

} // namespace

QtCatalogue::QtCatalogue(std::string Language)
    : m_Language(std::move(Language))
{
}

std::unique_ptr<QtCatalogue> QtCatalogue::Load(const QString& File, std::string Language)
{
    QFile Source(File);
    if (!Source.exists()) return nullptr;
    std::unique_ptr<QtCatalogue> Loaded(new QtCatalogue(std::move(Language)));
    // Read here and handed over whole: QTranslator::load, given a name,
    // would go on to shorter ones (fettarola.qm) when this one fails.
    if (!Source.open(QIODevice::ReadOnly)) {
        qWarning("fettarola: %s: %s; i testi restano in italiano", qPrintable(File),
            qPrintable(Source.errorString()));
        return nullptr;
    }
    Loaded->m_Data = Source.readAll();
    if (Source.error() != QFileDevice::NoError) {
        qWarning("fettarola: %s: %s; i testi restano in italiano", qPrintable(File),
            qPrintable(Source.errorString()));
        return nullptr;
    }
    if (!Loaded->m_Translator.load(reinterpret_cast<const uchar*>(Loaded->m_Data.constData()),
            int(Loaded->m_Data.size()))) {
        qWarning("fettarola: %s: non è un catalogo di Qt; i testi restano in italiano",
            qPrintable(File));
        return nullptr;
    }
    return Loaded;
}

std::string QtCatalogue::LookUp(std::string_view Id) const
{
    // A text with a context (gettext's msgctxt) is asked for as Context, a
    // 0x04 byte and the text; msgfmt --qt stores the context as Qt's, and
    // an empty one for every other text.
    std::string_view Context;
    std::string_view Text = Id;
    if (const std::size_t Mark = Id.find('\x04'); Mark != std::string_view::npos) {
        Context = Id.substr(0, Mark);
        Text = Id.substr(Mark + 1);
    }
    const std::optional<QByteArray> Source = Latin1(Text);
    const std::optional<QByteArray> Where = Latin1(Context);
    if (!Source || !Where || Source->isEmpty()) return {};
    return m_Translator.translate(Where->constData(), Source->constData()).toStdString();
}

std::string_view QtCatalogue::Find(std::string_view Id) const
{
    const std::lock_guard Lock(m_Guard);
    auto Asked = m_Asked.find(Id);
    if (Asked == m_Asked.end()) Asked = m_Asked.emplace(std::string(Id), LookUp(Id)).first;
    return Asked->second;
}

std::unique_ptr<Catalogue> FindUserQtCatalogue(const QString& ProgramFolder)
{
    const std::string Language = ChooseUserLanguage();
    if (Language.empty()) return nullptr;
    const QString Name = QStringLiteral("fettarola_%1.qm").arg(QString::fromStdString(Language));
    for (const QString& Folder : { ProgramFolder + QStringLiteral("/locale"),
             ProgramFolder + QStringLiteral("/../share/fettarola/translations") }) {
        if (auto Found
            = QtCatalogue::Load(QFileInfo(Folder + u'/' + Name).absoluteFilePath(), Language))
            return Found;
    }
    return nullptr;
}

} // namespace fettarola
