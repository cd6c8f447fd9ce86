#pragma once

// The journal window that the main frame's journal pane holds. An interface with a Set/Get
// pair: Set installs p (not owned, it must outlive every use; null installs the default
// again) and answers the one replaced; Get never answers null. Filled by the journal window;
// the default makes no frame, so the pane holds its notice frame, and every operation finds
// nothing and does nothing. Each operation takes the pane's inner window; one that is not a
// journal window is treated as missing. UI thread only.

#include <cstdint>
#include <string>

class CFrameWnd;
class CVFrameManagerBase;
class CWnd;

namespace kez::shell {

class IJournalWindow
{
public:
    virtual ~IJournalWindow() = default;
    // A new manager of the window, owned by the pane; null for the notice frame.
    virtual CVFrameManagerBase* NewFrameManager() = 0;
    // Every idle update of the main frame, with whether the pane is visible.
    virtual void UpdateActivation(CWnd* frame, bool visible) = 0;
    // The application's idle processing: the window takes its next batch of queued entries;
    // true while more remain.
    virtual bool ProcessOnIdle(CWnd* frame, long idleCount) = 0;
    // The frame inside the window that keeps a state section of its own.
    virtual CFrameWnd* GetInnerFrame(CWnd* frame) = 0;
    // The list's columns below the layout's key ("layouts\<name>", never empty).
    virtual void LoadListLayout(CWnd* frame, const std::wstring& layoutKey) = 0;
    virtual void SaveListLayout(CWnd* frame, const std::wstring& layoutKey) = 0;
    // A server logged in or out.
    virtual void AttachServer(CWnd* frame, std::uint16_t serverId) = 0;
    virtual void DetachServer(CWnd* frame, std::uint16_t serverId) = 0;
};
IJournalWindow* SetJournalWindow(IJournalWindow* p);
IJournalWindow& GetJournalWindow();

} // namespace kez::shell
