// SPDX-License-Identifier: MIT
#include "app/errorbox.h"

#include "platform/exceptions.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <new>

namespace {

void showMessageBox(const QString& caption, const QString& text)
{
    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    // No description: a screen reader speaks the alert with its one label,
    // the message, and would say the message twice.
    // No owner window: the box disables every other window of the program.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (previouslyActive && previouslyActive->isVisible()) {
        previouslyActive->activateWindow();
    }
}

ErrorBox::Presenter& presenter()
{
    static ErrorBox::Presenter current = showMessageBox;
    return current;
}

} // namespace

void ErrorBox::report(std::exception_ptr failure)
{
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    presenter()(QCoreApplication::applicationName(), textFor(messageOf(failure)));
}

QString ErrorBox::messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

QString ErrorBox::textFor(const QString& message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + u'.';
    }
    return message;
}

ErrorBox::Presenter ErrorBox::setPresenter(Presenter replacement)
{
    Presenter previous = std::move(presenter());
    presenter() = std::move(replacement);
    return previous;
}
