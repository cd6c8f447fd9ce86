#pragma once

// The deploy-task windows that the main frame's three deploy-task panes hold. An interface
// with a Set/Get pair: Set installs p (not owned, it must outlive every use; null installs the
// default again) and answers the one replaced; Get never answers null. Filled by the
// deploy-task views; the default makes no frame, so the panes hold their notice frames, and
// every operation finds nothing and does nothing. Each operation takes the pane's inner
// window; one that is not a deploy-task window is treated as missing. UI thread only.

#include <cstdint>
#include <string>

class CFrameWnd;
class CVFrameManagerBase;
class CWnd;

namespace kez::shell {

enum class EDeployTaskWindow
{
    eFinished,
    eRunning,
    eScheduled,
};

class IDeployTaskWindows
{
public:
    virtual ~IDeployTaskWindows() = default;
    // A new manager of the window the pane holds, owned by the pane; null for the notice frame.
    virtual CVFrameManagerBase* NewFrameManager(EDeployTaskWindow window) = 0;
    // Every idle update of the main frame, with whether the hosting pane is visible.
    virtual void UpdateActivation(CWnd* frame, bool visible) = 0;
    // The frame inside the window that keeps a state section of its own.
    virtual CFrameWnd* GetInnerFrame(CWnd* frame) = 0;
    // The lists' columns below the layout's key ("layouts\<name>", never empty).
    virtual void LoadListLayout(CWnd* frame, const std::wstring& layoutKey) = 0;
    virtual void SaveListLayout(CWnd* frame, const std::wstring& layoutKey) = 0;
    // The server lists of the window's filter pane and toolbar (finished and scheduled): a
    // logged-in server is posted to them, a logged-out one detached from them.
    virtual void AttachServer(CWnd* frame, std::uint16_t serverId) = 0;
    virtual void DetachServer(CWnd* frame, std::uint16_t serverId) = 0;
};
IDeployTaskWindows* SetDeployTaskWindows(IDeployTaskWindows* p);
IDeployTaskWindows& GetDeployTaskWindows();

} // namespace kez::shell
