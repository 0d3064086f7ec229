// SPDX-License-Identifier: MIT
// The sample glyph strips as the program reads them: each has the size, depth
// and storage its name promises, each cell stands on the strip's transparent
// colour, and each disabled cell holds nothing but that colour, white and gray,
// so that a disabled button shows it wholly in the desktop's own colours.

#include "graphics/bitmapreader.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString kSamplesDir = QStringLiteral(OLVIRTA_SAMPLES_DIR);

struct Sample {
    const char* name;
    int width;
    int height;
    int bitsPerPixel;
    int compression; // 0 none, 1 RLE8, 2 RLE4
    int cells;
};

const Sample kSamples[] = {
    {"arrow-3cells-rle8.bmp", 48, 16, 8, 1, 3},   {"check-1cell-1bit.bmp", 16, 16, 1, 0, 1},
    {"disk-2cells-8bit.bmp", 64, 32, 8, 0, 2},    {"folder-2cells-4bit.bmp", 32, 16, 4, 0, 2},
    {"house-2cells-24bit.bmp", 32, 16, 24, 0, 2}, {"lamp-4cells-rle4.bmp", 64, 16, 4, 2, 4},
    {"lock-4cells-24bit.bmp", 128, 32, 24, 0, 4}, {"magnifier-1cell-32bit.bmp", 32, 32, 32, 0, 1},
};

// biCompression, at offset 30 of the file.
int compressionOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray head = file.read(34);
    if (head.size() < 34) {
        return -1;
    }
    const auto byte = [&](int i) { return int(quint8(head[i])); };
    return byte(30) | byte(31) << 8 | byte(32) << 16 | byte(33) << 24;
}

QString hex(QRgb colour)
{
    return QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

} // namespace

class TestSamples : public QObject {
    Q_OBJECT

private slots:
    void folderHoldsTheListedSamples();
    void sampleReadsAsListed_data();
    void sampleReadsAsListed();
};

void TestSamples::folderHoldsTheListedSamples()
{
    QStringList expected;
    for (const Sample& sample : kSamples) {
        expected << QString::fromLatin1(sample.name);
    }
    const QStringList found =
        QDir(kSamplesDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(found, expected);
}

void TestSamples::sampleReadsAsListed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bitsPerPixel");
    QTest::addColumn<int>("compression");
    QTest::addColumn<int>("cells");
    for (const Sample& sample : kSamples) {
        QTest::newRow(sample.name)
            << QString::fromLatin1(sample.name) << sample.width << sample.height
            << sample.bitsPerPixel << sample.compression << sample.cells;
    }
}

void TestSamples::sampleReadsAsListed()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bitsPerPixel);
    QFETCH(int, compression);
    QFETCH(int, cells);
    const QString path = kSamplesDir + QLatin1Char('/') + name;

    const BitmapFile file = readBitmapFile(QFile::encodeName(path));
    QCOMPARE(file.image.width(), width);
    QCOMPARE(file.image.height(), height);
    QCOMPARE(file.bitsPerPixel, bitsPerPixel);
    QCOMPARE(compressionOf(path), compression);

    // Square cells of 16 or 32 pixels, filling the strip.
    const int cellWidth = width / cells;
    QCOMPARE(cellWidth * cells, width);
    QCOMPARE(cellWidth, height);
    QVERIFY(height == 16 || height == 32);

    // Each look of a button takes its own cell's bottom-left pixel as transparent.
    const QRgb key = file.image.pixel(0, height - 1) & 0xffffff;
    for (int cell = 1; cell < cells; ++cell) {
        const QRgb corner = file.image.pixel(cell * cellWidth, height - 1) & 0xffffff;
        QVERIFY2(corner == key, qPrintable(QStringLiteral("cell %1 stands on %2, not on %3")
                                               .arg(cell + 1)
                                               .arg(hex(corner), hex(key))));
    }

    if (cells >= 2) {
        for (int y = 0; y < height; ++y) {
            for (int x = cellWidth; x < 2 * cellWidth; ++x) {
                const QRgb colour = file.image.pixel(x, y) & 0xffffff;
                QVERIFY2(colour == key || colour == 0xffffff || colour == 0x808080,
                         qPrintable(QStringLiteral("the disabled cell has %1 at (%2, %3)")
                                        .arg(hex(colour))
                                        .arg(x - cellWidth)
                                        .arg(y)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestSamples)
#include "tst_samples.moc"
