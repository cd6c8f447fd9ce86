/*
 * Runs a modeless properties sheet from its copied rows to its own deletion. The constructor
 * clones the rows and sets the tree layout; pages are then added and the window is created through
 * CSheetWindow. OK, Cancel and closing lead to DestroyWindow, after which PostNcDestroy deletes
 * the pages and the sheet itself, so the sheet must be allocated with new. The sheet owns the row
 * clones, the header bitmap and the pages. Alt with a page letter switches pages, and server
 * changes are passed on to the server list page.
 */
#include "gui/properties/DlgPropertySheet.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/utilities/KezDebug.h"
#include "gui/controls/KezDbServerList.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/platform/ui/Accelerators.h"
#include "gui/platform/ui/FrameDefs.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resources.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/properties/DlgPropertyPageBase.h"
#include "gui/properties/PropertyPageMakers.h"
#include "gui/properties/SheetProgress.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/PropertiesDispatcher.h"

#include <QWidget>

#include <cstring>

namespace {

// Upper case, because the virtual key codes of letters equal their upper-case ASCII codes. A page
// whose mnemonic is not listed here cannot be reached with Alt, so a new page letter has to be
// added.
constexpr char kPageLetters[] = "ACDGHKORTV";

// The page is allocated for the sheet, which deletes it in DeletePages. A value without a case
// gives null, which AddPage turns into false.
CDlgPropertyPageBase* MakePage(EPropertyPage page, CDlgPropertySheet* sheet)
{
    using namespace kez::properties;
    switch (page) {
    case EPropertyPage::eServerGeneral:
        return NewPropPageServerGeneral(sheet);
    case EPropertyPage::eServerChecksum:
        return NewPropPageServerChecksum(sheet);
    case EPropertyPage::eGeneral:
        return NewPropPageGeneral(sheet);
    case EPropertyPage::eKeywords:
        return NewPropPageKeywords(sheet);
    case EPropertyPage::eRefsAndLinks:
        return NewPropPageRefsAndLinks(sheet);
    case EPropertyPage::eDuplicates:
        return NewPropPageDuplicates(sheet);
    case EPropertyPage::eTotalFileSize:
        return NewPropPageTotalFileSize(sheet);
    case EPropertyPage::eContent:
        return NewPropPageContent(sheet);
    case EPropertyPage::eHistory:
        return NewPropPageHistory(sheet);
    case EPropertyPage::eAvailability:
        return NewPropPageAvailability(sheet);
    case EPropertyPage::eAssignedAddOns:
        return NewPropPageAssignedAddOns(sheet);
    }
    return nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgPropertySheet, TreePropSheet::CTreePropSheetEx)
ON_COMMAND(IDOK, &CDlgPropertySheet::OnOK)
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgPropertySheet::CDlgPropertySheet(CWnd* pParentWnd, const std::wstring& caption, const std::vector<CRow*>& rows,
                                     int nSheetId, UINT iSelectPage)
    : TreePropSheet::CTreePropSheetEx(caption.c_str(), pParentWnd, iSelectPage), m_nSheetId(nSheetId)
{
    CopyRows(rows);
    Configure();
}

CDlgPropertySheet::CDlgPropertySheet(CWnd* pParentWnd, const std::wstring& caption, CRow* pRow, int nSheetId,
                                     UINT iSelectPage)
    : CDlgPropertySheet(pParentWnd, caption, std::vector<CRow*>{pRow}, nSheetId, iSelectPage)
{
}

CDlgPropertySheet::~CDlgPropertySheet()
{
    // Closes a progress window that is still open, so it does not outlive the sheet.
    if (m_hProgress) {
        CloseProgressWindow(m_hProgress);
        m_hProgress = nullptr;
    }
    if (m_pHeaderBitmap) {
        m_pHeaderBitmap->DeleteObject();
        delete m_pHeaderBitmap;
        m_pHeaderBitmap = nullptr;
    }
    for (CRowFiles* row : m_vecRows)
        delete row;
    m_vecRows.clear();
    // Does nothing when PostNcDestroy has already deleted the pages; it matters for a sheet
    // deleted without ever having had a window.
    DeletePages();
}

// The sheet works on clones, so the caller's rows may change or go away while it is open. Null
// entries are skipped, but the first row that is not a CRowFiles ends the copying: of file, null,
// file, other, file the sheet keeps the first two files.
void CDlgPropertySheet::CopyRows(const std::vector<CRow*>& rows)
{
    for (CRow* row : rows) {
        if (!row)
            continue;
        CRow* clone = row->Clone();
        auto* file = dynamic_cast<CRowFiles*>(clone);
        if (!file) {
            delete clone;
            break;
        }
        m_vecRows.push_back(file);
    }
}

void CDlgPropertySheet::Configure()
{
    // An editing sheet: OK, Cancel and Apply.
    m_psh.dwFlags &= ~PSH_NOAPPLYNOW;
    // These settings are made from the constructor, before the sheet has a window.
    SetTreeViewMode(TRUE, TRUE, TRUE);
    SetTreeHasRootLines(false);
    SetTreeWidth(150);
    SetSplitterMovable(false);
    SetIsResizable(true);
}

BOOL CDlgPropertySheet::OnInitDialog()
{
    const BOOL result = TreePropSheet::CTreePropSheetEx::OnInitDialog();
    kez::properties::TakeMainWindowIcon(*this);
    return result;
}

void CDlgPropertySheet::SetHeaderBitmap(CBitmap* pBitmap)
{
    // Passing the current bitmap again must change nothing; without this test it would be deleted
    // and then kept as a dangling pointer.
    if (m_pHeaderBitmap == pBitmap)
        return;
    if (m_pHeaderBitmap) {
        m_pHeaderBitmap->DeleteObject();
        delete m_pHeaderBitmap;
    }
    m_pHeaderBitmap = pBitmap;
}

BOOL CDlgPropertySheet::ShowProgress(const std::wstring& text, bool bShow)
{
    if (!bShow)
        return HideProgress();
    return kez::properties::ShowSheetProgress(m_hProgress, *this, text, L"Processing properties") ? TRUE : FALSE;
}

BOOL CDlgPropertySheet::HideProgress()
{
    return kez::properties::HideSheetProgress(m_hProgress) ? TRUE : FALSE;
}

void CDlgPropertySheet::OnOK()
{
    CWnd* apply = GetDlgItem(ID_APPLY_NOW);
    if (!apply) {
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
        return;
    }
    // A disabled Apply button means there is nothing to save, so OK ends the sheet like a cancel
    // and no page is asked to apply.
    if (!IsButtonEnabled(ID_APPLY_NOW)) {
        EndDialog(IDCANCEL);
        DestroyWindow();
        return;
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        // A page without a window has no controls the user could have edited, so it is passed
        // over.
        if (!page || !page->GetSafeHwnd())
            continue;
        // Each page must first accept being left and then apply its changes. The first refusal
        // keeps the sheet open, but pages earlier in the order have already applied theirs.
        if (!page->OnKillActive())
            return;
        if (!page->OnApply())
            return;
    }
    EndDialog(IDOK);
    // Destroying the window ends in PostNcDestroy, which deletes this object, so no member may be
    // used after this call.
    DestroyWindow();
}

void CDlgPropertySheet::OnCancel()
{
    TreePropSheet::CTreePropSheetEx::OnCancel();
    // Ended, a modeless sheet goes with its window; a refused cancel leaves it shown.
    if (GetSafeHwnd() && !IsWindowVisible())
        DestroyWindow();
}

void CDlgPropertySheet::OnClose()
{
    if (!GetDlgItem(ID_APPLY_NOW))
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    if (IsButtonEnabled(ID_APPLY_NOW)) {
        const int answer =
            AfxMessageBox(L"You have done modifications to the properties.\nDo you want to discard them?",
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST);
        // Anything but Yes keeps the sheet open, and No is the default button, so pressing Enter
        // by reflex does not discard edits. The sheet is brought to the front again because the
        // message box took the activation.
        if (answer != IDYES) {
            if (QWidget* widget = GetWidget()) {
                widget->activateWindow();
                widget->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
    // A modeless sheet goes with its window.
    DestroyWindow();
}

void CDlgPropertySheet::OnDestroy()
{
    // The main frame is told by sheet id to forget this sheet before the object goes away, so it
    // is not left with a pointer to a deleted sheet.
    if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        main->ForgetPropertySheet(static_cast<std::uint32_t>(m_nSheetId));
    TreePropSheet::CTreePropSheetEx::OnDestroy();
}

void CDlgPropertySheet::DeletePages()
{
    if (m_bPagesDeleted)
        return;
    // Set before the first delete, so a second call finds it true and no page is deleted twice.
    // The destructor makes such a call after PostNcDestroy.
    m_bPagesDeleted = true;
    // The pointers are collected first, so the deleting loop does not depend on the sheet's page
    // list while pages disappear.
    std::vector<CPropertyPage*> pages;
    for (int i = 0; i < GetPageCount(); ++i)
        pages.push_back(GetPage(i));
    for (CPropertyPage* page : pages)
        delete page;
}

void CDlgPropertySheet::PostNcDestroy()
{
    DeletePages();
    TreePropSheet::CTreePropSheetEx::PostNcDestroy();
    // Last statement on purpose: the window is gone and the object with it. The destructor then
    // frees the rows and the header bitmap.
    delete this;
}

BOOL CDlgPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    // The key message's context bit says Alt was held when the key went down.
    const bool altDown =
        pMsg && ((static_cast<DWORD>(pMsg->lParam) & (1u << 29)) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0);
    const bool qualifies = pMsg && (pMsg->message == WM_SYSKEYDOWN || pMsg->message == WM_KEYDOWN) && altDown;
    if (!qualifies)
        return TreePropSheet::CTreePropSheetEx::PreTranslateMessage(pMsg);
    const auto key = static_cast<char>(pMsg->wParam);
    // The range test comes first because the cast keeps only the low byte: 0x147 would otherwise
    // pass as 0x47, 'G'. Zero is excluded because strchr also finds the terminating null of the
    // list.
    if (pMsg->wParam > 0x7F || key == 0 || !std::strchr(kPageLetters, key))
        return TreePropSheet::CTreePropSheetEx::PreTranslateMessage(pMsg);
    for (int i = 0; i < GetPageCount(); ++i) {
        auto* page = dynamic_cast<CDlgPropertyPageBase*>(GetPage(i));
        if (page && page->m_cMnemonic == key) {
            SetActivePage(i);
            break;
        }
    }
    // A listed letter is consumed even when this sheet has no page for it, so Alt with that letter
    // does not reach the controls.
    return TRUE;
}

// Recognises the sheet of the server object by its single row and that row's UUID. The page count
// is part of the test because the callers go on to use the page at index 1.
bool CDlgPropertySheet::IsServerSheetWithTwoPages() const
{
    return m_vecRows.size() == 1 && m_vecRows.front()->GetUUID() == kez::shell::ServerObjectUUID() &&
           GetPageCount() == 2;
}

void CDlgPropertySheet::AttachServer(unsigned short serverId)
{
    if (!IsServerSheetWithTwoPages())
        return;
    CPropertyPage* page = GetPage(1);
    // Posted, so the list handles the new server later from the message loop; that needs an
    // existing window. DetachServer calls the list directly instead, and the work is done before
    // it returns.
    if (page && page->GetSafeHwnd() && dynamic_cast<CKezDbServerList*>(page))
        page->PostMessage(CKezDbServerList::m_msgAttachServer, serverId, TRUE);
}

void CDlgPropertySheet::DetachServer(unsigned short serverId)
{
    if (!IsServerSheetWithTwoPages())
        return;
    if (auto* list = dynamic_cast<CKezDbServerList*>(GetPage(1)))
        list->DetachServer(serverId, true);
}

bool CDlgPropertySheet::CSheetWindow::AddPage(EPropertyPage page)
{
    CDlgPropertyPageBase* made = MakePage(page, &m_sheet);
    if (!made)
        return false;
    // From here on the page is in the sheet's list, which is where DeletePages finds it.
    m_sheet.CTreePropSheetEx::AddPage(made);
    return true;
}

bool CDlgPropertySheet::CSheetWindow::Create(CWnd* pParent, DWORD dwStyle)
{
    return m_sheet.CTreePropSheetEx::Create(pParent, dwStyle) != FALSE;
}

// Ends the sheet's life either way, so m_sheet must not be used afterwards. With a window,
// DestroyWindow leads to PostNcDestroy and its delete; without one that message never comes, so
// the sheet is deleted directly.
void CDlgPropertySheet::CSheetWindow::EndDialog(int nResult)
{
    if (m_sheet.GetSafeHwnd()) {
        m_sheet.CDialog::EndDialog(nResult);
        m_sheet.DestroyWindow();
        return;
    }
    delete &m_sheet;
}

// Null until Create has made the window, so callers can tell a prepared sheet from one that is
// shown.
CWnd* CDlgPropertySheet::CSheetWindow::GetWnd()
{
    return m_sheet.GetSafeHwnd() ? &m_sheet : nullptr;
}
