/*
 * Opens, registers and stops the archive export windows and lets the archives window create empty
 * archives. DisplayArchiveExportFrame picks a parent and hands over to
 * CVFrameArchiveExport::DisplayFrame, which makes a usable file name, asks for a worker session,
 * creates the frame and enters it in one registry. The stop, show and count calls work on that
 * same registry, so they reach the export frames entered there and not the windows made for a new
 * empty archive.
 */
#include "gui/archiveswindow/transfer/ArchiveFrames.h"

#include "base/abstractdata/RowFiles.h"
#include "base/archives/VQZMArchive.h"
#include "base/utilities/PathFunctions.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesNewArchive.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/archiveswindow/transfer/ArchiveFrameRegistry.h"
#include "gui/archiveswindow/transfer/VFrameArchiveExport.h"
#include "gui/explore/toolbars/ExploreToolBarsBase.h"
#include "gui/shell/frame/ExploreFrame.h"

namespace {

// The registry is built on first use and then lives until the program ends, so it needs no order
// of initialization with other globals.
CArchiveFrameRegistry<CVFrameArchiveExport>& ExportFrames()
{
    static CArchiveFrameRegistry<CVFrameArchiveExport> registry;
    return registry;
}

} // namespace

bool CVFrameArchiveExport::DisplayFrame(std::uint16_t serverId, const std::vector<const CRowFiles*>& objects,
                                        const std::wstring& name, CWnd* parent, const std::wstring& folder,
                                        POINT position)
{
    std::wstring cleaned;
    ReplaceInvalidFileNameChars(name, cleaned, L"KezArchive", false);
    if (cleaned.empty())
        cleaned = L"KezArchive";
    // Asked before a window exists, because the view's initial update can start the export by
    // itself and then never passes the check in the button handler.
    if (!TryAcquireWorkerSession(serverId))
        return false;
    SFilePathParts path;
    path.m_Folder = folder;
    path.m_Name = cleaned;
    if (!cleaned.empty())
        path.m_Extension = g_strArchiveExtension;
    CVFrameArchiveExport* frame =
        CreateFrameArchiveExport(serverId, objects, path, parent, true, position, SIZE{kExportWidth, kExportHeight});
    if (frame == nullptr)
        return false;
    // Only a frame that was really created gets here. CVFrameArchiveExport::OnDestroy takes it out
    // again, so the registry must not be left holding a destroyed window.
    ExportFrames().Register(frame, serverId);
    return true;
}

void CVFrameArchiveExport::StopFramesOfServer(std::uint16_t serverId)
{
    ExportFrames().StopFramesOfServer(serverId);
}

std::size_t CVFrameArchiveExport::ShowRunningFrames(std::uint16_t serverId,
                                                    std::map<std::uint16_t, std::vector<std::wstring>>* names)
{
    return ExportFrames().ShowRunningFrames(serverId, names);
}

bool CVFrameArchiveExport::UnregisterFrame(CVFrameArchiveExport* frame)
{
    return ExportFrames().Unregister(frame);
}

bool CVFrameArchiveExport::IsRegistered(const CVFrameArchiveExport* frame)
{
    return ExportFrames().Contains(const_cast<CVFrameArchiveExport*>(frame));
}

std::size_t CVFrameArchiveExport::RegisteredCount()
{
    return ExportFrames().Size();
}

bool DisplayArchiveExportFrame(std::uint16_t serverId, const std::vector<const CRowFiles*>& objects,
                               const std::wstring& archiveName, const std::wstring& folder, CWnd* parent,
                               POINT position)
{
    if (parent == nullptr)
        parent = kez::explore::GetExploreFrameOfApp();
    return CVFrameArchiveExport::DisplayFrame(serverId, objects, archiveName, parent, folder, position);
}

void StopArchiveExportFramesOfServer(std::uint16_t serverId)
{
    CVFrameArchiveExport::StopFramesOfServer(serverId);
}

std::size_t ShowRunningArchiveExportFrames(std::uint16_t serverId,
                                           std::map<std::uint16_t, std::vector<std::wstring>>* names)
{
    return CVFrameArchiveExport::ShowRunningFrames(serverId, names);
}

void InstallNewArchiveFrameOpener()
{
    NVArchivesNewArchive::SetEmptyArchiveFrameOpener([](const std::wstring& folder, const RECT& place) {
        CVArchivesFrame* archives = kez::archiveswindow::GetArchivesFrameOfApp();
        // Without an archives window or its tree the new frame has neither a parent nor a window
        // to notify.
        CVArchivesViewFilter* tree = archives != nullptr ? archives->GetViewFilter() : nullptr;
        SFilePathParts path;
        path.m_Folder = folder;
        // The rectangle becomes a position and a size: left 100, top 50, right 420, bottom 250
        // give a window at 100, 50 of 320 by 200.
        return CVFrameArchiveExport::CreateFrameNewArchive(
                   path, tree, tree != nullptr ? tree->GetSafeHwnd() : nullptr, POINT{place.left, place.top},
                   SIZE{place.right - place.left, place.bottom - place.top}) != nullptr;
    });
}
