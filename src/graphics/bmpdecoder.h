// SPDX-License-Identifier: MIT
#pragma once

// The bitmap decoding core: plain C++, no Qt, so that it can be fuzzed and
// benchmarked on its own. Bytes of a Windows bitmap file go in; an image whose
// rows are laid out as QImage lays them out, or a status, comes out. Mapping a
// status to the message the user reads happens once, in bitmapreader.cpp.
//
// Decoding has two phases. readInfo() reads the headers and the colour table
// and answers what the image will be (size, depth, in-memory form, stride,
// where its pixels lie) or why there is none; nothing is allocated for pixels
// yet. decodePixels() then decodes them into a buffer, which the caller may
// allocate itself or take from the core (PixelBuffer, the fast kind). decode()
// does both with the core's buffer.

#include "graphics/bmpsource.h"
#include "graphics/bmpstatus.h"
#include "graphics/pixelbuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// An image with its pixels, in the core's own buffer.
struct Image : ImageInfo {
    PixelBuffer pixels;
};

// Phase 1: reads the headers and the colour table from the start of `source`.
// On success `info` says what the image will be (empty for a zero-length
// file); on failure it is left as it was. No image whose buffer exceeds
// `maxPixelBytes` (at most kMaxPixelBytes) is answered.
Status readInfo(Source& source, ImageInfo& info, std::uint64_t maxPixelBytes = kMaxPixelBytes);

// What a buffer given to decodePixels() already holds.
enum class BufferContents {
    Zeroed,  // all zero, as PixelBuffer's are: the pixels the file does not set stay so
    Unknown, // cleared first
};

// Phase 2: decodes the pixels that `info`, read from the same `source`,
// describes into `pixels`, which must hold info.bufferBytes() (else TooLarge).
Status decodePixels(Source& source, const ImageInfo& info, std::span<std::uint8_t> pixels,
                    BufferContents contents);

// Both phases, into the core's own buffer. On failure `image` is left as it
// was. Only the fuzz target asks for a lower cap, to keep its runs fast.
Status decode(Source& source, Image& image, std::uint64_t maxPixelBytes = kMaxPixelBytes);

} // namespace bmp
