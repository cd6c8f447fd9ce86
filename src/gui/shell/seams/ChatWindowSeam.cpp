#include "gui/shell/seams/ChatWindowSeam.h"

#include "base/utilities/SeamSlot.h"

namespace kez::shell {

namespace {

class CNoChatWindow : public IChatWindow
{
public:
    CVFrameManagerBase* NewFrameManager() override { return nullptr; }
    bool PostMsgAttachServer(CWnd*, std::uint16_t, bool) override { return false; }
    void DetachServer(CWnd*, std::uint16_t) override {}
    bool DisplayChatMessage(CWnd*, const std::wstring&) override { return false; }
    CWnd* GetServersAndUsersView(CWnd*) override { return nullptr; }
    CWnd* GetChatView(CWnd*) override { return nullptr; }
};

TSeamSlot<IChatWindow, CNoChatWindow> g_chatWindow;

} // namespace

IChatWindow* SetChatWindow(IChatWindow* p)
{
    return g_chatWindow.Set(p);
}

IChatWindow& GetChatWindow()
{
    return g_chatWindow.Get();
}

} // namespace kez::shell
