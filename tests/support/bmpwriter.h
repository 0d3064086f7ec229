// SPDX-License-Identifier: MIT
#pragma once

// Writes bitmap files field by field, so that every test case shows exactly what
// went in. Plain C++: the samples' maker, the fuzz seed maker and the benchmarks
// use it too.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace bmpwriter {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

inline void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

struct BmpFile {
    std::string magic = "BM";
    std::optional<std::uint32_t> pixelOffset; // bfOffBits; default: where the pixels start
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    // After a 40-byte header, or inside a header of 52 bytes or more.
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> colours; // 0xRRGGBB; 3 bytes each after a 12-byte header
    Bytes gap;                          // between the colour table and the pixels
    Bytes pixels;                       // as stored

    Bytes header() const
    {
        Bytes info;
        if (headerSize == 12) {
            put32(info, 12);
            put16(info, std::uint32_t(width));
            put16(info, std::uint32_t(height));
            put16(info, planes);
            put16(info, bitCount);
            return info;
        }
        put32(info, headerSize);
        put32(info, std::uint32_t(width));
        put32(info, std::uint32_t(height));
        put16(info, planes);
        put16(info, bitCount);
        put32(info, compression);
        put32(info, sizeImage);
        put32(info, 2835);
        put32(info, 2835);
        put32(info, colorsUsed);
        put32(info, 0);
        if (headerSize > 40) {
            for (std::uint32_t mask : masks) {
                put32(info, mask);
            }
        }
        // A shorter header is cut (its size field stays), a longer one padded.
        info.resize(std::max<std::size_t>(headerSize, 4), 0);
        return info;
    }

    // The file up to its pixels, for `pixelBytes` bytes of pixels to follow:
    // lets a large file be written row by row instead of held whole.
    Bytes beforePixels(std::size_t pixelBytes) const
    {
        Bytes body = header();
        if (headerSize == 40) {
            for (std::uint32_t mask : masks) {
                put32(body, mask);
            }
        }
        for (std::uint32_t colour : colours) {
            body.push_back(std::uint8_t(colour));
            body.push_back(std::uint8_t(colour >> 8));
            body.push_back(std::uint8_t(colour >> 16));
            if (headerSize != 12) {
                body.push_back(0);
            }
        }
        body.insert(body.end(), gap.begin(), gap.end());
        const std::uint32_t start = 14 + std::uint32_t(body.size());

        Bytes out(magic.begin(), magic.end());
        out.resize(2, 0);
        put32(out, std::uint32_t(14 + body.size() + pixelBytes));
        put32(out, 0);
        put32(out, pixelOffset.value_or(start));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    Bytes bytes() const
    {
        Bytes out = beforePixels(pixels.size());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// Rows in the order given, each padded to a multiple of 4 bytes.
inline Bytes paddedRows(const std::vector<Bytes>& rows)
{
    Bytes out;
    for (const Bytes& row : rows) {
        out.insert(out.end(), row.begin(), row.end());
        out.resize(out.size() + (4 - row.size() % 4) % 4, 0);
    }
    return out;
}

// A 24-bit row from 0xRRGGBB values.
inline Bytes bgrRow(const std::vector<std::uint32_t>& colours)
{
    Bytes row;
    for (std::uint32_t c : colours) {
        row.push_back(std::uint8_t(c));
        row.push_back(std::uint8_t(c >> 8));
        row.push_back(std::uint8_t(c >> 16));
    }
    return row;
}

// A row of 16-bit or 32-bit little-endian values.
inline Bytes wordRow(const std::vector<std::uint32_t>& values, int bytesEach)
{
    Bytes row;
    for (std::uint32_t v : values) {
        for (int i = 0; i < bytesEach; ++i) {
            row.push_back(std::uint8_t(v >> (8 * i)));
        }
    }
    return row;
}

// A row of 4-bit indices, high nibble first.
inline Bytes nibbleRow(const std::vector<int>& indices)
{
    Bytes row((indices.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        row[i / 2] |= std::uint8_t(i % 2 == 0 ? indices[i] << 4 : indices[i]);
    }
    return row;
}

// A row of 1-bit indices, most significant bit first.
inline Bytes bitRow(const std::vector<int>& bits)
{
    Bytes row((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != 0) {
            row[i / 8] |= std::uint8_t(0x80 >> (i % 8));
        }
    }
    return row;
}

// A grey ramp as a colour table of `count` entries.
inline std::vector<std::uint32_t> greyTable(int count)
{
    std::vector<std::uint32_t> table;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t v = std::uint32_t(i * 255 / std::max(1, count - 1));
        table.push_back(v << 16 | v << 8 | v);
    }
    return table;
}

// Writes `bytes` as the file at `path` (the system's bytes), replacing it;
// false when it cannot.
inline bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return !out.fail();
}

} // namespace bmpwriter
