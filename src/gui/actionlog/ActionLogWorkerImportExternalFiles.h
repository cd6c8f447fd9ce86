#pragma once

// The worker that imports image files from the local disk into one folder of one server, one
// entry per file, through the image importer on the run's worker session. The import dialog
// finds the importable files among the dropped items and chooses the options, which every
// entry then carries (columns 4712 to 4715).

#include "base/platform/dbcommon/UUID.h"
#include "gui/actionlog/ActionLogWorkerBaseExternalFilesWithModelessPreparation.h"

#include <cstdint>

class CActionLogWorkerImportExternalFiles : public CActionLogWorkerBaseExternalFilesWithModelessPreparation
{
public:
    explicit CActionLogWorkerImportExternalFiles(std::uint16_t serverId);
    CActionLogWorkerImportExternalFiles(const CActionLogWorkerImportExternalFiles& other);
    ~CActionLogWorkerImportExternalFiles() override;

    // The options the dialog shows and, on Import, sets.
    unsigned long GetCompression() const { return m_ulCompression; }
    void SetCompression(unsigned long compression) { m_ulCompression = compression; }
    unsigned long GetQuality() const { return m_ulQuality; }
    void SetQuality(unsigned long quality) { m_ulQuality = quality; }
    bool IsOverwriteExisting() const { return m_bOverwriteExisting; }
    void SetOverwriteExisting(bool overwrite) { m_bOverwriteExisting = overwrite; }
    bool IsBilevelMatteAsRGBA() const { return m_bBilevelMatteAsRGBA; }
    void SetBilevelMatteAsRGBA(bool asRGBA) { m_bBilevelMatteAsRGBA = asRGBA; }

    const CUUID& GetTargetFolder() const { return m_uuidTargetFolder; }
    void SetTargetFolder(const CUUID& folder) { m_uuidTargetFolder = folder; }

private:
    CUUID m_uuidTargetFolder;
    unsigned long m_ulCompression = 5;
    unsigned long m_ulQuality = 0;
    bool m_bBilevelMatteAsRGBA = true;
    bool m_bOverwriteExisting = true;
};
