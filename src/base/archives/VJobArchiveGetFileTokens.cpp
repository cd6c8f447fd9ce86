/*
 * Reads one unit of the first file as tokens and posts them in batches. Run opens the data, seeks
 * the unit and loops: each token goes into m_pMessage, which Post sends when the batch is full and
 * which is created anew for the next token. FormatTokenData must follow directly on reading a
 * token, because it consumes that token's data bytes from the same stream.
 */
#include "base/archives/VJobArchiveGetFileTokens.h"

#include "base/abstractdata/ADNumbers.h"
#include "base/abstractdata/VJobMessageArchiveGotFileTokens.h"
#include "base/abstractdata/VThreadJobsBase.h"
#include "base/archives/ArchiveJobSteps.h"
#include "base/platform/kezarchive/ADBFile.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/utilities/TextConversion.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr std::uint32_t kMaxValueCode = 32768;
constexpr std::size_t kMaxDataBytes = 513;
constexpr std::size_t kMaxTextBytes = 511;

std::string GroupedNumber(unsigned long value)
{
    std::wstring text;
    KezAD::ADValueTraits<unsigned long>::GetText(text, value);
    return kez::utils::WideToUtf8(text);
}

} // namespace

CVJobArchiveGetFileTokens::CVJobArchiveGetFileTokens(const SFilePathParts& archive, std::uint32_t jobType,
                                                     HWND hWndReceiver, CVJobUserData* pUserData,
                                                     const std::vector<CUUID>& uuids, std::uint32_t unit,
                                                     std::uint32_t batchSize)
    : CVJobArchiveClonable<CVJobArchiveGetFileTokens>(archive, jobType, hWndReceiver, pUserData),
      CVJobArchiveGetStuffForUUIDs(uuids), m_uiUnit(unit), m_uiBatchSize(batchSize)
{
}

CVJobArchiveGetFileTokens::CVJobArchiveGetFileTokens(const CVJobArchiveGetFileTokens& other)
    : CVJobArchiveClonable<CVJobArchiveGetFileTokens>(other), CVJobArchiveGetStuffForUUIDs(other),
      m_uiUnit(other.m_uiUnit), m_uiBatchSize(other.m_uiBatchSize)
{
}

// Defined here because the header just declares the message class, and the unique_ptr needs the
// complete type to delete it.
CVJobArchiveGetFileTokens::~CVJobArchiveGetFileTokens() = default;

bool CVJobArchiveGetFileTokens::FormatTokenData(CADBFile& file, std::uint16_t code, std::string& text)
{
    if (code > kMaxValueCode)
        return false;
    text.reserve(1024);
    std::uint8_t number[8] = {};
    char kept[kMaxTextBytes + 1] = {};
    std::size_t count = 0;
    bool failed = false;
    try {
        while (count < kMaxDataBytes) {
            if (file.GetNextToken() != 0 || file.IsEOU())
                break;
            std::uint8_t byte = 0;
            if (file.Read(&byte, 1) != 1)
                break;
            if (count < sizeof number)
                number[count] = byte;
            if (count < kMaxTextBytes) {
                kept[count] = static_cast<char>(byte);
                kept[count + 1] = '\0';
            }
            char hex[8];
            // A bar goes before each group of four but the first: 01 02 03 04 05 gives "01 02 03
            // 04 | 05 ".
            std::snprintf(hex, sizeof hex, count % 4 == 0 && count > 0 ? "| %02X " : "%02X ", byte);
            text += hex;
            ++count;
        }
    } catch (const std::exception&) {
        failed = true;
    }
    if (count == 0)
        return false;
    // With the data cut short the hexadecimal part is kept, but no text or number is derived from
    // it.
    if (failed)
        return true;

    // Text is recognised by a two-byte length, low byte first, before the characters: 05 00 48 65
    // 6C 6C 6F gives length 5, which matches strlen of "Hello". A zero byte inside makes strlen
    // shorter, and the data is not shown as text.
    const std::size_t length = number[0] | (static_cast<std::size_t>(number[1]) << 8);
    if (count > 3 && length >= 1 && length <= kMaxTextBytes && std::strlen(kept + 2) == length) {
        text += "  (";
        text += kept + 2;
        text += ")";
        return true;
    }
    unsigned long value = 0;
    if (count == 2 || count == 4 || count == 8) {
        // The last byte is taken first, so the value is read little-endian: 34 12 becomes 0x12,
        // then 0x1234, which is 4660.
        for (std::size_t index = count; index-- > 0;)
            value = (value << 8) | number[index];
        text += "  (";
        text += GroupedNumber(value);
        text += ")";
    }
    return true;
}

void CVJobArchiveGetFileTokens::Post()
{
    // release() leaves m_pMessage empty, which is Run's sign to start a new batch.
    if (m_pMessage)
        PostMessage(m_pOwner->GetMessageId(), m_pMessage.release());
}

void CVJobArchiveGetFileTokens::Run()
{
    CVDBArchive* pArchive = m_vecUuids.empty() ? nullptr : KezArchiveJobs::OpenLoadedArchive(m_pOwner);
    if (pArchive == nullptr)
        return;
    CVDBArchive& archive = *pArchive;

    const auto newMessage = [this] {
        m_pMessage = std::make_unique<CVJobMessageArchiveGotFileTokens>(m_uiJobType, m_Archive, m_pUserData);
        m_pMessage->m_FileUuid = m_vecUuids.front();
        m_pMessage->m_uiUnit = m_uiUnit;
    };
    // Covers a file not held and a unit that cannot be reached, so the receiver still gets a
    // message marked last.
    const auto postEmptyLast = [&] {
        newMessage();
        m_pMessage->m_bLast = true;
        Post();
    };

    CAFileHeader* header = archive.GetFileTable()[m_vecUuids.front()];
    if (header == nullptr) {
        postEmptyLast();
        return;
    }
    CADBFile data;
    if (!data.Open(header, true) || data.Seek(m_uiUnit, 0, false) != 0) {
        postEmptyLast();
        return;
    }

    m_vecBuffer.resize(kFixedBufferSize);
    data.ReadForTokens(true);
    bool lastPosted = false;
    bool failed = false;
    while (!data.IsEOU()) {
        std::uint32_t code = 0;
        try {
            code = data.ReadNextTokenEx();
        } catch (const std::exception&) {
            failed = true;
            break;
        }
        if (code == 0)
            continue;
        if (!m_pMessage)
            newMessage();
        SArchiveToken token;
        token.m_uiCode = code;
        token.m_ui64Position = data.GetVirtualFilePos();
        if (code == TOK::tokBinary) {
            token.m_uiSize = data.GetBinarySize();
            std::vector<std::uint8_t> large;
            std::uint8_t* buffer = m_vecBuffer.data();
            // Larger data gets a buffer of its own for this token; the bytes serve the checksum
            // and are not kept, and a short read leaves the checksum uncomputed.
            if (token.m_uiSize > kFixedBufferSize) {
                large.resize(token.m_uiSize);
                buffer = large.data();
            }
            if (data.Read(buffer, token.m_uiSize) == static_cast<long>(token.m_uiSize))
                token.m_Crc.calc(buffer, token.m_uiSize);
        } else if (code <= kMaxValueCode) {
            std::string text;
            if (FormatTokenData(data, static_cast<std::uint16_t>(code), text))
                token.m_Text = std::move(text);
        }
        m_pMessage->m_vecTokens.push_back(std::move(token));
        // With a batch size of 100, 250 tokens go out as 100, 100 and, after the loop, 50 marked
        // last. A batch size of 0 posts each token alone.
        if (m_pMessage->m_vecTokens.size() >= m_uiBatchSize) {
            m_pMessage->m_bLast = data.IsEOU();
            lastPosted = m_pMessage->m_bLast;
            Post();
            if (lastPosted)
                break;
        }
    }

    if (m_pOwner->ShouldStopJob()) {
        m_pMessage.reset();
        return;
    }
    // An empty unit, or one with nothing but skipped zero codes after its last full batch, still
    // gets an empty last message; after a failed read none is added.
    if (!lastPosted && !failed && !m_pMessage)
        newMessage();
    if (m_pMessage) {
        m_pMessage->m_bLast = true;
        Post();
    }
}
