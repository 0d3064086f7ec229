// SPDX-License-Identifier: MIT
// Writes the sample glyph strips: small button icons of our own, drawn here pixel
// by pixel and stored in each kind of bitmap file the program reads (1, 4, 8, 24
// and 32 bits per pixel, run-length encoded 8 and 4 bits), with 1 to 4 cells of
// 16 x 16 or 32 x 32 pixels. Every cell stands on its strip's transparent colour,
// and every disabled cell is drawn in white and gray only, so that the buttons
// show them in the colours of the desktop.
// Usage: make_samples FOLDER

#include "bmpwriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace bmpwriter;

namespace {

using Colour = std::uint32_t; // 0xRRGGBB

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xffffff;
constexpr Colour kGray = 0x808080;
constexpr Colour kSilver = 0xc0c0c0;
constexpr Colour kTeal = 0x008080;
constexpr Colour kOlive = 0x808000;
constexpr Colour kFuchsia = 0xff00ff;

int red(Colour c)
{
    return int(c >> 16 & 0xff);
}

int green(Colour c)
{
    return int(c >> 8 & 0xff);
}

int blue(Colour c)
{
    return int(c & 0xff);
}

Colour rgb(double r, double g, double b)
{
    auto channel = [](double v) { return Colour(std::clamp(std::lround(v), 0L, 255L)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// a + (b - a) * t, channel by channel.
Colour mix(Colour a, Colour b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return rgb(red(a) + (red(b) - red(a)) * t, green(a) + (green(b) - green(a)) * t,
               blue(a) + (blue(b) - blue(a)) * t);
}

double luminance(Colour c)
{
    return 0.299 * red(c) + 0.587 * green(c) + 0.114 * blue(c);
}

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels; // rows top-down

    Canvas(int w, int h, Colour fill) : width(w), height(h), pixels(std::size_t(w * h), fill) {}

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour& at(int x, int y) { return pixels[std::size_t(y * width + x)]; }
    Colour at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// A cell drawn as text: one character a pixel, rows top-down, each character
// looked up in the palette. Leading and trailing blank lines are dropped.
Canvas fromArt(std::string_view art, const std::map<char, Colour>& palette)
{
    std::vector<std::string_view> rows;
    while (!art.empty()) {
        const std::size_t end = std::min(art.find('\n'), art.size());
        if (end > 0) {
            rows.push_back(art.substr(0, end));
        }
        art.remove_prefix(std::min(end + 1, art.size()));
    }
    Canvas canvas(int(rows.front().size()), int(rows.size()), 0);
    for (int y = 0; y < canvas.height; ++y) {
        if (int(rows[std::size_t(y)].size()) != canvas.width) {
            throw std::logic_error("art rows differ in length");
        }
        for (int x = 0; x < canvas.width; ++x) {
            canvas.at(x, y) = palette.at(rows[std::size_t(y)][std::size_t(x)]);
        }
    }
    return canvas;
}

// The cells side by side, left to right.
Canvas strip(const std::vector<Canvas>& cells)
{
    int width = 0;
    for (const Canvas& cell : cells) {
        width += cell.width;
    }
    Canvas out(width, cells.front().height, 0);
    int left = 0;
    for (const Canvas& cell : cells) {
        for (int y = 0; y < cell.height; ++y) {
            for (int x = 0; x < cell.width; ++x) {
                out.at(left + x, y) = cell.at(x, y);
            }
        }
        left += cell.width;
    }
    return out;
}

// The classic disabled look of a cell: its pixels darker than `darkest` in gray,
// with a white edge one pixel right and below, on the transparent colour. The
// button turns these into its face, highlight and shadow colours. The default
// keeps the outline alone; a higher bound keeps dark areas too.
Canvas disabledCell(const Canvas& up, Colour key, double darkest = 64)
{
    auto ink = [&](int x, int y) {
        return up.contains(x, y) && up.at(x, y) != key && luminance(up.at(x, y)) < darkest;
    };
    Canvas out(up.width, up.height, key);
    for (int y = 0; y < up.height; ++y) {
        for (int x = 0; x < up.width; ++x) {
            if (ink(x, y) && out.contains(x + 1, y + 1)) {
                out.at(x + 1, y + 1) = kWhite;
            }
        }
    }
    for (int y = 0; y < up.height; ++y) {
        for (int x = 0; x < up.width; ++x) {
            if (ink(x, y)) {
                out.at(x, y) = kGray;
            }
        }
    }
    return out;
}

// The cell with every colour but the transparent one replaced.
Canvas recoloured(const Canvas& cell, Colour key, const std::function<Colour(Colour)>& change)
{
    Canvas out = cell;
    for (Colour& c : out.pixels) {
        if (c != key) {
            c = change(c);
        }
    }
    return out;
}

// --- Drawing by shapes, for the 32 x 32 cells ---------------------------------

// Does the shape cover the point?
using Shape = std::function<bool(double x, double y)>;
// The colour of a covered pixel, by its centre.
using Fill = std::function<Colour(double x, double y)>;

// Paints the pixels whose centres the shape covers; when `outline` is given, the
// covered pixels beside an uncovered one get that colour instead.
void paint(Canvas& canvas, const Shape& shape, const Fill& fill,
           std::optional<Colour> outline = std::nullopt)
{
    auto covered = [&](int x, int y) { return shape(x + 0.5, y + 0.5); };
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            if (!covered(x, y)) {
                continue;
            }
            const bool edge = !covered(x - 1, y) || !covered(x + 1, y) || !covered(x, y - 1) ||
                              !covered(x, y + 1);
            canvas.at(x, y) = outline && edge ? *outline : fill(x + 0.5, y + 0.5);
        }
    }
}

Shape box(double left, double top, double right, double bottom)
{
    return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

Shape disc(double cx, double cy, double radius)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) < radius; };
}

Shape ring(double cx, double cy, double inner, double outer)
{
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return d >= inner && d < outer;
    };
}

// A bar of the given width along the segment from (x0, y0) to (x1, y1).
Shape bar(double x0, double y0, double x1, double y1, double width)
{
    return [=](double x, double y) {
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double t =
            std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) < width / 2;
    };
}

Shape both(Shape a, Shape b)
{
    return [=](double x, double y) { return a(x, y) || b(x, y); };
}

Shape except(Shape a, Shape b)
{
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

Fill plain(Colour c)
{
    return [=](double, double) { return c; };
}

// Top to bottom between the two rows.
Fill vertical(Colour top, Colour bottom, double y0, double y1)
{
    return [=](double, double y) { return mix(top, bottom, (y - y0) / (y1 - y0)); };
}

// Left to right between the two columns.
Fill horizontal(Colour left, Colour right, double x0, double x1)
{
    return [=](double x, double) { return mix(left, right, (x - x0) / (x1 - x0)); };
}

// --- The icons ----------------------------------------------------------------

Canvas checkMark()
{
    return fromArt(R"(
................
................
................
.............kk.
............kkk.
...........kkk..
..........kkk...
..kk.....kkk....
..kkk...kkk.....
...kkk.kkk......
....kkkkk.......
.....kkk........
......k.........
................
................
................
)",
                   {{'.', kWhite}, {'k', kBlack}});
}

// The standard 16 colours of a 4-bit display; the 4-bit samples use only these.
const std::vector<Colour> kVgaColours = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
    0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
};

Canvas folder()
{
    const Canvas up =
        fromArt(R"(
................
................
.kkkkk..........
kwyyyyk.........
kyyyyyykkkkkkk..
kywwwwwwwwwwwwk.
kwyyyyyyyyyyyyok
kwyyyyyyyyyyyyok
kwyyyyyyyyyyyyok
kwyyyyyyyyyyyyok
kwyyyyyyyyyyyyok
kwyyyyyyyyyyyyok
kwyyyyyyyyyyyyok
kooooooooooooook
.kkkkkkkkkkkkkkk
................
)",
                {{'.', kTeal}, {'k', kBlack}, {'w', kWhite}, {'y', 0xffff00}, {'o', kOlive}});
    return strip({up, disabledCell(up, kTeal, 128)});
}

Canvas arrow()
{
    const std::map<char, Colour> palette = {
        {'.', kFuchsia}, {'k', kBlack}, {'l', 0x60e060}, {'g', 0x20a020}, {'d', 0x107010}};
    const std::string_view art = R"(
................
........k.......
........kk......
........klk.....
........kllk....
.kkkkkkkklllk...
.klllllllllllk..
.kllllllllllllk.
.kggggggggggggk.
.kgggggggggggk..
.kkkkkkkkgggk...
........kggk....
........kgk.....
........kk......
........k.......
................
)";
    const Canvas up = fromArt(art, palette);
    // Held, the arrow darkens.
    const Canvas pressed = recoloured(up, kFuchsia, [](Colour c) { return mix(c, kBlack, 0.35); });
    return strip({up, disabledCell(up, kFuchsia), pressed});
}

Canvas lamp()
{
    const std::map<char, Colour> palette = {{'.', kFuchsia}, {'k', kBlack}, {'w', kWhite},
                                            {'s', kSilver},  {'d', kGray},  {'y', 0xffff00},
                                            {'r', 0xffff00}};
    const Canvas off = fromArt(R"(
................
......kkkk......
....kkwwwwkk....
...kwwwwwwwsk...
...kwwwwwwwsk...
..kwwwdwwdwssk..
..kwwwwdddwssk..
..kswwwdwdwssk..
...kswwdwdssk...
....kswdwdsk....
.....kswdsk.....
.....kddddk.....
.....ksssskk....
.....kddddk.....
......kkkk......
................
)",
                               palette);
    const Canvas on = fromArt(R"(
.r............r.
..r...kkkk...r..
....kkwwyykk....
...kwwyyyyyyk...
...kwyyyyyyyk...
rrkwyyywyywyykrr
..kyyyyywwwyyk..
..kyyyyywywyyk..
...kyyyywywyk...
....kyywywyk....
.....kyywyk.....
.....kddddk.....
.....ksssskk....
.....kddddk.....
......kkkk......
................
)",
                              palette);
    // Held, the glass darkens by one step of the 16 colours.
    const Canvas pressed = recoloured(off, kFuchsia, [](Colour c) {
        return c == kWhite ? kSilver : c == kSilver ? kGray : c;
    });
    return strip({off, disabledCell(off, kFuchsia), pressed, on});
}

Canvas house()
{
    const Canvas up = fromArt(R"(
................
..........kk....
.......kk.kk....
......krrkkk....
.....krrrrkk....
....krrrrrrk....
...krrrrrrrrk...
..krrrrrrrrrrk..
.kkkkkkkkkkkkkk.
..kwwwwwwwwwwk..
..kwkkkwwkkkwk..
..kwkbkwwkdkwk..
..kwkkkwwkdkwk..
..kwwwwwwkdkwk..
..kkkkkkkkkkkk..
................
)",
                              {{'.', kFuchsia},
                               {'k', kBlack},
                               {'r', 0xd02828},
                               {'w', kWhite},
                               {'b', 0x58a8ff},
                               {'d', 0x8c5020}});
    return strip({up, disabledCell(up, kFuchsia, 128)});
}

// A 3.5-inch disk, 32 x 32.
Canvas disk()
{
    Canvas up(32, 32, kOlive);
    // The body, with its top right corner cut.
    const Shape body = except(box(2, 2, 30, 30), [](double x, double y) { return x - y > 24; });
    paint(up, body, vertical(0x4a6ad8, 0x1a2a80, 2, 30), kBlack);
    // The metal shutter and its window.
    paint(up, box(9, 2, 23, 13), horizontal(0xe8e8e8, 0x9098a0, 9, 23), kBlack);
    paint(up, box(17, 4, 21, 11), plain(0x303040));
    // The label, ruled.
    paint(up, box(6, 16, 26, 30), plain(0xf8f8f0), kBlack);
    paint(up, box(7, 17, 25, 18), plain(0xd03030));
    for (int y : {21, 24, 27}) {
        paint(up, box(8, y, 24, y + 1), plain(0x98a8d8));
    }
    // The write-protect hole.
    paint(up, box(3, 26, 5, 28), plain(kBlack));
    return strip({up, disabledCell(up, kOlive, 128)});
}

// A padlock, 32 x 32; its shackle is raised when `open`.
Canvas padlock(bool open, double darken)
{
    Canvas cell(32, 32, kTeal);
    const double lift = open ? 5 : 0;
    const double cx = 15.5;
    const double top = 13 - lift;
    Shape shackle =
        both(except(ring(cx, top, 4.5, 8), [=](double, double y) { return y > top; }),
             both(box(cx - 8, top, cx - 4.5, open ? top + 1 : 16), box(cx + 4.5, top, cx + 8, 16)));
    // The steel is lit along the middle of the bar.
    const Fill steel = [=](double x, double y) {
        const double d = y > top ? std::abs(std::abs(x - cx) - 6.25)
                                 : std::abs(std::hypot(x - cx, y - top) - 6.25);
        return mix(0xf0f0f0, 0x707880, d / 1.75);
    };
    paint(cell, shackle, steel, kBlack);
    const Shape body = except(box(6, 14, 26, 30), [](double x, double y) {
        return (x < 7 || x > 25) && (y < 15 || y > 29);
    });
    paint(cell, body, vertical(0xffe080, 0xb07810, 14, 30), kBlack);
    paint(cell, box(7, 15, 25, 16), plain(0xfff4c0));
    // The keyhole.
    paint(cell, both(disc(16, 20.5, 2), box(15, 21, 17, 26)), plain(kBlack));
    if (darken > 0) {
        cell = recoloured(cell, kTeal, [=](Colour c) { return mix(c, kBlack, darken); });
    }
    return cell;
}

Canvas lock()
{
    const Canvas open = padlock(true, 0);
    return strip({open, disabledCell(open, kTeal), padlock(true, 0.25), padlock(false, 0)});
}

// A magnifying glass, 32 x 32, outlined in black so that its disabled look,
// drawn from its black pixels alone, keeps its shape.
Canvas magnifier()
{
    Canvas up(32, 32, kOlive);
    const double c = 12.5;
    paint(
        up, bar(18, 18, 28, 28, 6),
        [](double x, double y) {
            const double across = (x - y) / 6 + 0.5; // 0 at one side of the bar, 1 at the other
            return mix(0xc88850, 0x5a3010, across);
        },
        kBlack);
    paint(
        up, disc(c, c, 10.5),
        [=](double x, double y) { return mix(0xf0f0f8, 0x8088a0, (x + y - 2 * c + 10) / 20); },
        kBlack);
    paint(
        up, disc(c, c, 8),
        [=](double x, double y) {
            return mix(0xd8ecff, 0x4a88d8, std::hypot(x - c + 2.5, y - c + 2.5) / 10);
        },
        kBlack);
    // The glint.
    paint(up, ring(c, c, 5, 6.2), [=](double x, double y) {
        return (x < c - 1 && y < c - 1)
                   ? kWhite
                   : mix(0xd8ecff, 0x4a88d8, std::hypot(x - c + 2.5, y - c + 2.5) / 10);
    });
    return up;
}

// --- Storing ------------------------------------------------------------------

enum class Kind { Mono, Vga4, Indexed8, Rle8, Rle4, Rgb24, Rgb32 };

// The colour table of an indexed file: fixed for 1 and 4 bits, the colours in
// use for 8 bits.
std::vector<Colour> colourTable(const Canvas& image, Kind kind)
{
    if (kind == Kind::Mono) {
        return {kBlack, kWhite};
    }
    if (kind == Kind::Vga4 || kind == Kind::Rle4) {
        return kVgaColours;
    }
    std::vector<Colour> table;
    for (Colour c : image.pixels) {
        if (std::find(table.begin(), table.end(), c) == table.end()) {
            table.push_back(c);
        }
    }
    if (table.size() > 256) {
        throw std::logic_error("more than 256 colours in an 8-bit sample");
    }
    return table;
}

// The image's rows as colour-table indices, bottom-up as the file stores them.
std::vector<std::vector<int>> indexRows(const Canvas& image, const std::vector<Colour>& table)
{
    std::vector<std::vector<int>> rows;
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<int> row;
        for (int x = 0; x < image.width; ++x) {
            const auto found = std::find(table.begin(), table.end(), image.at(x, y));
            if (found == table.end()) {
                throw std::logic_error("a sample colour is missing from its colour table");
            }
            row.push_back(int(found - table.begin()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Run-length encodes rows of indices, 8 or 4 bits each: repeats as counted runs,
// stretches without repeats as absolute runs, each row closed by an end of line
// and the last by the end of the bitmap. A 4-bit run packs two pixels a byte.
Bytes runLengthEncoded(const std::vector<std::vector<int>>& rows, int bits)
{
    Bytes out;
    auto pack = [&](const std::vector<int>& row, std::size_t from, std::size_t count) {
        Bytes bytes;
        for (std::size_t i = 0; i < count; ++i) {
            if (bits == 8) {
                bytes.push_back(std::uint8_t(row[from + i]));
            } else if (i % 2 == 0) {
                bytes.push_back(std::uint8_t(row[from + i] << 4));
            } else {
                bytes.back() |= std::uint8_t(row[from + i]);
            }
        }
        return bytes;
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<int>& row = rows[r];
        std::size_t i = 0;
        while (i < row.size()) {
            std::size_t run = 1;
            while (i + run < row.size() && run < 255 && row[i + run] == row[i]) {
                ++run;
            }
            if (run >= 2) {
                out.push_back(std::uint8_t(run));
                out.push_back(bits == 8 ? std::uint8_t(row[i]) : std::uint8_t(row[i] * 0x11));
                i += run;
                continue;
            }
            std::size_t end = i;
            while (end < row.size() && end - i < 255 &&
                   !(end + 1 < row.size() && row[end] == row[end + 1])) {
                ++end;
            }
            const std::size_t count = end - i;
            if (count >= 3) {
                out.push_back(0);
                out.push_back(std::uint8_t(count));
                const Bytes bytes = pack(row, i, count);
                out.insert(out.end(), bytes.begin(), bytes.end());
                if (bytes.size() % 2 != 0) {
                    out.push_back(0); // absolute runs end on a 16-bit boundary
                }
            } else {
                for (std::size_t k = 0; k < count; ++k) {
                    out.push_back(1);
                    out.push_back(bits == 8 ? std::uint8_t(row[i + k])
                                            : std::uint8_t(row[i + k] << 4));
                }
            }
            i = end;
        }
        out.push_back(0);
        out.push_back(r + 1 == rows.size() ? 1 : 0);
    }
    return out;
}

Bytes encode(const Canvas& image, Kind kind)
{
    BmpFile bmp;
    bmp.width = image.width;
    bmp.height = image.height;
    switch (kind) {
    case Kind::Mono:
    case Kind::Vga4:
    case Kind::Indexed8: {
        bmp.bitCount = kind == Kind::Mono ? 1 : kind == Kind::Vga4 ? 4 : 8;
        bmp.colours = colourTable(image, kind);
        bmp.colorsUsed = std::uint32_t(bmp.colours.size());
        std::vector<Bytes> rows;
        for (const std::vector<int>& row : indexRows(image, bmp.colours)) {
            rows.push_back(kind == Kind::Mono   ? bitRow(row)
                           : kind == Kind::Vga4 ? nibbleRow(row)
                                                : Bytes(row.begin(), row.end()));
        }
        bmp.pixels = paddedRows(rows);
        break;
    }
    case Kind::Rle8:
    case Kind::Rle4:
        bmp.bitCount = kind == Kind::Rle8 ? 8 : 4;
        bmp.compression = kind == Kind::Rle8 ? 1 : 2;
        bmp.colours = colourTable(image, kind);
        bmp.colorsUsed = std::uint32_t(bmp.colours.size());
        bmp.pixels = runLengthEncoded(indexRows(image, bmp.colours), bmp.bitCount);
        bmp.sizeImage = std::uint32_t(bmp.pixels.size());
        break;
    case Kind::Rgb24:
    case Kind::Rgb32: {
        bmp.bitCount = kind == Kind::Rgb24 ? 24 : 32;
        std::vector<Bytes> rows;
        for (int y = image.height - 1; y >= 0; --y) {
            const std::vector<Colour> row(image.pixels.begin() + y * image.width,
                                          image.pixels.begin() + (y + 1) * image.width);
            rows.push_back(kind == Kind::Rgb24 ? bgrRow(row) : wordRow(row, 4));
        }
        bmp.pixels = paddedRows(rows);
        break;
    }
    }
    return bmp.bytes();
}

struct Sample {
    const char* name;
    Canvas (*draw)();
    Kind kind;
};

const Sample kSamples[] = {
    {"check-1cell-1bit.bmp", checkMark, Kind::Mono},
    {"folder-2cells-4bit.bmp", folder, Kind::Vga4},
    {"arrow-3cells-rle8.bmp", arrow, Kind::Rle8},
    {"lamp-4cells-rle4.bmp", lamp, Kind::Rle4},
    {"house-2cells-24bit.bmp", house, Kind::Rgb24},
    {"disk-2cells-8bit.bmp", disk, Kind::Indexed8},
    {"lock-4cells-24bit.bmp", lock, Kind::Rgb24},
    {"magnifier-1cell-32bit.bmp", magnifier, Kind::Rgb32},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    for (const Sample& sample : kSamples) {
        const Bytes bytes = encode(sample.draw(), sample.kind);
        if (!writeFile((folder / sample.name).string(), bytes)) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", (folder / sample.name).c_str());
            return 1;
        }
    }
    return 0;
}
