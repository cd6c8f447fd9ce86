/*
 * Gives the rest of the program plain functions to open, stop and show archive import windows.
 * They pass their arguments on to CVFrameArchiveImport, which does the work, and the only decision
 * made here is the parent: a null one is replaced by the explorer frame.
 */
#include "gui/archiveswindow/transfer/ArchiveFrames.h"

#include "gui/archiveswindow/transfer/VFrameArchiveImport.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/shell/frame/ExploreFrame.h"

bool DisplayArchiveImportFrame(std::uint16_t serverId, const CUUID& folderId, const std::wstring& folder,
                               const std::wstring& archiveName, CWnd* parent, POINT position)
{
    if (parent == nullptr)
        parent = kez::explore::GetExploreFrameOfApp();
    return CVFrameArchiveImport::DisplayFrame(serverId, folderId, parent, folder, archiveName, position);
}

void StopArchiveImportFramesOfServer(std::uint16_t serverId)
{
    CVFrameArchiveImport::StopFramesOfServer(serverId);
}

std::size_t ShowRunningArchiveImportFrames(std::uint16_t serverId,
                                           std::map<std::uint16_t, std::vector<std::wstring>>* names)
{
    return CVFrameArchiveImport::ShowRunningFrames(serverId, names);
}
