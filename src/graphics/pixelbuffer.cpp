// SPDX-License-Identifier: MIT
#include "graphics/pixelbuffer.h"

#include <cstdlib>
#include <utility>

#include <sys/mman.h>

namespace bmp {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kMapAtLeast = 2 * kHugePage;

struct Mapping {
    void* start;
    std::size_t bytes;
};

void releaseAllocated(void* data)
{
    std::free(data);
}

void releaseMapping(void* info)
{
    const Mapping* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->start, mapping->bytes);
    delete mapping;
}

} // namespace

PixelBuffer::PixelBuffer(std::size_t bytes)
{
    if (bytes < kMapAtLeast) {
        m_data = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
        m_size = m_data != nullptr ? bytes : 0;
        return;
    }
    // Map a huge page more than needed, then trim to an aligned start.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t mapped = rounded + kHugePage;
    void* start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned = (address + kHugePage - 1) / kHugePage * kHugePage;
    const std::size_t head = aligned - address;
    if (head > 0) {
        ::munmap(start, head);
    }
    if (mapped - head > rounded) {
        ::munmap(reinterpret_cast<void*>(aligned + rounded), mapped - head - rounded);
    }
    ::madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    m_data = reinterpret_cast<std::uint8_t*>(aligned);
    m_size = bytes;
    m_mappedBytes = rounded;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mappedBytes(std::exchange(other.m_mappedBytes, 0))
{
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept
{
    if (this != &other) {
        PixelBuffer old(std::move(*this));
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mappedBytes = std::exchange(other.m_mappedBytes, 0);
    }
    return *this;
}

PixelBuffer::~PixelBuffer()
{
    if (m_mappedBytes > 0) {
        ::munmap(m_data, m_mappedBytes);
    } else {
        std::free(m_data);
    }
}

PixelBuffer::Handover PixelBuffer::handOver()
{
    Handover handover{&releaseAllocated, m_data};
    if (m_mappedBytes > 0) {
        handover = {&releaseMapping, new Mapping{m_data, m_mappedBytes}};
    }
    m_data = nullptr;
    m_size = 0;
    m_mappedBytes = 0;
    return handover;
}

} // namespace bmp
