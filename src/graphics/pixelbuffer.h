// SPDX-License-Identifier: MIT
#pragma once

// The decoder's own pixel memory: zeroed memory that nothing has touched yet,
// so that rows the file does not supply cost nothing. A large buffer is a
// mapping of its own, aligned to 2 MiB and offered to transparent huge pages:
// on a large image the first touches of fresh pages cost more than the
// decoding, and one huge page is one fault instead of 512.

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
    // once. Throws std::bad_alloc, keeping the memory, when it cannot.
    using Release = void (*)(void* info);
    struct Handover {
        Release release;
        void* info;
    };
    Handover handOver();

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mappedBytes = 0; // 0: from calloc
};

} // namespace bmp
