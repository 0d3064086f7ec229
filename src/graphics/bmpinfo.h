// SPDX-License-Identifier: MIT
#pragma once

// What the headers and the colour table of a bitmap file say the image will
// be: the types that the decoding core's phases share (readInfo reads them,
// the header reader fills them, the row decoder follows them).

#include <array>
#include <cstddef>
#include <cstdint>

namespace bmp {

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

// How the file stores its pixels (the header's compression field).
enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitfields = 3,
};

using Masks = std::array<std::uint32_t, 3>; // red, green, blue

// No image whose pixel buffer is larger than this is made: a tiny file can claim
// a huge image, and on Linux an overcommitted allocation is not refused but ends
// with the process being killed once the pages are touched.
inline constexpr std::uint64_t kMaxPixelBytes = std::uint64_t(1) << 30;

// Colours are 0xffRRGGBB: every pixel the reader makes is opaque.
inline constexpr std::uint32_t kOpaque = 0xff000000u;

// What the image will be, as the headers and the colour table say.
struct ImageInfo {
    int width = 0;
    int height = 0;       // rows, whichever way the file stores them
    int bitsPerPixel = 0; // as the file stores them
    PixelFormat format = PixelFormat::None;
    std::size_t stride = 0; // bytes per row in memory
    // 0xffRRGGBB for Mono and Indexed8: the file's entries, then black up to the
    // number of values a pixel can take, so that every index has a colour.
    std::array<std::uint32_t, 256> colours{}; // the first colourCount are used
    int colourCount = 0;

    // Where and how the file holds the pixels.
    std::uint64_t pixelOffset = 0; // where the pixel data starts in the file
    std::uint64_t pixelBytes = 0;  // how much of it is read: the header's size, cut at the end
    std::uint32_t compression = kRgb;
    Masks masks{};        // 16 and 32 bits; an uncompressed file has its depth's default
    bool bottomUp = true; // the file's first row is the image's last

    bool isEmpty() const { return format == PixelFormat::None; }
    std::size_t bufferBytes() const { return stride * std::size_t(height); }
};

} // namespace bmp
