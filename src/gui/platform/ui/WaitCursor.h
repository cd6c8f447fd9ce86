#pragma once

// The wait cursor for the whole application while any request for it lives. Requests
// nest; the count is the layer's own, so a cursor handler can ask whether one is active.
// Off the GUI thread the cursor changes on the GUI thread without waiting.
class CWaitCursor
{
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait cursor again after something replaced it (a message box).
    void Restore();

    static void BeginWait();
    // Ignored when no request is active.
    static void EndWait();
    static void RestoreWait();
    static int ActiveCount();
};
