#include "actionlog/ActionLogWorkerCopyEtcRowFiles.h"

#include "abstractdata/RowFiles.h"
#include "actionlog/DlgActionLog.h"
#include "controls/DlgCopyOrMove.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "servers/KezDbServer.h"
#include "servers/KezDbServers.h"
#include "utilities/KezDebug.h"
#include "utilities/TextConversion.h"

using namespace kez::actionlog;
using kez::utils::WideToUtf8;

const CUUID CActionLogWorkerCopyEtcRowFiles::kNoTargetFolder("11111111-1111-1111-1111111111111111");

namespace {

bool IsContainer(std::uint16_t type)
{
    return type == 1 || type == 2;
}

// The folder's path without its leading '/'.
std::wstring PathText(CKezDbServer& server, const CUUID& folder)
{
    std::wstring path = server.GetPathName(folder, false);
    if (!path.empty() && path.front() == L'/')
        path.erase(0, 1);
    return path;
}

} // namespace

CActionLogWorkerCopyEtcRowFiles::CActionLogWorkerCopyEtcRowFiles(std::uint16_t sourceServerId,
                                                                 std::uint16_t targetServerId)
    : CActionLogWorkerBaseRowFiles(L"", L"", L"", sourceServerId), m_targetServerId(targetServerId),
      m_targetFolder(kNoTargetFolder)
{
    const std::wstring name = IsSameServer() ? L"CopyEtcOfFiles" : L"DeployDirectCopyOfFiles";
    std::wstring subFolder;
    std::wstring fileName;
    if (CKezDbServer* server = CKezDbServers::Instance()->GetServer(sourceServerId)) {
        const std::wstring serverName = server->GetServerNameForFileName();
        const std::wstring userName = server->GetUserNameForFileName();
        subFolder = serverName + L"\\" + name + L"\\" + userName;
        fileName = serverName + L"_" + name + L"_" + userName;
    }
    SetLogNames(name, subFolder, fileName);
}

CActionLogWorkerCopyEtcRowFiles::CActionLogWorkerCopyEtcRowFiles(const CActionLogWorkerCopyEtcRowFiles& other)
    : CActionLogWorkerBaseRowFiles(other), m_targetServerId(other.m_targetServerId), m_mode(other.m_mode),
      m_targetFolder(other.m_targetFolder)
{
}

CActionLogWorkerCopyEtcRowFiles::~CActionLogWorkerCopyEtcRowFiles() = default;

UINT CActionLogWorkerCopyEtcRowFiles::GetMessageIdCopyEtcDone()
{
    static const UINT id = ::RegisterWindowMessageW(L"KezDbManagerCActionLogWorkerCopyEtcRowFilesCopyEtcDone");
    return id;
}

CActionLogWorkerBase* CActionLogWorkerCopyEtcRowFiles::Clone() const
{
    if (GetSourceServerId() == 0 || GetSourceServerId() == kNoServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A copy worker without source server is cloned", true);
    return new CActionLogWorkerCopyEtcRowFiles(*this);
}

CDlgActionLog* CActionLogWorkerCopyEtcRowFiles::OpenActionLog(std::uint16_t sourceServerId,
                                                              const std::vector<CRow*>& rows,
                                                              std::uint16_t targetServerId, const CUUID& targetFolder,
                                                              std::uint32_t mode, CWnd* parent, bool reuse,
                                                              HWND notifyWindow, int* result)
{
    if (result)
        *result = 0;
    // The direct copy between servers has no processing yet.
    if (targetServerId != sourceServerId)
        return nullptr;
    std::wstring displayName;
    if (CKezDbServer* server = CKezDbServers::Instance()->GetServer(sourceServerId))
        displayName = CKezDbServerBase::GetDisplayName(server);
    const bool allReferences = mode == eCopyEtcDuplicateAllReferences;
    SActionLogParams params(
        allReferences ? L"Duplicate with all references..." : L"Duplicate, Link or Move...",
        (allReferences ? L"Duplicate... (on server '" : L"Duplicate, Link or Move... (on server '") + displayName +
            L"')",
        L"&Proceed", 0, true, false, true, false, true, true, !allReferences, false, true, true, true, false, false,
        true, allReferences, false, true, 0);
    params.m_bProgressColumn = allReferences;
    params.m_bProgressInfoColumn = allReferences;
    CDlgActionLog* window = nullptr;
    {
        const CActionLogWorkerCopyEtcRowFiles prototype(sourceServerId, targetServerId);
        window = CDlgActionLog::Open(params, prototype, parent, reuse, notifyWindow);
    }
    if (!window) {
        AfxMessageBox(L"Failed to open the action log window for 'Duplicate, Link or Move'!", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    window->SetActionMode(GetCopyEtcOperationFlag(mode));
    auto* worker = dynamic_cast<CActionLogWorkerCopyEtcRowFiles*>(window->GetWorker());
    if (!worker) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The window's worker is no copy worker", true);
    } else {
        worker->SetTargetFolder(targetFolder);
        worker->SetTargetServerId(targetServerId);
        worker->SetMode(mode);
        if (mode != eCopyEtcDuplicateAllReferences && mode != eCopyEtcAsk)
            worker->SetPrepared(true);
        const int added = worker->AddToActionLog(rows);
        if (result)
            *result = added;
    }
    return window->DestroyIfHiddenAndEmpty() ? nullptr : window;
}

CDlgActionLog* CActionLogWorkerCopyEtcRowFiles::OpenActionLogForSelection(
    std::uint16_t sourceServerId, CVListCtrl* list, int start, std::uint16_t targetServerId, const CUUID& targetFolder,
    std::uint32_t mode, CWnd* parent, bool reuse, HWND notifyWindow, int* result)
{
    if (result)
        *result = 0;
    std::vector<CRow*> rows;
    if (!CollectSelectedRows(list, start, rows))
        return nullptr;
    return OpenActionLog(sourceServerId, rows, targetServerId, targetFolder, mode, parent, reuse, notifyWindow, result);
}

void CActionLogWorkerCopyEtcRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFiles::DefineColumns(columns);
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    for (const auto& [id, title, width] :
         {std::tuple{kColAction, L"Action", 70u}, std::tuple{kColFrom, L"From", 130u}, std::tuple{kColTo, L"To", 130u},
          std::tuple{kColSourceFolder, L"UUID of source folder", 230u},
          std::tuple{kColTargetFolder, L"UUID of target folder", 230u}}) {
        SVListCtrlColumn column;
        column.m_iId = id;
        column.m_strName = title;
        column.m_uiWidth = width;
        column.m_ValueText = SVListCtrlColumnADInfo(KezAD::GetPlainTexter(), nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
        columns.emplace_back(id, column);
    }
}

bool CActionLogWorkerCopyEtcRowFiles::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    CActionLogWorkerBaseRowFiles::GetColumnIds(ids);
    ids.insert(kColSourceFolder);
    ids.insert(kColTargetFolder);
    return true;
}

bool CActionLogWorkerCopyEtcRowFiles::IsSameSource(const CActionLogWorkerBase* other) const
{
    const auto* worker = dynamic_cast<const CActionLogWorkerCopyEtcRowFiles*>(other);
    if (!worker) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The other worker is no copy worker", true);
        return false;
    }
    return worker->GetSourceServerId() == GetSourceServerId() && worker->m_targetServerId == m_targetServerId &&
           IsSameServer();
}

int CActionLogWorkerCopyEtcRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window || m_targetFolder == kNoTargetFolder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no window or target folder", true);
        return eNothingToAdd;
    }
    if (m_mode == eCopyEtcDuplicateAllReferences)
        return eAdded; // the entries are made at once
    bool containers = false;
    for (const CRow* row : items)
        if (const auto* file = dynamic_cast<const CRowFiles*>(row))
            containers = containers || (file->HasColumn(CRowFiles::eColType) && IsContainer(file->GetType()));
    CDlgCopyOrMove dialog(containers, window);
    const auto answer = static_cast<std::uint32_t>(dialog.DoModal());
    if (answer < eCopyEtcLink || answer > eCopyEtcDuplicate)
        return eCancelled;
    m_mode = answer;
    return eAdded;
}

int CActionLogWorkerCopyEtcRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer || m_targetFolder == kNoTargetFolder) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The copy worker has no window, server or target", true);
        return eNothingToAdd;
    }
    if (m_mode < eCopyEtcLink || m_mode > eCopyEtcDuplicateAllReferences)
        return eCancelled;
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    window->SetActionMode(GetCopyEtcOperationFlag(m_mode));
    const std::wstring target = PathText(*server, m_targetFolder);
    std::map<CUUID, std::wstring> sources;
    const unsigned n = static_cast<unsigned>(items.size());
    ShowProgress(L"Preparing items for adding to the Action Log...", n);
    std::vector<CRow*> entries;
    for (unsigned i = 0; i < n; ++i) {
        if (IsProgressUpdateDue(i + 1, 50, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(i + 1) + L" of " + std::to_wstring(n));
        const auto* file = dynamic_cast<const CRowFiles*>(items[i]);
        CRowFiles* entry = CreateEntryRow(items[i]);
        if (!file || !entry) {
            delete entry;
            for (CRow* made : entries)
                delete made;
            HideProgress();
            return eNotPrepared;
        }
        std::uint32_t mode = m_mode;
        if (IsContainer(entry->GetType()))
            mode = eCopyEtcMove;
        CUUID source;
        if (file->GetFolderUUIDValue())
            source = file->GetFolderUUID();
        if (!source.IsNull())
            entry->AddFolderUUID(source);
        if (file->HasColumn(CRowFiles::eColFolderLinks) && file->GetFolderUUIDValue() == nullptr)
            entry->AddFolderLinks(file->GetFolderLinkCount());
        auto [from, added] = sources.try_emplace(source);
        if (added)
            from->second = source.IsNull() ? L"Not available" : PathText(*server, source);
        entry->AddColumn<CTextWithUShort>(
            kColAction, CTextWithUShort(static_cast<std::uint16_t>(mode), GetCopyEtcActionText(mode)));
        entry->AddColumn<CUUID>(kColTargetFolder, m_targetFolder);
        entry->AddColumn<std::wstring>(kColTo, target);
        entry->AddColumn<std::wstring>(kColFrom, from->second);
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(i + 1));
    }
    HideProgress();
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerCopyEtcRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    auto* row = dynamic_cast<CRowFiles*>(item);
    if (!row)
        return false;
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    if (!row->HasColumn(kColAction) || !row->HasColumn(kColTargetFolder))
        return false;
    SCopyEtcItem copy;
    copy.uuid = row->GetUUID();
    if (row->HasColumn(CRowFiles::eColName))
        copy.name = WideToUtf8(row->GetName().GetText());
    if (row->HasColumn(CRowFiles::eColType))
        copy.type = row->GetType();
    if (row->GetFolderUUIDValue())
        copy.sourceFolder = row->GetFolderUUID();
    if (row->HasColumn(CRowFiles::eColFolderLinks))
        copy.folderLinkCount = row->GetFolderLinkCount();
    copy.targetFolder = row->GetColumn<CUUID>(kColTargetFolder);
    SItemOutcome outcome;
    switch (row->GetColumn<CTextWithUShort>(kColAction).GetUShort()) {
    case eCopyEtcLink:
        outcome = LinkItem(*session, copy);
        break;
    case eCopyEtcMove:
        outcome = MoveItem(*session, copy);
        break;
    case eCopyEtcDuplicate:
    case eCopyEtcDuplicateAllReferences:
        outcome = DuplicateItem(
            *session, copy, row->GetColumn<CTextWithUShort>(kColAction).GetUShort() == eCopyEtcDuplicateAllReferences,
            m_duplicates);
        break;
    default:
        return true;
    }
    if (!outcome.ok)
        ok = false;
    if (!outcome.info.empty())
        window->SetInfo(outcome.info);
    if (!outcome.errorCode.empty())
        window->SetErrorCode(outcome.errorCode);
    if (outcome.done)
        window->PostToNotifyWindows(GetMessageIdCopyEtcDone(), 0, 0);
    return true;
}
