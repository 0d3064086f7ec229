// SPDX-License-Identifier: MIT
#pragma once

// Where the decoder's bytes come from: a bitmap file's bytes already in memory
// (a byte span), or an open file read with positioned reads. Either way the
// first bytes are held in memory (for a span, all of them), so that the
// headers of a small file cost at most one read; everything past them is read
// on demand. The length is taken once, at the start, and nothing past it is
// read. Every read that does not get all the bytes it asks for ends the
// decoding with Status::StreamRead.

#include "graphics/bmpstatus.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include <sys/uio.h>

namespace bmp {

inline std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

inline std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

class Source {
public:
    virtual ~Source() = default;

    // Learns the length and holds the first bytes; called once before any read.
    // Fails with CannotOpen when the source cannot be read as a file at all.
    virtual void start() = 0;

    std::uint64_t length() const { return m_length; }
    // How many bytes from offset 0 on are held in memory.
    std::size_t headLength() const { return m_headLength; }

    // Exactly `n` bytes at `offset`.
    void read(std::uint64_t offset, void* buffer, std::size_t n);

    // `n` bytes at `offset`, pointing into the held bytes when they lie there,
    // otherwise read into `scratch`.
    const std::uint8_t* view(std::uint64_t offset, std::size_t n, std::uint8_t* scratch)
    {
        if (offset + n <= m_headLength) {
            return m_head + offset;
        }
        read(offset, scratch, n);
        return scratch;
    }

    // Fills every buffer of `iov` from `offset` on, all past the held bytes.
    virtual void readv(std::uint64_t offset, iovec* iov, int count) = 0;

protected:
    // Exactly `n` bytes at `offset`, which lies past the held bytes.
    virtual void readPastHead(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) = 0;

    const std::uint8_t* m_head = nullptr;
    std::size_t m_headLength = 0;
    std::uint64_t m_length = 0;
};

// A file's bytes in memory, for the fuzz target, which has no file: the program
// and bmp2png read the open file. Nothing is copied: the bytes must stay valid
// and unchanged while the decoder reads them.
class ByteSource final : public Source {
public:
    explicit ByteSource(std::span<const std::uint8_t> bytes);

    void start() override {}
    void readv(std::uint64_t offset, iovec* iov, int count) override;

protected:
    void readPastHead(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) override;
};

// An open file, read with positioned reads from offset 0 on (the file's own
// offset is left alone). The descriptor stays the caller's.
class FileSource final : public Source {
public:
    // `afterRead`, when set, runs after every read from the file, so that a
    // waiter can tell a long read that goes on from one that has stalled. No
    // read asks for more than kReadStep bytes.
    explicit FileSource(int fd, std::function<void()> afterRead = {});

    static constexpr std::size_t kReadStep = std::size_t(1) << 20;

    void start() override;
    void readv(std::uint64_t offset, iovec* iov, int count) override;

protected:
    void readPastHead(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) override;

private:
    void readDone() const
    {
        if (m_afterRead) {
            m_afterRead();
        }
    }

    int m_fd;
    std::function<void()> m_afterRead;
    // On the heap: a thread made for one read would fault in fresh stack pages
    // for it, where the allocator hands out memory already touched.
    std::unique_ptr<std::array<std::uint8_t, 64 * 1024>> m_buffer;
};

} // namespace bmp
