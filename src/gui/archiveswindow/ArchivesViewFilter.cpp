#include "gui/archiveswindow/ArchivesViewFilter.h"

#include "base/archives/VDirectoryWatcher.h"
#include "base/archives/VThreadFileOperation.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"

IMPLEMENT_DYNCREATE(CVArchivesViewFilter, "CVArchivesViewFilter", CView)

CVArchivesViewFilter::CVArchivesViewFilter()
    : CVViewWithNoScrollbarsWithMasterFrameBase<CVArchivesFrame, CVArchivesView>(kTemplateId)
{
}

CVArchivesViewFilter::~CVArchivesViewFilter() = default;

void CVArchivesViewFilter::FillTree() {}

void CVArchivesViewFilter::ClearTree() {}

HTREEITEM CVArchivesViewFilter::GetSearchScopeItem(HTREEITEM /*item*/)
{
    return nullptr;
}

bool CVArchivesViewFilter::GetArchivePathOf(HTREEITEM /*item*/, SFilePathParts* /*archive*/, std::wstring* /*fileName*/)
{
    return false;
}
