// SPDX-License-Identifier: MIT
#include "app/startup.h"
#include "desktop/deferredfailure.h"
#include "platform/exceptions.h"
#include "platform/failures.h"
#include "testapp.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// A widget whose mouse press runs a command that may fail, and reports the
// failure where it calls it, as the controls do.
class FailingWidget : public QWidget {
public:
    // Replaced between presses, so one widget can first fail and then succeed.
    std::function<void()> onPress;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        // Counted before the command runs, so a press whose command throws counts too.
        ++presses;
        runReportingFailure(onPress);
    }
};

} // namespace

// Lets addColumn and QFETCH carry the function, since test data is stored by meta type.
Q_DECLARE_METATYPE(std::function<void()>)

class TestErrorBox : public QObject {
    Q_OBJECT
private slots:
    // In these rows the last character alone decides. The ones that get a full stop have codes
    // above that of "." (0x2E), such as "1" (0x31), ":" (0x3A) and "?" (0x3F). The ones left alone
    // are at or below it, such as the blank (0x20), "!" (0x21) and "-" (0x2D).
    void fullStopRule_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Bitmap image is not valid"
                                << "Bitmap image is not valid.";
        QTest::newRow("digit") << "I/O error 21"
                               << "I/O error 21.";
        QTest::newRow("colon") << "Cannot open:"
                               << "Cannot open:.";
        QTest::newRow("question mark") << "Why?"
                                       << "Why?.";
        // The last letter is U+0131, two bytes in UTF-8 but one QString character, so the rule has
        // to see the decoded text.
        QTest::newRow("non-ASCII letter") << "Sayısı"
                                          << "Sayısı.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("parenthesis") << "Unknown picture file extension (.)"
                                     << "Unknown picture file extension (.)";
        QTest::newRow("comma") << "a,"
                               << "a,";
        QTest::newRow("hyphen") << "a-"
                                << "a-";
        QTest::newRow("blank") << "a "
                               << "a ";
        // There is no last character to judge, and the text stays empty instead of becoming a lone
        // full stop.
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullStopRule()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorBox::textFor(message), shown);
    }

    void failureInHandlerIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QStringList>("shown");
        // The lambda is wrapped explicitly because the row stores the type it is given, which must
        // be the type of the column.
        QTest::newRow("exception")
            << std::function<void()>([] { throw Exception("Bitmap image is not valid"); })
            << QStringList{"Bitmap image is not valid."};
        QTest::newRow("I/O error")
            << std::function<void()>([] { throw EInOutError(21, "I/O error 21"); })
            << QStringList{"I/O error 21."};
        QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                       << QStringList{"Out of memory."};
        // EAbort ends the command without a box, hence the empty list.
        QTest::newRow("silent") << std::function<void()>([] { throw EAbort(); }) << QStringList{};
    }
    void failureInHandlerIsShownAndTheProgramGoesOn()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(QStringList, shown);
        ErrorBoxRecorder box;
        FailingWidget widget;
        widget.onPress = fail;
        widget.resize(50, 50);
        widget.show();

        QTest::mousePress(&widget, Qt::LeftButton);
        QCOMPARE(box.texts, shown);
        // In the silent row there are no captions and the loop checks nothing; the comparison of
        // the texts covers that case.
        for (const QString& caption : box.captions) {
            QCOMPARE(caption, QStringLiteral("Olvirta"));
        }
        // Event delivery goes on: the next press arrives as usual.
        widget.onPress = [] {};
        QTest::mousePress(&widget, Qt::LeftButton);
        QCOMPARE(widget.presses, 2);
        // The second command does nothing, so the recorded texts must be the same as after the
        // first press.
        QCOMPARE(box.texts, shown);
    }

    // A box shown while another widget holds the mouse could not be clicked. The presenter is
    // replaced by one that notes, at the moment the box would appear, whether a grab is still
    // held.
    void mouseGrabIsReleasedFirst()
    {
        FailingWidget widget;
        widget.resize(50, 50);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Starts as true so that the test also fails when the presenter is never called.
        bool grabbedWhenShown = true;
        {
            // The replacement is tied to this object, so the inner block ends it before the
            // checks.
            const auto presenter =
                replaceFor(ErrorBox::setPresenter, [&](const QString&, const QString&) {
                    grabbedWhenShown = QWidget::mouseGrabber();
                });
            // The command grabs and then throws without releasing, so the release has to come from
            // the reporting side.
            widget.onPress = [&widget] {
                widget.grabMouse();
                throw Exception("failed");
            };
            QTest::mousePress(&widget, Qt::LeftButton);
        }
        QVERIFY(!grabbedWhenShown);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // The exception is handed over inside the catch block, where current_exception still finds it;
    // the pointer then keeps it alive after the block has ended.
    void failureReportedLaterArrivesFromTheEventLoop()
    {
        ErrorBoxRecorder box;
        try {
            throw Exception("Invalid image size");
        } catch (...) {
            reportLater(std::current_exception());
        }
        QVERIFY(box.texts.isEmpty()); // not while the reporting call is still running
        // Runs the event loop while it waits, which is what lets the postponed report arrive.
        QTRY_COMPARE(box.texts, QStringList{"Invalid image size."});
    }

    // The return value tells a caller whether the command ran to its end: false after the throw,
    // with only "first" in the list, and true for the harmless command that follows.
    void theStepsAfterAFailureDoNotRun()
    {
        ErrorBoxRecorder box;
        QStringList done;
        const bool ranToItsEnd = runReportingFailure([&done] {
            done << "first";
            throw EInOutError(21, "I/O error 21");
            done << "second"; // never reached
        });
        QVERIFY(!ranToItsEnd);
        QCOMPARE(done, QStringList{"first"});
        QCOMPARE(box.texts, QStringList{"I/O error 21."});
        QVERIFY(runReportingFailure([&done] { done << "next"; }));
        // Still the one text from the failure; a command that succeeds adds none.
        QCOMPARE(box.texts.size(), 1);
    }

    void theApplicationHandsInTheErrorBox()
    {
        // Reported from anywhere, a failure reaches the one box; without the
        // application's box it would only be logged.
        ErrorBoxRecorder box;
        // No throw is needed here: the pointer is built directly, outside any catch block.
        reportFailure(std::make_exception_ptr(Exception("Stream read error")));
        QCOMPARE(box.texts, QStringList{"Stream read error."});
        QCOMPARE(box.captions, QStringList{"Olvirta"});
    }

    void guardReportsAndContinues()
    {
        ErrorBoxRecorder box;
        bool after = false;
        // If the exception left guard, the next line would not run and the test would end here.
        ErrorBox::guard([] { throw Exception("Memory"); });
        after = true;
        QVERIFY(after);
        QCOMPARE(box.texts, QStringList{"Memory."});
    }

    // A failure during startup is shown in a modal box and turned into exit code 1, while the
    // result of a startup that succeeds is passed through.
    void startupFailureEndsWithCodeOne()
    {
        QString caption, text;
        // Queued before the call because the box blocks inside it; the timer fires in the box's
        // own event loop, reads it and clicks OK so that the call can return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The return type is spelled out because a body that only throws would otherwise be
        // deduced as void.
        const int code = exitCodeOfStartup([]() -> int { throw Exception("Stream read error"); });
        QCOMPARE(code, 1);
        QCOMPARE(caption, QStringLiteral("Application Error"));
        // No full stop is added here, unlike in the texts of ErrorBox.
        QCOMPARE(text, QStringLiteral("Stream read error"));
        QCOMPARE(exitCodeOfStartup([] { return 0; }), 0);
    }

    void theBoxItself()
    {
        // The real box: caption, text, stop icon, a single OK button, and it
        // blocks every other window of the program until it is closed.
        QWidget mainWindow;
        mainWindow.show();
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        Qt::WindowModality modality = Qt::NonModal;
        // Must be queued before report, which does not return until the box is closed. The values
        // are copied out while the box exists and compared afterwards.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
            modality = box->windowModality();
            box->button(QMessageBox::Ok)->click();
        });
        ErrorBox::report(std::make_exception_ptr(Exception("Stream read error")));
        QCOMPARE(caption, QStringLiteral("Olvirta"));
        QCOMPARE(text, QStringLiteral("Stream read error."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
        QCOMPARE(modality, Qt::ApplicationModal);
        // Once report has returned, no modal window may be left to block the program.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

OLVIRTA_TEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
