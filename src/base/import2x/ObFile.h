#pragma once

// Reader of 2.x files: archives ".obx" and object files ".vorn". A 36-byte header names the
// kind; the content is plain or cut into zlib blocks of 102,400 decoded bytes; the decoded
// stream is tokens (0xFE t1 t2) followed by values, every 0xFE of a value doubled.
//
// The files are outside input: every length read from a file is checked against what the
// reader can hold, and nothing is read past the file. Each reader owns its buffers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class obFile
{
public:
    // Kind numbers: the table's indices 0 to 10, and these.
    static constexpr std::uint8_t kKindArchive = 0;
    static constexpr std::uint8_t kKindFont = 2;
    static constexpr std::uint8_t kKindGeom = 3;
    static constexpr std::uint8_t kKindImage = 4;
    static constexpr std::uint8_t kKindMaterial = 5;
    static constexpr std::uint8_t kKindScene = 6;
    static constexpr std::uint8_t kKindBaseFont = 10;
    static constexpr std::uint8_t kKindCount = 11;
    static constexpr std::uint8_t kKindMemoryFile = 254;
    static constexpr std::uint8_t kKindUnknown = 255;

    static constexpr std::uint32_t kBlockSize = 102400;
    // Strings longer than this read as empty with the error flag.
    static constexpr std::uint32_t kMaxStringBytes = 1024 * 1024;

    // Error codes kept in the reader.
    static constexpr std::uint16_t kErrorNotForReading = 1;
    static constexpr std::uint16_t kErrorRoom = 2;
    static constexpr std::uint16_t kErrorMemory = 3;
    static constexpr std::uint16_t kErrorCannotOpen = 4;
    static constexpr std::uint16_t kErrorNoFile = 5;
    static constexpr std::uint16_t kErrorRead = 6;
    static constexpr std::uint16_t kErrorEndOfFile = 8;
    static constexpr std::uint16_t kErrorBlockHeader = 9;
    static constexpr std::uint16_t kErrorNotRecognised = 10;
    static constexpr std::uint16_t kErrorInflate = 12;
    static constexpr std::uint16_t kErrorExtract = 13;

    // kind 255 takes the kind from the header.
    explicit obFile(std::uint8_t kind = kKindUnknown, bool compressed = true);
    ~obFile();
    obFile(const obFile&) = delete;
    obFile& operator=(const obFile&) = delete;

    // 0, or -1 with the error code. Mode 0 reads; the permission matters only for a file
    // that is created.
    int Open(const std::wstring& path, int mode = 0, int permission = 0);
    // Opens name below an open folder for reading without following a symbolic link in its
    // last segment; 0, or -1 with the error code.
    int OpenAt(int directory, const std::string& name);
    // 0, or -1 when no file was open.
    int Close();

    // The next token id; 0 at the end of the content or on error.
    std::uint16_t ReadToken();
    void ReadString(std::string& out);
    // Count escaped bytes of a value; the number read or -1.
    int ReadData(void* destination, int count);
    // Decoded bytes up to count or up to and including a 0xFE; -1 on error.
    int ReadChunk(void* destination, int count);
    // One data value: 0 or -1.
    int SkipValue();
    // One data value into a new file: 0, or an error number.
    int ExtractValueToFile(const std::wstring& path);
    // As ExtractValueToFile into the descriptor that openTarget answers (called before the
    // first byte is written, so a value of length 0 creates nothing; -1 with errno set when
    // it fails). The descriptor is closed before the call returns.
    int ExtractValueToTarget(const std::function<int()>& openTarget);

    const char* GetKindName() const;
    void SetKind(std::uint8_t kind);

    std::uint8_t GetKind() const { return m_ucKind; }
    bool IsCompressed() const { return m_ucCompressed != 0; }
    bool IsLittleEndian() const;
    bool IsEndOfData() const { return m_ucEndOfData != 0; }
    bool HasError() const { return m_ucError != 0; }
    std::uint16_t GetErrorCode() const { return m_usErrorCode; }
    std::uint16_t GetLastToken() const { return m_usLastToken; }
    const std::uint8_t* GetHeader() const { return m_aucHeader; }

private:
    struct SState;

    int BeginOpen(int mode);
    int FinishOpen(int descriptor);
    bool ReadHeader();
    bool ReadBlock();
    void CloseDescriptor();
    bool IsOpenForReading() const;
    bool ReadNumber(std::uint32_t& value);
    int CopyValue(const std::function<int()>* openTarget);

    std::uint8_t m_aucHeader[36] = {};
    int m_iMode = 0;
    int m_iFile = -1;
    std::uint8_t m_ucKind = kKindUnknown;
    std::uint8_t m_ucCompressed = 0;
    std::uint8_t m_ucEndOfData = 1;
    std::uint8_t m_ucError = 0;
    std::uint16_t m_usErrorCode = 0;
    std::uint16_t m_usLastToken = 0;
    // Block buffer, compressed-block buffer and string buffer of this reader.
    std::unique_ptr<SState> m_pState;
};
