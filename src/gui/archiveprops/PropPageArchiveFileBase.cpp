/*
 * Gives the pages of an archived object their shared link to the sheet, the test whether they can
 * be filled, and the header whose type text is replaced by the archive's own wording.
 */
#include "gui/archiveprops/PropPageArchiveFileBase.h"

#include "base/abstractdata/ArchiveRowTexts.h"
#include "gui/archiveprops/ArchiveRowTexts.h"
#include "gui/properties/DlgPropertySheet.h"

CVPropPageArchiveFileBase::CVPropPageArchiveFileBase(kez::archiveprops::IArchiveFileSheet& sheet, char cMnemonic,
                                                     UINT nIDTemplate, const std::wstring& caption, UINT nIDTreeIcon)
    : CDlgPropertyPageBase(&sheet.GetPropertySheet(), cMnemonic, nIDTemplate, caption, nIDTreeIcon), m_sheet(sheet)
{
}

bool CVPropPageArchiveFileBase::CanFill() const
{
    // Needs the page's window, the sheet's window and the file record, which may become available
    // at different times.
    return GetSafeHwnd() && m_sheet.GetPropertySheet().GetSafeHwnd() && m_sheet.HasFileProp();
}

void CVPropPageArchiveFileBase::ShowArchiveHeader(SPropPageHeader& header, bool bFirst) const
{
    ShowHeader(header, bFirst);
    // Must follow ShowHeader, so that this type text is the one that remains.
    if (const CRowFiles* row = GetFirstRow())
        header.stType.SetWindowTextW(GetArchiveTypeNameText(*row).c_str());
}

std::size_t CVPropPageArchiveFileBase::RowCount() const
{
    return m_pSheet ? m_pSheet->m_vecRows.size() : 0;
}

bool CVPropPageArchiveFileBase::ActivateWithHeader(SPropPageHeader& header, const CWnd& body, bool bFirst, BOOL& result)
{
    // Set before any return, so the caller can pass result on even when this gives false.
    result = CDlgPropertyPageBase::OnSetActive();
    if (IsLoadFailed() || !body.GetSafeHwnd())
        return false;
    ShowHeader(header, bFirst);
    header.stType.SetWindowTextW(kez::archiveprops::ArchiveRowTypeText(GetFirstRow()).c_str());
    return true;
}
