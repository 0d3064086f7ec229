// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

// Puts the texts that Qt itself provides (the buttons of message boxes, the
// editing menu of text fields) into the language of `locale`, the user's by
// default, from the translations installed with Qt, so that they speak the
// user's language as the program's own texts do. Returns the translator it
// installed in `app`, or nullptr when Qt has none for that language.
QTranslator* loadQtTranslations(QCoreApplication& app, const QLocale& locale = QLocale());
