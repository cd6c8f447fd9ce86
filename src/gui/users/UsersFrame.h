#pragma once

// The users window: a top-level frame titled "Users" (managed window 716) with the users
// toolbar, a three-pane status bar and the users list as its view. The list is live (filled
// and following the server's user changes) only while the frame is visible.

#include "gui/controls/WindowsManager.h"
#include "gui/platform/ui/MinMaxInfo.h"
#include "gui/shell/panes/FrameWndBase.h"
#include "gui/users/UsersToolBar.h"
#include "gui/users/UsersView.h"

#include <cstdint>
#include <string>

class CUsersFrame : public CVFrameWndEx<CUsersView, CVUsersDockablePanesManagerToolBarAndStatusBar>,
                    public IVWindowManaged
{
    DECLARE_DYNCREATE(CUsersFrame)

public:
    static constexpr unsigned kWindowId = IDW_MANAGED_USERS;
    // Below the registry root: the frame's state and, under "listcontrols\main", the list's.
    static constexpr const wchar_t* kLayoutKey = L"settings\\users\\layout";

    CUsersFrame();
    ~CUsersFrame() override;

    // The users window of all servers (nothing preselected but the current server).
    static CUsersFrame* Display(CWnd* parent);
    // The users window showing the group of the server; ids 0 and 255 select nothing.
    static CUsersFrame* DisplayFiltered(std::uint16_t groupId, std::uint16_t serverId, CWnd* parent);
    // The open window or a new one; null when none could be made.
    static CUsersFrame* showUserList(CWnd* parent, std::uint16_t groupId, std::uint16_t serverId);
    // The open users window; null when none is.
    static CUsersFrame* FindFrame();

    bool IsLive() const { return m_bLive; }
    CVUsersToolBar* GetUsersToolBar() const;
    CFMFCStatusBar* GetUsersStatusBar() const;
    // The group combo's selection changed: the view searches again.
    void OnGroupChanged();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL GetToolbarButtonToolTipText(CMFCToolBarButton* pButton, std::wstring& strTTText) override;

    // IVWindowManaged
    bool OnServerAttached(const HWND* windowHandleLocation, const unsigned short* serverHandle, bool flag) override;
    bool OnServerDetached(const unsigned short* serverHandle, bool flag) override;
    // The live flag follows the frame's visibility: a shown frame fills its list, a hidden
    // one empties it and stops following the server.
    void OnMainFrameActivated() override;
    // Not while a deletion waits inside the view: that wait is ended first, so a later try
    // closes the window after the deletion left it.
    bool CanCloseOnExit() override;
    bool IsOpenForCommand(const unsigned* /*commandId*/) override { return true; }

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnClose();

    void OnServerSelChange();
    void OnGroupSelChange();
    void OnClickedPbNewUser();
    void OnClickedPbEdit();
    void OnClickedPbDelete();
    void OnUpdateServerCombo(CCmdUI* pCmdUI);
    void OnUpdateGroupCombo(CCmdUI* pCmdUI);
    void OnUpdateNew(CCmdUI* pCmdUI);
    void OnUpdateEdit(CCmdUI* pCmdUI);
    void OnUpdateDelete(CCmdUI* pCmdUI);

    DECLARE_MESSAGE_MAP()

private:
    bool m_bLive = false;
};
