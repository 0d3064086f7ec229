// SPDX-License-Identifier: MIT
#include "app/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* loadQtTranslations(QCoreApplication& app, const QLocale& locale)
{
    auto* translator = new QTranslator(&app);
    // "qt_<language>" gathers Qt's modules; the widgets' texts are qtbase's.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Deleted now, or it would stay a child of `app` until that ends.
        delete translator;
        return nullptr;
    }
    // Installing doesn't transfer ownership; the parent given above keeps the translator alive.
    QCoreApplication::installTranslator(translator);
    return translator;
}
