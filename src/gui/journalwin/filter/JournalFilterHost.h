#pragma once

// What the journal filter pane asks of the journal window it sits in: the journal view's
// search state and commands and the toolbar's server combo. The journal frame implements
// it; the pane finds it as its master frame.

class CCbServerBase;

class IVJournalFilterHost
{
public:
    // The journal view's Search command ("&Search\tF5"), which starts or cancels a search.
    static constexpr unsigned int kCmdSearch = 33153;

    virtual ~IVJournalFilterHost() = default;

    // The view may search now (a server is chosen in the pane).
    virtual bool CanSearch() = 0;
    // A fill thread of the view exists.
    virtual bool HasFillThread() = 0;
    // The window is in its live feed mode.
    virtual bool IsFeedMode() = 0;
    // Starts a search (the Enter key of the pane).
    virtual void StartSearch() = 0;
    // Hands the view the command, as its context menu does.
    virtual void OnViewCommand(unsigned int command) = 0;
    // The server combo of the window's toolbar; null without one.
    virtual CCbServerBase* GetToolBarServerCombo() = 0;
};
