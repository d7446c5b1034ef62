/*
 * Loads Qt's German qtbase catalogue from Qt's installed translations folder into a translator
 * owned by the application. If loading fails, the translator is deleted and nothing is installed.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tvx {

bool InstallGermanQtTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(
            QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"), dir)) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

} // namespace tvx
