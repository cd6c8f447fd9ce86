#include "gui/sessions/DlgSessionHistory.h"

#include "base/abstractdata/ADTexterDataDurationAsTimespanFromMicroSeconds.h"
#include "base/abstractdata/ADTexterDataFormatStringForTime_T.h"
#include "base/abstractdata/RowSessionHistory.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/SafeFile.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/servers/SessionPools.h"
#include "base/servers/VExecuteSessions.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/DialogControls.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/VListCtrlTextExport.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/MessageMap.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"

#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

constexpr wchar_t kCaption[] = L"Session history";
constexpr DWORD kHistoryListStyle =
    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS;
constexpr COLORREF kForcedTextColor = RGB(31, 110, 193);

// Milliseconds with two decimals in the user's number format.
struct ADTexterDataTwoDecimals
{
    std::wstring& GetText(std::wstring& out, const double& value) const
    {
        out = KezUtilities::FormatNumber(value, 2);
        return out;
    }
};

// The history of one session (sessionId above 0) or of all sessions of the server in a pool.
bool ReadPool(CVExecuteSessions* pool, unsigned short serverId, int sessionId, CDlgSessionHistory::Snapshot& out)
{
    out.clear();
    return pool && pool->GetSessionHistory(out, serverId, sessionId) && !out.empty();
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgSessionHistory, CResizableDialog)
ON_COMMAND(CDlgSessionHistory::IDC_PB_SAVE_AS, &CDlgSessionHistory::OnPbSaveAs)
END_MESSAGE_MAP()

bool CDlgSessionHistory::ReadSnapshot(unsigned short serverId, int sessionId, Snapshot& snapshot)
{
    CVExecuteSessions* execute = KezServers::GetExecuteSessions();
    CVExecuteSessions* work = KezServers::GetWorkSessions();
    if (sessionId != 0 &&
        (ReadPool(execute, serverId, sessionId, snapshot) || ReadPool(work, serverId, sessionId, snapshot)))
        return true;
    Snapshot all;
    ReadPool(execute, serverId, 0, all);
    Snapshot more;
    if (ReadPool(work, serverId, 0, more)) {
        // Sessions the execute pool has keep its entry.
        for (auto& [id, history] : more)
            all.emplace(id, std::move(history));
    }
    snapshot = std::move(all);
    return false;
}

void CDlgSessionHistory::ShowForSession(CWnd* parent, unsigned short serverId, int sessionId,
                                        const std::wstring& application)
{
    OpenForSession(parent, serverId, sessionId, application);
}

CDlgSessionHistory* CDlgSessionHistory::OpenForSession(CWnd* parent, unsigned short serverId, int sessionId,
                                                       const std::wstring& application)
{
    CKezDbServers* servers = CKezDbServers::PeekInstance();
    const std::wstring serverName = CKezDbServerBase::GetDisplayName(servers ? servers->GetServer(serverId) : nullptr);
    Snapshot snapshot;
    const bool single = ReadSnapshot(serverId, sessionId, snapshot);
    const CTimeVQZA now = CTimeVQZA::Now();
    if (snapshot.empty())
        return nullptr;
    CDlgSessionHistory* window = Create(parent);
    if (window)
        window->ShowHistory(snapshot, serverName, single ? application : std::wstring(), now);
    return window;
}

CDlgSessionHistory* CDlgSessionHistory::Create(CWnd* parent)
{
    auto* window = new CDlgSessionHistory(parent ? parent : AfxGetMainWnd());
    if (!window->m_bCreated) {
        delete window;
        return nullptr;
    }
    return window;
}

CDlgSessionHistory::CDlgSessionHistory(CWnd* parent) : CResizableDialog(IDD, parent)
{
    m_strCaption = kCaption;
    // Shown by ShowHistory once filled.
    m_dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    const QRect size = kez::controls::DialogUnitsToPixels(0, 0, 480, 260);
    m_rcInitial = RECT{0, 0, size.width(), size.height()};
    m_bCreated = CResizableDialog::Create(IDD, parent) != FALSE;
}

CDlgSessionHistory::~CDlgSessionHistory()
{
    // The rows refer to the texts of this object.
    m_lcHistory.DeleteAllRows(false, false);
}

void CDlgSessionHistory::CreateControls()
{
    m_lcHistory.Create(L"ListView", nullptr, kHistoryListStyle, ::DialogUnitsToPixels(7, 7, 466, 222), this,
                       static_cast<UINT>(IDC_LC_HISTORY));
    kez::controls::CreateDialogStatic(m_stInfo, *this, IDC_ST_INFO, L"", SS_LEFT, 7, 241, 300, 8);
    kez::controls::CreateDialogButton(m_pbSaveAs, *this, IDC_PB_SAVE_AS, L"Save as...", 369, 239, 50, 14);
    kez::controls::CreateDialogButton(m_pbClose, *this, IDCANCEL, L"Close", 423, 239, 50, 14);
    SetDefID(IDCANCEL);
    if (QPushButton* close = m_pbClose.Button())
        close->setDefault(true);
}

void CDlgSessionHistory::DefineColumns()
{
    const ADTexter<std::uint64_t, ADTexterDataDurationAsTimespanFromMicroSeconds> durationTexter;
    const ADTexter<double, ADTexterDataTwoDecimals> millisecondsTexter;
    const KezAD::ADTexterBase& plain = KezAD::GetPlainTexter();
    struct SColumn
    {
        unsigned int id;
        const wchar_t* title;
        std::uint32_t width;
        bool right;
        bool optional;
        const KezAD::ADTexterBase& texter;
    };
    const SColumn columns[] = {
        {CRowSessionHistory::eColSessionId, L"Session ID", 66, true, false, plain},
        {CRowSessionHistory::eColSessionName, L"Session name", 140, false, false, plain},
        {CRowSessionHistory::eColLocked, L"Locked", 100, true, true, plain},
        {CRowSessionHistory::eColReleased, L"Released", 100, true, true, plain},
        {CRowSessionHistory::eColDurationMs, L"Duration (ms)", 100, true, true, millisecondsTexter},
        {CRowSessionHistory::eColDurationUs, L"Duration", 100, true, true, durationTexter},
        {CRowSessionHistory::eColAction, L"Action", 666, false, true, plain},
        {CRowSessionHistory::eColThreadId, L"ThreadId", 40, true, true, plain},
        {CRowSessionHistory::eColForced, L"Forced", 40, false, true, plain},
    };
    CVListCtrl::ColumnDefinitions definitions;
    for (const SColumn& column : columns) {
        const auto id = static_cast<std::int32_t>(column.id);
        definitions.emplace_back(
            id, SVListCtrlColumn::Plain(id, column.title, column.width,
                                        column.right ? SVListCtrlColumn::kAlignRight : SVListCtrlColumn::kAlignLeft,
                                        column.optional, column.texter, KezAD::GetPlainLesser()));
    }
    m_lcHistory.SetColumns(definitions);
    m_lcHistory.DisplayAllColumns();
    m_lcHistory.SortByColumn(CRowSessionHistory::eColLocked, false, false, false, true);
}

BOOL CDlgSessionHistory::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (auto* app = dynamic_cast<CKezDbManagerApp*>(AfxGetApp()))
        app->ApplyMainFrameIcons(this);
    CreateControls();
    AddAnchor(IDC_LC_HISTORY, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_INFO, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_SAVE_AS, BOTTOM_RIGHT);
    AddAnchor(IDCANCEL, BOTTOM_RIGHT);
    m_lcHistory.SetExtendedStyle(m_lcHistory.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP |
                                 LVS_EX_FULLROWSELECT);
    m_lcHistory.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    DefineColumns();
    return TRUE;
}

void CDlgSessionHistory::ShowHistory(const Snapshot& snapshot, const std::wstring& serverName,
                                     const std::wstring& sessionName, CTimeVQZA snapshotTime)
{
    CWaitCursor wait;
    m_lcHistory.DeleteAllRows(false, false);
    m_mapSessionNames.clear();
    m_setActions.clear();
    std::uint64_t written = 0;
    std::uint64_t index = 0;
    for (const auto& [sessionId, history] : snapshot) {
        const bool shaded = index > 0;
        const auto g = static_cast<BYTE>(255 - (8 * index) % 256);
        ++index;
        const std::wstring& name = m_mapSessionNames.insert_or_assign(sessionId, history.appName).first->second;
        for (const SExecuteSessionHistoryItem& item : history.items) {
            const std::wstring& action = *m_setActions.insert(item.module).first;
            auto row = std::make_unique<CRowSessionHistory>(static_cast<long>(sessionId), name,
                                                            static_cast<std::uint64_t>(item.acquireTime),
                                                            static_cast<std::uint64_t>(item.releaseTime), action,
                                                            static_cast<unsigned int>(item.threadId), item.kept != 0);
            if (item.kept != 0)
                row->SetColor(CVListCtrlColor(kForcedTextColor, true), 0, CVListCtrlColorInfo::kTextColor);
            if (shaded)
                row->SetColor(CVListCtrlColor(RGB(255, g, g), true), 0, CVListCtrlColorInfo::kBackgroundColor);
            if (!m_lcHistory.InsertRow(row.get(), false))
                continue;
            row.release();
            ++written;
        }
    }
    m_lcHistory.SetItemCount(static_cast<int>(m_lcHistory.GetRowCount()));
    m_lcHistory.Sort(false);
    m_stInfo.SetWindowTextW((L"Total number of entries: " + KezUtilities::FormatNumber(written)).c_str());

    m_strServerName = serverName;
    m_strSessionName = sessionName;
    m_SnapshotTime = snapshotTime;
    std::wstring time;
    ADTexterDataFormatStringForTime_T(L"%Y%m%d-%H%M%S").GetText(time, snapshotTime);
    std::wstring title = L"Session history snapshot for server '" + serverName + L"' (";
    title += sessionName.empty() ? std::wstring(L"all_sessions") + L") - " : L"session '" + sessionName + L"') - ";
    SetWindowTextW((title + time).c_str());
    ShowWindow(SW_SHOW);
}

std::wstring CDlgSessionHistory::GetInfoText() const
{
    std::wstring text;
    m_stInfo.GetWindowText(text);
    return text;
}

bool CDlgSessionHistory::ChooseExportFile(std::wstring& path)
{
    std::wstring proposal;
    GetWindowText(proposal);
    // A proposal, never a path: the server name may hold a separator.
    for (wchar_t& c : proposal)
        if (c == L'/')
            c = L'_';
    CFileDialog dialog(FALSE, L"xls", proposal.c_str(),
                       OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_SHAREAWARE | OFN_EXPLORER | OFN_ENABLESIZING,
                       L"XLS files (*.xls)|*.xls||", this);
    dialog.m_ofn.lpstrTitle = L"Export selected sessions history entries to...";
    dialog.SetFileNameBufferSize(1048);
    // The working folder stays as it is: the dialog never changes it.
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return !path.empty();
}

void CDlgSessionHistory::OnPbSaveAs()
{
    std::wstring path;
    if (!ChooseExportFile(path))
        return;
    bool written = false;
    int error = 0;
    {
        CWaitCursor wait;
        errno = 0;
        written = ExportTo(path);
        error = errno;
    }
    if (!written) {
        std::wstring text = L"Sorry,\nthe session history could not be written to the file\n'" + path + L"'!";
        if (error != 0) {
            const char* reason = std::strerror(error);
            text += L"\n\n" + std::wstring(reason, reason + std::strlen(reason));
        }
        AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
}

bool CDlgSessionHistory::ExportTo(const std::wstring& path)
{
    CVListCtrlTextExport exporter;
    exporter.SetColumnsOf(m_lcHistory);
    // The displayed columns in the list's order.
    exporter.m_vecColumns.clear();
    for (int i = 0; i < m_lcHistory.GetColumnCount(); ++i) {
        const std::int32_t id = m_lcHistory.GetColumnIdAt(i);
        if (const SVListCtrlColumn* column = m_lcHistory.GetColumn(id))
            exporter.m_vecColumns.emplace_back(id, *column);
    }
    exporter.m_strSeparator = "\t";
    std::ostringstream text;
    if (!exporter.WriteHeader(text))
        return false;
    for (std::size_t i = 0; i < m_lcHistory.GetRowCount(); ++i) {
        const CRowForVListCtrl* row = m_lcHistory.GetRowAt(i);
        if (row && !exporter.WriteRow(text, *row))
            return false;
    }
    return kez::win::SafeFile::WriteFile(std::filesystem::path(kez::utils::WideToUtf8(path)), text.str());
}

void CDlgSessionHistory::OnCancel()
{
    DestroyWindow();
}

void CDlgSessionHistory::PostNcDestroy()
{
    if (m_bCreated)
        delete this;
}
