// SPDX-License-Identifier: MIT
#include "desktop/deferredfailure.h"

#include <QCoreApplication>
#include <QMetaObject>

void raiseLater(std::exception_ptr failure)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [failure] { std::rethrow_exception(failure); },
        Qt::QueuedConnection);
}
