/*
 * Builds the common part of an archive page in code, placing its controls in dialog units. The
 * label, field and separator helpers go through CreateAt and anchor the control only once it has a
 * window, returning false otherwise. The page itself must have its window before any of them is
 * called, since it becomes the parent.
 */
#include "gui/archiveprops/PropPageArchiveBase.h"

#include "gui/archiveprops/PropSheetArchive.h"
#include "gui/platform/ui/ControlDefs.h"
#include "gui/platform/ui/Dialog.h"
#include "gui/platform/ui/Resources.h"

CVPropPageArchiveBase::CVPropPageArchiveBase(CVPropSheetArchive* pSheet, UINT nIDTemplate, const wchar_t* caption,
                                             UINT nIDIcon)
    : CVPropPageBaseSpecial<CVPropSheetArchive>(pSheet, nIDTemplate)
{
    m_strCaption = caption;
    m_psp.hIcon = ::LoadIcon(nIDIcon);
    m_rcInitial = ::DialogUnitsToPixels(0, 0, kPageWidth, kPageHeight);
}

CVPropPageArchiveBase::~CVPropPageArchiveBase() = default;

bool CVPropPageArchiveBase::CanSet() const
{
    // The sheet pointer is tested before its window is asked for, so a page without a sheet
    // answers false.
    return GetSafeHwnd() != nullptr && GetTypedSheet() != nullptr && GetTypedSheet()->GetSafeHwnd() != nullptr;
}

bool CVPropPageArchiveBase::CreateAt(CWnd& control, CWnd& page, LPCWSTR className, LPCWSTR text, DWORD style, UINT nID,
                                     int x, int y, int cx, int cy)
{
    return control.Create(className, text, WS_CHILD | WS_VISIBLE | style, ::DialogUnitsToPixels(x, y, cx, cy), &page,
                          nID) != FALSE;
}

bool CVPropPageArchiveBase::CreateLabel(CLabel& label, const wchar_t* text, UINT nID, int x, int y, int cx)
{
    // SS_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
    if (!CreateAt(label, *this, L"Static", text, SS_LEFT | SS_NOPREFIX, nID, x, y, cx, 8))
        return false;
    label.SetTextColor(kLabelColor, TRUE);
    AddAnchor(&label, TOP_LEFT);
    return true;
}

bool CVPropPageArchiveBase::CreateField(CEdit& field, UINT nID, int x, int y, int cx, bool fixed)
{
    if (!CreateAt(field, *this, L"Edit", L"", WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, nID, x, y, cx, 12))
        return false;
    AddAnchor(&field, TOP_LEFT, fixed ? NOANCHOR : TOP_RIGHT);
    return true;
}

bool CVPropPageArchiveBase::CreateSeparator(CStatic& line, UINT nID, int y)
{
    if (!CreateAt(line, *this, L"Static", L"", SS_ETCHEDHORZ, nID, 7, y, kPageWidth - 14, 1))
        return false;
    AddAnchor(&line, TOP_LEFT, TOP_RIGHT);
    return true;
}

void CVPropPageArchiveBase::CreatePathRow()
{
    CreateLabel(m_stArchive, L"Archive:", IDC_ST_ARCHIVE, 7, 9, 40);
    // The field spans 50 to 256 (263 - 57 = 206 wide), which leaves a margin of 7. The label is 8
    // high at y 9 and the field 12 high at y 7, so both are centred on y 13.
    CreateField(m_edArchive, IDC_ED_ARCHIVE, 50, 7, kPageWidth - 57);
    CreateSeparator(m_stSeparator, IDC_ST_SEPARATOR, 23);
}
