// SPDX-License-Identifier: MIT
#include "imagecheck.h"

#include <QCoreApplication>
#include <QDir>

// Compares two images and words the first difference for a test's failure message, with
// describePixel spelling out both colours. Sizes are compared first, because pixels can be paired
// only when they agree. Any difference also saves both images in the application's folder.
QString describePixel(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

QString compareImages(const QImage& actual, const QImage& expected, const QString& name)
{
    QString problem;
    if (actual.size() != expected.size()) {
        problem = QStringLiteral("size %1x%2, expected %3x%4")
                      .arg(actual.width())
                      .arg(actual.height())
                      .arg(expected.width())
                      .arg(expected.height());
    } else {
        // The break below leaves only the inner loop; the isEmpty test is what stops the remaining
        // rows.
        for (int y = 0; y < actual.height() && problem.isEmpty(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                // The remainder drops the alpha byte on top: 0xFF102030 and 0x00102030 both give
                // 0x102030.
                if (actual.pixel(x, y) % 0x1000000 != expected.pixel(x, y) % 0x1000000) {
                    problem = QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                  .arg(x)
                                  .arg(y)
                                  .arg(describePixel(actual, x, y), describePixel(expected, x, y));
                    break;
                }
            }
        }
    }
    if (!problem.isEmpty()) {
        const QString base = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        actual.save(base + QStringLiteral(".actual.png"));
        expected.save(base + QStringLiteral(".expected.png"));
        problem += QStringLiteral(" (images saved as %1.*.png)").arg(base);
    }
    return problem;
}
