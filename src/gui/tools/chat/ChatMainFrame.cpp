/*
 * Passes the chat's alert, visibility and disconnect requests to the CMainFrame that is the
 * application's main window at the time of the call, looked up anew on each request. A slot holds
 * the implementation in use, which SetChatMainFrame exchanges.
 */
#include "gui/tools/chat/ChatMainFrame.h"

#include "base/servers/KezDbServer.h"
#include "base/utilities/SeamSlot.h"
#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"

namespace kez::chat {

namespace {

CMainFrame* MainFrame()
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // A frame whose window does not exist, not yet or no longer, counts as none.
    return frame && frame->GetSafeHwnd() ? frame : nullptr;
}

class CProgramMainFrame : public IChatMainFrame
{
public:
    void ShowMessageAlert(int kind) override
    {
        if (CMainFrame* frame = MainFrame())
            frame->ShowDesktopAlert(kind);
    }
    bool IsChatPaneVisible() override
    {
        CMainFrame* frame = MainFrame();
        CVChatDockablePane* pane = frame ? frame->GetChatPane() : nullptr;
        return pane && pane->GetSafeHwnd() && pane->IsPaneVisible();
    }
    void DisconnectServer(CKezDbServer* server) override
    {
        CMainFrame* frame = MainFrame();
        if (!frame || !server)
            return;
        // As logging off does: once no window refers to it, the connection goes.
        frame->DisconnectServer(server, false);
        // Comes after the frame's own disconnection, which is still handed the object; the
        // caller's pointer is dead from here on.
        delete server;
    }
};

TSeamSlot<IChatMainFrame, CProgramMainFrame> g_mainFrame;

} // namespace

IChatMainFrame* SetChatMainFrame(IChatMainFrame* p)
{
    return g_mainFrame.Set(p);
}

IChatMainFrame& GetChatMainFrame()
{
    return g_mainFrame.Get();
}

} // namespace kez::chat
