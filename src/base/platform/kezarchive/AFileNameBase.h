#pragma once

// An entry of the archive: a name under which a folder (or the archive's top) lists a file, a
// folder or a project. Entries are what enumerations and callbacks hand out.

#include "base/platform/dbcommon/UUID.h"
#include "base/platform/kezarchive/AHeaderBase.h"

#include <cstdint>
#include <string>

class CAFileHeader;
class CAPathName;

class CAFileNameBase : public CAHeaderBase
{
public:
    CAFileNameBase() = default;
    CAFileNameBase(const CAFileNameBase&) = default;
    CAFileNameBase& operator=(const CAFileNameBase&) = default;
    ~CAFileNameBase() override;

    // The entry's own name (UTF-8).
    virtual const std::string& Name() const noexcept = 0;
    // The UUID of the object the entry names.
    virtual CUUID GetUuid() const noexcept = 0;
    // 1 folder, 2 project, else the object type of a file.
    virtual std::uint16_t GetType() const noexcept = 0;
    // The UUID of the folder that lists the entry; null at the archive's top.
    virtual CUUID GetFolder() const noexcept = 0;
    // The file header of a file entry; null for folders and projects.
    virtual CAFileHeader* GetHeader() const noexcept { return nullptr; }

    bool IsFolder() const noexcept { return GetType() == 1 || GetType() == 2; }
    // The folder or project entry that lists this one; null at the top or when the archive
    // does not hold it.
    CAPathName* GetParent() const;
    // The archive path of the entry: "/" and the names from the top down, joined by "/".
    std::string GetPathName() const;

    // The UUID once the running operation confirmed the object (found in the archive with its
    // content on reading, written or found on the server on writing); null until then.
    CUUID GetValidatedUuid() const noexcept { return m_validated; }
    void SetValidatedUuid(const CUUID& uuid) noexcept { m_validated = uuid; }

private:
    CUUID m_validated;
};
