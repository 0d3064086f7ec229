// SPDX-License-Identifier: MIT
#include "platform/displaytext.h"

QString displayText(QByteArrayView bytes)
{
    return QString::fromUtf8(bytes);
}
