// SPDX-License-Identifier: MIT
// Writes the fuzzer's seed corpus: one small file for each kind of bitmap the
// reader takes, so that fuzzing starts from every branch of the decoder.
// Usage: make_bmp_seeds FOLDER

#include "bmpwriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace bmpwriter;

namespace {

// Set once by main before the first save, since each path is built from it.
std::filesystem::path g_folder;

void save(const std::string& name, const Bytes& bytes)
{
    writeFile((g_folder / (name + ".bmp")).string(), bytes);
}

// A 5 x 3 image with a little of everything in its rows.
BmpFile image(int bits, std::uint32_t compression = 0, std::vector<std::uint32_t> masks = {})
{
    BmpFile bmp;
    bmp.width = 5;
    bmp.height = 3;
    bmp.bitCount = std::uint16_t(bits);
    bmp.compression = compression;
    bmp.masks = std::move(masks);
    // Depths up to 8 bits store indices, so the table gets one colour per possible index: 2, 16 or
    // 256.
    if (bits <= 8) {
        bmp.colours = greyTable(1 << bits);
    }
    // Rows are padded to a multiple of four bytes: five pixels take 5 bits and so 4 bytes at depth
    // 1, and 120 bits and so 16 bytes at depth 24.
    const int stride = (5 * bits + 31) / 32 * 4;
    // The cast wraps at 256; as 37 is odd, no byte value repeats within the at most 60 bytes
    // written here.
    for (int i = 0; i < stride * 3; ++i) {
        bmp.pixels.push_back(std::uint8_t(i * 37 + 11));
    }
    return bmp;
}

// Replaces the patterned rows of image() with encoded `data`. Its length doesn't follow from width
// and height, so sizeImage is taken from the data after the move.
BmpFile runLength(int bits, Bytes data)
{
    BmpFile bmp = image(bits, bits == 8 ? 1 : 2);
    bmp.pixels = std::move(data);
    bmp.sizeImage = std::uint32_t(bmp.pixels.size());
    return bmp;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bmp_seeds FOLDER\n");
        return 2;
    }
    g_folder = argv[1];
    std::filesystem::create_directories(g_folder);

    save("1bit", image(1).bytes());
    save("4bit", image(4).bytes());
    save("8bit", image(8).bytes());
    save("16bit", image(16).bytes());
    save("24bit", image(24).bytes());
    save("32bit", image(32).bytes());
    save("16bit_565", image(16, 3, {0xf800, 0x07e0, 0x001f}).bytes());
    save("16bit_555_fields", image(16, 3, {0x7c00, 0x03e0, 0x001f}).bytes());
    save("16bit_444_fields", image(16, 3, {0x0f00, 0x00f0, 0x000f}).bytes());
    save("32bit_fields", image(32, 3, {0x000000ff, 0x0000ff00, 0x00ff0000}).bytes());
    save("32bit_1010102", image(32, 3, {0x3ff00000, 0x000ffc00, 0x000003ff}).bytes());

    BmpFile v4 = image(16, 3, {0xf800, 0x07e0, 0x001f});
    v4.headerSize = 108;
    save("v4_565", v4.bytes());
    BmpFile v5 = image(32, 3, {0x00ff0000, 0x0000ff00, 0x000000ff});
    v5.headerSize = 124;
    save("v5_32bit", v5.bytes());
    BmpFile short16 = image(24);
    short16.headerSize = 16;
    save("header16", short16.bytes());

    BmpFile core8 = image(8);
    core8.headerSize = 12;
    save("core_8bit", core8.bytes());
    BmpFile core24 = image(24);
    core24.headerSize = 12;
    save("core_24bit", core24.bytes());

    BmpFile topDown = image(24);
    // A negative height marks rows stored top first; the three rows of pixels stay as they are.
    topDown.height = -3;
    save("topdown_24bit", topDown.bytes());
    BmpFile gap = image(8);
    gap.gap = Bytes(10, 0xaa);
    save("gap_8bit", gap.bytes());
    BmpFile used = image(8);
    // Table and count shrink together while the pixels stay, so indices such as the first byte,
    // 11, lie beyond the three colours.
    used.colorsUsed = 3;
    used.colours.resize(3);
    save("colours_used", used.bytes());
    BmpFile shortData = image(32);
    // Seven of 60 bytes remain: one whole pixel and three bytes of the next.
    shortData.pixels.resize(7);
    save("short_32bit", shortData.bytes());

    // Runs, an absolute run with padding, a delta, end of line, end of bitmap.
    save("rle8",
         runLength(8, {3, 1, 0, 3, 4, 5, 6, 0, 0, 0, 1, 7, 0, 2, 1, 1, 2, 9, 0, 1}).bytes());
    // Five pixels alternating 1 and 2, end of line, three literal pixels 4, 5, 6, a delta of two
    // columns and one row, one pixel of 10, end of bitmap.
    save("rle4",
         runLength(4, {5, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 2, 2, 1, 1, 0xab, 0, 1}).bytes());
    save("empty", {});
    return 0;
}
