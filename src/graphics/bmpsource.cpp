// SPDX-License-Identifier: MIT
#include "graphics/bmpsource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace bmp {

void Source::read(std::uint64_t offset, void* buffer, std::size_t n)
{
    if (n > m_length || offset > m_length - n) {
        fail(Status::StreamRead);
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (offset < m_headLength) {
        const std::size_t k = std::min<std::size_t>(n, m_headLength - std::size_t(offset));
        std::memcpy(out, m_head + offset, k);
        out += k;
        offset += k;
        n -= k;
    }
    if (n > 0) {
        readPastHead(offset, out, n);
    }
}

ByteSource::ByteSource(std::span<const std::uint8_t> bytes)
{
    m_head = bytes.data();
    m_headLength = bytes.size();
    m_length = bytes.size();
}

void ByteSource::readPastHead(std::uint64_t /*offset*/, std::uint8_t* /*buffer*/, std::size_t /*n*/)
{
    // Every byte is held, and read() never asks past the length.
    fail(Status::StreamRead);
}

void ByteSource::readv(std::uint64_t offset, iovec* iov, int count)
{
    for (int i = 0; i < count; ++i) {
        read(offset, iov[i].iov_base, iov[i].iov_len);
        offset += iov[i].iov_len;
    }
}

FileSource::FileSource(int fd, std::function<void()> afterRead)
    : m_fd(fd), m_afterRead(std::move(afterRead))
{
}

void FileSource::start()
{
    if (!m_buffer) {
        m_buffer = std::make_unique_for_overwrite<std::array<std::uint8_t, 64 * 1024>>();
    }
    m_head = m_buffer->data();
    // One read: on a file, coming back short means the file ends there.
    ssize_t got = 0;
    do {
        got = ::pread(m_fd, m_buffer->data(), m_buffer->size(), 0);
        readDone();
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // A folder or a pipe cannot be read as a file at all.
        const bool notAFile = errno == EISDIR || errno == ESPIPE || errno == EINVAL ||
                              errno == ENXIO || errno == EBADF;
        fail(notAFile ? Status::CannotOpen : Status::StreamRead);
    }
    m_headLength = std::size_t(got);
    m_length = m_headLength;
    if (m_headLength == m_buffer->size()) {
        // Only a file longer than the head needs asking for its length.
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            fail(Status::CannotOpen);
        }
        m_length = std::uint64_t(info.st_size);
        m_headLength = std::size_t(std::min<std::uint64_t>(m_headLength, m_length));
    }
}

void FileSource::readPastHead(std::uint64_t offset, std::uint8_t* buffer, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got =
            ::pread(m_fd, buffer + done, std::min(n - done, kReadStep), off_t(offset + done));
        readDone();
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            fail(Status::StreamRead);
        }
        done += std::size_t(got);
    }
}

void FileSource::readv(std::uint64_t offset, iovec* iov, int count)
{
    while (count > 0) {
        // The buffers that make up the next kReadStep bytes, the last one cut.
        int step = 0;
        std::size_t bytes = 0;
        while (step < count && bytes < kReadStep) {
            bytes += iov[step++].iov_len;
        }
        const iovec last = iov[step - 1];
        if (bytes > kReadStep) {
            iov[step - 1].iov_len -= bytes - kReadStep;
        }
        const ssize_t got = ::preadv(m_fd, iov, step, off_t(offset));
        iov[step - 1] = last;
        readDone();
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            fail(Status::StreamRead);
        }
        offset += std::uint64_t(got);
        std::size_t left = std::size_t(got);
        while (count > 0 && left >= iov->iov_len) {
            left -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<std::uint8_t*>(iov->iov_base) + left;
            iov->iov_len -= left;
        }
    }
}

} // namespace bmp
