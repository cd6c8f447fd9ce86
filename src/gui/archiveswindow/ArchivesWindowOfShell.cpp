#include "gui/archiveswindow/ArchivesWindowOfShell.h"
#include "gui/archiveswindow/search/ArchivesViewSearchResult.h"

#include "base/archives/VThreadFileOperation.h"
#include "gui/archiveswindow/ArchivesFrame.h"
#include "gui/archiveswindow/ArchivesView.h"
#include "gui/archiveswindow/ArchivesViewFilter.h"
#include "gui/shell/panes/DockablePaneBase.h"

namespace kez::archiveswindow {

namespace {

CVArchivesFrame* ArchivesFrameOf(CWnd* frame)
{
    auto* archives = dynamic_cast<CVArchivesFrame*>(frame);
    return archives && archives->GetSafeHwnd() ? archives : nullptr;
}

CArchivesWindowOfShell g_archivesWindow;
CArchiveFileOperationsOfWindow g_fileOperations;
CWatchedFoldersOfWindow g_watchedFolders;

} // namespace

CVFrameManagerBase* CArchivesWindowOfShell::NewFrameManager()
{
    return new (std::nothrow) CVFrameManager<CVArchivesFrame>;
}

void CArchivesWindowOfShell::SetActive(CWnd* frame, bool active)
{
    if (CVArchivesFrame* archives = ArchivesFrameOf(frame))
        archives->SetActive(active);
}

CVArchivesViewFilter* CArchivesWindowOfShell::GetViewFilter(CWnd* frame)
{
    CVArchivesFrame* archives = ArchivesFrameOf(frame);
    return archives ? archives->GetViewFilter() : nullptr;
}

CWnd* CArchivesWindowOfShell::GetTreeWindow(CWnd* frame)
{
    return GetViewFilter(frame);
}

CWnd* CArchivesWindowOfShell::GetContentWindow(CWnd* frame)
{
    CVArchivesFrame* archives = ArchivesFrameOf(frame);
    return archives ? archives->GetContentView() : nullptr;
}

CFrameWnd* CArchivesWindowOfShell::GetInnerFrame(CWnd* frame)
{
    CVArchivesFrame* archives = ArchivesFrameOf(frame);
    return archives ? archives->GetArchivesInnerFrame() : nullptr;
}

void CArchivesWindowOfShell::LoadListLayout(CWnd* frame, const std::wstring& layoutKey)
{
    CVArchivesFrame* archives = ArchivesFrameOf(frame);
    if (CVArchivesView* list = archives ? archives->GetContentView() : nullptr)
        list->LoadListLayout(layoutKey);
    CVArchivesDockablePaneSearchResultMain* pane = archives ? archives->GetSearchResultPane() : nullptr;
    if (CVArchivesViewSearchResultMain* results = pane ? pane->GetResultView() : nullptr)
        results->LoadLayout(layoutKey);
}

void CArchivesWindowOfShell::SaveListLayout(CWnd* frame, const std::wstring& layoutKey)
{
    CVArchivesFrame* archives = ArchivesFrameOf(frame);
    if (CVArchivesView* list = archives ? archives->GetContentView() : nullptr)
        list->SaveListLayout(layoutKey);
    CVArchivesDockablePaneSearchResultMain* pane = archives ? archives->GetSearchResultPane() : nullptr;
    if (CVArchivesViewSearchResultMain* results = pane ? pane->GetResultView() : nullptr)
        results->SaveLayout(layoutKey);
}

void CArchivesWindowOfShell::OnBeforeLoadState(CWnd* frame)
{
    if (CVArchivesFrame* archives = ArchivesFrameOf(frame))
        archives->OnBeforeLoadState();
}

void CArchivesWindowOfShell::OnAfterLoadState(CWnd* frame)
{
    if (CVArchivesFrame* archives = ArchivesFrameOf(frame))
        archives->OnAfterLoadState();
}

int CArchiveFileOperationsOfWindow::GetRunningOperations(int* kind)
{
    if (kind)
        *kind = 0;
    CVArchivesFrame* archives = GetArchivesFrameOfApp();
    CVArchivesViewFilter* tree = archives ? archives->GetViewFilter() : nullptr;
    return tree ? tree->GetFileOperationCount(kind) : 0;
}

bool CArchiveFileOperationsOfWindow::CanAbortOperations()
{
    return CVThreadFileOperation::CanBeAborted();
}

bool CWatchedFoldersOfWindow::IsAvailable() const
{
    return GetArchivesFrameOfApp() != nullptr;
}

void CWatchedFoldersOfWindow::OnWatchedFoldersChanged(const std::set<std::wstring>& added,
                                                      const std::set<std::wstring>& removed)
{
    CVArchivesFrame* archives = GetArchivesFrameOfApp();
    if (CVArchivesViewFilter* tree = archives ? archives->GetViewFilter() : nullptr)
        tree->ApplyWatchedFolderChanges(added, removed);
}

void InstallArchivesWindow()
{
    kez::shell::SetArchivesWindow(&g_archivesWindow);
    kez::shell::SetArchiveFileOperations(&g_fileOperations);
    kez::preferences::SetWatchedFoldersReceiver(&g_watchedFolders);
}

void RemoveArchivesWindow()
{
    kez::preferences::SetWatchedFoldersReceiver(nullptr);
    kez::shell::SetArchiveFileOperations(nullptr);
    kez::shell::SetArchivesWindow(nullptr);
}

} // namespace kez::archiveswindow
