#include "i18n/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace i18n {

QString translationFor(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Portuguese) return QStringLiteral("pt_BR");
        // "C" and the POSIX locale read as English.
        if (language == QLocale::English || language == QLocale::C) return {};
    }
    return {};
}

QString installTranslations()
{
    const QString chosen = translationFor(QLocale::system().uiLanguages());
    if (chosen.isEmpty()) return {};
    // Kept for the life of the process: the application holds only a pointer.
    static QTranslator own;
    if (!own.load(QStringLiteral(":/i18n/ceptarncon_%1.qm").arg(chosen))) return {};
    QCoreApplication::installTranslator(&own);
    // The buttons and context menus Qt draws itself: the system's catalogue, or where the system
    // has none (Windows) the one installed in translations/ beside the program.
    static QTranslator qt;
    const QString qtCatalogue = QStringLiteral("qtbase_%1").arg(chosen);
    if (qt.load(qtCatalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        qt.load(qtCatalogue, QCoreApplication::applicationDirPath() + QStringLiteral("/translations")))
        QCoreApplication::installTranslator(&qt);
    return chosen;
}

} // namespace i18n
