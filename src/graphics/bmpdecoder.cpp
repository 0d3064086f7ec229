// SPDX-License-Identifier: MIT
#include "graphics/bmpdecoder.h"

#include "graphics/bmpheader.h"
#include "graphics/bmprows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace bmp {
namespace {

// Runs one step of the core, turning its failures into a status.
template <typename Step>
Status guarded(Step&& step)
{
    // Only these two kinds of exception become a status; another would pass through to the caller.
    try {
        step();
        return Status::Ok;
    } catch (const Failure& failure) {
        return failure.status;
    } catch (const std::bad_alloc&) {
        return Status::OutOfMemory;
    }
}

} // namespace

Status readInfo(Source& source, ImageInfo& info, std::uint64_t maxPixelBytes)
{
    // The assignment runs only once readHeaders() has returned, so a failure leaves `info` alone.
    // A caller can lower the cap but not raise it.
    return guarded([&] { info = readHeaders(source, std::min(maxPixelBytes, kMaxPixelBytes)); });
}

Status decodePixels(Source& source, const ImageInfo& info, std::span<std::uint8_t> pixels,
                    BufferContents contents)
{
    if (info.isEmpty()) {
        return Status::Ok;
    }
    // Checked before anything is written. Two rows of 5 pixels at 24 bits take 16 bytes each once
    // padded, so 32 are needed.
    if (pixels.size() < info.bufferBytes()) {
        return Status::TooLarge;
    }
    if (contents == BufferContents::Unknown) {
        std::memset(pixels.data(), 0, info.bufferBytes());
    }
    return guarded([&] { decodeRows(source, info, pixels.data()); });
}

Status decode(Source& source, Image& image, std::uint64_t maxPixelBytes)
{
    // Everything is built in a local image and moved out at the end, so an early return leaves the
    // caller's image untouched.
    Image result;
    Status status = readInfo(source, result, maxPixelBytes);
    if (status != Status::Ok) {
        return status;
    }
    // A zero-length file succeeds without a pixel buffer.
    if (!result.isEmpty()) {
        result.pixels = PixelBuffer(result.bufferBytes());
        if (!result.pixels) {
            return Status::OutOfMemory;
        }
        status = decodePixels(source, result, {result.pixels.data(), result.pixels.size()},
                              BufferContents::Zeroed);
        if (status != Status::Ok) {
            return status;
        }
    }
    image = std::move(result);
    return Status::Ok;
}

} // namespace bmp
