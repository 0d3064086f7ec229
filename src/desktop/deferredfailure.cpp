// SPDX-License-Identifier: MIT
#include "desktop/deferredfailure.h"

#include "platform/failures.h"

#include <QCoreApplication>
#include <QMetaObject>

void reportLater(std::exception_ptr failure)
{
    // Handed over, never thrown: nothing unwinds through the delivery of the
    // queued call.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [failure] { reportFailure(failure); }, Qt::QueuedConnection);
}
