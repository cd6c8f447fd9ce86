/*
 * Turns the pages of the deploy-task sheet into a stored task when OK is pressed. OnOK validates
 * the pages, BuildCommand gathers their settings and has BuildTargetServers add the destinations,
 * and BuildTaskRecord puts the command as text into a CDBTask, which is then written to or updated
 * on the source server. The command must be complete before the record is built from it. m_bSaving
 * spans the whole run, including a hand-over to the agent that goes on after OnOK has returned.
 * The functions in kez::tasks hold the rules for intervals, times and search entries and touch no
 * sheet state.
 */
#include "gui/tasks/DeployTaskStore.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/tasks/DeployPageHelpers.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropPageDeploySearchAdvanced.h"
#include "gui/tasks/PropPageDeploySearchBasic.h"
#include "gui/tasks/PropSheetDeploy.h"

#include <cwctype>

namespace kez::tasks {

// Encodes the schedule in one number for the task's Interval: positive values are seconds,
// negative ones stand for calendar units. Every 3 hours gives 3 * 3600 = 10800. The product must
// fit in 32 bits, which limits weeks to a count of 3550.
std::int32_t DeployTaskInterval(bool bRealTime, std::int32_t iTriggerMode, std::int32_t iUnit, std::int32_t iCount)
{
    // Real time is tested first, so the trigger mode and unit have no say in it.
    if (bRealTime)
        return CPropPageDeploySchedule::kRealTimeInterval;
    // A task that does not recur has no interval to encode and gets 1, whatever unit and count the
    // page still holds.
    if (iTriggerMode != CDBTask::eTriggerModeRecurring && iTriggerMode != CDBTask::eTriggerModeRecurringForever)
        return 1;
    switch (iUnit) {
    case CDBTask::eIntervalUnitMinutes:
        return iCount * 60;
    case CDBTask::eIntervalUnitHours:
        return iCount * 3600;
    case CDBTask::eIntervalUnitDays:
        return iCount * 86400;
    case CDBTask::eIntervalUnitWeeks:
        return iCount * 604800;
    // Months, quarters and years have no fixed number of seconds, so a code replaces the product
    // and the count is ignored. The codes are stored with the task and do not follow the order of
    // the units, so they must not be renumbered.
    case CDBTask::eIntervalUnitMonthly:
        return -1;
    case CDBTask::eIntervalUnitMonthlyUltimo:
        return -2;
    case CDBTask::eIntervalUnitQuarterly:
        return -3;
    case CDBTask::eIntervalUnitQuarterlyUltimo:
        return -7;
    case CDBTask::eIntervalUnitHalfYearly:
        return -5;
    case CDBTask::eIntervalUnitYearly:
        return -6;
    default:
        return iCount;
    }
}

// Chooses which of the page's two times count for the trigger mode. With a page start of 1000 and
// an end of 5000, a single run gives 1000 and 1000, a recurring task 1000 and 5000, and one that
// recurs forever 1000 and 0.
void DeployTaskTimes(std::int32_t iTriggerMode, std::int64_t i64PageStart, std::int64_t i64PageEnd,
                     std::int64_t& i64Start, std::int64_t& i64End)
{
    switch (iTriggerMode) {
    case CDBTask::eTriggerModeOnce:
        i64Start = i64End = i64PageStart;
        break;
    case CDBTask::eTriggerModeRecurring:
        i64Start = i64PageStart;
        i64End = i64PageEnd;
        break;
    case CDBTask::eTriggerModeRecurringForever:
        i64Start = i64PageStart;
        i64End = 0;
        break;
    default:
        i64Start = i64End = 0;
        break;
    }
}

std::wstring DeployTaskDefaultName(std::int32_t iTriggerMode)
{
    return CPropPageDeploySchedule::GetTriggerModeText(iTriggerMode);
}

// Reduces the entry to the filters that its kind of search uses. Attribute must be filled before
// the call, because whether it is empty decides the kind. Folder and subfolder settings survive in
// every case, and a free-text search also keeps its file type.
void FinishDeployTaskSearchEntry(SDeployTaskSearchEntry& entry, bool bFreeText, std::uint32_t uiWhereMode)
{
    if (!entry.Attribute.empty()) {
        entry.Name.clear();
        entry.FileType = 0;
    } else {
        // Built in a separate string, since entry.Name is the input of the same call.
        std::wstring name;
        kez::search::MakeFreeTextSearchString(name, entry.Name, bFreeText, uiWhereMode);
        entry.Name = name;
    }
    // A plain name search keeps all its filters. Attribute and free-text searches go on and lose
    // them, so values left on the other pages do not narrow the result unnoticed.
    if (entry.Attribute.empty() && !bFreeText)
        return;
    entry.CreatedFrom = entry.CreatedTo = entry.ModifiedFrom = entry.ModifiedTo = 0;
    entry.GroupIDs = false;
    entry.Owner = entry.Modifier = entry.CheckedOutBy = 0;
    entry.FileSizeFrom = entry.FileSizeTo = 0;
    entry.UseRights = false;
    entry.Rights = 0;
    entry.KeywordEntrys.clear();
    entry.KeywordAndOr = false;
    entry.UUIDEntrys.clear();
    entry.UIDAndOr = false;
    entry.LinkType = 0;
}

} // namespace kez::tasks

namespace {

SDeployTaskServerInfo ServerInfoOf(const CKezDbServer& server)
{
    SDeployTaskServerInfo info;
    info.Namingservice = server.GetHost();
    info.ServerName = server.GetServerName();
    // The user is the one logged in on that very server, so source and targets can carry different
    // ids.
    info.User = static_cast<std::uint16_t>(server.GetUser().GetID());
    info.Port = server.GetActualPortNumber();
    info.SessionPriority = 1;
    return info;
}

} // namespace

void CPropSheetDeploy::OnOK()
{
    // OK while a store or a hand-over runs does nothing.
    if (m_bSaving)
        return;
    if (m_pPropPageDeploySearchBasic) {
        // A reference to the page's own criteria: the cut below changes what BuildCommand reads
        // later. The question comes before m_bSaving is set, so answering No leaves nothing to
        // undo.
        std::wstring& text = m_pPropPageDeploySearchBasic->GetCriteria().strText;
        if (text.size() >= kMaxSearchTextLength) {
            if (AfxMessageBox(L"Warning: The search string is limited to 245 characters!\nContinue with the first 245 "
                              L"characters you entered?",
                              MB_YESNO | MB_ICONINFORMATION) != IDYES)
                return;
            text.resize(kMaxSearchTextLength);
        }
    }
    // Stays set after a successful store that starts a hand-over, which blocks a second OK until
    // the sheet closes or the hand-over fails.
    m_bSaving = true;
    EnableOkCancel(false);
    CWaitCursor wait;

    if (IsViewOnly()) {
        // In a view-only sheet the Apply button tells whether something was changed. If it is
        // missing or disabled, OK acts as Cancel and nothing is stored.
        CWnd* apply = GetDlgItem(kApplyCommandId);
        if (!apply || !apply->IsWindowEnabled()) {
            // Nothing was changed.
            CVPropSheetBase::OnCancel();
            return;
        }
    }
    // The first page that refuses ends the run, and the buttons and the flag go back so that the
    // user can correct it. Pages of another class are passed over.
    for (int i = 0; i < GetPageCount(); ++i) {
        auto* page = dynamic_cast<CVPropPageBase*>(GetPage(i));
        if (page && !page->OnValidate()) {
            m_bSaving = false;
            EnableOkCancel(true);
            EnableWindow(TRUE);
            return;
        }
    }
    // With trigger mode 0 the sheet closes as OK before anything is built or stored.
    if (m_pPropPageDeploySchedule && m_pPropPageDeploySchedule->GetTaskData().m_iTriggerMode == 0) {
        CloseAsOk();
        return;
    }
    // The sheet takes no input while the store runs. If a hand-over follows, it stays disabled
    // until the answer handlers enable it or close the sheet.
    EnableWindow(FALSE);

    const bool bUpdate = IsExistingTaskUpdate();
    // Looked up by id at the moment of saving, because the server may have been logged out since
    // the sheet was opened.
    CKezDbServer* source = CKezDbServers::Instance()->GetServer(m_usServerId);
    if (!source) {
        DisplayErrorMessageForFailedSave(
            std::wstring(L"Sorry,\nthe deploy task cannot be ") + (bUpdate ? L"updated" : L"written") +
                L",\nbecause the server '" + m_strSourceServerDisplayName + L"' is not available anymore!" +
                L"\n\nEither log in to this server again and retry by pressing 'OK'\nor " +
                (bUpdate ? L"discard your changes" : L"abort creating this task") + L" by pressing 'Cancel'.",
            false, false);
        return;
    }
    if (m_pPropPageDeployData && m_pPropPageDeployData->GetSafeHwnd() && m_pPropPageDeployData->IsLoading()) {
        // Storing now would drop the objects not listed yet.
        DisplayErrorMessageForFailedSave(L"Sorry,\nthe objects of this deploy task are still being read from the "
                                         L"server.\n\nPlease retry by pressing 'OK' when they are all listed.",
                                         false, false);
        return;
    }

    CVXMLDeployTaskCommand command;
    // BuildCommand fails only through BuildTargetServers, which has already told the user why.
    if (!BuildCommand(command, *source))
        return;
    CDBTask task;
    BuildTaskRecord(task, command, *source);

    CVDBConstants::DBERROR error;
    bool bStored = false;
    if (bUpdate) {
        if (task.TaskID.IsNull())
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        bStored = CDBTask::UpdateTask(source, task, &m_rowStored, error);
    } else {
        bStored = CDBTask::WriteTask(source, task, error);
    }
    if (!bStored) {
        // The error is filled by the database call and is read only after a failure.
        const std::wstring reason = CKezDbServerBase::GetErrorString(error, false, false);
        DisplayErrorMessageForFailedSave(
            bUpdate ? L"Sorry,\nthe deploy task could not be updated,\nbecause the following database error "
                      L"occurred:\n" +
                          reason +
                          L"\n\nDepending on the error you may retry by pressing 'OK' or\ndiscard your changes by "
                          L"pressing 'Cancel'."
                    : L"Sorry,\nthe deploy task could not be created,\nbecause the following database error "
                      L"occurred:\n" +
                          reason +
                          L"\n\nDepending on the error you may retry by pressing 'OK' or\nabort creating this tasks "
                          L"by pressing 'Cancel'.",
            false, false);
        return;
    }
    // A record from an earlier store may still be there when OK is pressed again; deleting null
    // does nothing. The sheet owns the new record through this raw pointer, and TakeBackNewTask
    // may delete it.
    delete m_pDBTaskStored;
    // The command names every object: moved, not copied.
    m_pDBTaskStored = new CDBTask(std::move(task));
    // StartHandOver only starts the exchange and returns. The sheet then closes from a later
    // answer and not from here.
    if (m_bDeployAgentToRegister)
        StartHandOver();
    else
        CloseAsOk();
}

bool CPropSheetDeploy::BuildCommand(CVXMLDeployTaskCommand& command, CKezDbServer& source)
{
    command.SourceServer = ServerInfoOf(source);

    CPropPageDeploySchedule::STaskData schedule;
    if (m_pPropPageDeploySchedule) {
        // Has to run before the task data is copied, because SynchSystemData is taken from the
        // copy.
        m_pPropPageDeploySchedule->CollectSyncFlags();
        schedule = m_pPropPageDeploySchedule->GetTaskData();
    }
    // A sheet without the options page uses the default options.
    const CPropPageDeployOptions::SOptions pageOptions =
        m_pPropPageDeployOptions ? m_pPropPageDeployOptions->GetOptions() : CPropPageDeployOptions::SOptions();

    SDeployTaskOptions& options = command.Options;
    // The search kind wins over the real-time flag. Such a task therefore gets no deletion and no
    // system data flags below, and BuildTaskRecord gives it an interval from its trigger mode.
    if (m_uiKind == eKindSearchBased)
        options.DeployMode = SDeployTaskOptions::DeployModeSearchBased;
    else if (schedule.m_bRealTime)
        options.DeployMode = SDeployTaskOptions::DeployModeRealtime;
    else
        options.DeployMode = SDeployTaskOptions::DeployModeFileBased;
    // The casts check nothing, so the page's numbers have to match the enumerators.
    options.CopyBehaviour = static_cast<SDeployTaskOptions::EProcessingSequence>(pageOptions.m_iProcessingSequence);
    options.CopyMode = static_cast<SDeployTaskOptions::ECopyMode>(pageOptions.m_iBehavior);
    // Only 1 switches these three on, while the two date options below accept any value but 0. A 2
    // would leave OverwriteExistingObjects off and turn OverwriteCreationDate on.
    options.OverwriteExistingObjects = pageOptions.m_iOverwriteObjects == 1;
    options.OverwriteExistingReferences = pageOptions.m_iOverwriteReferences == 1;
    options.KeepOriginalOwner = pageOptions.m_iUseSourceOwner == 1;
    options.IncludeSubFolders = true;
    options.UseIncludeList = false;
    options.IncludeList.clear();
    options.UseExcludeList = false;
    options.ExcludeList.clear();
    const bool bRealTime = options.DeployMode == SDeployTaskOptions::DeployModeRealtime;
    // Deletion and system data belong to real-time tasks alone. The page may still hold both
    // settings from before the mode was changed, so they are masked here.
    options.DoDelete = bRealTime && schedule.m_bRealTimeDelete;
    options.SynchSystemData = bRealTime ? schedule.m_uiSyncFlags : 0;
    options.SynchTavikData = schedule.m_iSyncTavikData != 0 ? 1 : 0;
    options.OverwriteCreationDate = pageOptions.m_iOverwriteCreationDate != 0;
    options.OverwriteModificationDate = pageOptions.m_iOverwriteModificationDate != 0;

    // A sheet has either the data page or the three search pages, never a mix. The command
    // accordingly carries a list of objects or a single search entry.
    if (m_pPropPageDeployData) {
        if (m_pPropPageDeploySearchBasic || m_pPropPageDeploySearchAdvanced || m_pPropPageDeploySearchAssignedAddOns)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        command.DeployListFiles = m_pPropPageDeployData->GetDeployTaskObjects();
    } else {
        if (!m_pPropPageDeploySearchBasic || !m_pPropPageDeploySearchAdvanced || !m_pPropPageDeploySearchAssignedAddOns)
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        SDeployTaskSearchEntry entry;
        bool bFreeText = false;
        std::uint32_t uiWhereMode = 0;
        if (m_pPropPageDeploySearchBasic) {
            const SDeploySearchBasicCriteria& basic = m_pPropPageDeploySearchBasic->GetCriteria();
            bFreeText = basic.bFreeText;
            uiWhereMode = basic.uiWhereMode;
            entry.Name = basic.strText;
            entry.FileType = basic.usTypeValue;
            // The command keeps times in 32 bits, so the page's 64-bit values must not exceed
            // 2147483647.
            entry.CreatedFrom = static_cast<std::int32_t>(basic.llCreatedFrom);
            entry.CreatedTo = static_cast<std::int32_t>(basic.llCreatedTo);
            entry.ModifiedFrom = static_cast<std::int32_t>(basic.llModifiedFrom);
            entry.ModifiedTo = static_cast<std::int32_t>(basic.llModifiedTo);
            entry.GroupIDs = basic.bUseGroups;
            entry.Owner = basic.usOwner;
            entry.Modifier = basic.usModifier;
            entry.CheckedOutBy = basic.usCheckedOutBy;
            entry.FolderId = basic.uuidFolder;
            entry.UseSubFolders = basic.bIncludeSubfolders;
        }
        if (m_pPropPageDeploySearchAdvanced) {
            // The page keeps sizes in bytes, the command in kilobytes.
            const SDeploySearchAdvancedCriteria& advanced = m_pPropPageDeploySearchAdvanced->GetCriteria();
            // Whole kilobytes, rounded down: 2048 bytes become 2, 1535 become 1 and anything under
            // 1024 becomes 0.
            entry.FileSizeFrom = advanced.uiSizeFrom / 1024;
            entry.FileSizeTo = advanced.uiSizeTo / 1024;
            entry.UseRights = advanced.bUseRights;
            entry.Rights = advanced.usRights;
            entry.KeywordEntrys = advanced.vecKeywords;
            entry.KeywordAndOr = advanced.bKeywordsAll;
            entry.UUIDEntrys = advanced.vecReferences;
            entry.UIDAndOr = advanced.bReferencesAll;
            entry.LinkType = advanced.uiLinkType;
        }
        // Attribute stays empty unless the add-on search is in use. It must be settled before
        // FinishDeployTaskSearchEntry, which tells the kinds of search apart by it.
        if (m_pPropPageDeploySearchAssignedAddOns && m_pPropPageDeploySearchAssignedAddOns->IsToUseSearchInAddOns())
            m_pPropPageDeploySearchAssignedAddOns->GetAttributeFromAddons(entry.Attribute);
        kez::tasks::FinishDeployTaskSearchEntry(entry, bFreeText, uiWhereMode);
        command.DeployListSearch.assign(1, entry);
    }
    return BuildTargetServers(command);
}

// Fills the destinations from the servers chosen on the options page. A server that is logged in
// gets a fresh entry. For one that is not, a new task is refused with a message, while an update
// falls back on the entry stored with the task.
bool CPropSheetDeploy::BuildTargetServers(CVXMLDeployTaskCommand& command)
{
    std::vector<SServerEx> servers;
    if (m_pPropPageDeployOptions)
        m_pPropPageDeployOptions->GetVectorOfServerExs(servers);
    const CUUID targetFolder =
        m_pPropPageDeployOptions ? m_pPropPageDeployOptions->GetOptions().m_uuidTargetFolder : CUUID();
    const bool bUpdate = IsExistingTaskUpdate();
    command.DestinationServers.clear();
    for (const SServerEx& server : servers) {
        if (CKezDbServer* target = CKezDbServers::Instance()->GetServer(server.m_usServerId)) {
            // The folder is one id for all targets, but its path is asked from each server.
            // Without a folder, or when the server gives no path, the path is empty and the
            // entry's last argument is false.
            const std::wstring path = targetFolder.IsNull() ? std::wstring() : target->GetPathName(targetFolder, false);
            command.DestinationServers.emplace_back(ServerInfoOf(*target), targetFolder, path, !path.empty());
            continue;
        }
        if (!bUpdate) {
            if (server.m_usServerId == 0)
                KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
            std::wstring name;
            CKezDbServerBase::BuildServerDisplayName(server.m_strServerName, server.m_strNamingService, name, true);
            DisplayErrorMessageForFailedSave(
                L"Sorry,\nthe deploy task cannot be written,\nbecause the target server '" + name +
                    L"' is not available anymore!" + L"\n\nEither log in to this server again\nor " +
                    L"deselect this target server and retry by pressing 'OK'\nor " +
                    L"abort creating this task by pressing 'Cancel'.",
                false, false);
            return false;
        }
        // An existing task keeps the stored entry of a server that is not logged in.
        if (!m_pvecStoredTargetServers)
            KEZ_REPORT_ERROR(KezDebug::eFailedPrecondition, L"Failed Precondition", true);
        // Naming services are compared without regard to case, server names exactly: "host1" finds
        // a stored "HOST1", but "Main" does not find "main".
        const std::wstring namingService = ToUpper(server.m_strNamingService);
        const SDeployTaskTargetServer* stored = nullptr;
        if (m_pvecStoredTargetServers)
            for (const SDeployTaskTargetServer& candidate : *m_pvecStoredTargetServers)
                if (ToUpper(candidate.Namingservice) == namingService &&
                    candidate.ServerName == server.m_strServerName) {
                    stored = &candidate;
                    break;
                }
        if (!stored) {
            KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
            command.DestinationServers.emplace_back();
            continue;
        }
        // A copy, so the stored list stays as it was for a retry. Folder and path remain those of
        // the stored entry, as a server that is not logged in cannot be asked for a path.
        SDeployTaskTargetServer kept = *stored;
        kept.Namingservice = namingService;
        command.DestinationServers.push_back(kept);
    }
    return true;
}

// Builds the database record from the finished command and the schedule page. Mode and interval
// come from the command's DeployMode and not from the page's real-time flag, so the record agrees
// with the text stored in it.
void CPropSheetDeploy::BuildTaskRecord(CDBTask& task, const CVXMLDeployTaskCommand& command,
                                       const CKezDbServer& source) const
{
    CPropPageDeploySchedule::STaskData schedule;
    if (m_pPropPageDeploySchedule)
        schedule = m_pPropPageDeploySchedule->GetTaskData();
    CVXMLDeployTaskCommandIO io(std::wstring(), command);
    // Write produces the text that GetText returns below, so it has to come first.
    io.Write();

    task.TaskID = schedule.m_uuidTask;
    task.ApplicationID = CUUID();
    task.Command = io.GetText();
    task.Host = schedule.m_strAgent;
    task.Interval =
        kez::tasks::DeployTaskInterval(command.Options.DeployMode == SDeployTaskOptions::DeployModeRealtime,
                                       schedule.m_iTriggerMode, schedule.m_iIntervalUnit, schedule.m_iIntervalCount);
    // The results go straight into the record's two time fields.
    kez::tasks::DeployTaskTimes(schedule.m_iTriggerMode, schedule.m_i64Start, schedule.m_i64End, task.StartDateTime,
                                task.EndDateTime);
    task.Cleanup = true;
    // A task without a name is called after its trigger mode, so the stored name is not left empty
    // just because the user typed none.
    task.Name =
        schedule.m_strName.empty() ? kez::tasks::DeployTaskDefaultName(schedule.m_iTriggerMode) : schedule.m_strName;
    task.Note = schedule.m_strDescription;
    task.OwnerID = static_cast<std::uint16_t>(source.GetUser().GetID());
    task.CreationDate = 0;
    task.ModificationDate = 0;
    task.Paused = false;
    // Changing an existing task does not resume it.
    if (IsExistingTaskUpdate()) {
        CDBTask stored;
        // If the stored row cannot be read, the task stays unpaused as set above.
        if (CDBTask::FillTaskData(stored, m_rowStored))
            task.Paused = stored.Paused;
    }
}
