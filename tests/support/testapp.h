// SPDX-License-Identifier: MIT
#pragma once

// Runs a Qt Test class inside the program's own application object, so that a
// failure ending an event handler reaches the error box as in the program.
// The box records instead of opening a modal window (see ErrorBoxRecorder).

#include "app/errorbox.h"
#include "app/olvirtaapplication.h"
#include "scopedreplacement.h"

#include <QStringList>
#include <QTest>

// While alive, every message that would open the error box is recorded here.
class ErrorBoxRecorder {
public:
    QStringList captions;
    QStringList texts;

private:
    ScopedReplacement<ErrorBox::Presenter> m_presenter{
        ErrorBox::setPresenter, [this](const QString& caption, const QString& text) {
            captions << caption;
            texts << text;
        }};
};

// The program's application object, but a failure that unwinds through Qt's
// delivery of an event ends the test at once: failures are reported in our
// own frames, never thrown through Qt's code.
class TestApplication : public OlvirtaApplication {
public:
    using OlvirtaApplication::OlvirtaApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return OlvirtaApplication::notify(receiver, event);
        } catch (...) {
            qFatal("A failure unwound through Qt's delivery of event %d to %s: %s",
                   int(event->type()), receiver->metaObject()->className(),
                   qPrintable(ErrorBox::messageOf(std::current_exception())));
        }
    }
};

#define OLVIRTA_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestApplication app(argc, argv);                                                           \
        app.setTitle(QStringLiteral("Olvirta"));                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
