/*
 * Lays out and fills the header that property pages share, and gives them their common services:
 * remembered focus, the first row and its server. The rows, the header bitmap and the load-failed
 * and defect flags live in the sheet, so what one page sets there the other pages of that sheet
 * see. Header controls are created first, then anchored, then filled. Leaving a page stores the
 * focused control, and activating it posts a message that restores it. The sheet pointer is tested
 * before use, so a page without a sheet gets no row, no server and no flags.
 */
#include "gui/properties/DlgPropertyPageBase.h"

#include "base/abstractdata/RowFiles.h"
#include "base/platform/win/MessageBox.h"
#include "base/serverdata/VQZServersData.h"
#include "base/servers/KezDbServer.h"
#include "base/servers/KezDbServers.h"
#include "base/utilities/KezDebug.h"
#include "base/utilities/TextConversion.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Gdi.h"
#include "gui/platform/ui/Resources.h"
#include "gui/properties/DlgPropertySheet.h"
#include "gui/properties/PageControlCreation.h"

#include <QPainter>
#include <QPixmap>

namespace {

} // namespace

// Only makes the controls. AddAnchors is a separate step that must come afterwards, because it
// names the controls by their IDs.
void SPropPageHeader::Create(CWnd& page, int width)
{
    // Values start at x = 58 and stop 7 units before the right edge: the default width of 300
    // leaves 300 - 7 - 58 = 235.
    const int valueWidth = width - 7 - 58;
    CreateAt(stIcon, page, L"Static", L"", SS_BITMAP, IDC_ST_ICON, kIconLeftDlu, kIconTopDlu, kIconSideDlu,
             kIconSideDlu);
    CreateAt(stNameLabel, page, L"Static", L"Name:", SS_LEFT, IDC_ST_NAME_LABEL, 32, 7, 24, 8);
    // SS_NOPREFIX shows an ampersand in an object's name as it is, instead of underlining the next
    // letter. SS_ENDELLIPSIS marks a name too long for the line.
    CreateAt(stName, page, L"Static", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, IDC_ST_NAME, 58, 7, valueWidth, 8);
    CreateAt(stTypeLabel, page, L"Static", L"Type:", SS_LEFT, IDC_ST_TYPE_LABEL, 32, 18, 24, 8);
    CreateAt(stType, page, L"Static", L"", SS_LEFT | SS_NOPREFIX, IDC_ST_TYPE, 58, 18, valueWidth, 8);
    CreateAt(stUUIDLabel, page, L"Static", L"UUID:", SS_LEFT, IDC_ST_UUID_LABEL, 32, 29, 24, 8);
    // A read-only edit rather than a static, so the UUID can be selected and copied.
    CreateAt(edUUID, page, L"Edit", L"", ES_READONLY | ES_AUTOHSCROLL, IDC_ED_UUID, 58, 28, valueWidth, 11);
}

void SPropPageHeader::AddAnchors(CResizableLayout& page, ANCHOR icon)
{
    for (UINT id : {IDC_ST_NAME_LABEL, IDC_ST_TYPE_LABEL, IDC_ST_UUID_LABEL})
        page.AddAnchor(id, TOP_LEFT);
    for (UINT id : {IDC_ST_NAME, IDC_ST_TYPE, IDC_ED_UUID})
        page.AddAnchor(id, TOP_LEFT, TOP_RIGHT);
    page.AddAnchor(IDC_ST_ICON, icon);
}

// Horizontal and vertical dialog units scale differently with the dialog font, so a frame of equal
// sides in dialog units need not be square in pixels. Callers must use cx and cy separately.
CSize SPropPageHeader::IconSize()
{
    const RECT frame = ::DialogUnitsToPixels(kIconLeftDlu, kIconTopDlu, kIconSideDlu, kIconSideDlu);
    return CSize(frame.right - frame.left, frame.bottom - frame.top);
}

QPixmap SPropPageHeader::FitToIcon(const QPixmap& picture)
{
    const CSize frame = IconSize();
    // There is nothing to scale, or nothing to scale to: the picture goes back unchanged, which
    // also means a null picture stays null.
    if (picture.isNull() || frame.cx <= 0 || frame.cy <= 0)
        return picture;
    const QSize size(frame.cx, frame.cy);
    // Shrinking smooths; enlarging a small picture keeps its pixels sharp.
    const bool shrinks = picture.width() > size.width() || picture.height() > size.height();
    // With a 32 x 32 frame, a 64 x 16 picture counts as shrinking because of its width and becomes
    // 32 x 8. It is then drawn at x = 0, y = (32 - 8) / 2 = 12.
    const QPixmap scaled =
        picture.scaled(size, Qt::KeepAspectRatio, shrinks ? Qt::SmoothTransformation : Qt::FastTransformation);
    QPixmap canvas(size);
    // A new pixmap starts with undefined pixels, so the borders beside the picture must be cleared
    // before drawing.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawPixmap((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    painter.end();
    return canvas;
}

BEGIN_MESSAGE_MAP(CDlgPropertyPageBase, CResizablePage)
ON_MESSAGE(CDlgPropertyPageBase::WM_SET_PAGE_FOCUS, &CDlgPropertyPageBase::OnSetPageFocus)
END_MESSAGE_MAP()

CDlgPropertyPageBase::CDlgPropertyPageBase(CDlgPropertySheet* pSheet, char cMnemonic, UINT nIDTemplate,
                                           const std::wstring& caption, UINT nIDTreeIcon)
    : CResizablePage(nIDTemplate), m_pSheet(pSheet), m_cMnemonic(cMnemonic)
{
    // The report does not end construction; the page goes on with a null m_pSheet, which is why
    // the methods below test it.
    if (!pSheet)
        KEZ_REPORT_ERROR(KezDebug::eFailedAssertion, L"", true);
    m_strCaption = caption;
    // The pages' controls are laid out for this size; a page of another size sets its own.
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidthDlu, kPageHeightDlu);
    m_psp.dwFlags &= ~PSP_HASHELP;
    // PSP_USEHICON says that hIcon holds the page's icon, so the flag and the handle belong
    // together.
    m_psp.dwFlags |= PSP_USEHICON;
    m_psp.hIcon = ::LoadIcon(nIDTreeIcon);
}

CDlgPropertyPageBase::~CDlgPropertyPageBase() = default;

BOOL CDlgPropertyPageBase::OnSetActive()
{
    // Posted rather than called, so the focus moves only after this activation has returned to the
    // message loop.
    PostMessage(WM_SET_PAGE_FOCUS, 0, 0);
    return CResizablePage::OnSetActive();
}

LRESULT CDlgPropertyPageBase::OnSetPageFocus(WPARAM, LPARAM)
{
    // Does nothing when no control was remembered or the remembered one has no window any more.
    if (m_pWndLastFocus && m_pWndLastFocus->GetSafeHwnd())
        m_pWndLastFocus->SetFocus();
    return 0;
}

BOOL CDlgPropertyPageBase::OnKillActive()
{
    // Taken before the base class handles the change, while the control being left still has the
    // focus.
    m_pWndLastFocus = CWnd::GetFocus();
    return CResizablePage::OnKillActive();
}

// The row belongs to the sheet, which deletes it in its destructor; callers must not delete it or
// keep it longer than the sheet.
CRowFiles* CDlgPropertyPageBase::GetFirstRow() const
{
    if (!m_pSheet || m_pSheet->m_vecRows.empty())
        return nullptr;
    return m_pSheet->m_vecRows.front();
}

// Takes ownership of pBitmap on both paths: the sheet keeps it, or without a sheet it is deleted
// here. The caller must not free it afterwards.
void CDlgPropertyPageBase::SetHeaderBitmap(CBitmap* pBitmap) const
{
    // The icon static draws a picture at its own size from its corner: one larger than the
    // frame would be cut, one smaller would not fill it.
    if (pBitmap && pBitmap->IsCreated()) {
        // The fitted copy is made before DeleteObject releases the picture it is scaled from.
        const QPixmap fitted = SPropPageHeader::FitToIcon(pBitmap->Pixmap());
        pBitmap->DeleteObject();
        pBitmap->CreateFromPixmap(fitted);
    }
    if (m_pSheet)
        m_pSheet->SetHeaderBitmap(pBitmap);
    else
        delete pBitmap;
}

void CDlgPropertyPageBase::ShowHeaderBitmap(SPropPageHeader& header, CBitmap* pBitmap) const
{
    SetHeaderBitmap(pBitmap);
    if (m_pSheet && m_pSheet->m_pHeaderBitmap)
        header.stIcon.SetBitmap(*m_pSheet->m_pHeaderBitmap);
}

bool CDlgPropertyPageBase::IsLoadFailed() const
{
    return m_pSheet && m_pSheet->m_bLoadFailed;
}

// The flag is stored in the sheet, so a failure found by one page also makes CreateControlsPage
// refuse for the sheet's other pages.
void CDlgPropertyPageBase::SetLoadFailed() const
{
    if (m_pSheet)
        m_pSheet->m_bLoadFailed = true;
}

bool CDlgPropertyPageBase::IsObjectDefect() const
{
    return m_pSheet && m_pSheet->m_bObjectDefect;
}

void CDlgPropertyPageBase::SetHeaderControls(CStatic* pIcon, CWnd* pName, CWnd* pType, CWnd* pUUID) const
{
    // The icon comes from the sheet and not from the row, so it is set even when there is no row
    // and the texts are left as they were.
    if (pIcon && m_pSheet && m_pSheet->m_pHeaderBitmap)
        pIcon->SetBitmap(*m_pSheet->m_pHeaderBitmap);
    const CRowFiles* row = GetFirstRow();
    if (!row)
        return;
    if (pName)
        pName->SetWindowTextW(row->GetName().GetText().c_str());
    if (pType)
        pType->SetWindowTextW(CVQZServersData::GetTypeName(row->GetServerIndex(), row->GetType()).c_str());
    if (pUUID)
        pUUID->SetWindowTextW(kez::utils::Utf8ToWide(row->GetUUID().ToString_8_4_4_4_12().c_str()).c_str());
}

void CDlgPropertyPageBase::SetFontColorForHeaderDescriptors(CPropLabel* pName, CPropLabel* pType,
                                                            CPropLabel* pUUID) const
{
    for (CPropLabel* label : {pName, pType, pUUID}) {
        if (!label)
            continue;
        // The second argument is false as long as the label has no window yet.
        label->SetTextColor(kPropLabelColor, label->GetSafeHwnd() != nullptr);
    }
}

void CDlgPropertyPageBase::FillHeader(SPropPageHeader& header) const
{
    SetFontColorForHeaderDescriptors(&header.stNameLabel, &header.stTypeLabel, &header.stUUIDLabel);
    SetHeaderControls(&header.stIcon, &header.stName, &header.stType, &header.edUUID);
    // Runs after the descriptor labels were coloured and touches only the three values, so the
    // labels keep their own colour on a damaged object.
    if (IsObjectDefect()) {
        header.stName.SetTextColor(kPropChangedColor);
        header.stType.SetTextColor(kPropChangedColor);
        header.edUUID.SetTextColor(kPropChangedColor);
    }
}

void CDlgPropertyPageBase::ShowHeader(SPropPageHeader& header, bool bFirst) const
{
    if (bFirst)
        FillHeader(header);
    else
        SetHeaderControls(&header.stIcon, &header.stName, &header.stType, &header.edUUID);
}

CKezDbServer* CDlgPropertyPageBase::GetConnectedServer(bool bQuiet) const
{
    const CRowFiles* row = GetFirstRow();
    // Without a row the id becomes 0, which lies outside 1 to 254, so this case ends in the same
    // null result and message as a lost connection.
    const unsigned short id = row ? row->GetServerIndex() : 0;
    CKezDbServers* servers = (id >= 1 && id <= 254) ? CKezDbServers::PeekInstance() : nullptr;
    CKezDbServer* server = servers ? servers->GetServer(id) : nullptr;
    if (!server && !bQuiet)
        AfxMessageBox(L"The server is not available anymore!", MB_OK | MB_ICONEXCLAMATION);
    return server;
}
