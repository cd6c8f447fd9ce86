#include "gui/archiveprops/ArchiveFileSheetLink.h"

// Pages not made yet are left out of the sheet.
namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageGeneral(IArchiveFileSheet&)
{
    return nullptr;
}
CDlgPropertyPageBase* NewArchiveFilePageKeywords(IArchiveFileSheet&)
{
    return nullptr;
}
CDlgPropertyPageBase* NewArchiveFilePageHistory(IArchiveFileSheet&)
{
    return nullptr;
}
CDlgPropertyPageBase* NewArchiveFilePageAssignedAddOns(IArchiveFileSheet&)
{
    return nullptr;
}

} // namespace kez::archiveprops
