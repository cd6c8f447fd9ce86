#pragma once

// The binary archive stream of the clipboard and drag data: little-endian, unaligned
// integers and the platform's length-prefixed texts, over a byte buffer that the
// clipboard layer hands in (loading) or takes out (storing).

#include "base/platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CArchiveException : public std::exception
{
public:
    enum
    {
        none = 0,
        genericException = 1,
        readOnly = 2, // storing into an archive that loads
        endOfFile = 3,
        writeOnly = 4, // loading from an archive that stores
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
        bufferFull = 8
    };

    explicit CArchiveException(int cause) : m_cause(cause) {}
    const char* what() const noexcept override;

    int m_cause;
};

class CArchive
{
public:
    enum Mode : UINT
    {
        store = 0,
        load = 1
    };

    // A text longer than this (in characters) is refused on reading: archives come
    // from other processes through the clipboard.
    static constexpr std::uint64_t kMaxStringLength = 16u * 1024u * 1024u;

    // Storing appends to buffer; loading reads buffer from its start. The buffer must
    // outlive the archive.
    CArchive(std::vector<std::uint8_t>& buffer, Mode mode);
    // Loading only, over bytes the caller keeps alive.
    explicit CArchive(std::span<const std::uint8_t> bytes);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // Bytes written so far (storing) or read so far (loading).
    std::size_t GetPosition() const;
    // Bytes not yet read; 0 when storing.
    std::size_t BytesLeft() const;
    // True when loading and every byte has been read.
    bool IsBufferEmpty() const;

    // Where a storing archive's bytes end up when the buffer only passes them on.
    class CSink
    {
    public:
        virtual ~CSink() = default;
        // Room for this many more bytes.
        virtual void Reserve(std::size_t bytes) = 0;
        virtual void Append(std::span<const std::uint8_t> bytes) = 0;
    };

    // Storing with a sink: hands the bytes stored since the last flush to the sink and
    // takes them out of the buffer, so a long stream never sits in the buffer whole.
    // Nothing otherwise.
    void Flush();
    void Close() { Flush(); }
    // Storing: where Flush puts the bytes (null: none); the sink must outlive the
    // archive. GetPosition counts the flushed bytes, and Reserve goes to the sink.
    void SetSink(CSink* sink);

    // True the first time only: a reader reports the first malformed entry of a stream,
    // so a stream made of bad entries gives one report, not one per entry.
    bool FirstReport() { return !std::exchange(m_reported, true); }

    // Raw bytes. Read returns the number of bytes read, fewer at the end, and throws
    // only when the archive stores.
    UINT Read(void* data, UINT count);
    void Write(const void* data, UINT count);
    // Storing: room for this many more bytes, so that a large write grows the buffer once.
    void Reserve(std::size_t bytes);

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(SHORT value);
    CArchive& operator<<(DWORD value); // also UINT
    CArchive& operator<<(LONG value);  // also int
    CArchive& operator<<(long value);  // 64 bits on this platform; write 32 bits as LONG
    CArchive& operator<<(unsigned long value);
    CArchive& operator<<(long long value);
    CArchive& operator<<(unsigned long long value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    CArchive& operator<<(bool value); // one byte, 1 or 0
    CArchive& operator<<(char value);

    // Wide texts in the Unicode form: FF FE FF, the length in UTF-16 code units,
    // UTF-16LE without terminator.
    CArchive& operator<<(const std::wstring& text);
    CArchive& operator<<(const wchar_t* text);
    // Narrow texts: the length in bytes, then the bytes as given (ANSI code page).
    CArchive& operator<<(const std::string& text);

    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(SHORT& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(LONG& value);
    CArchive& operator>>(long& value);
    CArchive& operator>>(unsigned long& value);
    CArchive& operator>>(long long& value);
    CArchive& operator>>(unsigned long long& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    CArchive& operator>>(bool& value); // any non-zero byte reads as true
    CArchive& operator>>(char& value);

    // Either text form: a narrow text is widened from the ANSI code page (CP1252);
    // surrogate pairs are recombined, unpaired surrogates kept as they are.
    CArchive& operator>>(std::wstring& text);
    // Either text form: a wide text is narrowed to CP1252, '?' for what it cannot hold.
    CArchive& operator>>(std::string& text);

private:
    void CheckStoring() const;
    void CheckLoading() const;
    void Put(const void* data, std::size_t count);
    void Take(void* data, std::size_t count);
    template <typename T> void PutLE(T value);
    template <typename T> T TakeLE();

    Mode m_mode;
    std::vector<std::uint8_t>* m_out = nullptr;
    std::size_t m_startSize = 0;
    CSink* m_sink = nullptr;
    std::size_t m_flushed = 0;
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
    bool m_reported = false;
};

// The length prefix of a text; unicode writes the FF FE FF marker first.
void AfxWriteStringLength(CArchive& archive, std::uint64_t length, bool unicode);
// Reads a length prefix; charSize becomes 2 for a wide text and 1 for a narrow one.
// Throws for a length above the cap or beyond the bytes left.
std::uint64_t AfxReadStringLength(CArchive& archive, int& charSize);
