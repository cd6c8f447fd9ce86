/*
 * Shows one file's checksums, version tag and unit tree on a property page, and verifies, exports
 * or copies what it shows. The first activation opens the file and builds one branch per unit,
 * with a placeholder node where content is still to be read. m_mapPendingContent links those
 * placeholders to their unit sizes, and the item data of each says which unit to read and how.
 * Expanding a unit reads its placeholder, while the export and the checksum commands first read
 * whatever is left. Export and clipboard copy walk the same tree and differ in where the lines go.
 */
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

using Controls = kez::properties::SContentPageControls;

using kez::properties::ContentChecksumText;
using kez::properties::OriginalChecksumText;

// Takes an errno value as kept by SafeFile. The results are string literals, so callers may use
// the pointer without owning or copying it; a value without a case of its own, 0 included, gives
// the general text.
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

// TVN_ITEMEXPANDING is sent before a node opens, which leaves time to read its content and to
// refuse the expansion. Right clicks on the tree and on the checksum value share one handler.
BEGIN_MESSAGE_MAP(CDlgPropPageContent, CDlgPropertyPageBase)
ON_COMMAND(Controls::IDC_PB_EXPORT, &CDlgPropPageContent::OnExport)
ON_COMMAND(Controls::IDC_PB_VERIFY, &CDlgPropPageContent::OnVerify)
ON_NOTIFY(TVN_ITEMEXPANDING, Controls::IDC_TC_CONTENT, &CDlgPropPageContent::OnItemExpanding)
ON_NOTIFY(NM_RCLICK, Controls::IDC_TC_CONTENT, &CDlgPropPageContent::OnRightClick)
ON_NOTIFY(NM_RCLICK, Controls::IDC_ST_CHECKSUM, &CDlgPropPageContent::OnRightClick)
ON_COMMAND(CDlgPropPageContent::ID_CALCULATE_CHECKSUM, &CDlgPropPageContent::OnCalculateChecksum)
ON_COMMAND(CDlgPropPageContent::ID_CALCULATE_CHECKSUM_ALL, &CDlgPropPageContent::OnCalculateChecksumAll)
ON_COMMAND(CDlgPropPageContent::ID_EXPORT_UNIT, &CDlgPropPageContent::OnExportUnit)
END_MESSAGE_MAP()

CDlgPropPageContent::CDlgPropPageContent(CDlgPropertySheet* pSheet)
    : CDlgPropertyPageBase(pSheet, 'A', IDD, L"&Advanced", kTreeIcon)
{
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidthDlu, kPageHeightDlu);
}

CDlgPropPageContent::~CDlgPropPageContent() = default;

BOOL CDlgPropPageContent::OnInitDialog()
{
    // The calls below need the control windows, so nothing more is set up when they were not
    // created.
    if (!CreateControlsPage(m_controls, m_controls.tree))
        return TRUE;
    m_controls.tree.EnableHScroll(true);
    m_controls.btVerify.ShowWindow(SW_SHOW);
    return TRUE;
}

// Fills the page on its first activation and just refreshes the header on later ones. Failures
// also answer TRUE, so the page still becomes active, with whatever was filled in by then.
BOOL CDlgPropPageContent::OnSetActive()
{
    // The flag is cleared before anything can fail, so a missing server or a file that does not
    // open is reported once and not again on each return to the page.
    const bool first = m_bFirstActivation;
    m_bFirstActivation = false;
    CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed())
        return TRUE;
    ShowHeader(m_controls.header, first);
    if (!first)
        return TRUE;
    m_controls.ColourValueLabels();

    CKezDbServer* server = GetConnectedServer(true);
    if (!server) {
        ShowAppMessageBox(L"The server is not available anymore!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
        m_controls.lblOriginalChecksum.EnableWindow(FALSE);
        m_controls.stOriginalChecksum.EnableWindow(FALSE);
        return TRUE;
    }
    // A defect object is shown from its row alone; the file is not opened for it.
    if (IsObjectDefect()) {
        ShowDefectObject();
        return TRUE;
    }

    const CRowFiles* row = GetFirstRow();
    CVDBFile file(server);
    CVOFChecksum original;
    // Zero means opened. The same call fills in the original file's checksum, which is used below
    // and again in FillContent.
    if (file.Open(row->GetUUID(), CVDBFile::eOpenRead, -1, &original, 0) != 0) {
        AfxMessageBox(CKezDbServerBase::GetErrorStringFromLastDBERROR(server, false).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    if (server->Supports(CVDBConstants::eFeatureOriginalFileChecksum)) {
        // This text stays when FillContent finds the file unreadable; otherwise FillContent
        // replaces it with its own form of the same checksum.
        std::wstring text;
        m_controls.stOriginalChecksum.SetWindowTextW(
            KezAD::ADValueTraits<CVOFChecksum>::GetText(text, original).c_str());
    } else {
        // The disabled state is more than looks: FillContent tests it to decide whether an
        // original checksum may be written.
        m_controls.lblOriginalChecksum.EnableWindow(FALSE);
        m_controls.stOriginalChecksum.EnableWindow(FALSE);
    }
    m_controls.stChecksum.SetWindowTextW(KezUtilities::CRC64ToString(server->GetCheckSum(row->GetUUID())).c_str());
    m_controls.stUnits.SetWindowTextW(std::to_wstring(file.GetUnitCount()).c_str());
    m_controls.stVersion.SetWindowTextW(kez::propcontent::VersionTagText(file.GetVersion()).c_str());
    FillContent(file, original);
    return TRUE;
}

// Takes both checksums from the row and leaves units, version and tree unfilled, since these come
// from an opened file. The original checksum stays "N/A" when the server is gone or lacks the
// feature, or when the column is missing, null or empty.
void CDlgPropPageContent::ShowDefectObject()
{
    const CRowFiles* row = GetFirstRow();
    CKezDbServer* server = GetConnectedServer(true);
    m_controls.stChecksum.SetWindowTextW(ContentChecksumText(row->GetChecksum()).c_str());
    std::wstring original = L"N/A";
    if (server && server->Supports(CVDBConstants::eFeatureOriginalFileChecksum)) {
        const AD<CVOFChecksum>* column = row->GetColumnHolder<CVOFChecksum>(CRowFiles::eColOriginalFileChecksum);
        if (column && column->Get() && !column->Get()->empty())
            original = kez::utils::Utf8ToWide(column->Get()->ToString(true));
    }
    m_controls.stOriginalChecksum.SetWindowTextW(original.c_str());
}

// Expects an opened file. Each unit gets a branch whose content node ends up in one of three
// states: pending, to be read later; replaced by a fixed text; or removed without a substitute.
void CDlgPropPageContent::FillContent(CVDBFile& file, const CVOFChecksum& original)
{
    CWaitCursor wait;
    CKezDbServer* server = GetConnectedServer();
    if (!server)
        return;
    // An unreadable file gets the message and no unit branches, while the values set by
    // OnSetActive remain.
    if (!file.IsReadable()) {
        AfxMessageBox(L"File is not readable", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_controls.stChecksum.SetWindowTextW(
        KezUtilities::CRC64ToString(server->GetCheckSum(GetFirstRow()->GetUUID())).c_str());
    if (m_controls.stOriginalChecksum.IsWindowEnabled())
        m_controls.stOriginalChecksum.SetWindowTextW(OriginalChecksumText(original).c_str());

    const std::vector<CVDBFile::SUnitInfo>& units = file.GetUnitTable();
    for (std::uint32_t i = 0; i < units.size(); ++i) {
        const CVDBFile::SUnitInfo& unit = units[i];
        std::vector<std::wstring> attributes;
        for (const std::string& attribute : unit.attributes)
            attributes.push_back(kez::utils::Utf8ToWide(attribute));
        const HTREEITEM unitNode =
            kez::properties::InsertUnitBranch(m_controls.tree, i, unit.fragments, unit.size, attributes);
        HTREEITEM content = m_controls.tree.InsertItem(L"CONTENT (reading...)", unitNode);
        // A flagged unit is queued for the version reader without trying a seek. Unit 5 gets item
        // data 0x20000005: kind 2 in the top four bits, the unit number in the lower 28.
        if (unit.flag != 0) {
            m_controls.tree.SetItemData(content, i | kKindVersion << 28);
            m_mapPendingContent[content] = unit.size;
            continue;
        }
        // Deletes the placeholder and, unless text is null, puts a plain node in its place. The
        // handle is cleared because it is dead once the item is deleted; such a unit is not
        // entered in the pending map.
        const auto replace = [&](const wchar_t* text) {
            m_controls.tree.DeleteItem(content);
            content = nullptr;
            if (text)
                m_controls.tree.InsertItem(text, unitNode);
        };
        // A unit of size 0 is settled without touching the file. For others the seek is a probe
        // that shows now whether the unit can be read as tokens later.
        if (unit.size == 0) {
            replace(L"(EMPTY)");
        } else if (file.Seek(i, 0, false) != 0) {
            // Just the low 16 bits of the two codes are compared, so differing upper bits do not
            // hide the match. A unit without tokens is an expected case here, so the error is
            // cleared from the server and the unit is labelled as raw data.
            const int error = file.GetLastError();
            if ((error & 0xFFFF) == (CVDBFile::errNoTokenUnit & 0xFFFF)) {
                server->ClearLastError();
                replace(L"RAW UNIT (BINARY DATA)");
            } else {
                // A failed seek that left no error code removes the placeholder and adds no text.
                replace(error != 0 ? L"(CAN NOT RETRIEVE DATA)" : nullptr);
            }
        } else if (file.IsEOU()) {
            replace(L"(EMPTY)");
        } else {
            // Kind 3 selects the token reader: unit 5 is stored as 0x30000005. The size kept in
            // the map later serves as the range of the progress display.
            m_controls.tree.SetItemData(content, i | kKindTokens << 28);
            m_mapPendingContent[content] = unit.size;
        }
    }
}

// Reads the content of a unit at the moment its node is opened. Collapsing, and nodes without a
// pending child, pass through with result 0, which lets the tree go on.
void CDlgPropPageContent::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* tree = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
    if (tree->action != TVE_EXPAND || !tree->itemNew.hItem)
        return;
    for (HTREEITEM child = m_controls.tree.GetChildItem(tree->itemNew.hItem); child;
         child = m_controls.tree.GetNextSiblingItem(child)) {
        const auto pending = m_mapPendingContent.find(child);
        if (pending == m_mapPendingContent.end())
            continue;
        // The unit's size is the progress range. A result of 1 makes the tree drop the expansion
        // when the reading failed; the entry has left the map by then, so the next attempt expands
        // normally. A unit has at most one pending child, so the search ends here.
        m_progress.Show(this, L"Initializing content...", pending->second);
        if (!ReadPendingContent(child, nullptr))
            *pResult = 1;
        m_progress.Hide();
        return;
    }
}

void CDlgPropPageContent::OnRightClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
}

BOOL CDlgPropPageContent::PreTranslateMessage(MSG* pMsg)
{
    // The high bit of GetKeyState tells that Ctrl is down. Returning TRUE consumes the key, so the
    // focused control does not handle Ctrl+C itself.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        CopyContentToClipboard();
        return TRUE;
    }
    return CDlgPropertyPageBase::PreTranslateMessage(pMsg);
}

// Compares the checksum stored on the server with one calculated now, and writes the outcome into
// the checksum field. A failed calculation returns early and keeps the button, so the user can try
// again; after a comparison, equal or not, the button is gone.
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
        // The wait cursor is limited to this block, so it has ended before a message box appears.
        result = server->CalcCheckSum(uuid, computed, nullptr, nullptr);
    }
    if (result != 0) {
        ShowAppMessageBox(L"Failed to calculate file checksum!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    std::wstring text = ContentChecksumText(stored);
    if (stored != computed) {
        ShowAppMessageBox(L"Server stored file-checksum and locally calculated file-checksum are different!", L"",
                          MB_OK | MB_ICONEXCLAMATION, 0);
        text += L" != " + ContentChecksumText(computed);
    } else {
        text += L" verified/OK!";
    }
    m_controls.stChecksum.SetWindowTextW(text.c_str());
    // The longer text needs room, so the field grows over the place of the hidden button. Both
    // rectangles are in screen coordinates: with the field's left edge at 100 and the button's
    // right edge at 400, the new width is 300. MoveWindow wants the position relative to the page,
    // hence the conversion of the corner.
    RECT button{};
    RECT value{};
    m_controls.btVerify.GetWindowRect(&button);
    m_controls.stChecksum.GetWindowRect(&value);
    m_controls.btVerify.ShowWindow(SW_HIDE);
    m_controls.btVerify.EnableWindow(FALSE);
    POINT topLeft{value.left, value.top};
    ScreenToClient(&topLeft);
    m_controls.stChecksum.MoveWindow(topLeft.x, topLeft.y, button.right - value.left, value.bottom - value.top);
}

// Does nothing without a server or without pending units, so callers may call it repeatedly.
// Failed readings are not reported to the caller.
void CDlgPropPageContent::ReadAllPendingContent(const std::wstring& progressText)
{
    CKezDbServer* server = GetConnectedServer(true);
    if (!server || m_mapPendingContent.empty())
        return;
    // Not opened here: the first reading opens it through OpenFile, and the following ones share
    // it instead of opening the file once per unit.
    CVDBFile file(server);
    // The range covers the units together: pending sizes of 100 and 300 give 400.
    std::uint64_t total = 0;
    for (const auto& [item, size] : m_mapPendingContent)
        total += size;
    m_progress.Show(this, progressText, total);
    // Each reading takes its entry out, whether it succeeds or not.
    while (!m_mapPendingContent.empty())
        ReadPendingContent(m_mapPendingContent.begin()->first, &file);
    m_progress.Hide();
}

// Pending units are read before the path is asked for, so the export does not write placeholders
// for units that can be read. That content stays in the tree even when no path is chosen.
void CDlgPropPageContent::OnExport()
{
    CWaitCursor wait;
    if (!GetConnectedServer(true)) {
        ShowAppMessageBox(L"The server is not available anymore!", L"", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    ReadAllPendingContent(L"Prepare content for export...");

    std::wstring target;
    if (!kez::properties::AskContentExportPath(GetFirstRow()->GetName().GetText(), this, target))
        return;
    const std::filesystem::path path(kez::utils::WideToUtf8(target));
    kez::win::SafeFile file;
    if (!file.Open(path)) {
        const std::wstring message =
            L"Failed to create output file \"" + kez::utils::Utf8ToWide(path.filename().string()) + L"\"";
        ShowAppMessageBox(message.c_str(), L"", MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    CWaitCursor writing;
    // WriteTree has already shown the reason for a failed write, so this returns silently and does
    // not commit. Errors of the commit itself are shown below.
    if (!WriteTree(&file, nullptr, m_controls.tree.GetRootItem(), 0))
        return;
    if (!file.Commit())
        ShowAppMessageBox(WriteErrorText(file.Error()), L"", MB_OK | MB_ICONSTOP, 0);
}

// Unlike the export, this reads nothing first: units not opened yet are copied as the tree shows
// them at that moment.
void CDlgPropPageContent::CopyContentToClipboard()
{
    CWaitCursor wait;
    std::wstring text;
    if (WriteTree(nullptr, &text, m_controls.tree.GetRootItem(), 0))
        ClipboardUtility::CopyTextToClipboard(text, GetSafeHwnd());
}

bool CDlgPropPageContent::WriteTree(kez::win::SafeFile* pFile, std::wstring* pText, HTREEITEM hItem, int depth)
{
    // The one place where the two targets differ. A file receives UTF-8 and can fail; the text
    // collects wide characters and always succeeds. When both are given the file wins, and with
    // neither the lines are dropped.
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
    return kez::properties::WriteContentTree(m_controls.tree, hItem, depth, writeLine);
}

// Works from any depth by climbing to the top-level node and parsing its text, so it depends on
// the "Unit n" wording of that node.
int CDlgPropPageContent::LocateUnit(HTREEITEM hItem) const
{
    if (!hItem)
        return -1;
    while (HTREEITEM parent = m_controls.tree.GetParentItem(hItem))
        hItem = parent;
    const std::wstring text = m_controls.tree.GetItemText(hItem);
    if (text.rfind(L"Unit ", 0) != 0)
        return -1;
    // Skips the five characters of "Unit " and stops at the first non-digit: "Unit 3: ..." gives 3
    // and so index 2. Text without a number parses as 0 and gives -1.
    const int number = std::wcstol(text.c_str() + 5, nullptr, 10);
    return number > 0 ? number - 1 : -1;
}

// The menu commands read what they need and locate their units; no checksum per unit and no
// export of one unit is offered yet.
void CDlgPropPageContent::OnCalculateChecksum()
{
    ReadAllPendingContent(L"Prepare for checksum calculation...");
    LocateUnit(m_controls.tree.GetSelectedItem());
}

void CDlgPropPageContent::OnCalculateChecksumAll()
{
    ReadAllPendingContent(L"Prepare for checksum calculation...");
    for (HTREEITEM top = m_controls.tree.GetRootItem(); top; top = m_controls.tree.GetNextSiblingItem(top))
        LocateUnit(top);
}

void CDlgPropPageContent::OnExportUnit()
{
    LocateUnit(m_controls.tree.GetSelectedItem());
}

namespace kez::properties {

// Hands the caller a newly allocated page as a base-class pointer, so the caller need not know the
// page's class.
CDlgPropertyPageBase* NewPropPageContent(CDlgPropertySheet* pSheet)
{
    return new CDlgPropPageContent(pSheet);
}

} // namespace kez::properties
