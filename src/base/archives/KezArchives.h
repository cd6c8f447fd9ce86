#pragma once

// The registry of archives known as data sources: each archive path that has been read gets
// an archive id of 257 or above and a record of its properties, under which the per-server
// data serves the archive's users, keywords and file types as a server's. Records are added
// and replaced, never removed; ids are never reused. Every operation takes the one lock of the
// registry; records leave it as copies.

#include "base/abstractdata/ArchiveProperties.h"
#include "base/abstractdata/FilePathParts.h"
#include "base/abstractdata/OpenArchiveEntry.h"
#include "base/platform/win/WinTypes.h"
#include "base/utilities/Singleton.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

class CKezArchives : public kez::utils::TSingleton<CKezArchives, 5, CKezArchives>
{
    friend class kez::utils::TSingleton<CKezArchives, 5, CKezArchives>;

public:
    // Modes of FindOrRegister.
    enum EFindMode : int
    {
        eFindOnly = 0,
        eRegister = 1,
        eRegisterAndReadStats = 2, // a registered archive counts as it is
        eRegisterAndReadTypes = 3, // a registered archive counts only once it has users
    };

    static constexpr std::uint16_t kFirstArchiveId = 257;
    static constexpr std::uint16_t kLastArchiveId = 0xFFFF;

    // What differs between a fresh record and the stored one.
    static constexpr std::uint8_t kChangedTypes = 0x1;
    static constexpr std::uint8_t kChangedKeywords = 0x2;
    static constexpr std::uint8_t kChangedUsers = 0x4;
    static constexpr std::uint8_t kNotRegistered = 0xFF;

    // Request codes of the jobs FindOrRegister queues.
    static constexpr std::uint32_t kJobTypeStats = 4;
    static constexpr std::uint32_t kJobTypeFileTypeMap = 5;

    std::optional<SOpenArchiveEntry> FindArchive(std::uint16_t id) const;
    // Mode 0 finds only; mode 1 registers an unknown path with empty properties; modes 2 and
    // 3 register it too and queue a statistics job (2) or a file-type map job (3) for the
    // window, through the access door (a refused job leaves the record bare until its next
    // read). None for an unknown mode and for a path that Store refuses.
    std::optional<SOpenArchiveEntry> FindOrRegister(const SFilePathParts& archive, int mode, HWND hWnd);
    // Replaces the record of an equal path, keeping its id, or adds the record under the next
    // id. None for an invalid path, and once id 65535 has been given out.
    std::optional<SOpenArchiveEntry> Store(const SOpenArchiveEntry& record);
    // A properties read of the archive on its job thread: stores a fresh record and hands its
    // id, the record and the change flags to the application's per-server data. False when the
    // record was refused; the flags go to pChangeFlags when given.
    bool UpdateFromProperties(const SFilePathParts& archive, const SArchiveProperties& properties,
                              std::uint8_t* pChangeFlags = nullptr);

    // Whether the registry takes the path: a valid folder and name; the extension may be empty.
    static bool IsValidPath(const SFilePathParts& archive);
    // Change flags of a fresh record against a stored one: a fresh table that is empty never
    // sets its flag.
    static std::uint8_t ChangeFlags(const SArchiveProperties& stored, const SArchiveProperties& fresh);

protected:
    void OnBeforeDestroy() override;

private:
    CKezArchives();
    ~CKezArchives() override;

    const SOpenArchiveEntry* FindLocked(const SFilePathParts& archive) const;
    std::optional<SOpenArchiveEntry> StoreLocked(const SOpenArchiveEntry& record);

    // Folder, name and extension: equal paths are equal code unit by code unit.
    using PathKey = std::tuple<std::wstring, std::wstring, std::wstring>;
    static PathKey KeyOf(const SFilePathParts& archive);

    mutable std::mutex m_mutex;
    std::map<std::uint16_t, SOpenArchiveEntry> m_mapArchives;
    std::map<PathKey, std::uint16_t> m_mapIds; // each path's id; paths are unique in the registry
};
