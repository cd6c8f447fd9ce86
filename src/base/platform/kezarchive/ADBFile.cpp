#include "base/platform/kezarchive/ADBFile.h"

#include "base/platform/dbcommon/VHistoryEntry.h"
#include "base/platform/kezarchive/VDBArchive.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VersionTag.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace {
// Unit data held in memory (not yet written) is read in chunks of this size, as the file
// layer stores it.
constexpr std::size_t kMemoryChunk = 64 * 1024;
} // namespace

CADBFile::CADBFile(CAFileHeader* header) : m_pHeader(nullptr)
{
    if (header != nullptr)
        Open(header, true);
}

CADBFile::~CADBFile() = default;

bool CADBFile::Open(CAFileHeader* header, bool withContent)
{
    Close();
    if (header == nullptr || header->GetArchive() == nullptr) {
        m_lastError = CVDBArchive::eErrInvalid;
        return false;
    }
    if (withContent && header->IsReferenceOnly()) {
        m_lastError = CVDBArchive::eErrNoEntry;
        return false;
    }
    const CVDBArchive* archive = header->GetArchive();
    if (withContent && !archive->m_created && !archive->IsOpen()) {
        m_lastError = kez::kza::kNotOpen;
        return false;
    }
    m_pHeader = header;
    return true;
}

void CADBFile::Close()
{
    m_pHeader = nullptr;
    m_pUnit = nullptr;
    m_pos = 0;
    m_chunk = 0;
    m_chunkStart = 0;
    m_chunkLoaded = false;
    m_buffer.clear();
    m_binarySize = 0;
}

int CADBFile::Seek(std::size_t unitIndex, std::uint64_t offset, bool relative)
{
    if (m_pHeader == nullptr)
        return -1;
    return Seek(m_pHeader->GetUnitHeader(unitIndex), offset, relative);
}

int CADBFile::Seek(const CAFileUnitHeader* unit, std::uint64_t offset, bool relative)
{
    if (m_pHeader == nullptr || unit == nullptr || unit->GetFileHeader() != m_pHeader) {
        m_lastError = CVDBArchive::eErrInvalid;
        return -1;
    }
    const std::uint64_t target = relative && unit == m_pUnit ? m_pos + offset : offset;
    if (target > unit->GetSize()) {
        m_lastError = CVDBArchive::eErrInvalid;
        return -1;
    }
    // The data may have changed since the last read (a unit written anew in memory).
    m_chunkLoaded = false;
    m_buffer.clear();
    m_pUnit = unit;
    m_pos = target;
    m_binarySize = 0;
    ResetTokens();
    if (m_tokens && !unit->IsTokenUnit())
        return CVDBFile::errNoTokenUnit;
    return 0;
}

void CADBFile::ResetTokens()
{
    const std::uint64_t left = m_pUnit != nullptr ? m_pUnit->GetSize() - m_pos : 0;
    m_reader.Reset(
        [this](void* buffer, std::size_t size) -> std::size_t {
            const long n = ReadRaw(buffer, size);
            if (n < 0)
                throw TOK::CTokenStreamError("the unit's data cannot be read");
            return static_cast<std::size_t>(n);
        },
        left);
}

void CADBFile::ReadForTokens(bool tokens)
{
    m_tokens = tokens;
    if (m_pUnit != nullptr) {
        m_pos = 0;
        ResetTokens();
    }
}

bool CADBFile::ReadingTokens() const noexcept
{
    return m_tokens && m_pUnit != nullptr && m_pUnit->IsTokenUnit();
}

std::uint32_t CADBFile::ReadNextTokenEx()
{
    if (!ReadingTokens())
        throw std::runtime_error("no token unit is positioned");
    return m_reader.ReadNextToken();
}

std::uint32_t CADBFile::GetNextToken()
{
    return ReadingTokens() ? m_reader.PeekNextToken() : 0;
}

std::uint32_t CADBFile::GetBinarySize() const noexcept
{
    return ReadingTokens() ? m_reader.GetBinarySize() : 0;
}

std::uint64_t CADBFile::GetVirtualFilePos() const noexcept
{
    const std::uint64_t start = m_pUnit != nullptr ? m_pUnit->GetDataStart() : 0;
    return start + (ReadingTokens() ? m_reader.GetPosition() : m_pos);
}

bool CADBFile::GetHistory(std::vector<CVHistoryEntry>& history) const
{
    history.clear();
    if (m_pHeader == nullptr)
        return false;
    for (const auto& entry : m_pHeader->GetRecord().history)
        history.emplace_back(entry.time, CVHistoryBaseTypes::SERIAL(entry.serial[0], entry.serial[1]), entry.user,
                             entry.changes, entry.extra);
    return !history.empty();
}

bool CADBFile::GetVersion(CVersionTag& version) const
{
    version = CVersionTag();
    if (m_pHeader == nullptr || !m_pHeader->GetRecord().version.present)
        return false;
    const kez::kza::VersionTagRecord& stored = m_pHeader->GetRecord().version;
    const auto text = [](const std::string& value) -> std::optional<std::string> {
        if (value.empty())
            return std::nullopt;
        return value;
    };
    version = CVersionTag(text(stored.appName), DBVERSION(stored.appVersion), DBVERSION(stored.dbiVersion),
                          text(stored.sysName), DBVERSION(stored.sysVersion), text(stored.extra));
    return true;
}

std::uint32_t CADBFile::GetFragmentCount(std::size_t unitIndex) const
{
    if (m_pHeader == nullptr)
        return 0;
    const CAFileUnitHeader* unit = m_pHeader->GetUnitHeader(unitIndex);
    if (unit == nullptr)
        return 0;
    if (unit->GetChunkCount() != 0)
        return static_cast<std::uint32_t>(unit->GetChunkCount());
    return static_cast<std::uint32_t>((unit->GetSize() + kMemoryChunk - 1) / kMemoryChunk);
}

bool CADBFile::LoadChunk(std::size_t chunk)
{
    if (m_chunkLoaded && m_chunk == chunk)
        return true;
    m_chunkLoaded = false;
    const CVDBArchive* archive = m_pHeader->GetArchive();
    const kez::kza::UnitRecord& record = m_pUnit->GetRecord();
    if (const auto* data = archive->GetPendingUnitData(m_pHeader->GetUuid(), m_pUnit->GetIndex())) {
        const std::uint64_t start = static_cast<std::uint64_t>(chunk) * kMemoryChunk;
        if (start >= data->size())
            return false;
        const std::size_t size = std::min<std::size_t>(kMemoryChunk, data->size() - start);
        m_buffer.assign(data->begin() + static_cast<std::ptrdiff_t>(start),
                        data->begin() + static_cast<std::ptrdiff_t>(start + size));
        m_chunkStart = start;
    } else {
        if (chunk >= record.chunks.size() || archive->GetFile() == nullptr || !archive->GetFile()->IsOpen())
            return false;
        if (!archive->GetFile()->ReadChunk(record.chunks[chunk], m_buffer)) {
            m_lastError = archive->GetFile()->GetLastError();
            return false;
        }
        // The chunk must be as long as the unit table says, or positions would drift.
        if (m_buffer.size() != record.chunks[chunk].rawSize) {
            m_lastError = kez::kza::kDamaged;
            return false;
        }
        std::uint64_t start = 0;
        for (std::size_t before = 0; before < chunk; ++before)
            start += record.chunks[before].rawSize;
        m_chunkStart = start;
    }
    m_chunk = chunk;
    m_chunkLoaded = true;
    return true;
}

long CADBFile::ARRawRead(const CAFileUnitHeader* unit, std::size_t chunk, const std::uint8_t** data, int)
{
    if (data != nullptr)
        *data = nullptr;
    if (m_pHeader == nullptr || unit == nullptr || unit->GetFileHeader() != m_pHeader) {
        m_lastError = CVDBArchive::eErrInvalid;
        return -1;
    }
    if (unit != m_pUnit) {
        m_pUnit = unit;
        m_chunkLoaded = false;
    }
    if (chunk >= GetFragmentCount(unit->GetIndex()))
        return 0;
    if (!LoadChunk(chunk))
        return -1;
    m_pos = m_chunkStart + m_buffer.size();
    if (data != nullptr)
        *data = m_buffer.data();
    return static_cast<long>(m_buffer.size());
}

bool CADBFile::IsEOU() const noexcept
{
    if (m_pUnit == nullptr)
        return true;
    if (!ReadingTokens())
        return m_pos >= m_pUnit->GetSize();
    try {
        return const_cast<TOK::CTokenReader&>(m_reader).IsEnd();
    } catch (const std::exception&) {
        return true;
    }
}

long CADBFile::Read(void* buffer, std::size_t size)
{
    if (!ReadingTokens())
        return ReadRaw(buffer, size);
    if (buffer == nullptr)
        return -1;
    try {
        return static_cast<long>(m_reader.Read(buffer, size));
    } catch (const std::exception&) {
        m_lastError = kez::kza::kDamaged;
        return -1;
    }
}

long CADBFile::ReadRaw(void* buffer, std::size_t size)
{
    if (m_pUnit == nullptr || buffer == nullptr) {
        m_lastError = CVDBArchive::eErrInvalid;
        return -1;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size && m_pos < m_pUnit->GetSize()) {
        // Find the chunk that holds the position: the loaded one, or the next one after it.
        if (!m_chunkLoaded || m_pos < m_chunkStart || m_pos >= m_chunkStart + m_buffer.size()) {
            std::size_t chunk = 0;
            const auto& chunks = m_pUnit->GetRecord().chunks;
            if (!chunks.empty()) {
                std::uint64_t start = 0;
                while (chunk < chunks.size() && start + chunks[chunk].rawSize <= m_pos)
                    start += chunks[chunk++].rawSize;
            } else
                chunk = static_cast<std::size_t>(m_pos / kMemoryChunk);
            if (!LoadChunk(chunk) || m_buffer.empty())
                return done != 0 ? static_cast<long>(done) : -1;
        }
        const std::size_t at = static_cast<std::size_t>(m_pos - m_chunkStart);
        const std::size_t n = std::min(size - done, m_buffer.size() - at);
        std::memcpy(out + done, m_buffer.data() + at, n);
        done += n;
        m_pos += n;
    }
    return static_cast<long>(done);
}
