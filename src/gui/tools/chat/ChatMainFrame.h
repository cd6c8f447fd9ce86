#pragma once

// What the chat asks of the main frame: the desktop alert, whether its chat pane shows, and
// the disconnection of a server. Set installs p (not owned; null installs the default
// again) and answers the one replaced. The default is the program's main frame, and does
// nothing while there is none. UI thread only.

class CKezDbServer;

namespace kez::chat {

class IChatMainFrame
{
public:
    virtual ~IChatMainFrame() = default;
    // Kind 1 a new message, kind 2 a new server message.
    virtual void ShowMessageAlert(int kind) = 0;
    virtual bool IsChatPaneVisible() = 0;
    // Logs the server off and deletes its connection.
    virtual void DisconnectServer(CKezDbServer* server) = 0;
};
IChatMainFrame* SetChatMainFrame(IChatMainFrame* p);
IChatMainFrame& GetChatMainFrame();

} // namespace kez::chat
