// SPDX-License-Identifier: MIT
#include "graphics/bmpheader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace bmp {
namespace {

// The header fields the reader uses, after the file header; a core header is
// turned into this form with every field it lacks at 0.
struct Header {
    bool core = false;
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    bool hasMasks = false;
    Masks masks{};
};

constexpr Masks kMasks555{0x7c00, 0x03e0, 0x001f};
constexpr Masks kMasks565{0xf800, 0x07e0, 0x001f};
constexpr Masks kMasks888{0xff0000, 0x00ff00, 0x0000ff};

// File header, 14 bytes, at offset 0:
//   0  "BM"
//   2  u32 file size (unused)
//   6  u16, u16 reserved (unused)
//  10  u32 offset of the pixel data
//
// Returns the offset of the pixel data.
std::uint32_t readFileHeader(Source& source)
{
    std::uint8_t fileHeader[14];
    source.read(0, fileHeader, sizeof fileHeader);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        fail(Status::Invalid);
    }
    return le32(fileHeader + 10);
}

// Bitmap header at file offset 14.
//
// Core header (12 bytes):        Info header (H bytes, H other than 12):
//   0  u32 size = 12               0  u32 size = H
//   4  u16 width                   4  i32 width
//   6  u16 height (bottom-up)      8  i32 height (negative: top-down)
//   8  u16 planes                 12  u16 planes
//  10  u16 bits per pixel         14  u16 bits per pixel
//                                 16  u32 compression
//                                 20  u32 size of the pixel data (0: computed)
//                                 24  u32, u32 pixels per metre (unused)
//                                 32  u32 colours used (0: the default for the depth)
//                                 36  u32 important colours (unused)
//                                 40  u32 x 3 red, green, blue masks (headers of 52 bytes or more)
//
// A header shorter than 40 bytes (other than 12) is taken with its missing fields
// at 0, as long as it holds width, height, planes and bit count; a shorter one
// is refused. Bytes past the 52nd are read over but not used. `position` is set
// to the first byte after the header.
Header readHeader(Source& source, std::uint64_t& position)
{
    Header header;
    std::uint8_t sizeField[4];
    source.read(14, sizeField, sizeof sizeField);
    header.size = le32(sizeField);
    if (header.size == 12) {
        std::uint8_t core[8];
        source.read(18, core, sizeof core);
        header.core = true;
        header.width = le16(core);
        header.height = le16(core + 2);
        header.planes = le16(core + 4);
        header.bitCount = le16(core + 6);
        position = 14 + 12;
        return header;
    }
    if (header.size < 4) {
        fail(Status::Invalid);
    }
    // The whole header must be in the file, although only its first 52 bytes
    // are kept.
    const std::uint64_t rest = header.size - 4;
    if (rest > source.length() - 18) {
        fail(Status::StreamRead);
    }
    std::array<std::uint8_t, 52> info{};
    source.read(18, info.data() + 4, std::size_t(std::min<std::uint64_t>(rest, info.size() - 4)));
    if (header.size < 16) {
        fail(Status::Invalid);
    }
    header.width = std::int32_t(le32(&info[4]));
    header.height = std::int32_t(le32(&info[8]));
    header.planes = le16(&info[12]);
    header.bitCount = le16(&info[14]);
    header.compression = le32(&info[16]);
    header.sizeImage = le32(&info[20]);
    header.colorsUsed = le32(&info[32]);
    if (header.size >= 52 && header.compression == kBitfields) {
        header.masks = {le32(&info[40]), le32(&info[44]), le32(&info[48])};
        header.hasMasks = true;
    }
    position = 14 + std::uint64_t(header.size);
    return header;
}

// A 40-byte header keeps its bitfield masks in the 12 bytes after it.
void readMasksAfterHeader(Source& source, Header& header, std::uint64_t& position)
{
    if (header.core || header.size != 40 || (header.bitCount != 16 && header.bitCount != 32) ||
        header.compression != kBitfields) {
        return;
    }
    std::uint8_t masks[12];
    source.read(position, masks, sizeof masks);
    position += sizeof masks;
    header.masks = {le32(masks), le32(masks + 4), le32(masks + 8)};
    header.hasMasks = true;
}

bool isValid(const Header& header)
{
    if (header.width <= 0 || header.height == 0) {
        return false;
    }
    switch (header.compression) {
    case kRgb:
        switch (header.bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
        }
    case kRle8:
        return header.bitCount == 8 && header.height > 0;
    case kRle4:
        return header.bitCount == 4 && header.height > 0;
    case kBitfields:
        return (header.bitCount == 16 || header.bitCount == 32) && header.hasMasks;
    default:
        return false;
    }
}

// The masks a 16- or 32-bit pixel is read with: an uncompressed file's are its
// depth's default.
Masks masksOf(const Header& header)
{
    if (header.compression == kBitfields) {
        return header.masks;
    }
    switch (header.bitCount) {
    case 16:
        return kMasks555;
    case 32:
        return kMasks888;
    default:
        return {};
    }
}

struct Layout {
    PixelFormat format = PixelFormat::None;
    int bits = 0; // bits per pixel in memory
};

// The file's own form wherever QImage has one; 4-bit pixels widen to a byte
// each, and bitfield layouts QImage lacks to 32-bit.
Layout layoutFor(const Header& header)
{
    switch (header.bitCount) {
    case 1:
        return {PixelFormat::Mono, 1};
    case 4:
    case 8:
        return {PixelFormat::Indexed8, 8};
    case 16:
        if (masksOf(header) == kMasks555) {
            return {PixelFormat::Rgb555, 16};
        }
        if (masksOf(header) == kMasks565) {
            return {PixelFormat::Rgb565, 16};
        }
        return {PixelFormat::Rgb32, 32};
    case 24:
        return {PixelFormat::Bgr888, 24};
    default:
        return {PixelFormat::Rgb32, 32};
    }
}

// The colour table follows the header (and the masks). 0 colours used means
// the full table for 1, 4 and 8 bits, none otherwise. Fills `info`'s colours
// for an indexed format; `position` is set past the whole table.
void readColourTable(Source& source, const Header& header, std::uint64_t& position, ImageInfo& info)
{
    std::uint64_t count = header.colorsUsed;
    if (count == 0 && (header.bitCount == 1 || header.bitCount == 4 || header.bitCount == 8)) {
        count = std::uint64_t(1) << header.bitCount;
    }
    const std::size_t entryBytes = header.core ? 3 : 4;
    const std::uint64_t tableBytes = count * entryBytes;
    if (tableBytes > source.length() - position) {
        fail(Status::StreamRead);
    }
    const std::uint64_t tableStart = position;
    position += tableBytes;

    if (info.format != PixelFormat::Mono && info.format != PixelFormat::Indexed8) {
        return;
    }
    // All entries are passed over so the pixels are found where they lie; only
    // as many as the reader has room for are kept (three slots go to masks).
    const std::size_t kept =
        std::size_t(std::min<std::uint64_t>(count, header.hasMasks ? 253 : 256));
    std::array<std::uint8_t, 256 * 4> raw;
    source.read(tableStart, raw.data(), kept * entryBytes);
    const std::size_t values = std::size_t(1) << std::min(header.bitCount, std::uint16_t(8));
    info.colourCount = int(std::max(kept, values));
    if (entryBytes == 4) {
        // Blue, green, red, reserved: as a little-endian word already 0x??RRGGBB.
        std::memcpy(info.colours.data(), raw.data(), kept * 4);
        for (std::size_t i = 0; i < kept; ++i) {
            info.colours[i] |= kOpaque;
        }
    } else {
        for (std::size_t i = 0; i < kept; ++i) {
            const std::uint8_t* entry = raw.data() + i * 3;
            info.colours[i] =
                kOpaque | std::uint32_t(entry[2]) << 16 | std::uint32_t(entry[1]) << 8 | entry[0];
        }
    }
    std::fill(info.colours.begin() + kept, info.colours.begin() + info.colourCount, kOpaque);
}

} // namespace

// The checks come in the order the file is read, and the order decides which
// message a broken file gets:
//   1. a zero-length file is an empty image, no error;
//   2. the file header: too short is a stream read error, no "BM" is invalid;
//   3. the bitmap header: too short is a stream read error; a size below 4,
//      or below 16 once read, is invalid;
//   4. planes other than 1: invalid;
//   5. the masks after a 40-byte header: too short is a stream read error;
//   6. the colour table: too short is a stream read error. It is read before
//      the header's other fields are judged, so that a file which ends inside
//      its table is a stream read error whatever else is wrong with it;
//   7. width, height, depth and compression that make no image: invalid;
//   8. a pixel buffer over the cap: too large.
// The pixel data itself is never too short: what is missing stays zero.
ImageInfo readHeaders(Source& source, std::uint64_t maxPixelBytes)
{
    source.start();
    const std::uint64_t length = source.length();
    if (length == 0) {
        return ImageInfo{};
    }
    const std::uint32_t pixelOffset = readFileHeader(source);

    std::uint64_t position = 0;
    Header header = readHeader(source, position);
    if (header.planes != 1) {
        fail(Status::Invalid);
    }
    readMasksAfterHeader(source, header, position);

    const bool valid = isValid(header);
    const Layout layout = valid ? layoutFor(header) : Layout{};
    ImageInfo info;
    info.format = layout.format;
    readColourTable(source, header, position, info);
    if (!valid) {
        fail(Status::Invalid);
    }

    const std::uint64_t width = std::uint64_t(header.width);
    const std::uint64_t height = std::uint64_t(header.height < 0 ? -std::int64_t(header.height)
                                                                 : std::int64_t(header.height));
    // QImage measures a row in bits with an int.
    if (width > std::uint64_t(INT_MAX - 31) / std::uint64_t(layout.bits)) {
        fail(Status::TooLarge);
    }
    const std::uint64_t stride = (width * layout.bits + 31) / 32 * 4;
    if (stride > maxPixelBytes / height) {
        fail(Status::TooLarge);
    }

    // The pixels start where the file header says when that is past the colour
    // table and inside the file; otherwise right after the table.
    const std::uint64_t pixelStart =
        pixelOffset >= position && pixelOffset < length ? pixelOffset : position;
    // Within the cap, so no product below can overflow.
    const std::uint64_t fileStride = (width * header.bitCount + 31) / 32 * 4;
    const std::uint64_t expected = header.sizeImage != 0 ? header.sizeImage : fileStride * height;

    info.width = header.width;
    info.height = int(height);
    info.bitsPerPixel = header.bitCount;
    info.stride = std::size_t(stride);
    info.pixelOffset = pixelStart;
    info.pixelBytes = std::min(expected, length - pixelStart);
    info.compression = header.compression;
    info.masks = masksOf(header);
    info.bottomUp = header.height > 0;
    return info;
}

} // namespace bmp
