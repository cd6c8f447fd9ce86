/*
 * Connects the chat frame to the main program through a window object, an object that takes text
 * lines, and a callback that yields the chat's two views. Calls arrive with a plain CWnd or none;
 * AsFrame or GetMainChatFrame narrows them to a live chat frame, which does the work, and without
 * one they end in false, null or no action. Installing keeps the objects it replaces in file-level
 * pointers, and removing puts them back, with one flag guarding both.
 */
#include "gui/tools/chat/ChatWindowInstaller.h"

#include "gui/platform/ui/WinApp.h"
#include "gui/shell/frame/MainFrame.h"
#include "gui/shell/frame/ServerFailoverNotice.h"
#include "gui/shell/panes/DockablePaneBase.h"
#include "gui/shell/seams/ChatWindowSeam.h"
#include "gui/shell/seams/FeatureWindowsTable.h"
#include "gui/shell/startup/KezDbManagerShellApp.h"
#include "gui/tools/chat/ChatFrame.h"
#include "gui/tools/chat/ChatView.h"
#include "gui/tools/chat/ChatViewServersAndUsers.h"

#include <QWidget>

#include <new>
#include <set>

namespace kez::chat {

namespace {

// Null, a window of another class and a chat frame without a window handle all give null, so
// callers need a single test.
CVChatFrame* AsFrame(CWnd* frame)
{
    auto* typed = dynamic_cast<CVChatFrame*>(frame);
    return typed && typed->GetSafeHwnd() ? typed : nullptr;
}

// Makes the frame and attaches the servers logged in before; the main frame posts the
// later ones.
class CChatFrameManager : public CVFrameManager<CVChatFrame>
{
public:
    CWnd* CreateWindowIn(CWnd* parent) override
    {
        CWnd* window = CVFrameManager<CVChatFrame>::CreateWindowIn(parent);
        CVChatFrame* frame = AsFrame(window);
        // The frame keeps its minimum tracking size; the pane keeps it too, so that the main
        // frame gives the pane that room instead of cutting the frame's lower part off.
        QWidget* holder = frame && parent ? parent->GetWidget() : nullptr;
        // expandedTo takes the larger value per dimension, so the holder's minimum never shrinks:
        // 200x300 and 350x100 give 350x300.
        if (holder && frame->GetWidget())
            holder->setMinimumSize(holder->minimumSize().expandedTo(frame->GetWidget()->minimumSize()));
        // Each step gives null when the one before did, so the server set is read only with a
        // view, an app and a main frame. Whatever fails here, the window is still returned.
        CVChatViewServersAndUsers* view = frame ? frame->GetServersAndUsersView() : nullptr;
        CKezDbManagerShellApp* app = view ? GetKezDbManagerShellApp() : nullptr;
        const std::set<std::uint16_t>* servers = app && app->GetMainFrame() ? app->GetSetOfGlobalServers() : nullptr;
        if (servers && !servers->empty())
            view->AttachServers(*servers, 0, true);
        return window;
    }
};

class CChatWindow : public kez::shell::IChatWindow
{
public:
    // The nothrow form gives null when memory runs out, so the caller has to expect it.
    CVFrameManagerBase* NewFrameManager() override { return new (std::nothrow) CChatFrameManager; }

    bool PostMsgAttachServer(CWnd* frame, std::uint16_t serverId, bool select) override
    {
        CVChatFrame* chat = AsFrame(frame);
        // False means either that there is no live frame or that the frame itself answered false.
        return chat && chat->PostMsgAttachServer(serverId, select);
    }

    void DetachServer(CWnd* frame, std::uint16_t serverId) override
    {
        if (CVChatFrame* chat = AsFrame(frame))
            chat->DetachServer(serverId, true);
    }

    bool DisplayChatMessage(CWnd* frame, const std::wstring& line) override
    {
        CVChatFrame* chat = AsFrame(frame);
        return chat && chat->DisplayChatMessage(line);
    }

    CWnd* GetServersAndUsersView(CWnd* frame) override
    {
        CVChatFrame* chat = AsFrame(frame);
        return chat ? chat->GetServersAndUsersView() : nullptr;
    }

    CWnd* GetChatView(CWnd* frame) override
    {
        CVChatFrame* chat = AsFrame(frame);
        return chat ? chat->GetChatView() : nullptr;
    }
};

// The failover notices go into the history as received lines do.
class CChatLines : public kez::shell::IChatLines
{
public:
    // The frame is looked up on every call and never stored, so a closed chat window is noticed at
    // once.
    bool HasChatWindow() const override { return GetMainChatFrame() != nullptr; }
    void AddChatLine(const std::wstring& line) override
    {
        if (CVChatFrame* frame = GetMainChatFrame())
            frame->DisplayChatMessage(line);
    }
};

CChatWindow g_window;
CChatLines g_lines;
// These two hold the earlier objects only while g_installed is true; otherwise they are null.
kez::shell::IChatWindow* g_previousWindow = nullptr;
kez::shell::IChatLines* g_previousLines = nullptr;
bool g_installed = false;

} // namespace

CVChatFrame* GetMainChatFrame()
{
    auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CVChatDockablePane* pane = main && main->GetSafeHwnd() ? main->GetChatPane() : nullptr;
    return pane ? AsFrame(pane->GetChatFrame()) : nullptr;
}

void InstallChatWindow(kez::shell::CFeatureWindowsTable& windows)
{
    // A second run would store this file's own objects as the previous ones, and removing could
    // then no longer restore the earlier ones.
    if (g_installed)
        return;
    g_previousWindow = kez::shell::SetChatWindow(&g_window);
    g_previousLines = kez::shell::SetChatLines(&g_lines);
    // The callback captures nothing and searches for the frame when called, so it can be set
    // before a chat frame exists.
    windows.SetChatViews([](bool serversAndUsers) -> CWnd* {
        CVChatFrame* frame = GetMainChatFrame();
        if (!frame)
            return nullptr;
        return serversAndUsers ? static_cast<CWnd*>(frame->GetServersAndUsersView())
                               : static_cast<CWnd*>(frame->GetChatView());
    });
    g_installed = true;
}

void RemoveChatWindow(kez::shell::CFeatureWindowsTable& windows)
{
    if (!g_installed)
        return;
    // Undone in the reverse order of installing.
    windows.SetChatViews(nullptr);
    kez::shell::SetChatLines(g_previousLines);
    kez::shell::SetChatWindow(g_previousWindow);
    g_previousLines = nullptr;
    g_previousWindow = nullptr;
    g_installed = false;
}

} // namespace kez::chat
