#pragma once

#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/abstractdata/VJobArchiveGetStuffForUUIDs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CADBFile;
class CVJobMessageArchiveGotFileTokens;

// Reads one data unit of a file of the archive as a token stream and reports the tokens in
// batches (CVJobMessageArchiveGotFileTokens), the last one marked. Of the UUIDs only the first
// (the file) is used.
class CVJobArchiveGetFileTokens : public CVJobArchiveClonable<CVJobArchiveGetFileTokens>,
                                  public CVJobArchiveGetStuffForUUIDs
{
public:
    // Binary data up to this size is read into the job's own buffer.
    static constexpr std::size_t kFixedBufferSize = 2048;

    CVJobArchiveGetFileTokens(const SFilePathParts& archive, std::uint32_t jobType, HWND hWndReceiver,
                              CVJobUserData* pUserData, const std::vector<CUUID>& uuids, std::uint32_t unit,
                              std::uint32_t batchSize);
    // A copy starts without a message being filled.
    CVJobArchiveGetFileTokens(const CVJobArchiveGetFileTokens& other);
    ~CVJobArchiveGetFileTokens() override;

    void Run() override;

    // Appends the text of the data of the token just read from file (the data bytes in
    // hexadecimal, grouped by four, and their reading as a text or a number); true when a data
    // byte was read. Codes above 32768 carry no data: false, text unchanged.
    static bool FormatTokenData(CADBFile& file, std::uint16_t code, std::string& text);

    std::uint32_t m_uiUnit;
    std::uint32_t m_uiBatchSize;

private:
    void Post();

    std::unique_ptr<CVJobMessageArchiveGotFileTokens> m_pMessage; // the batch being filled
    std::vector<std::uint8_t> m_vecBuffer;
};
