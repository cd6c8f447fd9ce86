/*
 * Puts CVPropSheetArchive behind the shell's archive properties interface through one static
 * object; a flag and the saved predecessor pair each install with one removal.
 */
#include "gui/archiveprops/PropSheetArchiveSeam.h"

#include "gui/archiveprops/PropSheetArchive.h"

namespace kez::archiveprops {

namespace {

CArchivePropertiesSheets g_sheets;
kez::shell::IArchiveProperties* g_previous = nullptr;
bool g_installed = false;

} // namespace

bool CArchivePropertiesSheets::Display(const SFilePathParts& archive, CWnd* parent, int startPage)
{
    return CVPropSheetArchive::Display(archive, parent, startPage);
}

void InstallArchiveProperties()
{
    // A second install would otherwise save g_sheets as its own predecessor, and removal would put
    // it back.
    if (g_installed)
        return;
    g_previous = kez::shell::SetArchiveProperties(&g_sheets);
    g_installed = true;
}

void RemoveArchiveProperties()
{
    if (!g_installed)
        return;
    kez::shell::SetArchiveProperties(g_previous);
    g_previous = nullptr;
    g_installed = false;
}

} // namespace kez::archiveprops
