// SPDX-License-Identifier: MIT
#include "graphics/bmprows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

// 16- and 32-bit rows are handed to QImage as they lie in the file, which holds
// them little-endian; QImage keeps them in the machine's order.
static_assert(std::endian::native == std::endian::little,
              "the reader assumes a little-endian host");

namespace bmp {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

// One bitfield channel scaled to 8 bits: a narrower one by repeating its bits
// (5-bit 31 gives 255, 16 gives 132), a wider one by keeping its top 8 bits.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : m_mask(mask)
    {
        if (mask == 0) {
            return;
        }
        m_shift = std::countr_zero(mask);
        m_width = std::bit_width(mask >> m_shift);
        if (m_width <= 8) {
            for (std::uint32_t v = 0; v < (1u << m_width); ++v) {
                std::uint32_t repeated = 0;
                int filled = 0;
                while (filled < 8) {
                    repeated = repeated << m_width | v;
                    filled += m_width;
                }
                m_table[v] = std::uint8_t(repeated >> (filled - 8));
            }
        }
    }

    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & m_mask) >> m_shift;
        return m_width > 8 ? v >> (m_width - 8) : m_table[v];
    }

private:
    std::uint32_t m_mask;
    int m_shift = 0;
    int m_width = 0;
    std::array<std::uint8_t, 256> m_table{};
};

// How file rows become image rows.
enum class Conversion {
    Copy,     // the file's bytes are the image's bytes
    Opaque32, // 32-bit 0x??RRGGBB, the top byte set to 0xff
    Nibbles,  // 4-bit indices widened to one byte each
    Fields16, // 16-bit bitfields in any other layout, to 0xffRRGGBB
    Fields32, // 32-bit bitfields in any other layout, to 0xffRRGGBB
};

Conversion conversionFor(const ImageInfo& info)
{
    switch (info.bitsPerPixel) {
    case 4:
        return Conversion::Nibbles;
    case 16:
        return info.format == PixelFormat::Rgb32 ? Conversion::Fields16 : Conversion::Copy;
    case 32:
        return info.masks == Masks{0xff0000, 0x00ff00, 0x0000ff} ? Conversion::Opaque32
                                                                 : Conversion::Fields32;
    default:
        return Conversion::Copy;
    }
}

// Rows of the new image in the order the file stores them.
struct Rows {
    std::uint8_t* base;
    std::size_t stride;
    std::uint64_t height;
    bool bottomUp;
    int width;

    std::uint8_t* row(std::uint64_t k) const
    {
        return base + (bottomUp ? height - 1 - k : k) * stride;
    }
};

void makeOpaque(std::uint8_t* row, int width)
{
    auto* p = reinterpret_cast<std::uint32_t*>(row);
    for (int x = 0; x < width; ++x) {
        p[x] |= kOpaque;
    }
}

// Converts `n` bytes of a file row, starting `offset` bytes into it, into the
// image row `out`. `offset` is a multiple of 4; `n` may end inside a pixel (short
// pixel data), whose missing bytes count as 0.
class RowConverter {
public:
    RowConverter(Conversion conversion, const ImageInfo& info)
        : m_conversion(conversion), m_width(info.width), m_red(info.masks[0]),
          m_green(info.masks[1]), m_blue(info.masks[2])
    {
    }

    void operator()(const std::uint8_t* in, std::size_t offset, std::size_t n,
                    std::uint8_t* out) const
    {
        switch (m_conversion) {
        case Conversion::Copy:
            std::memcpy(out + offset, in, n);
            break;
        case Conversion::Nibbles:
            nibbles(in, offset, n, out);
            break;
        case Conversion::Opaque32:
        case Conversion::Fields32:
            words<4>(in, offset, n, out);
            break;
        case Conversion::Fields16:
            words<2>(in, offset, n, out);
            break;
        }
    }

private:
    void nibbles(const std::uint8_t* in, std::size_t offset, std::size_t n, std::uint8_t* out) const
    {
        const std::uint64_t x0 = std::uint64_t(offset) * 2;
        if (x0 >= std::uint64_t(m_width)) {
            return;
        }
        const std::size_t pixels = std::size_t(std::min<std::uint64_t>(2 * n, m_width - x0));
        std::uint8_t* dst = out + x0;
        for (std::size_t i = 0; i + 1 < pixels; i += 2) {
            dst[i] = in[i / 2] >> 4;
            dst[i + 1] = in[i / 2] & 0x0f;
        }
        if (pixels % 2 != 0) {
            dst[pixels - 1] = in[pixels / 2] >> 4;
        }
    }

    template <int Bytes>
    void words(const std::uint8_t* in, std::size_t offset, std::size_t n, std::uint8_t* out) const
    {
        const std::uint64_t x0 = offset / Bytes;
        if (x0 >= std::uint64_t(m_width)) {
            return;
        }
        const std::size_t available = (n + Bytes - 1) / Bytes;
        const std::size_t pixels = std::size_t(std::min<std::uint64_t>(available, m_width - x0));
        auto* dst = reinterpret_cast<std::uint32_t*>(out) + x0;
        for (std::size_t i = 0; i < pixels; ++i) {
            std::uint8_t bytes[4] = {};
            std::memcpy(bytes, in + i * Bytes, std::min<std::size_t>(Bytes, n - i * Bytes));
            const std::uint32_t value = le32(bytes);
            dst[i] = m_conversion == Conversion::Opaque32
                         ? value | kOpaque
                         : kOpaque | m_red(value) << 16 | m_green(value) << 8 | m_blue(value);
        }
    }

    Conversion m_conversion;
    int m_width;
    Channel m_red;
    Channel m_green;
    Channel m_blue;
};
// Uncompressed rows straight into the image, no copy in between: the ones that
// start inside the held head are copied from it, the rest read with one preadv
// per batch of rows. A 32-bit batch is made opaque while it is still in cache.
void readRowsDirect(Source& source, std::uint64_t offset, std::uint64_t fileStride,
                    std::uint64_t dataBytes, const Rows& rows, bool opaque)
{
    constexpr int kMaxBuffers = 1024;
    const std::uint64_t batchLimit = opaque ? 256 * 1024 : 64 * 1024 * 1024;
    const std::uint64_t totalRows = (dataBytes + fileStride - 1) / fileStride;
    auto lengthOf = [&](std::uint64_t k) {
        return std::size_t(std::min(fileStride, dataBytes - k * fileStride));
    };
    auto finish = [&](std::uint64_t from, std::uint64_t to) {
        if (opaque) {
            for (std::uint64_t k = from; k < to; ++k) {
                makeOpaque(rows.row(k), rows.width);
            }
        }
    };

    std::uint64_t k = 0;
    while (k < totalRows && offset + k * fileStride < source.headLength()) {
        source.read(offset + k * fileStride, rows.row(k), lengthOf(k));
        ++k;
    }
    finish(0, k);
    while (k < totalRows) {
        std::array<iovec, kMaxBuffers> buffers;
        int count = 0;
        std::uint64_t bytes = 0;
        const std::uint64_t first = k;
        while (k < totalRows && count < kMaxBuffers && bytes < batchLimit) {
            std::uint8_t* row = rows.row(k);
            const std::size_t length = lengthOf(k);
            iovec* last = count > 0 ? &buffers[count - 1] : nullptr;
            if (last != nullptr &&
                static_cast<std::uint8_t*>(last->iov_base) + last->iov_len == row) {
                last->iov_len += length; // top-down rows follow one another
            } else {
                buffers[count++] = {row, length};
            }
            bytes += length;
            ++k;
        }
        source.readv(offset + first * fileStride, buffers.data(), count);
        finish(first, k);
    }
}

// Uncompressed rows that need converting: read in chunks and converted row piece
// by row piece.
void readRowsConverted(Source& source, std::uint64_t offset, std::uint64_t fileStride,
                       std::uint64_t dataBytes, const Rows& rows, const RowConverter& convert)
{
    std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[kChunkBytes]);
    for (std::uint64_t done = 0; done < dataBytes;) {
        const std::size_t chunk =
            std::size_t(std::min<std::uint64_t>(kChunkBytes, dataBytes - done));
        const std::uint8_t* data = source.view(offset + done, chunk, scratch.get());
        for (std::size_t i = 0; i < chunk;) {
            const std::uint64_t k = (done + i) / fileStride;
            const std::size_t inRow = std::size_t((done + i) % fileStride);
            const std::size_t piece =
                std::size_t(std::min<std::uint64_t>(chunk - i, fileStride - inRow));
            convert(data + i, inRow, piece, rows.row(k));
            i += piece;
        }
        done += chunk;
    }
}

// The run-length data as a stream of bytes, read in chunks.
class ByteStream {
public:
    ByteStream(Source& source, std::uint64_t offset, std::uint64_t size)
        : m_source(source), m_next(offset), m_end(offset + size),
          m_buffer(new std::uint8_t[kChunkBytes])
    {
        m_at = m_stop = m_buffer.get();
    }

    // Makes up to `n` bytes (at most 512) available at data(); fewer only where
    // the data ends. Returns how many there are.
    std::size_t need(std::size_t n)
    {
        std::size_t have = std::size_t(m_stop - m_at);
        if (have < n && m_next < m_end) {
            std::memmove(m_buffer.get(), m_at, have);
            const std::size_t more =
                std::size_t(std::min<std::uint64_t>(kChunkBytes - have, m_end - m_next));
            m_source.read(m_next, m_buffer.get() + have, more);
            m_next += more;
            m_at = m_buffer.get();
            m_stop = m_at + have + more;
            have += more;
        }
        return std::min(n, have);
    }

    const std::uint8_t* data() const { return m_at; }
    void skip(std::size_t n) { m_at += n; }

private:
    Source& m_source;
    std::uint64_t m_next;
    std::uint64_t m_end;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    const std::uint8_t* m_at;
    const std::uint8_t* m_stop;
};

// Sets `count` pixels from `x` on, cut at the row's end. A 4-bit pixel i takes the
// high nibble of `value` when i is even and the low one when it is odd.
void fillRun(std::uint8_t* row, std::uint64_t x, std::uint64_t width, std::size_t count,
             std::uint8_t value, bool rle4)
{
    const std::size_t n = std::size_t(std::min<std::uint64_t>(count, width - x));
    if (!rle4) {
        std::memset(row + x, value, n);
        return;
    }
    const std::uint8_t pair[2] = {std::uint8_t(value >> 4), std::uint8_t(value & 0x0f)};
    for (std::size_t i = 0; i < n; ++i) {
        row[x + i] = pair[i & 1];
    }
}

void copyRun(std::uint8_t* row, std::uint64_t x, std::uint64_t width, std::size_t count,
             const std::uint8_t* in, bool rle4)
{
    const std::size_t n = std::size_t(std::min<std::uint64_t>(count, width - x));
    if (!rle4) {
        std::memcpy(row + x, in, n);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        row[x + i] = (i & 1) ? in[i / 2] & 0x0f : in[i / 2] >> 4;
    }
}

// Run-length data, bottom-up, into one byte per pixel. Commands, two bytes each:
//   n > 0, v     a run of n pixels of v (4-bit: its two nibbles in turn)
//   0, 0         end of line          0, 1   end of bitmap
//   0, 2, dx, dy move right dx and up dy
//   0, n >= 3    n pixels follow, padded to a 2-byte boundary
// Runs that pass the end of a row or of the image are cut there, and pixels that
// no command sets keep colour index 0.
void decodeRunLength(ByteStream& in, const Rows& rows, bool rle4)
{
    const std::uint64_t width = std::uint64_t(rows.width);
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    while (in.need(2) == 2) {
        const std::uint8_t count = in.data()[0];
        const std::uint8_t code = in.data()[1];
        in.skip(2);
        if (count > 0) {
            fillRun(rows.row(y), x, width, count, code, rle4);
            x = std::min<std::uint64_t>(x + count, width);
            continue;
        }
        if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            return;
        } else if (code == 2) {
            if (in.need(2) < 2) {
                return;
            }
            x = std::min<std::uint64_t>(x + in.data()[0], width);
            y += in.data()[1];
            in.skip(2);
        } else {
            const std::size_t bytes = rle4 ? (code + 1u) / 2 : code;
            const std::size_t padded = bytes + (bytes & 1);
            const std::size_t got = in.need(padded);
            const std::size_t pixels = std::min<std::size_t>(code, rle4 ? 2 * got : got);
            copyRun(rows.row(y), x, width, pixels, in.data(), rle4);
            x = std::min<std::uint64_t>(x + code, width);
            in.skip(got);
            if (got < padded) {
                return;
            }
        }
        if (y >= rows.height) {
            return;
        }
    }
}

} // namespace

void decodeRows(Source& source, const ImageInfo& info, std::uint8_t* pixels)
{
    const std::uint64_t height = std::uint64_t(info.height);
    const Rows rows{pixels, info.stride, height, info.bottomUp, info.width};
    const std::uint64_t fileStride =
        (std::uint64_t(info.width) * std::uint64_t(info.bitsPerPixel) + 31) / 32 * 4;

    std::uint64_t rowsSupplied = height;
    if (info.compression == kRle8 || info.compression == kRle4) {
        ByteStream stream(source, info.pixelOffset, info.pixelBytes);
        decodeRunLength(stream, rows, info.compression == kRle4);
    } else {
        // Pixel data longer than the image is not read.
        const std::uint64_t used = std::min(info.pixelBytes, fileStride * height);
        const Conversion conversion = conversionFor(info);
        if (conversion == Conversion::Copy || conversion == Conversion::Opaque32) {
            readRowsDirect(source, info.pixelOffset, fileStride, used, rows,
                           conversion == Conversion::Opaque32);
        } else {
            readRowsConverted(source, info.pixelOffset, fileStride, used, rows,
                              RowConverter(conversion, info));
        }
        rowsSupplied = used / fileStride;
    }
    if (info.format == PixelFormat::Rgb32) {
        // Pixels the file does not supply are black, and opaque like the others.
        for (std::uint64_t k = rowsSupplied; k < height; ++k) {
            makeOpaque(rows.row(k), info.width);
        }
    }
}

} // namespace bmp
