// SPDX-License-Identifier: MIT
#pragma once

// The bitmap decoding core: plain C++, no Qt, so that it can be fuzzed and
// benchmarked on its own. Bytes of a Windows bitmap file go in; an image whose
// rows are laid out as QImage lays them out, or a status, comes out. Mapping a
// status to the message the user reads happens once, in bitmapreader.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace bmp {

// The closed set of outcomes of a read.
enum class Status {
    Ok,
    CannotOpen,  // the file cannot be opened for reading
    StreamRead,  // the file ends inside a header, the masks or the colour table
    Invalid,     // not a bitmap file, or no image can be made from its header
    TooLarge,    // the pixel buffer would exceed kMaxPixelBytes
    OutOfMemory, // an allocation failed
};

// In-memory pixel forms. Each lines up with a QImage format, rows top-down and
// padded to 4 bytes, so the common files need no per-pixel work.
enum class PixelFormat {
    None,     // empty image (a zero-length file)
    Mono,     // 1 bit per pixel, most significant bit first, through the colour table
    Indexed8, // 1 byte per pixel through the colour table (8-bit, 4-bit and run-length files)
    Rgb555,   // 16-bit little-endian x-5-5-5
    Rgb565,   // 16-bit little-endian 5-6-5
    Bgr888,   // 24-bit, bytes blue, green, red
    Rgb32,    // 32-bit 0xffRRGGBB
};

// No image whose pixel buffer is larger than this is made: a tiny file can claim
// a huge image, and on Linux an overcommitted allocation is not refused but ends
// with the process being killed once the pages are touched.
inline constexpr std::uint64_t kMaxPixelBytes = std::uint64_t(1) << 30;

// Zeroed pixel memory that nothing has touched yet, so that rows the file does
// not supply cost nothing. A large buffer is a mapping of its own, aligned to
// 2 MiB and offered to transparent huge pages: on a large image the first
// touches of fresh pages cost more than the decoding, and one huge page is one
// fault instead of 512.
class PixelBuffer {
public:
    PixelBuffer() = default;
    // Empty when the memory cannot be had.
    explicit PixelBuffer(std::size_t bytes);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer();

    std::uint8_t* data() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

    // Hands the memory over: it stays valid until `release(info)` is called,
    // once. Throws std::bad_alloc, keeping the memory, when it cannot.
    using Release = void (*)(void* info);
    struct Handover {
        Release release;
        void* info;
    };
    Handover handOver();

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_mappedBytes = 0; // 0: from calloc
};

struct Image {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0; // as the file stores them
    PixelFormat format = PixelFormat::None;
    std::size_t stride = 0; // bytes per row in `pixels`
    // 0xffRRGGBB for Mono and Indexed8: the file's entries, then black up to the
    // number of values a pixel can take, so that every index has a colour.
    std::array<std::uint32_t, 256> colours{}; // the first colourCount are used
    int colourCount = 0;
    PixelBuffer pixels;

    bool isEmpty() const { return format == PixelFormat::None; }
};

// Reads the bitmap file at `path`. On success `image` holds the new image; on
// failure it is left as it was. The file is opened read-only and closed again
// before returning. Only the fuzz target asks for a lower cap, to keep its runs
// fast.
Status decodeFile(const char* path, Image& image, std::uint64_t maxPixelBytes = kMaxPixelBytes);

// The same from an open file, read with positioned reads from offset 0.
Status decodeFd(int fd, Image& image, std::uint64_t maxPixelBytes = kMaxPixelBytes);

} // namespace bmp
