/*
 * Reads and writes a byte block at one shared position, so a read straight after a write starts
 * where the write ended.
 */
#include "base/platform/win/File.h"

#include <algorithm>
#include <cstring>

UINT CMemFile::Read(void* data, UINT count)
{
    const std::size_t left = m_pos < m_bytes.size() ? m_bytes.size() - m_pos : 0;
    const std::size_t n = std::min<std::size_t>(count, left);
    if (n)
        std::memcpy(data, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* data, UINT count)
{
    if (!count)
        return;
    const std::size_t end = m_pos + count;
    if (end > m_bytes.capacity()) {
        // Steps to a multiple of the grow size above end: with 1024, an end of 1500 reserves 2048.
        // Doubling takes over for large blocks, so many small writes do not copy the block each
        // time.
        const std::size_t stepped = (end / m_growBytes + 1) * m_growBytes;
        m_bytes.reserve(std::max(stepped, m_bytes.capacity() * 2));
    }
    if (end > m_bytes.size())
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_pos, data, count);
    m_pos = end;
}

std::vector<std::uint8_t> CMemFile::Detach()
{
    std::vector<std::uint8_t> out = std::move(m_bytes);
    m_bytes.clear();
    m_pos = 0;
    return out;
}
