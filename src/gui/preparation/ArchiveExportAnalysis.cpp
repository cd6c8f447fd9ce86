#include "gui/preparation/ArchiveExportAnalysis.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "gui/preparation/AnalysisTexts.h"

#include <algorithm>

namespace kez::preparation {

using D = IServerCopyAnalysisDisplay;

namespace {

CServerCopyAnalysis::SProfile ExportProfile()
{
    CServerCopyAnalysis::SProfile profile;
    profile.modulePrefix = L"CVDlgPrepareArchiveExport::DoAnalyze - ";
    profile.colObjectCount = CArchiveExportAnalysis::kColObjectCount;
    profile.colObjectSize = CArchiveExportAnalysis::kColObjectSize;
    return profile;
}

} // namespace

CArchiveExportAnalysis::CArchiveExportAnalysis(IServerCopyAnalysisDisplay& display, IArchiveExportContent& content,
                                               std::vector<CRowFiles*>* prepared, const std::uint16_t* sourceServerId,
                                               std::map<CUUID, bool>* entryPoints, IVExecuteSessionThread* holder)
    : CServerCopyAnalysis(display, prepared, sourceServerId, holder, ExportProfile()), m_content(content),
      m_pEntryPoints(entryPoints)
{
}

bool CArchiveExportAnalysis::RunPreChecks()
{
    ResetSummary();
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::uint16_t source = GetSourceServerId();
    if (!servers || source == 0 || !servers->GetServer(source)) {
        Fail(kSourceGone, false);
        FreeAllRows();
        return false;
    }
    m_content.QueueContentJob();
    if (m_pEntryPoints && m_pPrepared) {
        for (const CRowFiles* row : *m_pPrepared) {
            if (!row)
                continue;
            const bool container =
                row->GetType() == CRowFiles::kTypeFolder || row->GetType() == CRowFiles::kTypeProject;
            m_pEntryPoints->try_emplace(row->GetUUID(), container);
        }
    }
    return true;
}

bool CArchiveExportAnalysis::RunTargetObjects()
{
    FlushTexts();
    m_display.RedrawTree();
    m_display.SetProgressRange(D::kIdStepProgress, 0);
    m_display.SetProgressRange(D::kIdDetailProgress, 0);
    m_display.SetItemText(D::kIdStepText, L"Step 4 - Loading archive:");
    m_display.SetItemText(D::kIdStepCount, L"");
    m_display.SetItemText(D::kIdDetailText, L"Loading archive...");
    m_display.SetItemText(D::kIdReferenceCount, L"");
    for (int id : {D::kIdDetailText, D::kIdReferenceCount})
        m_display.ShowItem(id, true);
    m_content.WaitForContent();
    if (!m_content.IsDestroying()) {
        for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
            m_display.ShowItem(id, false);
    }
    if (Stopped())
        return false;
    if (!m_content.IsArchiveLoaded()) {
        Fail(kNotLoaded, true);
        return false;
    }

    const std::map<CUUID, CCRC64>& content = m_content.GetArchiveContent();
    StartStep(L"Step 5 - Preparing analysis of objects in the archive:", m_objectsToCheck.size());
    for (const CUUID& uuid : m_objectsToCheck) {
        if (Stopped())
            return false;
        const auto found = content.find(uuid);
        if (found != content.end() && !m_archived.emplace(uuid, found->second).second) {
            // The walk's list holds each object once: a repeat means it cannot be trusted.
            RequestStop();
            return !Stopped();
        }
        StepDone();
    }
    return true;
}

void CArchiveExportAnalysis::RunComparison()
{
    StartStep(L"Step 6 - Analyzing objects in the archive:", m_objectsToCheck.size());
    for (const CUUID& uuid : m_objectsToCheck) {
        if (Stopped())
            return;
        const auto archived = m_archived.find(uuid);
        const auto source = m_sourceSet.find(uuid);
        if (archived != m_archived.end() && source != m_sourceSet.end() && archived->m_checksum == source->m_checksum)
            SkipUnchanged(*source);
        StepDone();
    }
    m_objectsToCheck.clear();
    m_archived.clear();
    FlushTexts();
    if (Stopped())
        return;
    AddRow(L"Info: Analysis finished without any warnings or errors!", nullptr, 0, false);
    OfferContinue();
    m_pReferenceReader.reset();
}

} // namespace kez::preparation
