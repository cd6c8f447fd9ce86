/*
 * Keeps one record per archive path in two maps under one mutex: path to id, and id to record. A
 * lookup by path goes through both, and StoreLocked is the one place that adds to them, which
 * keeps them in step. FindOrRegister can add a bare record and queue a job that reads the archive;
 * UpdateFromProperties replaces the record with what was read, works out the change flags and
 * passes them to the per-server data. Both leave the mutex before they call other components.
 */
#include "base/archives/KezArchives.h"

#include "base/archives/VArchivesInterface.h"
#include "base/archives/VJobArchiveGetFileTypeMap.h"
#include "base/archives/VJobArchiveGetStats.h"
#include "base/serverdata/VQZServersData.h"

#include <string>

namespace {

using Table = std::map<std::uint16_t, std::string>;

bool TableChanged(const Table& stored, const Table& fresh)
{
    // Stored {1: "a"} against fresh {1: "b"} counts as changed; against an empty fresh table it
    // does not, so a read that brought no entries is not reported as a change.
    return !fresh.empty() && fresh != stored;
}

} // namespace

CKezArchives::CKezArchives() = default;

CKezArchives::~CKezArchives() = default;

void CKezArchives::OnBeforeDestroy()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_mapArchives.clear();
    m_mapIds.clear();
}

CKezArchives::PathKey CKezArchives::KeyOf(const SFilePathParts& archive)
{
    return PathKey(archive.m_Folder, archive.m_Name, archive.m_Extension);
}

bool CKezArchives::IsValidPath(const SFilePathParts& archive)
{
    std::wstring fullPath;
    return SFilePathParts::BuildFullPath(fullPath, archive.m_Folder, archive.m_Name, archive.m_Extension, true);
}

std::uint8_t CKezArchives::ChangeFlags(const SArchiveProperties& stored, const SArchiveProperties& fresh)
{
    // The flags add up: users and file types that both differ give 0x4 | 0x1 = 0x5.
    std::uint8_t flags = 0;
    if (TableChanged(stored.m_mapUsers, fresh.m_mapUsers))
        flags |= kChangedUsers;
    if (TableChanged(stored.m_mapKeywords, fresh.m_mapKeywords))
        flags |= kChangedKeywords;
    if (TableChanged(stored.m_mapFileTypes, fresh.m_mapFileTypes))
        flags |= kChangedTypes;
    return flags;
}

// The caller holds m_mutex and uses the pointer only while it does: it points into the map, where
// StoreLocked may overwrite the record.
const SOpenArchiveEntry* CKezArchives::FindLocked(const SFilePathParts& archive) const
{
    const auto id = m_mapIds.find(KeyOf(archive));
    if (id == m_mapIds.end())
        return nullptr;
    const auto found = m_mapArchives.find(id->second);
    return found != m_mapArchives.end() ? &found->second : nullptr;
}

// The caller holds m_mutex. The result is a copy of the record as stored, with its final id.
std::optional<SOpenArchiveEntry> CKezArchives::StoreLocked(const SOpenArchiveEntry& record)
{
    if (!IsValidPath(record.m_Archive))
        return std::nullopt;
    const PathKey key = KeyOf(record.m_Archive);
    if (const auto known = m_mapIds.find(key); known != m_mapIds.end()) {
        SOpenArchiveEntry& stored = m_mapArchives[known->second];
        stored = record;
        // The handle in the passed record is ignored. The path keeps the id it was first given, so
        // holders of that id still reach the archive.
        stored.m_usHandle = known->second;
        return stored;
    }
    std::uint16_t id = kFirstArchiveId;
    if (!m_mapArchives.empty()) {
        // The map is ordered by id, so its last key is the largest. The first archive gets 257,
        // the next 258; after 65535 the check below stops the 16-bit id from wrapping round to 0.
        const std::uint16_t largest = m_mapArchives.rbegin()->first;
        if (largest >= kLastArchiveId)
            return std::nullopt; // every id has been given out
        id = static_cast<std::uint16_t>(largest + 1);
    }
    m_mapIds.emplace(key, id);
    SOpenArchiveEntry& stored = m_mapArchives[id];
    stored = record;
    stored.m_usHandle = id;
    return stored;
}

std::optional<SOpenArchiveEntry> CKezArchives::FindArchive(std::uint16_t id) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_mapArchives.find(id);
    if (found == m_mapArchives.end())
        return std::nullopt;
    return found->second;
}

std::optional<SOpenArchiveEntry> CKezArchives::Store(const SOpenArchiveEntry& record)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return StoreLocked(record);
}

std::optional<SOpenArchiveEntry> CKezArchives::FindOrRegister(const SFilePathParts& archive, int mode, HWND hWnd)
{
    if (mode < eFindOnly || mode > eRegisterAndReadTypes)
        return std::nullopt;
    std::optional<SOpenArchiveEntry> stored;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (const SOpenArchiveEntry* pFound = FindLocked(archive)) {
            // In mode 3 a record without users does not count as found: it goes on to be stored
            // again as a bare record under the same id, and a file-type map job is queued.
            if (mode != eRegisterAndReadTypes || !pFound->m_Properties.m_mapUsers.empty())
                return *pFound;
        }
        if (mode == eFindOnly)
            return std::nullopt;
        SOpenArchiveEntry bare;
        bare.m_Archive = archive;
        stored = StoreLocked(bare);
    }
    if (!stored || mode == eRegister)
        return stored;

    // The job reads the archive and, on its job thread, brings the record up to date.
    CVArchivesInterface* pInterface = CVArchivesInterface::GetInstance();
    // The mutex is free by now, so AddJob takes its own lock without this one held. AddJob queues
    // a copy, which is why the job can be a local object.
    if (mode == eRegisterAndReadStats) {
        const CVJobArchiveGetStats job(stored->m_Archive, kJobTypeStats, hWnd, false, nullptr, false);
        pInterface->AddJob(&job);
    } else {
        const CVJobArchiveGetFileTypeMap job(stored->m_Archive, kJobTypeFileTypeMap, hWnd, nullptr, false);
        pInterface->AddJob(&job);
    }
    return stored;
}

bool CKezArchives::UpdateFromProperties(const SFilePathParts& archive, const SArchiveProperties& properties,
                                        std::uint8_t* pChangeFlags)
{
    std::uint8_t flags = kNotRegistered;
    std::optional<SOpenArchiveEntry> stored;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The comparison must come before StoreLocked, which overwrites the very record pFound
        // points to. For an unknown path the flags stay 0xFF.
        if (const SOpenArchiveEntry* pFound = FindLocked(archive))
            flags = ChangeFlags(pFound->m_Properties, properties);
        SOpenArchiveEntry fresh;
        fresh.m_Properties = properties;
        fresh.m_Archive = archive;
        stored = StoreLocked(fresh);
    }
    if (!stored)
        return false;
    if (pChangeFlags != nullptr)
        *pChangeFlags = flags;
    // Outside the registry's lock: the per-server data reads the tables back through it.
    if (CVQZServersData* pServersData = KezServerData::GetServersData())
        pServersData->AddServer(stored->m_usHandle, stored->m_Properties, flags);
    return true;
}
