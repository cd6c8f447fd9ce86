#include "gui/preparation/ArchiveImportAnalysis.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ArchiveRefNode.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VJobMessageArchiveGotReferences.h"
#include "base/platform/kezdbi/KezDbI.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/VAcquireExecuteSession.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/preparation/AnalysisTexts.h"

#include <algorithm>

namespace kez::preparation {

using NVServerCopyEtcAnalysis::CTreeEntrySource;
using NVServerCopyEtcAnalysis::CTreeEntryTarget;
using D = IServerCopyAnalysisDisplay;

namespace {

const wchar_t* const kTargetModule =
    L"CVDlgPrepareArchiveExport::DoAnalyze - Step: Preparing analysis of objects on the target server";

CServerCopyAnalysis::SProfile ImportProfile()
{
    CServerCopyAnalysis::SProfile profile;
    profile.modulePrefix = L"CVDlgPrepareArchiveImport::DoAnalyze - ";
    profile.colObjectCount = CArchiveImportAnalysis::kColObjectCount;
    profile.colObjectSize = CArchiveImportAnalysis::kColObjectSize;
    return profile;
}

std::uint64_t SizeOf(const CRowFiles& row)
{
    return row.HasColumn(CRowFiles::eColSizeAndType) ? row.GetSizeAndType().m_ui64Size : 0;
}

CCRC64 ChecksumOf(const CRowFiles& row)
{
    return row.HasChecksum() ? row.GetChecksum() : CCRC64();
}

std::uint32_t ReferenceCountOf(const CRowFiles& row)
{
    return row.HasReferences() ? row.GetReferenceCount() : 0;
}

} // namespace

CArchiveImportAnalysis::CArchiveImportAnalysis(IServerCopyAnalysisDisplay& display, IArchiveImportJobs& jobs,
                                               std::vector<CRowFiles*>* prepared, const std::uint16_t* targetServerId,
                                               IVExecuteSessionThread* holder)
    : CServerCopyAnalysis(display, prepared, targetServerId, holder, ImportProfile()), m_jobs(jobs)
{
}

void CArchiveImportAnalysis::RunSteps()
{
    // The server the analysis works with is the import's target.
    if (!SourceServerExists()) {
        Fail(kTargetGone, false);
        FreeAllRows();
        return;
    }
    if (!SplitSelection() || !LoadReferences())
        return;
    BuildTree();
    if (Stopped() || !EnumerateTarget())
        return;
    CompareWithTarget();
    if (!Stopped())
        ShowSummary();
}

bool CArchiveImportAnalysis::AddMainRow(const CRowFiles& row)
{
    if (!m_selection.insert(row.GetUUID()).second)
        return false;
    CTreeEntrySource entry(row.GetUUID(), ChecksumOf(row));
    entry.m_name = row.GetName().GetText();
    entry.m_type = row.GetType();
    entry.m_size = SizeOf(row);
    entry.m_referenceCount = ReferenceCountOf(row);
    m_mainEntries.push_back(std::move(entry));
    return true;
}

void CArchiveImportAnalysis::FailAfterJob(const std::wstring& message)
{
    m_display.SetItemText(D::kIdStepText, L"");
    m_display.SetItemText(D::kIdStepCount, L"");
    m_jobs.SetMarquee(false);
    Fail(message, true);
}

bool CArchiveImportAnalysis::SplitSelection()
{
    std::vector<CRowFiles*>& rows = *m_pPrepared;
    std::vector<CUUID> folders;
    std::vector<CRowFiles*> kept;
    for (CRowFiles* row : rows) {
        if (!row)
            continue;
        if (IsFolderOrProject(row->GetType())) {
            folders.push_back(row->GetUUID());
            delete row;
            continue;
        }
        // A second row of an object stays out.
        if (AddMainRow(*row))
            kept.push_back(row);
        else
            delete row;
    }
    rows = std::move(kept);
    if (folders.empty())
        return !Stopped();

    const bool queued = m_jobs.RunContentJob(folders);
    // The content's rows: what is new joins the selection, a known object is dropped.
    for (CRowFiles* row : m_jobs.TakeContentRows()) {
        if (row && !IsStopRequested() && AddMainRow(*row))
            rows.push_back(row);
        else
            delete row;
    }
    if (m_jobs.IsDestroying() || Stopped())
        return false;
    if (!queued || !m_jobs.IsArchiveLoaded() || rows.empty()) {
        FailAfterJob(rows.empty() ? kNothingInFolders : kNotLoaded);
        return false;
    }
    return true;
}

bool CArchiveImportAnalysis::LoadReferences()
{
    m_selection.clear();
    if (Stopped())
        return false;
    for (CRowFiles* row : *m_pPrepared) {
        if (!row)
            continue;
        if (ReferenceCountOf(*row) != 0)
            m_referencing.push_back(row->GetUUID());
        m_mainRows.emplace(row->GetUUID(), row);
    }
    if (Stopped())
        return false;
    m_display.EnableOk(true);
    if (m_referencing.empty()) {
        m_jobs.SetArchiveLoaded(true);
        return true;
    }
    m_display.SetItemText(D::kIdStepText, m_jobs.NextStep(L" - Retrieving referenced files from archive..."));
    m_jobs.SetMarquee(true);
    m_display.SetItemText(D::kIdStepCount, L"");
    m_jobs.SetArchiveLoaded(false);
    const bool queued = m_jobs.RunReferencesJob(m_referencing);
    m_pReferences = m_jobs.TakeReferences();
    if (m_jobs.IsDestroying() || Stopped())
        return false;
    if (!queued || !m_jobs.IsArchiveLoaded()) {
        FailAfterJob(kNotLoaded);
        return false;
    }
    return true;
}

void CArchiveImportAnalysis::BuildTree()
{
    std::unique_ptr<CVJobMessageArchiveGotReferences> answer = std::move(m_pReferences);
    if (m_jobs.IsDestroying()) {
        m_mainRows.clear();
        return;
    }
    m_shown.clear();
    StartStep(m_jobs.NextStep(L" - Analyzing referenced objects in the archive..."), m_mainEntries.size());
    m_jobs.SetMarquee(false);
    m_display.SetItemText(D::kIdDetailText, L"Referenced objects:");
    for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
        m_display.ShowItem(id, true);
    for (const CTreeEntrySource& main : m_mainEntries) {
        if (Stopped())
            break;
        FlushTexts();
        m_ui64ReferenceCounter = 0;
        m_ui64ReferenceTotal = main.m_referenceCount;
        m_display.SetProgressRange(D::kIdDetailProgress, main.m_referenceCount);
        m_display.SetProgressPos(D::kIdDetailProgress, 0);
        ShowCountText(D::kIdReferenceCount, 0);
        bool known = false;
        CTreeEntrySource* entry = AddSourceEntry(nullptr, main.m_uuid.GetGUID(), main.m_checksum, main.m_name,
                                                 main.m_type, main.m_size, main.m_referenceCount, known);
        if (!entry)
            break;
        if (answer) {
            const auto root = answer->m_mapRoots.find(main.m_uuid);
            if (root != answer->m_mapRoots.end()) {
                // An answer entry without its node ends the tree.
                if (!root->second)
                    break;
                std::set<CUUID> visited;
                AddArchiveReferences(entry, *root->second, visited);
            }
        }
        const auto row = m_mainRows.find(main.m_uuid);
        if (row != m_mainRows.end() && row->second && !row->second->HasColumn(kColObjectCount)) {
            std::set<CUUID> visited;
            std::uint64_t count = 0;
            std::uint64_t size = 0;
            entry->CountSubtree(visited, count, size);
            row->second->SetOrAddColumn<unsigned int>(kColObjectCount, static_cast<unsigned int>(count));
            row->second->SetOrAddColumn<std::uint64_t>(kColObjectSize, size);
        }
        m_visited.clear();
        AddEntryToTree(entry, TVI_ROOT);
        StepDone();
    }
    m_mainRows.clear();
}

void CArchiveImportAnalysis::AddArchiveReferences(CTreeEntrySource* parent, const SArchiveRefNode& node,
                                                  std::set<CUUID>& visited)
{
    if (!parent || !visited.insert(parent->m_uuid).second)
        return;
    for (const SArchiveRefNode* child : node.m_setReferenced) {
        if (IsStopRequested() || !child || !child->m_pRow)
            return;
        const CRowFiles& row = *child->m_pRow;
        bool known = false;
        CTreeEntrySource* entry =
            AddSourceEntry(parent, row.GetUUID().GetGUID(), ChecksumOf(row), row.GetName().GetText(), row.GetType(),
                           SizeOf(row), static_cast<std::uint32_t>(child->m_setReferenced.size()), known);
        if (!entry)
            return;
        AddArchiveReferences(entry, *child, visited);
    }
}

bool CArchiveImportAnalysis::EnumerateTarget()
{
    for (int id : {D::kIdDetailText, D::kIdReferenceCount, D::kIdDetailProgress})
        m_display.ShowItem(id, false);
    StartStep(m_jobs.NextStep(L" - Preparing analysis of objects on the target server..."), m_objectsToCheck.size());
    m_jobs.SetMarquee(false);
    {
        CVAcquireExecuteSession borrow(GetSourceServerId(), kTargetModule, m_pHolder);
        CKezDbI* session = borrow.GetSession();
        if (!session) {
            Fail(kTargetGone, true);
            return false;
        }
        if (!m_objectsToCheck.empty())
            session->EnumTree(m_objectsToCheck, &CServerCopyAnalysis::OnEnumTargetObject, this, kRequestTargetObjects,
                              0, nullptr, -1);
    }
    return !Stopped();
}

void CArchiveImportAnalysis::ReportHold(const CTreeEntrySource& source, const CTreeEntryTarget& target,
                                        std::uint16_t user, bool locked)
{
    const bool sameChecksum = target.m_checksum == source.m_checksum;
    std::wstring userName;
    ADTexterDataUserNameFromId(GetSourceServerId()).GetText(userName, user);
    std::wstring message = sameChecksum ? L"Warning: The " : L"Error: The ";
    message += TypeName(source.m_type) + L" '" + source.m_name;
    message += locked ? L"' is locked by '" : L"' is checked out by '";
    message += userName + L"' on the target server!";
    AddRow(message, source.m_treeItem, sameChecksum ? kColorWarning : kColorError, true);
    if (sameChecksum)
        ++m_uiWarnings;
    else
        ++m_uiErrors;
}

void CArchiveImportAnalysis::CompareWithTarget()
{
    StartStep(m_jobs.NextStep(L" - Analyzing objects on the target server..."), m_objectsToCheck.size());
    if (!CompareWithTargetSet())
        return;
    m_targetSet.clear();
    FlushTexts();
}

} // namespace kez::preparation
