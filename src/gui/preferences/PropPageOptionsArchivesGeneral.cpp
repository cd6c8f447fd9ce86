#include "gui/preferences/PropPageOptionsArchivesGeneral.h"

#include "base/abstractdata/AD.h"
#include "base/abstractdata/VListCtrlColor.h"
#include "base/abstractdata/VListCtrlColorInfo.h"
#include "base/options/KezDbManagerOptions.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/FolderDialog.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CmdUI.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/DataExchange.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Menu.h"
#include "gui/platform/ui/MenuTemplate.h"
#include "gui/preferences/ApplicationFolders.h"
#include "gui/preferences/OptionsPageHelpers.h"
#include "gui/preferences/WatchedFoldersReceiver.h"

#include <QCursor>

#include <cwchar>
#include <filesystem>
#include <system_error>

namespace {

using GeneralPage = CPropPageOptionsArchivesGeneral;
using Archives = COptionsArchivesGeneral;
using kez::preferences::CreatePageControl;

constexpr unsigned int kSecondsPerMinute = 60;
constexpr unsigned int kSecondsPerHour = 3600;
constexpr unsigned int kDefaultAutoClose = 300;
constexpr WPARAM kGeneralSizeMinimized = 1;
constexpr WPARAM kGeneralSizeMaximized = 2;

Archives& Current()
{
    return *CKezDbManagerOptions::Instance()->GetOptionsArchivesGeneral();
}

// Equal option values and the same folders.
bool IsSameSet(const Archives& a, const Archives& b)
{
    return !(a != b) && a.m_setWatchedFolders == b.m_setWatchedFolders;
}

// The folders of first that second lacks, letter case aside.
std::set<std::wstring> Missing(const Archives::WatchedFolders& first, const Archives::WatchedFolders& second)
{
    std::set<std::wstring> missing;
    for (const std::wstring& folder : first) {
        if (second.find(folder) == second.end())
            missing.insert(folder);
    }
    return missing;
}

kez::ui::MenuTemplate FoldersMenu()
{
    using kez::ui::MenuItem;
    return {
        kez::ui::MenuPopup(L"Folders", {
                                           MenuItem(GeneralPage::ID_FOLDERS_ADD, L"&Add...\tCtrl+1"),
                                           MenuItem(GeneralPage::ID_FOLDERS_REMOVE_SELECTED, L"&Remove selected\tDel"),
                                       })};
}

void RegisterFoldersMenu()
{
    static const bool registered = [] {
        kez::ui::RegisterMenuTemplate(GeneralPage::IDR_MENU_FOLDERS, FoldersMenu());
        return true;
    }();
    (void)registered;
}

void RestoreWorkingDirectory()
{
    const std::wstring startup = kez::preferences::GetApplicationFolders().GetStartupDirectory();
    std::error_code error;
    if (!startup.empty())
        std::filesystem::current_path(std::filesystem::path(startup), error);
}

void Tell(const wchar_t* text)
{
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Why a chosen folder cannot be watched; null when it can. A link is refused: the watched
// folder would follow wherever the link is pointed later.
const wchar_t* RefusalOf(const std::wstring& folder)
{
    std::error_code error;
    std::filesystem::path path(folder);
    const std::filesystem::file_status link = std::filesystem::symlink_status(path, error);
    if (error || !std::filesystem::exists(link))
        return GeneralPage::kMsgNoFolder;
    if (std::filesystem::is_symlink(link))
        return GeneralPage::kMsgLink;
    if (!std::filesystem::is_directory(link))
        return GeneralPage::kMsgNoFolder;
    std::filesystem::directory_iterator listing(path, error);
    if (error)
        return GeneralPage::kMsgUnreadable;
    return nullptr;
}

} // namespace

// ---- CRowFolder ----

CPropPageOptionsArchivesGeneral::CRowFolder::CRowFolder(const std::wstring& path)
{
    AddColumn<std::wstring>(kColPath, path);
}

const std::wstring* CPropPageOptionsArchivesGeneral::CRowFolder::GetPath() const
{
    return HasColumn(kColPath) ? &GetColumn<std::wstring>(kColPath) : nullptr;
}

void CPropPageOptionsArchivesGeneral::CRowFolder::SetBackground(unsigned long color)
{
    SetColor(CVListCtrlColor(color, true), 0, CVListCtrlColorInfo::kBackgroundColor);
}

bool CPropPageOptionsArchivesGeneral::CRowFolder::HasBackground(unsigned long color) const
{
    return HasColor(0, CVListCtrlColorInfo::kBackgroundColor, &color);
}

// ---- The page ----

BEGIN_MESSAGE_MAP(CPropPageOptionsArchivesGeneral, CPropPageOptionsBase)
ON_COMMAND(CPropPageOptionsArchivesGeneral::IDC_PB_ADD, &CPropPageOptionsArchivesGeneral::OnBnClickedAdd)
ON_COMMAND(CPropPageOptionsArchivesGeneral::ID_FOLDERS_ADD, &CPropPageOptionsArchivesGeneral::OnBnClickedAdd)
ON_COMMAND(CPropPageOptionsArchivesGeneral::IDC_PB_REMOVE, &CPropPageOptionsArchivesGeneral::OnBnClickedRemove)
ON_COMMAND(CPropPageOptionsArchivesGeneral::ID_FOLDERS_REMOVE_SELECTED,
           &CPropPageOptionsArchivesGeneral::OnBnClickedRemove)
ON_UPDATE_COMMAND_UI(CPropPageOptionsArchivesGeneral::ID_FOLDERS_REMOVE_SELECTED,
                     &CPropPageOptionsArchivesGeneral::OnUpdateRemoveSelected)
ON_COMMAND(CPropPageOptionsArchivesGeneral::IDC_PB_SET_DEFAULT, &CPropPageOptionsArchivesGeneral::OnBnClickedSetDefault)
ON_NOTIFY(NM_CLICK, CPropPageOptionsArchivesGeneral::IDC_LC_WATCHED_FOLDERS,
          &CPropPageOptionsArchivesGeneral::OnClickList)
ON_NOTIFY(NM_RCLICK, CPropPageOptionsArchivesGeneral::IDC_LC_WATCHED_FOLDERS,
          &CPropPageOptionsArchivesGeneral::OnClickList)
ON_NOTIFY(CPropPageOptionsArchivesGeneral::kNotifyDeleteKey, CPropPageOptionsArchivesGeneral::IDC_LC_WATCHED_FOLDERS,
          &CPropPageOptionsArchivesGeneral::OnDeleteKey)
ON_NOTIFY(CPropPageOptionsArchivesGeneral::kNotifyToolTipText, CPropPageOptionsArchivesGeneral::IDC_LC_WATCHED_FOLDERS,
          &CPropPageOptionsArchivesGeneral::OnToolTipText)
ON_CONTROL(EN_CHANGE, CPropPageOptionsArchivesGeneral::IDC_ED_AUTO_CLOSE,
           &CPropPageOptionsArchivesGeneral::OnEnChangeAutoClose)
ON_CONTROL(CBN_SELCHANGE, CPropPageOptionsArchivesGeneral::IDC_CB_AUTO_CLOSE_UNIT,
           &CPropPageOptionsArchivesGeneral::OnCbnSelchangeAutoCloseUnit)
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_SIZE, &CPropPageOptionsArchivesGeneral::OnSizeMessage)
END_MESSAGE_MAP()

CPropPageOptionsArchivesGeneral::CPropPageOptionsArchivesGeneral()
    : CPropPageOptionsBase(IDD, L"Archives::General", kTreeIcon), m_options(HKEY_CURRENT_USER)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, 300, 250);
    RegisterFoldersMenu();
}

CPropPageOptionsArchivesGeneral::~CPropPageOptionsArchivesGeneral() = default;

void CPropPageOptionsArchivesGeneral::CreateControls()
{
    CreatePageControl(m_gbWatchedFolders, *this, L"Button", L"Watched folder(s)", 0, IDC_GB_WATCHED_FOLDERS, 7, 7, 286,
                      180);
    CreatePageControl(m_lcFolders, *this, L"ListView", L"",
                      WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, IDC_LC_WATCHED_FOLDERS,
                      14, 20, 272, 142);
    CreatePageControl(m_pbAdd, *this, L"Button", L"Add...", WS_TABSTOP, IDC_PB_ADD, 14, 166, 60, 14);
    CreatePageControl(m_pbRemove, *this, L"Button", L"Remove selected", WS_TABSTOP, IDC_PB_REMOVE, 78, 166, 76, 14);
    CreatePageControl(m_gbBehavior, *this, L"Button", L"Behavior", 0, IDC_GB_BEHAVIOR, 7, 192, 286, 32);
    CreatePageControl(m_stAutoClose, *this, L"Static", L"Automatically close archives after", SS_LEFT,
                      IDC_ST_AUTO_CLOSE, 14, 206, 130, 8);
    CreatePageControl(m_edAutoClose, *this, L"Edit", L"",
                      WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL, IDC_ED_AUTO_CLOSE, 146, 204, 40,
                      12);
    CreatePageControl(m_cbAutoCloseUnit, *this, L"ComboBox", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                      IDC_CB_AUTO_CLOSE_UNIT, 190, 204, 50, 60);
    CreatePageControl(m_pbSetDefault, *this, L"Button", L"Set default", WS_TABSTOP, IDC_PB_SET_DEFAULT, 236, 228, 57,
                      14);
}

BOOL CPropPageOptionsArchivesGeneral::OnInitDialog()
{
    CreateControls();
    CPropPageOptionsBase::OnInitDialog();
    AddAnchor(IDC_GB_WATCHED_FOLDERS, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_LC_WATCHED_FOLDERS, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_ADD, BOTTOM_LEFT);
    AddAnchor(IDC_PB_REMOVE, BOTTOM_LEFT);
    AddAnchor(IDC_GB_BEHAVIOR, BOTTOM_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_ST_AUTO_CLOSE, BOTTOM_LEFT);
    AddAnchor(IDC_ED_AUTO_CLOSE, BOTTOM_LEFT);
    AddAnchor(IDC_CB_AUTO_CLOSE_UNIT, BOTTOM_LEFT);
    AddAnchor(IDC_PB_SET_DEFAULT, BOTTOM_RIGHT);
    // Only the watched folders are offered; the behaviour controls are kept in step unseen.
    for (CWnd* hidden : std::initializer_list<CWnd*>{&m_gbBehavior, &m_stAutoClose, &m_edAutoClose, &m_cbAutoCloseUnit,
                                                     &m_pbSetDefault})
        hidden->ShowWindow(SW_HIDE);
    return TRUE;
}

void CPropPageOptionsArchivesGeneral::DoDataExchange(CDataExchange* pDX)
{
    CPropPageOptionsBase::DoDataExchange(pDX);
}

BOOL CPropPageOptionsArchivesGeneral::OnSetActive()
{
    const BOOL active = CPropPageOptionsBase::OnSetActive();
    if (m_bActivated || !GetSafeHwnd())
        return active;
    m_bActivated = true;
    SetUpList();
    m_cbAutoCloseUnit.ResetContent();
    m_cbAutoCloseUnit.SetItemData(m_cbAutoCloseUnit.AddString(L"Minutes"), kUnitMinutes);
    m_cbAutoCloseUnit.SetItemData(m_cbAutoCloseUnit.AddString(L"Hours"), kUnitHours);
    m_options = Current();
    FillControls();
    UpdateSetDefaultButton();
    return active;
}

void CPropPageOptionsArchivesGeneral::SetUpList()
{
    m_lcFolders.SetExtendedStyle(m_lcFolders.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    const SVListCtrlColumnADInfo text(KezAD::GetPlainTexter(), KezAD::GetGlobalDefaultNullTexter(), L"N/A");
    const SVListCtrlColumnNullInfo order(KezAD::GetPlainLesser(), KezAD::GetGlobalDefaultNullLesser());
    CVListCtrl::ColumnDefinitions columns;
    columns.emplace_back(CRowFolder::kColPath,
                         SVListCtrlColumn(CRowFolder::kColPath, L"Path", static_cast<std::uint32_t>(-1),
                                          SVListCtrlColumn::kAlignLeft, false, text, order, /*ownTextColor=*/false, 0,
                                          /*ownBackgroundColor=*/false, 0, /*shadeAsSortColumn=*/true,
                                          /*shadeAlternateRows=*/true, /*sortable=*/true));
    m_lcFolders.SetColumns(columns);
    m_lcFolders.DisplayAllColumns();
    m_lcFolders.SortByColumn(CRowFolder::kColPath, false, false, false, true);
    m_lcFolders.SetUniqueKeyMode(CVListCtrl::eKeyModePlain);
    m_lcFolders.EnableCellToolTips(true, false, 300);
    m_lcFolders.SetNotifyDeleteKey(kNotifyDeleteKey);
    m_lcFolders.SetNotifyToolTipText(kNotifyToolTipText);
}

void CPropPageOptionsArchivesGeneral::SetFolderState(CRowFolder& row, const std::wstring& path, bool checkExists)
{
    std::error_code error;
    if (checkExists && !std::filesystem::exists(std::filesystem::path(path), error)) {
        row.SetBackground(kColorNotAccessible);
        return;
    }
    // A folder that exists but cannot be listed is as unreachable as a missing one.
    std::filesystem::directory_iterator listing(std::filesystem::path(path), error);
    if (error) {
        row.SetBackground(kColorNotAccessible);
        return;
    }
    if (!m_searcher.HasArchive(path))
        row.SetBackground(kColorNoArchive);
}

void CPropPageOptionsArchivesGeneral::FillControls()
{
    m_lcFolders.DeleteAllRows(false);
    for (const std::wstring& folder : m_options.m_setWatchedFolders) {
        auto* row = new CRowFolder(folder);
        SetFolderState(*row, folder, true);
        if (!m_lcFolders.InsertRow(row))
            delete row;
    }
    m_lcFolders.SortByColumn(CRowFolder::kColPath, true, false, false, true);
    m_lcFolders.AutoSizeColumns();
    m_lcFolders.Invalidate();
    UpdateRemoveButton();
    ShowAutoClose();
}

void CPropPageOptionsArchivesGeneral::ShowAutoClose()
{
    unsigned int seconds = m_options.GetValue<unsigned int>(Archives::idAutoCloseInSeconds);
    unsigned int shown = 0;
    DWORD_PTR unit = kUnitMinutes;
    if (seconds >= kSecondsPerHour && seconds % kSecondsPerHour == 0) {
        shown = seconds / kSecondsPerHour;
        unit = kUnitHours;
    } else if (seconds >= kSecondsPerMinute && seconds % kSecondsPerMinute == 0) {
        shown = seconds / kSecondsPerMinute;
    } else {
        // Not a whole number of minutes: the default is stored at once.
        seconds = kDefaultAutoClose;
        m_options.SetOptionValue<unsigned int>(Archives::idAutoCloseInSeconds, seconds);
        Archives stored = Current();
        stored.SetOptionValue<unsigned int>(Archives::idAutoCloseInSeconds, seconds);
        CKezDbManagerOptions::Instance()->SetOptionsArchivesGeneral(stored);
        shown = seconds / kSecondsPerMinute;
    }
    for (int i = 0; i < m_cbAutoCloseUnit.GetCount(); ++i) {
        if (m_cbAutoCloseUnit.GetItemData(i) == unit)
            m_cbAutoCloseUnit.SetCurSel(i);
    }
    m_edAutoClose.SetWindowTextW(std::to_wstring(shown).c_str());
}

bool CPropPageOptionsArchivesGeneral::ChooseFolder(std::wstring& folder)
{
    CFolderDialog dialog(nullptr, kPickerTitle,
                         OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING);
    const bool chosen = dialog.DoModal() == IDOK;
    RestoreWorkingDirectory();
    if (chosen)
        folder = dialog.GetFolderPath();
    return chosen;
}

void CPropPageOptionsArchivesGeneral::OnBnClickedAdd()
{
    std::wstring folder;
    if (!ChooseFolder(folder))
        return;
    while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\'))
        folder.pop_back();
    if (folder.empty()) {
        Tell(kMsgSpecialFolder);
        return;
    }
    if (m_options.m_setWatchedFolders.count(folder) != 0) {
        Tell(kMsgDuplicate);
        return;
    }
    if (const wchar_t* refusal = RefusalOf(folder)) {
        Tell(refusal);
        return;
    }
    auto* row = new CRowFolder(folder);
    SetFolderState(*row, folder, false);
    if (!m_lcFolders.InsertRow(row)) {
        delete row;
        Tell(kMsgInsertFailed);
        return;
    }
    m_lcFolders.SortByColumn(CRowFolder::kColPath, true, false, false, true);
    m_lcFolders.AutoSizeColumns();
    RebuildFoldersFromList();
}

void CPropPageOptionsArchivesGeneral::OnBnClickedRemove()
{
    if (m_lcFolders.GetSelectedCount() == 0)
        return;
    m_lcFolders.DeleteSelectedRows();
    UpdateRemoveButton();
    RebuildFoldersFromList();
}

void CPropPageOptionsArchivesGeneral::RebuildFoldersFromList()
{
    Archives::WatchedFolders folders;
    for (const CRowForVListCtrl* row : m_lcFolders.GetRows()) {
        const auto* folder = dynamic_cast<const CRowFolder*>(row);
        if (const std::wstring* path = folder ? folder->GetPath() : nullptr)
            folders.insert(*path);
    }
    m_options.m_setWatchedFolders = std::move(folders);
    UpdateSetDefaultButton();
    UpdateModified();
}

void CPropPageOptionsArchivesGeneral::UpdateRemoveButton()
{
    m_pbRemove.EnableWindow(m_lcFolders.GetSelectedCount() > 0 ? TRUE : FALSE);
}

void CPropPageOptionsArchivesGeneral::UpdateSetDefaultButton()
{
    m_pbSetDefault.EnableWindow(m_options != Archives(HKEY_CURRENT_USER) ? TRUE : FALSE);
}

void CPropPageOptionsArchivesGeneral::UpdateModified()
{
    SetModified(IsSameSet(m_options, Current()) ? FALSE : TRUE);
}

void CPropPageOptionsArchivesGeneral::OnBnClickedSetDefault()
{
    Archives::WatchedFolders folders = m_options.m_setWatchedFolders;
    m_options = Archives(HKEY_CURRENT_USER);
    m_options.m_setWatchedFolders = std::move(folders);
    FillControls();
    UpdateSetDefaultButton();
    UpdateModified();
}

void CPropPageOptionsArchivesGeneral::OnClickList(NMHDR*, LRESULT* pResult)
{
    UpdateRemoveButton();
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsArchivesGeneral::OnDeleteKey(NMHDR*, LRESULT* pResult)
{
    OnBnClickedRemove();
    if (pResult)
        *pResult = 0;
}

std::wstring CPropPageOptionsArchivesGeneral::GetToolTipOfRow(std::int64_t row) const
{
    if (row < 0)
        return {};
    const auto* folder = dynamic_cast<const CRowFolder*>(m_lcFolders.GetRowAt(static_cast<std::uint64_t>(row)));
    if (!folder)
        return {};
    if (folder->HasBackground(kColorNotAccessible))
        return kTipNotAccessible;
    if (folder->HasBackground(kColorNoArchive))
        return kTipNoArchive;
    return {};
}

void CPropPageOptionsArchivesGeneral::OnToolTipText(NMHDR* pNMHDR, LRESULT* pResult)
{
    if (auto* request = reinterpret_cast<CVListCtrl::SToolTipText*>(pNMHDR))
        request->m_strText = GetToolTipOfRow(request->m_i64Row);
    if (pResult)
        *pResult = 0;
}

void CPropPageOptionsArchivesGeneral::OnEnChangeAutoClose()
{
    const int selection = m_cbAutoCloseUnit.GetCurSel();
    if (!m_bActivated || selection < 0)
        return;
    std::wstring text;
    m_edAutoClose.GetWindowText(text);
    const int value = static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
    const unsigned int factor =
        m_cbAutoCloseUnit.GetItemData(selection) == kUnitHours ? kSecondsPerHour : kSecondsPerMinute;
    m_options.SetOptionValue<unsigned int>(Archives::idAutoCloseInSeconds,
                                           static_cast<unsigned int>(value < 0 ? 0 : value) * factor);
    UpdateSetDefaultButton();
    UpdateModified();
}

void CPropPageOptionsArchivesGeneral::OnCbnSelchangeAutoCloseUnit()
{
    OnEnChangeAutoClose();
}

bool CPropPageOptionsArchivesGeneral::BuildContextMenu(CMenu& menu)
{
    if (!menu.LoadMenu(IDR_MENU_FOLDERS) || !menu.GetSubMenu(0)) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"Failed Assertion", true);
        return false;
    }
    if (m_lcFolders.GetSelectedCount() == 0)
        menu.GetSubMenu(0)->EnableMenuItem(ID_FOLDERS_REMOVE_SELECTED, MF_BYCOMMAND | MF_GRAYED);
    return true;
}

void CPropPageOptionsArchivesGeneral::OnUpdateRemoveSelected(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(m_lcFolders.GetSelectedCount() > 0 ? TRUE : FALSE);
}

void CPropPageOptionsArchivesGeneral::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!pWnd || pWnd->GetSafeHwnd() != m_lcFolders.GetSafeHwnd())
        return;
    if (point.x == -1 && point.y == -1) {
        const QPoint cursor = QCursor::pos();
        point = CPoint(cursor.x(), cursor.y());
    }
    CMenu menu;
    if (BuildContextMenu(menu))
        menu.GetSubMenu(0)->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

LRESULT CPropPageOptionsArchivesGeneral::OnSizeMessage(WPARAM wParam, LPARAM lParam)
{
    CResizablePage::HandleSize(wParam, lParam);
    if (wParam != kGeneralSizeMinimized && wParam != kGeneralSizeMaximized && m_lcFolders.GetSafeHwnd())
        m_lcFolders.AutoSizeColumns();
    return 0;
}

BOOL CPropPageOptionsArchivesGeneral::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == '1' && IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_SHIFT) &&
        !IsKeyDown(VK_MENU)) {
        OnBnClickedAdd();
        return TRUE;
    }
    return CPropPageOptionsBase::PreTranslateMessage(pMsg);
}

BOOL CPropPageOptionsArchivesGeneral::OnApply()
{
    const Archives& current = Current();
    if (!IsApplyEnabled() || IsSameSet(m_options, current))
        return TRUE;
    kez::preferences::IWatchedFoldersReceiver& receiver = kez::preferences::GetWatchedFoldersReceiver();
    const bool tell = receiver.IsAvailable();
    std::set<std::wstring> added, removed;
    if (tell) {
        added = Missing(m_options.m_setWatchedFolders, current.m_setWatchedFolders);
        removed = Missing(current.m_setWatchedFolders, m_options.m_setWatchedFolders);
    }
    CKezDbManagerOptions::Instance()->SetOptionsArchivesGeneral(m_options);
    if (tell && (!added.empty() || !removed.empty()))
        receiver.OnWatchedFoldersChanged(added, removed);
    return TRUE;
}
