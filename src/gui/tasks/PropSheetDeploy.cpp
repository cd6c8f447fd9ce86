#include "gui/tasks/PropSheetDeploy.h"

#include "base/abstractdata/DBTask.h"
#include "base/abstractdata/RowFiles.h"
#include "base/abstractdata/VXMLDeployTaskCommandIO.h"
#include "base/deploy/connection/DeployAgentTCPCommunication.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/ProgramConstants.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/explore/search/SearchCriteria.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/tasks/DeployPageHelpers.h"
#include "gui/tasks/PropPageDeployData.h"
#include "gui/tasks/PropPageDeployOptions.h"
#include "gui/tasks/PropPageDeploySearchAdvanced.h"
#include "gui/tasks/PropPageDeploySearchBasic.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <memory>
#include <new>

BEGIN_MESSAGE_MAP(CPropSheetDeploy, CVPropSheetBase)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(CPropSheetDeploy::kApplyCommandId, &CPropSheetDeploy::OnApply)
ON_COMMAND(IDOK, &CPropSheetDeploy::OnOK)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiConnectionIsClosed,
                      &CPropSheetDeploy::OnConnectionIsClosed)
ON_REGISTERED_MESSAGE(CThreadDeployAgentTCPCommunication::m_stcuiHasReceivedAnswer,
                      &CPropSheetDeploy::OnHasReceivedAnswerFromDeployAgent)
END_MESSAGE_MAP()

namespace {

constexpr const wchar_t* kCannotCreate = L"Sorry,\nit is not possible to create a deploy task,\nbecause ";

CKezDbServer* ConnectedServer(std::uint16_t usServerId)
{
    return CKezDbServers::Instance()->GetServer(usServerId);
}

// "name@HOST" with the host in upper case and a local host named by the computer's name.
std::wstring NormalizeServerDisplayName(const std::wstring& displayName)
{
    const std::size_t at = displayName.find(L'@');
    if (at == std::wstring::npos) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return std::wstring();
    }
    std::wstring host = ToUpper(displayName.substr(at + 1));
    if (host == L"127.0.0.1" || host == L"LOCALHOST")
        host = ToUpper(GetLocalComputerName());
    return displayName.substr(0, at) + L"@" + host;
}

std::int64_t SizeInBytes(std::uint32_t kilobytes)
{
    return std::min<std::int64_t>(static_cast<std::int64_t>(kilobytes) * 1024,
                                  std::numeric_limits<std::uint32_t>::max());
}

} // namespace

DWORD CPropSheetDeploy::s_dwAgentAnswerTimeoutMs = 0;

// ---- Construction ----

CPropSheetDeploy::CPropSheetDeploy(std::uint32_t uiKind, LPCWSTR pszCaption, CWnd* pParent, UINT uiNotifyMessage,
                                   std::uint16_t usServerId, bool bWizard, bool bTreeView, bool bResizable,
                                   UINT uiInitialPage)
    : CVPropSheetBase(pszCaption, pParent, uiNotifyMessage, bWizard, bTreeView, bResizable, /*bViewOnly=*/false,
                      /*bKeepButtons=*/false, uiInitialPage),
      m_uiKind(uiKind), m_usServerId(usServerId)
{
    InitSourceServerNames();
}

CPropSheetDeploy::CPropSheetDeploy(std::uint32_t uiKind, LPCWSTR pszCaption, UINT uiNotifyMessage, CWnd* pParent,
                                   std::uint16_t usServerId, bool bTreeView, bool bResizable, bool bEditable,
                                   UINT uiInitialPage,
                                   const std::vector<SDeployTaskTargetServer>& vecStoredTargetServers)
    : CVPropSheetBase(pszCaption, pParent, uiNotifyMessage, /*bWizard=*/false, bTreeView, bResizable,
                      /*bViewOnly=*/true, bEditable, uiInitialPage),
      m_uiKind(uiKind), m_usServerId(usServerId), m_bEditable(bEditable),
      m_pvecStoredTargetServers(new std::vector<SDeployTaskTargetServer>(vecStoredTargetServers))
{
    // An editable sheet keeps the Apply button, hidden, as its modified state.
    if (!bEditable)
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
    InitSourceServerNames();
}

CPropSheetDeploy::~CPropSheetDeploy()
{
    delete m_pDBTaskStored;
    m_pDBTaskStored = nullptr;
    delete m_pvecStoredTargetServers;
    m_pvecStoredTargetServers = nullptr;
}

void CPropSheetDeploy::InitSourceServerNames()
{
    m_strSourceServerDisplayName.clear();
    m_strSourceServerNormalizedName.clear();
    if (CKezDbServer* server = ConnectedServer(m_usServerId)) {
        m_strSourceServerDisplayName = CKezDbServerBase::GetDisplayName(server);
        m_strSourceServerNormalizedName = NormalizeServerDisplayName(m_strSourceServerDisplayName);
    }
}

void CPropSheetDeploy::AddDeployPage(CPropertyPage* pPage, bool bPremature, const wchar_t* pszWizardTitle)
{
    if (IsWizard() && pszWizardTitle) {
        pPage->m_psp.dwFlags |= PSP_USETITLE;
        pPage->m_psp.pszTitle = pszWizardTitle;
        pPage->m_strCaption = pszWizardTitle;
    }
    AddPage(pPage);
    if (bPremature)
        m_vecPrematurePages.push_back(GetPageCount() - 1);
}

void CPropSheetDeploy::DeletePages()
{
    std::vector<CPropertyPage*> pages;
    for (int i = 0; i < GetPageCount(); ++i)
        pages.push_back(GetPage(i));
    for (CPropertyPage* page : pages)
        delete page;
    m_pPropPageDeployOptions = nullptr;
    m_pPropPageDeploySchedule = nullptr;
    m_pPropPageDeployData = nullptr;
    m_pPropPageDeploySearchBasic = nullptr;
    m_pPropPageDeploySearchAdvanced = nullptr;
    m_pPropPageDeploySearchAssignedAddOns = nullptr;
    m_vecPrematurePages.clear();
}

bool CPropSheetDeploy::Show(CPropSheetDeploy* pSheet, CWnd* pParent, UINT uiNotifyMessage)
{
    if (uiNotifyMessage == 0) {
        const bool shown = pSheet->DoModal() != -1;
        pSheet->DeletePages();
        delete pSheet;
        return shown;
    }
    return CreateModeless(pSheet, pParent, kModelessStyle);
}

void CPropSheetDeploy::DeleteWithoutWindow()
{
    DeletePages();
    delete this;
}

// ---- The three ways in ----

std::wstring CPropSheetDeploy::CheckObjectsForNewTask(const std::vector<CRowFiles*>& listObjects)
{
    if (listObjects.empty())
        return std::wstring();
    std::size_t withoutUuid = 0;
    std::size_t files = 0;
    std::size_t foldersProjects = 0;
    for (const CRowFiles* row : listObjects) {
        if (!row || row->GetUUID().IsNull())
            ++withoutUuid;
        else if (row->GetType() == 1 || row->GetType() == 2)
            ++foldersProjects;
        else
            ++files;
    }
    if (withoutUuid == listObjects.size())
        return std::wstring(kCannotCreate) + (listObjects.size() == 1
                                                  ? L"the selected object has an invalid object type."
                                                  : L"the selectded objects have an invalid object type.");
    if (withoutUuid == 0 && foldersProjects == 0) {
        // files only
    } else if (withoutUuid == 0 && files == 0) {
        if (foldersProjects != 1)
            return std::wstring(kCannotCreate) +
                   L"it is not allowed to add more than one folder/project to a deploy task.";
    } else {
        return std::wstring(kCannotCreate) +
               L"it is not allowed to add folders/projects as well as files to a deploy task.\nPlease select only "
               L"either one or more files or just one single folder/project.";
    }
    const unsigned short server = listObjects.front()->GetServerIndex();
    for (const CRowFiles* row : listObjects)
        if (row->GetServerIndex() != server)
            return std::wstring(kCannotCreate) + L"the selected objects are not from the same server.";
    return std::wstring();
}

void CPropSheetDeploy::Display(CWnd* pParent, UINT uiNotifyMessage, const std::vector<CRowFiles*>& listObjects,
                               const std::uint16_t* pusServerId, bool bWizard, bool bTreeView, UINT uiInitialPage,
                               bool bTavikDataSync)
{
    if (CPropSheetDeploy* sheet = MakeNewFileBasedSheet(pParent, uiNotifyMessage, listObjects, pusServerId, bWizard,
                                                        bTreeView, uiInitialPage, bTavikDataSync))
        Show(sheet, pParent, uiNotifyMessage);
}

CPropSheetDeploy* CPropSheetDeploy::MakeNewFileBasedSheet(CWnd* pParent, UINT uiNotifyMessage,
                                                          const std::vector<CRowFiles*>& listObjects,
                                                          const std::uint16_t* pusServerId, bool bWizard,
                                                          bool bTreeView, UINT uiInitialPage, bool bTavikDataSync)
{
    if (const std::wstring refusal = CheckObjectsForNewTask(listObjects); !refusal.empty()) {
        AfxMessageBox(refusal.c_str(), MB_OK);
        return nullptr;
    }
    CWaitCursor wait;
    const std::wstring caption =
        bTavikDataSync ? L"Create a new Tavik data sync task" : L"Create a new file based deploy task";
    auto* sheet = new (std::nothrow)
        CPropSheetDeploy(eKindFileBased, caption.c_str(), pParent, uiNotifyMessage, pusServerId ? *pusServerId : 255,
                         bWizard, bTreeView, /*bResizable=*/true, uiInitialPage);
    if (!sheet)
        return nullptr;
    sheet->m_bTavikDataSync = bTavikDataSync;
    sheet->m_vecInitialSelection = listObjects;
    try {
        sheet->m_pPropPageDeployOptions = new CPropPageDeployOptions(sheet);
        sheet->AddDeployPage(sheet->m_pPropPageDeployOptions, true, L"Deploy Wizard - Options");
        sheet->m_pPropPageDeploySchedule = new CPropPageDeploySchedule(sheet);
        sheet->AddDeployPage(sheet->m_pPropPageDeploySchedule, true, L"Deploy Wizard - Schedule");
        sheet->m_pPropPageDeployData = new CPropPageDeployData(sheet, &sheet->m_vecInitialSelection);
        sheet->AddDeployPage(sheet->m_pPropPageDeployData, true, L"Deploy Wizard - Data");
    } catch (...) {
        sheet->DeletePages();
        delete sheet;
        return nullptr;
    }
    return sheet;
}

void CPropSheetDeploy::Display(CWnd* pParent, UINT uiNotifyMessage, const SDeploySearchBasicCriteria& criteriaBasic,
                               const SDeploySearchAdvancedCriteria& criteriaAdvanced,
                               const CPropPageDeploySearchAssignedAddOns::SData& criteriaAddOns,
                               const std::uint16_t* pusServerId, bool bWizard, bool bTreeView, UINT uiInitialPage)
{
    if (CPropSheetDeploy* sheet =
            MakeNewSearchBasedSheet(pParent, uiNotifyMessage, criteriaBasic, criteriaAdvanced, criteriaAddOns,
                                    pusServerId, bWizard, bTreeView, uiInitialPage))
        Show(sheet, pParent, uiNotifyMessage);
}

CPropSheetDeploy* CPropSheetDeploy::MakeNewSearchBasedSheet(
    CWnd* pParent, UINT uiNotifyMessage, const SDeploySearchBasicCriteria& criteriaBasic,
    const SDeploySearchAdvancedCriteria& criteriaAdvanced,
    const CPropPageDeploySearchAssignedAddOns::SData& criteriaAddOns, const std::uint16_t* pusServerId, bool bWizard,
    bool bTreeView, UINT uiInitialPage)
{
    CWaitCursor wait;
    auto* sheet = new (std::nothrow)
        CPropSheetDeploy(eKindSearchBased, L"Create a new search based deploy task", pParent, uiNotifyMessage,
                         pusServerId ? *pusServerId : 255, bWizard, bTreeView, /*bResizable=*/true, uiInitialPage);
    if (!sheet)
        return nullptr;
    try {
        sheet->m_pPropPageDeployOptions = new CPropPageDeployOptions(sheet);
        sheet->AddDeployPage(sheet->m_pPropPageDeployOptions, true, L"Deploy Wizard - Options");
        sheet->m_pPropPageDeploySchedule = new CPropPageDeploySchedule(sheet);
        sheet->AddDeployPage(sheet->m_pPropPageDeploySchedule, true, L"Deploy Wizard - Schedule");
        sheet->m_pPropPageDeploySearchBasic = new CPropPageDeploySearchBasic(sheet);
        sheet->m_pPropPageDeploySearchBasic->SetCriteria(criteriaBasic);
        sheet->AddDeployPage(sheet->m_pPropPageDeploySearchBasic, true, L"Deploy Wizard - Search criteria");
        sheet->m_pPropPageDeploySearchAdvanced = new CPropPageDeploySearchAdvanced(sheet);
        sheet->m_pPropPageDeploySearchAdvanced->SetCriteria(criteriaAdvanced);
        sheet->AddDeployPage(sheet->m_pPropPageDeploySearchAdvanced, true,
                             L"Deploy Wizard - Additional search criteria");
        sheet->m_pPropPageDeploySearchAssignedAddOns = new CPropPageDeploySearchAssignedAddOns(sheet);
        sheet->m_pPropPageDeploySearchAssignedAddOns->SetData(criteriaAddOns);
        sheet->AddDeployPage(sheet->m_pPropPageDeploySearchAssignedAddOns, true,
                             L"Deploy Wizard - AddOn search criteria");
    } catch (...) {
        sheet->DeletePages();
        delete sheet;
        return nullptr;
    }
    return sheet;
}

void CPropSheetDeploy::FillPropPageDeployScheduleDataFromTaskData(CPropPageDeploySchedule::STaskData& data,
                                                                  const CDBTask& task)
{
    data.m_uuidTask = task.TaskID;
    data.m_strAgent = task.Host;
    data.m_strName = task.Name;
    data.m_strDescription = task.Note;
    data.m_i64Start = task.StartDateTime;
    data.m_i64End = task.EndDateTime;
    data.m_iTriggerMode = CDBTask::GetTriggerMode(task.StartDateTime, task.EndDateTime);
    if (data.m_iTriggerMode == CDBTask::eTriggerModeRecurring ||
        data.m_iTriggerMode == CDBTask::eTriggerModeRecurringForever) {
        std::uint32_t count = static_cast<std::uint32_t>(data.m_iIntervalCount);
        std::uint32_t unit = static_cast<std::uint32_t>(data.m_iIntervalUnit);
        CDBTask::SplitInterval(task.Interval, count, unit, /*oneIsCount=*/false);
        data.m_iIntervalCount = static_cast<std::int32_t>(count);
        data.m_iIntervalUnit = static_cast<std::int32_t>(unit);
    } else {
        data.m_iIntervalUnit = CDBTask::eIntervalUnitNone;
    }
}

void CPropSheetDeploy::Display(CWnd* pParent, UINT uiNotifyMessage, const std::uint16_t* pusServerId,
                               const CUUID& uuidTask, bool bTreeView, bool bEditable, UINT uiInitialPage)
{
    if (CPropSheetDeploy* sheet =
            MakeStoredTaskSheet(pParent, uiNotifyMessage, pusServerId, uuidTask, bTreeView, bEditable, uiInitialPage))
        Show(sheet, pParent, uiNotifyMessage);
}

CPropSheetDeploy* CPropSheetDeploy::MakeStoredTaskSheet(CWnd* pParent, UINT uiNotifyMessage,
                                                        const std::uint16_t* pusServerId, const CUUID& uuidTask,
                                                        bool bTreeView, bool bEditable, UINT uiInitialPage)
{
    constexpr const wchar_t* kNotDisplayed = L"\nThe properties of this task can therefore not be displayed!";
    const std::uint16_t serverId = pusServerId ? *pusServerId : 0;
    if (uuidTask.IsNull()) {
        AfxMessageBox((std::wstring(L"The UUID of this task is invalid!") + kNotDisplayed).c_str(), MB_OK);
        return nullptr;
    }
    if (serverId == 0) {
        AfxMessageBox(
            (std::wstring(L"You are not logged into the server where this task is stored!") + kNotDisplayed).c_str(),
            MB_OK);
        return nullptr;
    }
    CKezDbServer* server = ConnectedServer(serverId);
    if (!server) {
        AfxMessageBox(
            (std::wstring(L"You are not anymore logged into the server where this task is stored!") + kNotDisplayed)
                .c_str(),
            MB_OK);
        return nullptr;
    }
    CWaitCursor wait;

    CDBTask task;
    task.TaskID = uuidTask;
    CVDBConstants::DBERROR error;
    CVDBRow row;
    if (!CDBTask::ReadTask(server, task, error, &row, nullptr)) {
        if (CDBTask::IsTaskDoesNotExistError(error))
            AfxMessageBox(L"This task does not exist on the server anymore!\nThe properties of this task cannot be "
                          L"displayed!\n\nNote:\nTasks get automatically deleted, if they are just scheduled "
                          L"once,\nbut also if recurring ones reached their end date!\nAlso it is possible to delete "
                          L"tasks manually!\nThus, if you try to display the properties of finished/scheduled "
                          L"tasks,\nit is well possible that the task does not exist anymore.",
                          MB_OK);
        else
            AfxMessageBox((L"Sorry, this task could not be read from the server!\nThe properties of this task cannot "
                           L"be displayed!\n\nThe reason therefore is:\n" +
                           CKezDbServerBase::GetErrorString(error, false, false))
                              .c_str(),
                          MB_OK);
        return nullptr;
    }

    const CVXMLDeployTaskCommandIO io(task.Command);
    const CVXMLDeployTaskCommand& command = io.GetCommand();
    const SDeployTaskOptions& options = command.Options;
    const bool bTavikDataSync = command.DeployListFiles.empty() &&
                                options.DeployMode == SDeployTaskOptions::DeployModeFileBased &&
                                options.SynchTavikData != 0;

    const SDeployTaskSearchEntry& search = command.GetFirstSearchEntry();
    if (options.DeployMode == SDeployTaskOptions::DeployModeSearchBased && !search.FolderId.IsNull() &&
        server->GetTypeEx(search.FolderId) == 0) {
        const std::wstring question =
            L"This search based deploy task is currently not deploying any files,\nbecause it has specified a folder "
            L"to search in,\nthat does not exist anymore on the source server '" +
            CKezDbServerBase::GetDisplayName(server) +
            L"'.\n\nIt is recommended to delete this search based deploy task.\nOtherwise another folder should be "
            L"specified to search in.\n\nDo you want to delete this search based deploy task now?";
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES) {
            CVDBConstants::DBERROR deleteError;
            CDBTask::DeleteTask(server, task.TaskID, deleteError);
            return nullptr;
        }
        uiInitialPage = 2;
    }

    if (task.Interval == -4)
        task.Interval = -3;

    std::vector<CPropPageDeployOptions::STargetServer> targets;
    for (const SDeployTaskTargetServer& target : command.DestinationServers)
        targets.push_back({target.Namingservice, target.ServerName});
    const CUUID targetFolder =
        command.DestinationServers.empty() ? CUUID() : command.DestinationServers.front().DeployTargetUUID;

    const bool bRealTime = options.DeployMode == SDeployTaskOptions::DeployModeRealtime;
    if (bRealTime)
        bEditable = false;

    const std::uint32_t kind =
        options.DeployMode == SDeployTaskOptions::DeployModeSearchBased ? eKindSearchBased : eKindFileBased;
    const std::wstring caption = L"Properties of deploy task '" + task.Name + L"'";
    auto* sheet =
        new (std::nothrow) CPropSheetDeploy(kind, caption.c_str(), uiNotifyMessage, pParent, serverId, bTreeView,
                                            /*bResizable=*/true, bEditable, uiInitialPage, command.DestinationServers);
    if (!sheet)
        return nullptr;
    sheet->m_rowStored = row;
    sheet->m_bTavikDataSync = bTavikDataSync;

    CPropPageDeployOptions::SOptions pageOptions;
    pageOptions.m_vecTargetServers = targets;
    pageOptions.m_uuidTargetFolder = targetFolder;
    pageOptions.m_iOverwriteObjects = options.OverwriteExistingObjects ? 1 : 0;
    pageOptions.m_iOverwriteReferences = options.OverwriteExistingReferences ? 1 : 0;
    pageOptions.m_iUseSourceOwner = options.KeepOriginalOwner ? 1 : 0;
    pageOptions.m_iBehavior = static_cast<std::int32_t>(options.CopyMode);
    pageOptions.m_iProcessingSequence = static_cast<std::int32_t>(options.CopyBehaviour);
    pageOptions.m_iOverwriteCreationDate = options.OverwriteCreationDate ? 1 : 0;
    pageOptions.m_iOverwriteModificationDate = options.OverwriteModificationDate ? 1 : 0;

    CPropPageDeploySchedule::STaskData schedule;
    schedule.m_iTriggerMode = CPropPageDeploySchedule::eTriggerOnce;
    schedule.m_iIntervalUnit = CPropPageDeploySchedule::eUnitDays;
    schedule.m_iIntervalCount = 1;
    FillPropPageDeployScheduleDataFromTaskData(schedule, task);
    schedule.m_bRealTime = bRealTime;
    if (bRealTime) {
        schedule.m_bRealTimeDelete = options.DoDelete;
        schedule.m_uiSyncFlags = options.SynchSystemData;
        if (schedule.m_uiSyncFlags & SDeployTaskOptions::SynchSystemDataAll)
            schedule.m_uiSyncFlags = (schedule.m_uiSyncFlags & ~0x01u) | 0xFEu;
    }
    schedule.m_iSyncTavikData = options.SynchTavikData == 1 ? 1 : 0;

    try {
        sheet->m_pPropPageDeployOptions = new CPropPageDeployOptions(sheet);
        sheet->m_pPropPageDeployOptions->SetOptions(pageOptions);
        sheet->m_pPropPageDeploySchedule = new CPropPageDeploySchedule(sheet, schedule);
        switch (options.DeployMode) {
        case SDeployTaskOptions::DeployModeSearchBased: {
            // The stored free-text where mode goes to the page's where mode; the object type
            // stays the type value. Storing writes them back the same way.
            SDeploySearchBasicCriteria basic;
            std::wstring text;
            bool bFreeText = false;
            std::uint32_t where = 0;
            kez::search::ParseFreeTextSearchString(text, bFreeText, where, search.Name);
            if (bFreeText && text == L"*")
                text.clear();
            basic.bFreeText = bFreeText;
            basic.strText = text;
            basic.usTypeValue = search.FileType;
            basic.llCreatedFrom = search.CreatedFrom;
            basic.llCreatedTo = search.CreatedTo;
            basic.llModifiedFrom = search.ModifiedFrom;
            basic.llModifiedTo = search.ModifiedTo;
            basic.bUseGroups = search.GroupIDs;
            basic.usOwner = search.Owner;
            basic.usModifier = search.Modifier;
            basic.usCheckedOutBy = search.CheckedOutBy;
            basic.uuidFolder = search.FolderId;
            basic.bIncludeSubfolders = search.UseSubFolders;
            basic.uiWhereMode = bFreeText ? where : 0;
            sheet->m_pPropPageDeploySearchBasic = new CPropPageDeploySearchBasic(sheet);
            sheet->m_pPropPageDeploySearchBasic->SetCriteria(basic);

            // The command keeps sizes in kilobytes, the page in bytes.
            SDeploySearchAdvancedCriteria advanced;
            advanced.uiSizeFrom = static_cast<std::uint32_t>(SizeInBytes(search.FileSizeFrom));
            advanced.uiSizeTo = static_cast<std::uint32_t>(SizeInBytes(search.FileSizeTo));
            advanced.bUseRights = search.UseRights;
            advanced.usRights = search.Rights;
            advanced.vecKeywords = search.KeywordEntrys;
            advanced.bKeywordsAll = search.KeywordAndOr;
            advanced.vecReferences = search.UUIDEntrys;
            advanced.bReferencesAll = search.UIDAndOr;
            advanced.uiLinkType = search.LinkType;
            sheet->m_pPropPageDeploySearchAdvanced = new CPropPageDeploySearchAdvanced(sheet);
            sheet->m_pPropPageDeploySearchAdvanced->SetCriteria(advanced);

            sheet->m_pPropPageDeploySearchAssignedAddOns = new CPropPageDeploySearchAssignedAddOns(sheet);
            sheet->m_pPropPageDeploySearchAssignedAddOns->SetData(
                CPropPageDeploySearchAssignedAddOns::SData(search.Attribute, serverId));
            break;
        }
        case SDeployTaskOptions::DeployModeFileBased:
        case SDeployTaskOptions::DeployModeRealtime:
            sheet->m_vecStoredObjects = command.DeployListFiles;
            sheet->m_pPropPageDeployData = new CPropPageDeployData(sheet, &sheet->m_vecStoredObjects);
            break;
        default:
            delete sheet->m_pPropPageDeployOptions;
            delete sheet->m_pPropPageDeploySchedule;
            delete sheet;
            return nullptr;
        }
    } catch (...) {
        delete sheet->m_pPropPageDeployOptions;
        delete sheet->m_pPropPageDeploySchedule;
        delete sheet->m_pPropPageDeploySearchBasic;
        delete sheet->m_pPropPageDeploySearchAdvanced;
        delete sheet->m_pPropPageDeploySearchAssignedAddOns;
        delete sheet->m_pPropPageDeployData;
        delete sheet;
        return nullptr;
    }

    sheet->AddDeployPage(sheet->m_pPropPageDeployOptions, uiInitialPage != 0, nullptr);
    sheet->AddDeployPage(sheet->m_pPropPageDeploySchedule, bEditable, nullptr);
    if (sheet->m_pPropPageDeploySearchBasic) {
        sheet->AddDeployPage(sheet->m_pPropPageDeploySearchBasic, false, nullptr);
        sheet->AddDeployPage(sheet->m_pPropPageDeploySearchAdvanced, false, nullptr);
        sheet->AddDeployPage(sheet->m_pPropPageDeploySearchAssignedAddOns, true, nullptr);
    } else {
        sheet->AddDeployPage(sheet->m_pPropPageDeployData, true, nullptr);
    }
    return sheet;
}

// ---- The window ----

int CPropSheetDeploy::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (m_uiKind != eKindFileBased && m_uiKind != eKindSearchBased)
        return -1;
    return CVPropSheetBase::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

BOOL CPropSheetDeploy::OnInitDialog()
{
    const BOOL result = CVPropSheetBase::OnInitDialog();
    if (IsViewOnly() && !m_bEditable) {
        std::wstring caption;
        GetWindowText(caption);
        SetWindowText((caption + L" (View mode!)").c_str());
    }
    if (CWnd* apply = GetDlgItem(kApplyCommandId))
        apply->ShowWindow(SW_HIDE);
    // The pages that must exist before they are first shown get their windows now; the
    // start page stays the active one.
    if (!IsWizard() && !m_vecPrematurePages.empty()) {
        const int active = GetActiveIndex();
        for (const int page : m_vecPrematurePages)
            if (page != active && page < GetPageCount() && !GetPage(page)->GetSafeHwnd())
                SetActivePage(page);
        if (GetActiveIndex() != active)
            SetActivePage(active);
    }
    return result;
}

void CPropSheetDeploy::OnDestroy()
{
    if ((m_bDeployAgentToRegister || m_bRegisteredWithAgent) && GetSafeHwnd()) {
        CDeployAgentTCPCommunicationManager& manager = CDeployAgentTCPCommunication::GetInstance()->GetManager();
        if (m_bRegisteredWithAgent)
            manager.UnRegister(m_addrRegistered, GetSafeHwnd());
        if (m_bDeployAgentToRegister && !(m_bRegisteredWithAgent && m_addrRegistered == m_addrDeployAgent))
            manager.UnRegister(m_addrDeployAgent, GetSafeHwnd());
        m_bRegisteredWithAgent = false;
    }
    m_eHandOver = eHandOverNone;
    delete m_pDBTaskStored;
    m_pDBTaskStored = nullptr;
    delete m_pvecStoredTargetServers;
    m_pvecStoredTargetServers = nullptr;
    CVPropSheetBase::OnDestroy();
}

void CPropSheetDeploy::OnApply() {}

LRESULT CPropSheetDeploy::OnConnectionIsClosed(WPARAM, LPARAM)
{
    if (m_eHandOver != eHandOverNone)
        FailHandOver(L"the connection to the deploy agent was closed");
    return 0;
}

// ---- What the pages call ----

void CPropSheetDeploy::SetDeployAgentToRegister(bool bChanged, const std::string& strAgentName,
                                                const ACE_INET_Addr* pAddress)
{
    m_bDeployAgentToRegister = bChanged;
    if (!bChanged)
        return;
    if (!pAddress) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return;
    }
    m_addrDeployAgent = *pAddress;
    m_strDeployAgentName = strAgentName;
}

void CPropSheetDeploy::SetSearchPageWizardButtons()
{
    SetWizardButtons(m_bSkipAnalysis ? (PSWIZB_BACK | PSWIZB_FINISH) : (PSWIZB_BACK | PSWIZB_NEXT));
}

bool CPropSheetDeploy::IsToUseFreetext() const
{
    return m_pPropPageDeploySearchBasic && m_pPropPageDeploySearchBasic->IsToUseFreetext();
}

bool CPropSheetDeploy::IsToUseSearchInAddOns() const
{
    return m_pPropPageDeploySearchAssignedAddOns && m_pPropPageDeploySearchAssignedAddOns->IsToUseSearchInAddOns();
}

void CPropSheetDeploy::HandleIsToUseFreetextChange(bool bIsToUseFreetext)
{
    if (m_pPropPageDeploySearchAdvanced)
        m_pPropPageDeploySearchAdvanced->HandleIsToUseFreetextChange(bIsToUseFreetext);
}

void CPropSheetDeploy::HandleIsToUseSearchInAddOnsChange(bool bIsToUseSearchInAddOns)
{
    if (!m_pPropPageDeploySearchBasic)
        return;
    m_pPropPageDeploySearchBasic->HandleIsToUseSearchInAddOnsChange(bIsToUseSearchInAddOns);
    if (m_pPropPageDeploySearchAdvanced)
        m_pPropPageDeploySearchAdvanced->HandleIsToUseSearchInAddOnsChange(bIsToUseSearchInAddOns);
}

// ---- Ending a store ----

bool CPropSheetDeploy::IsExistingTaskUpdate() const
{
    return IsViewOnly() && !IsWizard();
}

void CPropSheetDeploy::EnableOkCancel(bool bEnable)
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(bEnable ? TRUE : FALSE);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->EnableWindow(bEnable ? TRUE : FALSE);
}

void CPropSheetDeploy::CloseAsOk()
{
    CVPropSheetBase::OnOK();
}

void CPropSheetDeploy::DisplayErrorMessageForFailedSave(const std::wstring& strMessage, bool bClose, bool bDeleteTask)
{
    if (bDeleteTask && m_pDBTaskStored && !m_pDBTaskStored->TaskID.IsNull()) {
        if (CKezDbServer* source = ConnectedServer(m_usServerId)) {
            CVDBConstants::DBERROR error;
            CDBTask::DeleteTask(source, m_pDBTaskStored->TaskID, error);
        }
        // Taken back: a retry writes the task anew.
        delete m_pDBTaskStored;
        m_pDBTaskStored = nullptr;
    }
    if (!strMessage.empty())
        ShowAppMessageBox(strMessage.c_str(), L"Error", MB_ICONEXCLAMATION | MB_OK, 0);
    m_bSaving = false;
    if (!bClose) {
        EnableOkCancel(true);
        EnableWindow(TRUE);
    } else {
        CloseAsOk();
    }
}

void CPropSheetDeploy::SetAgentAnswerTimeout(DWORD dwTimeoutMs)
{
    s_dwAgentAnswerTimeoutMs = dwTimeoutMs;
}

DWORD CPropSheetDeploy::GetAgentAnswerTimeout()
{
    if (s_dwAgentAnswerTimeoutMs != 0)
        return s_dwAgentAnswerTimeoutMs;
    const std::uint32_t seconds = CKezDbI::GetGlobalTimeout();
    return seconds == 0 ? 30000 : static_cast<DWORD>(std::min<std::uint32_t>(seconds, 3600) * 1000);
}
