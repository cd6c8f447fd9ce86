#include "gui/archiveprops/ArchiveFileSheetLink.h"

// Pages not made yet are left out of the sheet.
namespace kez::archiveprops {

CDlgPropertyPageBase* NewArchiveFilePageAvailability(IArchiveFileSheet&)
{
    return nullptr;
}

} // namespace kez::archiveprops
