// SPDX-License-Identifier: MIT
// libFuzzer target for the bitmap decoding core. The input is read where it
// lies, through a ByteSource, by decode(), the same two phases the program runs
// on a file. A small image is decoded a second time, its pixels into a buffer
// of the caller's that starts out dirty, and must come out the same.
//
// The pixel buffer cap is lowered to kFuzzCap: random headers claim huge images
// all the time, and a claimed 32-bit image has all its rows written (opaque
// black), so at the program's 1 GiB cap most runs would be spent filling
// memory. The cap check is the same code either way; its real value is tested
// in tst_bitmapreader.

#include "graphics/bmpdecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t kFuzzCap = 8u << 20;
// Images up to this size are decoded twice.
constexpr std::size_t kSecondDecodeBytes = 64 * 1024;

// Reads the first and the last byte the image claims, so that a wrong size
// shows up as an out-of-bounds read under the address sanitizer. (Touching all
// of it would make every claimed-huge image cost its full size in memory.)
std::uint32_t checksum(const bmp::Image& image)
{
    const std::uint8_t* p = image.pixels.data();
    const std::size_t size = image.stride * std::size_t(image.height);
    return std::uint32_t(p[0]) + p[size - 1];
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The two phases by hand, into a buffer of the caller's full of garbage.
void decodeAgainIntoOwnBuffer(const std::uint8_t* data, std::size_t size, const bmp::Image& image)
{
    bmp::ByteSource source({data, size});
    bmp::ImageInfo info;
    check(bmp::readInfo(source, info, kFuzzCap) == bmp::Status::Ok, "the header reads again");
    check(info.bufferBytes() == image.bufferBytes() && info.format == image.format,
          "the same answer twice");
    std::vector<std::uint8_t> pixels(info.bufferBytes(), 0xa5);
    check(bmp::decodePixels(source, info, pixels, bmp::BufferContents::Unknown) == bmp::Status::Ok,
          "the pixels decode again");
    check(std::memcmp(pixels.data(), image.pixels.data(), pixels.size()) == 0,
          "a caller's buffer gets the same pixels");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bmp::ByteSource source({data, size});
    bmp::Image image;
    if (bmp::decode(source, image, kFuzzCap) != bmp::Status::Ok || image.isEmpty()) {
        check(image.isEmpty() && !image.pixels, "a failed or empty read leaves the image empty");
        return 0;
    }
    check(image.width > 0 && image.height > 0, "positive size");
    check(image.stride * std::uint64_t(image.height) <= kFuzzCap, "within the cap");
    const bool indexed =
        image.format == bmp::PixelFormat::Mono || image.format == bmp::PixelFormat::Indexed8;
    check(!indexed || image.colourCount >= (image.format == bmp::PixelFormat::Mono ? 2 : 16),
          "every index has a colour");
    volatile std::uint32_t sink = checksum(image);
    (void)sink;
    if (image.bufferBytes() <= kSecondDecodeBytes) {
        decodeAgainIntoOwnBuffer(data, size, image);
    }
    return 0;
}
