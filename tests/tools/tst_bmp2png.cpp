// SPDX-License-Identifier: MIT
// bmp2png writes every form of image the bitmap reader makes as a PNG with
// exactly the reader's pixels.

#include "bmpwriter.h"
#include "graphics/bitmapreader.h"
#include "imagecheck.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace bmpwriter;

Q_DECLARE_METATYPE(bmpwriter::BmpFile)

namespace {

constexpr int kWidth = 19; // odd, so that rows need padding
constexpr int kHeight = 16;

// Distinct, non-grey colours for a table of `count` entries.
std::vector<std::uint32_t> colourTable(int count)
{
    std::vector<std::uint32_t> table;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t r = (i * 67 + 13) & 0xff;
        const std::uint32_t g = (i * 151 + 71) & 0xff;
        const std::uint32_t b = (i * 29 + 200) & 0xff;
        table.push_back(r << 16 | g << 8 | b);
    }
    return table;
}

// An index for every pixel, running through all `values` (bottom-up rows).
int indexAt(int x, int row, int values)
{
    return (x + row * kWidth) % values;
}

// An indexed bitmap of `bits` per pixel whose colour table has `entries`
// entries, stated in biClrUsed; the pixels use every index below `entries`
// that the depth can express.
BmpFile indexed(int bits, int entries, std::vector<std::uint32_t> table)
{
    BmpFile file;
    file.width = kWidth;
    file.height = kHeight;
    file.bitCount = std::uint16_t(bits);
    file.colorsUsed = std::uint32_t(entries);
    file.colours = std::move(table);
    const int values = std::min(entries, 1 << bits);
    std::vector<Bytes> rows;
    for (int row = 0; row < kHeight; ++row) {
        std::vector<int> indices;
        for (int x = 0; x < kWidth; ++x) {
            indices.push_back(indexAt(x, row, values));
        }
        if (bits == 1) {
            rows.push_back(bitRow(indices));
        } else if (bits == 4) {
            rows.push_back(nibbleRow(indices));
        } else {
            rows.push_back(Bytes(indices.begin(), indices.end()));
        }
    }
    file.pixels = paddedRows(rows);
    return file;
}

BmpFile indexed(int bits, int entries)
{
    return indexed(bits, entries, colourTable(entries));
}

// A bitmap of 16, 24 or 32 bits per pixel with varied pixel values.
BmpFile direct(int bits, std::vector<std::uint32_t> masks = {})
{
    BmpFile file;
    file.width = kWidth;
    file.height = kHeight;
    file.bitCount = std::uint16_t(bits);
    if (!masks.empty()) {
        file.compression = 3;
        file.masks = std::move(masks);
    }
    std::vector<Bytes> rows;
    for (int row = 0; row < kHeight; ++row) {
        std::vector<std::uint32_t> values;
        for (int x = 0; x < kWidth; ++x) {
            values.push_back(std::uint32_t(x * 0x0b1d3 + row * 0x3c5e7 + 0x1234567) & 0xffffff);
        }
        rows.push_back(bits == 24 ? bgrRow(values) : wordRow(values, bits / 8));
    }
    file.pixels = paddedRows(rows);
    return file;
}

} // namespace

class TestBmp2Png : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void writesTheReadersImage_data()
    {
        QTest::addColumn<BmpFile>("file");
        QTest::addColumn<QImage::Format>("form");
        const auto mono = QImage::Format_Mono;
        const auto indexed8 = QImage::Format_Indexed8;
        QTest::newRow("1-bit, 2 colours") << indexed(1, 2) << mono;
        QTest::newRow("1-bit, black and white") << indexed(1, 2, {0x000000, 0xffffff}) << mono;
        QTest::newRow("1-bit, white and black") << indexed(1, 2, {0xffffff, 0x000000}) << mono;
        QTest::newRow("1-bit, 1 colour") << indexed(1, 1) << mono;
        QTest::newRow("1-bit, 3 colours") << indexed(1, 3) << mono;
        QTest::newRow("1-bit, 17 colours") << indexed(1, 17) << mono;
        QTest::newRow("1-bit, 256 colours") << indexed(1, 256) << mono;
        QTest::newRow("4-bit, 16 colours") << indexed(4, 16) << indexed8;
        QTest::newRow("4-bit, 2 colours") << indexed(4, 2) << indexed8;
        QTest::newRow("4-bit, 5 colours") << indexed(4, 5) << indexed8;
        QTest::newRow("4-bit, 256 colours") << indexed(4, 256) << indexed8;
        QTest::newRow("8-bit, 256 colours") << indexed(8, 256) << indexed8;
        QTest::newRow("8-bit, 1 colour") << indexed(8, 1) << indexed8;
        QTest::newRow("8-bit, 17 colours") << indexed(8, 17) << indexed8;
        QTest::newRow("8-bit, grey ramp") << indexed(8, 256, greyTable(256)) << indexed8;
        QTest::newRow("8-bit, 4 greys") << indexed(8, 4, greyTable(4)) << indexed8;
        QTest::newRow("16-bit 5-5-5") << direct(16) << QImage::Format_RGB555;
        QTest::newRow("16-bit 5-6-5")
            << direct(16, {0xf800, 0x07e0, 0x001f}) << QImage::Format_RGB16;
        QTest::newRow("16-bit, other masks")
            << direct(16, {0x000f, 0x00f0, 0x0f00}) << QImage::Format_RGB32;
        QTest::newRow("24-bit") << direct(24) << QImage::Format_BGR888;
        QTest::newRow("32-bit") << direct(32) << QImage::Format_RGB32;
        QTest::newRow("32-bit, other masks")
            << direct(32, {0x0000ff, 0x00ff00, 0xff0000}) << QImage::Format_RGB32;
    }
    void writesTheReadersImage()
    {
        QFETCH(BmpFile, file);
        QFETCH(QImage::Format, form);
        const QString name = QString::fromLatin1(QTest::currentDataTag());
        const QString bmp = m_dir.filePath(name + QStringLiteral(".bmp"));
        const QString png = m_dir.filePath(name + QStringLiteral(".png"));
        QVERIFY(writeFile(QFile::encodeName(bmp).toStdString(), file.bytes()));
        const QImage program = readBitmapFile(QFile::encodeName(bmp)).image;
        QCOMPARE(program.format(), form);

        QProcess tool;
        tool.start(QStringLiteral(BMP2PNG_PATH), {bmp, png});
        QVERIFY(tool.waitForFinished());
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 tool.readAllStandardError().constData());
        QVERIFY(tool.readAllStandardError().isEmpty());

        QImage written;
        QVERIFY2(written.load(png, "PNG"), "the PNG file does not load");
        const QString problem = compareImages(written.convertToFormat(QImage::Format_RGB32),
                                              program.convertToFormat(QImage::Format_RGB32),
                                              QStringLiteral("bmp2png-") + name);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_GUILESS_MAIN(TestBmp2Png)
#include "tst_bmp2png.moc"
