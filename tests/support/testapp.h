// SPDX-License-Identifier: MIT
#pragma once

// Runs a Qt Test class inside the program's own application object, so that a
// failure escaping an event handler reaches the error box as in the program.
// The box records instead of opening a modal window (see ErrorBoxRecorder).

#include "app/errorbox.h"
#include "app/olvirtaapplication.h"

#include <QStringList>
#include <QTest>

// While alive, every message that would open the error box is recorded here.
class ErrorBoxRecorder {
public:
    ErrorBoxRecorder()
    {
        m_previous = ErrorBox::setPresenter([this](const QString& caption, const QString& text) {
            captions << caption;
            texts << text;
        });
    }
    ~ErrorBoxRecorder() { ErrorBox::setPresenter(std::move(m_previous)); }
    ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
    ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

    QStringList captions;
    QStringList texts;

private:
    ErrorBox::Presenter m_previous;
};

#define OLVIRTA_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        OlvirtaApplication app(argc, argv);                                                        \
        app.setTitle(QStringLiteral("Olvirta"));                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
