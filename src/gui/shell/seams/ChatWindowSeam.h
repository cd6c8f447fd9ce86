#pragma once

// The chat window that the main frame's "Messages (Chat)" pane holds. An interface with a
// Set/Get pair: Set installs p (not owned, it must outlive every use; null installs the
// default again) and answers the one replaced; Get never answers null. Filled by the chat
// window; the default makes no frame, so the pane holds its notice frame, and every
// operation finds nothing and does nothing. Each operation takes the pane's inner window;
// one that is not a chat frame is treated as missing. UI thread only.

#include <cstdint>
#include <string>

class CVFrameManagerBase;
class CWnd;

namespace kez::shell {

class IChatWindow
{
public:
    virtual ~IChatWindow() = default;
    // A new manager of the chat frame, owned by the pane; null for the notice frame.
    virtual CVFrameManagerBase* NewFrameManager() = 0;
    // A server the main frame attached to its windows: posted to the chat's server list,
    // which selects it when asked to. False when it could not be posted.
    virtual bool PostMsgAttachServer(CWnd* frame, std::uint16_t serverId, bool select) = 0;
    // At once: nothing of the chat refers to the server afterwards.
    virtual void DetachServer(CWnd* frame, std::uint16_t serverId) = 0;
    // One line at the end of the history; false without a chat frame.
    virtual bool DisplayChatMessage(CWnd* frame, const std::wstring& line) = 0;
    // The frame's left pane (servers, groups and users) and right pane (history and input).
    virtual CWnd* GetServersAndUsersView(CWnd* frame) = 0;
    virtual CWnd* GetChatView(CWnd* frame) = 0;
};
IChatWindow* SetChatWindow(IChatWindow* p);
IChatWindow& GetChatWindow();

} // namespace kez::shell
