#pragma once

#include "gui/archiveprops/ArchiveFileSheetLink.h"
#include "gui/properties/DlgPropertyPageBase.h"

#include <string>

class CRowFiles;

// The base of the pages of an archive object's sheet: the sheet they ask, and the header that
// shows the archive's own type text instead of a server's.
class CVPropPageArchiveFileBase : public CDlgPropertyPageBase, public kez::archiveprops::IArchiveFileSheetPage
{
public:
    CVPropPageArchiveFileBase(kez::archiveprops::IArchiveFileSheet& sheet, char cMnemonic, UINT nIDTemplate,
                              const std::wstring& caption, UINT nIDTreeIcon);

    kez::archiveprops::IArchiveFileSheet& GetArchiveSheet() const { return m_sheet; }

protected:
    // The page and the sheet have windows and the properties record is there.
    bool CanFill() const;
    // The header's texts (all of it on the first call), its type the archive's type text.
    void ShowArchiveHeader(SPropPageHeader& header, bool bFirst) const;
    // The sheet's first row; null without rows.
    const CRowFiles* FirstRow() const { return GetFirstRow(); }
    std::size_t RowCount() const;
    // The base's activation (into result), then, unless loading failed or body has no window
    // yet, the header's texts (all of it when bFirst) with the archive's type text, "N/A"
    // without a row. Whether the header was shown.
    bool ActivateWithHeader(SPropPageHeader& header, const CWnd& body, bool bFirst, BOOL& result);

    kez::archiveprops::IArchiveFileSheet& m_sheet;
};
