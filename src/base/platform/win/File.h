#pragma once

// Memory files: a growing byte block that an archive writes into or reads from. The
// clipboard layer hands the bytes of offered data in as a CMemFile and takes a rendering
// out of one. CSharedFile is the form the clipboard keeps (a block that can be detached
// and handed over); here both are the same byte block.

#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CMemFile
{
public:
    explicit CMemFile(UINT growBytes = 1024) : m_growBytes(growBytes ? growBytes : 1024) {}
    // Over a copy of the bytes, positioned at their start.
    explicit CMemFile(std::span<const std::uint8_t> bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    explicit CMemFile(std::vector<std::uint8_t>&& bytes) : m_bytes(std::move(bytes)) {}
    CMemFile(const CMemFile&) = delete;
    CMemFile& operator=(const CMemFile&) = delete;
    virtual ~CMemFile() = default;

    std::size_t GetLength() const { return m_bytes.size(); }
    std::size_t GetPosition() const { return m_pos; }
    void SeekToBegin() { m_pos = 0; }

    // Reads up to count bytes from the position; the number read.
    UINT Read(void* data, UINT count);
    // Writes at the position, growing the block in steps of the grow size.
    void Write(const void* data, UINT count);

    // The whole block; the archive classes store into and load from it.
    std::vector<std::uint8_t>& Buffer() { return m_bytes; }
    const std::vector<std::uint8_t>& Buffer() const { return m_bytes; }
    // Hands the block over and leaves the file empty.
    std::vector<std::uint8_t> Detach();

private:
    UINT m_growBytes = 1024;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// Allocation flags of the platform, recorded only.
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_SHARE = 0x2000;

class CSharedFile : public CMemFile
{
public:
    explicit CSharedFile(UINT allocFlags = GMEM_MOVEABLE, UINT growBytes = 4096)
        : CMemFile(growBytes), m_allocFlags(allocFlags)
    {
    }
    UINT GetAllocFlags() const { return m_allocFlags; }

private:
    UINT m_allocFlags;
};
