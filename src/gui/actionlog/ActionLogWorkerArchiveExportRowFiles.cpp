#include "gui/actionlog/ActionLogWorkerArchiveExportRowFiles.h"

#include "base/abstractdata/ADPolicies.h"
#include "base/abstractdata/ADTexterDataFileSizeInKBOrMBFromSizeInBytes.h"
#include "base/abstractdata/RowFiles.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/options/OptionsArchivesExport.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServerBase.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/FormatUtilities.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/actionlog/PreparationDialogs.h"
#include "gui/actionlog/VQZMDBArchiveActionLog.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr const wchar_t* kWorkerName = L"ExportToArchive";

bool AllLinkNamesByDefault()
{
    return CKezDbManagerOptions::Instance()->GetOptionsArchivesExport()->CopyValue<bool>(
        COptionsArchivesExport::idDefaultAllLinknames);
}

std::pair<std::wstring, std::wstring> LogNames(std::uint16_t serverId)
{
    return CActionLogWorkerBaseForOneSourceServer::GetLogNames(kWorkerName, serverId);
}

} // namespace

CActionLogWorkerArchiveExportRowFiles::CActionLogWorkerArchiveExportRowFiles(std::uint16_t serverId,
                                                                             const SFilePathParts& archivePath)
    : CActionLogWorkerArchiveRowFilesBase(kWorkerName, LogNames(serverId).first, LogNames(serverId).second, serverId,
                                          archivePath)
{
}

CActionLogWorkerArchiveExportRowFiles::CActionLogWorkerArchiveExportRowFiles(
    const CActionLogWorkerArchiveExportRowFiles& other)
    : CActionLogWorkerArchiveRowFilesBase(other), m_mapEntryPoints(other.m_mapEntryPoints),
      m_bAllLinkNames(other.m_bAllLinkNames)
{
}

CActionLogWorkerArchiveExportRowFiles::~CActionLogWorkerArchiveExportRowFiles() = default;

CActionLogWorkerBase* CActionLogWorkerArchiveExportRowFiles::Clone() const
{
    return new CActionLogWorkerArchiveExportRowFiles(*this);
}

SActionLogParams CActionLogWorkerArchiveExportRowFiles::MakeParams(std::uint16_t serverId,
                                                                   const SFilePathParts& archivePath)
{
    std::wstring title = L"Export to archive '" + archivePath.GetFileName() + L"'...";
    const CKezDbServers* servers = CKezDbServers::PeekInstance();
    if (const std::wstring* name = servers ? servers->GetServerName(serverId) : nullptr)
        title += L" (from server '" + *name + L"')";
    SActionLogParams params(L"Export to archive...", std::move(title), L"&Export", 698, /*actionIsDefault=*/true,
                            /*iconForWindow=*/false, /*iconInDialog=*/true, /*writeLogFile=*/false, /*reuse=*/true,
                            /*showReuseOptions=*/true, /*skipDuplicates=*/true, /*closeIfNoProblems=*/false,
                            /*warnNotInserted=*/true, /*showWarnNotInserted=*/true, /*createHidden=*/true,
                            /*statusColumn=*/false, /*noRemove=*/false, /*acceptDrops=*/true, /*offerRetry=*/false,
                            /*startImmediately=*/false, /*showWhenFilled=*/true);
    params.m_bProgressColumn = true;
    return params;
}

CDlgActionLog* CActionLogWorkerArchiveExportRowFiles::OpenActionLog(std::uint16_t serverId,
                                                                    const std::vector<CRow*>& rows,
                                                                    const SFilePathParts& archivePath, CWnd* parent,
                                                                    int* result, bool reuse, HWND notifyWindow)
{
    int ignored = 0;
    int& code = result ? *result : ignored;
    code = eOpenDone;
    if (!CanOpenArchiveForWriting(archivePath.GetFullPath(), true)) {
        code = eOpenNotWritable;
        return nullptr;
    }
    if (serverId == 0 || serverId >= kNoServer) {
        code = eOpenNoServer;
        return nullptr;
    }
    CDlgActionLog* window = nullptr;
    {
        const CActionLogWorkerArchiveExportRowFiles prototype(serverId, archivePath);
        window = CDlgActionLog::Open(MakeParams(serverId, archivePath), prototype, parent, reuse, notifyWindow);
    }
    if (!window) {
        AfxMessageBox(L"Failed to open the action log window for 'Export to archive'!", MB_OK);
        code = eOpenNoWindow;
        return nullptr;
    }
    auto* worker = dynamic_cast<CActionLogWorkerArchiveExportRowFiles*>(window->GetWorker());
    if (!worker) {
        window->DestroyIfHiddenAndEmpty();
        code = eOpenNoWorker;
        return nullptr;
    }
    code = worker->AddToActionLog(rows);
    if (code != eAdded) {
        window->DestroyIfHiddenAndEmpty();
        return nullptr;
    }
    return window;
}

CDlgActionLog* CActionLogWorkerArchiveExportRowFiles::OpenActionLogForSelection(
    std::uint16_t serverId, CVListCtrl* list, const SFilePathParts& archivePath, int firstItem, CWnd* parent,
    int* result, bool reuse, HWND notifyWindow)
{
    int ignored = 0;
    int& code = result ? *result : ignored;
    code = eOpenDone;
    if (!list || (firstItem < 0 && list->GetNextItem(-1, LVNI_SELECTED) < 0))
        return nullptr;
    if (!CanOpenArchiveForWriting(archivePath.GetFullPath(), true)) {
        code = eOpenNotWritable;
        return nullptr;
    }
    std::vector<CRow*> rows;
    if (!CollectSelectedRowsWaiting(list, firstItem, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, archivePath, parent, result, reuse, notifyWindow);
}

void CActionLogWorkerArchiveExportRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerArchiveRowFilesBase::DefineColumns(columns);
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    const ADTexter<unsigned long, ADTexterDataFileSizeInKBOrMBFromSizeInBytes> sizeTexter;
    struct SColumn
    {
        unsigned id;
        const wchar_t* title;
        std::uint32_t width;
        const KezAD::ADTexterBase& texter;
    };
    const SColumn definitions[] = {
        {kColObjects, L"Objects", 55, KezAD::GetPlainTexter()},
        {kColSize, L"Size", 70, sizeTexter},
    };
    for (const SColumn& definition : definitions) {
        SVListCtrlColumn column;
        column.m_iId = static_cast<std::int32_t>(definition.id);
        column.m_strName = definition.title;
        column.m_uiWidth = definition.width;
        column.m_uiAlignment = SVListCtrlColumn::kAlignRight;
        column.m_bSortable = true;
        column.m_ValueText = SVListCtrlColumnADInfo(definition.texter, nullTexter, L"N/A");
        column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
        columns.emplace_back(column.m_iId, column);
    }
}

int CActionLogWorkerArchiveExportRowFiles::PrepareAddToActionLogSpecialized(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    if (!window)
        return eNoWindow;
    const std::uint16_t serverId = GetSourceServerId();
    if ((serverId == 0 || serverId == kNoServer) && !IsServerIndependent())
        return eNoSourceServer;
    std::vector<CRowFiles*>& pending = GetPreparedItems();
    if (!pending.empty())
        return ePreparationPending;
    const std::size_t total = items.size();
    ShowProgress(L"Preparing items for adding to the Options window...",
                 static_cast<unsigned>(std::min<std::size_t>(total, UINT_MAX)));
    for (std::size_t i = 0; i < total; ++i) {
        const std::size_t count = i + 1;
        if (IsProgressUpdateDue(static_cast<unsigned>(std::min<std::size_t>(count, UINT_MAX)), 100, 1))
            SetProgressLine(L"Preparing item " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(count)) +
                            L" of " + KezUtilities::FormatNumber(static_cast<std::uint64_t>(total)));
        CRowFiles* item = items[i] ? CreateEntryRow(items[i]) : nullptr;
        if (!item) {
            HideProgress();
            return eNotPrepared;
        }
        const auto* file = static_cast<const CRowFiles*>(items[i]);
        if (file->HasColumn(CRowFiles::eColFolderUUID)) {
            const AD<CUUID>* folder = file->GetFolderUUIDValue();
            item->AddFolderUUID(folder && folder->Get() ? *folder->Get() : CUUID());
        }
        pending.push_back(item);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(std::min<std::size_t>(count, INT_MAX)));
    }
    HideProgress();
    m_bAllLinkNames = AllLinkNamesByDefault();
    m_usDialogServerId = serverId;
    const bool created = kez::actionlog::GetPreparationDialogs().CreatePrepareArchiveExport(
        window, &CDlgActionLog::m_stcuiMessageIdModelessPreparationFinished, &pending, &m_usDialogServerId,
        &GetArchivePath(), &m_bAllLinkNames, &m_mapEntryPoints);
    return created ? eAdded : eNotPrepared;
}

bool CActionLogWorkerArchiveExportRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CVQZMDBArchiveActionLog* archive = GetArchive();
    const auto* file = dynamic_cast<const CRowFiles*>(item);
    if (!file || !window || !archive || !archive->IsOpen()) {
        ok = false;
        return false;
    }
    archive->DoNotAddLinkedFolders(!m_bAllLinkNames);
    bool added = false;
    if (m_bAllLinkNames) {
        added = archive->Add(file->GetUUID(), true);
    } else {
        const CUUID folder = file->HasColumn(CRowFiles::eColFolderUUID) ? file->GetFolderUUID() : CUUID();
        added = archive->Add(folder, file->GetUUID(), true);
    }
    if (added) {
        if (auto point = m_mapEntryPoints.find(file->GetUUID()); point != m_mapEntryPoints.end())
            point->second = true;
        window->SetInfo(kInfoAdded);
        return true;
    }
    ok = false;
    window->SetInfo(kInfoFailed);
    // The archive keeps the server's error of a refused add; the session's may be older.
    window->SetErrorCode(CKezDbServerBase::GetErrorCodeAsString(archive->GetLastErrorDetail()));
    return true;
}

void CActionLogWorkerArchiveExportRowFiles::ApplyEntryPoints()
{
    CVQZMDBArchiveActionLog* archive = GetArchive();
    if (!archive)
        return;
    for (auto it = m_mapEntryPoints.begin(); it != m_mapEntryPoints.end();) {
        if (it->second && archive->AddEntryPoint(&it->first))
            it = m_mapEntryPoints.erase(it);
        else
            ++it;
    }
}
