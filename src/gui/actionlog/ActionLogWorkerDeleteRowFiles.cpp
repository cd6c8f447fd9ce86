#include "gui/actionlog/ActionLogWorkerDeleteRowFiles.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/actionlog/DlgActionLog.h"
#include "gui/controls/DlgAskExtended.h"
#include "gui/platform/ui/UiThread.h"

using namespace kez::actionlog;
using kez::utils::Utf8ToWide;
using kez::utils::WideToUtf8;

namespace {

SVListCtrlColumn TextColumn(std::int32_t id, const wchar_t* title, unsigned width,
                            const KezAD::ADTexterBase& texter = KezAD::GetPlainTexter())
{
    const KezAD::ADTexterNullGlobalDefault nullTexter;
    const KezAD::ADLesserNullGlobalDefault nullLesser;
    SVListCtrlColumn column;
    column.m_iId = id;
    column.m_strName = title;
    column.m_uiWidth = width;
    column.m_ValueText = SVListCtrlColumnADInfo(texter, nullTexter, L"N/A");
    column.m_ValueOrder = SVListCtrlColumnNullInfo(KezAD::GetPlainLesser(), nullLesser);
    return column;
}

SDeleteItem ItemOf(const CRowFiles& row)
{
    SDeleteItem item;
    item.uuid = row.GetUUID();
    if (row.HasColumn(CRowFiles::eColName))
        item.name = WideToUtf8(row.GetName().GetText());
    if (row.HasColumn(CRowFiles::eColType))
        item.type = row.GetType();
    if (row.HasColumn(CRowFiles::eColSizeAndType))
        item.size = row.GetSizeAndType().m_ui64Size;
    if (row.GetFolderUUIDValue())
        item.folder = row.GetFolderUUID();
    return item;
}

bool ContinueUnlessStopped(void* context)
{
    return !static_cast<CDlgActionLog*>(context)->IsStopRequested();
}

} // namespace

std::wstring& ADTexterDeleteMode::GetText(std::wstring& out, const unsigned short& mode) const
{
    out = GetDeleteModeText(mode);
    return out;
}

CActionLogWorkerDeleteRowFiles::CActionLogWorkerDeleteRowFiles(std::uint16_t serverId)
    : CActionLogWorkerBaseRowFiles(L"DeleteFiles", L"", L"", serverId)
{
    if (const auto names = GetServerLogNames(L"DeleteFiles", serverId))
        SetLogNames(L"DeleteFiles", names->first, names->second);
}

CActionLogWorkerDeleteRowFiles::CActionLogWorkerDeleteRowFiles(const CActionLogWorkerDeleteRowFiles& other)
    : CActionLogWorkerBaseRowFiles(other), m_mode(other.m_mode), m_lastAnswer(other.m_lastAnswer),
      m_bDeleted(other.m_bDeleted), m_ask(other.m_ask)
{
}

CActionLogWorkerDeleteRowFiles::~CActionLogWorkerDeleteRowFiles() = default;

CActionLogWorkerBase* CActionLogWorkerDeleteRowFiles::Clone() const
{
    if (GetSourceServerId() == 0 || GetSourceServerId() == kNoServer)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"A delete worker without server is cloned", true);
    return new CActionLogWorkerDeleteRowFiles(*this);
}

CDlgActionLog* CActionLogWorkerDeleteRowFiles::OpenActionLog(std::uint16_t serverId, const std::vector<CRow*>& rows,
                                                             CWnd* parent, bool reuse, HWND notifyWindow, unsigned mode)
{
    std::wstring displayName;
    if (CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId))
        displayName = CKezDbServerBase::GetDisplayName(server);
    // As the other file-row workers, but the close button is the default one.
    SActionLogParams params(L"Delete files...", L"Delete files... (on server '" + displayName + L"')", L"&Delete", 340,
                            /*actionIsDefault=*/false, /*iconForWindow=*/false, /*iconInDialog=*/true,
                            /*writeLogFile=*/false, /*reuse=*/true, /*showReuseOptions=*/true, /*skipDuplicates=*/true,
                            /*closeIfNoProblems=*/false, /*warnNotInserted=*/true, /*showWarnNotInserted=*/true,
                            /*createHidden=*/true, /*statusColumn=*/false, /*noRemove=*/false, /*acceptDrops=*/true,
                            /*offerRetry=*/false, /*startImmediately=*/false, /*showWhenFilled=*/true);
    CDlgActionLog* window = nullptr;
    {
        const CActionLogWorkerDeleteRowFiles prototype(serverId);
        window = CDlgActionLog::Open(params, prototype, parent, reuse, notifyWindow);
    }
    if (!window) {
        AfxMessageBox(L"Failed to open the action log window for deleting files!", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    auto* worker = dynamic_cast<CActionLogWorkerDeleteRowFiles*>(window->GetWorker());
    if (!worker) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The window's worker is no delete worker", true);
    } else {
        worker->SetMode(mode);
        worker->SetDeleted(true);
        worker->AddToActionLog(rows);
    }
    return window->DestroyIfHiddenAndEmpty() ? nullptr : window;
}

CDlgActionLog* CActionLogWorkerDeleteRowFiles::OpenActionLogForSelection(std::uint16_t serverId, CVListCtrl* list,
                                                                         int start, CWnd* parent, bool reuse,
                                                                         HWND notifyWindow, unsigned mode)
{
    std::vector<CRow*> rows;
    if (!CollectSelectedRows(list, start, rows))
        return nullptr;
    return OpenActionLog(serverId, rows, parent, reuse, notifyWindow, mode);
}

void CActionLogWorkerDeleteRowFiles::DefineColumns(CVListCtrl::ColumnDefinitions& columns)
{
    CActionLogWorkerBaseRowFiles::DefineColumns(columns);
    columns.emplace_back(kColPath, TextColumn(kColPath, L"Path", 200));
    columns.emplace_back(kColFolder, TextColumn(kColFolder, L"UUID of folder", 230));
    columns.emplace_back(kColMode, TextColumn(kColMode, L"Mode", 100, ADTexter<unsigned short, ADTexterDeleteMode>()));
}

void CActionLogWorkerDeleteRowFiles::ExecuteContextMenuCommand(const unsigned* commandId, CDlgActionLog* window)
{
    if (!commandId || *commandId != kCommandProperties || !window) {
        CActionLogWorkerBaseRowFiles::ExecuteContextMenuCommand(commandId, window);
        return;
    }
    CVListCtrl& list = window->GetList();
    if (list.GetSelectedCount() != 1)
        return;
    const int index = list.GetNextItem(-1, LVNI_SELECTED);
    const CDlgActionLog::CRowForActionLog* entry =
        index >= 0 ? window->GetEntryAt(static_cast<std::size_t>(index)) : nullptr;
    const auto* row = entry ? dynamic_cast<const CRowFiles*>(entry->GetItem()) : nullptr;
    if (!row) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The selected entry is no file row", true);
        return;
    }
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(GetSourceServerId());
    if (!server) {
        AfxMessageBox(L"Sorry,\nthe server is not available anymore.\nThe properties cannot be displayed.", MB_OK);
        return;
    }
    if (server->GetTypeEx(row->GetUUID()) == 0) {
        AfxMessageBox(L"The object has already been deleted in the database.\nTherefore it is not anymore possible to "
                      L"display it's properties.",
                      MB_OK);
        return;
    }
    CActionLogWorkerBaseRowFiles::ExecuteContextMenuCommand(commandId, window);
}

bool CActionLogWorkerDeleteRowFiles::GetColumnIds(CVListCtrl::ColumnSet& ids)
{
    CActionLogWorkerBaseRowFiles::GetColumnIds(ids);
    ids.insert(kColFolder);
    return true;
}

int CActionLogWorkerDeleteRowFiles::PrepareAddToActionLog(const std::vector<CRow*>& items)
{
    CDlgActionLog* window = GetWindow();
    const std::uint16_t serverId = GetSourceServerId();
    if (!window || serverId == 0 || serverId == kNoServer) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"The delete worker has no window or server", true);
        return eNothingToAdd;
    }
    CKezDbServer* server = CKezDbServers::Instance()->GetServer(serverId);
    if (!server) {
        AfxMessageBox(GetServerGoneText(serverId).c_str(), MB_OK | MB_ICONINFORMATION);
        return eServerGone;
    }
    std::vector<SDeleteItem> selected;
    for (CRow* row : items) {
        const auto* file = dynamic_cast<const CRowFiles*>(row);
        if (!file)
            return eNotPrepared;
        selected.push_back(ItemOf(*file));
    }
    CDeleteCollector collector(*server);
    std::vector<SDeleteItem> collected;
    switch (m_mode) {
    case eDeleteEverywhereElse:
        collected = collector.CollectEverywhereElse(selected);
        if (collected.empty())
            AfxMessageBox(L"Did not find files to delete!", MB_OK | MB_ICONINFORMATION);
        break;
    case eDeletePhysically:
    case eDeleteWithAllReferences:
        collected = collector.CollectComplete(selected, m_mode == eDeleteWithAllReferences);
        SortByDeleteRank(collected);
        break;
    default:
        collected = selected;
        break;
    }
    if (collected.empty())
        return eAdded;
    const unsigned n = static_cast<unsigned>(collected.size());
    ShowProgress(L"Preparing items for adding to the Action Log...", n);
    std::vector<CRow*> entries;
    CUUID lastFolder;
    std::wstring lastPath;
    for (unsigned i = 0; i < n; ++i) {
        const SDeleteItem& item = collected[i];
        if (IsProgressUpdateDue(i + 1, 50, 1))
            SetProgressLine(L"Preparing item " + std::to_wstring(i + 1) + L" of " + std::to_wstring(n));
        auto* entry = new CRowFiles(serverId, item.uuid, Utf8ToWide(item.name), item.type, item.size, false);
        std::wstring path = L"all folders";
        if (!item.folder.IsNull()) {
            if (lastPath.empty() || item.folder != lastFolder) {
                lastFolder = item.folder;
                std::wstring name = server->GetPathName(item.folder, false);
                if (!name.empty() && name.front() == L'/')
                    name.erase(0, 1);
                lastPath = name;
            }
            path = lastPath;
            entry->AddFolderUUID(item.folder);
        }
        entry->AddColumn<unsigned short>(kColMode, static_cast<unsigned short>(m_mode));
        entry->AddColumn<std::wstring>(kColPath, path);
        entries.push_back(entry);
        if (IsProgressShown())
            SetProgressPos(static_cast<int>(i + 1));
    }
    HideProgress();
    window->AddEntries(std::move(entries));
    return eAdded;
}

bool CActionLogWorkerDeleteRowFiles::ProcessItem(CDlgActionLog* window, CRow* item, bool& ok)
{
    CKezDbServerBase* session = GetWorkerSession();
    if (!session) {
        ok = false;
        window->SetInfo(L"Critcal internal error concerning the worker session!!");
        return false;
    }
    const auto* row = dynamic_cast<const CRowFiles*>(item);
    if (!row) {
        ok = false;
        return true;
    }
    SDeleteContext context;
    context.mode = m_mode;
    context.lastAnswer = m_lastAnswer;
    context.shouldContinue = &ContinueUnlessStopped;
    context.continueContext = window;
    context.stopRequested = [window] { return window->IsStopRequested(); };
    context.ask = m_ask ? m_ask : [window](const std::string& name) {
        unsigned answer = eAnswerCancel;
        kez::ui::RunOnUiThread([&] {
            CDlgAskExtended dialog(window,
                                   L"The file '" + Utf8ToWide(name) +
                                       L"' links into more than one folder!\nDo you nevertheless want to delete it?",
                                   L"Question", CDlgAskExtended::eIconQuestion, true);
            answer = static_cast<unsigned>(dialog.DoModal());
        });
        return answer;
    };
    const SDeleteOutcome outcome = DeleteItem(*session, ItemOf(*row), context);
    m_lastAnswer = context.lastAnswer;
    if (outcome.deleted)
        m_bDeleted = true;
    ok = outcome.ok;
    window->SetInfo(outcome.info);
    if (!outcome.errorCode.empty())
        window->SetErrorCode(outcome.errorCode);
    return !outcome.endRun;
}

bool CActionLogWorkerDeleteRowFiles::ConfirmStart()
{
    // The retry starts once the window has finished this run (EndProcessing).
    CDlgActionLog* window = GetWindow();
    m_bRetryPending = window && m_bDeleted && window->GetFailedLastRun() != 0;
    if (m_bRetryPending)
        m_bDeleted = false;
    return true;
}

bool CActionLogWorkerDeleteRowFiles::BeginProcessing()
{
    m_bRetryPending = false;
    return CActionLogWorkerBaseRowFiles::BeginProcessing();
}

void CActionLogWorkerDeleteRowFiles::EndProcessing()
{
    CActionLogWorkerBaseRowFiles::EndProcessing();
    if (!m_bRetryPending)
        return;
    CDlgActionLog* window = GetWindow();
    if (window)
        window->PostCommand(CDlgActionLog::kCommandRetryFailed);
    else
        m_bRetryPending = false;
}
