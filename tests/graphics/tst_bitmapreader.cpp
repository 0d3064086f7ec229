// SPDX-License-Identifier: MIT
#include "bmpwriter.h"
#include "graphics/bitmap.h"
#include "graphics/bitmapreader.h"
#include "graphics/bmpdecoder.h"
#include "graphics/picture.h"
#include "imagecheck.h"
#include "platform/exceptions.h"
#include "testapp.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <climits>

using namespace bmpwriter;

namespace {

// These colours have a zero top byte, so pixels read from an image are masked with 0xffffff before
// they are compared with them.
constexpr QRgb R = 0xff0000;
constexpr QRgb G = 0x00ff00;
constexpr QRgb B = 0x0000ff;
constexpr QRgb W = 0xffffff;
constexpr QRgb K = 0x000000;

// QByteArray copies the bytes here, so the result does not depend on the vector staying alive.
QByteArray toByteArray(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray file(const BmpFile& bmp)
{
    return toByteArray(bmp.bytes());
}

// What a grey ramp table gives for index i.
QRgb grey(int i, int count)
{
    // Spreads the indices evenly over 0-255: index 7 of 16 gives 7 * 255 / 15 = 119 in each
    // channel. The count has to be at least 2, or the division is by zero.
    const QRgb v = QRgb(i * 255 / (count - 1));
    return v << 16 | v << 8 | v;
}

// Rows are passed in file order, which for a positive height is bottom row first. The run-length
// tests pass no rows and set the pixels themselves.
BmpFile indexed(int bits, int width, int height, std::vector<Bytes> rows)
{
    BmpFile bmp;
    bmp.bitCount = std::uint16_t(bits);
    bmp.width = width;
    bmp.height = height;
    bmp.colours = greyTable(1 << bits);
    bmp.pixels = paddedRows(rows);
    return bmp;
}

// Builds a file without setting a colour table, so callers that use 8 bits or fewer add one
// themselves. Given masks, it also switches to compression 3, the bitfields form.
BmpFile direct(int bits, int width, int height, const std::vector<Bytes>& rows,
               std::vector<std::uint32_t> masks = {}, std::uint32_t headerSize = 40)
{
    BmpFile bmp;
    bmp.bitCount = std::uint16_t(bits);
    bmp.width = width;
    bmp.height = height;
    bmp.headerSize = headerSize;
    if (!masks.empty()) {
        bmp.compression = 3;
        bmp.masks = std::move(masks);
    }
    bmp.pixels = paddedRows(rows);
    return bmp;
}

// A 24-bit file of 2 x 2 pixels: R G over B W (the file holds the bottom row first).
BmpFile small24()
{
    return direct(24, 2, 2, {bgrRow({B, W}), bgrRow({R, G})});
}

// Turns pixels into six-digit hex text, so that a failed QCOMPARE prints the colours. The top byte
// is dropped.
QString describe(const QList<QRgb>& pixels)
{
    QStringList parts;
    for (QRgb p : pixels) {
        parts << QStringLiteral("%1").arg(p & 0xffffff, 6, 16, QLatin1Char('0'));
    }
    return parts.join(QLatin1Char(' '));
}

// Goes through the top row first, the order in which the tables list their expected pixels.
QList<QRgb> pixelsOf(const Bitmap& bitmap)
{
    QList<QRgb> pixels;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            pixels << (bitmap.pixel(x, y) & 0xffffff);
        }
    }
    return pixels;
}

// Decodes a file's bytes where they lie, as the fuzz target does.
bmp::Status decodeBytes(const QByteArray& bytes, bmp::Image& image)
{
    // The source is given a view of the memory in `bytes`, not a copy, so that array has to
    // outlive the decoding.
    bmp::ByteSource source(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())});
    return bmp::decode(source, image);
}

// pixelIndex works only on images with a colour table, so this is for results known to be indexed.
QList<int> indicesOf(const QImage& image)
{
    QList<int> indices;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            indices << image.pixelIndex(x, y);
        }
    }
    return indices;
}

} // namespace

// Most tests build a small BMP in memory with BmpFile, write it to a temporary folder and load it
// through Bitmap or Picture; others hand the bytes straight to the bmp decoder. The tables of
// decode_data and refusals_data serve several tests, so a row added there has to hold for all of
// them. Expected pixels are listed top row first, while the rows given to the builders are in file
// order.
class TestBitmapReader : public QObject {
    Q_OBJECT

private:
    // One folder serves all tests of the object, and QTemporaryDir removes it when the object is
    // destroyed.
    QTemporaryDir m_dir;
    // Numbers the files, so that each unnamed write gets a fresh name: f1.bmp, f2.bmp and so on.
    int m_files = 0;

    // Returns the path in the file system's encoding, the form LoadFromFile is given. The QFile is
    // closed as the function returns, so the caller finds the complete file on disk. An explicit
    // name used twice overwrites the earlier file.
    QByteArray write(const QByteArray& bytes, const QString& name = QString())
    {
        const QString path =
            m_dir.filePath(name.isEmpty() ? QStringLiteral("f%1.bmp").arg(++m_files) : name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size()) {
            // qFatal ends the whole run, because no test result would mean anything without its
            // input file.
            qFatal("cannot write %s", qPrintable(path));
        }
        return QFile::encodeName(path);
    }

    // The message of the exception `step` throws; empty when it throws none.
    template <typename Step>
    static QString failureOf(Step&& step)
    {
        // Only Exception is caught. Anything else that `step` throws goes on to the test
        // framework.
        try {
            step();
        } catch (const Exception& failure) {
            return QString::fromStdString(failure.message());
        }
        return QString();
    }

private slots:
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QList<QRgb>>("pixels"); // top row first

        // Index 0 is red and index 1 blue. The first row given, 1 0 1, is the bottom one, so it
        // comes out last, as blue red blue.
        BmpFile mono = indexed(1, 3, 2, {bitRow({1, 0, 1}), bitRow({0, 0, 1})});
        mono.colours = {R, B};
        QTest::newRow("1-bit") << file(mono) << 3 << 2 << 1 << QList<QRgb>{R, R, B, B, R, B};

        QTest::newRow("4-bit") << file(indexed(4, 3, 2,
                                               {nibbleRow({15, 0, 7}), nibbleRow({1, 2, 3})}))
                               << 3 << 2 << 4
                               << QList<QRgb>{grey(1, 16),  grey(2, 16), grey(3, 16),
                                              grey(15, 16), grey(0, 16), grey(7, 16)};

        // Five pixels take 5 bytes, padded to 8. A reader that forgets the padding takes the
        // second row from the wrong place.
        QTest::newRow("8-bit, padded rows")
            << file(indexed(8, 5, 2, {{0, 1, 2, 3, 255}, {10, 20, 30, 40, 50}})) << 5 << 2 << 8
            << QList<QRgb>{grey(10, 256), grey(20, 256), grey(30, 256), grey(40, 256),
                           grey(50, 256), grey(0, 256),  grey(1, 256),  grey(2, 256),
                           grey(3, 256),  grey(255, 256)};

        // The table has two entries, so index 5 points past its end and has to give black rather
        // than fail.
        BmpFile fewColours = indexed(8, 3, 1, {{0, 1, 5}});
        fewColours.colorsUsed = 2;
        fewColours.colours = {R, G};
        QTest::newRow("8-bit, 2 colours used, index past them is black")
            << file(fewColours) << 3 << 1 << 8 << QList<QRgb>{R, G, K};

        // Entry 255 of this ramp is 255 * 255 / 299 = 217, not 255, so the second pixel shows
        // which table was used. The 44 entries that are not kept still have to be skipped to reach
        // the pixels.
        BmpFile manyColours = indexed(8, 2, 1, {{0, 255}});
        manyColours.colorsUsed = 300;
        manyColours.colours = greyTable(300);
        QTest::newRow("8-bit, 300 colours: the first 256 kept, pixels after all 300")
            << file(manyColours) << 2 << 1 << 8 << QList<QRgb>{grey(0, 300), grey(255, 300)};

        // 0x4210 holds 16 in each 5-bit channel. Widening repeats the top bits: 16 << 3 | 16 >> 2
        // = 132, which is 0x84. In 0x801f the top bit belongs to no channel.
        QTest::newRow("16-bit default 5-5-5, top bit ignored")
            << file(direct(16, 3, 1, {wordRow({0x7c00, 0x4210, 0x801f}, 2)})) << 3 << 1 << 16
            << QList<QRgb>{R, 0x848484, B};

        // In 0x8410 green has six bits with the value 32, giving 32 << 2 | 32 >> 4 = 130, or 0x82,
        // while red and blue are 16 of 31 and give 0x84.
        QTest::newRow("16-bit 5-6-5 bitfields")
            << file(direct(16, 3, 1, {wordRow({0xf800, 0x07e0, 0x8410}, 2)},
                           {0xf800, 0x07e0, 0x001f}))
            << 3 << 1 << 16 << QList<QRgb>{R, G, 0x848284};

        // A blue of 1 widens to 1 << 3 | 1 >> 2 = 8: the repeated bits add nothing to so small a
        // value.
        QTest::newRow("16-bit 5-5-5 bitfields")
            << file(direct(16, 2, 1, {wordRow({0x03e0, 0x0001}, 2)}, {0x7c00, 0x03e0, 0x001f})) << 2
            << 1 << 16 << QList<QRgb>{G, 0x000008};

        // A 4-bit value is repeated once, so 1, 2 and 3 become 0x11, 0x22 and 0x33.
        QTest::newRow("16-bit 4-4-4 bitfields")
            << file(direct(16, 2, 1, {wordRow({0x0f00, 0x0123}, 2)}, {0x0f00, 0x00f0, 0x000f})) << 2
            << 1 << 16 << QList<QRgb>{R, 0x112233};

        // A one-bit channel is either 0 or 255. 0xc001 sets the red and the blue bit; the bit
        // 0x4000 lies in no mask, so the second pixel is black.
        QTest::newRow("16-bit 1-bit channels repeat, zero mask gives 0")
            << file(direct(16, 2, 1, {wordRow({0xc001, 0x4000}, 2)}, {0x8000, 0x0000, 0x0001})) << 2
            << 1 << 16 << QList<QRgb>{0xff00ff, K};

        QTest::newRow("24-bit, padded rows")
            << file(direct(24, 3, 2, {bgrRow({R, G, B}), bgrRow({W, K, 0x123456})})) << 3 << 2 << 24
            << QList<QRgb>{W, K, 0x123456, R, G, B};

        QTest::newRow("32-bit, top byte ignored")
            << file(direct(32, 2, 1, {wordRow({0x00123456, 0xab654321}, 4)})) << 2 << 1 << 32
            << QList<QRgb>{0x123456, 0x654321};

        // The red mask picks the low byte, so 0x00112233 gives red 0x33, green 0x22 and blue 0x11.
        QTest::newRow("32-bit bitfields, blue in the top byte")
            << file(direct(32, 1, 1, {wordRow({0x00112233}, 4)}, {0x0000ff, 0x00ff00, 0xff0000}))
            << 1 << 1 << 32 << QList<QRgb>{0x332211};

        // Ten-bit channels are cut to their top eight: green 0x200 >> 2 is 0x80, and blue 1 >> 2
        // is 0.
        QTest::newRow("32-bit 10-10-10 bitfields keep the top 8 bits")
            << file(direct(32, 1, 1, {wordRow({0x3ff00000 | 0x200 << 10 | 0x001}, 4)},
                           {0x3ff00000, 0x000ffc00, 0x000003ff}))
            << 1 << 1 << 32 << QList<QRgb>{0xff8000};

        // After a 40-byte header the masks follow as 12 extra bytes. In this longer header they
        // are fields of it, so the pixels come right after the header.
        QTest::newRow("108-byte header, 5-6-5 masks inside it")
            << file(direct(16, 2, 1, {wordRow({0xf800, 0x001f}, 2)}, {0xf800, 0x07e0, 0x001f}, 108))
            << 2 << 1 << 16 << QList<QRgb>{R, B};

        QTest::newRow("124-byte header, masks inside it")
            << file(direct(32, 1, 1, {wordRow({0x00112233}, 4)}, {0x0000ff, 0x00ff00, 0xff0000},
                           124))
            << 1 << 1 << 32 << QList<QRgb>{0x332211};

        BmpFile v5Rgb = direct(24, 2, 1, {bgrRow({R, B})}, {}, 124);
        QTest::newRow("124-byte header, uncompressed")
            << file(v5Rgb) << 2 << 1 << 24 << QList<QRgb>{R, B};

        // A core header's colour table has 3 bytes an entry instead of 4. Entry 2 is not grey, so
        // a wrong byte order shows, and entry 255 comes out white only if the step between entries
        // is right.
        BmpFile core8 = indexed(8, 2, 2, {{0, 1}, {2, 255}});
        core8.headerSize = 12;
        core8.colours = greyTable(256);
        core8.colours[2] = 0x123456;
        QTest::newRow("core header, 8-bit, 3-byte colours")
            << file(core8) << 2 << 2 << 8 << QList<QRgb>{0x123456, W, K, grey(1, 256)};

        BmpFile core1 = indexed(1, 2, 1, {bitRow({0, 1})});
        core1.headerSize = 12;
        core1.colours = {0xabcdef, 0x010203};
        QTest::newRow("core header, 1-bit")
            << file(core1) << 2 << 1 << 1 << QList<QRgb>{0xabcdef, 0x010203};

        BmpFile core24 = direct(24, 1, 2, {bgrRow({R}), bgrRow({G})}, {}, 12);
        QTest::newRow("core header, 24-bit") << file(core24) << 1 << 2 << 24 << QList<QRgb>{G, R};

        // Sixteen bytes end just after the bit count, so compression, image size and colours used
        // are absent and count as 0.
        BmpFile header16 = direct(24, 2, 1, {bgrRow({R, G})}, {}, 16);
        QTest::newRow("16-byte header, missing fields 0")
            << file(header16) << 2 << 1 << 24 << QList<QRgb>{R, G};

        BmpFile header64 = indexed(8, 1, 1, {{3}});
        header64.headerSize = 64;
        QTest::newRow("64-byte header")
            << file(header64) << 1 << 1 << 8 << QList<QRgb>{grey(3, 256)};

        // Where the pixels start.
        BmpFile gap = small24();
        gap.gap = Bytes(6, 0xee);
        QTest::newRow("pixel offset past a gap is honoured")
            << file(gap) << 2 << 2 << 24 << QList<QRgb>{R, G, B, W};

        // The table is two entries of 4 bytes, so the pixels start at 62. Reading at 54 instead
        // would take the first byte of entry 0, a zero, and give red where green is expected.
        BmpFile insideTable = indexed(8, 1, 1, {{1}});
        insideTable.colorsUsed = 2;
        insideTable.colours = {R, G};
        insideTable.pixelOffset = 54; // the start of the colour table
        QTest::newRow("pixel offset inside the colour table: read after it")
            << file(insideTable) << 1 << 1 << 8 << QList<QRgb>{G};

        // With no pixels at the stated offset, reading starts at 54, on the 4 zero bytes of the
        // gap. All pixels therefore shift by 4 bytes: the bottom row reads 00 00 00, 00 ff 00,
        // which is black and green.
        BmpFile pastEnd = small24();
        pastEnd.gap = Bytes(4, 0);
        pastEnd.pixelOffset = std::uint32_t(pastEnd.bytes().size());
        QTest::newRow("pixel offset at the end of the file: read after the table")
            << file(pastEnd) << 2 << 2 << 24 << QList<QRgb>{0x00ffff, K, K, G};

        // Pixel data shorter or longer than the image.
        BmpFile shortData = direct(24, 1, 3, {bgrRow({R})});
        QTest::newRow("short pixel data: the top rows are zero")
            << file(shortData) << 1 << 3 << 24 << QList<QRgb>{K, K, R};

        // Five bytes are the whole first pixel and the blue and green of the second, whose missing
        // red counts as 0.
        BmpFile partialRow = direct(24, 2, 1, {bgrRow({R, 0x123456})});
        partialRow.pixels.resize(5);
        QTest::newRow("short pixel data ending inside a pixel")
            << file(partialRow) << 2 << 1 << 24 << QList<QRgb>{R, 0x003456};

        // Both rows are in the file, yet the header's image size of 8 covers only one, so the top
        // row stays black.
        BmpFile sizeImage = small24();
        sizeImage.sizeImage = 8; // one row
        QTest::newRow("image size smaller than the rows")
            << file(sizeImage) << 2 << 2 << 24 << QList<QRgb>{K, K, B, W};

        // The image needs 16 bytes. The 0x77 bytes after them have to be left alone, although the
        // header claims 1000.
        BmpFile longData = small24();
        longData.sizeImage = 1000;
        longData.pixels.resize(64, 0x77);
        QTest::newRow("pixel data longer than the image")
            << file(longData) << 2 << 2 << 24 << QList<QRgb>{R, G, B, W};

        // Only one of four pixels is stored. The missing ones must still get a full top byte,
        // which decode() checks through the alpha.
        BmpFile short32 = direct(32, 2, 2, {wordRow({0x123456}, 4)});
        short32.pixels.resize(4);
        QTest::newRow("short 32-bit data is opaque black")
            << file(short32) << 2 << 2 << 32 << QList<QRgb>{K, K, 0x123456, K};

        // The 3 bytes are 00 0f, a full red, then f0, the low byte of 0x00f0. With a high byte of
        // 0 that is still full green.
        BmpFile short16 =
            direct(16, 3, 2, {wordRow({0x0f00, 0x00f0, 0x000f}, 2)}, {0x0f00, 0x00f0, 0x000f});
        short16.pixels.resize(3); // one pixel and the low byte of the next
        QTest::newRow("short 4-4-4 data")
            << file(short16) << 3 << 2 << 16 << QList<QRgb>{K, K, K, R, 0x00ff00, K};

        // Three bytes hold six pixels of the bottom row. The rest is index 0, which is black in
        // the grey ramp.
        BmpFile short4 = indexed(4, 9, 2, {nibbleRow({1, 2, 3, 4, 5, 6, 7, 8, 9})});
        short4.pixels.resize(3);
        QTest::newRow("short 4-bit data")
            << file(short4) << 9 << 2 << 4
            << QList<QRgb>{K,           K,           K,           K,           K,
                           K,           K,           K,           K,           grey(1, 16),
                           grey(2, 16), grey(3, 16), grey(4, 16), grey(5, 16), grey(6, 16),
                           grey(0, 16), grey(0, 16), grey(0, 16)};

        // Run-length files (the details are in runLength).
        BmpFile rle8 = indexed(8, 4, 1, {});
        rle8.compression = 1;
        rle8.pixels = {3, 9, 1, 200, 0, 1};
        QTest::newRow("RLE8") << file(rle8) << 4 << 1 << 8
                              << QList<QRgb>{grey(9, 256), grey(9, 256), grey(9, 256),
                                             grey(200, 256)};

        BmpFile rle4 = indexed(4, 3, 1, {});
        rle4.compression = 2;
        // A run takes the two nibbles of its byte in turn, so three pixels of 0x1f are 1, 15, 1.
        rle4.pixels = {3, 0x1f, 0, 1};
        QTest::newRow("RLE4") << file(rle4) << 3 << 1 << 4
                              << QList<QRgb>{grey(1, 16), grey(15, 16), grey(1, 16)};
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bits);
        QFETCH(QList<QRgb>, pixels);

        Bitmap bitmap;
        // This covers the whole path from a file on disk to the Bitmap, not the decoder alone.
        bitmap.LoadFromFile(write(bytes));
        QCOMPARE(bitmap.width(), width);
        QCOMPARE(bitmap.height(), height);
        QCOMPARE(bitmap.bitsPerPixel(), bits);
        QCOMPARE(describe(pixelsOf(bitmap)), describe(pixels));
        // The image draws opaque: no pixel may carry a transparent top byte.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                QCOMPARE(qAlpha(bitmap.image().pixel(x, y)), 255);
            }
        }
    }

    // The drawn image has exactly the colours that pixel() reports.
    void drawnColoursAreExact_data() { decode_data(); }
    void drawnColoursAreExact()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QRgb>, pixels);

        Bitmap bitmap;
        bitmap.LoadFromFile(write(bytes));
        // The canvas starts out transparent, so a pixel that is not covered, or covered only
        // partly, keeps an alpha below 255.
        QImage canvas(bitmap.width(), bitmap.height(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        // The painter is a temporary and ends with this statement, so drawing is finished before
        // the canvas is read.
        QPainter(&canvas).drawImage(0, 0, bitmap.image());
        QList<QRgb> drawn;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                QCOMPARE(qAlpha(canvas.pixel(x, y)), 255);
                drawn << (canvas.pixel(x, y) & 0xffffff);
            }
        }
        QCOMPARE(describe(drawn), describe(pixels));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");

        const QString streamRead = QStringLiteral("Stream read error");
        const QString invalid = QStringLiteral("Bitmap image is not valid");
        const QString outOfMemory = QStringLiteral("Out of memory");

        // The pixels start at 14 + 40 + 1024 = 1078. The rows below cut this good file at various
        // points, and running out of bytes has to be told apart from bad header values.
        const QByteArray whole = file(indexed(8, 2, 2, {{1, 2}, {3, 4}}));
        // 14 file header, 40 header, 1024 colour table, then pixels.
        QTest::newRow("1 byte") << whole.left(1) << streamRead;
        QTest::newRow("13 bytes: inside the file header") << whole.left(13) << streamRead;
        // 17 bytes are the file header and three of the four bytes of the header size.
        QTest::newRow("inside the header size") << whole.left(17) << streamRead;
        // One byte short of 14 + 40; the next row stops one byte short of the end of the colour
        // table.
        QTest::newRow("inside the header") << whole.left(53) << streamRead;
        QTest::newRow("inside the colour table") << whole.left(54 + 1023) << streamRead;

        BmpFile core = indexed(1, 1, 1, {{0}});
        core.headerSize = 12;
        core.colours = {R, G};
        const QByteArray coreBytes = file(core);
        // One byte short of 14 + 12. The row after it lacks the last byte of a table of two 3-byte
        // entries.
        QTest::newRow("inside the core header") << coreBytes.left(25) << streamRead;
        QTest::newRow("inside the core colour table") << coreBytes.left(26 + 5) << streamRead;

        const QByteArray masked =
            file(direct(16, 1, 1, {wordRow({0}, 2)}, {0xf800, 0x07e0, 0x001f}));
        // The three masks take 12 bytes after the header, and 11 of them are here.
        QTest::newRow("inside the masks") << masked.left(54 + 11) << streamRead;

        QByteArray hugeHeader = file(small24());
        // The header size is stored low byte first at offset 14. A size this large has to end in a
        // read error, not in an attempt to hold it.
        hugeHeader[14] = char(0xf0); // header size 0xfffffff0
        hugeHeader[15] = hugeHeader[16] = hugeHeader[17] = char(0xff);
        QTest::newRow("header larger than the file") << hugeHeader << streamRead;

        BmpFile hugeTable = small24();
        // 0x40000000 entries of 4 bytes are 2^32 bytes, which is 0 in 32-bit arithmetic. Computed
        // that way, the table would seem to be empty and the file would pass.
        hugeTable.colorsUsed = 0x40000000;
        QTest::newRow("colour table larger than the file") << file(hugeTable) << streamRead;

        QTest::newRow("not BM") << QByteArray("BN").append(whole.mid(2)) << invalid;
        // The length is given because the bytes contain zeros, at which a plain string would end.
        QTest::newRow("a PNG file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << invalid;

        // Each case starts from a good 24-bit file and changes only what its name says, so the
        // refusal can be put down to that change.
        auto refused = [&](const char* name, auto change, const QString& message) {
            BmpFile bmp = small24();
            change(bmp);
            QTest::newRow(name) << file(bmp) << message;
        };
        refused(
            "planes 0", [](BmpFile& f) { f.planes = 0; }, invalid);
        refused(
            "planes 2", [](BmpFile& f) { f.planes = 2; }, invalid);
        refused(
            "core planes 2",
            [](BmpFile& f) {
                f.headerSize = 12;
                f.planes = 2;
            },
            invalid);
        refused(
            "2 bits per pixel", [](BmpFile& f) { f.bitCount = 2; }, invalid);
        refused(
            "0 bits per pixel", [](BmpFile& f) { f.bitCount = 0; }, invalid);
        refused(
            "compression 4", [](BmpFile& f) { f.compression = 4; }, invalid);
        // Run-length compression 1 goes with 8 bits and compression 2 with 4; either one at 24
        // bits is refused.
        refused(
            "RLE8 at 24 bits", [](BmpFile& f) { f.compression = 1; }, invalid);
        refused(
            "RLE4 at 24 bits", [](BmpFile& f) { f.compression = 2; }, invalid);
        refused(
            "bitfields at 24 bits", [](BmpFile& f) { f.compression = 3; }, invalid);
        // 44 bytes leave room for only 4 of the 12 mask bytes after the first 40, so the masks are
        // neither inside the header nor wholly behind it.
        refused(
            "bitfields without masks in a 44-byte header",
            [](BmpFile& f) {
                f.bitCount = 16;
                f.compression = 3;
                f.headerSize = 44;
            },
            invalid);
        refused(
            "width 0", [](BmpFile& f) { f.width = 0; }, invalid);
        refused(
            "height 0", [](BmpFile& f) { f.height = 0; }, invalid);
        // A negative height is legal and means top row first; a negative width has no meaning.
        refused(
            "negative width", [](BmpFile& f) { f.width = -2; }, invalid);
        refused(
            "header size 8", [](BmpFile& f) { f.headerSize = 8; }, invalid);
        refused(
            "header size 0", [](BmpFile& f) { f.headerSize = 0; }, invalid);
        refused(
            "core width 0",
            [](BmpFile& f) {
                f.headerSize = 12;
                f.width = 0;
            },
            invalid);

        // Run-length data is defined from the bottom row up, so it cannot be combined with a
        // negative height.
        BmpFile topDownRle = indexed(8, 2, -2, {});
        topDownRle.compression = 1;
        topDownRle.pixels = {0, 1};
        QTest::newRow("top-down RLE8") << file(topDownRle) << invalid;

        // 40000 pixels of 3 bytes make rows of 120000 bytes, and 40000 of them come to 4.8 billion
        // bytes, far over the limit that pixelBufferCap checks.
        refused(
            "40000 x 40000 at 24 bits", [](BmpFile& f) { f.width = f.height = 40000; },
            outOfMemory);
        // -2^31 has no positive counterpart in an int, so the row count has to be worked out in a
        // wider type.
        refused(
            "height -2^31", [](BmpFile& f) { f.height = INT_MIN; }, outOfMemory);
        refused(
            "width 2^31 - 1", [](BmpFile& f) { f.width = INT_MAX; }, outOfMemory);
        // A row of 2^31 - 1 bits takes 2^28 bytes, and 16 rows make 2^32, which would wrap to 0 in
        // 32 bits and look like a tiny image.
        refused(
            "width 2^31 - 1 at 1 bit, 16 rows",
            [](BmpFile& f) {
                f.width = INT_MAX;
                f.height = 16;
                f.bitCount = 1;
            },
            outOfMemory);
    }

    // A refusal throws the exact message and leaves the bitmap as it was.
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);

        Bitmap bitmap;
        bitmap.LoadFromFile(write(file(small24())));
        // QImage gives a new cache key when its contents change, so an equal key later shows that
        // the image was neither replaced nor written to.
        const qint64 before = bitmap.image().cacheKey();
        int changes = 0;
        // Set after the good load, so that only the refused load can be counted.
        bitmap.setChangeHandler([&] { ++changes; });

        QCOMPARE(failureOf([&] { bitmap.LoadFromFile(write(bytes)); }), message);
        QCOMPARE(changes, 0);
        QCOMPARE(bitmap.image().cacheKey(), before);
        QCOMPARE(bitmap.bitsPerPixel(), 24);
        QCOMPARE(describe(pixelsOf(bitmap)), describe({R, G, B, W}));
    }

    // A file's bytes in memory, as the fuzz target reads them, give exactly what
    // the file itself gives: the same image, or the same refusal.
    void bytesReadAsTheFile_data() { decode_data(); }
    void bytesReadAsTheFile()
    {
        QFETCH(QByteArray, bytes);
        const BitmapFile fromFile = readBitmapFile(write(bytes));
        bmp::Image image;
        QCOMPARE(decodeBytes(bytes, image), bmp::Status::Ok);
        // Has to come before the next statement, which moves the image away.
        QCOMPARE(int(image.bitsPerPixel), fromFile.bitsPerPixel);
        const QImage fromBytes = toQImage(std::move(image));
        // Checked on its own first, so that a wrong format is told apart from wrong pixels.
        QCOMPARE(fromBytes.format(), fromFile.image.format());
        QCOMPARE(fromBytes, fromFile.image);
    }
    void bytesRefusedAsTheFile_data() { refusals_data(); }
    void bytesRefusedAsTheFile()
    {
        QFETCH(QByteArray, bytes);
        // The source reads through this file's descriptor, so `out` has to stay open, and
        // therefore alive, for as long as `source` is used.
        QFile out(QFile::decodeName(write(bytes)));
        QVERIFY(out.open(QIODevice::ReadOnly));
        bmp::FileSource source(out.handle());
        bmp::Image fromFile;
        const bmp::Status fileStatus = bmp::decode(source, fromFile);
        QVERIFY(fileStatus != bmp::Status::Ok);
        bmp::Image fromBytes;
        // The statuses are compared, which shows that both sources fail for the same reason and
        // not merely that both fail.
        QCOMPARE(decodeBytes(bytes, fromBytes), fileStatus);
        // After a failure the caller must not find a half-filled image.
        QVERIFY(fromBytes.isEmpty());
    }

    // The first phase answers what the image will be before any pixel memory
    // exists; the second decodes into a buffer of the caller's, whatever it held.
    void twoPhases_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("stride");
        QTest::addColumn<quint64>("pixelOffset");
        QTest::addColumn<bool>("bottomUp");

        // Nine pixels at a byte each are padded to a stride of 12, although a row in the file
        // takes 8 bytes. The 64 in the offset is the table of 16 entries.
        BmpFile four = indexed(4, 9, 2, {nibbleRow({1, 2, 3, 4, 5, 6, 7, 8, 9})});
        QTest::newRow("4-bit widens to a byte a pixel")
            << file(four) << int(bmp::PixelFormat::Indexed8) << 12 << quint64(14 + 40 + 64) << true;
        BmpFile gap = small24();
        gap.gap = Bytes(6, 0xee);
        QTest::newRow("24-bit after a gap")
            << file(gap) << int(bmp::PixelFormat::Bgr888) << 8 << quint64(14 + 40 + 6) << true;
        // Three pixels of 4 bytes give the stride of 12. The 12 in the offset is the three masks
        // behind the header.
        BmpFile topDown = direct(16, 3, -2, {wordRow({1, 2, 3}, 2), wordRow({4, 5, 6}, 2)},
                                 {0x0f00, 0x00f0, 0x000f});
        QTest::newRow("top-down 4-4-4 widens to 32 bits")
            << file(topDown) << int(bmp::PixelFormat::Rgb32) << 12 << quint64(14 + 40 + 12)
            << false;
        BmpFile rle = indexed(8, 5, 3, {});
        rle.compression = 1;
        rle.pixels = {2, 7, 0, 0, 5, 1, 0, 1};
        QTest::newRow("RLE8") << file(rle) << int(bmp::PixelFormat::Indexed8) << 8
                              << quint64(14 + 40 + 1024) << true;
    }
    void twoPhases()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(int, stride);
        QFETCH(quint64, pixelOffset);
        QFETCH(bool, bottomUp);
        const std::span<const std::uint8_t> span(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size()));

        bmp::ByteSource source(span);
        bmp::ImageInfo info;
        // readInfo has to run first: it fills in the info that decodePixels works from and reads
        // the headers from the same source.
        QCOMPARE(bmp::readInfo(source, info), bmp::Status::Ok);
        QCOMPARE(int(info.format), format);
        QCOMPARE(info.stride, std::size_t(stride));
        QCOMPARE(info.pixelOffset, pixelOffset);
        QCOMPARE(info.bottomUp, bottomUp);

        // The buffer starts full of 0xa5 and is passed as Unknown, so the decoder has to write the
        // zeros for missing pixels and skipped runs itself. Any byte it leaves out differs from
        // the complete decoding below.
        std::vector<std::uint8_t> pixels(info.bufferBytes(), 0xa5);
        QCOMPARE(bmp::decodePixels(source, info, pixels, bmp::BufferContents::Unknown),
                 bmp::Status::Ok);
        bmp::ByteSource again(span);
        bmp::Image whole;
        QCOMPARE(bmp::decode(again, whole), bmp::Status::Ok);
        QVERIFY(std::equal(pixels.begin(), pixels.end(), whole.pixels.data()));

        // One byte too few has to be refused, not partly filled.
        std::vector<std::uint8_t> tooSmall(info.bufferBytes() - 1);
        QCOMPARE(bmp::decodePixels(source, info, tooSmall, bmp::BufferContents::Unknown),
                 bmp::Status::TooLarge);
    }

    // A file is read in steps of at most FileSource::kReadStep bytes, each
    // reported, so that a waiter can tell a long read from a stalled one; the
    // rows land where a read of the same bytes from memory puts them.
    void fileReadInReportedSteps_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("24-bit bottom-up, 3 MiB of rows a batch") << 24 << 2000 << 1000;
        QTest::newRow("24-bit top-down, rows that run on") << 24 << 2000 << -1000;
        // 400000 pixels of 3 bytes are 1200000 bytes a row, so even a single row needs several
        // reads.
        QTest::newRow("rows longer than a step") << 24 << 400000 << 3;
        QTest::newRow("32-bit, made opaque batch by batch") << 32 << 1500 << 1000;
        QTest::newRow("4-bit, converted in chunks") << 4 << 4000 << 1200;
    }
    void fileReadInReportedSteps()
    {
        QFETCH(int, bits);
        QFETCH(int, width);
        QFETCH(int, height);
        // Rows are rounded up to a multiple of 4 bytes: 4000 pixels of 4 bits are 16000 bits,
        // giving 2000 bytes.
        const std::size_t stride = std::size_t((std::int64_t(width) * bits + 31) / 32 * 4);
        BmpFile bmp = direct(bits, width, height, {});
        bmp.colours = greyTable(bits <= 8 ? 1 << bits : 0);
        bmp.pixels.resize(stride * std::size_t(std::abs(height)));
        for (std::size_t i = 0; i < bmp.pixels.size(); ++i) {
            // Irregular bytes, so that a row or chunk put in the wrong place is very unlikely to
            // match by chance.
            bmp.pixels[i] = std::uint8_t((i * 2654435761u) >> 13);
        }
        const QByteArray bytes = file(bmp);
        QFile out(QFile::decodeName(write(bytes)));
        QVERIFY(out.open(QIODevice::ReadOnly));

        int reads = 0;
        bmp::FileSource source(out.handle(), [&reads] { ++reads; });
        bmp::Image fromFile;
        QCOMPARE(bmp::decode(source, fromFile), bmp::Status::Ok);
        // The file size divided by the step, rounded up, is the least number of reads that can
        // cover the file. Headers may take reads of their own, so the test asks for at least this
        // many and not for an exact count.
        const std::size_t steps = (std::size_t(bytes.size()) + bmp::FileSource::kReadStep - 1) /
                                  bmp::FileSource::kReadStep;
        QVERIFY2(std::size_t(reads) >= steps, qPrintable(QStringLiteral("%1 reads").arg(reads)));

        // The same bytes decoded from memory are the reference for the result from the file.
        bmp::ByteSource memory(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())});
        bmp::Image fromMemory;
        QCOMPARE(bmp::decode(memory, fromMemory), bmp::Status::Ok);
        QCOMPARE(fromFile.bufferBytes(), fromMemory.bufferBytes());
        QVERIFY(std::equal(fromFile.pixels.data(), fromFile.pixels.data() + fromFile.bufferBytes(),
                           fromMemory.pixels.data()));
    }

    void twoPhasesOfAnEmptyFile()
    {
        // A file of no bytes is a valid, empty image and not a read error; refusals_data shows
        // that a single byte already is one.
        bmp::ByteSource source({});
        bmp::ImageInfo info;
        // An info object may be used again, so readInfo has to clear it even when there is no
        // header to read.
        info.width = 7; // left from an earlier answer
        QCOMPARE(bmp::readInfo(source, info), bmp::Status::Ok);
        QVERIFY(info.isEmpty());
        QCOMPARE(info.width, 0);
        QCOMPARE(info.bufferBytes(), std::size_t(0));
        QCOMPARE(bmp::decodePixels(source, info, {}, bmp::BufferContents::Unknown),
                 bmp::Status::Ok);
    }

    // The largest pixel buffer allowed is made; one row more is refused.
    void pixelBufferCap()
    {
        // 32768 * 32768 is 2^30 bytes of pixels. The file stores only one short row and leaves the
        // rest to count as zero, so no gigabyte has to be written to disk.
        BmpFile atCap = indexed(8, 32768, 32768, {{7}});
        Bitmap bitmap;
        bitmap.LoadFromFile(write(file(atCap)));
        QCOMPARE(bitmap.width(), 32768);
        // The stored row is the bottom one, at y = 32767. Its first pixel is index 7 and the one
        // after it 0.
        QCOMPARE(bitmap.pixel(0, 32767) & 0xffffff, grey(7, 256));
        QCOMPARE(bitmap.pixel(1, 32767) & 0xffffff, grey(0, 256));
        // Drops the large image before the next load.
        bitmap.clear();

        BmpFile overCap = atCap;
        overCap.height = 32769;
        QCOMPARE(failureOf([&] { bitmap.LoadFromFile(write(file(overCap))); }),
                 QStringLiteral("Out of memory"));
    }

    void topDownEqualsBottomUp_data()
    {
        QTest::addColumn<int>("bits");
        QTest::newRow("1-bit") << 1;
        QTest::newRow("4-bit") << 4;
        QTest::newRow("8-bit") << 8;
        QTest::newRow("16-bit") << 16;
        QTest::newRow("24-bit") << 24;
        QTest::newRow("32-bit") << 32;
    }
    void topDownEqualsBottomUp()
    {
        QFETCH(int, bits);
        // 37 pixels fill neither whole bytes at 1 and 4 bits nor whole 4-byte groups at 8 and 24,
        // so each of those rows ends in unused bits or bytes.
        const int width = 37;
        const int height = 5;
        const int stride = (width * bits + 31) / 32 * 4;
        std::vector<Bytes> rows;
        for (int y = 0; y < height; ++y) {
            Bytes row(std::size_t(stride), 0);
            for (int i = 0; i < stride; ++i) {
                // Row and column both enter the value, so swapped or shifted rows differ. The cast
                // keeps the low 8 bits.
                row[std::size_t(i)] = std::uint8_t(y * 31 + i * 7);
            }
            rows.push_back(row);
        }
        BmpFile bottomUp = direct(bits, width, height, rows);
        bottomUp.colours = greyTable(bits <= 8 ? 1 << bits : 0);
        BmpFile topDown = bottomUp;
        topDown.height = -height;
        // Bottom-up stores the lowest row first and top-down the highest, so the same picture
        // needs the rows in reverse.
        topDown.pixels = paddedRows({rows.rbegin(), rows.rend()});

        Bitmap up;
        up.LoadFromFile(write(file(bottomUp)));
        Bitmap down;
        down.LoadFromFile(write(file(topDown)));
        // The file says -5; the bitmap has to report the height without its sign.
        QCOMPARE(down.height(), height);
        const QString problem =
            compareImages(down.image(), up.image(), QStringLiteral("topdown%1").arg(bits));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void runLength_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<int>>("indices"); // top row first

        auto bytes = [](std::initializer_list<int> values) {
            QByteArray out;
            for (int v : values) {
                out.append(char(v));
            }
            return out;
        };

        // 2 7 is a run of two. 0 3 announces three literal bytes, followed by a pad byte that
        // keeps the data at an even length; the 0 1 after it ends the bitmap.
        QTest::newRow("rle8 runs and an absolute run with padding")
            << 1 << 5 << 1 << bytes({2, 7, 0, 3, 1, 2, 3, 0, 0, 1}) << QList<int>{7, 7, 1, 2, 3};
        QTest::newRow("rle8 end of line leaves the rest of the row 0")
            << 1 << 3 << 2 << bytes({1, 5, 0, 0, 3, 6, 0, 1}) << QList<int>{6, 6, 6, 5, 0, 0};
        // 0 2 moves by the two bytes that follow. After one pixel, 2 right and 2 up lead to column
        // 3 of the top row, and what is jumped over stays 0.
        QTest::newRow("rle8 delta moves right and up")
            << 1 << 4 << 3 << bytes({1, 9, 0, 2, 2, 2, 1, 8, 0, 1})
            << QList<int>{0, 0, 0, 8, 0, 0, 0, 0, 9, 0, 0, 0};
        QTest::newRow("rle8 end of bitmap stops the decoding")
            << 1 << 4 << 1 << bytes({1, 4, 0, 1, 3, 5}) << QList<int>{4, 0, 0, 0};
        // The run of 5 keeps three pixels, and the run after it is lost because the row is already
        // full. Only 0 0 starts the next row, where index 4 lands in column 0.
        QTest::newRow("rle8 run past the row end is cut, not wrapped")
            << 1 << 3 << 2 << bytes({5, 2, 1, 3, 0, 0, 1, 4, 0, 1}) << QList<int>{4, 0, 0, 2, 2, 2};
        // All four literal bytes have to be consumed although only two fit, or 3 4 would be taken
        // for a run.
        QTest::newRow("rle8 absolute run past the row end is cut")
            << 1 << 2 << 2 << bytes({0, 4, 1, 2, 3, 4, 0, 0, 1, 9, 0, 1}) << QList<int>{9, 0, 1, 2};
        // The jump of 5 rows leaves a picture two rows high, so the run 2 3 that follows must not
        // write anywhere.
        QTest::newRow("rle8 delta past the top ends the decoding")
            << 1 << 2 << 2 << bytes({1, 1, 0, 2, 0, 5, 2, 3}) << QList<int>{0, 0, 1, 0};
        QTest::newRow("rle8 delta past the row end is cut")
            << 1 << 3 << 1 << bytes({0, 2, 200, 0, 2, 6}) << QList<int>{0, 0, 0};
        // The third and fourth lines lie above a picture of two rows, so indices 3 and 4 appear
        // nowhere.
        QTest::newRow("rle8 lines past the top are ignored")
            << 1 << 1 << 2 << bytes({1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1, 4}) << QList<int>{2, 1};
        QTest::newRow("rle8 data ending inside an absolute run")
            << 1 << 5 << 1 << bytes({0, 5, 1, 2}) << QList<int>{1, 2, 0, 0, 0};
        QTest::newRow("rle8 data ending without end of bitmap")
            << 1 << 3 << 1 << bytes({2, 6}) << QList<int>{6, 6, 0};
        // The final 1 is a count without its value byte and has to be ignored, with no read past
        // the end.
        QTest::newRow("rle8 dangling command byte")
            << 1 << 3 << 1 << bytes({2, 6, 1}) << QList<int>{6, 6, 0};

        QTest::newRow("rle4 runs alternate the two nibbles")
            << 2 << 5 << 1 << bytes({5, 0x3a, 0, 1}) << QList<int>{3, 10, 3, 10, 3};
        QTest::newRow("rle4 absolute run of 3 with padding")
            << 2 << 5 << 1 << bytes({0, 3, 0x12, 0x30, 2, 0x45, 0, 1}) << QList<int>{1, 2, 3, 4, 5};
        // Five nibbles take 3 bytes, so a pad byte follows to make 4. The run 1 0xf0 after it then
        // adds index 15.
        QTest::newRow("rle4 absolute run of 5, 3 bytes and a pad")
            << 2 << 6 << 1 << bytes({0, 5, 0x12, 0x34, 0x50, 0, 1, 0xf0, 0, 1})
            << QList<int>{1, 2, 3, 4, 5, 15};
        // Seven pixels of 0x12 are cut to 1, 2, 1, and the next row takes the high nibble, 3.
        QTest::newRow("rle4 run past the row end is cut")
            << 2 << 3 << 2 << bytes({7, 0x12, 0, 0, 1, 0x30, 0, 1}) << QList<int>{3, 0, 0, 1, 2, 1};
        QTest::newRow("rle4 delta")
            << 2 << 3 << 2 << bytes({0, 2, 1, 1, 1, 0x70, 0, 1}) << QList<int>{0, 7, 0, 0, 0, 0};
    }
    void runLength()
    {
        QFETCH(int, compression);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QByteArray, data);
        QFETCH(QList<int>, indices);

        BmpFile bmp = indexed(compression == 1 ? 8 : 4, width, height, {});
        bmp.compression = std::uint32_t(compression);
        bmp.pixels.assign(data.begin(), data.end());
        // The exact length is stated, so the cases with cut-off data end where their bytes end and
        // not at the size of the uncompressed rows.
        bmp.sizeImage = std::uint32_t(data.size());
        Bitmap bitmap;
        bitmap.LoadFromFile(write(file(bmp)));
        // 4-bit files also come out with a byte a pixel. This is checked first because the indices
        // are read next.
        QCOMPARE(bitmap.image().format(), QImage::Format_Indexed8);
        QCOMPARE(indicesOf(bitmap.image()), indices);
    }

    // The run-length data is as long as the header says (with image size 0, as
    // long as the uncompressed rows), not as long as the file.
    void runLengthImageSize()
    {
        BmpFile bmp = indexed(8, 4, 1, {});
        bmp.compression = 1;
        bmp.pixels = {1, 5, 1, 6, 1, 7, 0, 1};
        // Only the first command, 1 5, lies within the two bytes, so the rest of the row stays 0.
        bmp.sizeImage = 2;
        Bitmap bitmap;
        bitmap.LoadFromFile(write(file(bmp)));
        QCOMPARE(indicesOf(bitmap.image()), (QList<int>{5, 0, 0, 0}));
        // An uncompressed row of four 8-bit pixels is 4 bytes, which covers 1 5 1 6 and leaves out
        // 1 7.
        bmp.sizeImage = 0;
        bitmap.LoadFromFile(write(file(bmp)));
        QCOMPARE(indicesOf(bitmap.image()), (QList<int>{5, 6, 0, 0}));
    }

    // Large files go through more than one read; every row lands in its place.
    void largeFiles_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("height");
        QTest::newRow("8-bit bottom-up") << 8 << 700;
        QTest::newRow("8-bit top-down") << 8 << -700;
        QTest::newRow("4-bit") << 4 << 700;
        QTest::newRow("24-bit") << 24 << 700;
        QTest::newRow("32-bit") << 32 << 700;
        QTest::newRow("32-bit top-down") << 32 << -700;
    }
    void largeFiles()
    {
        QFETCH(int, bits);
        QFETCH(int, height);
        // An odd width: at 4 bits the last byte is half used, and at 8 and 24 bits the rows end in
        // padding (301 to 304 and 903 to 904 bytes).
        const int width = 301;
        const int rows = std::abs(height);
        const int stride = (width * bits + 31) / 32 * 4;
        BmpFile bmp = direct(bits, width, height, {});
        bmp.colours = greyTable(bits <= 8 ? 1 << bits : 0);
        bmp.pixels.resize(std::size_t(stride) * std::size_t(rows));
        for (std::size_t i = 0; i < bmp.pixels.size(); ++i) {
            bmp.pixels[i] = std::uint8_t((i * 2654435761u) >> 13);
        }
        Bitmap bitmap;
        bitmap.LoadFromFile(write(file(bmp)));
        // Compare with the rows read one by one here.
        for (int k = 0; k < rows; k += 7) {
            // k counts rows as they lie in the file, so for a bottom-up file row 0 is the
            // picture's last row.
            const int y = height > 0 ? rows - 1 - k : k;
            const std::uint8_t* row = bmp.pixels.data() + std::size_t(k) * std::size_t(stride);
            for (int x = 0; x < width; x += 5) {
                QRgb expected = 0;
                switch (bits) {
                case 4:
                    // The high nibble is the left pixel of the pair.
                    expected = grey((x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15), 16);
                    break;
                case 8:
                    expected = grey(row[x], 256);
                    break;
                case 24:
                    // The file stores blue, green, red, so red is the third byte. The 32-bit case
                    // below is the same with a fourth byte that is left out.
                    expected = QRgb(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]);
                    break;
                default:
                    expected = QRgb(row[4 * x + 2] << 16 | row[4 * x + 1] << 8 | row[4 * x]);
                    break;
                }
                QCOMPARE(bitmap.pixel(x, y) & 0xffffff, expected);
            }
        }
    }

    void emptyFile()
    {
        Bitmap bitmap;
        bitmap.LoadFromFile(write(file(small24())));
        int changes = 0;
        bitmap.setChangeHandler([&] { ++changes; });
        // An empty file is not refused: it clears the image loaded before and counts as one
        // change.
        bitmap.LoadFromFile(write(QByteArray()));
        QCOMPARE(changes, 1);
        QVERIFY(bitmap.isEmpty());
        QCOMPARE(bitmap.width(), 0);
        QCOMPARE(bitmap.height(), 0);
        QCOMPARE(bitmap.bitsPerPixel(), 0);
    }

    void changeHandlerRunsAfterEachLoad()
    {
        Bitmap bitmap;
        QList<int> seen;
        // The handler reads the bitmap itself, so seeing 2 and then 3 shows that the new image is
        // in place before the handler is called.
        bitmap.setChangeHandler([&] { seen << bitmap.width(); });
        bitmap.LoadFromFile(write(file(small24())));
        bitmap.LoadFromFile(write(file(direct(24, 3, 1, {bgrRow({R, G, B})}))));
        QCOMPARE(seen, (QList<int>{2, 3}));
    }

    void cannotOpen()
    {
        Bitmap bitmap;
        const QString missing = m_dir.filePath(QStringLiteral("gone.bmp"));
        QCOMPARE(failureOf([&] { bitmap.LoadFromFile(QFile::encodeName(missing)); }),
                 QStringLiteral("Cannot open file ") + missing);
        const QString folder = m_dir.filePath(QStringLiteral("folder.bmp"));
        // On Linux a folder can be opened for reading, so this case differs from a missing file,
        // yet it has to give the same message.
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(failureOf([&] { bitmap.LoadFromFile(QFile::encodeName(folder)); }),
                 QStringLiteral("Cannot open file ") + folder);
        QVERIFY(bitmap.isEmpty());
    }

    void extension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::newRow("plain") << "/a/x.bmp"
                               << "bmp";
        QTest::newRow("letter case kept") << "/a/x.BmP"
                                          << "BmP";
        QTest::newRow("last dot") << "/a/x.tar.bmpx"
                                  << "bmpx";
        QTest::newRow("none") << "/a/x"
                              << "";
        // Only the last part of the path counts; the dot in the folder's name must not be taken
        // for the file's.
        QTest::newRow("dot in a folder name") << "/a.bmp/x"
                                              << "";
        QTest::newRow("trailing dot") << "/a/x."
                                      << "";
        QTest::newRow("empty path") << ""
                                    << "";
    }
    void extension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QCOMPARE(pictureFileExtension(path), extension);
    }

    void pictureKindsTable()
    {
        // The order is tested along with the texts, so moving a row of the table fails here too.
        QStringList rows;
        for (const PictureKind& kind : pictureKinds()) {
            rows << QStringLiteral("%1=%2").arg(QLatin1String(kind.extension),
                                                QLatin1String(kind.description));
        }
        QCOMPARE(rows, (QStringList{"wmf=Metafiles", "emf=Enhanced Metafiles", "ico=Icons",
                                    "bmp=Bitmaps"}));
        // The lookup ignores letter case. An extension that is not in the table, or an empty one,
        // gives a null pointer, which callers have to check.
        QCOMPARE(findPictureKind(QStringLiteral("BMP"))->kind, GraphicKind::Bitmap);
        QCOMPARE(findPictureKind(QStringLiteral("Emf"))->kind, GraphicKind::Metafile);
        QVERIFY(findPictureKind(QStringLiteral("gif")) == nullptr);
        QVERIFY(findPictureKind(QString()) == nullptr);
    }

    void pictureLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // empty: loads
        QTest::newRow("x.bmp") << "x.bmp" << QString();
        QTest::newRow("x.BMP") << "x.BMP" << QString();
        QTest::newRow("x.Bmp") << "x.Bmp" << QString();
        QTest::newRow("x.bmpx") << "x.bmpx"
                                << "Unknown picture file extension (.bmpx)";
        // The message repeats the extension as it was typed, not in lower case.
        QTest::newRow("x.BmPx") << "x.BmPx"
                                << "Unknown picture file extension (.BmPx)";
        QTest::newRow("no extension") << "x"
                                      << "Unknown picture file extension (.)";
        // A kind that is known but cannot be read gets its own message, built from the kind's
        // description.
        QTest::newRow("x.wmf") << "x.wmf"
                               << "Metafiles cannot be read (.wmf)";
        QTest::newRow("x.ICO") << "x.ICO"
                               << "Icons cannot be read (.ICO)";
    }
    void pictureLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);

        Picture picture;
        picture.LoadFromFile(write(file(small24())));
        // The address is kept to show that a failed load leaves the very same Bitmap in the
        // picture.
        const Bitmap* before = picture.graphic();
        int changes = 0;
        picture.setChangeHandler([&] { ++changes; });

        // The contents are a good bitmap in each row, so only the name decides whether the load
        // succeeds.
        const QByteArray path = write(file(direct(24, 3, 1, {bgrRow({R, G, B})})), name);
        QCOMPARE(failureOf([&] { picture.LoadFromFile(path); }), message);
        if (message.isEmpty()) {
            QCOMPARE(changes, 1);
            QCOMPARE(picture.graphic()->width(), 3);
        } else {
            QCOMPARE(changes, 0);
            QCOMPARE(picture.graphic(), before);
            QCOMPARE(picture.graphic()->width(), 2);
        }
    }

    void pictureLoadFailures()
    {
        Picture picture;
        // An empty path has an empty extension, so it fails on the extension before any attempt to
        // open a file.
        QCOMPARE(failureOf([&] { picture.LoadFromFile(QByteArray()); }),
                 QStringLiteral("Unknown picture file extension (.)"));
        QVERIFY(picture.graphic() == nullptr);

        picture.LoadFromFile(write(file(small24())));
        const Bitmap* before = picture.graphic();
        // The extension and the BM mark are both right, so the failure comes from the reader, and
        // the old graphic still has to survive.
        QCOMPARE(failureOf([&] { picture.LoadFromFile(write(QByteArray("BM", 2))); }),
                 QStringLiteral("Stream read error"));
        QCOMPARE(picture.graphic(), before);
        QCOMPARE(picture.graphic()->width(), 2);

        picture.LoadFromFile(write(QByteArray()));
        // The picture takes a new Bitmap even for an empty file, so a pointer obtained from
        // graphic() must not be kept across a successful load.
        QVERIFY(picture.graphic() != before);
        QVERIFY(picture.graphic()->isEmpty());
    }

    void bmp2png()
    {
        const QString png = m_dir.filePath(QStringLiteral("out.png"));
        QProcess tool;
        // Runs the built program as a process of its own, with the bitmap as first argument and
        // the PNG to write as second.
        tool.start(QStringLiteral(BMP2PNG_PATH), {QFile::decodeName(write(file(small24()))), png});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 0);
        const QImage written(png);
        QImage expected(2, 2, QImage::Format_RGB32);
        expected.setPixel(0, 0, R);
        expected.setPixel(1, 0, G);
        expected.setPixel(0, 1, B);
        expected.setPixel(1, 1, W);
        const QString problem = compareImages(written, expected, QStringLiteral("bmp2png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The same QProcess can be started again once it has finished. A failure has to give exit
        // code 1 and exactly the exception's message with a line end, so scripts can rely on both.
        tool.start(QStringLiteral(BMP2PNG_PATH),
                   {QFile::decodeName(write(QByteArray("BM", 2))), png});
        QVERIFY(tool.waitForFinished());
        QCOMPARE(tool.exitCode(), 1);
        QCOMPARE(tool.readAllStandardError(), QByteArray("Stream read error\n"));
    }
};

OLVIRTA_TEST_MAIN(TestBitmapReader)
#include "tst_bitmapreader.moc"
