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

#include "graphics/bmpinfo.h"
#include "graphics/bmpsource.h"
#include "graphics/bmpstatus.h"
#include "graphics/pixelbuffer.h"

#include <cstdint>
#include <span>

namespace bmp {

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
