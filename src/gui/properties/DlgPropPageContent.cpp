#include "gui/properties/DlgPropPageContent.h"

#include "base/abstractdata/ADCRC64.h"
#include "base/abstractdata/ADVOFChecksum.h"
#include "base/abstractdata/PropPageContentReader.h"
#include "base/abstractdata/RowFiles.h"
#include "base/platform/kezdbi/VDBFile.h"
#include "base/platform/win/MessageBox.h"
#include "base/platform/win/SafeFile.h"
#include "base/servers/KezDbServer.h"
#include "base/utilities/FormatUtilities.h"
#include "base/utilities/TextConversion.h"
#include "gui/controls/ClipboardObjects.h"
#include "gui/controls/KezDbManagerApp.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/CommonDialogs.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/TreeViewDefs.h"
#include "gui/platform/ui/WaitCursor.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PropertyPageMakers.h"

#include <QIcon>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kPageWidthDlu = 298;
constexpr int kPageHeightDlu = 313;
// The page's own controls are laid out below a header that ends here.
constexpr int kLayoutTop = 48;
// The save dialog's name buffer, with its terminating zero.
constexpr std::size_t kFileNameBuffer = 1024;
constexpr COLORREF kRed = RGB(255, 0, 0);

std::wstring ChecksumText(const CCRC64& checksum)
{
    std::wstring text;
    return KezAD::ADValueTraits<CCRC64>::GetText(text, checksum);
}

std::wstring OriginalChecksumText(const CVOFChecksum& checksum)
{
    if (checksum.empty())
        return L"N/A";
    return kez::utils::Utf8ToWide(checksum.ToString(true));
}

QIcon MainWindowIcon()
{
    CWnd* main = AfxGetMainWnd();
    QWidget* widget = main ? main->GetWidget() : nullptr;
    return widget ? widget->windowIcon() : QIcon();
}

const wchar_t* WriteErrorText(int error)
{
    switch (error) {
    case EBADF:
        return L"Bad file descriptor";
    case EINVAL:
        return L"Invalid parameter: buffer is NULL";
    case ENOSPC:
        return L"No space left on device";
    default:
        return L"Unexpected error";
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPropPageContent, CDlgPropertyPageBase)
ON_COMMAND(CDlgPropPageContent::IDC_PB_EXPORT, &CDlgPropPageContent::OnExport)
ON_COMMAND(CDlgPropPageContent::IDC_PB_VERIFY, &CDlgPropPageContent::OnVerify)
ON_NOTIFY(TVN_ITEMEXPANDING, CDlgPropPageContent::IDC_TC_CONTENT, &CDlgPropPageContent::OnItemExpanding)
ON_NOTIFY(NM_RCLICK, CDlgPropPageContent::IDC_TC_CONTENT, &CDlgPropPageContent::OnRightClick)
ON_NOTIFY(NM_RCLICK, CDlgPropPageContent::IDC_ST_CHECKSUM, &CDlgPropPageContent::OnRightClick)
ON_COMMAND(CDlgPropPageContent::ID_CALCULATE_CHECKSUM, &CDlgPropPageContent::OnCalculateChecksum)
ON_COMMAND(CDlgPropPageContent::ID_CALCULATE_CHECKSUM_ALL, &CDlgPropPageContent::OnCalculateChecksumAll)
ON_COMMAND(CDlgPropPageContent::ID_EXPORT_UNIT, &CDlgPropPageContent::OnExportUnit)
END_MESSAGE_MAP()

CDlgPropPageContent::CDlgPropPageContent(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'A', IDD, L"&Advanced", kTreeIcon)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidthDlu, kPageHeightDlu);
}

CDlgPropPageContent::~CDlgPropPageContent()
{
    if (m_progress.handle)
        CloseProgressWindow(m_progress.handle);
}

void CDlgPropPageContent::CreateControls()
{
    m_header.Create(*this, kPageWidthDlu);
    const int dy = SPropPageHeader::kHeightDlu + 4 - kLayoutTop;
    const auto at = [&](CWnd& control, LPCWSTR className, LPCWSTR text, DWORD style, UINT id, int x, int y, int cx,
                        int cy) {
        control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y + dy, cx, cy), this,
                       id);
    };
    at(m_stLine1, L"Static", L"", WS_DISABLED | SS_BLACKFRAME, IDC_ST_LINE1, 6, 48, 286, 1);
    at(m_lblChecksum, L"Static", L"Checksum:", SS_LEFT, IDC_ST_CHECKSUM_LABEL, 6, 56, 72, 8);
    at(m_stChecksum, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, IDC_ST_CHECKSUM, 80, 56, 160, 8);
    at(m_btVerify, L"Button", L"Verify", WS_TABSTOP, IDC_PB_VERIFY, 241, 55, 50, 14);
    m_btVerify.ShowWindow(SW_HIDE);
    at(m_lblOriginalChecksum, L"Static", L"Original file csum:", SS_LEFT, IDC_ST_ORIGINAL_LABEL, 6, 69, 72, 8);
    at(m_stOriginalChecksum, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_ORIGINAL, 80, 69, 211, 8);
    at(m_lblVersion, L"Static", L"Version:", SS_LEFT, IDC_ST_VERSION_LABEL, 6, 81, 72, 8);
    at(m_stVersion, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_VERSION, 80, 81, 211, 8);
    at(m_stLine2, L"Static", L"", WS_DISABLED | SS_BLACKFRAME, IDC_ST_LINE2, 6, 97, 286, 1);
    at(m_lblUnits, L"Static", L"Units:", SS_LEFT, IDC_ST_UNITS_LABEL, 6, 104, 72, 8);
    at(m_stUnits, L"Static", L"N/A", SS_LEFT | SS_NOPREFIX, IDC_ST_UNITS, 80, 104, 211, 8);
    at(m_treeContent, L"SysTreeView32", L"",
       WS_BORDER | WS_TABSTOP | WS_HSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
           TVS_TRACKSELECT,
       IDC_TC_CONTENT, 6, 117, 285, 174);
    at(m_btExport, L"Button", L"Export", WS_TABSTOP, IDC_PB_EXPORT, 241, 294, 50, 14);
}

BOOL CDlgPropPageContent::OnInitDialog()
{
    if (IsLoadFailed())
        return TRUE;
    CreateControls();
    CDlgPropertyPageBase::OnInitDialog();
    SetHeaderControls(&m_header.stIcon, nullptr, nullptr, nullptr);
    m_treeContent.EnableHScroll(true);

    for (UINT id :
         {static_cast<UINT>(SPropPageHeader::IDC_ST_NAME_LABEL), static_cast<UINT>(SPropPageHeader::IDC_ST_TYPE_LABEL),
          static_cast<UINT>(SPropPageHeader::IDC_ST_UUID_LABEL), static_cast<UINT>(IDC_ST_CHECKSUM_LABEL),
          static_cast<UINT>(IDC_ST_ORIGINAL_LABEL), static_cast<UINT>(IDC_ST_VERSION_LABEL),
          static_cast<UINT>(IDC_ST_UNITS_LABEL), static_cast<UINT>(IDC_PB_VERIFY)})
        AddAnchor(id, TOP_LEFT);
    for (UINT id : {static_cast<UINT>(SPropPageHeader::IDC_ST_NAME), static_cast<UINT>(SPropPageHeader::IDC_ST_TYPE),
                    static_cast<UINT>(SPropPageHeader::IDC_ED_UUID), static_cast<UINT>(IDC_ST_CHECKSUM),
                    static_cast<UINT>(IDC_ST_ORIGINAL), static_cast<UINT>(IDC_ST_VERSION),
                    static_cast<UINT>(IDC_ST_UNITS), static_cast<UINT>(IDC_ST_LINE1), static_cast<UINT>(IDC_ST_LINE2)})
        AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    AddAnchor(SPropPageHeader::IDC_ST_ICON, TOP_LEFT);
    AddAnchor(IDC_TC_CONTENT, TOP_LEFT, BOTTOM_RIGHT);
    AddAnchor(IDC_PB_EXPORT, BOTTOM_RIGHT);
    m_btVerify.ShowWindow(SW_SHOW);
    m_pWndLastFocus = &m_treeContent;
    return TRUE;
}

BOOL CDlgPropPageContent::OnSetActive()
{
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return TRUE;
    ShowHeader(m_header, first);
    if (!first)
        return TRUE;
    for (CPropLabel* label : {&m_lblChecksum, &m_lblOriginalChecksum, &m_lblVersion, &m_lblUnits})
        label->SetTextColor(kPropLabelColor, true);

    CKezDbServer* server = GetConnectedServer(true);
    if (!server) {
        ShowAppMessageBox(L"The server is not available anymore!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
        m_lblOriginalChecksum.EnableWindow(FALSE);
        m_stOriginalChecksum.EnableWindow(FALSE);
        return TRUE;
    }
    if (IsObjectDefect()) {
        ShowDefectObject();
        return TRUE;
    }

    const CRowFiles* row = GetFirstRow();
    CVDBFile file(server);
    CVOFChecksum original;
    if (file.Open(row->GetUUID(), CVDBFile::eOpenRead, -1, &original, 0) != 0) {
        AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    if (server->Supports(CVDBConstants::eFeatureOriginalFileChecksum)) {
        std::wstring text;
        m_stOriginalChecksum.SetWindowTextW(KezAD::ADValueTraits<CVOFChecksum>::GetText(text, original).c_str());
    } else {
        m_lblOriginalChecksum.EnableWindow(FALSE);
        m_stOriginalChecksum.EnableWindow(FALSE);
    }
    m_stChecksum.SetWindowTextW(KezUtilities::CRC64ToString(server->GetCheckSum(row->GetUUID())).c_str());
    m_stUnits.SetWindowTextW(std::to_wstring(file.GetUnitCount()).c_str());
    m_stVersion.SetWindowTextW(kez::propcontent::VersionTagText(file.GetVersion()).c_str());
    FillContent(file, original);
    return TRUE;
}

void CDlgPropPageContent::ShowDefectObject()
{
    const CRowFiles* row = GetFirstRow();
    CKezDbServer* server = GetConnectedServer(true);
    m_stChecksum.SetWindowTextW(ChecksumText(row->GetChecksum()).c_str());
    std::wstring original = L"N/A";
    if (server && server->Supports(CVDBConstants::eFeatureOriginalFileChecksum)) {
        const AD<CVOFChecksum>* column = row->GetColumnHolder<CVOFChecksum>(CRowFiles::eColOriginalFileChecksum);
        if (column && column->Get() && !column->Get()->empty())
            original = kez::utils::Utf8ToWide(column->Get()->ToString(true));
    }
    m_stOriginalChecksum.SetWindowTextW(original.c_str());
}

void CDlgPropPageContent::FillContent(CVDBFile& file, const CVOFChecksum& original)
{
    CWaitCursor wait;
    CKezDbServer* server = GetConnectedServer();
    if (!server)
        return;
    if (!file.IsReadable()) {
        AfxMessageBox(L"File is not readable", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_stChecksum.SetWindowTextW(KezUtilities::CRC64ToString(server->GetCheckSum(GetFirstRow()->GetUUID())).c_str());
    if (m_stOriginalChecksum.IsWindowEnabled())
        m_stOriginalChecksum.SetWindowTextW(OriginalChecksumText(original).c_str());

    const std::vector<CVDBFile::SUnitInfo>& units = file.GetUnitTable();
    for (std::uint32_t i = 0; i < units.size(); ++i) {
        const CVDBFile::SUnitInfo& unit = units[i];
        const HTREEITEM top =
            m_treeContent.InsertItem(kez::propcontent::UnitText(i, unit.fragments, unit.size).c_str());
        HTREEITEM unitNode = nullptr;
        if (unit.attributes.empty()) {
            unitNode = m_treeContent.InsertItem((L"UNIT " + std::to_wstring(i + 1)).c_str(), top);
        } else {
            unitNode = m_treeContent.InsertItem(kez::utils::Utf8ToWide(unit.attributes.front()).c_str(), top);
            if (unit.attributes.size() > 1) {
                const HTREEITEM attributes = m_treeContent.InsertItem(L"ATTRIBUTES", unitNode);
                for (const std::string& attribute : unit.attributes)
                    m_treeContent.InsertItem(kez::utils::Utf8ToWide(attribute).c_str(), attributes);
            }
        }
        m_treeContent.Expand(top, TVE_EXPAND);
        HTREEITEM content = m_treeContent.InsertItem(L"CONTENT (reading...)", unitNode);
        if (unit.flag != 0) {
            m_treeContent.SetItemData(content, i | kKindVersion << 28);
            m_mapPendingContent[content] = unit.size;
            continue;
        }
        const auto replace = [&](const wchar_t* text) {
            m_treeContent.DeleteItem(content);
            content = nullptr;
            if (text)
                m_treeContent.InsertItem(text, unitNode);
        };
        if (unit.size == 0) {
            replace(L"(EMPTY)");
        } else if (file.Seek(i, 0, false) != 0) {
            const int error = file.GetLastError();
            if ((error & 0xFFFF) == (CVDBFile::errNoTokenUnit & 0xFFFF)) {
                server->ClearLastError();
                replace(L"RAW UNIT (BINARY DATA)");
            } else {
                replace(error != 0 ? L"(CAN NOT RETRIEVE DATA)" : nullptr);
            }
        } else if (file.IsEOU()) {
            replace(L"(EMPTY)");
        } else {
            m_treeContent.SetItemData(content, i | kKindTokens << 28);
            m_mapPendingContent[content] = unit.size;
        }
    }
}

void CDlgPropPageContent::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    if (tree->action != TVE_EXPAND || !tree->itemNew.hItem)
        return;
    for (HTREEITEM child = m_treeContent.GetChildItem(tree->itemNew.hItem); child;
         child = m_treeContent.GetNextSiblingItem(child)) {
        const auto pending = m_mapPendingContent.find(child);
        if (pending == m_mapPendingContent.end())
            continue;
        ShowReadProgress(L"Initializing content...", pending->second);
        if (!ReadPendingContent(child, nullptr))
            *pResult = 1;
        HideReadProgress();
        return;
    }
}

void CDlgPropPageContent::OnRightClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

BOOL CDlgPropPageContent::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        CopyContentToClipboard();
        return TRUE;
    }
    return CDlgPropertyPageBase::PreTranslateMessage(pMsg);
}

void CDlgPropPageContent::OnVerify()
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!server) {
        ShowAppMessageBox(L"The server is not available anymore!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    const CUUID& uuid = GetFirstRow()->GetUUID();
    const CCRC64 stored = server->GetCheckSum(uuid);
    CCRC64 computed(0, 0);
    int result = 0;
    {
        CWaitCursor wait;
        result = server->CalcCheckSum(uuid, computed, nullptr, nullptr);
    }
    if (result != 0) {
        ShowAppMessageBox(L"Failed to calculate file checksum!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    std::wstring text = ChecksumText(stored);
    if (stored != computed) {
        ShowAppMessageBox(L"Server stored file-checksum and locally calculated file-checksum are different!", L"",
                          MB_OK | MB_ICONEXCLAMATION, 0);
        text += L" != " + ChecksumText(computed);
    } else {
        text += L" verified/OK!";
    }
    m_stChecksum.SetWindowTextW(text.c_str());
    RECT button{};
    RECT value{};
    m_btVerify.GetWindowRect(&button);
    m_stChecksum.GetWindowRect(&value);
    m_btVerify.ShowWindow(SW_HIDE);
    m_btVerify.EnableWindow(FALSE);
    POINT topLeft{value.left, value.top};
    ScreenToClient(&topLeft);
    m_stChecksum.MoveWindow(topLeft.x, topLeft.y, button.right - value.left, value.bottom - value.top);
}

void CDlgPropPageContent::ReadAllPendingContent(const std::wstring& progressText)
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!server || m_mapPendingContent.empty())
        return;
    CVDBFile file(server);
    std::uint64_t total = 0;
    for (const auto& [item, size] : m_mapPendingContent)
        total += size;
    ShowReadProgress(progressText, total);
    // Each reading takes its entry out, whether it succeeds or not.
    while (!m_mapPendingContent.empty())
        ReadPendingContent(m_mapPendingContent.begin()->first, &file);
    HideReadProgress();
}

void CDlgPropPageContent::OnExport()
{
    CWaitCursor wait;
    if (!GetConnectedServer(true)) {
        ShowAppMessageBox(L"The server is not available anymore!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    ReadAllPendingContent(L"Prepare content for export...");

    // The object's name proposes the file name: no folder of it may take the dialog elsewhere.
    std::wstring name = GetFirstRow()->GetName().GetText();
    for (wchar_t& c : name)
        if (c == L'/' || c == L'\\')
            c = L'_';
    if (name.size() >= kFileNameBuffer)
        name.resize(kFileNameBuffer - 1);
    CFileDialog dialog(FALSE, L"xml", name.c_str(),
                       OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_SHAREAWARE |
                           OFN_NOREADONLYRETURN | OFN_EXPLORER | OFN_ENABLESIZING,
                       L"XML files (*.xml)|*.xml|Text files (*.txt)|*.txt|All files (*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK)
        return;
    const std::filesystem::path path(kez::utils::WideToUtf8(dialog.GetPathName()));
    kez::win::SafeFile file;
    if (!file.Open(path)) {
        const std::wstring message =
            L"Failed to create output file \"" + kez::utils::Utf8ToWide(path.filename().string()) + L"\"";
        ShowAppMessageBox(message.c_str(), L"", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    CWaitCursor writing;
    if (!WriteTree(&file, nullptr, m_treeContent.GetRootItem(), 0))
        return;
    if (!file.Commit())
        ShowAppMessageBox(WriteErrorText(file.Error()), L"", MB_OK | MB_ICONSTOP, 0);
}

void CDlgPropPageContent::CopyContentToClipboard()
{
    CWaitCursor wait;
    std::wstring text;
    if (WriteTree(nullptr, &text, m_treeContent.GetRootItem(), 0))
        ClipboardUtility::CopyTextToClipboard(text, GetSafeHwnd());
}

bool CDlgPropPageContent::WriteTree(kez::win::SafeFile* pFile, std::wstring* pText, HTREEITEM hItem, int depth)
{
    const auto writeLine = [&](const std::wstring& line) {
        if (!pFile) {
            if (pText)
                *pText += line;
            return true;
        }
        if (pFile->Write(kez::utils::WideToUtf8(line)))
            return true;
        ShowAppMessageBox(WriteErrorText(pFile->Error()), L"", MB_OK | MB_ICONSTOP, 0);
        return false;
    };
    // Iterative, so that no depth of the tree can exhaust the stack.
    struct SFrame
    {
        HTREEITEM item;
        int depth;
    };
    std::vector<SFrame> stack{{hItem, depth}};
    while (!stack.empty()) {
        if (!stack.back().item) {
            stack.pop_back();
            if (stack.empty())
                break;
            SFrame& parent = stack.back();
            const std::wstring text = m_treeContent.GetItemText(parent.item);
            if (m_treeContent.GetItemColor(parent.item) != kRed &&
                !writeLine(std::wstring(static_cast<std::size_t>(parent.depth) * 3, L' ') + L"</" + text + L">\n"))
                return false;
            parent.item = m_treeContent.GetNextSiblingItem(parent.item);
            continue;
        }
        const SFrame frame = stack.back();
        const HTREEITEM child = m_treeContent.GetChildItem(frame.item);
        const std::wstring text = m_treeContent.GetItemText(frame.item);
        const std::wstring indent(static_cast<std::size_t>(frame.depth) * 3, L' ');
        if (!writeLine(indent + (child ? L"<" + text + L">" : text) + L"\n"))
            return false;
        if (child)
            stack.push_back({child, frame.depth + 1});
        else
            stack.back().item = m_treeContent.GetNextSiblingItem(frame.item);
    }
    return true;
}

int CDlgPropPageContent::LocateUnit(HTREEITEM hItem) const
{
    if (!hItem)
        return -1;
    while (HTREEITEM parent = m_treeContent.GetParentItem(hItem))
        hItem = parent;
    const std::wstring text = m_treeContent.GetItemText(hItem);
    if (text.rfind(L"Unit ", 0) != 0)
        return -1;
    const int number = std::wcstol(text.c_str() + 5, nullptr, 10);
    return number > 0 ? number - 1 : -1;
}

// The menu commands read what they need and locate their units; no checksum per unit and no
// export of one unit is offered yet.
void CDlgPropPageContent::OnCalculateChecksum()
{
    ReadAllPendingContent(L"Prepare for checksum calculation...");
    LocateUnit(m_treeContent.GetSelectedItem());
}

void CDlgPropPageContent::OnCalculateChecksumAll()
{
    ReadAllPendingContent(L"Prepare for checksum calculation...");
    for (HTREEITEM top = m_treeContent.GetRootItem(); top; top = m_treeContent.GetNextSiblingItem(top))
        LocateUnit(top);
}

void CDlgPropPageContent::OnExportUnit()
{
    LocateUnit(m_treeContent.GetSelectedItem());
}

void CDlgPropPageContent::ShowReadProgress(const std::wstring& text, std::uint64_t total)
{
    if (!m_progress.handle)
        m_progress.handle = OpenProgressWindow(text, this, 100, false, 1000, MainWindowIcon(), true);
    else
        ShowProgressWindow(m_progress.handle, text, 100, 1000, true);
    const int before = m_progress.percent;
    m_progress.total = total;
    m_progress.percent = Percent(m_progress.position);
    if (m_progress.handle && m_progress.percent != before)
        SetProgressPos(m_progress.handle, m_progress.percent);
}

void CDlgPropPageContent::SetReadProgressPos(std::uint64_t position)
{
    m_progress.position = position;
    if (!m_progress.handle)
        return;
    const int percent = Percent(position);
    if (percent != m_progress.percent) {
        m_progress.percent = percent;
        SetProgressPos(m_progress.handle, percent);
    }
}

void CDlgPropPageContent::HideReadProgress()
{
    if (m_progress.handle)
        HideProgressWindow(m_progress.handle);
}

int CDlgPropPageContent::Percent(std::uint64_t position) const
{
    if (m_progress.total == 0)
        return 0;
    return static_cast<int>(
        std::min<std::uint64_t>(position >= m_progress.total ? 100 : position * 100 / m_progress.total, 100));
}

namespace kez::properties {

CDlgPropertyPageBase* NewPropPageContent(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageContent(pSheet);
}

} // namespace kez::properties
