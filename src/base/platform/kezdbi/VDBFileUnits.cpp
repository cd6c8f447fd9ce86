#include "base/platform/engineapi/EngineError.h"
#include "base/platform/engineapi/ServerEngine.h"
#include "base/platform/kezdbi/VDBFD.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/kezdbi/VDBFileCall.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Unit access, version tag, history, pictures, keywords, references and attribute writes of
// CVDBFile. A positioned unit is fetched from the server one chunk at a time (each chunk a read
// of its own), so memory stays bounded whatever the unit's size.

using kez::engine::EngineError;
using kez::engine::IServerEngine;
using kez::engine::ObjectRecord;
using kez::engine::SessionId;
using DBERROR = CVDBConstants::DBERROR;

namespace {

constexpr int errNotOpen = -32767;
constexpr int errUnexpectedEOU = -32762;

CVersionTag ToVersionTag(const kez::engine::VersionTagRecord& tag)
{
    return CVersionTag(tag.appName, tag.appVersion, tag.dbiVersion, tag.sysName, tag.sysVersion, tag.extra);
}

CKezDbI::EnumTreeFunction FromPointer(CKezDbI::EnumTreeCallback callback)
{
    CKezDbI::EnumTreeFunction function;
    if (callback != nullptr)
        function = callback;
    return function;
}

} // namespace

bool CVDBFile::LoadUnits()
{
    m_units.clear();
    if (ObjectRecord::IsContainerType(m_object.type))
        return true;
    std::vector<kez::engine::UnitHeader> units;
    const CUUID id = m_object.uuid;
    if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetUnits(s, id, units, err); }))
        return false;
    m_units.reserve(units.size());
    for (auto& unit : units)
        m_units.push_back(SUnitInfo{unit.flag, unit.fragments, unit.size, std::move(unit.attributes), unit.tokens});
    return true;
}

void CVDBFile::ResetContent()
{
    Unposition();
    m_units.clear();
    m_keywords.clear();
    m_readTokens = true;
}

int CVDBFile::GetFragmentCount(std::uint32_t unit) const
{
    return unit < m_units.size() ? m_units[unit].fragments : -1;
}

void CVDBFile::Unposition()
{
    m_unit = -1;
    m_unitOffset = 0;
    m_unitStart = 0;
    m_raw.clear();
    m_rawBegin = 0;
    m_tokens.Reset(nullptr);
}

bool CVDBFile::Position(std::uint32_t unit)
{
    Unposition();
    const SUnitInfo& info = m_units[unit];
    if (m_readTokens && (!info.tokens || info.flag != 0)) {
        Fail(errNoTokenUnit, "the unit holds no tokens (raw data)");
        return false;
    }
    for (std::uint32_t i = 0; i < unit; ++i)
        m_unitStart += m_units[i].size;
    m_unit = static_cast<std::int32_t>(unit);
    if (m_readTokens)
        m_tokens.Reset([this](void* buffer, std::size_t size) { return Pull(buffer, size); }, info.size);
    return true;
}

int CVDBFile::Seek(std::uint32_t unit, std::int64_t offset, bool relative)
{
    Unposition();
    if (!m_open)
        return Fail(errNotOpen, "file is not open or not opened correctly (read/write)");
    if (offset != 0 || relative)
        return Fail(EngineError::errInvalidPosition, "invalid position: only the start of a unit");
    if (unit >= m_units.size())
        return Fail(EngineError::errInvalidPosition, "invalid position: the file has no such unit");
    return Position(unit) ? 0 : m_lastError.GetCode();
}

bool CVDBFile::ReadForTokens(bool tokens)
{
    m_readTokens = tokens;
    if (m_unit < 0)
        return true;
    return Position(static_cast<std::uint32_t>(m_unit));
}

std::size_t CVDBFile::Pull(void* buffer, std::size_t size)
{
    if (m_unit < 0 || size == 0)
        return 0;
    if (m_rawBegin == m_raw.size()) {
        const std::uint64_t unitSize = m_units[static_cast<std::size_t>(m_unit)].size;
        if (m_unitOffset >= unitSize)
            return 0;
        // Whole chunks, so that each fetch reads one stored chunk.
        const std::size_t want = kez::engine::kContentChunkSize - m_unitOffset % kez::engine::kContentChunkSize;
        std::vector<std::uint8_t> bytes;
        const CUUID id = m_object.uuid;
        const auto unit = static_cast<std::uint32_t>(m_unit);
        if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) {
                return e.ReadUnitBytes(s, id, unit, m_unitOffset, want, bytes, err);
            }))
            throw std::runtime_error(m_lastError.GetText());
        if (bytes.empty())
            return 0;
        m_raw = std::move(bytes);
        m_rawBegin = 0;
        m_unitOffset += m_raw.size();
    }
    const std::size_t n = std::min(size, m_raw.size() - m_rawBegin);
    std::memcpy(buffer, m_raw.data() + m_rawBegin, n);
    m_rawBegin += n;
    return n;
}

std::uint32_t CVDBFile::ReadNextTokenEx()
{
    if (m_unit < 0 || !m_readTokens)
        throw std::runtime_error("no token unit is positioned");
    try {
        return m_tokens.ReadNextToken();
    } catch (const TOK::CTokenStreamError& e) {
        Fail(errUnexpectedEOU, e.what());
        throw;
    }
}

std::uint32_t CVDBFile::GetNextToken()
{
    if (m_unit < 0 || !m_readTokens)
        throw std::runtime_error("no token unit is positioned");
    try {
        return m_tokens.PeekNextToken();
    } catch (const TOK::CTokenStreamError& e) {
        Fail(errUnexpectedEOU, e.what());
        throw;
    }
}

bool CVDBFile::IsEOU()
{
    if (m_unit < 0)
        return true;
    if (!m_readTokens)
        return GetVirtualFilePos() - m_unitStart >= m_units[static_cast<std::size_t>(m_unit)].size;
    try {
        return m_tokens.IsEnd();
    } catch (const std::exception&) {
        // A unit that cannot be read any further has ended.
        return true;
    }
}

std::uint32_t CVDBFile::Read(void* buffer, std::uint32_t count)
{
    if (m_unit < 0 || buffer == nullptr || count == 0)
        return 0;
    try {
        if (m_readTokens)
            return static_cast<std::uint32_t>(m_tokens.Read(buffer, count));
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::uint32_t copied = 0;
        while (copied < count) {
            const std::size_t got = Pull(out + copied, count - copied);
            if (got == 0)
                break;
            copied += static_cast<std::uint32_t>(got);
        }
        return copied;
    } catch (const TOK::CTokenStreamError& e) {
        Fail(errUnexpectedEOU, e.what());
    } catch (const std::exception&) {
        // Pull left the server's reason in the last error.
    }
    return 0;
}

std::uint32_t CVDBFile::GetBinarySize() const noexcept
{
    return m_unit >= 0 && m_readTokens ? m_tokens.GetBinarySize() : 0;
}

std::uint64_t CVDBFile::GetVirtualFilePos() const
{
    if (m_unit < 0)
        return 0;
    if (m_readTokens)
        return m_unitStart + m_tokens.GetPosition();
    return m_unitStart + m_unitOffset - (m_raw.size() - m_rawBegin);
}

std::uint32_t CVDBFile::GetFileStatus(FileState& state) const
{
    state = FileState{};
    state.unit = m_unit;
    state.position = GetVirtualFilePos();
    if (m_unit >= 0) {
        state.unitSize = m_units[static_cast<std::size_t>(m_unit)].size;
        state.unitPosition = state.position - m_unitStart;
    }
    return static_cast<std::uint32_t>(state.position / FileState::kBlockSize);
}

CVersionTag CVDBFile::GetVersion() const
{
    if (!m_open)
        return {};
    std::optional<kez::engine::VersionTagRecord> tag;
    const CUUID id = m_object.uuid;
    if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetVersionTag(s, id, tag, err); }) || !tag)
        return {};
    return ToVersionTag(*tag);
}

int CVDBFile::GetHistory(std::vector<CVHistoryEntry>& history) const
{
    history.clear();
    if (!m_open) {
        Fail(errNotOpen, "file is not open or not opened correctly (read/write)");
        return 0;
    }
    std::vector<kez::engine::HistoryRecord> records;
    const CUUID id = m_object.uuid;
    if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetHistory(s, id, records, err); }))
        return 0;
    history.reserve(records.size());
    for (auto& r : records)
        history.emplace_back(r.time, CVHistoryBaseTypes::SERIAL(r.serial[0], r.serial[1]), r.userId, r.changes,
                             std::move(r.extra));
    return 1;
}

bool CVDBFile::ReadPicture(int kind, CVPBM& picture) const
{
    picture.Clear();
    if (!m_open) {
        Fail(errNotOpen, "file is not open or not opened correctly (read/write)");
        return false;
    }
    std::optional<kez::engine::PictureRecord> record;
    const CUUID id = m_object.uuid;
    if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) {
            return e.GetPicture(s, id, static_cast<kez::engine::PictureRecord::EKind>(kind), record, err);
        }) ||
        !record)
        return false;
    return picture.Set(record->width, record->height, record->bitsPerPixel, std::move(record->pixels));
}

bool CVDBFile::GetIcon(CVPBM& picture) const
{
    return ReadPicture(kez::engine::PictureRecord::ePreview, picture);
}

bool CVDBFile::GetSmallIcon(CVPBM& picture) const
{
    return ReadPicture(kez::engine::PictureRecord::eIcon, picture);
}

CVKeyword* CVDBFile::GetCVKeyword(int index)
{
    if (!m_open || index < 0 || static_cast<std::size_t>(index) >= m_object.keywords.size())
        return nullptr;
    if (m_keywords.size() != m_object.keywords.size()) {
        m_keywords.clear();
        for (const std::int16_t id : m_object.keywords) {
            kez::engine::KeywordRecord keyword;
            // A keyword deleted meanwhile keeps its id without a name.
            if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) { return e.GetKeyword(s, id, keyword, err); }))
                keyword.name.clear();
            m_keywords.emplace_back(id, keyword.name);
        }
    }
    return &m_keywords[static_cast<std::size_t>(index)];
}

int CVDBFile::EnumRelated(const GUID& uuid, bool references, const CKezDbI::EnumTreeFunction& callback, void* userData,
                          std::uint32_t request) const
{
    if (!callback) {
        Fail(EngineError::errInvalidArgument, "invalid argument to function: no callback");
        return -1;
    }
    const CUUID id(uuid);
    if (!NamesObject(id))
        return -1;
    VDBFD record;
    int reported = 0;
    int engineCount = 0;
    const auto visit = [&](const ObjectRecord& object) {
        record.Fill(object, request);
        ++reported;
        return callback(object.folderPath.c_str(), &record, userData);
    };
    if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) {
            return references ? e.EnumReferences(s, id, visit, engineCount, err)
                              : e.EnumFileLinks(s, id, visit, engineCount, err);
        }))
        return -1;
    return reported;
}

int CVDBFile::EnumReferences(const GUID& uuid, CKezDbI::EnumTreeCallback callback, void* userData,
                             std::uint32_t request, int unused) const
{
    return EnumRelated(uuid, true, FromPointer(callback), userData, request);
}

int CVDBFile::EnumReferences(const GUID& uuid, const CKezDbI::EnumTreeFunction& callback, void* userData,
                             std::uint32_t request, int unused) const
{
    return EnumRelated(uuid, true, callback, userData, request);
}

int CVDBFile::EnumFileLinks(const GUID& uuid, CKezDbI::EnumTreeCallback callback, void* userData, std::uint32_t flags,
                            int unused) const
{
    return EnumRelated(uuid, false, FromPointer(callback), userData, flags);
}

int CVDBFile::EnumFileLinks(const GUID& uuid, const CKezDbI::EnumTreeFunction& callback, void* userData,
                            std::uint32_t flags, int unused) const
{
    return EnumRelated(uuid, false, callback, userData, flags);
}

bool CVDBFile::SetOwner(int owner, const GUID& uuid)
{
    const CUUID id(uuid);
    if (!NamesObject(id))
        return false;
    if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) { return e.SetOwner(s, id, owner, err); }))
        return false;
    if (m_open && id == m_object.uuid)
        m_object.owner = owner;
    return true;
}

bool CVDBFile::SetDate(const GUID& uuid, int kind, std::int64_t seconds)
{
    const CUUID id(uuid);
    if (!NamesObject(id))
        return false;
    if (!Run([&](IServerEngine& e, SessionId s, DBERROR& err) { return e.SetDate(s, id, kind, seconds, err); }))
        return false;
    if (m_open && id == m_object.uuid) {
        if (kind == CVDBConstants::eFileDateCreated)
            m_object.created = seconds;
        else if (kind == CVDBConstants::eFileDateModified)
            m_object.modified = seconds;
        else if (kind == CVDBConstants::eFileDateExpiration)
            m_object.expiration = seconds;
    }
    return true;
}

bool CVDBFile::SetDateCreated(const GUID& uuid, std::int64_t seconds)
{
    return SetDate(uuid, CVDBConstants::eFileDateCreated, seconds);
}

bool CVDBFile::SetDateModified(const GUID& uuid, std::int64_t seconds)
{
    return SetDate(uuid, CVDBConstants::eFileDateModified, seconds);
}
