// SPDX-License-Identifier: MIT
// The texts Qt itself provides, such as the error box's button, speak the
// user's language as the program's own texts do, from Qt's installed
// translations.
#include "app/qttranslations.h"
#include "testapp.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

class TestQtTranslations : public QObject {
    Q_OBJECT
private slots:
    void errorBoxButtonSpeaksTheUserLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<QString>("button");
        QTest::newRow("Turkish") << "tr_TR" << true << "Tamam";
        QTest::newRow("English") << "en_US" << true << "OK";
        QTest::newRow("C: none, Qt's own English") << "C" << false << "OK";
    }
    void errorBoxButtonSpeaksTheUserLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(bool, translated);
        QFETCH(QString, button);
        QTranslator* translator = loadQtTranslations(*qApp, QLocale(locale));
        QCOMPARE(translator != nullptr, translated);
        // The box as the error box makes it; its button's text, without the
        // mnemonic mark some languages put in it.
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Olvirta"),
                        QStringLiteral("Bitmap image is not valid."), QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text().remove(u'&'), button);
        if (translator != nullptr) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

OLVIRTA_TEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
