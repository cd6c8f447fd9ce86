#pragma once

#include "gui/preferences/WatchedFoldersReceiver.h"
#include "gui/shell/seams/ArchivesWindowSeam.h"
#include "gui/shell/seams/ShellSeams.h"

namespace kez::archiveswindow {

// The archives window in the main frame's archives pane, as the shell reaches it: the frame
// the pane holds, its switch, its views, its inner frame's state and its content list's
// columns.
class CArchivesWindowOfShell : public kez::shell::IArchivesWindow
{
public:
    CVFrameManagerBase* NewFrameManager() override;
    void SetActive(CWnd* frame, bool active) override;
    CVArchivesViewFilter* GetViewFilter(CWnd* frame) override;
    CWnd* GetTreeWindow(CWnd* frame) override;
    CWnd* GetContentWindow(CWnd* frame) override;
    CFrameWnd* GetInnerFrame(CWnd* frame) override;
    void LoadListLayout(CWnd* frame, const std::wstring& layoutKey) override;
    void SaveListLayout(CWnd* frame, const std::wstring& layoutKey) override;
    void OnBeforeLoadState(CWnd* frame) override;
    void OnAfterLoadState(CWnd* frame) override;
};

// The moves and copies of archive files the archive tree of the main frame's archives window
// runs; none without that window.
class CArchiveFileOperationsOfWindow : public kez::shell::IArchiveFileOperations
{
public:
    int GetRunningOperations(int* kind) override;
    bool CanAbortOperations() override;
};

// The watched folders the preferences added and removed, handed to the archive tree of the main
// frame's archives window.
class CWatchedFoldersOfWindow : public kez::preferences::IWatchedFoldersReceiver
{
public:
    bool IsAvailable() const override;
    void OnWatchedFoldersChanged(const std::set<std::wstring>& added, const std::set<std::wstring>& removed) override;
};

// Installs the three into their seams, and takes them out again.
void InstallArchivesWindow();
void RemoveArchivesWindow();

} // namespace kez::archiveswindow
