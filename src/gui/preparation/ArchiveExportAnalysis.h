#pragma once

// The analysis before an export of server objects into an existing archive: the walk of the
// copy analysis on the source server (folder contents, duplicates, main objects, references,
// the object count and size of each selected row in columns 4711 and 4712), then the archive's
// content, which the dialog loads meanwhile, compared with what the walk found: an object
// already archived with the same checksum is not written again.

#include "base/platform/dbcommon/CRC64.h"
#include "base/platform/dbcommon/UUID.h"
#include "gui/preparation/ServerCopyAnalysis.h"
#include "gui/preparation/ServerCopyEtcAnalysis.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kez::preparation {

// The dialog's side of the archive: the content job and what it brought.
class IArchiveExportContent
{
public:
    virtual ~IArchiveExportContent() = default;

    // Queues the job that lists the whole archive for the dialog; on the analysis thread.
    virtual void QueueContentJob() = 0;
    // Tells the dialog that the analysis waits for the archive and returns once the content
    // job has ended or a stop came.
    virtual void WaitForContent() = 0;
    virtual bool IsDestroying() const = 0;
    // Read after WaitForContent.
    virtual bool IsArchiveLoaded() const = 0;
    virtual const std::map<CUUID, CCRC64>& GetArchiveContent() const = 0;
};

class CArchiveExportAnalysis : public CServerCopyAnalysis
{
public:
    static constexpr unsigned kColObjectCount = 4711;
    static constexpr unsigned kColObjectSize = 4712;

    // None of the pointers is owned; all stay valid while the analysis lives.
    CArchiveExportAnalysis(IServerCopyAnalysisDisplay& display, IArchiveExportContent& content,
                           std::vector<CRowFiles*>* prepared, const std::uint16_t* sourceServerId,
                           std::map<CUUID, bool>* entryPoints, IVExecuteSessionThread* holder);

    // The objects found in the archive with the checksum there; emptied at the end.
    const std::set<NVServerCopyEtcAnalysis::CTreeEntryBase, NVServerCopyEtcAnalysis::SEntryLess>& GetArchived() const
    {
        return m_archived;
    }

protected:
    // The source server only; then the content job and the entry points.
    bool RunPreChecks() override;
    // Waits for the archive and picks the walked objects that it holds.
    bool RunTargetObjects() override;
    // What the archive holds in identical form is not written again.
    void RunComparison() override;

private:
    IArchiveExportContent& m_content;
    std::map<CUUID, bool>* m_pEntryPoints;
    std::set<NVServerCopyEtcAnalysis::CTreeEntryBase, NVServerCopyEtcAnalysis::SEntryLess> m_archived;
};

} // namespace kez::preparation
