#pragma once

#include "base/abstractdata/ArchiveFileProp.h"
#include "base/abstractdata/VJobArchiveClonable.h"
#include "base/platform/dbcommon/UUID.h"

#include <cstdint>
#include <set>
#include <vector>

class CAFileHeader;
class CAFileNameBase;
class CRowFiles;
class CVDBArchive;

// Gathers what the property sheet of archive objects shows: for one file its header, units,
// history, keywords, references and links; for folders, projects or several objects the
// count and size per type of everything below them. Posts one CVJobMessageArchiveFileProp.
class CVJobArchiveGetFileProp : public CVJobArchiveClonable<CVJobArchiveGetFileProp>
{
public:
    static constexpr std::uint32_t kJobType = 16;

    // The UUID (column 1) and type (column 3) of one selected row.
    struct SSelected
    {
        CUUID m_Uuid;
        std::uint16_t m_usType = 0;
    };

    // The rows are read here; the job keeps their UUIDs and types only.
    CVJobArchiveGetFileProp(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData,
                            const std::vector<const CRowFiles*>& selection);
    CVJobArchiveGetFileProp(const SFilePathParts& archive, HWND hWndReceiver, CVJobUserData* pUserData,
                            std::vector<SSelected> selection);
    CVJobArchiveGetFileProp(const CVJobArchiveGetFileProp&) = default;

    void Run() override;

    // One file and neither a folder nor a project: the file's own properties.
    bool IsSingleFileMode() const;

    std::vector<SSelected> m_vecSelection;

private:
    struct SCounting;

    // False when the file's data cannot be opened: nothing is to be posted then.
    bool ReadSingleFile(CVDBArchive& archive, SArchiveFileProp& prop) const;
    void ReadFolders(CVDBArchive& archive, SArchiveFileProp& prop) const;
    static void ReadUsers(const CVDBArchive& archive, SArchiveFileProp& prop);
    static bool CountEntry(CAFileNameBase* entry, void* context);
};
