// SPDX-License-Identifier: MIT
// libFuzzer target for the bitmap decoding core. The input goes into an
// in-memory file and is read through decodeFd, the entry point the program
// reaches through decodeFile.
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

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kFuzzCap = 8u << 20;

int inputFile()
{
    static const int fd = [] {
        const int made = memfd_create("bmp-input", MFD_CLOEXEC);
        if (made < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        return made;
    }();
    return fd;
}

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = inputFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) {
        std::perror("memfd write");
        std::abort();
    }
    bmp::Image image;
    if (bmp::decodeFd(fd, image, kFuzzCap) != bmp::Status::Ok || image.isEmpty()) {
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
    return 0;
}
