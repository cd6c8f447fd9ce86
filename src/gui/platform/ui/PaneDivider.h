#pragma once

#include "gui/platform/ui/Pane.h"

// The divider between a dock site and the frame's client, one per side of the frame. The
// main window draws and drags its own separators, so a divider only answers for its side
// and refuses everything a pane would do.
class CPaneDivider : public CBasePane
{
    DECLARE_SERIAL(CPaneDivider)

public:
    CPaneDivider();
    explicit CPaneDivider(BOOL bDefaultSlider, CWnd* pParent = nullptr);
    ~CPaneDivider() override;

    // The class made for dividers; the console sets its own at start-up.
    static const CRuntimeClass* m_pSliderRTC;

    CPaneFrameWnd* GetParentMiniFrame(BOOL bNoAssert = FALSE) const override { return nullptr; }
    BOOL IsFloating() const override { return FALSE; }
    BOOL IsDocked() const override { return FALSE; }
    BOOL CanFloat() const override { return FALSE; }
    BOOL CanBeDocked(CBasePane* pDockBar) const override { return FALSE; }
    virtual BOOL DockToFrameWindow(DWORD dwAlignment, LPCRECT lpRect = nullptr, DWORD dwDockFlags = DT_DOCK_LAST,
                                   CBasePane* pRelativeBar = nullptr, int nRelativeIndex = -1, BOOL bOuterEdge = FALSE)
    {
        return FALSE;
    }
    virtual BOOL FloatPane(CRect rectFloat, AFX_DOCK_METHOD dockMethod = DM_UNKNOWN, bool bShow = true)
    {
        return FALSE;
    }
    virtual void UndockPane(BOOL bDelay = FALSE) {}
    void AdjustLayout() override {}
    void RecalcLayout() override {}
    virtual void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHndler) {}
    virtual void OnChangeParent() {}
    virtual CPaneFrameWnd* CreateDefaultMiniframe(CRect rectInitial) { return nullptr; }

    // Vertical dividers separate left and right dock sites.
    BOOL IsHorizontal() const { return (m_dwDividerStyle & SS_HORZ) != 0; }
    DWORD GetCurrentAlignment() const override { return m_dwAlignment; }
    void SetAlignment(DWORD dwAlignment);
    BOOL IsDefault() const { return m_bDefaultDivider; }
    BOOL IsAutoHideMode() const override { return m_bAutoHideMode; }
    void SetAutoHideMode(BOOL bMode) { m_bAutoHideMode = bMode; }

    static constexpr DWORD SS_HORZ = 0x1;
    static constexpr DWORD SS_VERT = 0x2;

protected:
    DWORD m_dwDividerStyle = SS_VERT;
    DWORD m_dwAlignment = CBRS_ALIGN_LEFT;
    BOOL m_bDefaultDivider = TRUE;
    BOOL m_bAutoHideMode = FALSE;
};
