#pragma once

// Reading one file's content from the archive: its units as raw chunks or as the client
// library's token stream, and its history.

#include "base/platform/kezarchive/AFileHeader.h"
#include "base/platform/kezdbi/FileToken.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CVHistoryEntry;
class CVersionTag;

class CADBFile
{
public:
    explicit CADBFile(CAFileHeader* header = nullptr);
    CADBFile(const CADBFile&) = delete;
    CADBFile& operator=(const CADBFile&) = delete;
    ~CADBFile();

    // Opens the file's data in its archive, whose file must be open (OpenFile). false for a
    // header without an archive, or one that holds no content (reference only).
    bool Open(CAFileHeader* header, bool withContent = true);
    void Close();
    bool IsOpen() const noexcept { return m_pHeader != nullptr; }

    // Positions on a unit at offset (from its start, or with relative from the current
    // position): 0; -1 on failure. Reading for tokens, a unit that holds no tokens is
    // positioned for raw reading and answers CVDBFile::errNoTokenUnit.
    int Seek(const CAFileUnitHeader* unit, std::uint64_t offset, bool relative);
    int Seek(std::size_t unitIndex, std::uint64_t offset, bool relative);

    // The version tag of the file's content; false (tag emptied) when it has none.
    bool GetVersion(CVersionTag& version) const;
    // The file's history, oldest first; false when it has none.
    bool GetHistory(std::vector<CVHistoryEntry>& history) const;

    // The raw bytes of one chunk of a unit: their number, 0 past the last chunk, -1 on a
    // failure. *data points at them until the next call. Reading moves the position past
    // the chunk.
    long ARRawRead(const CAFileUnitHeader* unit, std::size_t chunk, const std::uint8_t** data = nullptr, int flag = 0);

    // Token reading on the positioned unit (true) or plain byte reading (false); a positioned
    // unit is positioned again at its start.
    void ReadForTokens(bool tokens);
    // At the end of the positioned unit.
    bool IsEOU() const noexcept;
    // The next token of a token unit (TOK::FileToken values), tokNone at its end; throws
    // TOK::CTokenStreamError (a std::runtime_error) when the stream is damaged.
    std::uint32_t ReadNextTokenEx();
    // Non-zero (the token) when a token, not a data byte, comes next on a token unit; 0 before
    // data bytes, at the end and when the unit is not read for tokens. Throws
    // TOK::CTokenStreamError when the stream is damaged.
    std::uint32_t GetNextToken();
    // The size of the binary data that follows the last binary token.
    std::uint32_t GetBinarySize() const noexcept;
    // The position in the positioned unit.
    std::uint64_t GetVirtualFilePos() const noexcept;
    // Reads up to size bytes of the positioned unit (reading for tokens: data bytes of the
    // current token): the number read, -1 on a failure.
    long Read(void* buffer, std::size_t size);
    // The number of chunks of the unit at index; 0 past the end.
    std::uint32_t GetFragmentCount(std::size_t unitIndex) const;

    int GetLastError() const noexcept { return m_lastError; }

private:
    bool LoadChunk(std::size_t chunk);
    long ReadRaw(void* buffer, std::size_t size);
    void ResetTokens();
    bool ReadingTokens() const noexcept;

    CAFileHeader* m_pHeader = nullptr;
    const CAFileUnitHeader* m_pUnit = nullptr;
    bool m_tokens = true;
    std::uint64_t m_pos = 0;
    std::size_t m_chunk = 0;        // index of the loaded chunk
    std::uint64_t m_chunkStart = 0; // unit offset of the loaded chunk
    bool m_chunkLoaded = false;
    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_binarySize = 0;
    TOK::CTokenReader m_reader;
    int m_lastError = 0;
};
