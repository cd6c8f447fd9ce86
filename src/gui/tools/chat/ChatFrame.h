#pragma once

// The chat window inside the main frame's "Messages (Chat)" pane: a splitter with the
// servers-and-users view on the left and the chat view on the right. The main frame and the
// left view reach the right view through it.

#include "gui/platform/ui/FrameWndEx.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/platform/ui/ResizableSplitterWndDecent.h"

#include <cstdint>
#include <string>

class CVChatView;
class CVChatViewServersAndUsers;

class CVChatFrame : public CFrameWndEx
{
    DECLARE_DYNCREATE(CVChatFrame)

public:
    static constexpr int kServersAndUsersWidth = 246;

    CVChatFrame();
    ~CVChatFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    bool SendChatMessage(const std::wstring& text);
    bool DisplayChatMessage(const std::wstring& text);
    // A received line, appended together with the ones that follow it closely.
    void QueueChatMessage(const std::wstring& text, std::int64_t deliveredNs, int alertKind);
    void EnableChatInput(bool enable);
    // False ("Invalid case value") without the left view.
    bool PostMsgAttachServer(std::uint16_t serverId, bool select);
    void DetachServer(std::uint16_t serverId, bool selectOther);

    CVChatViewServersAndUsers* GetServersAndUsersView() const { return m_pServersAndUsers; }
    CVChatView* GetChatView() const { return m_pChatView; }
    CResizableSplitterWndDecent& GetSplitter() { return m_wndSplitter; }

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    // The splitter keeps every column but the last at its width and gives the last what is
    // left: the frame is no smaller than those columns, their bars and the last view's
    // minimum tracking size, nor lower than the highest view's.
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    DECLARE_MESSAGE_MAP()

private:
    CResizableSplitterWndDecent m_wndSplitter;
    CVChatViewServersAndUsers* m_pServersAndUsers = nullptr;
    CVChatView* m_pChatView = nullptr;
};
