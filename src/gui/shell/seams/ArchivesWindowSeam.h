#pragma once

// The archives window that the main frame's archives pane holds. An interface with a Set/Get
// pair: Set installs p (not owned, it must outlive every use; null installs the default
// again) and answers the one replaced; Get never answers null. Filled by the archives window;
// the default makes no frame, so the pane holds its notice frame, and every operation finds
// nothing and does nothing. Each operation takes the pane's inner window; one that is not the
// archives window is treated as missing. UI thread only.

#include <string>

class CFrameWnd;
class CVArchivesViewFilter;
class CVFrameManagerBase;
class CWnd;

namespace kez::shell {

class IArchivesWindow
{
public:
    virtual ~IArchivesWindow() = default;
    // A new manager of the frame the pane holds, owned by the pane; null for the notice frame.
    virtual CVFrameManagerBase* NewFrameManager() = 0;
    // Switched on while the pane is visible, off while it is hidden.
    virtual void SetActive(CWnd* frame, bool active) = 0;
    // The archive tree's view; null when a link is missing.
    virtual CVArchivesViewFilter* GetViewFilter(CWnd* frame) = 0;
    // The windows of the archive tree and of the content list, for the focus cycle; null when
    // missing.
    virtual CWnd* GetTreeWindow(CWnd* frame) = 0;
    virtual CWnd* GetContentWindow(CWnd* frame) = 0;
    // The frame inside the archives window that keeps a state section of its own.
    virtual CFrameWnd* GetInnerFrame(CWnd* frame) = 0;
    // The content list's columns below the layout's key ("layouts\<name>").
    virtual void LoadListLayout(CWnd* frame, const std::wstring& layoutKey) = 0;
    virtual void SaveListLayout(CWnd* frame, const std::wstring& layoutKey) = 0;
    // Around loading the window's docking state: the panes keep their captions.
    virtual void OnBeforeLoadState(CWnd* frame) = 0;
    virtual void OnAfterLoadState(CWnd* frame) = 0;
};
IArchivesWindow* SetArchivesWindow(IArchivesWindow* p);
IArchivesWindow& GetArchivesWindow();

} // namespace kez::shell
