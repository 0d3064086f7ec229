// SPDX-License-Identifier: MIT
#pragma once

// The decoder's own pixel memory: zeroed memory that nothing has touched yet
// (calloc maps a large block fresh from the system), so that rows the file
// does not supply cost nothing.

#include <cstddef>
#include <cstdint>

namespace bmp {

class PixelBuffer {
public:
    PixelBuffer() = default;
    // Empty when the memory cannot be had.
    explicit PixelBuffer(std::size_t bytes);
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    ~PixelBuffer();

    std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }

    // Hands the memory over: it stays valid until `release(info)` is called,
    // once.
    using Release = void (*)(void* info);
    struct Handover {
        Release release;
        void* info;
    };
    Handover handOver();

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace bmp
