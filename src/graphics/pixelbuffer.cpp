// SPDX-License-Identifier: MIT
#include "graphics/pixelbuffer.h"

#include <cstdlib>
#include <utility>

namespace bmp {
namespace {

void releaseAllocated(void* data)
{
    std::free(data);
}

} // namespace

PixelBuffer::PixelBuffer(std::size_t bytes)
    : m_data(static_cast<std::uint8_t*>(std::calloc(bytes, 1)))
{
    m_size = m_data != nullptr ? bytes : 0;
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

PixelBuffer::~PixelBuffer()
{
    std::free(m_data);
}

PixelBuffer::Handover PixelBuffer::handOver()
{
    const Handover handover{&releaseAllocated, m_data};
    m_data = nullptr;
    m_size = 0;
    return handover;
}

} // namespace bmp
