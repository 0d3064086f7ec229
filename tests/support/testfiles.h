// SPDX-License-Identifier: MIT
#pragma once

// Bitmaps from the writer put on disk for a test; a file that cannot be
// written fails the running test.

#include "bmpwriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

// `path` as the system's bytes.
inline void writeTestFile(const QByteArray& path, const bmpwriter::Bytes& bytes)
{
    QVERIFY2(bmpwriter::writeFile(path.toStdString(), bytes), path.constData());
}

inline void writeTestFile(const QString& path, const bmpwriter::Bytes& bytes)
{
    writeTestFile(QFile::encodeName(path), bytes);
}
