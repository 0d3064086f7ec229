// SPDX-License-Identifier: MIT
#include "graphics/bmpdecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

// 16- and 32-bit rows are handed to QImage as they lie in the file, which holds
// them little-endian; QImage keeps them in the machine's order.
static_assert(std::endian::native == std::endian::little,
              "the reader assumes a little-endian host");

namespace bmp {
namespace {

struct Failure {
    Status status;
};

[[noreturn]] void fail(Status status)
{
    throw Failure{status};
}

std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::uint32_t kOpaque = 0xff000000u;

// Reads up to `n` bytes at `offset`; fewer only at the end of the file.
// Returns -1 on an error, with errno set.
std::int64_t readFully(int fd, void* buffer, std::size_t n, std::uint64_t offset)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, out + done, n - done, off_t(offset + done));
        if (got > 0) {
            done += std::size_t(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return std::int64_t(done);
}

// The open file: its first bytes are held in memory, so that a small file is
// read with a single call; the rest is read on demand with positioned reads.
// The length is taken once, at the start, and nothing past it is read.
class Source {
public:
    explicit Source(int fd) : m_fd(fd) {}

    void start()
    {
        // One read: on a file, coming back short means the file ends there.
        ssize_t got = 0;
        do {
            got = ::pread(m_fd, m_head.data(), m_head.size(), 0);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            // A folder or a pipe cannot be read as a file at all.
            const bool notAFile = errno == EISDIR || errno == ESPIPE || errno == EINVAL ||
                                  errno == ENXIO || errno == EBADF;
            fail(notAFile ? Status::CannotOpen : Status::StreamRead);
        }
        m_headLength = std::size_t(got);
        m_length = m_headLength;
        if (m_headLength == m_head.size()) {
            // Only a file longer than the head needs asking for its length.
            struct stat info {};
            if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                fail(Status::CannotOpen);
            }
            m_length = std::uint64_t(info.st_size);
            m_headLength = std::size_t(std::min<std::uint64_t>(m_headLength, m_length));
        }
    }

    std::uint64_t length() const { return m_length; }
    std::size_t headLength() const { return m_headLength; }

    // Exactly `n` bytes at `offset`, or a stream read error.
    void read(std::uint64_t offset, void* buffer, std::size_t n)
    {
        if (n > m_length || offset > m_length - n) {
            fail(Status::StreamRead);
        }
        auto* out = static_cast<std::uint8_t*>(buffer);
        if (offset < m_headLength) {
            const std::size_t k = std::min<std::size_t>(n, m_headLength - std::size_t(offset));
            std::memcpy(out, m_head.data() + offset, k);
            out += k;
            offset += k;
            n -= k;
        }
        if (n > 0 && readFully(m_fd, out, n, offset) != std::int64_t(n)) {
            fail(Status::StreamRead);
        }
    }

    // `n` bytes at `offset`, pointing into the held head when they lie there,
    // otherwise read into `scratch`.
    const std::uint8_t* view(std::uint64_t offset, std::size_t n, std::uint8_t* scratch)
    {
        if (offset + n <= m_headLength) {
            return m_head.data() + offset;
        }
        read(offset, scratch, n);
        return scratch;
    }

    // Fills every buffer of `iov` from `offset` on.
    void readv(std::uint64_t offset, iovec* iov, int count)
    {
        while (count > 0) {
            const ssize_t got = ::preadv(m_fd, iov, count, off_t(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                fail(Status::StreamRead);
            }
            offset += std::uint64_t(got);
            std::size_t left = std::size_t(got);
            while (count > 0 && left >= iov->iov_len) {
                left -= iov->iov_len;
                ++iov;
                --count;
            }
            if (count > 0) {
                iov->iov_base = static_cast<std::uint8_t*>(iov->iov_base) + left;
                iov->iov_len -= left;
            }
        }
    }

private:
    int m_fd;
    std::uint64_t m_length = 0;
    std::size_t m_headLength = 0;
    std::array<std::uint8_t, kChunkBytes> m_head;
};

// The header fields the reader uses, after the file header; a core header is
// turned into this form with every field it lacks at 0.
struct Header {
    bool core = false;
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    bool hasMasks = false;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue
};

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;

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
// is refused. Bytes past the 52nd are read over but not used.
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

struct Layout {
    PixelFormat format = PixelFormat::None;
    int bits = 0; // bits per pixel in memory
    Conversion conversion = Conversion::Copy;
};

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

Layout layoutFor(const Header& header)
{
    using M = std::array<std::uint32_t, 3>;
    switch (header.bitCount) {
    case 1:
        return {PixelFormat::Mono, 1, Conversion::Copy};
    case 4:
        return {PixelFormat::Indexed8, 8, Conversion::Nibbles};
    case 8:
        return {PixelFormat::Indexed8, 8, Conversion::Copy};
    case 16:
        if (header.compression == kRgb || header.masks == M{0x7c00, 0x03e0, 0x001f}) {
            return {PixelFormat::Rgb555, 16, Conversion::Copy};
        }
        if (header.masks == M{0xf800, 0x07e0, 0x001f}) {
            return {PixelFormat::Rgb565, 16, Conversion::Copy};
        }
        return {PixelFormat::Rgb32, 32, Conversion::Fields16};
    case 24:
        return {PixelFormat::Bgr888, 24, Conversion::Copy};
    default:
        if (header.compression == kRgb || header.masks == M{0xff0000, 0x00ff00, 0x0000ff}) {
            return {PixelFormat::Rgb32, 32, Conversion::Opaque32};
        }
        return {PixelFormat::Rgb32, 32, Conversion::Fields32};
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
    RowConverter(Conversion conversion, const Header& header)
        : m_conversion(conversion), m_width(header.width), m_red(header.masks[0]),
          m_green(header.masks[1]), m_blue(header.masks[2])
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

// Fills `image`'s colours for an indexed layout.
void readColourTable(Source& source, const Header& header, std::uint64_t& position,
                     const Layout& layout, Image& image)
{
    // 0 colours used means the full table for 1, 4 and 8 bits, none otherwise.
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

    const bool indexed =
        layout.format == PixelFormat::Mono || layout.format == PixelFormat::Indexed8;
    if (!indexed) {
        return;
    }
    // All entries are passed over so the pixels are found where they lie; only
    // as many as the reader has room for are kept (three slots go to masks).
    const std::size_t kept =
        std::size_t(std::min<std::uint64_t>(count, header.hasMasks ? 253 : 256));
    std::array<std::uint8_t, 256 * 4> raw;
    source.read(tableStart, raw.data(), kept * entryBytes);
    const std::size_t values = std::size_t(1) << std::min(header.bitCount, std::uint16_t(8));
    image.colourCount = int(std::max(kept, values));
    if (entryBytes == 4) {
        // Blue, green, red, reserved: as a little-endian word already 0x??RRGGBB.
        std::memcpy(image.colours.data(), raw.data(), kept * 4);
        for (std::size_t i = 0; i < kept; ++i) {
            image.colours[i] |= kOpaque;
        }
    } else {
        for (std::size_t i = 0; i < kept; ++i) {
            const std::uint8_t* entry = raw.data() + i * 3;
            image.colours[i] =
                kOpaque | std::uint32_t(entry[2]) << 16 | std::uint32_t(entry[1]) << 8 | entry[0];
        }
    }
    std::fill(image.colours.begin() + kept, image.colours.begin() + image.colourCount, kOpaque);
}

// File header, 14 bytes:
//   0  "BM"
//   2  u32 file size (unused)
//   6  u16, u16 reserved (unused)
//  10  u32 offset of the pixel data
void decode(Source& source, Image& result, std::uint64_t maxPixelBytes)
{
    source.start();
    const std::uint64_t length = source.length();
    if (length == 0) {
        result = Image{};
        return;
    }
    std::uint8_t fileHeader[14];
    source.read(0, fileHeader, sizeof fileHeader);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        fail(Status::Invalid);
    }
    const std::uint32_t pixelOffset = le32(fileHeader + 10);

    std::uint64_t position = 0;
    Header header = readHeader(source, position);
    if (header.planes != 1) {
        fail(Status::Invalid);
    }
    if (!header.core && header.size == 40 && (header.bitCount == 16 || header.bitCount == 32) &&
        header.compression == kBitfields) {
        std::uint8_t masks[12];
        source.read(position, masks, sizeof masks);
        position += sizeof masks;
        header.masks = {le32(masks), le32(masks + 4), le32(masks + 8)};
        header.hasMasks = true;
    }
    const Layout layout = isValid(header) ? layoutFor(header) : Layout{};
    readColourTable(source, header, position, layout, result);

    // The pixels start where the file header says when that is past the colour
    // table and inside the file; otherwise right after the table.
    const std::uint64_t pixelStart =
        pixelOffset >= position && pixelOffset < length ? pixelOffset : position;

    if (layout.format == PixelFormat::None) {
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
    // Within the cap, so no product below can overflow.
    const std::uint64_t fileStride = (width * header.bitCount + 31) / 32 * 4;
    const std::uint64_t expected = header.sizeImage != 0 ? header.sizeImage : fileStride * height;
    const std::uint64_t dataBytes = std::min(expected, length - pixelStart);

    PixelBuffer pixels(std::size_t(stride * height));
    if (!pixels) {
        fail(Status::OutOfMemory);
    }
    const Rows rows{pixels.data(), std::size_t(stride), height, header.height > 0, header.width};

    std::uint64_t rowsSupplied = height;
    if (header.compression == kRle8 || header.compression == kRle4) {
        ByteStream stream(source, pixelStart, dataBytes);
        decodeRunLength(stream, rows, header.compression == kRle4);
    } else {
        // Pixel data longer than the image is not read.
        const std::uint64_t used = std::min(dataBytes, fileStride * height);
        if (layout.conversion == Conversion::Copy || layout.conversion == Conversion::Opaque32) {
            readRowsDirect(source, pixelStart, fileStride, used, rows,
                           layout.conversion == Conversion::Opaque32);
        } else {
            readRowsConverted(source, pixelStart, fileStride, used, rows,
                              RowConverter(layout.conversion, header));
        }
        rowsSupplied = used / fileStride;
    }
    if (layout.format == PixelFormat::Rgb32) {
        // Pixels the file does not supply are black, and opaque like the others.
        for (std::uint64_t k = rowsSupplied; k < height; ++k) {
            makeOpaque(rows.row(k), header.width);
        }
    }

    result.width = header.width;
    result.height = int(height);
    result.bitsPerPixel = header.bitCount;
    result.format = layout.format;
    result.stride = std::size_t(stride);
    result.pixels = std::move(pixels);
}

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kMapAtLeast = 2 * kHugePage;

struct Mapping {
    void* start;
    std::size_t bytes;
};

void releaseAllocated(void* data)
{
    std::free(data);
}

void releaseMapping(void* info)
{
    const Mapping* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->start, mapping->bytes);
    delete mapping;
}

} // namespace

PixelBuffer::PixelBuffer(std::size_t bytes)
{
    if (bytes < kMapAtLeast) {
        m_data = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
        return;
    }
    // Map a huge page more than needed, then trim to an aligned start.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t mapped = rounded + kHugePage;
    void* start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = (address + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t head = aligned - address;
    if (head > 0) {
        ::munmap(start, head);
    }
    if (mapped - head > rounded) {
        ::munmap(reinterpret_cast<void*>(aligned + rounded), mapped - head - rounded);
    }
    ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    m_data = reinterpret_cast<std::uint8_t*>(aligned);
    m_mappedBytes = rounded;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_mappedBytes(std::exchange(other.m_mappedBytes, 0))
{
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept
{
    if (this != &other) {
        PixelBuffer old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_mappedBytes = std::exchange(other.m_mappedBytes, 0);
    }
    return *this;
}

PixelBuffer::~PixelBuffer()
{
    if (m_mappedBytes > 0) {
        ::munmap(m_data, m_mappedBytes);
    } else {
        std::free(m_data);
    }
}

PixelBuffer::Handover PixelBuffer::handOver()
{
    Handover handover{&releaseAllocated, m_data};
    if (m_mappedBytes > 0) {
        handover = {&releaseMapping, new Mapping{m_data, m_mappedBytes}};
    }
    m_data = nullptr;
    m_mappedBytes = 0;
    return handover;
}

Status decodeFd(int fd, Image& image, std::uint64_t maxPixelBytes)
{
    try {
        Source source(fd);
        Image result;
        decode(source, result, std::min(maxPixelBytes, kMaxPixelBytes));
        image = std::move(result);
        return Status::Ok;
    } catch (const Failure& failure) {
        return failure.status;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

Status decodeFile(const char* path, Image& image, std::uint64_t maxPixelBytes)
{
    // Non-blocking, so that a pipe given as a file cannot stall the open.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return Status::CannotOpen;
    }
    const Status status = decodeFd(fd, image, maxPixelBytes);
    ::close(fd);
    return status;
}

} // namespace bmp
